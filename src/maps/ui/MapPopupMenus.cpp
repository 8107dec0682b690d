/*
 * Builds the four context menus of the map, fits their items to the current selection just before
 * a menu is shown, and turns a chosen item into a change of data or of the map tool. Tables give
 * the items and their texts in two languages; the item name is the key that ties table, QAction
 * and command together. Popup calls Prepare first, while the command handlers read the selection
 * from the map form again when an item is triggered. Course commands that report a change end in
 * courseChanged, which refreshes the course information and redraws the map.
 */
#include "maps/ui/MapPopupMenus.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "courses/ControlOperations.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/LineRecord.h"
#include "maps/MapCommands.h"
#include "maps/MapEditState.h"
#include "maps/ui/FLineType.h"
#include "maps/ui/Map_form.h"

#include <QtWidgets/QMenu>

namespace {

constexpr int CursorAddLine = 3;
constexpr int CursorControlNumber = 4;
constexpr int CursorControlCode = 5;
constexpr int CursorRotate = 18;

// Name becomes the object name of the action and is the string the command handlers compare, so
// renaming an item means changing the table, the handler and each Item() lookup together. The
// texts are UTF-8.
struct TItemText
{
    const char *Name;
    const char *Czech;
    const char *English;
};

// The items of each menu in their order; "-" a separator, ">" opens the submenu of the item
// before it, "<" closes it.
const TItemText PointItems[] = {{"IOFDescription1", "Piktogramy", "IOF Descriptions"},
    {"Rotate1", "Otoč", "Rotate"}, {"Place1", "Umístění kódu", "Position of code"}, {"-", "", ""},
    {"Changecode1", "Změnit kód", "Change code"}, {"Remove1", "Vymazat", "Remove"}, {"-", "", ""}};
const TItemText ControlItems[] = {{"Place2", "Umístění čísla", "Position of number"}, {"-", "", ""},
    {"Branchcontrol1", "Uzlový bod štafet", "Junction point for relay"},
    {"LoopControl", "Uzlový bod smyček", "Junction point for loops"},
    {"Markpointofgroup1", "Začátek/Konec shluku", "Begin/End of nest"},
    {"mniButterfly", "Motýlek", "Butterfly"}, {">", "", ""},
    {"mniSetButterfly1stpoint", "Označit vstupní bod", "Set entry point"},
    {"mniSetButterfly2ndpoint", "Označit výstupní bod", "Set exit point"},
    {"mniResetButterflyPoint", "Zrušit označení bodu", "Reset point"}, {"<", "", ""},
    {"mniFreeOrderControl", "Volitelná kontrola", "Free order kontrol"}, {"-", "", ""},
    {"Removecontrolfromcourse1", "Odebrat kontrolu z trati", "Remove control from the course"}};
const TItemText LegItems[]
    = {{"Climbing1", "Stoupání", "Climb"}, {"Route1", "Spojení kontrol", "Route"}, {">", "", ""},
        {"Connection1", "Spojnice", "Connection"},
        {"Withoutconnection1", "Bez spojnice", "Without connection"},
        {"Mandatorycrossing1", "Průchod", "Mandatory crossing"},
        {"Markedroute1", "Značený úsek", "Marked route"}, {"<", "", ""}};
const TItemText LineItems[] = {{"Properties1", "Vlastnosti", "Properties"}, {"-", "", ""},
    {"Changepart1", "Změnit část linie", "Change part of line"}};

// Numbers start at 1, so "stage" and 3 give "stage3"; the handlers cut the prefix off again to get
// the number.
QString itemName(const char *base, int n)
{
    return QLatin1String(base) + QString::number(n);
}

// Only one level of submenu works, because "<" goes straight back to the top menu. A table must
// not begin with ">", since the submenu is attached to the last item added. Texts stay empty here
// until ApplyLanguage fills them in.
template<size_t N>
void addItems(QMenu *menu, const TItemText (&items)[N], const std::function<void(QAction *)> &wire)
{
    QMenu *into = menu;
    QAction *last = nullptr;
    for (const TItemText &item : items) {
        const QLatin1String name(item.Name);
        if (name == QLatin1String("-")) {
            into->addSeparator();
        } else if (name == QLatin1String(">")) {
            into = new QMenu(menu);
            into->setObjectName(last->objectName() + QLatin1String("Menu"));
            last->setMenu(into);
        } else if (name == QLatin1String("<")) {
            into = menu;
        } else {
            last = into->addAction(QString());
            last->setObjectName(name);
            // The name must be set before this call, because the wiring reads it from the action
            // and stores a copy.
            wire(last);
        }
    }
}

// Can be null, so the callers check it before they use the selection or the cursor.
TMapForm *form()
{
    return MapForm;
}

// The course position of the selection: a control keeps its code before the position, a leg
// or section names its position first.
int selectedPos()
{
    if (!form()) return 0;
    return form()->SelectionDetail1 == ceControl ? form()->SelectionDetail3
                                                  : form()->SelectionDetail2;
}

} // namespace

