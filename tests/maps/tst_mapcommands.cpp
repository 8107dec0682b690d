// The commands of the map's pop-up menus on stored courses and points: junctions with the
// hard-leg marks moving along, butterflies, route kinds, hard legs, loops, group marks, removal
// of a control and the sharing of a point between stages.
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "maps/MapCommands.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

#include <memory>

namespace {

using namespace CourseFixture;

// The read goes through the shared CourseBuf, and the caller gets a copy that later reads leave
// alone. An id that cannot be read gives a default record, so a lost course shows up as failed
// comparisons and not as stale data from the buffer.
TCourseRecord stored(qint32 id)
{
    if (!ReadRecordById(rkCourse, id)) return {};
    return CourseBuf;
}

// Encodes the whole stored record, so that a test can take it before and after a refused command
// and notice a change in any encoded field, not just the one the command is about.
QByteArray bytesOf(qint32 id)
{
    QByteArray bytes;
    stored(id).encode(bytes);
    return bytes;
}

// Writes the mark straight into the record, without the checks of ToggleHardLeg. HardLegMark must
// find it again under the same section and branch.
void setMark(TCourseRecord &course, int section, int b, int mask)
{
    // Marks share the LabelOffsetX table and are laid out downwards: section 1 is at index 70,
    // section 4 at index 67. The index must agree with the one the course code uses, or the marks
    // read back as something else.
    course.LabelOffsetX[size_t(71 - section)][b] = int16_t(mask);
}

// A relay of three legs in four sections: S1 31* 32/33 35* 36 37 34* 38 F21 (* junctions);
// section 3 (35 .. 34) has no fork. Every section's branch b carries the mark 16 s + b.
TCourseRecord fourSections()
{
    // Branch 1 holds the full chain of codes; the other branches get a code of their own only
    // where there is a fork.
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("FOUR");
    course.Legs = 3;
    course.Branches = 3;
    course.CommonPoint.fill(0);
    const QList<int> codes {1, 31, 32, 35, 36, 37, 34, 38, 21};
    for (qsizetype p = 0; p < codes.size(); ++p)
        course.Code[size_t(p)][1] = uint16_t(codes[p]);
    course.Code[2][2] = 33;
    // Positions 0, 1, 3, 6 and 8 hold the codes 1, 31, 35, 34 and 21. Five junctions, start and
    // finish included, bound the four sections.
    for (int p : {0, 1, 3, 6, 8})
        course.CommonPoint[size_t(p)] = 1;
    // The last control, 38, is at position 7. The finish at position 8 is not counted.
    course.LastPosition = 7;
    // The values run 17 to 19, 33 to 35, 49 to 51 and 65 to 67, all different, so a mark that
    // lands in the wrong section or branch tells where it came from.
    for (int s = 1; s <= 4; ++s) {
        for (int b = 1; b <= 3; ++b)
            setMark(course, s, b, 16 * s + b);
    }
    RecalcCourse(course, true, true);
    return course;
}

// Reads six sections although the tests reach five at most, so a mark left behind in a slot that
// should have been cleared is seen as well.
QList<int> marksOfBranch(const TCourseRecord &course, int b)
{
    QList<int> marks;
    for (int s = 1; s <= 6; ++s)
        marks.append(HardLegMark(course, s, b));
    return marks;
}

// The butterfly marks of positions 1..N as "1e 3x ...".
QString butterflyMarks(const TCourseRecord &course)
{
    // Value 1 is written as an entry and any other value as an exit. Positions 0 and beyond
    // LastPosition, the start and the finish, are not looked at.
    QStringList marks;
    for (int p = 1; p <= course.LastPosition; ++p) {
        if (!IsButterflyPoint(course.PositionFlags, p)) continue;
        const int v = PositionFlagValue(course.PositionFlags, p);
        marks << QString::number(p) + (v == 1 ? QLatin1Char('e') : QLatin1Char('x'));
    }
    return marks.join(QLatin1Char(' '));
}

} // namespace

// Each test stores a course, runs a command by record id and then reads the course back, so what
// is checked is the saved state. Commands answer through their return value and through message
// boxes, which the scripted dialogs record.
class TestMapCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> event;
    // Answers and inputs are queued here before a command asks for them and are used up in order;
    // boxes and queries keep what was shown.
    std::unique_ptr<ScriptedDialogs> dialogs;

    // Gives the latest box of the whole test, not of the latest command. An empty string means
    // that no box has been shown since init().
    QString lastMessage() const
    {
        return dialogs->boxes.isEmpty() ? QString() : dialogs->boxes.last().message;
    }

