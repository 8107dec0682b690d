// The web export of the animation on the analysis event (support/AnalysisEvent.h) in both
// store modes, with points in stage 1 (one deleted, one of stage 2 only) and a template of
// 53 x 97 pixels at 5 mm a pixel: 485 mm high, so Y runs below 0. "Kinovex.dat" against golden
// files (tests/fixtures/analysis/webexport; TRELKIN_UPDATE_GOLDEN=1 rewrites them), the tiles
// by size and colour, the whole export's files, the question before the security code goes
// public, file errors, and the numbers decoded by the player's rule under nodejs. The player
// itself (share/KinovexPlayer.js) runs in Debian's headless chromium on the exported pages,
// served over loopback by python3's http.server; without chromium those tests skip.

#include "analysis/WebAnimation.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "maps/BMPViewState.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "reports/SplitLists.h"
#include "reports/WebNames.h"
#include "support/AnalysisEvent.h"
#include "support/FileSizeLimit.h"
#include "support/GoldenFile.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLineF>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <memory>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/analysis/webexport/");

void compareGolden(const QString &file, const QString &golden)
{
    CompareGoldenFile(file, Golden, golden);
}

QStringList filesIn(const QString &folder, const QString &pattern = QString())
{
    return QDir(folder).entryList(
        pattern.isEmpty() ? QStringList() : QStringList {pattern}, QDir::Files, QDir::Name);
}

QStringList allTiles()
{
    QStringList tiles;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j)
            tiles << QStringLiteral("%1%2.jpg").arg(i).arg(j);
    return tiles;
}

const QString FileError = QStringLiteral("File %1 cannot be written.");

// The name = number pairs between "BEGIN web keys" and "END web keys" of a source file.
QList<QPair<QString, int>> keyBlock(const QString &file)
{
    const QString text = QString::fromUtf8(ReadFileBytes(file));
    const qsizetype begin = text.indexOf(QLatin1String("BEGIN web keys"));
    const qsizetype end = text.indexOf(QLatin1String("END web keys"));
    QList<QPair<QString, int>> keys;
    if (begin < 0 || end < begin) return keys;
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*(\\d+)\\s*;"));
    for (const auto &m : pair.globalMatch(text.mid(begin, end - begin)))
        keys.append({m.captured(1), m.captured(2).toInt()});
    return keys;
}

// A folder served over loopback by python3's http.server, which says its port first.
class StaticServer
{
public:
    ~StaticServer()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    int start(const QString &folder)
    {
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        static const QRegularExpression port(QStringLiteral(" port (\\d+) "));
        while (process.waitForReadyRead(30000)) {
            output += process.readAll();
            const auto m = port.match(QString::fromLatin1(output));
            if (m.hasMatch()) return m.captured(1).toInt();
        }
        return 0;
    }
    // What the server logged since it started: a line per request it answered.
    QByteArray log()
    {
        while (process.waitForReadyRead(500))
            output += process.readAll();
        return output + process.readAll();
    }

private:
    QProcess process;
    QByteArray output;
};

// Debian's chromium, headless; as root it runs only without its sandbox. Its profile stays in
// the test's folder.
class Browser
{
public:
    QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QString profile;
    // Milliseconds of the page's own time, which runs on at once while the page waits.
    int budget = 5000;

    QByteArray run(const QStringList &what)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program,
            QStringList {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                QStringLiteral("--disable-gpu"), QStringLiteral("--disable-dev-shm-usage"),
                QStringLiteral("--user-data-dir=") + profile,
                QStringLiteral("--virtual-time-budget=") + QString::number(budget),
                QStringLiteral("--window-size=1000,900")}
                + what);
        if (!p.waitForFinished(120000)) p.kill();
        return p.readAllStandardOutput();
    }
    // The JSON the player wrote into <pre id="kinovex-state">, the page's text around it.
    QJsonObject state(const QString &url, QByteArray *dom = nullptr)
    {
        const QByteArray page = run({QStringLiteral("--dump-dom"), url});
        if (dom) *dom = page;
        static const QRegularExpression pre(
            QStringLiteral("<pre id=\"kinovex-state\"[^>]*>(.*?)</pre>"),
            QRegularExpression::DotMatchesEverythingOption);
        QString json = pre.match(QString::fromUtf8(page)).captured(1);
        json.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }
};

// Seconds from the start to control n (1..3) of a runner of the list event with that time: legs
// of 0.3 of the time each, as ListEvent::addSplits punches them.
double controlSeconds(double time, int n)
{
    const double leg = MinutesToMinSec(MinSecToMinutes(time * 0.3));
    double sum = 0;
    for (int k = 0; k < n; ++k)
        sum = AddMinSec(sum, leg);
    return MinSecToMinutes(sum) * 60;
}

// The point at that share of the way along a polyline.
QPointF along(const QList<QPointF> &line, double share)
{
    double total = 0;
    for (qsizetype k = 1; k < line.size(); ++k)
        total += QLineF(line[k - 1], line[k]).length();
    double want = share * total;
    for (qsizetype k = 1; k < line.size(); ++k) {
        const double piece = QLineF(line[k - 1], line[k]).length();
        if (want <= piece) return QLineF(line[k - 1], line[k]).pointAt(want / piece);
        want -= piece;
    }
    return line.last();
}

} // namespace

class TestWebAnimation : public QObject
{
    Q_OBJECT
    AnalysisEvent event;
    QTemporaryDir dir;
    std::unique_ptr<TBMPViewState> view;

    // The export's "H:MM:SS".
    bool hours = false;
    // Bedrich, the fastest of H21, not competing.
    bool fastestNotCompeting = false;
    // Control 31 punched with the code 131, by Bedrich.
    bool ownECode = false;
    // H21 without David and Tom, who punched nothing.
    bool punchedOnly = false;
    // Bedrich's club Czech, with its flag among the images; the export's "Flags".
    bool czechClub = false;
    bool flags = false;

    QString out() const { return dir.filePath(QStringLiteral("web")); }
    QString images() const { return dir.filePath(QStringLiteral("images")); }

    // Bedrich's club Czech, with its flag among the images.
    bool giveCzechFlag()
    {
        if (!GetRecordById(rkClub, event.skv)) return false;
        ClubBuf.Country = QStringLiteral("CZE");
        WriteRecord(rkClub);
        WriteFileBytes(images() + QStringLiteral("/CZE.bmp"), MakeTemplateBmp(24, 16, 40, 0));
        return true;
    }
    // A club of a country without a flag picture.
    bool giveSlovakClub()
    {
        if (!GetRecordById(rkClub, event.slash)) return false;
        ClubBuf.Country = QStringLiteral("SVK");
        WriteRecord(rkClub);
        return true;
    }

