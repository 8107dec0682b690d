#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/PrinterPage.h"
#include "data/Times.h"
#include "platform/Folders.h"
#include "reports/AwardSheets.h"
#include "reports/ui/RepoAward.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

TPrinterPage a4()
{
    return {2480, 3508, 300, 300};
}

struct Runner
{
    double time; // 0 no time
    bool noOrder;
};

// A class with three award places and its runners of stage 1.
void addClass(const QString &name, const QList<Runner> &runners)
{
    const int32_t cls = EventStore::addClass(name);
    int n = 0;
    for (const Runner &r : runners) {
        const int32_t person = EventStore::addPerson(QStringLiteral("%1 %2").arg(name).arg(++n));
        EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
            run.Run = true;
            run.RunTime = r.time == 0 ? NoTime : MinSecToPacked(r.time);
            run.TotalTime = r.time == 0          ? NoTotalTime
                : r.time >= double(rsWrongPunch) ? TPackedTime {rsTotalDisqualified, 0, 0}
                                                 : run.RunTime;
            run.NoOrder = r.noOrder;
        });
    }
}

} // namespace

class TestRepoAward : public QObject
{
    Q_OBJECT

    EventStore event;
    QTemporaryDir dir;
    QString savedProgramFolder;

    QString imagesFolder() const { return dir.filePath(QStringLiteral("images")); }
    QString reportsFolder() const { return dir.filePath(QStringLiteral("reports")); }

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        savedProgramFolder = ProgramFolder;
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        QVERIFY(event.open(StoreMode::Tables));
        CurrentStage = 1;
        TrknConfig.Images = imagesFolder();
        TrknConfig.Reports = reportsFolder();
        QDir(imagesFolder()).removeRecursively();
        QDir(reportsFolder()).removeRecursively();
        QDir().mkpath(imagesFolder());
        QDir().mkpath(reportsFolder());
        // The sample picture, as the first start copies it into the images folder.
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Images/award.png"),
            imagesFolder() + "/award.png"));
        SetPrinterPageSource(a4);
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFRepoAward *>(top)) delete top;
        }
        SetPrinterPageSource(nullptr);
        ProgramFolder = savedProgramFolder;
        event.close();
    }

    // Ties share a place; statuses, missing times and runners not competing get no award (the
    // lists put a runner not competing after the others, where it still takes a line number);
    // only the award places are looked at.
    void awardLines()
    {
        addClass(QStringLiteral("Tie"),
            {{25.10, false}, {25.10, false}, {26.00, false}, {27.00, false}});
        addClass(QStringLiteral("Few"),
            {{30.00, false}, {31.00, false}, {double(rsDisqualified), false}, {0, false}});
        addClass(QStringLiteral("NC"), {{20.00, false}, {21.00, true}, {22.00, false}});
        addClass(QStringLiteral("Empty"), {{0, false}});
        const QStringList expected = {QStringLiteral("Tie;Tie 1;1"), QStringLiteral("Tie;Tie 2;1"),
            QStringLiteral("Tie;Tie 3;3"), QStringLiteral("Few;Few 1;1"),
            QStringLiteral("Few;Few 2;2"), QStringLiteral("NC;NC 1;1"),
            QStringLiteral("NC;NC 3;2")};
        QCOMPARE(BuildAwardList(0,
                     {QStringLiteral("Tie"), QStringLiteral("Few"), QStringLiteral("NC"),
                         QStringLiteral("Empty")}),
            expected);
        // Every class, in name order, from the totals.
        QCOMPARE(BuildAwardList(1, {}).first(), QStringLiteral("Few;Few 1;1"));
        QCOMPARE(BuildAwardList(1, {}).size(), expected.size());
    }

    // The longest class name and person name fill the line up to its second ";" at 52.
    void awardLineOfLongestNames()
    {
        addClass(QStringLiteral("H21EliteXY"), {{20.00, false}});
        QVERIFY(GetRecordById(rkPerson, 1));
        PersonBuf.Name = QString(40, QLatin1Char('N'));
        WriteCurrentRecord(rkPerson);
        const QStringList lines = BuildAwardList(0, {QStringLiteral("H21EliteXY")});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().indexOf(QLatin1Char(';')), 10);
        QCOMPARE(lines.first().lastIndexOf(QLatin1Char(';')), 51);
        QCOMPARE(AwardLineFields(lines.first()).value(2), QStringLiteral("1"));
    }

    // The sample template and picture give one page per award: the picture over the page and
    // the texts where the template puts them.
    void sampleSheetsRenderToPng()
    {
        addClass(QStringLiteral("H21"), {{25.10, false}, {25.50, false}});
        TFRepoAward *window = ShowAwardSheets(0, {QStringLiteral("H21")});
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Awards"));
        TViewRepoAward *view = window->Repo();
        QCOMPARE(view->GetNumPages(), 2);
        QCOMPARE(view->Award.ImageFile, QStringLiteral("award.png"));
        QCOMPARE(view->Title, QStringLiteral("Awards"));
        // The window paints its pages on the screen at any zoom.
        QVERIFY(!window->grab().isNull());
        window->btZoomOut->click();
        QVERIFY(!window->grab().isNull());
        for (int page = 1; page <= 2; ++page) {
            const QString png = dir.filePath(QStringLiteral("award%1.png").arg(page));
            QVERIFY(view->RenderPage(page).save(png, "PNG"));
            const QImage image(png);
            QCOMPARE(image.size(), QSize(2480, 3508));
            const auto mm = [](double v) { return qRound(v / 25.4 * 300); };
            // The picture's cream background in the middle of the page.
            const QColor middle = image.pixelColor(mm(100), mm(180));
            QVERIFY2(middle.red() > 240 && middle.blue() < 245 && middle.blue() > 220,
                qPrintable(middle.name()));
            // Ink of the name: the template puts it 115 mm down the text area.
            const double left = view->MarginL + view->Award.Name.X;
            const double top = 20 + view->Award.Name.Y;
            int ink = 0;
            for (int y = mm(top); y < mm(top + view->Award.Name.Height); y += 2)
                for (int x = mm(left); x < mm(left + 60); x += 2)
                    ink += qGray(image.pixel(x, y)) < 100;
            QVERIFY(ink > 50);
        }
    }

    // A template without a picture prints the texts on a blank page; one whose picture lies
    // outside the images folder is not opened.
    void templateWithoutUsablePicture_data()
    {
        QTest::addColumn<QString>("image");
        QTest::newRow("no image element") << QString();
        QTest::newRow("outside the folder") << QStringLiteral("<image file=\"../award.png\"/>");
    }
    void templateWithoutUsablePicture()
    {
        QFETCH(QString, image);
        WriteFileBytes(reportsFolder() + "/awards.QER",
            ("<trknaword><body>" + image
                + "<name x=\"10\" y=\"30\" height=\"10\"/></body></trknaword>")
                .toLatin1());
        addClass(QStringLiteral("H21"), {{25.10, false}});
        ScriptedDialogs dialogs;
        TFRepoAward *window = ShowAwardSheets(0, {QStringLiteral("H21")});
        TViewRepoAward *view = window->Repo();
        QVERIFY(view->ImagePath.isEmpty());
        QCOMPARE(view->Award.Name.Y, 30);
        const QImage page = view->RenderPage(1);
        const auto mm = [](double v) { return qRound(v / 25.4 * 300); };
        QCOMPARE(page.pixelColor(mm(100), mm(180)), QColor(Qt::white));
        QVERIFY(dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestRepoAward)
#include "tst_repoaward.moc"