TMapPopupMenus::TMapPopupMenus(QWidget *parent) : QObject(parent)
{
    // Entry 0 is a filler: menu numbers run from 1 to 4 and index FMenus directly.
    const char *menuNames[] = {"", "PopupMenu1", "PopupMenu2", "PopupMenu3", "pmRoute"};
    for (int m = 1; m <= 4; ++m) {
        FMenus[m] = new QMenu(parent);
        FMenus[m]->setObjectName(QLatin1String(menuNames[m]));
    }
    // Makes, for a given handler, the function that connects an action to it. The inner lambda
    // copies the handler pointer and the item name, as both are needed long after the constructor
    // has returned.
    const auto wiring = [this](void (TMapPopupMenus::*command)(const QString &)) {
        return [this, command](QAction *action) {
            const QString name = action->objectName();
            connect(action, &QAction::triggered, this,
                [this, command, name] { (this->*command)(name); });
        };
    };
    addItems(FMenus[pmPoint], PointItems, wiring(&TMapPopupMenus::pointCommand));
    // All ten stage items are created once; preparePointMenu later hides those the event does not
    // use.
    for (int s = 1; s <= 10; ++s) {
        QAction *stage = FMenus[pmPoint]->addAction(QString());
        stage->setObjectName(itemName("stage", s));
        stage->setCheckable(true);
        wiring (&TMapPopupMenus::pointCommand)(stage);
    }
    addItems(FMenus[pmCourseControl], ControlItems, wiring(&TMapPopupMenus::controlCommand));
    addItems(FMenus[pmLeg], LegItems, wiring(&TMapPopupMenus::legCommand));
    for (int n = 1; n <= 10; ++n) {
        QAction *leg = FMenus[pmLeg]->addAction(QString());
        leg->setObjectName(itemName("Hardleg", n));
        leg->setCheckable(true);
        wiring (&TMapPopupMenus::legCommand)(leg);
    }
    addItems(FMenus[pmLine], LineItems, wiring(&TMapPopupMenus::lineCommand));
    // Has to follow the addItems calls, since Item() finds nothing before them. These items show a
    // tick that prepareControlMenu sets.
    for (const char *name :
        {"Branchcontrol1", "LoopControl", "Markpointofgroup1", "mniFreeOrderControl"})
        Item(QLatin1String(name))->setCheckable(true);
    ApplyLanguage();
}

// The menus are children of the widget passed to the constructor, not of this object, so they must
// be deleted here. Deleting a menu also takes it off that widget's list of children.
TMapPopupMenus::~TMapPopupMenus()
{
    for (int m = 1; m <= 4; ++m)
        delete FMenus[m];
}

QMenu *TMapPopupMenus::Menu(int menu) const
{
    return menu >= 1 && menu <= 4 ? FMenus[menu] : nullptr;
}

// The search goes down into submenus as well, and the first match wins, so item names must be
// unique across all four menus. An unknown name gives null, which most callers here do not expect.
QAction *TMapPopupMenus::Item(const QString &name) const
{
    for (int m = 1; m <= 4; ++m) {
        if (auto *action = FMenus[m]->findChild<QAction *>(name)) return action;
    }
    return nullptr;
}

void TMapPopupMenus::ApplyLanguage()
{
    const auto apply = [this](const TItemText *begin, const TItemText *end) {
        for (const TItemText *item = begin; item != end; ++item) {
            // The table marks "-", ">" and "<" have no action of that name, so the lookup gives
            // null and they are passed over.
            if (QAction *action = Item(QLatin1String(item->Name)))
                action->setText(
                    LangText(QString::fromUtf8(item->Czech), QString::fromUtf8(item->English)));
        }
    };
    apply(std::begin(PointItems), std::end(PointItems));
    apply(std::begin(ControlItems), std::end(ControlItems));
    apply(std::begin(LegItems), std::end(LegItems));
    apply(std::begin(LineItems), std::end(LineItems));
    const QString stage = LangText(QStringLiteral("etapa"), QStringLiteral("stage"));
    const QString leg = LangText(QStringLiteral("Úsek"), QStringLiteral("Leg"));
    for (int n = 1; n <= 10; ++n) {
        // Gives texts such as "3.stage" and, below, "Leg 3".
        Item(itemName("stage", n))->setText(QString::number(n) + QLatin1Char('.') + stage);
        Item(itemName("Hardleg", n))->setText(leg + QLatin1Char(' ') + QString::number(n));
    }
}