    // The event with its points and, with `withTemplate`, the stage's template in the view.
    bool build(StoreMode mode, bool withTemplate)
    {
        // The event's store gives the settings folder; the images are ours.
        if (!event.build(mode)) return false;
        TrknConfig.Images = images();
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        const struct
        {
            int number;
            double x, y;
        } points[] = {{1, 40, 60}, {21, 250.5, 80.25}, {31, 60, 150}, {32, 120, 500},
            {33, 200.12, 420.5}, {34, 90, 90}, {801, 30, 20}};
        for (const auto &p : points) {
            if (!AddControl(p.number, PointKindOfNumber(p.number), QString(), p.x, p.y))
                return false;
        }
        if (!DeleteMapPoint(34, pkControl, false)) return false;
        CurrentStage = 2;
        const bool other = AddControl(35, pkControl, QString(), 70, 70);
        CurrentStage = 1;
        if (!other) return false;
        // Cyril's route comes back with the offsets the class files were given.
        if (!ReadDataBackCasEtaZav(1, 3)) return false;
        RunBuf.Id_Line = 7;
        WriteCurrentRecord(rkRun);
        SetRouteLineFormatter([](int line, int competitor, double x, double y) {
            return QStringLiteral("l %1 %2 %3 %4 ").arg(line).arg(competitor).arg(x).arg(y);
        });
        view = std::make_unique<TBMPViewState>();
        const QString map = dir.filePath(QStringLiteral("map.bmp"));
        WriteFileBytes(map, MakeTemplateBmp(53, 97, 40, 200));
        if (!view->LoadBitmapFile(map, false, 1.0, 20, 30)) return false;
        EventSettingsBuf.MapFileName[1] = withTemplate ? map : QString();
        EventSettingsBuf.MapCornerX[1] = 20;
        EventSettingsBuf.MapCornerY[1] = 30;
        return true;
    }

    // The drawn route, map mm: start, 31, a detour east, 32, 33, finish.
    static QList<QPointF> adamsRoute()
    {
        return {{40, 60}, {60, 150}, {160, 150}, {120, 500}, {200.12, 420.5}, {250.5, 80.25}};
    }
    // The same way drawn 2 mm beside 32, and from 33 back over 32 exactly to the finish.
    static QList<QPointF> routePassingAgain()
    {
        return {{40, 60}, {60, 150}, {160, 150}, {122, 500}, {200.12, 420.5}, {120, 500},
            {250.5, 80.25}};
    }

    // The whole export of the event with its template into out(), the route drawn for that
    // competitor (Adam 1, Bedrich 2), in that language (1 Czech, 2 English), and the browser's
    // profile in the test's folder. A class scored otherwise than by the running time has Adam
    // not competing and Bedrich with two mistakes and 12 points.
    bool exportForPlayer(Browser &browser, int routeOwner = 1, int language = 2,
        const QString &className = QStringLiteral("H21"), int scoring = smRunTime,
        const QList<QPointF> &route = adamsRoute(), bool punchWithoutTime = false,
        bool extraPunch = false)
    {
        if (!build(StoreMode::OwnFiles, true)) return false;
        if (czechClub && (!giveCzechFlag() || !giveSlovakClub())) return false;
        if (punchWithoutTime) {
            // Bedrich's punch at 31 entered by hand, without a time.
            if (!ReadDataBackCasEtaZav(1, 2) || !FindPunch(1, RunBuf.ChipNo, 0, 1)) return false;
            PunchBuf.PunchTime = NoTime;
            WriteCurrentRecord(rkPunch);
        }
        if (extraPunch) {
            // Bedrich punched 801, off his course, at 5.00 before 31: his punches move one on.
            if (!ReadDataBackCasEtaZav(1, 2)) return false;
            const int32_t card = RunBuf.ChipNo;
            uint16_t code = 801;
            TPackedTime time = MinSecToPacked(5.00);
            for (int n = 1; n <= 3; ++n) {
                if (!FindPunch(1, card, 0, n)) return false;
                std::swap(code, PunchBuf.ContCode);
                std::swap(time, PunchBuf.PunchTime);
                WriteCurrentRecord(rkPunch);
            }
            if (!AppendPunch(card, 0, 4, code, PackedToMinSec(time))) return false;
            if (!ReadDataBackCasEtaZav(1, 2)) return false;
            RunBuf.PunchesNo = 4;
            WriteCurrentRecord(rkRun);
        }
        if (ownECode) {
            if (!SeekControl(1, 31)) return false;
            ControlBuf.SameECode = 0;
            ControlBuf.ECode = 131;
            WriteCurrentRecord(rkControl);
            if (!ReadDataBackCasEtaZav(1, 2) || !FindPunch(1, RunBuf.ChipNo, 0, 1)) return false;
            if (PunchBuf.ContCode != 31) return false;
            PunchBuf.ContCode = 131;
            WriteCurrentRecord(rkPunch);
        }
        if (punchedOnly) {
            if (!FindRun(1, 0, 0, 4)) return false;
            DeleteRecord(rkRun);
            if (!GetRecordById(rkRun, event.tom)) return false;
            DeleteRecord(rkRun);
        }
        if (fastestNotCompeting) {
            if (!ReadDataBackCasEtaZav(1, 2)) return false;
            RunBuf.NoOrder = true;
            WriteCurrentRecord(rkRun);
        }
        if (!GetRecordById(rkClass, FindClassId(QStringLiteral("H21")))) return false;
        ClassBuf.Name = className;
        ClassBuf.ScoringMode[1] = uint8_t(scoring);
        ClassBuf.Penalty = 2;
        WriteRecord(rkClass);
        if (scoring != smRunTime) {
            if (!ReadDataBackCasEtaZav(1, 1)) return false;
            RunBuf.NoOrder = true;
            WriteCurrentRecord(rkRun);
            if (!ReadDataBackCasEtaZav(1, 2)) return false;
            RunBuf.Mistakes = 2;
            RunBuf.Points = 12;
            WriteCurrentRecord(rkRun);
        }
        LanguageIndex = language;
        if (language == 1) LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        if (!ReadDataBackCasEtaZav(1, routeOwner)) return false;
        RunBuf.Id_Line = 8;
        WriteCurrentRecord(rkRun);
        SetRouteLineFormatter([route](int line, int competitor, double x, double y) {
            if (line != 8) return QString();
            QString text = QStringLiteral("l %1 %2 ").arg(competitor).arg(route.size());
            for (const QPointF &p : route)
                text += RealToStrF(6, 2, p.x() - x) + u' ' + RealToStrF(6, 2, p.y() - y) + u' ';
            return text;
        });
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        TWebExportOptions o;
        o.Player = playerOptions(QString(), QString());
        o.Player.Hours = hours;
        o.Flags = flags;
        browser.profile = dir.filePath(QStringLiteral("profile"));
        return ExportAnalysisForWeb(o, view.get()) == out();
    }

