// Control cards without a window: the layout of boxes and cards on a page, the card list a print
// list gives on the map event of the fixtures, and the cells of punching codes on EMIT cards.

#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"
#include "maps/PunchCards.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

#include <algorithm>

#include <memory>

namespace {

QString card(const char *kind, const char *name, int team, int leg, int part, int variant)
{
    TCardEntry entry;
    entry.Relay = kind[0] == 'S';
    entry.ByCourse = kind[1] == 'T';
    entry.Name = QLatin1String(name);
    entry.Team = team;
    entry.Leg = leg;
    entry.Part = part;
    entry.Variant = variant;
    return entry.Text();
}

void setPlannedTeams(const QString &name, int teams)
{
    const int32_t id = FindClassId(name);
    QVERIFY(id > 0);
    QVERIFY(GetRecordById(rkClass, id));
    ClassBuf.EntryCount = int16_t(teams);
    WriteRecord(rkClass);
}

} // namespace

class TestPunchCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::Tables, 3));
        dialogs = std::make_unique<ScriptedDialogs>();
        ResetWorkCourse();
        CourseFixture::addMapEvent();
    }
    void cleanup()
    {
        dialogs.reset();
        store.reset();
    }

    // Rows and box sizes of a card side, and how its cards and sides share a page.
    void layout_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("inRow");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("boxWidth");
        QTest::addColumn<double>("boxHeight");
        QTest::addColumn<bool>("even");
        QTest::addColumn<double>("cellWidth");
        QTest::addColumn<double>("cellHeight");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        // Page 190 x 270 mm throughout.
        QTest::newRow("12 fields at 5 a row")
            << 12 << 5 << 50 << 30 << 1 << 3 << 10.0 << 10.0 << false << 50.0 << 30.0 << 3 << 8;
        // round(190 / 66) = 3 is odd: the back goes below the front.
        QTest::newRow("both sides, odd across") << 12 << 5 << 60 << 40 << 0 << 3 << 12.0
                                                << (40.0 / 3) << false << 60.0 << 88.0 << 3 << 3;
        // round(190 / 88) = 2 is even: the sides stand side by side.
        QTest::newRow("both sides, even across")
            << 10 << 5 << 80 << 40 << 0 << 2 << 16.0 << 20.0 << true << 176.0 << 40.0 << 1 << 6;
        // A row of no boxes is taken as one box a row.
        QTest::newRow("no fields in row")
            << 6 << 0 << 20 << 60 << 2 << 6 << 20.0 << 10.0 << false << 20.0 << 60.0 << 9 << 4;
        QTest::newRow("too wide") << 12 << 5 << 350 << 40 << 1 << 3 << 70.0 << (40.0 / 3) << true
                                  << 350.0 << 40.0 << 0 << 6;
    }
    void layout()
    {
        QFETCH(int, fields);
        QFETCH(int, inRow);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, pages);
        EventSettingsBuf.CardFields = int16_t(fields);
        EventSettingsBuf.CardFieldsInRow = int16_t(inRow);
        EventSettingsBuf.CardWidth = int16_t(width);
        EventSettingsBuf.CardHeight = int16_t(height);
        EventSettingsBuf.CardPages = int16_t(pages);
        const TPunchCardSettings s = TPunchCardSettings::FromEvent(EventSettingsBuf);
        QTEST(s.Rows(), "rows");
        QTEST(s.BoxWidth(), "boxWidth");
        QTEST(s.BoxHeight(), "boxHeight");
        const TPunchCardLayout layout = PunchCardLayout(s, 190, 270);
        QTEST(layout.CardsAcrossEven, "even");
        QTEST(layout.CellWidth, "cellWidth");
        QTEST(layout.CellHeight, "cellHeight");
        QTEST(layout.Across, "across");
        QTEST(layout.Down, "down");
        QCOMPARE(layout.Pages(1), layout.Fits() ? 1 : 0);
    }

    // A size of 0 is 20 x 10 mm; the show bits are the first two of the flag word.
    void storedZeros()
    {
        EventSettingsBuf.CardWidth = 0;
        EventSettingsBuf.CardHeight = 0;
        EventSettingsBuf.CardFieldsInRow = 0;
        EventSettingsBuf.F2007 = 2;
        const TPunchCardSettings s = TPunchCardSettings::FromEvent(EventSettingsBuf);
        QCOMPARE(s.Width, 20);
        QCOMPARE(s.Height, 10);
        QCOMPARE(s.FieldsInRow, 1);
        QVERIFY(!s.ShowNumbers);
        QVERIFY(s.ShowCodes);
    }

    // 13 cards at 2 x 3 a page take 3 pages, 12 take 2; the seventh card opens page 2 at the
    // top left, the eighth stands beside it.
    void pagesAndCardPlaces()
    {
        TPunchCardLayout layout;
        layout.Across = 2;
        layout.Down = 3;
        layout.CellWidth = 60;
        layout.CellHeight = 40;
        QCOMPARE(layout.Pages(13), 3);
        QCOMPARE(layout.Pages(12), 2);
        QCOMPARE(layout.CardTop(7, 250), 250 + 4.0);
        QCOMPARE(layout.CardLeft(7), 3.0);
        QCOMPARE(layout.CardTop(8, 250), 250 + 4.0);
        QCOMPARE(layout.CardLeft(8), 66 + 3.0);
        QCOMPARE(layout.CardTop(6, 250), 4.0 + 2 * 44);
        layout.Across = 0;
        QCOMPARE(layout.Pages(13), 0);
    }

    // Boxes of a card 50 x 30 mm with 12 fields at 5 a row (10 x 10 mm boxes) at (100, 200):
    // which corner box 1 takes on each side, and where boxes 11 and 12 go.
    void boxPlaces_data()
    {
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::newRow("1 front") << 0 << 0 << 1 << 0 << 100.0 << 200.0;
        QTest::newRow("1 back") << 0 << 0 << 1 << 1 << 140.0 << 200.0;
        QTest::newRow("11 front") << 0 << 0 << 11 << 0 << 100.0 << 220.0;
        QTest::newRow("12 back") << 0 << 0 << 12 << 1 << 130.0 << 220.0;
        QTest::newRow("1 right to left, front") << 1 << 0 << 1 << 0 << 140.0 << 200.0;
        QTest::newRow("1 right to left, back") << 1 << 0 << 1 << 1 << 100.0 << 200.0;
        QTest::newRow("1 bottom to top") << 0 << 1 << 1 << 0 << 100.0 << 220.0;
        QTest::newRow("12 bottom to top") << 0 << 1 << 12 << 0 << 110.0 << 200.0;
    }
    void boxPlaces()
    {
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        QFETCH(int, box);
        QFETCH(int, side);
        TPunchCardSettings s;
        s.Fields = 12;
        s.FieldsInRow = 5;
        s.Width = 50;
        s.Height = 30;
        s.Horizontal = horizontal;
        s.Vertical = vertical;
        const TBoxPlace place = PinBoxPlace(s, box, side, 100, 200);
        QTEST(place.Left, "left");
        QTEST(place.Top, "top");
    }

    void emitCells_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("column"); // front; -1 no mark
        QTest::addColumn<int>("row");
        QTest::newRow("31, k 1") << 31 << 14 << 8;
        QTest::newRow("39, k 10") << 39 << 13 << 9;
        QTest::newRow("69, k 38") << 69 << 11 << 1;
        QTest::newRow("176, k 148") << 176 << 0 << 1;
        for (int code : {30, 66, 68, 86, 89, 98, 99, 177, 250})
            QTest::newRow(qPrintable(QStringLiteral("%1, none").arg(code))) << code << -1 << -1;
    }
    void emitCells()
    {
        QFETCH(int, code);
        QFETCH(int, column);
        QFETCH(int, row);
        int c = -1;
        int r = -1;
        QCOMPARE(EmitCodeCell(code, 0, c, r), column >= 0);
        if (column < 0) return;
        QCOMPARE(c, column);
        QCOMPARE(r, row);
        // The back mirrors the columns.
        QVERIFY(EmitCodeCell(code, 1, c, r));
        QCOMPARE(c, 14 - column);
        QCOMPARE(r, row);
    }

    void examplePatterns()
    {
        std::array<uint8_t, 25> pins {};
        QVERIFY(ExamplePunchPattern(36, pins));
        const std::array<uint8_t, 25> expected {
            1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
        QCOMPARE(pins, expected);
        QVERIFY(ExamplePunchPattern(31, pins));
        QCOMPARE(int(std::count(pins.begin(), pins.end(), 1)), 4);
        QVERIFY(!ExamplePunchPattern(37, pins));
    }

    // The fixed columns of a card entry survive the way through text.
    void cardEntryText()
    {
        const QString text = card("SK", "REL", 3, 2, 1, 0);
        QCOMPARE(text, QStringLiteral("SKREL       3     2 1 0         "));
        const TCardEntry entry = TCardEntry::Parse(text);
        QVERIFY(entry.Relay);
        QVERIFY(!entry.ByCourse);
        QCOMPARE(entry.Name, QStringLiteral("REL"));
        QCOMPARE(entry.Team, 3);
        QCOMPARE(entry.Leg, 2);
        QCOMPARE(entry.Part, 1);
        QCOMPARE(entry.Variant, 0);
    }

    // The cards of each kind of print-list entry on the map event (REL: 4 planned teams on the
    // forked relay course of 3 legs; H21: MAP-PLAIN, one variant).
    void cardList_data()
    {
        QTest::addColumn<QStringList>("printList");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("single course")
            << QStringList {"MAP-PLAIN@"} << QStringList {card("JT", "MAP-PLAIN", 0, 1, 0, 0)};
        QTest::newRow("relay course")
            << QStringList {"MAP-RELAY@&"}
            << QStringList {card("ST", "MAP-RELAY", 0, 1, 0, 1),
                   card("ST", "MAP-RELAY", 0, 2, 0, 1), card("ST", "MAP-RELAY", 0, 3, 0, 1)};
        QStringList relayClass;
        for (int team = 1; team <= 4; ++team) {
            for (int leg = 1; leg <= 3; ++leg)
                relayClass << card("SK", "REL", team, leg, 0, 0);
        }
        QTest::newRow("relay class, team by team") << QStringList {"REL"} << relayClass;
        QTest::newRow("one team") << QStringList {"REL\\3"} << relayClass.mid(6, 3);
        QTest::newRow("one leg") << QStringList {"REL\\3\\2"}
                                 << QStringList {card("SK", "REL", 3, 2, 0, 0)};
        QTest::newRow("individual class")
            << QStringList {"H21"} << QStringList {card("JK", "H21", 1, 1, 0, 0)};
        QTest::newRow("map part") << QStringList {"H21\\/2"}
                                  << QStringList {card("JK", "H21", 1, 1, 2, 0)};
        QTest::newRow("nothing of these") << QStringList {"NOCLASS", "NOCOURSE@", "Group 1",
            "Control 31", "All-controls"} << QStringList {};
        QTest::newRow("in list order")
            << QStringList {"H21", "MAP-PLAIN@"}
            << QStringList {card("JK", "H21", 1, 1, 0, 0), card("JT", "MAP-PLAIN", 0, 1, 0, 0)};
    }
    void cardList()
    {
        QFETCH(QStringList, printList);
        setPlannedTeams(QStringLiteral("REL"), 4);
        // The individual class's course has one variant: one card, whatever its entries.
        setPlannedTeams(QStringLiteral("H21"), 5);
        QTEST(CreatePunchList(printList), "cards");
    }

    // A relay class's teams are 1 while its course has a single variant.
    void teamsOfAClassWithoutVariants()
    {
        int teams = -1;
        int legs = -1;
        setPlannedTeams(QStringLiteral("H21"), 5);
        QVERIFY(GetClassTeamsLegs(QStringLiteral("H21"), teams, legs));
        QCOMPARE(teams, 1);
        QCOMPARE(legs, 1);
        QVERIFY(!GetClassTeamsLegs(QStringLiteral("NONE"), teams, legs));
        QCOMPARE(legs, 0);
    }

    // A card loads its course: the controls in course order without start and finish; the
    // class's EMIT option comes with it.
    void cardControls()
    {
        QVERIFY(TCardEntry::Parse(card("JK", "H21", 1, 1, 0, 0)).Load());
        QCOMPARE(WorkCourseCardControls(), (QList<int> {31, 32, 33, 34, 35, 36}));
        QCOMPARE(WorkCourse.Emit, 1);
        QVERIFY(TCardEntry::Parse(card("ST", "MAP-RELAY", 0, 2, 0, 1)).Load());
        QCOMPARE(WorkCourse.Emit, 0);
        const QList<int> leg = WorkCourseCardControls();
        QVERIFY(leg.size() >= 3);
        QCOMPARE(leg.first(), 31);
    }

    // The chooser's answer keeps the inner blanks of a class name, so such a class is found.
    void chooserAnswer()
    {
        QCOMPARE(ClassTeamLegAnswer(QStringLiteral(" D 21 "), true, 3, true, 2),
            QStringLiteral("D 21\\3\\2"));
        QCOMPARE(
            ClassTeamLegAnswer(QStringLiteral("H21"), true, 1, false, 1), QStringLiteral("H21\\1"));
        QCOMPARE(
            ClassTeamLegAnswer(QStringLiteral("H21"), false, 1, true, 2), QStringLiteral("H21"));
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("D 21");
        ClassBuf.Course[1] = int16_t(FindCourse(1, QStringLiteral("MAP-PLAIN")));
        QVERIFY(AppendCurrentRecord(rkClass));
        QCOMPARE(
            CreatePunchList({ClassTeamLegAnswer(QStringLiteral("D 21"), true, 1, false, 0)}).size(),
            1);
    }

    // The hidden commands' lists: a team of the class picked, every class, the class whole.
    void hiddenCommandLists()
    {
        SelClassId = FindClassId(QStringLiteral("REL"));
        QCOMPARE(PunchCardsPrintList(1), QStringList {QStringLiteral("REL\\1")});
        QCOMPARE(
            PunchCardsPrintList(2), (QStringList {QStringLiteral("H21"), QStringLiteral("REL")}));
        QCOMPARE(PunchCardsPrintList(3), QStringList {QStringLiteral("REL")});
        SelClassId = 0;
        QVERIFY(PunchCardsPrintList(1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPunchCards)
#include "tst_punchcards.moc"