// An unknown menu number does nothing. QMenu::popup returns at once, so a chosen command runs
// later through the triggered signal, not inside this call.
void TMapPopupMenus::Popup(int menu, const QPoint &globalPos)
{
    if (Menu(menu) == nullptr) return;
    Prepare(menu);
    FMenus[menu]->popup(globalPos);
}

void TMapPopupMenus::Prepare(int menu)
{
    switch (menu) {
    case pmPoint:
        preparePointMenu();
        break;
    case pmCourseControl:
        prepareControlMenu();
        break;
    case pmLeg:
        prepareLegMenu();
        break;
    // The line menu ends up here: its items do not depend on the selection.
    default:
        break;
    }
}

void TMapPopupMenus::preparePointMenu()
{
    // Without a map form the state is asked for id 0.
    const TPointMenuState state = PointMenuState(form() ? form()->SelectionId : 0);
    Item(QStringLiteral("IOFDescription1"))->setVisible(state.Descriptions);
    Item(QStringLiteral("Rotate1"))->setVisible(state.Rotate);
    Item(QStringLiteral("Place1"))->setVisible(state.Descriptions);
    for (int s = 1; s <= 10; ++s) {
        QAction *item = Item(itemName("stage", s));
        // The state arrays are indexed by the stage number itself, from 1 to 10. With StageItems
        // equal to 3, items 1 to 3 are shown and the rest hidden.
        item->setVisible(s <= state.StageItems);
        item->setChecked(state.StageTicked[size_t(s)]);
        item->setEnabled(state.StageEnabled[size_t(s)]);
    }
}

void TMapPopupMenus::prepareControlMenu()
{
    TCourseRecord course;
    // If the form is missing or the read fails, course stays as default constructed and the menu
    // state is worked out from that.
    if (form() && ReadRecordById(rkCourse, form()->SelectionId)) course = CourseBuf;
    const int pos = form() ? form()->SelectionDetail3 : 0;
    const TControlMenuState state = ControlMenuState(course, pos);
    // Junction points belong to relay courses, while loops, butterflies and free order controls
    // are offered only for the others.
    const bool single = !state.Relay;
    Item(QStringLiteral("Place2"))->setEnabled(state.ControlCode);
    Item(QStringLiteral("Branchcontrol1"))->setEnabled(state.Relay);
    Item(QStringLiteral("Branchcontrol1"))->setChecked(state.CommonPoint);
    Item(QStringLiteral("LoopControl"))->setEnabled(single);
    Item(QStringLiteral("LoopControl"))->setChecked(state.LoopJunction);
    Item(QStringLiteral("Markpointofgroup1"))->setChecked(state.GroupMark);
    Item(QStringLiteral("mniButterfly"))->setEnabled(single);
    // Setting and resetting exclude each other: a marked point must be reset before it can be
    // marked as the other kind.
    Item(QStringLiteral("mniSetButterfly1stpoint"))->setEnabled(!state.ButterflyPoint);
    Item(QStringLiteral("mniSetButterfly2ndpoint"))->setEnabled(!state.ButterflyPoint);
    Item(QStringLiteral("mniResetButterflyPoint"))->setEnabled(state.ButterflyPoint);
    Item(QStringLiteral("mniFreeOrderControl"))->setEnabled(single && state.ControlCode);
    Item(QStringLiteral("mniFreeOrderControl"))->setChecked(state.FreeOrder);
}

void TMapPopupMenus::prepareLegMenu()
{
    TCourseRecord course;
    if (form() && ReadRecordById(rkCourse, form()->SelectionId)) course = CourseBuf;
    const int pos = selectedPos();
    const int cell = form() ? form()->SelectionDetail4 : 1;
    // The result is a bit mask in which leg n has bit n - 1: a mark of 5 (binary 101) ticks legs 1
    // and 3.
    const int mark = HardLegMark(course, CountCourseSections(course, pos), cell);
    for (int n = 1; n <= 10; ++n) {
        QAction *item = Item(itemName("Hardleg", n));
        // A course with a single leg shows no leg items at all, as there is nothing to choose
        // between; with three legs, items 1 to 3 appear.
        item->setVisible(n == 1 ? course.Legs > 1 : course.Legs >= n);
        item->setChecked(mark & (1 << (n - 1)));
    }
}