    // Where each runner of H21 is 10 minutes after the common start, with Adam's own route or
    // with the winner Bedrich's, which those without one follow.
    static QMap<QString, QPointF> whereAt600(
        bool winnersRoute = false, bool punchWithoutTime = false)
    {
        // The points as written: less the template's offsets, X 20 and Y 30 + 485 - 400.
        const auto at = [](double x, double y) { return QPointF(x - 20, y - 115); };
        const QPointF start = at(40, 60), c31 = at(60, 150), c32 = at(120, 500),
                      finish = at(250.5, 80.25);
        QList<QPointF> route;
        for (const QPointF &p : adamsRoute())
            route << at(p.x(), p.y());
        const QList<QPointF> detour = route.mid(1, 3);
        const auto onLeg2 = [&](double time) {
            const double c1 = controlSeconds(time, 1), c2 = controlSeconds(time, 2);
            return (600 - c1) / (c2 - c1);
        };
        if (winnersRoute) {
            return {{QStringLiteral("Adam Novak"), along(detour, onLeg2(30.15))},
                {QStringLiteral("Bedrich Maly"), along(detour, onLeg2(28.40))},
                {QStringLiteral("David Kral"), along(route, 600.0 / (31 * 60))},
                {QStringLiteral("Tom & <Jerry>"), along(route, 600.0 / (45 * 60))}};
        }
        // A punch without a time is passed over: the way goes straight on to the next.
        if (punchWithoutTime) {
            return {{QStringLiteral("Adam Novak"), along(detour, onLeg2(30.15))},
                {QStringLiteral("Bedrich Maly"),
                    along({start, c32}, 600 / controlSeconds(28.40, 2))},
                {QStringLiteral("David Kral"), along({start, finish}, 600.0 / (31 * 60))},
                {QStringLiteral("Tom & <Jerry>"), along({start, finish}, 600.0 / (45 * 60))}};
        }
        return {{QStringLiteral("Adam Novak"), along(detour, onLeg2(30.15))},
            {QStringLiteral("Bedrich Maly"), along({c31, c32}, onLeg2(28.40))},
            {QStringLiteral("David Kral"), along({start, finish}, 600.0 / (31 * 60))},
            {QStringLiteral("Tom & <Jerry>"), along({start, finish}, 600.0 / (45 * 60))}};
    }

    // The player's state 10 minutes after the start on a page of the export, served over
    // HTTP, and the page's text around it; `leg` chosen first when above 0. Without a server its
    // one error says so.
    QJsonObject stateAt600(Browser &browser, const QString &page = QStringLiteral("H21.htm"),
        QByteArray *dom = nullptr, int leg = 0)
    {
        StaticServer server;
        const int port = server.start(out());
        if (port <= 0)
            return {{QStringLiteral("errors"), QJsonArray({QStringLiteral("no web server")})}};
        QString url = QStringLiteral("http://127.0.0.1:%1/%2?t=600").arg(port).arg(page);
        if (leg > 0) url += QStringLiteral("&leg=%1").arg(leg);
        return browser.state(url, dom);
    }

    // Each runner of the player's state is where `expected` puts him.
    static void verifyPlaces(const QJsonObject &state, const QMap<QString, QPointF> &expected)
    {
        const QJsonArray runners = state.value(QLatin1String("runners")).toArray();
        QCOMPARE(runners.size(), expected.size());
        for (const QJsonValue &value : runners) {
            const QJsonObject r = value.toObject();
            const QString name = r.value(QLatin1String("name")).toString();
            QVERIFY2(expected.contains(name), qPrintable(name));
            const QPointF got(
                r.value(QLatin1String("x")).toDouble(), r.value(QLatin1String("y")).toDouble());
            // Punch times keep whole seconds: within a second of the way.
            QVERIFY2(QLineF(got, expected[name]).length() < 1.0,
                qPrintable(QStringLiteral("%1 at %2 %3, not %4 %5")
                               .arg(name)
                               .arg(got.x())
                               .arg(got.y())
                               .arg(expected[name].x())
                               .arg(expected[name].y())));
        }
    }

    static TWebAnimationOptions playerOptions(const QString &id, const QString &code)
    {
        TWebAnimationOptions o;
        o.ShowLegend = true;
        o.WinnerRoute = true;
        o.EventId = id;
        o.SecurityCode = code;
        return o;
    }

private Q_SLOTS:
    void init()
    {
        ResetProgramOptions();
        QVERIFY(dir.isValid());
        for (const QString &name :
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QVERIFY(
                QDir(dir.filePath(name)).removeRecursively() || QFile::remove(dir.filePath(name)));
        QVERIFY(QDir().mkpath(out()) && QDir().mkpath(images()));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    void cleanup()
    {
        hours = false;
        fastestNotCompeting = false;
        ownECode = false;
        punchedOnly = false;
        czechClub = false;
        flags = false;
        SetRouteLineFormatter(nullptr);
        ResetLangTable();
        event.store.close();
        view.reset();
        ProgramFolder.clear();
        ResetProgramOptions();
    }

    // Points shifted to the template's corner and 400 mm below its top, Y below 0 on its
    // lower part; 25 tiles whose last column and row stop at the picture.
    void animationDataEqualsGolden_data() { EventStore::modeRows(); }
    void animationDataEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(build(mode, true));
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        QVERIFY(WriteWebAnimationData(out(), playerOptions("E 17", "s3cr3t"), view.get()));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("The event security code will be written into public files. Continue?"));
        compareGolden(
            QDir(out()).filePath(QStringLiteral("Kinovex.dat")), QStringLiteral("Kinovex.dat"));
        QCOMPARE(filesIn(out(), QStringLiteral("*.jpg")), allTiles());
        const QStringList data {"Kinovex.dat", "class_D21.dat", "class_H21.dat", "class_R3.dat",
            "class_R4.dat", "class_T2.dat"};
        QCOMPARE(filesIn(out(), QStringLiteral("*.dat")), data);
        // Each beside its script, for pages opened from the folder.
        QStringList scripts;
        for (const QString &file : data)
            scripts << file + QStringLiteral(".js");
        QCOMPARE(filesIn(out(), QStringLiteral("*.js")), scripts);
        // The class files take the same offsets: X 20, Y 30 + 485 - 400.
        QVERIFY(ReadFileBytes(QDir(out()).filePath(QStringLiteral("class_H21.dat")))
                    .contains("l 7 3 20 115 "));

        // Width 53: columns of 10 pixels sharing their edges, the last one 40..52 of 40..53.
        const struct
        {
            const char *tile;
            QSize size;
            QRgb colour;
        } tiles[] = {{"11.jpg", {11, 20}, qRgb(255, 0, 0)}, {"51.jpg", {13, 20}, qRgb(0, 255, 0)},
            {"15.jpg", {11, 21}, qRgb(0, 0, 255)}, {"55.jpg", {13, 21}, qRgb(0, 0, 0)}};
        for (const auto &t : tiles) {
            QImage tile;
            QVERIFY2(tile.load(QDir(out()).filePath(QLatin1String(t.tile)), "JPG"), t.tile);
            QCOMPARE(tile.size(), t.size);
            const QRgb got = tile.pixel(tile.width() / 2, tile.height() / 2);
            QVERIFY2(std::abs(qRed(got) - qRed(t.colour)) < 40
                    && std::abs(qGreen(got) - qGreen(t.colour)) < 40
                    && std::abs(qBlue(got) - qBlue(t.colour)) < 40,
                t.tile);
        }
    }

