// The web export of the animation on the analysis event (support/AnalysisEvent.h) in both
// store modes, with points in stage 1 (one deleted, one of stage 2 only) and a template of
// 53 x 97 pixels at 5 mm a pixel: 485 mm high, so Y runs below 0. "Kinovex.dat" against golden
// files (tests/fixtures/analysis/webexport; TRELKIN_UPDATE_GOLDEN=1 rewrites them), the tiles
// by size and colour, the whole export's files, the question before the security code goes
// public, file errors, and the numbers decoded by the player's rule under nodejs.

#include "analysis/WebAnimation.h"
#include "common/TrknConfig.h"
#include "data/ControlRecord.h"
#include "maps/BMPViewState.h"
#include "platform/Folders.h"
#include "reports/SplitLists.h"
#include "reports/WebNames.h"
#include "support/AnalysisEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <memory>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/analysis/webexport/");

void compareGolden(const QString &file, const QString &golden)
{
    const QByteArray actual = ReadFileBytes(file);
    QVERIFY2(!actual.isEmpty(), qPrintable(file));
    if (qEnvironmentVariableIsSet("TRELKIN_UPDATE_GOLDEN")) WriteFileBytes(Golden + golden, actual);
    const QList<QByteArray> want = ReadFileBytes(Golden + golden).split('\n');
    const QList<QByteArray> got = actual.split('\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        QVERIFY2(want[i] == got[i],
            qPrintable(QStringLiteral("%1 line %2:\n%3\n%4")
                           .arg(golden)
                           .arg(i + 1)
                           .arg(QString::fromLatin1(got[i]), QString::fromLatin1(want[i]))));
    QCOMPARE(got.size(), want.size());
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

} // namespace

class TestWebAnimation : public QObject
{
    Q_OBJECT
    AnalysisEvent event;
    QTemporaryDir dir;
    std::unique_ptr<TBMPViewState> view;

    QString out() const { return dir.filePath(QStringLiteral("web")); }
    QString images() const { return dir.filePath(QStringLiteral("images")); }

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
        SetRouteLineFormatter(nullptr);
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
        QCOMPARE(filesIn(out(), QStringLiteral("*.dat")),
            QStringList({"Kinovex.dat", "class_D21.dat", "class_H21.dat"}));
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
        GetRecordById(rkClub, event.skv);
        ClubBuf.Country = QStringLiteral("CZE");
        WriteRecord(rkClub);
        WriteFileBytes(images() + QStringLiteral("/CZE.bmp"), MakeTemplateBmp(24, 16, 40, 0));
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
                 << "KinovexGuide.htm"
                 << "KinovexLogo.jpg"
                 << "KinovexPlayer.js"
                 << "R3.htm"
                 << "R4.htm"
                 << "T2.htm"
                 << "class_D21.dat"
                 << "class_H21.dat"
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
        QVERIFY(page.contains("KinovexPlayer.start(\"KinovexPlayer\", \"H21\");"));
        QVERIFY(page.contains("onLoad=\"clearWait()\""));
        QVERIFY(page.contains("<IMG src=\"CZE.jpg\""));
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
};

QTEST_GUILESS_MAIN(TestWebAnimation)
#include "tst_webanimation.moc"