// ---- Commands

void TMapPopupMenus::pointCommand(const QString &name)
{
    if (!form()) return;
    const int number = form()->SelectionId;
    if (name == QLatin1String("IOFDescription1")) {
        if (ShowDescriptionEditor) ShowDescriptionEditor(number);
    } else if (name == QLatin1String("Rotate1")) {
        // Rotate1 and Place1 change no data here; they only switch the tool and its cursor, and
        // the map carries on from there.
        CurrentToolMode = tmRotate;
        form()->SetMapCursor(CursorRotate);
    } else if (name == QLatin1String("Place1")) {
        CurrentToolMode = tmPlaceCode;
        form()->SetMapCursor(CursorControlCode);
    } else if (name == QLatin1String("Changecode1")) {
        // The ChangeCode hook takes precedence when it is installed; otherwise the code is changed
        // directly.
        if (ChangeCode)
            ChangeCode(number);
        else
            ChangeControlCode(number, 0);
        form()->RedrawMap();
    } else if (name == QLatin1String("Remove1")) {
        // The selection is cleared only when the point was really removed, because it would then
        // name a record that is gone.
        if (RemoveMapPoint(number)) form()->ClearSelection();
        form()->RedrawMap();
    } else if (name.startsWith(QLatin1String("stage"))) {
        // Skips the five letters of "stage", so "stage10" gives 10.
        const int stage = name.mid(5).toInt();
        // The tick is the state before the choice: Qt has already flipped it.
        const bool ticked = !Item(name)->isChecked();
        if (ToggleStageLink(number, stage, ticked)) form()->RedrawMap();
    }
}

// Takes the course from the shared record buffer, not by id, so call it straight after the change,
// before another course is read. It uses the form without a check, which its callers make first.
void TMapPopupMenus::courseChanged()
{
    TTrate course;
    course.LoadFromBuffer();
    form()->ShowCourseInfo(course);
    form()->RedrawMap();
}

void TMapPopupMenus::controlCommand(const QString &name)
{
    if (!form() || form()->SelectionKind != skCourseElement) return;
    const qint32 courseId = form()->SelectionId;
    const int pos = form()->SelectionDetail3;
    bool changed = false;
    if (name == QLatin1String("Place2")) {
        CurrentToolMode = tmPlaceNumber;
        form()->SetMapCursor(CursorControlNumber);
        // Returns early because the course itself has not changed yet.
        return;
    }
    if (name == QLatin1String("Branchcontrol1")) changed = ToggleJunctionPoint(courseId, pos);
    if (name == QLatin1String("LoopControl")) changed = ToggleLoopJunction(courseId, pos);
    if (name == QLatin1String("Markpointofgroup1")) changed = ToggleGroupMark(courseId, pos);
    // The last argument tells the entry point (1) from the exit point (2); the reset below passes
    // zeros for both values.
    if (name == QLatin1String("mniSetButterfly1stpoint"))
        changed = SetButterflyPoint(courseId, pos, 3, 1);
    if (name == QLatin1String("mniSetButterfly2ndpoint"))
        changed = SetButterflyPoint(courseId, pos, 3, 2);
    if (name == QLatin1String("mniResetButterflyPoint"))
        changed = SetButterflyPoint(courseId, pos, 0, 0);
    if (name == QLatin1String("mniFreeOrderControl"))
        changed = ToggleFreeOrderControl(courseId, pos);
    if (name == QLatin1String("Removecontrolfromcourse1")) {
        int cell = form()->SelectionDetail4;
        if (RemoveControlFromCourse(courseId, pos, cell)) {
            // The selected control no longer exists, so the selection moves to the leg before it:
            // removing position 4 selects leg 3, and position 0 stays at 0. A leg keeps its
            // position in the second detail, where selectedPos looks for it, hence the 0 in the
            // third.
            const int leg = std::max(pos - 1, 0);
            form()->SetSelection(skCourseElement, courseId, ceLeg, leg, 0, cell, courseId);
            changed = true;
        }
    }
    if (changed) courseChanged();
}