private Q_SLOTS:
    // A fresh store and fresh dialogs for each test or data row, so no course, box or unused
    // answer carries over. Three stages are opened because the sharing tests reach stage 3.
    void init()
    {
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles, 3));
        dialogs = std::make_unique<ScriptedDialogs>();
        addMap();
    }
    // Released in the reverse order of init(), so the dialogs go while the store still exists.
    void cleanup()
    {
        dialogs.reset();
        event.reset();
    }

    void junctionMovesHardLegMarks()
    {
        const qint32 id = store(fourSections());
        // Branch 2 carries 16 s + 2. This makes sure the marks came through RecalcCourse and the
        // store before the toggles are judged.
        QCOMPARE(marksOfBranch(stored(id), 2), (QList<int> {18, 34, 50, 66, 0, 0}));

        // Position 4 (code 36) lies inside section 3, which runs from position 3 to 6. The new
        // junction splits it into 3..4 and 4..6.
        QVERIFY(ToggleJunctionPoint(id, 4));
        TCourseRecord course = stored(id);
        QCOMPARE(int(course.CommonPoint[4]), 1);
        // The old mark 48 + b goes with the second half, now section 4, the first half starts with
        // none, and the mark of the last section moves from 4 to 5.
        for (int b = 1; b <= 3; ++b)
            QCOMPARE(marksOfBranch(course, b), (QList<int> {16 + b, 32 + b, 0, 48 + b, 64 + b, 0}));
        QCOMPARE(CountCourseSections(course, course.LastPosition), 5);

        // Taking the junction away joins the halves again: the merged section keeps 48 + b, the
        // one after it moves back down, and slot 5 must be empty.
        QVERIFY(ToggleJunctionPoint(id, 4));
        course = stored(id);
        QCOMPARE(int(course.CommonPoint[4]), 0);
        for (int b = 1; b <= 3; ++b)
            QCOMPARE(marksOfBranch(course, b), (QList<int> {16 + b, 32 + b, 48 + b, 64 + b, 0, 0}));
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void junctionRefusals_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("help");
        // Position 2 is the fork 32/33; position 1 is the junction before it.
        QTest::newRow("adding in a fork")
            << 2
            << LangText("Uzel lze vytvořit pouze v části, kde není větvení",
                   "Junction point can be created in part of course without branches only")
            << true;
        // Without this junction the section before it would be joined to the one that holds the
        // fork.
        QTest::newRow("removing before a fork")
            << 1
            << LangText("Uzel lze zrušit pouze v části, kde není větvení",
                   "Junction point can be removed in part of course without branches only")
            << true;
    }
    void junctionRefusals()
    {
        QFETCH(int, pos);
        QFETCH(QString, message);
        QFETCH(bool, help);
        const qint32 id = store(fourSections());
        // Taken before the command, as a refusal must leave the record byte for byte as it was.
        const QByteArray before = bytesOf(id);
        QVERIFY(!ToggleJunctionPoint(id, pos));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message, message);
        QCOMPARE(dialogs->boxes[0].helpContext, 80);
        QCOMPARE(bool(dialogs->boxes[0].buttons & mbHelp), help);
        QCOMPARE(bytesOf(id), before);
    }

    void ninthJunctionRefused()
    {
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("EIGHT");
        course.Legs = 2;
        course.Branches = 2;
        const QList<int> codes {1, 31, 32, 33, 34, 35, 36, 37, 38, 32, 21};
        for (qsizetype p = 0; p < codes.size(); ++p) {
            course.Code[size_t(p)][1] = uint16_t(codes[p]);
            // Marks positions 0 to 8 and 10. Without the start and the finish that makes eight
            // junctions, and position 9 is the one left to ask for.
            course.CommonPoint[size_t(p)] = p != 9;
        }
        course.LastPosition = 9;
        const qint32 id = store(course);

        QVERIFY(!ToggleJunctionPoint(id, 9));
        QCOMPARE(
            lastMessage(), LangText("Počet uzlů vyčerpán", "Number of junction points exceeded"));
        QCOMPARE(dialogs->boxes.last().helpContext, 80);
        QCOMPARE(int(stored(id).CommonPoint[9]), 0);

        // Clearing position 4 leaves seven, so the same request for position 9 now succeeds. The
        // refusal came from the count and not from the position.
        QVERIFY(ToggleJunctionPoint(id, 4));
        QCOMPARE(int(stored(id).CommonPoint[4]), 0);
        QVERIFY(ToggleJunctionPoint(id, 9));
        QCOMPARE(int(stored(id).CommonPoint[9]), 1);
    }

    void butterfly_data()
    {
        QTest::addColumn<QStringList>("steps"); // position, "e" entry, "x" exit, "r" reset
        // The marks expected after the last step, in the form butterflyMarks gives. A refused step
        // leaves those of the steps before it.
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("variants");
        QTest::addColumn<QString>("message");
        // Course S1 31 32 31 33 34 33 35 36 35 F21: 31, 33 and 35 each twice, 32 once.
        QTest::newRow("entry and exit")
            << QStringList {"1e", "4x"} << "1e 3e 4x 6x" << 2 << QString();
        // A mark goes to both places where the code stands: 31 is at positions 1 and 3, so setting
        // 3 marks 1 too. The variants stay 0 until there is an exit as well.
        QTest::newRow("entry alone") << QStringList {"3e"} << "1e 3e" << 0 << QString();
        // Resetting position 6 also clears position 4, the other 33. With the exit gone the
        // variants fall from 2 back to 0.
        QTest::newRow("reset") << QStringList {"1e", "4x", "6r"} << "1e 3e" << 0 << QString();
        QTest::newRow("code once")
            << QStringList {"2e"} << "" << 0
            << formatted(LangText("Řídící kontrola motýlku musí být obsažena v trati právě 2 "
                                  "krát. Kód %d je obsažen %d krát.",
                             "Butterfly control point has to be present in the course 2 "
                             "times. Code %d is present %d times(s)"),
                   32, 1);
        // The exit at 31 is accepted on its own. The entry at 33 would then first come at position
        // 4, after the exit at 1, and is refused.
        QTest::newRow("exit before entry") << QStringList {"1x", "4e"} << "1x 3x" << 0
                                           << LangText("Vstupní bod musí předcházet výstupnímu",
                                                  "Entry point has to preceed the exit point");
        // Code 35 at position 7 does occur twice, so it passes the count; what stops it is the
        // complete butterfly already there.
        QTest::newRow("second butterfly") << QStringList {"1e", "4x", "7e"} << "1e 3e 4x 6x" << 2
                                          << LangText("Trať může obsahovat jen jednoho motýlka",
                                                 "A course can contain only one butterfly");
    }
    void butterfly()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, marks);
        QFETCH(int, variants);
        QFETCH(QString, message);
        const qint32 id
            = store(singleCourse(QStringLiteral("BFLY"), {31, 32, 31, 33, 34, 33, 35, 36, 35}));
        // A step such as "4x" is split into position 4 and the letter x. Return values are not
        // checked, because some rows contain steps that are meant to be refused; the stored marks
        // and the last message decide.
        for (const QString &step : steps) {
            const int pos = step.chopped(1).toInt();
            const QChar what = step.back();
            if (what == QLatin1Char('r'))
                SetButterflyPoint(id, pos, 0, 0);
            else
                SetButterflyPoint(id, pos, 3, what == QLatin1Char('e') ? 1 : 2);
        }
        QCOMPARE(butterflyMarks(stored(id)), marks);
        QCOMPARE(int(stored(id).Variants), variants);
        QCOMPARE(lastMessage(), message);
    }

    void markRefusals_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        const QString relay = LangText("Trať má více než 1.úsek", "The couse has more than 1 leg");
        const QString loops
            = LangText("Trať již obsahuje smyčky", "The course contains already loops");
        QTest::newRow("butterfly on a relay") << "relay"
                                              << "butterfly" << relay;
        QTest::newRow("loop on a relay") << "relay"
                                         << "loop" << relay;
        QTest::newRow("group on a relay") << "relay"
                                          << "group" << relay;
        QTest::newRow("free order on a relay") << "relay"
                                               << "free" << relay;
        QTest::newRow("butterfly with loops") << "loops"
                                              << "butterfly" << loops;
        QTest::newRow("free order with loops") << "loops"
                                               << "free" << loops;
        // The loop and the free order commands word this refusal differently in English, so the
        // text is written out in each row and not shared like the two above.
        QTest::newRow("loop with a butterfly")
            << "butterfly"
            << "loop"
            << LangText("Trať již obsahuje motýlka", "The course contains already butterfly");
        QTest::newRow("free order with a butterfly")
            << "butterfly"
            << "free"
            << LangText("Trať již obsahuje motýlka", "The course already contains a butterfly");
    }
    void markRefusals()
    {
        QFETCH(QString, course);
        QFETCH(QString, command);
        QFETCH(QString, message);
        // The name picks the fixture course; anything other than relay or loops gives the
        // butterfly course.
        const qint32 id = store(course == QLatin1String("relay") ? CourseFixture::relay()
                : course == QLatin1String("loops")               ? CourseFixture::loops()
                                                                 : CourseFixture::butterfly());
        const QByteArray before = bytesOf(id);
        // Starts as true so that a row with a mistyped command name, which runs nothing, fails at
        // the check below.
        bool done = true;
        if (command == QLatin1String("butterfly")) done = SetButterflyPoint(id, 2, 3, 1);
        if (command == QLatin1String("loop")) done = ToggleLoopJunction(id, 2);
        if (command == QLatin1String("group")) done = ToggleGroupMark(id, 2);
        if (command == QLatin1String("free")) done = ToggleFreeOrderControl(id, 2);
        QVERIFY(!done);
        QCOMPARE(lastMessage(), message);
        QCOMPARE(bytesOf(id), before);
    }

    void loopJunctions()
    {
        const qint32 id = store(singleCourse(QStringLiteral("LOOP"), {31, 32, 31, 33, 31, 34}));
        // One input for each question to come: a null string cancels, three answers of 1 serve
        // positions 1, 3 and 5, and 20 is for the attempt at position 2.
        dialogs->inputs = {QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("20")};
        QVERIFY(!ToggleLoopJunction(id, 1)); // cancelled
        QCOMPARE(int(stored(id).PositionFlags[1]), 0);
        for (int pos : {1, 3, 5})
            QVERIFY(ToggleLoopJunction(id, pos));
        TCourseRecord course = stored(id);
        QVERIFY(IsLoopJunction(course.PositionFlags, 3));
        QCOMPARE(PositionFlagValue(course.PositionFlags, 3), 1);
        // Code 31 stands at positions 1, 3 and 5; the three junctions enclose two loops, which
        // gives 2 variants.
        QCOMPARE(int(course.Variants), 2);
        // A query is recorded as title, prompt and proposed value, separated by bars. The first is
        // the cancelled one, and it proposes 0 as nothing was set.
        QCOMPARE(dialogs->queries.first(),
            LangText("Kontrola", "Control") + QStringLiteral(" 1|")
                + LangText("Číslo uzlu smyček", "Number of loop point") + QStringLiteral("|0"));

        // A number that its four bits cannot hold would become another mark.
        const QByteArray before = bytesOf(id);
        // 20 is 10100 in binary, five bits.
        QVERIFY(!ToggleLoopJunction(id, 2));
        QCOMPARE(bytesOf(id), before);

        QVERIFY(ToggleLoopJunction(id, 5)); // set: cleared without a question
        course = stored(id);
        QVERIFY(!IsLoopJunction(course.PositionFlags, 5));
        // Junctions 1 and 3 remain and enclose a single loop.
        QCOMPARE(int(course.Variants), 1);
    }

    // Each mark is set and then cleared by the same call. The flags must be 0 afterwards, so no
    // value bits may stay behind.
    void groupAndFreeOrderToggle()
    {
        const qint32 id = store(plain());
        QVERIFY(ToggleGroupMark(id, 2));
        QVERIFY(IsGroupMark(stored(id).PositionFlags, 2));
        QCOMPARE(PositionFlagValue(stored(id).PositionFlags, 2), 1);
        QVERIFY(ToggleGroupMark(id, 2));
        QCOMPARE(int(stored(id).PositionFlags[2]), 0);
        QVERIFY(ToggleFreeOrderControl(id, 1));
        QVERIFY(IsFreeOrderControl(stored(id).PositionFlags, 1));
        QVERIFY(ToggleFreeOrderControl(id, 1));
        QCOMPARE(int(stored(id).PositionFlags[1]), 0);
    }

    void routeKinds_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("route");
        QTest::addColumn<double>("length");
        // The leg 33 -> 35 of PLAIN: 2.5 km straight, 3.5 km along line 1.
        QTest::newRow("connection") << 0 << 0 << 10.3;
        // The route field is an unsigned 16-bit number, so the negative kinds wrap round: -1 is
        // stored as 0xFFFF and -2 as 0xFFFE.
        QTest::newRow("without connection") << -1 << 0xFFFF << 10.3;
        QTest::newRow("mandatory crossing") << -2 << 0xFFFE << 10.3;
        // The line is 1 km longer than the straight leg, so the course grows from 10.3 to 11.3 km.
        QTest::newRow("marked route") << 1 << 1 << 11.3;
    }
    void routeKinds()
    {
        QFETCH(int, value);
        QFETCH(int, route);
        QFETCH(double, length);
        const qint32 id = store(plain());
        QVERIFY(SetLegRouteKind(id, 2, 1, value));
        QCOMPARE(int(stored(id).Route[2][1]), route);
        // Lengths are compared in whole tenths of a kilometre, which keeps rounding noise out. The
        // two rows with negative values are left out, so their length column has no effect.
        if (value >= 0) QCOMPARE(qRound(stored(id).Length * 10), qRound(length * 10));
    }

    void hardLegs()
    {
        const qint32 id = store(relay());
        // The fork 32/33/34 at position 2 lies in section 2.
        QVERIFY(ToggleHardLeg(id, 2, 1, 3));
        // Leg n is bit n - 1 of the mark, so leg 3 gives 0b100.
        QCOMPARE(HardLegMark(stored(id), 2, 1), 0b100);

        // Within a section a leg may be marked in one branch only. The message names leg 3 and
        // branch 1, where it is already set, and not the branch 2 that was asked for.
        QVERIFY(!ToggleHardLeg(id, 2, 2, 3));
        QCOMPARE(lastMessage(),
            formatted(
                LangText("Úsek %d je označen ve větvi %d", "Leg %d is already set in branch %d"), 3,
                1));
        QCOMPARE(HardLegMark(stored(id), 2, 2), 0);

        // Leg 2 is still free, so branch 2 can take it while branch 1 holds leg 3.
        QVERIFY(ToggleHardLeg(id, 2, 2, 2));
        QCOMPARE(HardLegMark(stored(id), 2, 2), 0b010);
        // The second call for the same branch and leg clears the mark, and branch 3 can then take
        // leg 3.
        QVERIFY(ToggleHardLeg(id, 2, 1, 3));
        QCOMPARE(HardLegMark(stored(id), 2, 1), 0);
        QVERIFY(ToggleHardLeg(id, 2, 3, 3));
        QCOMPARE(HardLegMark(stored(id), 2, 3), 0b100);
    }

    void removingControls()
    {
        // A junction of a relay stays.
        const qint32 relayId = store(relay());
        // The cell is passed by reference, as the command may have to move it to a branch that
        // still exists.
        int cell = 1;
        QVERIFY(!RemoveControlFromCourse(relayId, 3, cell));
        QCOMPARE(lastMessage(),
            LangText("Uzel nelze odstranit. Změnte nejprve typ kontroly.",
                "Junction point can not be deleted. Change control type first."));

        // Taking 37 out of the fork 36/37 leaves one branch there: the cell follows.
        cell = 2;
        QVERIFY(RemoveControlFromCourse(relayId, 4, cell));
        QCOMPARE(cell, 1);
        QCOMPARE(int(stored(relayId).Code[4][2]), 0);

        const qint32 plainId = store(plain());
        cell = 1;
        // The course runs 31, 33, 35. With 33 removed, 35 moves down from position 3 to 2 and
        // LastPosition follows.
        QVERIFY(RemoveControlFromCourse(plainId, 2, cell));
        const TCourseRecord course = stored(plainId);
        QCOMPARE(int(course.LastPosition), 2);
        QCOMPARE(int(course.Code[2][1]), 35);
    }

    void legClimb()
    {
        const qint32 id = store(plain());
        // The first question is cancelled and the second answered with 12, which is why the same
        // call fails and then succeeds.
        dialogs->inputs = {QString(), QStringLiteral("12")};
        QVERIFY(!EditLegClimbOfCourse(id, 1, 1));
        QVERIFY(EditLegClimbOfCourse(id, 1, 1));
        QCOMPARE(dialogs->queries.first(),
            QStringLiteral("31->33|") + LangText("Zadej stoupání", "Enter climbing")
                + QStringLiteral("|20"));
        int climb = 0;
        // The climb is looked up by the two control codes without naming the course; the total in
        // the course record is checked separately.
        QVERIFY(GetLegClimb(1, 31, 33, climb));
        QCOMPARE(climb, 12);
        QCOMPARE(int(stored(id).Climb), 22); // 10 + 12, and 0 from 33 to 35 along the line
    }

    void stageItems()
    {
        // Control 31 now belongs to stages 1 and 2 and 32 to stage 1 alone, the two cases the menu
        // has to tell apart.
        LinkControlToStage(31, 2);
        TPointMenuState state = PointMenuState(31);
        QCOMPARE(state.StageItems, 3);
        QVERIFY(state.StageTicked[1] && state.StageTicked[2] && !state.StageTicked[3]);
        QVERIFY(state.StageEnabled[1] && state.StageEnabled[2] && state.StageEnabled[3]);
        QVERIFY(state.Descriptions && !state.Rotate);

        state = PointMenuState(32);
        QVERIFY(state.StageTicked[1] && !state.StageTicked[2]);
        // Stage 1 is the only one that has 32, so its item is ticked but disabled: the point
        // cannot be taken out of its last stage. With 31 either tick may go, as the other stage
        // remains.
        QVERIFY(!state.StageEnabled[1] && state.StageEnabled[2]);
    }

    void sharingWithStages()
    {
        // A new copy in stage 2; then stage 2 lets it go and, asked, drops it.
        QVERIFY(ToggleStageLink(32, 2, false));
        QVERIFY(SeekControl(2, 32));
        // Stage n is bit n - 1 of the set, so 0b11 means stages 1 and 2. SeekControl has loaded
        // the stage 2 copy into ControlBuf, and its position came along from stage 1.
        QCOMPARE(int(ControlBuf.StageSet), 0b11);
        QCOMPARE(ControlBuf.Y, 300.0);

        dialogs->answers = {mrNo, mrYes};
        QVERIFY(ToggleStageLink(32, 2, true));
        QVERIFY(!SeekControl(2, 32));
        QVERIFY(SeekControl(1, 32));
        // The record of stage 1 is updated too: bit 1 is cleared and 0b11 becomes 0b01.
        QCOMPARE(int(ControlBuf.StageSet), 0b01);

        // Stage 3 has a point 33 of its own: overwritten only when the user agrees.
        CurrentStage = 3;
        QVERIFY(AddControl(33, pkControl, QString(), 1, 2));
        CurrentStage = 1;
        dialogs->answers = {mrNo};
        QVERIFY(!ToggleStageLink(33, 3, false));
        QVERIFY(SeekControl(3, 33));
        // After the refusal stage 3 still has its own point at X = 1, not the one at X = 150 from
        // stage 1.
        QCOMPARE(ControlBuf.X, 1.0);
        // Counted before the overwrite: the existing record of stage 3 must be reused, not joined
        // by a second 33.
        const int32_t records = RecordCount(rkControl);
        dialogs->answers = {mrYes};
        QVERIFY(ToggleStageLink(33, 3, false));
        QVERIFY(SeekControl(3, 33));
        QCOMPARE(ControlBuf.X, 150.0);
        // The contents come from stage 1 but the record must keep its own stage number. The set
        // 0b101 names stages 1 and 3.
        QCOMPARE(int(ControlBuf.Stage), 3);
        QCOMPARE(int(ControlBuf.StageSet), 0b101);
        QCOMPARE(RecordCount(rkControl), records);
    }

private:
    // Fills the first %d with a and the next with b, in the order they stand in the text. Each
    // text passed in needs two of them, in both languages and in the same order. The text is taken
    // by value, so the caller's string is left alone.
    static QString formatted(QString text, int a, int b)
    {
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(a));
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(b));
        return text;
    }
};

// Runs the slots under a QCoreApplication without any GUI, so the commands depend on the scripted
// dialogs for their questions and messages.
QTEST_GUILESS_MAIN(TestMapCommands)
#include "tst_mapcommands.moc"
