// The rules of the description editor: the order of the symbol codes, the lists built from the
// shipped symbol files, and the edits of a control on a real event store, each carried to the
// control's copy in another stage.

#include "common/SubLan.h"
#include "courses/DescriptionEditor.h"
#include "courses/SymbolFiles.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ShippedSymbols.h"

#include <QtTest/QTest>

namespace {

// The control of that number in that stage, read afresh.
TControlRecord controlIn(int stage, int number)
{
    // SeekControl loads the record into the shared ControlBuf, so the return by value matters: the
    // copy stays as it was when a later seek moves the buffer. A failed seek gives a default
    // record instead of what the buffer last held.
    if (!SeekControl(stage, number)) return {};
    return ControlBuf;
}

// The edits address a control by id, while the tests know only stage and number. This lookup moves
// ControlBuf as a side effect, and it gives 0 when the stage has no such number.
int32_t idOf(int stage, int number)
{
    return SeekControl(stage, number) ? ControlBuf.Header.Id : 0;
}

} // namespace

// The symbol files are opened once for the whole run because the tests only read them. The event
// store is opened afresh before each test function and each data row, so an edit made by one row
// can't reach the next.
class TestDescriptionEditor : public QObject
{
    Q_OBJECT
    EventStore store;
    ShippedSymbols symbols;

private Q_SLOTS:
    void initTestCase() { QVERIFY(symbols.open()); }
    void cleanupTestCase() { symbols.close(); }
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        // 45 lives in stages 1 and 3; stage 1 also has 31, 60 and the start 1.
        for (int stage : {3, 1}) {
            // AddControl files the control under CurrentStage. The loop runs 3 and then 1, so it
            // ends with stage 1 current, and the controls added after it land there.
            CurrentStage = stage;
            QVERIFY(AddControl(45, pkControl, QString(), 1, 2));
        }
        // Ties the two records of 45 together. Without the link an edit in stage 1 would have no
        // copy in stage 3 to reach, which is what most of the tests below read back.
        LinkControlToStage(45, 3);
        QVERIFY(AddControl(60, pkControl, QString(), 3, 4));
        QVERIFY(AddControl(31, pkControl, QString(), 3, 4));
        QVERIFY(AddControl(1, pkStart, QString(), 5, 6));
    }
    void cleanup() { store.close(); }

    // The key lets plain text comparison give the number order. The group is padded with a space
    // to two places and the number after the point with a zero: 1.9 becomes " 1.09" and sorts
    // before " 1.10", and the space puts group 1 before "11.01". Letters after the number are kept
    // behind it.
    void sortKey_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("single digit") << "1.1"
                                      << " 1.01";
        QTest::newRow("two digits") << "1.10"
                                    << " 1.10";
        QTest::newRow("letter after the digit") << "8.7L"
                                                << " 8.07L";
        QTest::newRow("direction") << "0.1NE"
                                   << " 0.01NE";
        QTest::newRow("two-digit group") << "11.1"
                                         << "11.01";
        QTest::newRow("cut to 7") << "11.1NW"
                                  << "11.01NW";
        QTest::newRow("two-digit group, two digits") << "11.14NE"
                                                     << "11.14NE";
        // Without a point there is nothing to pad, so the code is its own key.
        QTest::newRow("no point") << "602"
                                  << "602";
    }
    void sortKey()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QCOMPARE(SymbolSortKey(code), key);
    }

    void listsFollowTheColumnsInSymbolOrder()
    {
        const TSymbolLists lists = BuildSymbolLists();
        // Column D: group 1 in its own order (1.9 before 1.10), groups 1..9 before the rest.
        const QStringList &d = lists[2];
        QVERIFY(!d.isEmpty());
        QCOMPARE(d.first(), QStringLiteral("1.1"));
        // Compared as plain codes, 1.10 would come before 1.9, because the character 1 is lower
        // than 9.
        QVERIFY(d.indexOf(QStringLiteral("1.9")) < d.indexOf(QStringLiteral("1.10")));
        QVERIFY(d.indexOf(QStringLiteral("1.16")) < d.indexOf(QStringLiteral("2.1")));
        // Column E: its own symbols, then every symbol of column D.
        const QStringList &e = lists[3];
        QCOMPARE(e.first(), QStringLiteral("8.1"));
        // 8.11 is the last of column E's own symbols, so its index plus one is their count. The
        // tail from there must equal the whole list of column D, in the same order.
        const int ownE = e.indexOf(QStringLiteral("8.11")) + 1;
        QCOMPARE(e.mid(ownE), d);
        QVERIFY(!e.mid(0, ownE).contains(QStringLiteral("1.1")));
        // Column G: two-digit groups keep the number order after the point; directions
        // follow their symbol.
        const QStringList &g = lists[7];
        // The keys run "11.01", "11.01N", "11.01NW", "11.02", so a symbol comes first, then its
        // directions, then the next symbol.
        QVERIFY(g.indexOf(QStringLiteral("11.1")) < g.indexOf(QStringLiteral("11.1N")));
        QVERIFY(g.indexOf(QStringLiteral("11.1NW")) < g.indexOf(QStringLiteral("11.2")));
        QVERIFY(g.indexOf(QStringLiteral("11.9")) < g.indexOf(QStringLiteral("11.10")));
        QVERIFY(lists[1].contains(QStringLiteral("0.1NE")));
        QVERIFY(lists[4].contains(QStringLiteral("10.1")));
        QVERIFY(lists[8].contains(QStringLiteral("12.1")));
        // Sheet-only symbols are offered nowhere; the lists of strings 5, 6 and 9 stay empty.
        for (const QStringList &list : lists)
            QVERIFY(!list.contains(QStringLiteral("601.1")));
        QVERIFY(lists[5].isEmpty() && lists[6].isEmpty() && lists[9].isEmpty());
    }

    void positionInStageIsTheNumberOrder()
    {
        // Positions count from 1, and 0 means the stage lacks the number. Stage 1 holds 1, 31, 45,
        // 60 in number order, though they were added as 45, 60, 31, 1; so 60 is fourth.
        CurrentStage = 1;
        QCOMPARE(ControlPositionInStage(1), 1);
        QCOMPARE(ControlPositionInStage(31), 2);
        QCOMPARE(ControlPositionInStage(60), 4);
        QCOMPARE(ControlPositionInStage(99), 0);
        // The same call now answers for stage 3, which holds only 45: that control is first, and
        // 31 gives 0.
        CurrentStage = 3;
        QCOMPARE(ControlPositionInStage(45), 1);
        QCOMPARE(ControlPositionInStage(31), 0);
    }

    void descriptionReachesTheStageCopies()
    {
        CurrentStage = 1;
        QVERIFY(SetControlDescription(idOf(1, 45), 2, QStringLiteral("1.10")));
        QCOMPARE(controlIn(1, 45).Descriptions[2], QStringLiteral("1.10"));
        QCOMPARE(controlIn(3, 45).Descriptions[2], QStringLiteral("1.10"));
        // Cut to the field; an empty code clears it.
        QVERIFY(SetControlDescription(idOf(1, 45), 8, QStringLiteral("12.1ABCDEF")));
        // The typed code has ten characters and the field keeps seven, so "12.1ABCDEF" is stored
        // as "12.1ABC". The edit succeeds all the same; too long a code is cut, not refused.
        QCOMPARE(controlIn(3, 45).Descriptions[8], QStringLiteral("12.1ABC"));
        QVERIFY(SetControlDescription(idOf(1, 45), 2, QString()));
        QCOMPARE(controlIn(3, 45).Descriptions[2], QString());
        // A control of one stage only leaves the other stages alone.
        QVERIFY(SetControlDescription(idOf(1, 31), 1, QStringLiteral("0.2")));
        QCOMPARE(controlIn(1, 31).Descriptions[1], QStringLiteral("0.2"));
        QCOMPARE(controlIn(3, 45).Descriptions[1], QString());
    }

    // The column edit picks the call in the switch below: 0 description, 1 F value, 2 F type, 3
    // route type, 4 route length. The column value is the string number for the first two and the
    // type for the next two; route length takes only the text. Strings 0 and 9 lie just outside
    // the range 1 to 8.
    void editsThatWriteNothing_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("validId");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string 0") << 0 << true << 0 << "1.1";
        QTest::newRow("string 9") << 0 << true << 9 << "1.1";
        QTest::newRow("no control") << 0 << false << 2 << "1.1";
        QTest::newRow("F value into string 6") << 1 << true << FTypeString << "5";
        QTest::newRow("F type 5") << 2 << true << 5 << "";
        QTest::newRow("F type -1") << 2 << true << -1 << "";
        QTest::newRow("route type 9") << 3 << true << 9 << "";
        QTest::newRow("route length no number") << 4 << true << 0 << "12a";
        QTest::newRow("route length without control") << 4 << false << 0 << "12";
    }
    void editsThatWriteNothing()
    {
        QFETCH(int, edit);
        QFETCH(bool, validId);
        QFETCH(int, value);
        QFETCH(QString, text);
        CurrentStage = 1;
        const int32_t id = validId ? idOf(1, 45) : 9999;
        // Loads 45 into the buffer before its fields are set; with an invalid id no lookup has
        // done so. The seeded values differ from zero and empty, so a refused edit that still
        // cleared a field would show up in the comparison.
        QVERIFY(SeekControl(1, 45));
        ControlBuf.RouteLength = 77;
        ControlBuf.RouteType = 4;
        ControlBuf.Descriptions[FTypeString] = QStringLiteral("2");
        PropagateControl();
        const TControlRecord before = controlIn(1, 45);
        bool written = true;
        switch (edit) {
        case 0:
            written = SetControlDescription(id, value, text);
            break;
        case 1:
            written = SetControlFValue(id, value, text, 0);
            break;
        case 2:
            written = SetControlFType(id, value);
            break;
        case 3:
            written = SetControlRouteType(id, value);
            break;
        default:
            written = SetControlRouteLength(id, text);
            break;
        }
        QVERIFY(!written);
        const TControlRecord after = controlIn(1, 45);
        QCOMPARE(after.RouteLength, before.RouteLength);
        QCOMPARE(after.RouteType, before.RouteType);
        for (int s = 1; s <= 8; ++s)
            QCOMPARE(after.Descriptions[s], before.Descriptions[s]);
    }

    void fTypeClearsBothValues()
    {
        CurrentStage = 1;
        const int32_t id = idOf(1, 45);
        // The type has to be set before the values, since setting a type empties both of them. The
        // second call with type 3 shows this in both stages.
        QVERIFY(SetControlFType(id, 1));
        QVERIFY(SetControlFValue(id, FValueString, QStringLiteral("2"), 1));
        QVERIFY(SetControlFValue(id, FSecondString, QStringLiteral("3"), 1));
        QCOMPARE(controlIn(3, 45).Descriptions[FValueString], QStringLiteral("2"));
        QCOMPARE(controlIn(3, 45).Descriptions[FSecondString], QStringLiteral("3"));
        QVERIFY(SetControlFType(id, 3));
        for (int stage : {1, 3}) {
            const TControlRecord c = controlIn(stage, 45);
            QCOMPARE(c.Descriptions[FTypeString], QStringLiteral("3"));
            QCOMPARE(c.Descriptions[FValueString], QString());
            QCOMPARE(c.Descriptions[FSecondString], QString());
        }
    }

    void fValueOfAControlWithoutKindTakesTheShownKind()
    {
        // Without a kind the sheet would not draw the value at all.
        CurrentStage = 1;
        const int32_t id = idOf(1, 45);
        // The last argument is the kind shown to the user. The control has none stored yet, so 0
        // is written along with the value; further down the stored kind 2 wins over the same 0.
        QVERIFY(SetControlFValue(id, FValueString, QStringLiteral("8"), 0));
        QCOMPARE(controlIn(3, 45).Descriptions[FTypeString], QStringLiteral("0"));
        // A kind that is set stays.
        QVERIFY(SetControlFType(id, 2));
        QVERIFY(SetControlFValue(id, FValueString, QStringLiteral("8"), 0));
        QCOMPARE(controlIn(3, 45).Descriptions[FTypeString], QStringLiteral("2"));
    }

    void routeLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // Spaces are dropped even between digits, so " 1 5" is 15. A half goes to the even
        // neighbour: 12.5 gives 12, while 12.6 gives 13. An empty text counts as 0, unlike "12a",
        // which is refused. 99999 is held at 32767, the top of a signed 16-bit field, where a
        // plain cast would wrap to -31073.
        QTest::newRow("plain") << "120" << 120;
        QTest::newRow("spaces") << " 1 5" << 15;
        QTest::newRow("half to even") << "12.5" << 12;
        QTest::newRow("rounded up") << "12.6" << 13;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("held in its field") << "99999" << 32767;
    }
    void routeLength()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        CurrentStage = 1;
        QVERIFY(SeekControl(1, 45));
        // A starting length of 5 matches none of the rows, so the row that stores 0 also proves
        // that something was written.
        ControlBuf.RouteLength = 5;
        PropagateControl();
        QVERIFY(SetControlRouteLength(idOf(1, 45), typed));
        QCOMPARE(int(controlIn(1, 45).RouteLength), stored);
        QCOMPARE(int(controlIn(3, 45).RouteLength), stored);
    }

    void routeTypeReachesTheStageCopies()
    {
        CurrentStage = 1;
        // 8 and 0 are the two ends of the accepted range; 9 is among the refused edits above. The
        // text list needs one entry for each type from 0 to MaxRouteType, hence the plus one.
        QVERIFY(SetControlRouteType(idOf(1, 45), 8));
        QCOMPARE(int(controlIn(3, 45).RouteType), 8);
        QVERIFY(SetControlRouteType(idOf(1, 45), 0));
        QCOMPARE(int(controlIn(3, 45).RouteType), 0);
        QCOMPARE(RouteTypeTexts().size(), MaxRouteType + 1);
        QCOMPARE(RouteTypeText(2), QStringLiteral("Last control with funnel tapes"));
    }
};

QTEST_GUILESS_MAIN(TestDescriptionEditor)
#include "tst_descriptioneditor.moc"
