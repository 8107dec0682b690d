// The map window's pop-up menus over the map event under the offscreen platform: their items,
// what the selection shows, ticks and enables, items that run their commands, and the line
// properties dialog behind Properties1. With TRELKIN_SHOTS set to a folder, the menus and the
// dialog are saved there as pictures.

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/LineRecord.h"
#include "maps/LineProperties.h"
#include "maps/MapCommands.h"
#include "maps/MapEditState.h"
#include "maps/ui/FLineType.h"
#include "maps/ui/MapPopupMenus.h"
#include "maps/ui/Map_form.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// Course ids of the map event, in the order they were stored.
constexpr qint32 PlainCourse = 1;
constexpr qint32 RelayCourse = 4;
constexpr qint32 RouteLine = 2; // 33 -> (240, 190) -> 34

// The menu's items as names, "-" for a separator and the submenu's items in brackets.
QStringList layoutOf(const QMenu *menu)
{
    // Items are listed by object name, so the result doesn't change with the language. A submenu
    // takes two entries, its own item and then the bracketed list: "Route1", "[Connection1
    // Withoutconnection1 ...]".
    QStringList names;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            names << QStringLiteral("-");
            continue;
        }
        // The name is added before the submenu is looked at, which puts the brackets right behind
        // the item that opens it.
        names << action->objectName();
        if (action->menu())
            names << QLatin1Char('[') + layoutOf(action->menu()).join(QLatin1Char(' '))
                    + QLatin1Char(']');
    }
    return names;
}

// Builds the names of a run of ten items: "stage" gives stage1 to stage10.
QStringList numbered(const char *base)
{
    QStringList names;
    for (int n = 1; n <= 10; ++n)
        names << QLatin1String(base) + QString::number(n);
    return names;
}

// Reads the line from the store anew on each call, so lists taken before and after a command can
// be compared. The points come in their stored order, which the check on turning a line relies on.
QList<QPointF> linePoints(int id)
{
    QList<QPointF> points;
    std::unique_ptr<TLinie> line(LoadLineById(id));
    // Points are numbered from 1 up to and including PointCount. If no line was loaded, the loop
    // doesn't start and the list stays empty.
    for (int n = 1; line && n <= line->PointCount(); ++n) {
        double x = 0;
        double y = 0;
        line->GetPoint(n, x, y);
        points << QPointF(x, y);
    }
    return points;
}

void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TRELKIN_SHOTS");
    // Without the folder nothing is drawn or written, so tests can call this unconditionally.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // A menu that was never popped up has not been laid out yet; it needs its proper size before
    // it is grabbed.
    widget.adjustSize();
    widget.grab().save(folder + QLatin1Char('/') + name);
}

} // namespace

// Each test gets an event, a window and menus of its own from init, so it may change courses,
// lines and runs freely. The pattern is to select something on the form, call Prepare for the menu
// concerned, then read or trigger its items.
class TestMapPopupMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> event;
    // Answers the message boxes that commands bring up and records them in boxes. Answers have to
    // be queued before the command is triggered, as the box opens inside that call.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TMapForm> form;
    // Built on the form and therefore declared after it: members are destroyed in reverse order,
    // so the menus would go first even without cleanup.
    std::unique_ptr<TMapPopupMenus> menus;

    // The last argument repeats the id for a course element and is 0 for points and lines. The
    // meaning of d1 to d4 depends on the kind; for a course element d1 tells control, leg or
    // section.
    void select(qint32 kind, qint32 id, qint32 d1 = 0, qint32 d2 = 0, qint32 d3 = 0, qint32 d4 = 0)
    {
        form->SetSelection(kind, id, d1, d2, d3, d4, kind == skCourseElement ? id : 0);
    }

    // Returns a copy, since CourseBuf is a shared buffer that the next course read overwrites.
    // Reading from the store on each call also shows that a command has stored its change and not
    // just altered the buffer.
    TCourseRecord course(qint32 id) const
    {
        ReadRecordById(rkCourse, id);
        return CourseBuf;
    }