    // No template name for the stage: no tiles and the raw map coordinates; no event id: no
    // "e" line and no question, whatever the code.
    void noTemplateNoEventId()
    {
        QVERIFY(build(StoreMode::OwnFiles, false));
        ScriptedDialogs dialogs;
        TWebAnimationOptions o = playerOptions(QString(), QStringLiteral("s3cr3t"));
        o.NotOrienteering = true;
        o.Hours = true;
        QVERIFY(WriteWebAnimationData(out(), o, view.get()));
        QVERIFY(dialogs.boxes.isEmpty());
        compareGolden(QDir(out()).filePath(QStringLiteral("Kinovex.dat")),
            QStringLiteral("Kinovex-plain.dat"));
        QCOMPARE(filesIn(out(), QStringLiteral("*.jpg")), QStringList());
        QVERIFY(ReadFileBytes(QDir(out()).filePath(QStringLiteral("class_H21.dat")))
                    .contains("l 7 3 0 0 "));
    }

    // No to the question: nothing is chosen or written, by either entry point.
    void refusedSecurityCodeWritesNothing()
    {
        QVERIFY(build(StoreMode::OwnFiles, true));
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        QVERIFY(!WriteWebAnimationData(out(), playerOptions("E1", "code"), view.get()));
        TWebExportOptions all;
        all.Player = playerOptions("E1", "code");
        QVERIFY(ExportAnalysisForWeb(all, view.get()).isEmpty());
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(files.folderRequests.isEmpty());
        QCOMPARE(filesIn(out()), QStringList());
    }

