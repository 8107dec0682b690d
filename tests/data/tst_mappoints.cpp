/*
 * Tests the numbered map points of a stage: choosing and checking numbers, adding, deleting,
 * sharing them between stages, the climbs between controls, and the calibration that ties the map
 * to the UTM grid. Dialogs and the UTM window are replaced by scripted objects that hand out
 * prepared answers and keep what was shown, so a test sets the answers first, calls the function
 * and then compares the records and the messages. Much of the traffic goes through the global
 * ControlBuf, which SeekControl fills and WriteCurrentRecord saves; a seek therefore has to come
 * before a check or a change. The calibration is global too and is reset before each test.
 */
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Index.h"
#include "data/UTMCalibration.h"
#include "support/EventStore.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

// The UTM properties window, answering from a script.
class ScriptedUTMForm : public TUTMFormUi
{
public:
    // Registers itself as the window to use for as long as it lives; the destructor takes the
    // pointer back so that no later call reaches a dead object.
    ScriptedUTMForm() { SetUTMFormUi(this); }
    ~ScriptedUTMForm() override { SetUTMFormUi(nullptr); }
    // Copying is ruled out because the registered pointer belongs to one object, and the
    // destructor of a copy would unregister the original.
    ScriptedUTMForm(const ScriptedUTMForm &) = delete;
    ScriptedUTMForm &operator=(const ScriptedUTMForm &) = delete;

    bool ShowUTMForm(QString &easting, QString &northing) override
    {
        // Noted before the answer is looked at, so a cancelled window counts as shown as well.
        shown.append(easting + QLatin1Char('|') + northing);
        // Cancel leaves both texts as they came in.
        if (!ok) return false;
        easting = newEasting;
        northing = newNorthing;
        return true;
    }

    QStringList shown;
    bool ok = true;
    QString newEasting;
    QString newNorthing;
};

// Adds a point of a stage with its map position and UTM coordinates.
void addPoint(
    int stage, int number, double x = 0, double y = 0, int easting = 1000, int northing = 1000)
{
    const int32_t current = CurrentStage;
    // AddControl puts the point into the current stage, so the stage is switched for the call and
    // put back at the end.
    CurrentStage = stage;
    QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), x, y));
    // The seek makes the new point the current record and loads it into ControlBuf; the two
    // coordinates are then changed there and written back.
    QVERIFY(SeekControl(stage, number));
    ControlBuf.UtmEasting = easting;
    ControlBuf.UtmNorthing = northing;
    WriteCurrentRecord(rkControl);
    CurrentStage = current;
}

uint16_t stageSetOf(int stage, int number)
{
    // 0xFFFF stands for a missing point. It has all sixteen bits set, which none of the sets
    // expected in these tests has.
    return SeekControl(stage, number) ? ControlBuf.StageSet : uint16_t(0xFFFF);
}

// Builds the bit set kept in StageSet: stage s is bit s - 1, so stages 1 and 3 give 1 + 4 = 5.
uint16_t stages(std::initializer_list<int> list)
{
    uint16_t set = 0;
    for (int s : list)
        set |= uint16_t(1u << (s - 1));
    return set;
}

void addCourse(int stage, const QString &name, int pos, int branch, int code, bool deleted = false)
{
    InitCourseBuffer();
    CourseBuf.Stage = uint16_t(stage);
    CourseBuf.Name = name;
    // The last position is 2, which puts the finish at 3; a code stored at a higher position is
    // outside the course.
    CourseBuf.LastPosition = 2;
    CourseBuf.Code[size_t(pos)][branch] = uint16_t(code);
    QVERIFY(AppendCurrentRecord(rkCourse));
    // The record is appended first and then deleted by the id the append left in the buffer, so
    // the store holds a deleted course that still names the code.
    if (deleted) {
        GotoRecord(rkCourse, CourseBuf.Header.Id);
        DeleteRecord(rkCourse);
    }
}

// Takes the texts in the order shown, so a comparison also proves which message came first and
// that there was no further one.
QStringList messages(const ScriptedDialogs &ui)
{
    QStringList list;
    for (const ScriptedDialogs::Box &box : ui.boxes)
        list.append(box.message);
    return list;
}

} // namespace