void TMapPopupMenus::legCommand(const QString &name)
{
    if (!form() || form()->SelectionKind != skCourseElement) return;
    const qint32 courseId = form()->SelectionId;
    const int pos = selectedPos();
    const int cell = form()->SelectionDetail4;
    if (name == QLatin1String("Climbing1")) {
        if (EditLegClimbOfCourse(courseId, pos, cell)) courseChanged();
    } else if (name == QLatin1String("Connection1")) {
        // The numbers 0 to 3 are the kinds routeClick understands, in the order of the submenu.
        routeClick(0);
    } else if (name == QLatin1String("Withoutconnection1")) {
        routeClick(1);
    } else if (name == QLatin1String("Mandatorycrossing1")) {
        routeClick(2);
    } else if (name == QLatin1String("Markedroute1")) {
        routeClick(3);
    } else if (name.startsWith(QLatin1String("Hardleg"))) {
        // Skips the seven letters of "Hardleg" to get the leg number.
        if (ToggleHardLeg(courseId, pos, cell, name.mid(7).toInt())) courseChanged();
    }
}

// Relies on legCommand for the check that the form exists. Kinds 0 to 2 are applied at once, while
// kind 3 first needs a line picked on the map.
void TMapPopupMenus::routeClick(int kind)
{
    if (form()->SelectionDetail1 != ceLeg) return;
    // Saved for every kind, because SetLegRouteKind works from this copy. For a marked route it
    // keeps the leg known while the user selects something else. The order must match the
    // arguments of SetSelection.
    SavedSelection = {form()->SelectionKind, form()->SelectionId, form()->SelectionDetail1,
        form()->SelectionDetail2, form()->SelectionDetail3, form()->SelectionDetail4,
        form()->SelectionDetail5};
    if (kind == 3) {
        MyMessageDlg(
            QString(), LangText("Vyber linii", "Select marked route"), mtInformation, mbOK, 0);
        CurrentToolMode = tmPickMarkedRoute;
        return;
    }
    // Kinds 1 and 2 are passed as -1 and -2, and a plain connection as 0.
    SetLegRouteKind(kind == 0 ? 0 : -kind);
}

// Acts on the leg saved by routeClick, not on what is selected now, so routeClick must have run
// before.
void TMapPopupMenus::SetLegRouteKind(int value)
{
    if (!form()) return;
    const auto &s = SavedSelection;
    form()->SetSelection(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    // The leading :: calls the free function of the same name; without it the name would mean this
    // method. The arguments are the course id, the position and the cell from the saved selection.
    if (::SetLegRouteKind(s[1], s[3], s[5], value)) courseChanged();
}

void TMapPopupMenus::lineCommand(const QString &name)
{
    if (!form() || form()->SelectionKind != skLine) return;
    const qint32 id = form()->SelectionId;
    if (name == QLatin1String("Changepart1")) {
        CurrentToolMode = tmAddLine;
        if (SetLineMode) SetLineMode(2);
        form()->SetMapCursor(CursorAddLine);
        // The part selected before is dropped, so the change starts with no part chosen.
        form()->SelectionDetail1 = 0;
        return;
    }
    if (!ReadRecordById(rkLine, id)) return;
    // The dialog works on a copy, so leaving it without accepting writes nothing from here.
    TLineRecord edited = LineBuf;
    if (!EditLineProperties(
            edited,
            [] {
                // Looks at MapForm again at each call instead of relying on the check made above.
                if (MapForm) MapForm->RedrawMap();
            },
            qobject_cast<QWidget *>(parent())))
        return;
    // The route tools of the dialog may have stored the line meanwhile: what the dialog edits
    // goes onto the record as it is now.
    if (!GetRecordById(rkLine, id)) return;
    // Only the fields listed here are taken from the dialog; everything else keeps its value from
    // the record just read. A new field in the dialog must be added to this list, or its change is
    // lost.
    LineBuf.DrawFlag = edited.DrawFlag;
    LineBuf.LineStyle = edited.LineStyle;
    LineBuf.AreaStyle = edited.AreaStyle;
    LineBuf.HatchAngle = edited.HatchAngle;
    LineBuf.HatchSpacing = edited.HatchSpacing;
    LineBuf.PenNumber = edited.PenNumber;
    LineBuf.DashLength = edited.DashLength;
    LineBuf.GapLength = edited.GapLength;
    LineBuf.RunnerId = edited.RunnerId;
    LineBuf.RunnerLeg = edited.RunnerLeg;
    // No id is passed: what gets written is the line held in LineBuf, so no other line may be read
    // between the read above and this call.
    WriteRecord(rkLine);
    form()->RedrawMap();
}