    // "D 21" and "D-21" would share D.21.htm and class_D.21.dat: the user hears it before a
    // folder is chosen, and nothing is written, the player's files neither.
    void oneWebNameForTwoClassesWritesNothing()
    {
        QVERIFY(build(StoreMode::OwnFiles, true));
        EventStore::addClass(QStringLiteral("D 21"), {event.courseA});
        EventStore::addClass(QStringLiteral("D-21"), {event.courseA});
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        TWebExportOptions o;
        o.Player = playerOptions(QString(), QString());
        QVERIFY(ExportAnalysisForWeb(o, view.get()).isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("D 21")));
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("D-21")));
        QVERIFY(files.folderRequests.isEmpty());
        QCOMPARE(filesIn(out()), QStringList());
    }

    // Without a folder the user chooses one, which is remembered; Cancel writes nothing.
    void emptyFolderIsChosen()
    {
        QVERIFY(build(StoreMode::OwnFiles, false));
        TrknConfig.SaveWhenExport = true;
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {QString(), out()};
        const TWebAnimationOptions o = playerOptions(QString(), QString());
        QVERIFY(!WriteWebAnimationData(QString(), o, view.get()));
        QCOMPARE(filesIn(out()), QStringList());
        QVERIFY(WriteWebAnimationData(QString(), o, view.get()));
        QVERIFY(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("Kinovex.dat"))));
        QCOMPARE(TrknConfig.Exports, out() + QLatin1Char('/'));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // A file that cannot be written is named and stops the export; "Kinovex.dat" is written
    // whole or not at all, and no class file follows.
    void fileErrorStopsTheExport_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("command file") << "Kinovex.dat" << allTiles();
        QTest::newRow("command file's script")
            << "Kinovex.dat.js" << allTiles() + QStringList {"Kinovex.dat"};
        QTest::newRow("class file's script")
            << "class_D21.dat.js"
            << allTiles() + QStringList {"Kinovex.dat", "Kinovex.dat.js", "class_D21.dat"};
        QTest::newRow("first tile") << "11.jpg" << QStringList();
        QTest::newRow("tile of column 3") << "34.jpg" << allTiles().mid(0, 13);
    }
    void fileErrorStopsTheExport()
    {
        QFETCH(QString, blocked);
        QFETCH(QStringList, written);
        QVERIFY(build(StoreMode::OwnFiles, true));
        // A folder in the file's place cannot be replaced by a file.
        QVERIFY(QDir(out()).mkdir(blocked));
        ScriptedDialogs dialogs;
        QVERIFY(!WriteWebAnimationData(out(), playerOptions(QString(), QString()), view.get()));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, FileError.arg(QDir(out()).filePath(blocked)));
        QCOMPARE(filesIn(out()), written);
    }

    // The whole export: flags once per country, photos, the player's files, the pages with the
    // player's hooks; the folder is remembered.
    void wholeExport()
    {
        QVERIFY(build(StoreMode::Tables, true));
        QVERIFY(giveCzechFlag());
        // A country without a flag picture: nothing links one.
        QVERIFY(giveSlovakClub());
        WriteFileBytes(
            images() + QStringLiteral("/Adam Novák.bmp"), MakeTemplateBmp(30, 40, 40, 0));
        TrknConfig.SaveWhenExport = true;
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        TWebExportOptions o;
        o.Player = playerOptions(QStringLiteral("E1"), QString());
        o.Flags = true;
        o.Photos = true;
        QCOMPARE(ExportAnalysisForWeb(o, view.get()), out());
        QVERIFY(dialogs.boxes.isEmpty());
        QStringList expected = allTiles();
        expected << "Adam Novák.jpg"
                 << "CZE.jpg"
                 << "D21.htm"
                 << "H21.htm"
                 << "Kinovex.dat"
                 << "Kinovex.dat.js"
                 << "KinovexGuide.htm"
                 << "KinovexLogo.jpg"
                 << "KinovexPlayer.js"
                 << "R3.htm"
                 << "R4.htm"
                 << "T2.htm"
                 << "class_D21.dat"
                 << "class_H21.dat"
                 << "class_R3.dat"
                 << "class_R4.dat"
                 << "class_T2.dat"
                 << "class_D21.dat.js"
                 << "class_H21.dat.js"
                 << "class_R3.dat.js"
                 << "class_R4.dat.js"
                 << "class_T2.dat.js"
                 << "index.htm";
        expected.sort();
        QStringList got = filesIn(out());
        got.sort();
        QCOMPARE(got, expected);
        QCOMPARE(ReadFileBytes(QDir(out()).filePath(QStringLiteral("KinovexPlayer.js"))),
            ReadFileBytes(QStringLiteral(TRELKIN_SHARE_DIR "/KinovexPlayer.js")));
        const QByteArray page = ReadFileBytes(QDir(out()).filePath(QStringLiteral("H21.htm")));
        QVERIFY(
            page.contains("<script type=\"text/javascript\" src=\"KinovexPlayer.js\"></script>"));
        QVERIFY(page.contains(
            "KinovexPlayer.start(\"KinovexPlayer\", \"H21\", { flags: {\"CZE\": \"CZE.jpg\"} });"));
        QVERIFY(page.contains("onLoad=\"clearWait()\""));
        QVERIFY(page.contains("<IMG src=\"CZE.jpg\""));
        QVERIFY(!page.contains("SVK.jpg"));
        QVERIFY(!page.contains("APPLET"));
        // The shipped hooks keep the page well formed.
        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
            {QStringLiteral("--html"), QStringLiteral("--noout"),
                QDir(out()).filePath(QStringLiteral("H21.htm"))});
        QVERIFY(lint.waitForFinished(60000));
        QCOMPARE(QString::fromLocal8Bit(lint.readAllStandardError()), QString());
        QCOMPARE(TrknConfig.Exports, out() + QLatin1Char('/'));
    }

    // On a full disk (a file-size limit here) every file of the export is whole or as it was
    // before, never cut, and the failure names a file that was not written.
    void fullDiskLeavesNoCutFile()
    {
        QVERIFY(build(StoreMode::OwnFiles, true));
        QVERIFY(giveCzechFlag());
        const auto write = [&](const QString &folder) {
            ScriptedDialogs dialogs;
            ScriptedFileDialog files;
            files.folderAnswers = {folder};
            TWebExportOptions o;
            o.Player = playerOptions(QStringLiteral("E1"), QString());
            o.Flags = true;
            ExportAnalysisForWeb(o, view.get());
            QStringList errors;
            for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
                errors.append(box.message);
            return errors.join(QLatin1Char('\n'));
        };
        const QString wholeFolder = dir.filePath(QStringLiteral("whole"));
        QVERIFY(QDir().mkpath(wholeFolder));
        QCOMPARE(write(wholeFolder), QString());
        const QMap<QString, QByteArray> whole = FolderFiles(wholeFolder);
        QVERIFY(whole.contains(QStringLiteral("class_H21.dat")));
        qsizetype largest = 0;
        for (const QByteArray &bytes : whole)
            largest = std::max(largest, bytes.size());
        for (const bool withEarlier : {true, false}) {
            for (const rlim_t limit : {rlim_t(0), rlim_t(largest / 2), rlim_t(largest - 1)}) {
                QDir(out()).removeRecursively();
                QVERIFY(QDir().mkpath(out()));
                QMap<QString, QByteArray> earlier;
                for (const QString &name : whole.keys()) {
                    if (!withEarlier) break;
                    earlier.insert(name, "earlier " + name.toUtf8());
                    WriteFileBytes(QDir(out()).filePath(name), earlier.value(name));
                }
                const LimitedRun run = RunWithFileSizeLimit(limit, [&] { return write(out()); });
                QVERIFY(run.Exited);
                QCOMPARE(run.Status, 0);
                QVERIFY2(!run.Report.isEmpty(), qPrintable(QString::number(limit)));
                const QString fault = CutOrUnreportedFiles(out(), whole, earlier, run.Report);
                QVERIFY2(
                    fault.isEmpty(), qPrintable(QStringLiteral("limit %1: ").arg(limit) + fault));
            }
        }
    }

    // A flag that cannot be written is named and stops the export, as every other file of the
    // pages that link it does.
    void flagThatCannotBeWrittenStopsTheExport()
    {
        QVERIFY(build(StoreMode::OwnFiles, true));
        QVERIFY(giveCzechFlag());
        const QString flag = QDir(out()).filePath(QStringLiteral("CZE.jpg"));
        QVERIFY(QDir().mkpath(flag));
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        TWebExportOptions o;
        o.Player = playerOptions(QStringLiteral("E1"), QString());
        o.Flags = true;
        QCOMPARE(ExportAnalysisForWeb(o, view.get()), QString());
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes.first().message.startsWith(
                     QStringLiteral("File %1 cannot be written: ").arg(flag)),
            qPrintable(dialogs.boxes.first().message));
    }

    // Without "Animace" the export writes the statistics pages and the guide they link: no player
    // data, tiles or player, and pages that neither start the player nor load its script, which
    // is not there; no question about a security code that goes nowhere.
    void exportWithoutAnimation()
    {
        QVERIFY(build(StoreMode::OwnFiles, true));
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.folderAnswers = {out()};
        TWebExportOptions o;
        o.Animation = false;
        o.Player = playerOptions(QStringLiteral("E1"), QStringLiteral("s3cr3t"));
        QCOMPARE(ExportAnalysisForWeb(o, view.get()), out());
        QVERIFY(dialogs.boxes.isEmpty());
        QStringList got = filesIn(out());
        got.sort();
        QCOMPARE(got,
            QStringList({"D21.htm", "H21.htm", "KinovexGuide.htm", "KinovexLogo.jpg", "R3.htm",
                "R4.htm", "T2.htm", "index.htm"}));
        const QByteArray page = ReadFileBytes(QDir(out()).filePath(QStringLiteral("H21.htm")));
        QVERIFY(page.contains("<A href=KinovexGuide.htm>"));
        QVERIFY(!page.contains("KinovexPlayer"));
        QVERIFY(!page.contains("APPLET"));
    }

    // Every key and every value from -600 to 600 (in steps of 0.07 and at the awkward points)
    // comes back from its written form by the player's rule, run by nodejs.
    void playerDecodesEveryValue()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) QFAIL("nodejs is missing: scripts/setup installs it");
        QList<int> hundredths;
        for (int h = -60000; h <= 60000; h += 7)
            hundredths << h;
        hundredths << 60000 << -30 << -1 << 1 << 99 << -99 << -100 << 100 << -59999 << 59999;
        QByteArray cases;
        for (int key = 0; key <= 110; ++key) {
            for (const int h : std::as_const(hundredths)) {
                const double x = h / 100.0;
                cases += QByteArray::number(key) + ' '
                    + RealToStrF(6, 2, EncodeWebTime(key, x)).trimmed().toLatin1() + ' '
                    + QByteArray::number(x, 'f', 2) + '\n';
            }
        }
        const QString file = dir.filePath(QStringLiteral("cases.txt"));
        WriteFileBytes(file, cases);
        QProcess decoder;
        decoder.start(
            node, {QStringLiteral(TRELKIN_SOURCE_DIR "/tests/support/decode_webtime.js"), file});
        QVERIFY(decoder.waitForFinished(120000));
        QVERIFY2(decoder.exitCode() == 0,
            decoder.readAllStandardOutput() + decoder.readAllStandardError());
    }

    // The scripts beside the data files hand over the files' very text: quotes, a backslash,
    // Czech letters and a closing tag typed into the event id come through as the file holds
    // them, run by nodejs as a page runs them.
    void dataScriptsHoldTheFilesText()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) QFAIL("nodejs is missing: scripts/setup installs it");
        QVERIFY(build(StoreMode::OwnFiles, true));
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        QVERIFY(WriteWebAnimationData(out(),
            playerOptions(
                QStringLiteral("\u017d\u010f\u00e1r \"Q\" \\ 1"), QStringLiteral("a'b</script>")),
            view.get()));
        for (const QString &name :
            {QStringLiteral("Kinovex.dat"), QStringLiteral("class_H21.dat")}) {
            const QString file = QDir(out()).filePath(name);
            QProcess script;
            script.start(node,
                {QStringLiteral("-e"),
                    QStringLiteral("globalThis.KinovexPlayer = { file: function (name, text) { "
                                   "process.stdout.write(name + '|' + text); } }; "
                                   "require(process.argv[1]);"),
                    file + QStringLiteral(".js")});
            QVERIFY(script.waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(script.readAllStandardError()), QString());
            QCOMPARE(QString::fromUtf8(script.readAllStandardOutput()),
                name + QLatin1Char('|') + FromAnsi(ReadFileBytes(file)));
        }
        QVERIFY(
            ReadFileBytes(QDir(out()).filePath(QStringLiteral("Kinovex.dat")))
                .contains(ToAnsi(QStringLiteral("e \u017d\u010f\u00e1r \"Q\" \\ 1 a'b</script>"))));
    }

    // The player's keys are the program's: a key changed on one side only would scatter the
    // points and times of every export.
    void playerKeysEqualTheProgramsKeys()
    {
        const auto program = keyBlock(QStringLiteral(TRELKIN_SOURCE_DIR "/src/reports/WebNames.h"));
        QVERIFY(program.size() >= 7);
        QCOMPARE(keyBlock(QStringLiteral(TRELKIN_SHARE_DIR "/KinovexPlayer.js")), program);
    }

    // With the clock frozen at 10 minutes, each runner of H21 is where the punch times put him:
    // Adam on his drawn detour between 31 and 32, Bedrich straight between them, David and
    // Tom, who punched nothing, on the straight from start to finish by their results. When the
    // winner Bedrich has the route, all go his way. The waiting line is hidden, and a screenshot
    // shows the map's tiles. A page opened from the folder itself, with no server, plays as well.
    void playerPlacesRunners_data()
    {
        QTest::addColumn<int>("routeOwner");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("scoring");
        QTest::addColumn<bool>("passingAgain");
        QTest::addColumn<bool>("punchWithoutTime");
        QTest::addColumn<bool>("fromFolder");
        const QString en = QStringLiteral("Play");
        QTest::newRow("Adam's own route")
            << 1 << 2 << en << "H21" << int(smRunTime) << false << false << false;
        QTest::newRow("Adam's own route, from the folder")
            << 1 << 2 << en << "H21" << int(smRunTime) << false << false << true;
        // Czech labels come through windows-1250.
        QTest::newRow("the winner's route for all, in Czech")
            << 2 << 1 << QStringLiteral("Spus\u0165") << "H21" << int(smRunTime) << false << false
            << false;
        QTest::newRow("in Czech, from the folder")
            << 2 << 1 << QStringLiteral("Spus\u0165") << "H21" << int(smRunTime) << false << false
            << true;
        // The page hands the name to the player as it is, and the player asks for its file.
        QTest::newRow("a class named with & and #")
            << 1 << 2 << en << "H&21#" << int(smRunTime) << false << false << false;
        QTest::newRow("a class named with & and #, from the folder")
            << 1 << 2 << en << "H&21#" << int(smRunTime) << false << false << true;
        // Results of more than one word: "30.40 2mp", "2mp 28.40", " 12  28.40" (a result that
        // looks like a pair of code and time), the not-competing mark in front.
        QTest::newRow("penalty minutes")
            << 1 << 2 << en << "H21" << int(smPenalty) << false << false << false;
        QTest::newRow("mistakes") << 1 << 2 << en << "H21" << int(smMistakes) << false << false
                                  << false;
        QTest::newRow("points") << 1 << 2 << en << "H21" << int(smScore) << false << false << false;
        // Adam's leg to 32 ends at his first pass of it, not at the closer one after 33.
        QTest::newRow("a route passing a control again")
            << 1 << 2 << en << "H21" << int(smRunTime) << true << false << false;
        // A punch entered without a time stops nobody: Bedrich goes straight on to 32.
        QTest::newRow("a punch without a time")
            << 1 << 2 << en << "H21" << int(smRunTime) << false << true << false;
    }
    void playerPlacesRunners()
    {
        QFETCH(int, routeOwner);
        QFETCH(int, language);
        QFETCH(QString, play);
        QFETCH(QString, className);
        QFETCH(int, scoring);
        QFETCH(bool, passingAgain);
        QFETCH(bool, punchWithoutTime);
        QFETCH(bool, fromFolder);
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        QVERIFY(exportForPlayer(browser, routeOwner, language, className, scoring,
            passingAgain ? routePassingAgain() : adamsRoute(), punchWithoutTime));
        QVERIFY(QFile::exists(
            QDir(out()).filePath(QStringLiteral("class_") + className + QStringLiteral(".dat"))));
        StaticServer server;
        QString page;
        if (fromFolder) {
            QUrl url
                = QUrl::fromLocalFile(QDir(out()).filePath(className + QStringLiteral(".htm")));
            url.setQuery(QStringLiteral("t=600"));
            page = url.toString(QUrl::FullyEncoded);
        } else {
            const int port = server.start(out());
            QVERIFY(port > 0);
            page = QStringLiteral("http://127.0.0.1:%1/%2?t=600")
                       .arg(port)
                       .arg(QString::fromLatin1(
                           QUrl::toPercentEncoding(className + QStringLiteral(".htm"))));
        }
        QByteArray dom;
        const QJsonObject state = browser.state(page, &dom);
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        QVERIFY(dom.contains("id=\"Nadpis\" style=\"display: none;\""));
        QVERIFY(dom.contains("<button>" + play.toUtf8() + "</button>"));

        verifyPlaces(state, whereAt600(routeOwner == 2, punchWithoutTime));
        if (QTest::currentTestFailed()) return;

        const QString png = dir.filePath(QStringLiteral("H21.png"));
        browser.run({QStringLiteral("--screenshot=") + png, page});
        QImage shot;
        QVERIFY(shot.load(png, "PNG"));
        bool tile = false;
        for (int y = 0; y < shot.height() && !tile; y += 2)
            for (int x = 0; x < shot.width() && !tile; x += 2) {
                const QRgb c = shot.pixel(x, y);
                tile = qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40;
            }
        QVERIFY2(tile, "no red of the map's first tile in the screenshot");
    }

    // The leg a runner is on counts the course's controls, not his punches: Bedrich, with a
    // punch off his course before 31, is between 31 and 32 on leg 2 as Adam is; David and Tom,
    // who punched nothing, are still on leg 1.
    void playerCountsLegsByTheCourse()
    {
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        QVERIFY(exportForPlayer(
            browser, 1, 2, QStringLiteral("H21"), smRunTime, adamsRoute(), false, true));
        const QJsonObject state = stateAt600(browser);
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        const QMap<QString, int> legs
            = {{QStringLiteral("Adam Novak"), 2}, {QStringLiteral("Bedrich Maly"), 2},
                {QStringLiteral("David Kral"), 1}, {QStringLiteral("Tom & <Jerry>"), 1}};
        verifyPlaces(state, whereAt600());
        if (QTest::currentTestFailed()) return;
        for (const QJsonValue &value : state.value(QLatin1String("runners")).toArray()) {
            const QJsonObject r = value.toObject();
            const QString name = r.value(QLatin1String("name")).toString();
            QVERIFY2(legs.contains(name), qPrintable(name));
            QCOMPARE(r.value(QLatin1String("leg")).toInt(), legs[name]);
        }
    }

    // Two readings of the class file. The winner whose route the others follow is the class's
    // first, Adam, not Bedrich, who ran faster but is not competing: all four go Adam's way.
    // A control punched with a code of its own is found by its number: Bedrich, who punched
    // 131 at 31, runs between 31 and 32 as without it.
    void playerPlacesByTheClassFile_data()
    {
        QTest::addColumn<bool>("notCompeting");
        QTest::addColumn<bool>("code131");
        QTest::newRow("the class's first leads, not the fastest") << true << false;
        QTest::newRow("a control punched with its own code") << false << true;
    }
    void playerPlacesByTheClassFile()
    {
        QFETCH(bool, notCompeting);
        QFETCH(bool, code131);
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        fastestNotCompeting = notCompeting;
        ownECode = code131;
        QVERIFY(exportForPlayer(browser));
        const QJsonObject state = stateAt600(browser);
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        verifyPlaces(state, whereAt600(notCompeting));
    }

    // Play stops at the last finish, or with a leg chosen once the slowest has run that leg, as
    // every runner then stands at its end: at 10 minutes Adam and Bedrich both stand at 32.
    // David and Tom, whose results have no punches, have only their start and finish around
    // the leg: their whole races neither make Play run on nor cross the leg's map.
    void playerStopsWhereTheLegEnds_data()
    {
        QTest::addColumn<bool>("withoutPunches");
        QTest::addColumn<double>("wholeEnd");
        QTest::newRow("runners who punched") << false << 30 * 60 + 15.0;
        QTest::newRow("and runners without punches") << true << 45 * 60.0;
    }
    void playerStopsWhereTheLegEnds()
    {
        QFETCH(bool, withoutPunches);
        QFETCH(double, wholeEnd);
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        punchedOnly = !withoutPunches;
        QVERIFY(exportForPlayer(browser));
        const QJsonObject whole = stateAt600(browser);
        QCOMPARE(whole.value(QLatin1String("errors")).toArray(), QJsonArray());
        QCOMPARE(whole.value(QLatin1String("end")).toDouble(), wholeEnd);
        const QJsonObject leg = stateAt600(browser, QStringLiteral("H21.htm"), nullptr, 2);
        QCOMPARE(leg.value(QLatin1String("errors")).toArray(), QJsonArray());
        const double adamsLeg = controlSeconds(30.15, 2) - controlSeconds(30.15, 1);
        QVERIFY2(qAbs(leg.value(QLatin1String("end")).toDouble() - adamsLeg) < 1.0,
            qPrintable(QString::number(leg.value(QLatin1String("end")).toDouble())));
        const QPointF c32(120 - 20, 500 - 115);
        verifyPlaces(
            leg, {{QStringLiteral("Adam Novak"), c32}, {QStringLiteral("Bedrich Maly"), c32}});
    }

    // With "H:MM:SS" the legend's results are hours, minutes and seconds, as the clock.
    void playerShowsResultsInHours()
    {
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        hours = true;
        QVERIFY(exportForPlayer(browser));
        QByteArray dom;
        const QJsonObject state = stateAt600(browser, QStringLiteral("H21.htm"), &dom);
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        QVERIFY2(dom.contains("Adam Novak 0:30:15</div>"), dom.constData());
        QVERIFY(dom.contains("Tom &amp; &lt;Jerry&gt; 0:45:00</div>"));
    }

    // Play after the end plays again from the start: a page of the test (replay.htm, opened from
    // the folder) chooses leg 1 and 100x, plays to the leg's end, and presses Play once more.
    void playerPlaysAgainAfterTheEnd()
    {
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        QVERIFY(exportForPlayer(browser));
        QVERIFY(QFile::copy(Golden + QStringLiteral("replay.htm"),
            QDir(out()).filePath(QStringLiteral("replay.htm"))));
        browser.budget = 30000;
        const QByteArray dom = browser.run({QStringLiteral("--dump-dom"),
            QUrl::fromLocalFile(QDir(out()).filePath(QStringLiteral("replay.htm"))).toString()});
        static const QRegularExpression result(
            QStringLiteral("<pre id=\"result\">(\\d+):(\\d\\d) (\\d+):(\\d\\d)</pre>"));
        const auto m = result.match(QString::fromUtf8(dom));
        QVERIFY2(m.hasMatch(), dom.constData());
        const int end = m.captured(1).toInt() * 60 + m.captured(2).toInt();
        const int again = m.captured(3).toInt() * 60 + m.captured(4).toInt();
        // Adam's leg 1, the slowest.
        QCOMPARE(end, int(controlSeconds(30.15, 1)));
        QVERIFY2(again > 0 && again < 60, qPrintable(m.captured(0)));
    }

    // The legend shows a country's flag when the export wrote the flags, and without them asks
    // for no picture that is not there.
    void playerAsksForFlagsTheExportWrote_data()
    {
        QTest::addColumn<bool>("withFlags");
        QTest::newRow("flags exported") << true;
        QTest::newRow("no flags") << false;
    }
    void playerAsksForFlagsTheExportWrote()
    {
        QFETCH(bool, withFlags);
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        czechClub = true;
        flags = withFlags;
        QVERIFY(exportForPlayer(browser));
        QCOMPARE(QFile::exists(QDir(out()).filePath(QStringLiteral("CZE.jpg"))), withFlags);
        StaticServer server;
        const int port = server.start(out());
        QVERIFY(port > 0);
        QByteArray dom;
        const QJsonObject state
            = browser.state(QStringLiteral("http://127.0.0.1:%1/H21.htm?t=600").arg(port), &dom);
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        QCOMPARE(dom.contains("<img src=\"CZE.jpg\" alt=\"CZE\""), withFlags);
        QCOMPARE(server.log().contains("GET /CZE.jpg"), withFlags);
        // No picture is asked for that the export did not write.
        QVERIFY(!dom.contains("SVK.jpg"));
        QVERIFY(!server.log().contains("GET /SVK.jpg"));
    }

    // A relay class has no runs to play: its page shows the map and says nothing is missing.
    void playerOpensAClassWithoutRuns()
    {
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        QVERIFY(exportForPlayer(browser));
        const QJsonObject state = stateAt600(browser, QStringLiteral("R3.htm"));
        QVERIFY(state.contains(QLatin1String("runners")));
        QCOMPARE(state.value(QLatin1String("errors")).toArray(), QJsonArray());
        QCOMPARE(state.value(QLatin1String("runners")).toArray(), QJsonArray());
    }

    // A file cut short is named in both languages and the rest is drawn: Bedrich, whose line
    // comes first, keeps his place. A page opened from the folder names the script it could not
    // read, missing or cut short, which never runs.
    void playerNamesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("cutAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("fromFolder");
        QTest::newRow("command file cut among the tiles")
            << "Kinovex.dat" << QByteArray("m \"3\" \"3\" ")
            << "Soubor Kinovex.dat nelze p\u0159e\u010d\u00edst. / File Kinovex.dat cannot be read."
            << true << false;
        QTest::newRow("command file cut at the end of a line")
            << "Kinovex.dat" << QByteArray("t Play Play\r\n")
            << "Soubor Kinovex.dat nelze p\u0159e\u010d\u00edst. / File Kinovex.dat cannot be read."
            << true << false;
        QTest::newRow("class file cut in a runner's line")
            << "class_H21.dat" << QByteArray("z     1 Adam")
            << "Soubor class_H21.dat nelze p\u0159e\u010d\u00edst. / File class_H21.dat cannot "
               "be read."
            << true << false;
        QTest::newRow("class file missing")
            << "class_H21.dat" << QByteArray() << "File class_H21.dat cannot be read." << false
            << false;
        QTest::newRow("class script missing, from the folder")
            << "class_H21.dat.js" << QByteArray() << "File class_H21.dat.js cannot be read."
            << false << true;
        QTest::newRow("class script cut, from the folder")
            << "class_H21.dat.js" << QByteArray("z     1 Adam")
            << "File class_H21.dat.js cannot be read." << false << true;
    }
    void playerNamesWhatItCannotRead()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, cutAfter);
        QFETCH(QString, message);
        QFETCH(bool, drawn);
        QFETCH(bool, fromFolder);
        Browser browser;
        if (browser.program.isEmpty()) QSKIP("chromium is missing: scripts/setup installs it");
        QVERIFY(exportForPlayer(browser));
        const QString path = QDir(out()).filePath(file);
        const QByteArray bytes = ReadFileBytes(path);
        const qsizetype cut = bytes.indexOf(cutAfter);
        QVERIFY(cut > 0 || cutAfter.isEmpty());
        if (cutAfter.isEmpty())
            QVERIFY(QFile::remove(path));
        else
            WriteFileBytes(path, bytes.left(cut + cutAfter.size()));
        StaticServer server;
        QString page
            = QUrl::fromLocalFile(QDir(out()).filePath(QStringLiteral("H21.htm"))).toString()
            + QStringLiteral("?t=600");
        if (!fromFolder) {
            const int port = server.start(out());
            QVERIFY(port > 0);
            page = QStringLiteral("http://127.0.0.1:%1/H21.htm?t=600").arg(port);
        }
        QByteArray dom;
        const QJsonObject state = browser.state(page, &dom);
        const QJsonArray errors = state.value(QLatin1String("errors")).toArray();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors.first().toString().contains(message), qPrintable(errors.first().toString()));
        QVERIFY(QString::fromUtf8(dom).contains(message.toHtmlEscaped()));
        const QJsonArray runners = state.value(QLatin1String("runners")).toArray();
        QCOMPARE(runners.isEmpty(), !drawn);
        if (drawn) {
            const QJsonObject first = runners.first().toObject();
            QCOMPARE(first.value(QLatin1String("name")).toString(), QStringLiteral("Bedrich Maly"));
            const QPointF got(first.value(QLatin1String("x")).toDouble(),
                first.value(QLatin1String("y")).toDouble());
            QVERIFY(QLineF(got, whereAt600().value(QStringLiteral("Bedrich Maly"))).length() < 1.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestWebAnimation)
#include "tst_webanimation.moc"