class TestMapPoints : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        CurrentStage = 1;
        // The calibration is kept in a global, not in the store, so a new store alone would leave
        // the values of the test before.
        ResetUTMCalibration();
    }
    void cleanup() { store.reset(); }

    // The last two columns count the yes/no questions and the firmware notices. A refused code
    // brings a question only when asking is allowed; otherwise it is turned down silently. In the
    // row "100 asked" the prepared No must have no effect, because an allowed code is not asked
    // about. 255 is the last code without the notice, and the notice for 300 does not forbid the
    // code.
    void checkControlCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("notices");
        QTest::newRow("99 refused") << 99 << false << int(mrYes) << false << 0 << 0;
        QTest::newRow("86 refused") << 86 << false << int(mrYes) << false << 0 << 0;
        QTest::newRow("100") << 100 << false << int(mrYes) << true << 0 << 0;
        QTest::newRow("66 asked, yes") << 66 << true << int(mrYes) << true << 1 << 0;
        QTest::newRow("66 asked, no") << 66 << true << int(mrNo) << false << 1 << 0;
        QTest::newRow("100 asked") << 100 << true << int(mrNo) << true << 0 << 0;
        QTest::newRow("255") << 255 << false << int(mrYes) << true << 0 << 0;
        QTest::newRow("300 firmware") << 300 << false << int(mrYes) << true << 0 << 1;
    }
    void checkControlCode()
    {
        QFETCH(int, code);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, allowed);
        QFETCH(int, questions);
        QFETCH(int, notices);
        // Has to exist before the call, since it is what answers the dialogs and records them.
        ScriptedDialogs ui;
        ui.answers = {TModalResult(answer)};
        QCOMPARE(CheckControlCode(code, ask), allowed);
        QCOMPARE(ui.boxes.size(), questions);
        if (questions > 0) {
            QCOMPARE(
                ui.boxes.first().message, QStringLiteral("This code is not allowed.\nWrite it?"));
            QCOMPARE(ui.boxes.first().buttons, mbYesNo);
        }
        QCOMPARE(ui.notices.size(), notices);
    }

    // The firmware notice comes until the user silences it.
    void firmwareNoticeIsSilenced()
    {
        ScriptedDialogs ui;
        ui.tickNotice = true;
        QVERIFY(CheckControlCode(300, false));
        // The second call is allowed like the first but adds no notice, so the list below has one
        // entry for two codes. Asking or not makes no difference to that.
        QVERIFY(CheckControlCode(301, true));
        QCOMPARE(ui.notices,
            QStringList {QStringLiteral("SI controls with code higher than 255 require version 5 "
                                        "of SI stations firmware")});
    }

    // Used numbers are skipped only if they are taken in the current stage: the start row has 3 in
    // stage 2 and still expects 3. Controls begin at the first code of the settings, but not below
    // 31, and pass over refused codes: from 64 on, 64 and 65 are used and 66 is refused, which
    // leaves 67. The other kinds have ranges of their own and ignore the first code. When a range
    // is used up, as with the single class title number 601, the result is -1.
    void firstFreePointNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<QList<int>>("used"); // in the current stage
        QTest::addColumn<QList<int>>("usedElsewhere"); // in stage 2
        QTest::addColumn<int>("expected");
        const QList<int> none;
        QTest::newRow("control from the first code")
            << int(pkControl) << 100 << none << none << 100;
        QTest::newRow("control skips used and refused")
            << int(pkControl) << 64 << QList<int> {64, 65} << none << 67;
        QTest::newRow("first code below the controls")
            << int(pkControl) << 0 << QList<int> {31} << none << 32;
        QTest::newRow("start") << int(pkStart) << 31 << QList<int> {1, 2} << QList<int> {3} << 3;
        QTest::newRow("finish") << int(pkFinish) << 31 << none << none << 21;
        QTest::newRow("map exchange") << int(pkMapExchange) << 31 << QList<int> {11} << none << 12;
        QTest::newRow("refreshment") << int(pkRefreshment) << 31 << none << none << 701;
        QTest::newRow("text") << int(pkText) << 31 << none << none << 801;
        QTest::newRow("auxiliary") << int(pkAuxiliary) << 31 << none << none << 901;
        QTest::newRow("plotter adjust") << int(pkPlotterAdjust) << 31 << none << none << 620;
        QTest::newRow("second GPS point")
            << int(pkGpsCalibration) << 31 << QList<int> {631} << none << 632;
        QTest::newRow("class title taken")
            << int(pkClassTitle) << 31 << QList<int> {601} << none << -1;
        QTest::newRow("GPS points taken")
            << int(pkGpsCalibration) << 31 << QList<int> {631, 632} << none << -1;
    }
    void firstFreePointNumber()
    {
        QFETCH(int, kind);
        QFETCH(int, firstCode);
        QFETCH(QList<int>, used);
        QFETCH(QList<int>, usedElsewhere);
        QFETCH(int, expected);
        ScriptedDialogs ui;
        // Set before the search because FirstFreePointNumber reads it from the settings and takes
        // no start value.
        EventSettingsBuf.FirstControlCode = int16_t(firstCode);
        for (int number : used)
            addPoint(1, number);
        for (int number : usedElsewhere)
            addPoint(2, number);
        QCOMPARE(FirstFreePointNumber(TPointKind(kind)), expected);
        // The message belongs to the result -1 only; a number that was found must come without a
        // dialog.
        QCOMPARE(messages(ui),
            expected < 0 ? QStringList {QStringLiteral("Number of objects exhosted")}
                         : QStringList());
    }

    void addControlKeepsNumbersApart()
    {
        ScriptedDialogs ui;
        CurrentStage = 2;
        // Ten characters longer than the 40 the record keeps, to show that the text is cut and the
        // point is still added.
        const QString longText = QString(50, QLatin1Char('x'));
        QVERIFY(AddControl(45, pkControl, longText, 10.5, 20.25));
        // The key is the stage times 1000 plus the number, 2 * 1000 + 45. The kind does not enter
        // into it, which is why two kinds cannot share a number within a stage.
        QCOMPARE(TKontrola::MakeKey(2, pkFinish, 45), 2045);

        TKontrola *point = TKontrola::FindNumber(45);
        QVERIFY(point);
        QCOMPARE(point->Rec.Stage, uint16_t(2));
        QCOMPARE(point->Rec.StageSet, stages({2}));
        QCOMPARE(point->Rec.Kind, uint8_t(pkControl));
        QCOMPARE(point->Rec.X, 10.5);
        QCOMPARE(point->Rec.Y, 20.25);
        QCOMPARE(point->Rec.Text, longText.left(40));
        QCOMPARE(point->PunchCode(), 45);
        // While SameECode is set the punch code is the number of the point itself; cleared, ECode
        // takes over.
        point->Rec.SameECode = 0;
        point->Rec.ECode = 145;
        QCOMPARE(point->PunchCode(), 145);
        TKontrola::FreeAndNil(point);
        QVERIFY(!point);

        // A point of another kind cannot take the number in the same stage; another stage can.
        QVERIFY(!AddControl(45, pkText, QStringLiteral("T"), 0, 0));
        QCOMPARE(messages(ui), QStringList {QStringLiteral("This code already exist")});
        QCOMPARE(RecordCount(rkControl), 1);
        CurrentStage = 1;
        QVERIFY(AddControl(45, pkControl, QString(), 0, 0));
        QCOMPARE(RecordCount(rkControl), 2);

        QVERIFY(!TKontrola::FindNumber(46));
        // Two points are stored, so 3 is past the end both as an id and as a position.
        QVERIFY(!TKontrola::CreateById(3));
        QVERIFY(!TKontrola::CreateNth(3));
        // The position follows the key and the id follows the order of adding. The point of stage
        // 2 was added first, so it has id 1 but comes second by key.
        std::unique_ptr<TKontrola> second(TKontrola::CreateNth(2));
        QVERIFY(second);
        QCOMPARE(second->Rec.Stage, uint16_t(2)); // key 2045 after 1045
        std::unique_ptr<TKontrola> byId(TKontrola::CreateById(2));
        QVERIFY(byId);
        QCOMPARE(byId->Rec.Stage, uint16_t(1));
    }

    // Point 31 is already there when a row runs, so 32 is offered. Only a number in the range of
    // the controls gets as far as the check for refused codes: 600 and 5 are reported as incorrect
    // at once. A No to the question about 99 ends in the same message, so that row expects two
    // boxes. The answer 0 marks rows in which no question is due.
    void addMapPointAsksForTheCode_data()
    {
        QTest::addColumn<QString>("input"); // null: Cancel
        QTest::addColumn<int>("answer"); // to a refused code
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        const QStringList incorrect {QStringLiteral("Incorrect code")};
        const QString refused = QStringLiteral("This code is not allowed.\nWrite it?");
        QTest::newRow("as offered") << QStringLiteral("32") << 0 << 32 << none;
        QTest::newRow("another code") << QStringLiteral("45") << 0 << 45 << none;
        QTest::newRow("cancelled") << QString() << 0 << 0 << none;
        QTest::newRow("beyond the controls") << QStringLiteral("600") << 0 << 0 << incorrect;
        QTest::newRow("start number") << QStringLiteral("5") << 0 << 0 << incorrect;
        QTest::newRow("not a number") << QStringLiteral("abc") << 0 << 0 << incorrect;
        QTest::newRow("refused code kept out")
            << QStringLiteral("99") << int(mrNo) << 0 << QStringList {refused, incorrect.first()};
        QTest::newRow("refused code wanted")
            << QStringLiteral("99") << int(mrYes) << 99 << QStringList {refused};
        QTest::newRow("code in use") << QStringLiteral("31") << 0 << 0
                                     << QStringList {QStringLiteral("This code already exist")};
    }
    void addMapPointAsksForTheCode()
    {
        QFETCH(QString, input);
        QFETCH(int, answer);
        QFETCH(int, expected);
        QFETCH(QStringList, boxes);
        addPoint(1, 31);
        ScriptedDialogs ui;
        ui.inputs = {input};
        ui.answers = {TModalResult(answer)};
        QCOMPARE(AddMapPoint(pkControl, true, 12.5, 7.5), expected);
        // The query is noted as title, prompt and offered value, so this also checks the proposed
        // number.
        QCOMPARE(ui.queries, QStringList {QStringLiteral("Enter|Code|32")});
        QCOMPARE(messages(ui), boxes);
        // Point 31 is one record; a second may exist only if the call returned a number.
        QCOMPARE(RecordCount(rkControl), expected > 0 ? 2 : 1);
        if (expected > 0) {
            QVERIFY(SeekControl(1, expected));
            QCOMPARE(ControlBuf.X, 12.5);
            QCOMPARE(ControlBuf.Y, 7.5);
        }
    }

    void addMapPointOfOtherKinds()
    {
        ScriptedDialogs ui;
        // Without asking, a control takes the first free number. A finish is not asked about even
        // with asking on.
        QCOMPARE(AddMapPoint(pkControl, false, 1, 1), 31);
        QCOMPARE(AddMapPoint(pkFinish, true, 2, 2), 21);
        QVERIFY(ui.queries.isEmpty());

        // The three inputs are used up one by one by the three calls below. A text point needs its
        // text, so it asks even with asking off, and blanks count as no text.
        ui.inputs = {QStringLiteral("   "), QString(), QStringLiteral("Parking")};
        QCOMPARE(AddMapPoint(pkText, false, 3, 3), 0); // blanks only
        QCOMPARE(AddMapPoint(pkText, false, 3, 3), 0); // cancelled
        QCOMPARE(AddMapPoint(pkText, false, 3, 3), 801);
        QCOMPARE(ui.queries.first(), QStringLiteral("Enter|Text|"));
        QVERIFY(SeekControl(1, 801));
        QCOMPARE(ControlBuf.Text, QStringLiteral("Parking"));
        // The control, the finish and one text: the two abandoned texts left no record behind.
        QCOMPARE(RecordCount(rkControl), 3);

        ui.boxes.clear();
        addPoint(1, 601);
        // -1 tells that no number is left, unlike the 0 of an entry that was given up.
        QCOMPARE(AddMapPoint(pkClassTitle, false, 0, 0), -1);
        QCOMPARE(messages(ui), QStringList {QStringLiteral("Number of objects exhosted")});
    }

    // A GPS point gets its UTM coordinates from its window and calibrates the stage.
    void addMapPointOfGpsCalibration()
    {
        ScriptedDialogs ui;
        // Declared before the first point is added, since AddMapPoint opens the window itself for
        // this kind.
        ScriptedUTMForm form;
        form.newEasting = QStringLiteral("500000");
        // The window returns text that may have a fraction, while the record holds whole metres:
        // 5500000.4 is stored as 5500000.
        form.newNorthing = QStringLiteral("5500000.4");
        QCOMPARE(AddMapPoint(pkGpsCalibration, false, 10, 10), 631);
        form.newEasting = QStringLiteral("501500.5"); // halves go to the even neighbour
        form.newNorthing = QStringLiteral("5500000");
        QCOMPARE(AddMapPoint(pkGpsCalibration, false, 110, 10), 632);
        // Both windows opened with 1000, the coordinates a new point starts with.
        QCOMPARE(form.shown, QStringList({"1000|1000", "1000|1000"}));
        QVERIFY(SeekControl(1, 632));
        QCOMPARE(ControlBuf.UtmEasting, 501500);
        QVERIFY(HasUTMCalibration());
        // The points are 100 apart on the map and 1500 m on the grid, which gives 15. Adding the
        // second point was enough; the test does not call for the calibration itself.
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);

        // Cancelled, the point keeps its values; a missing point opens no window.
        form.ok = false;
        EditControlUTM(631);
        QVERIFY(SeekControl(1, 631));
        QCOMPARE(ControlBuf.UtmNorthing, 5500000);
        EditControlUTM(633);
        // Two windows for the added points and one for the cancelled edit; 633 does not exist and
        // adds none.
        QCOMPARE(form.shown.size(), 3);
    }

    void gpsPointWithoutItsWindowKeepsItsValues()
    {
        ScriptedDialogs ui;
        RunLogCapture log;
        log.start(1);
        // No scripted window is registered here. The point is still added and numbered; only its
        // coordinates stay at their starting values.
        QCOMPARE(AddMapPoint(pkGpsCalibration, false, 10, 10), 631);
        QVERIFY(SeekControl(1, 631));
        QCOMPARE(ControlBuf.UtmEasting, 1000);
        // Only the end of the line is compared, so whatever the log puts in front of the text does
        // not matter.
        QVERIFY(log.lines().last().endsWith(
            QStringLiteral("No UTM properties window: point 631 left unchanged")));
        log.stop();
    }

    void deleteMapPoint()
    {
        ScriptedDialogs ui;
        for (int number : {45, 46, 47, 48})
            addPoint(1, number);
        // Only course A protects its control: it is in the same stage, is not deleted and has the
        // code within its length, here in the second branch. B is of another stage and C is
        // deleted, so neither keeps 46 or 47 from being removed.
        addCourse(1, QStringLiteral("A"), 1, 2, 45);
        addCourse(2, QStringLiteral("B"), 1, 1, 46);
        addCourse(1, QStringLiteral("C"), 1, 1, 47, true);
        addCourse(1, QStringLiteral("D"), 5, 1, 48); // beyond the finish at position 3

        // The course stops the deletion before the question is asked, so the only message is the
        // one naming the course.
        QVERIFY(!DeleteMapPoint(45, pkControl, true));
        QCOMPARE(messages(ui), QStringList {QStringLiteral("Course A contains the control 45")});
        QVERIFY(SeekControl(1, 45));

        ui.boxes.clear();
        // One answer for each of the four calls that follow. The first No keeps 46, and the same
        // call succeeds on the second try.
        ui.answers = {mrNo, mrYes, mrYes, mrYes};
        QVERIFY(!DeleteMapPoint(46, pkControl, true));
        QVERIFY(SeekControl(1, 46));
        QVERIFY(DeleteMapPoint(46, pkControl, true));
        QVERIFY(!SeekControl(1, 46));
        QVERIFY(DeleteMapPoint(47, pkControl, true));
        // With the last argument false the courses are not consulted, so 45 goes although course A
        // still contains it.
        QVERIFY(DeleteMapPoint(45, pkControl, false));
        QCOMPARE(messages(ui),
            QStringList({"Remove object 46 ?", "Remove object 46 ?", "Remove object 47 ?",
                "Remove object 45 ?"}));
        QCOMPARE(ui.boxes.first().buttons, mbYesNo);

        // Nothing to delete: nothing else is touched.
        ui.boxes.clear();
        // A Yes is waiting, so these calls fail for want of a point and not for want of consent.
        ui.answers = {mrYes};
        QVERIFY(!DeleteMapPoint(0, pkControl, true));
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(!DeleteMapPoint(50, pkControl, true));
        // 45, 46 and 47 are gone and 48 is what remains.
        QCOMPARE(RecordCount(rkControl), 1);
        QVERIFY(SeekControl(1, 48));
    }

    void stageLinking()
    {
        addPoint(1, 45);
        addPoint(3, 45);
        addPoint(2, 50);
        QCOMPARE(stageSetOf(1, 45), stages({1}));
        QCOMPARE(stageSetOf(3, 45), stages({3}));

        // Walks of the current stage's index are left alone.
        SetActiveIndex(rkControl, 2);
        LinkControlToStage(45, 3);
        // Read straight after the call, so that only LinkControlToStage lies between setting the
        // index and checking it.
        QCOMPARE(GetActiveIndex(rkControl), 2);
        QCOMPARE(stageSetOf(1, 45), stages({1, 3}));
        // Linking is mutual: each copy names both stages, whichever of them was current during the
        // call.
        QCOMPARE(stageSetOf(3, 45), stages({1, 3}));

        // A stage without a copy is named in the sets; no copy is made for it.
        LinkControlToStage(45, 2);
        QCOMPARE(stageSetOf(1, 45), stages({1, 2, 3}));
        QCOMPARE(stageSetOf(3, 45), stages({1, 2, 3}));
        QVERIFY(!SeekControl(2, 45));
        LinkControlToStage(46, 2); // no such point
        LinkControlToStage(45, 11); // no such stage
        QCOMPARE(stageSetOf(1, 45), stages({1, 2, 3}));
        QCOMPARE(RecordCount(rkControl), 3);

        UnlinkControlFromStage(45, 3);
        // The copy of stage 1 drops stage 3 but keeps stage 2, while the copy of stage 3 is left
        // with itself alone. Neither copy is deleted.
        QCOMPARE(stageSetOf(1, 45), stages({1, 2}));
        QCOMPARE(stageSetOf(3, 45), stages({3}));
        QCOMPARE(stageSetOf(2, 50), stages({2}));
    }

    void propagateControl()
    {
        addPoint(1, 45);
        addPoint(3, 45);
        addPoint(2, 45); // not shared
        LinkControlToStage(45, 3);
        QVERIFY(SeekControl(3, 45));
        // Kept to show later that the copy of stage 3 was rewritten in its own record.
        const int32_t thirdId = ControlBuf.Header.Id;

        QVERIFY(SeekControl(1, 45));
        // A copy is needed because the next seek overwrites ControlBuf and would lose the edit.
        TControlRecord edited = ControlBuf;
        edited.X = 77;
        edited.Text = QStringLiteral("moved");
        edited.Descriptions[1] = QStringLiteral("1.8");
        QVERIFY(SeekControl(2, 45)); // the store moves on while the point is edited
        // The buffer now holds the point of stage 1 while the current record is that of stage 2.
        // PropagateControl has to find the right record by itself; writing to the current one
        // would put the edit into the point that is not shared.
        ControlBuf = edited;
        PropagateControl();

        QVERIFY(SeekControl(1, 45));
        QCOMPARE(ControlBuf.X, 77.0);
        QVERIFY(SeekControl(3, 45));
        QCOMPARE(ControlBuf.X, 77.0);
        QCOMPARE(ControlBuf.Text, QStringLiteral("moved"));
        QCOMPARE(ControlBuf.Descriptions[1], QStringLiteral("1.8"));
        // The contents are carried over, but the stage and the id remain those of the copy. Taking
        // them over too would turn it into a second point of stage 1.
        QCOMPARE(ControlBuf.Stage, uint16_t(3));
        QCOMPARE(ControlBuf.Header.Id, thirdId);
        QVERIFY(SeekControl(2, 45));
        QCOMPARE(ControlBuf.X, 0.0);
        QVERIFY(ControlBuf.Text.isEmpty());
        QCOMPARE(RecordCount(rkControl), 3);
    }

    void climbRecords()
    {
        // Preset to -1 so that the 0 below is seen to come from the failed call.
        int climb = -1;
        QVERIFY(!GetLegClimb(1, 31, 45, climb));
        QCOMPARE(climb, 0);
        // A leg is a stage with an ordered pair of controls: 31 to 45 and 45 to 31 have separate
        // climbs, as has the same pair in stage 2. A leg with control 0 is not stored, so five
        // calls leave three records.
        SetLegClimb(1, 31, 45, 12);
        SetLegClimb(1, 45, 31, 3);
        SetLegClimb(2, 31, 45, 40);
        SetLegClimb(1, 0, 45, 99);
        SetLegClimb(1, 31, 0, 99);
        QCOMPARE(RecordCount(rkLegClimb), 3);
        QVERIFY(GetLegClimb(1, 31, 45, climb));
        QCOMPARE(climb, 12);
        QVERIFY(GetLegClimb(1, 45, 31, climb));
        QCOMPARE(climb, 3);
        QVERIFY(GetLegClimb(2, 31, 45, climb));
        QCOMPARE(climb, 40);
        QVERIFY(!GetLegClimb(1, 0, 45, climb));
        QCOMPARE(climb, 0);

        // A changed climb stays in its record.
        const int32_t id = SeekClimbTable(1, 31, 45);
        QVERIFY(id > 0);
        SetLegClimb(1, 31, 45, 15);
        QCOMPARE(SeekClimbTable(1, 31, 45), id);
        // The physical count includes deleted records, so this rules out a deletion followed by a
        // new record.
        QCOMPARE(PhysicalRecordCount(rkLegClimb), 3);
        QVERIFY(GetLegClimb(1, 31, 45, climb));
        QCOMPARE(climb, 15);
        // 0 means that there is no such leg; a found record has an id above 0.
        QCOMPARE(SeekClimbTable(1, 31, 46), 0);
    }

    // ---- UTM calibration

    void segmentAngleOfVerticalSegments()
    {
        // The first four numbers are one segment and the last four the other; the result is the
        // direction of the second minus that of the first. Up is 90 degrees and east is 0, so this
        // gives -90. A vertical segment has no difference in x, so a plain slope could not be
        // formed for it.
        QCOMPARE(SegmentAngleDiff(0, 0, 0, 10, 0, 0, 10, 0), -M_PI / 2);
        QCOMPARE(SegmentAngleDiff(0, 0, 0, -10, 0, 0, 10, 0), M_PI / 2);
        QCOMPARE(SegmentAngleDiff(0, 0, 10, 0, 0, 0, 0, 5), M_PI / 2);
        // Same direction, different lengths: the length has no influence on the angle.
        QCOMPARE(SegmentAngleDiff(0, 0, 0, 10, 0, 0, 0, 5), 0.0);
    }

    void calibrationGivesTheScale()
    {
        addPoint(1, 631, 10, 10, 500000, 5500000);
        addPoint(1, 632, 110, 10, 501500, 5500000);
        QVERIFY(HasUTMCalibration());
        UpdateUTMCalibration();
        // 1500 m on the grid over 100 on the map. Both segments point east, so the angle is 0.
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);
        QCOMPARE(UTMCalibration.Angle, 0.0);
        double e = 0;
        double n = 0;
        MapToUTM(e, n, 10, 10);
        QCOMPARE(e, 500000.0);
        QCOMPARE(n, 5500000.0);
        // 10 up from the reference, times 15, is 150 m further north.
        MapToUTM(e, n, 10, 20);
        QCOMPARE(e, 500000.0);
        QCOMPARE(n, 5500150.0);
        double x = 0;
        double y = 0;
        UTMToMap(x, y, 500000, 5500000);
        QCOMPARE(x, 10.0);
        QCOMPARE(y, 10.0);
    }

    // Round trips around a turned calibration, for points in every quadrant, and the second
    // calibration point landing on its own UTM position, whatever the direction between the two.
    void roundTrips_data()
    {
        QTest::addColumn<double>("mapDirection"); // degrees, from point 631 to 632
        QTest::addColumn<double>("turn"); // degrees, map to grid
        QTest::addColumn<double>("scale");
        QTest::newRow("east, turned 3") << 10.0 << 3.0 << 10.0;
        QTest::newRow("west, turned -4") << 190.0 << -4.0 << 15.0;
        // The direction is 89.5 degrees on the map and 91.5 on the grid, so the two lie on
        // different sides of the vertical and their x differences have opposite signs. The next
        // row does the same downwards, from 271 to 268 degrees.
        QTest::newRow("north across the vertical") << 89.5 << 2.0 << 10.0;
        QTest::newRow("south across the vertical") << 271.0 << -3.0 << 4.0;
        QTest::newRow("straight north") << 90.0 << 0.0 << 25.0;
        QTest::newRow("turned a quarter") << 45.0 << 90.0 << 5.0;
    }
    void roundTrips()
    {
        QFETCH(double, mapDirection);
        QFETCH(double, turn);
        QFETCH(double, scale);
        const double x1 = 200;
        const double y1 = 150;
        const int e1 = 612345;
        const int n1 = 5432100;
        const double a = qDegreesToRadians(mapDirection);
        const double x2 = x1 + 120 * std::cos(a);
        const double y2 = y1 + 120 * std::sin(a);
        const double g = qDegreesToRadians(mapDirection + turn);
        // The second point is computed from direction and scale and rounded to whole metres, as
        // the record stores them. In the first row the grid direction is 13 degrees and the length
        // 1200, which gives 1169 east and 270 north of the first point.
        const int e2 = e1 + int(std::lround(120 * scale * std::cos(g)));
        const int n2 = n1 + int(std::lround(120 * scale * std::sin(g)));
        addPoint(1, 631, x1, y1, e1, n1);
        addPoint(1, 632, x2, y2, e2, n2);
        UpdateUTMCalibration();
        // Rounding shifts the point by at most about 0.71 m. Over a map length of 120 that changes
        // the scale by less than 0.006, within the limit of 0.01.
        QVERIFY(std::abs(EventSettingsBuf.MapScale[1] - scale) < 0.01);

        double e = 0;
        double n = 0;
        MapToUTM(e, n, x1, y1);
        QCOMPARE(e, double(e1));
        QCOMPARE(n, double(n1));
        MapToUTM(e, n, x2, y2);
        QVERIFY2(
            std::hypot(e - e2, n - n2) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(e).arg(n)));
        // Nine offsets: one in each quadrant, four on the axes and the reference itself, where the
        // distance is 0 and there is no direction to compute.
        for (double dx : {-73.0, 0.0, 41.5}) {
            for (double dy : {-66.0, 0.0, 58.25}) {
                double x = 0;
                double y = 0;
                MapToUTM(e, n, x1 + dx, y1 + dy);
                // A grid distance is the map distance times the scale.
                QVERIFY(std::abs(std::hypot(e - e1, n - n1)
                            - std::hypot(dx, dy) * EventSettingsBuf.MapScale[1])
                    < 1e-6);
                UTMToMap(x, y, e, n);
                QVERIFY2(std::hypot(x - x1 - dx, y - y1 - dy) < 0.001,
                    qPrintable(QStringLiteral("%1 %2 -> %3 %4").arg(dx).arg(dy).arg(x).arg(y)));
            }
        }
    }

    // Calibration points on one spot tell no direction and no scale: the stage keeps its own.
    void coincidentPointsChangeNothing()
    {
        addPoint(1, 631, 10, 10, 500000, 5500000);
        addPoint(1, 632, 10, 110, 500000, 5501500);
        UpdateUTMCalibration();
        // Kept for comparison, since the two updates below must not alter the angle.
        const TUTMCalibration calibrated = UTMCalibration;
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);

        QVERIFY(SeekControl(1, 632));
        // Now both points share one map position while their grid positions still differ: the map
        // length is 0 and cannot serve as a divisor for the scale.
        ControlBuf.X = 10;
        ControlBuf.Y = 10;
        WriteCurrentRecord(rkControl);
        UpdateUTMCalibration();
        QCOMPARE(UTMCalibration.Angle, calibrated.Angle);
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);

        QVERIFY(SeekControl(1, 632));
        // The opposite case: the map positions are 40 apart again, but the grid positions
        // coincide, which would make the scale 0.
        ControlBuf.X = 50;
        ControlBuf.UtmEasting = 500000;
        ControlBuf.UtmNorthing = 5500000;
        WriteCurrentRecord(rkControl);
        UpdateUTMCalibration();
        QCOMPARE(UTMCalibration.Angle, calibrated.Angle);
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);
        double x = 0;
        double y = 0;
        // 150 m north at the kept scale of 15 is 10 up on the map, so the old calibration is still
        // in working order.
        UTMToMap(x, y, 500000, 5500150);
        QVERIFY(std::hypot(x - 10, y - 20) < 1e-9);
    }

    // With only point 631 the reference follows it; the angle and the scale are those there are.
    void referenceAloneKeepsAngleAndScale()
    {
        addPoint(1, 631, 10, 10, 500000, 5500000);
        addPoint(1, 632, 110, 10, 500000, 5501000); // turned a quarter, scale 10
        UpdateUTMCalibration();
        QCOMPARE(EventSettingsBuf.MapScale[1], 10.0);
        QVERIFY(SeekControl(1, 632));
        DeleteRecord(rkControl);
        QVERIFY(!HasUTMCalibration());
        QVERIFY(SeekControl(1, 631));
        ControlBuf.X = 20;
        ControlBuf.UtmEasting = 400000;
        WriteCurrentRecord(rkControl);
        // Changed by hand with no second point left to derive a scale from; the update has to
        // leave this value alone.
        EventSettingsBuf.MapScale[1] = 20;
        UpdateUTMCalibration();
        QCOMPARE(UTMCalibration.MapRefX, 20.0);
        QCOMPARE(UTMCalibration.UTMRefEasting, 400000.0);
        double e = 0;
        double n = 0;
        MapToUTM(e, n, 30, 10); // 10 mm east on the map: 200 m north on the grid
        QVERIFY(std::hypot(e - 400000, n - 5500200) < 1e-6);

        // A stage without a scale puts every grid position on the reference.
        EventSettingsBuf.MapScale[1] = 0;
        double x = 0;
        double y = 0;
        UTMToMap(x, y, 401000, 5500000);
        QCOMPARE(x, 20.0);
        QCOMPARE(y, 10.0);
    }
};

// No window system is needed, because the dialogs are answered by the scripted objects.
QTEST_GUILESS_MAIN(TestMapPoints)
#include "tst_mappoints.moc"
