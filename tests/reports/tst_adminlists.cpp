#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "entries/EZavodni.h"
#include "reports/AdminLists.h"
#include "reports/ReportSink.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

class RecordingReportWindow : public TReportWindowUi
{
public:
    TReportLines lines;
    QString caption;
    int width = 0;
    int shown = 0;
    void ShowReport(const TReportLines &l, const QString &c, const QString &, bool) override
    {
        lines = l;
        caption = c;
        width = ReportLineWidth;
        ++shown;
    }
};

int32_t addCompetitor(const QString &name, int club, const QString &natCode, int32_t card)
{
    const int32_t id = EventStore::addPerson(name, club);
    if (GetRecordById(rkPerson, id)) {
        PersonBuf.NatCode = natCode;
        WriteCurrentRecord(rkPerson);
    }
    EventStore::addRun(1, 0, 0, id, 1, [card](TRunRecord &run) { run.ChipNo = card; });
    return id;
}

} // namespace

class TestAdminLists : public QObject
{
    Q_OBJECT

    EventStore event;
    RecordingReportWindow window;

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        QVERIFY(event.open(StoreMode::Tables));
        SetReportWindowUi(&window);
        window = RecordingReportWindow();
    }
    void cleanup()
    {
        SetReportWindowUi(nullptr);
        event.close();
    }

    // Codes pair within a club only; cards pair whatever their use; relay legs count for cards.
    void duplicatesPairNeighbours()
    {
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t adam
            = addCompetitor(QStringLiteral("Adam"), abc, QStringLiteral("ABC8001"), 500);
        const int32_t bara
            = addCompetitor(QStringLiteral("Bára"), abc, QStringLiteral("ABC8001"), 0);
        addCompetitor(QStringLiteral("Cyril"), xyz, QStringLiteral("ABC8001"), 600);
        addCompetitor(QStringLiteral("Dana"), abc, QString(), 0);
        addCompetitor(QStringLiteral("Emil"), abc, QString(), 0);
        const int32_t filip
            = addCompetitor(QStringLiteral("Filip"), xyz, QStringLiteral("XYZ1"), 500);
        const QStringList lines = DuplicatesList();
        QCOMPARE(lines,
            QStringList({QStringLiteral("National codes duplicates:"), QString(),
                QStringLiteral("ABC ABC8001: ID %1 Adam, ID %2 Bára, ").arg(adam).arg(bara),
                QString(), QStringLiteral("E-cards duplicates:"), QString(),
                QStringLiteral("       500: ID %1 Adam, ID %2 Filip").arg(adam).arg(filip)}));
    }

    void askedListShowsOnlyDuplicates_data()
    {
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("shown");
        QTest::newRow("none, asked") << false << true << int(mrYes) << 0 << 0;
        QTest::newRow("none, from the menu") << false << false << int(mrYes) << 0 << 1;
        QTest::newRow("some, No") << true << true << int(mrNo) << 1 << 0;
        QTest::newRow("some, Yes") << true << true << int(mrYes) << 1 << 1;
    }
    void askedListShowsOnlyDuplicates()
    {
        QFETCH(bool, duplicates);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, shown);
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        addCompetitor(QStringLiteral("Adam"), abc, QString(), 700);
        addCompetitor(QStringLiteral("Bára"), abc, QString(), duplicates ? 700 : 701);
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        InstallEntryReports();
        EntryReports().ListDuplicates(ask);
        EntryReports() = TEntryReports();
        QCOMPARE(dialogs.boxes.size(), questions);
        if (questions > 0)
            QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Duplicates found, write?"));
        QCOMPARE(window.shown, shown);
        if (shown == 0) return;
        QCOMPARE(window.caption, QStringLiteral("Duplicates"));
        QCOMPARE(window.width, 80);
        QCOMPARE(window.lines.size(), duplicates ? 6 : 5);
    }
};

QTEST_MAIN(TestAdminLists)
#include "tst_adminlists.moc"