private Q_SLOTS:
    // The order matters: the event must be open before the fixture adds its courses and points,
    // and the form must exist before the menus are built on it. Three stages are opened, which is
    // what the stage items are checked against.
    void init()
    {
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles, 3));
        dialogs = std::make_unique<ScriptedDialogs>();
        CourseFixture::addMapEvent();
        ResetMapEditState();
        form = std::make_unique<TMapForm>();
        // The global only points at the form; the unique_ptr keeps the ownership.
        MapForm = form.get();
        menus = std::make_unique<TMapPopupMenus>(form.get());
    }
    // Takes things down in the reverse order of init. MapForm is cleared before the form is
    // destroyed, so the global never points at a deleted window.
    void cleanup()
    {
        menus.reset();
        MapForm = nullptr;
        form.reset();
        dialogs.reset();
        event.reset();
    }

    // Compares names for the order and captions for a few items only. The expected captions go
    // through LangText too, so the test holds in either language.
    void itemsInOrder()
    {
        // All ten stage items belong to the menu whatever the event has; Prepare later hides those
        // beyond its stages.
        QCOMPARE(layoutOf(menus->Menu(1)),
            QStringList(
                {"IOFDescription1", "Rotate1", "Place1", "-", "Changecode1", "Remove1", "-"})
                + numbered("stage"));
        QCOMPARE(layoutOf(menus->Menu(2)),
            QStringList({"Place2", "-", "Branchcontrol1", "LoopControl", "Markpointofgroup1",
                "mniButterfly",
                "[mniSetButterfly1stpoint mniSetButterfly2ndpoint mniResetButterflyPoint]",
                "mniFreeOrderControl", "-", "Removecontrolfromcourse1"}));
        QCOMPARE(layoutOf(menus->Menu(3)),
            QStringList({"Climbing1", "Route1",
                "[Connection1 Withoutconnection1 Mandatorycrossing1 Markedroute1]"})
                + numbered("Hardleg"));
        QCOMPARE(layoutOf(menus->Menu(4)), QStringList({"Properties1", "-", "Changepart1"}));

        QCOMPARE(menus->Item("mniFreeOrderControl")->text(),
            LangText(QStringLiteral("Volitelná kontrola"), QStringLiteral("Free order kontrol")));
        // Numbered captions are put together from the number and one translated word, for stages
        // with the number first and for legs with the number last.
        QCOMPARE(menus->Item("stage3")->text(),
            QStringLiteral("3.") + LangText(QStringLiteral("etapa"), QStringLiteral("stage")));
        QCOMPARE(menus->Item("Hardleg10")->text(),
            LangText(QStringLiteral("Úsek"), QStringLiteral("Leg")) + QStringLiteral(" 10"));
    }

    // A point that lies in a single stage shows that stage ticked but disabled, so the menu can't
    // take it out of its last stage. Once it lies in two or more, the ticks are enabled.
    void pointMenu_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<QString>("ticked"); // stages 1..3: "x" ticked, "d" also disabled
        QTest::newRow("control in all stages") << 31 << true << false << "xxx";
        QTest::newRow("control of stage 1 only") << 36 << true << false << "d..";
        QTest::newRow("control of stages 1 and 3") << 35 << true << false << "x.x";
        QTest::newRow("crossing point") << 651 << false << true << "d..";
        QTest::newRow("text") << 801 << false << false << "d..";
    }
    // Turns the three stage items into one short string, so a failure shows their whole state at
    // once: for point 35, in stages 1 and 3, it reads "x.x".
    void pointMenu()
    {
        QFETCH(int, number);
        QFETCH(bool, descriptions);
        QFETCH(bool, rotate);
        QFETCH(QString, ticked);
        select(skPoint, number);
        menus->Prepare(TMapPopupMenus::pmPoint);
        QCOMPARE(menus->Item("IOFDescription1")->isVisible(), descriptions);
        QCOMPARE(menus->Item("Place1")->isVisible(), descriptions);
        QCOMPARE(menus->Item("Rotate1")->isVisible(), rotate);
        QString shown;
        for (int s = 1; s <= 3; ++s) {
            QAction *item = menus->Item(QStringLiteral("stage%1").arg(s));
            QVERIFY(item->isVisible());
            // An unticked item gives "." whether it is enabled or not; only ticked ones are told
            // apart as "x" and "d".
            shown += !item->isChecked() ? QLatin1Char('.')
                : item->isEnabled()     ? QLatin1Char('x')
                                        : QLatin1Char('d');
        }
        QCOMPARE(shown, ticked);
        // The event was opened with three stages, so the fourth item exists but stays hidden.
        QVERIFY(!menus->Item("stage4")->isVisible());
    }

    // Point 36 starts in stage 1 only, where its tick is disabled. After stage2 is triggered it is
    // found in both stages, and stage 1 becomes enabled because it is no longer the only one.
    void stageItemSharesThePoint()
    {
        select(skPoint, 36);
        menus->Prepare(TMapPopupMenus::pmPoint);
        menus->Item("stage2")->trigger();
        QVERIFY(SeekControl(2, 36));
        // Ticks and enabled states are brought up to date by Prepare, so it is called again before
        // they are read.
        menus->Prepare(TMapPopupMenus::pmPoint);
        QVERIFY(menus->Item("stage1")->isEnabled());
        QVERIFY(menus->Item("stage2")->isChecked());
    }

    // The enabled lists may be written in any order, as the test sorts them. The checked lists are
    // compared as they stand, which works because no row has more than one name there.
    void controlMenu_data()
    {
        QTest::addColumn<qint32>("courseId");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("checked");
        // Branchcontrol1 is missing on purpose: at an ordinary control of a single course it is
        // disabled.
        const QStringList single {"Place2", "LoopControl", "Markpointofgroup1", "mniButterfly",
            "mniSetButterfly1stpoint", "mniSetButterfly2ndpoint", "mniFreeOrderControl",
            "Removecontrolfromcourse1"};
        QTest::newRow("control of a single course") << PlainCourse << 2 << single << QStringList();
        QTest::newRow("junction of a relay")
            << RelayCourse << 3
            << QStringList(
                   {"Place2", "Branchcontrol1", "Markpointofgroup1", "mniSetButterfly1stpoint",
                       "mniSetButterfly2ndpoint", "Removecontrolfromcourse1"})
            << QStringList({"Branchcontrol1"});
        QTest::newRow("start of a single course")
            << PlainCourse << 0
            << QStringList(
                   {"LoopControl", "Markpointofgroup1", "mniButterfly", "mniSetButterfly1stpoint",
                       "mniSetButterfly2ndpoint", "Removecontrolfromcourse1"})
            << QStringList({"Branchcontrol1"}); // the start is a junction of every course
    }
    void controlMenu()
    {
        QFETCH(qint32, courseId);
        QFETCH(int, pos);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, checked);
        // The control's code is taken from the stored course at the given position, so the
        // selection agrees with the record. Position 2 of the plain course, for example, gives 32.
        select(skCourseElement, courseId, ceControl, course(courseId).Code[size_t(pos)][1], pos, 1);
        menus->Prepare(TMapPopupMenus::pmCourseControl);
        QStringList isEnabled;
        QStringList isChecked;
        // The search goes down through child objects, so the items of the butterfly submenu are
        // gathered together with those of the menu itself.
        for (QAction *action : menus->Menu(2)->findChildren<QAction *>()) {
            if (action->isSeparator() || action->objectName().isEmpty()) continue;
            // These items have no expected state in the rows. Left in, an enabled one would make
            // the comparison fail.
            if (action->objectName() == QLatin1String("mniResetButterflyPoint")
                || action->objectName().endsWith(QLatin1String("Menu")))
                continue;
            if (action->isEnabled()) isEnabled << action->objectName();
            if (action->isChecked()) isChecked << action->objectName();
        }
        // Both lists are sorted because the order in which child objects are found is not the
        // order written in the rows.
        std::sort(isEnabled.begin(), isEnabled.end());
        std::sort(enabled.begin(), enabled.end());
        QCOMPARE(isEnabled, enabled);
        QCOMPARE(isChecked, checked);
    }

    // Triggers two commands on control 32, which is at position 2 of the plain course, and reads
    // the course back from the store after each of them.
    void controlCommandsStoreTheCourse()
    {
        select(skCourseElement, PlainCourse, ceControl, 32, 2, 1);
        menus->Item("Markpointofgroup1")->trigger();
        QVERIFY(IsGroupMark(course(PlainCourse).PositionFlags, 2));
        // The command stores the mark; the tick follows at the next Prepare, which reads the
        // course again.
        menus->Prepare(TMapPopupMenus::pmCourseControl);
        QVERIFY(menus->Item("Markpointofgroup1")->isChecked());

        // Taking 32 out selects the leg that ended there.
        dialogs->answers = {mrYes};
        menus->Item("Removecontrolfromcourse1")->trigger();
        // The codes behind the removed control move up by one, so position 2 now holds 33, which
        // followed 32.
        QCOMPARE(int(course(PlainCourse).Code[2][1]), 33);
        QCOMPARE(form->SelectionDetail1, int(ceLeg));
        QCOMPARE(form->SelectionDetail2, 1);
    }

    // Shows that hard leg items depend on the course: the relay course offers three of the ten,
    // the plain course not even the first.
    void legMenu()
    {
        select(skCourseElement, RelayCourse, ceLeg, 2, 0, 2);
        // The first 2 and the second 2 are the leg and the last detail of the selection just made,
        // so the tick lands on the selected leg. The 3 is the number of the item that must come
        // out ticked.
        QVERIFY(ToggleHardLeg(RelayCourse, 2, 2, 3));
        menus->Prepare(TMapPopupMenus::pmLeg);
        QStringList shown;
        QStringList ticked;
        // Goes through all ten items, not just the first three, so that a surplus visible or
        // ticked one fails the test as well.
        for (int n = 1; n <= 10; ++n) {
            QAction *item = menus->Item(QStringLiteral("Hardleg%1").arg(n));
            if (item->isVisible()) shown << item->objectName();
            if (item->isChecked()) ticked << item->objectName();
        }
        QCOMPARE(shown, QStringList({"Hardleg1", "Hardleg2", "Hardleg3"}));
        QCOMPARE(ticked, QStringList({"Hardleg3"}));

        select(skCourseElement, PlainCourse, ceLeg, 1, 0, 1);
        menus->Prepare(TMapPopupMenus::pmLeg);
        QVERIFY(!menus->Item("Hardleg1")->isVisible());
    }

    // Route[2][1] is the route kind of leg 2 in the stored course. It holds 0xFFFF for a leg
    // without connection and the line's id for a marked route, so it goes from 0xFFFF to 2 here.
    void routeItems()
    {
        // Leg 32 -> 33 of MAP-PLAIN: without connection, then a marked route along line 2.
        select(skCourseElement, PlainCourse, ceLeg, 2, 0, 1);
        menus->Item("Withoutconnection1")->trigger();
        QCOMPARE(int(course(PlainCourse).Route[2][1]), 0xFFFF);

        menus->Item("Markedroute1")->trigger();
        QCOMPARE(dialogs->boxes.last().message,
            LangText(QStringLiteral("Vyber linii"), QStringLiteral("Select marked route")));
        // Choosing a marked route only starts the picking: the tool mode changes, while the stored
        // leg keeps 0xFFFF until a line is given.
        QCOMPARE(CurrentToolMode, qint16(tmPickMarkedRoute));
        QCOMPARE(int(course(PlainCourse).Route[2][1]), 0xFFFF);

        // The mouse editing picks the line: the saved leg gets it even after another press.
        form->ClearSelection();
        // The selection is empty by now, so the leg can only come from what was remembered when
        // Markedroute1 was triggered.
        menus->SetLegRouteKind(RouteLine);
        QCOMPARE(int(course(PlainCourse).Route[2][1]), RouteLine);
        // Storing the route selects the leg again, although the selection was cleared before.
        QCOMPARE(form->SelectionDetail2, 2);

        // Only a leg takes a route kind.
        select(skCourseElement, PlainCourse, ceSection, 2, 0, 1);
        menus->Item("Connection1")->trigger();
        QCOMPARE(int(course(PlainCourse).Route[2][1]), RouteLine);
    }

    // These items change no record; they switch the tool with which the next mouse action on the
    // map is handled.
    void modeItems()
    {
        select(skPoint, 651);
        menus->Item("Rotate1")->trigger();
        QCOMPARE(CurrentToolMode, qint16(tmRotate));
        select(skCourseElement, PlainCourse, ceControl, 32, 2, 1);
        menus->Item("Place2")->trigger();
        QCOMPARE(CurrentToolMode, qint16(tmPlaceNumber));
        int lineMode = 0;
        // Stands in for the receiver of the line mode, so the test can see which mode the menu
        // asks for.
        menus->SetLineMode = [&](int mode) { lineMode = mode; };
        select(skLine, RouteLine, 2, 1);
        menus->Item("Changepart1")->trigger();
        QCOMPARE(CurrentToolMode, qint16(tmAddLine));
        QCOMPARE(lineMode, 2);
        // The selection started with 2 as its first detail; the command has to take it back to 0
        // while it starts the line tool.
        QCOMPARE(form->SelectionDetail1, 0);
    }

    // Works the dialog from end to end: the controls that depend on the line style, Apply, Turn,
    // and OK with a runner. Afterwards it checks the line record, the points and the runner's run,
    // as all three are written.
    void propertiesDialog()
    {
        const int32_t person = AppendCompetitor(0, 0, 0, 1, 2, QStringLiteral("Svoboda Petr"));
        QVERIFY(person > 0);
        select(skLine, RouteLine);
        // Taken before the dialog opens, as the reference both for the points that must not move
        // and for the turned line.
        const QList<QPointF> before = linePoints(RouteLine);
        bool redrawn = false;
        connect(form.get(), &TMapForm::MapRedrawn, this, [&] { redrawn = true; });
        QVERIFY(WithModal<TFLineType>([&] { menus->Item("Properties1")->trigger(); },
            [&](TFLineType &dlg) {
                saveShot(dlg, QStringLiteral("line-properties.png"));
                // The first line style has no use for the length field, so it is disabled; the
                // second one enables it again.
                dlg.rgLine->button(0)->click();
                QVERIFY(!dlg.seLonger->isEnabled());
                dlg.rgLine->button(1)->click();
                QVERIFY(dlg.seLonger->isEnabled());
                dlg.seLonger->setValue(2.5);
                // Untouched corrections leave every point where it was.
                dlg.btApply->click();
                QCOMPARE(linePoints(RouteLine), before);
                dlg.btTurn->click();
                dlg.edRunnersId->setText(QString::number(person));
                // The name appears as soon as the id is typed, without Apply or OK.
                QCOMPARE(dlg.lbName->text(), QStringLiteral("Svoboda Petr"));
                dlg.btOK->click();
            }));
        QVERIFY(redrawn);
        QVERIFY(ReadRecordById(rkLine, RouteLine));
        QCOMPARE(int(LineBuf.LineStyle), 1);
        // The length is stored in tenths: 2.5 in the dialog becomes 25 in the record.
        QCOMPARE(int(LineBuf.DashLength), 25);
        QCOMPARE(int(LineBuf.RunnerId), person);
        QList<QPointF> reversed = before;
        // Turning the line keeps its points and only reverses their order, so the start becomes
        // the end.
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(linePoints(RouteLine), reversed);
        // The link goes both ways: the line holds the runner's id, and the runner's run holds the
        // id of the line.
        QVERIFY(ReadDataBackCasEtaZav(1, person));
        QCOMPARE(int(RunBuf.Id_Line), RouteLine);
    }

    // A text such as "1-2" names team 1 and its leg 2. The test ties a competitor to that leg,
    // looks up the name, then gives the line to the leg and takes it away again.
    void teamLegNamesItsRunner()
    {
        // The first relay team's second leg is run by a competitor of its own.
        const int32_t person = AppendCompetitor(0, 0, 0, 1, 2, QStringLiteral("Dvořák Adam"));
        QVERIFY(FindTeamRun(1, 1, 2));
        // The record's id is kept because RunBuf is shared; the later checks read the run again by
        // this id instead of trusting what the buffer holds.
        const int32_t run = GetBufferId(rkRun);
        QVERIFY(GetRecordById(rkRun, run));
        RunBuf.Id_Comp = uint16_t(person);
        WriteRecord(rkRun);
        QCOMPARE(RunnerNameOfText(QStringLiteral("1-2")), QStringLiteral("Dvořák Adam"));
        // Nobody was tied to leg 3, so its name is empty.
        QCOMPARE(RunnerNameOfText(QStringLiteral("1-3")), QString());

        TLineRecord rec;
        QVERIFY(ReadRecordById(rkLine, RouteLine));
        // Works on a copy, as the buffer may be filled with something else while the properties
        // are stored.
        rec = LineBuf;
        TLinePropertiesValues values = LinePropertiesOf(rec);
        values.RunnerText = QStringLiteral("1-2");
        StoreLineProperties(rec, values, values.RunnerText);
        QCOMPARE(int(rec.RunnerId), 1);
        QCOMPARE(int(rec.RunnerLeg), 2);
        QCOMPARE(LineRunnerText(rec), QStringLiteral("1-2"));
        // Read again from the store, so the check sees the run as it was saved.
        QVERIFY(GetRecordById(rkRun, run));
        QCOMPARE(int(RunBuf.Id_Line), RouteLine);
        QVERIFY(dialogs->boxes.isEmpty());

        // The text 999 brings up one message, and the run that belonged to 1-2 is let go: its
        // Id_Line drops from 2 to 0.
        values.RunnerText = QStringLiteral("999");
        StoreLineProperties(rec, values, QStringLiteral("1-2"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(GetRecordById(rkRun, run));
        QCOMPARE(int(RunBuf.Id_Line), 0);
    }

    // Accepted are a plain number and two numbers joined by one hyphen. Anything else is refused,
    // including an empty text and a hyphen with no number behind it.
    void runnerTextForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("competitor") << "123" << true;
        QTest::newRow("team leg") << "11-2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("path") << "../a" << false;
        QTest::newRow("two hyphens") << "1-2-3" << false;
        QTest::newRow("open range") << "11-" << false;
    }
    void runnerTextForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(IsRunnerText(text), accepted);
    }

    // A text that is not a valid runner text stops the export: one message appears and no .rts
    // file turns up in the event's folder. The dialog stays open after the refusal, so Cancel is
    // needed to end it.
    void exportRefusesOtherTexts()
    {
        select(skLine, RouteLine);
        WithModal<TFLineType>([&] { menus->Item("Properties1")->trigger(); },
            [&](TFLineType &dlg) {
                dlg.edRunnersId->setText(QStringLiteral("../x"));
                dlg.btExport->click();
                dlg.btCancel->click();
            });
        // Exactly one box also proves that the dialog was opened and Export was pressed.
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(QDir(QFileInfo(CurrentEventName).absolutePath())
                    .entryList({QStringLiteral("*.rts")})
                    .isEmpty());
    }

    void mapWindowOwnsTheMenus()
    {
        // The window deletes its menus with itself, in whatever order it holds them.
        auto *window = new TMapForm;
        // Uses a window of its own, since the one from init is held by a unique_ptr. The menus are
        // created with new and never deleted here: that is the window's task, and deleting them as
        // well would free them twice.
        auto *owned = new TMapPopupMenus(window);
        QVERIFY(owned->Menu(1) != nullptr);
        delete window;
    }

    // Compares nothing; it only produces pictures, so it is skipped when no folder is given. Each
    // selection is followed by Prepare, because the picture should show the ticks and hidden items
    // that belong to it.
    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("TRELKIN_SHOTS")) QSKIP("no TRELKIN_SHOTS folder");
        select(skPoint, 31);
        menus->Prepare(TMapPopupMenus::pmPoint);
        saveShot(*menus->Menu(1), QStringLiteral("PopupMenu1.png"));
        select(skCourseElement, PlainCourse, ceControl, 32, 2, 1);
        menus->Prepare(TMapPopupMenus::pmCourseControl);
        saveShot(*menus->Menu(2), QStringLiteral("PopupMenu2.png"));
        // A submenu is a widget of its own and doesn't appear in the picture of its parent, so it
        // is saved separately.
        saveShot(*menus->Item("mniButterfly")->menu(), QStringLiteral("PopupMenu2-butterfly.png"));
        select(skCourseElement, RelayCourse, ceLeg, 2, 0, 1);
        menus->Prepare(TMapPopupMenus::pmLeg);
        saveShot(*menus->Menu(3), QStringLiteral("PopupMenu3.png"));
        saveShot(*menus->Item("Route1")->menu(), QStringLiteral("PopupMenu3-route.png"));
        saveShot(*menus->Menu(4), QStringLiteral("pmRoute.png"));
    }
};

QTEST_MAIN(TestMapPopupMenus)
#include "tst_mappopupmenus.moc"
