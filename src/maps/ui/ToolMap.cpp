/*
 * Builds and runs the panel used to set courses on the map: tool buttons, the figures of one
 * course, a tickable course list and the stage rows at the bottom. A tool button sets the current
 * tool mode, and for points the point kind, then gives the map window a matching cursor. Course
 * and stage actions change the stored data first and refresh the list, the figures or the map
 * afterwards. Figures reach the fields through FillCourseInfo, called directly or by the map
 * window through the callback that JoinMapWindow installs. ListClickEnabled, TabChangeEnabled and
 * CheckBoxesEnabled are switched off around changes made by code, so that these are not handled as
 * user choices. The panel also works without a map window, so MapForm is tested before it is used.
 */
#include "maps/ui/ToolMap.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "maps/CourseBar.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapEditState.h"
#include "maps/ui/LineSelect.h"
#include "maps/ui/Map_form.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

// The constructor sets this pointer and the destructor clears it, so it is null while no panel
// exists.
TToolMap *ToolMap = nullptr;

namespace {

// Slots of the map window's cursors.
enum TCursorSlot {
    // These values are passed as they are to MapForm->SetMapCursor, so they must match the slots
    // there. The gaps in the numbering are therefore kept and the entries must not be renumbered.
    csCross = 0,
    csAddCont = 2,
    csAddLine = 3,
    csStart = 7,
    csFinish = 8,
    csRefresh = 9,
    csFirstAid = 10,
    csMapExch = 11,
    csCrossPoi = 12,
    csAuxPoint = 13,
    csCrText = 14,
    csCrTitle = 15,
    csRegCross = 16,
    csPlotter = 17,
    csCutCont = 19,
    csPiktCorn = 20,
};

// Buttons are 23 wide and placed every 24 pixels, which leaves one pixel between neighbours; their
// height is ButtonSize - 1.
constexpr int ButtonSize = 23;
constexpr int ButtonStep = 24;
// Where the course list begins; below it only the stage rows of the bottom.
constexpr int ListTop = 282;
// The "Stages" label over the stage tabs, then the label of the background-stage buttons over
// them: two rows of stage numbers without their own names read as one stage switch.
constexpr int BottomRows = 75;
// Distance of the background label from the bottom edge. BottomRows has to cover it plus the rows
// above: 14 for the stage label, 24 for the tabs and 37 from here on make 75.
constexpr int BackgroundRow = 37;

// The overprint symbol of a point kind, drawn small for its button.
QIcon symbolIcon(const char *name)
{
    // All coordinates below are in this 20 x 20 box. The transparent fill is needed because a new
    // pixmap has undefined content; a name that matches no branch returns as an empty, transparent
    // icon.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The default pen is magenta; branches that need black or a dashed line replace it before they
    // draw.
    p.setPen(QPen(QColor(200, 0, 200), 1.6));
    const QByteArray n(name);
    if (n == "sbEdit") {
        p.setPen(QPen(Qt::black, 1.4));
        QPainterPath arrow;
        arrow.moveTo(5, 3);
        arrow.lineTo(5, 16);
        arrow.lineTo(8, 13);
        arrow.lineTo(11, 18);
        arrow.lineTo(13, 17);
        arrow.lineTo(10, 12);
        arrow.lineTo(14, 12);
        arrow.closeSubpath();
        p.drawPath(arrow);
    } else if (n == "sbCut") {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 30 and spanning 300 degrees ends at 330, so the circle has a 60 degree gap
        // on its right side.
        p.drawArc(QRectF(4, 4, 12, 12), 30 * 16, 300 * 16);
    } else if (n == "sbLineAdd") {
        p.setPen(QPen(QColor(200, 0, 200), 1.6, Qt::DashLine));
        p.drawLine(3, 16, 17, 4);
    } else if (n == "sbContAdd") {
        p.drawEllipse(QRectF(4, 4, 12, 12));
    } else if (n == "sbStart") {
        p.drawPolygon(QPolygonF({QPointF(10, 3), QPointF(17, 16), QPointF(3, 16)}));
    } else if (n == "sbFinish") {
        p.drawEllipse(QRectF(3, 3, 14, 14));
        p.drawEllipse(QRectF(6, 6, 8, 8));
    } else if (n == "sbAuxPoint") {
        p.drawEllipse(QRectF(8, 8, 4, 4));
    } else if (n == "sbRefresh") {
        p.drawLine(5, 5, 10, 15);
        p.drawLine(15, 5, 10, 15);
        p.drawLine(5, 5, 15, 5);
    } else if (n == "sbFirstAid") {
        p.drawLine(10, 3, 10, 17);
        p.drawLine(3, 10, 17, 10);
    } else if (n == "sbCrossingPoint") {
        // The first arc is the right half of the left ellipse, the second the left half of the
        // right one. Both reach x = 10, so the two curves touch back to back.
        p.drawArc(QRectF(2, 4, 8, 12), -90 * 16, 180 * 16);
        p.drawArc(QRectF(10, 4, 8, 12), 90 * 16, 180 * 16);
    } else if (n == "sbMapExchange") {
        p.drawPolygon(QPolygonF({QPointF(10, 3), QPointF(17, 16), QPointF(3, 16)}));
        p.drawPolygon(QPolygonF({QPointF(10, 17), QPointF(3, 4), QPointF(17, 4)}));
    } else if (n == "sbMarkCross") {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(10, 2, 10, 18);
        p.drawLine(2, 10, 18, 10);
        p.drawEllipse(QRectF(6, 6, 8, 8));
    } else if (n == "sbPikto") {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(3, 5, 14, 10));
        p.drawLine(3, 10, 17, 10);
        p.drawLine(10, 5, 10, 15);
    } else if (n == "sbPlotr") {
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(10, 2, 10, 12);
        p.drawLine(6, 12, 14, 12);
        p.drawLine(10, 12, 10, 18);
    }
    return QIcon(pixmap);
}

} // namespace

// Creates the controls in code, then fills them. ApplyLanguage, ArrangeControls and the Refresh
// methods use the control pointers without testing them, so a new control has to be created before
// the calls at the end.
TToolMap::TToolMap(QWidget *parent) : TKBXForm(parent)
{
    ToolMap = this;
    setObjectName(QStringLiteral("ToolMap"));
    setWindowFlags(Qt::Tool);
    setMinimumSize(154, 360);
    HelpContext = 300;
    Floating = StartupOptions.CSBarFloating;

    // Only the buttons made from the table below join this group, so exactly one of them is down
    // at a time. The GPS, course and stage buttons stay outside it.
    toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    // Stores the new button in the given member and names it. The name matters beyond styling: the
    // ToolButtonDown callback finds a button by it.
    const auto makeButton = [this](QToolButton *&button, const char *name, int x, int y) {
        button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setGeometry(x, y, ButtonSize, ButtonSize - 1);
        button->setIconSize(QSize(18, 18));
        return button;
    };
    struct TToolButton
    {
        // Pointers to members let one loop fill the field, set the icon and connect the handler of
        // each tool.
        QToolButton *TToolMap::*Field;
        const char *Name;
        void (TToolMap::*Click)();
    };
    // The order of the rows is the order on the panel, six to a line. Moving a row moves its
    // button, and sbText has to stay last because it is widened afterwards.
    const TToolButton tools[] = {
        {&TToolMap::sbEdit, "sbEdit", &TToolMap::sbEditClick},
        {&TToolMap::sbCut, "sbCut", &TToolMap::sbCutClick},
        {&TToolMap::sbLineAdd, "sbLineAdd", &TToolMap::sbLineAddClick},
        {&TToolMap::sbContAdd, "sbContAdd", &TToolMap::sbContAddClick},
        {&TToolMap::sbStart, "sbStart", &TToolMap::sbStartClick},
        {&TToolMap::sbFinish, "sbFinish", &TToolMap::sbFinishClick},
        {&TToolMap::sbAuxPoint, "sbAuxPoint", &TToolMap::sbAuxPointClick},
        {&TToolMap::sbRefresh, "sbRefresh", &TToolMap::sbRefreshClick},
        {&TToolMap::sbFirstAid, "sbFirstAid", &TToolMap::sbFirstAidClick},
        {&TToolMap::sbCrossingPoint, "sbCrossingPoint", &TToolMap::sbCrossingPointClick},
        {&TToolMap::sbMapExchange, "sbMapExchange", &TToolMap::sbMapExchangeClick},
        {&TToolMap::sbMarkCross, "sbMarkCross", &TToolMap::sbMarkCrossClick},
        {&TToolMap::sbPikto, "sbPikto", &TToolMap::sbPiktoClick},
        {&TToolMap::sbPlotr, "sbPlotr", &TToolMap::sbPlotrClick},
        {&TToolMap::sbTitle, "sbTitle", &TToolMap::sbTitleClick},
        {&TToolMap::sbText, "sbText", &TToolMap::sbTextClick},
    };
    int at = 0;
    for (const TToolButton &t : tools) {
        // Column is at % 6 and row is at / 6. For sbTitle, at is 14, so it stands in column 2 of
        // row 2, at x = 50 and y = 50.
        QToolButton *b = makeButton(
            this->*t.Field, t.Name, (at % 6) * ButtonStep + 2, (at / 6) * ButtonStep + 2);
        b->setCheckable(true);
        toolGroup->addButton(b);
        b->setIcon(symbolIcon(t.Name));
        connect(b, &QToolButton::clicked, this, t.Click);
        ++at;
    }
    // symbolIcon has no drawing for these two and returns a transparent icon. It is removed
    // because a tool button in its default style shows its text only when it has no icon.
    sbTitle->setIcon(QIcon());
    sbTitle->setText(QStringLiteral("HE"));
    sbText->setIcon(QIcon());
    sbText->setText(QStringLiteral("Text"));
    sbText->setGeometry(sbText->x(), sbText->y(), ButtonSize + 10, ButtonSize - 1);
    // Here at is 16, so the button comes to x = 4 * 24 + 12 = 108. The extra 10 pixels make room
    // for sbText, which starts at 74 and was widened to 33.
    makeButton(sbGPS, "sbGPS", (at % 6) * ButtonStep + 12, (at / 6) * ButtonStep + 2);
    sbGPS->setText(QStringLiteral("GPS"));
    sbGPS->setGeometry(sbGPS->x(), sbGPS->y(), ButtonSize + 10, ButtonSize - 1);
    // This button is neither checkable nor in the group, so a click on it leaves the checked tool
    // button as it was.
    connect(sbGPS, &QToolButton::clicked, this, &TToolMap::sbGPSClick);
    // setChecked does not emit clicked, so sbEditClick does not run here and the current tool mode
    // is left alone.
    sbEdit->setChecked(true);

    makeButton(sbCourseAdd, "sbCourseAdd", 2, 78);
    sbCourseAdd->setText(QStringLiteral("+"));
    connect(sbCourseAdd, &QToolButton::clicked, this, &TToolMap::sbCourseAddClick);
    makeButton(sbCourseCopy, "sbCourseCopy", 26, 78);
    sbCourseCopy->setText(QStringLiteral("++"));
    connect(sbCourseCopy, &QToolButton::clicked, this, &TToolMap::sbCourseCopyClick);

    chbControls = new QCheckBox(this);
    chbControls->setObjectName(QStringLiteral("chbControls"));
    chbControls->setGeometry(56, 74, 96, 17);
    // The check boxes are connected through clicked, which only a user action emits. Setting them
    // from the event or from a course record does not run the handlers.
    connect(chbControls, &QCheckBox::clicked, this, &TToolMap::chbControlsClick);
    chbCodes = new QCheckBox(this);
    chbCodes->setObjectName(QStringLiteral("chbCodes"));
    chbCodes->setGeometry(56, 92, 96, 17);
    connect(chbCodes, &QCheckBox::clicked, this, &TToolMap::chbCodesClick);
    btRunnersRoutes = new QPushButton(this);
    btRunnersRoutes->setObjectName(QStringLiteral("btRunnersRoutes"));
    btRunnersRoutes->setGeometry(2, 112, 150, 22);
    connect(btRunnersRoutes, &QPushButton::clicked, this, &TToolMap::btRunnersRoutesClick);
    btSelectCourses = new QPushButton(this);
    btSelectCourses->setObjectName(QStringLiteral("btSelectCourses"));
    btSelectCourses->hide();

    const auto makeLabel = [this](QLabel *&label, const char *name, int x, int y, int w) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(x, y, w, 14);
    };
    // The fields are read-only displays; their texts come from FillCourseInfo.
    const auto makeEdit = [this](QLineEdit *&edit, const char *name, int x, int y, int w) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setGeometry(x, y, w, 20);
    };
    makeLabel(lbLength, "lbLength", 2, 138, 40);
    makeLabel(lbClimb, "lbClimb", 46, 138, 36);
    makeLabel(lbProc, "lbProc", 84, 138, 28);
    makeLabel(lbCon, "lbCon", 114, 138, 38);
    makeEdit(edLength, "edLength", 2, 152, 44);
    makeEdit(edClimb, "edClimb", 46, 152, 38);
    makeEdit(edProc, "edProc", 84, 152, 30);
    makeEdit(edControls, "edControls", 114, 152, 38);
    makeEdit(edLength1, "edLength1", 2, 172, 44);
    makeEdit(edClimb1, "edClimb1", 46, 172, 38);
    makeEdit(EdProc1, "EdProc1", 84, 172, 30);
    makeEdit(edControls1, "edControls1", 114, 172, 38);
    makeLabel(lbMRoute, "lbMRoute", 2, 196, 50);
    makeEdit(edMRoute, "edMRoute", 52, 194, 24);
    edMRoute->setMaxLength(3);
    // A line edit has no clicked signal, so the mouse press is caught in eventFilter and passed to
    // edMRouteClick.
    edMRoute->installEventFilter(this);
    makeLabel(lbExchanges, "lbExchanges", 78, 196, 48);
    makeEdit(edExchanges, "edExchanges", 126, 194, 26);
    makeLabel(lbVariant, "lbVariant", 2, 218, 50);
    makeEdit(edVariant, "edVariant", 52, 216, 24);
    makeLabel(lbBranching, "lbBranching", 78, 218, 48);
    makeEdit(edBranching, "edBranching", 126, 216, 26);
    makeLabel(lbLegs, "lbLegs", 2, 240, 50);
    makeEdit(meLegs, "meLegs", 52, 238, 24);
    // Two digits, a blank where none is typed.
    meLegs->setInputMask(QStringLiteral("99; "));
    chbLock = new QCheckBox(this);
    chbLock->setObjectName(QStringLiteral("chbLock"));
    chbLock->setGeometry(80, 240, 72, 17);
    connect(chbLock, &QCheckBox::clicked, this, &TToolMap::chbLockClick);
    makeLabel(lbCourses, "lbCourses", 2, 264, 100);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Courses run down a column and wrap into the next one. Adjust lays them out again when the
    // list is resized; the cell width comes from ArrangeControls.
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    // itemChanged is emitted for changes made by code as well, including setCheckState, hence the
    // test of ListClickEnabled. ListBox1ClickCheck works on the current item, so the changed item
    // is made current before it is called.
    connect(ListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!ListClickEnabled) return;
        // The tick belongs to the item whose box was clicked.
        ListClickEnabled = false;
        ListBox1->setCurrentItem(item);
        ListClickEnabled = true;
        ListBox1ClickCheck();
    });
    PopupMenu1 = new QMenu(this);
    Selectall1 = PopupMenu1->addAction(QString(), this, &TToolMap::Selectall1Click);
    Selectall1->setObjectName(QStringLiteral("Selectall1"));
    Deselectall1 = PopupMenu1->addAction(QString(), this, &TToolMap::Deselectall1Click);
    Deselectall1->setObjectName(QStringLiteral("Deselectall1"));
    Inverseselect1 = PopupMenu1->addAction(QString(), this, &TToolMap::Inverseselect1Click);
    Inverseselect1->setObjectName(QStringLiteral("Inverseselect1"));
    // The requested position is relative to the viewport of the list, not to the list widget, so
    // it is mapped to the screen through the viewport.
    connect(ListBox1, &QListWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setText(QStringLiteral("SPORTident"));
    // The y of 0 is only a start value for these three labels; ArrangeControls places them from
    // the bottom edge.
    makeLabel(lbStages, "lbStages", 2, 0, 60);
    makeLabel(lbTest, "lbTest", 64, 0, 88);
    makeLabel(lbBackground, "lbBackground", 2, 0, 150);
    lbTest->hide();

    tcStages = new QTabBar(this);
    tcStages->setObjectName(QStringLiteral("tcStages"));
    tcStages->setExpanding(false);
    tcStages->setDrawBase(false);
    tcStages->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: 14px; height: 18px; padding: 0px; margin: 0px; }"));
    for (int i = 1; i <= 10; ++i)
        tcStages->addTab(QString::number(i));
    // Connected after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would otherwise be taken for a stage switch.
    connect(tcStages, &QTabBar::currentChanged, this, [this] { tcStagesChange(); });
    for (int i = 1; i <= 10; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("sb%1").arg(i));
        b->setText(QString::number(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        // The stage number is captured by value. Stage i sits at index i - 1 of StageButtons, and
        // several of these buttons can be down at once.
        connect(b, &QToolButton::clicked, this, [this, i] { ToggleBackgroundStage(i); });
        StageButtons.append(b);
    }

    JoinMapWindow();

    FormCreate();
    // The labels, check boxes and menu actions were created without texts and get them here.
    ApplyLanguage();
    resize(StartupOptions.CSBarWidth > 0 ? StartupOptions.CSBarWidth : 154, 560);
    // Called directly because a window that is not yet shown receives its resize event only when
    // it is shown.
    ArrangeControls();
    selectTab(CurrentStage - 1);
    for (int i = 1; i <= 10; ++i)
        StageButtons[i - 1]->setToolTip(
            FormatS(LangText("Zobrazit etapu č. %s na pozadí", "Show stage No. %s on background"),
                {QString::number(i)}));
    RefreshFromEvent();
    RefreshCourseList();
}

// Gives the map window two callbacks into this panel; without a map window it does nothing.
// Calling it again just replaces the callbacks. Both capture this, so the destructor has to take
// them back.
void TToolMap::JoinMapWindow()
{
    if (!MapForm) return;
    MapForm->CourseInfoSink = [this](const TTrate &course) { FillCourseInfo(course); };
    // Answers whether the tool button of that object name is down; an unknown name gives false.
    MapForm->ToolButtonDown = [this](const QString &name) {
        const auto *b = findChild<QToolButton *>(name);
        return b != nullptr && b->isChecked();
    };
}

// The callbacks in the map window hold a pointer to this panel and would be called on a destroyed
// object if they stayed. ToolMap is cleared only when it still points here, so a newer panel keeps
// its entry.
TToolMap::~TToolMap()
{
    if (MapForm) {
        MapForm->CourseInfoSink = nullptr;
        MapForm->ToolButtonDown = nullptr;
    }
    if (ToolMap == this) ToolMap = nullptr;
}

// Sets all texts anew from the current language and changes no course or event data, so it can be
// run again on a finished panel.
void TToolMap::ApplyLanguage()
{
    setWindowTitle(LangText("Panel stavby tratí", "Course setting bar"));
    struct THint
    {
        QToolButton *Button;
        const char *Czech;
        const char *English;
    };
    // The table holds plain char pointers, and the Czech texts contain letters outside ASCII, so
    // they are decoded as UTF-8 before LangText chooses one.
    for (const THint &h :
        {THint {sbEdit, "Editace", "Edit"}, THint {sbCut, "Přeruš kolečko", "Cut circle"},
            THint {sbLineAdd, "Linie, plocha", "Line, area"},
            THint {sbContAdd, "Kontrola", "Control point"}, THint {sbStart, "Start", "Start"},
            THint {sbFinish, "Cíl", "Finish"}, THint {sbAuxPoint, "Pomocný bod", "Auxiliary point"},
            THint {sbRefresh, "Občerstvení", "Refreshment"},
            THint {sbFirstAid, "První pomoc", "First aid"}, THint {sbText, "Text", "Text"},
            THint {sbTitle, "Titulek (kategorie)", "Title (class name)"},
            THint {sbMarkCross, "Lícovací křížek", "Registration cross"},
            THint {sbMapExchange, "Výměna map", "Map exchange"},
            THint {sbCrossingPoint, "Průchod", "Mandatory crossing"},
            THint {sbPikto, "Umístění piktogramů", "Description location"},
            THint {sbPlotr, "Výchozí poloha pera před kreslením", "Default plotter pen position"},
            THint {sbCourseAdd, "Nová trať", "New course"}})
        h.Button->setToolTip(LangText(QString::fromUtf8(h.Czech), QString::fromUtf8(h.English)));
    chbControls->setToolTip(LangText("Zobrazení konrol", "Show controls"));
    chbControls->setText(LangText("Kontroly", "Controls"));
    chbCodes->setToolTip(LangText("Zobrazení kódů kontrol", "Show codes of control"));
    chbCodes->setText(LangText("Kódy", "Codes"));
    btRunnersRoutes->setToolTip(LangText("Vybrat postupy závodníků", "Select runners routes"));
    btRunnersRoutes->setText(LangText("Postupy závodníků", "Runner's routes"));
    lbLength->setText(LangText("Délka", "Length"));
    lbClimb->setText(LangText("Stoup.", "Climb"));
    lbProc->setText(QStringLiteral("%"));
    lbCon->setText(LangText("_Con._Controls", "Con."));
    lbMRoute->setText(LangText("Linie", "Mar.route"));
    lbExchanges->setText(LangText("Výměny", "Map ex."));
    lbVariant->setText(LangText("Variant", "Variants"));
    lbLegs->setText(LangText("Úse.", "Legs"));
    // The meaning of this label depends on the course last shown; legsBranching keeps it so that
    // setting the texts again does not lose it.
    lbBranching->setText(
        legsBranching ? LangText("Větvení", "Branching") : LangText("Uzlů", "Ties"));
    chbLock->setText(LangText("Zámek", "Lock"));
    lbCourses->setText(LangText("Tratě", "Courses"));
    lbStages->setText(LangText("Etapy", "Stages"));
    lbBackground->setText(LangText("Etapy na pozadí", "Stages on background"));
    lbTest->setText(LangText("Pouze k testování", "For test purpose"));
    tcStages->setToolTip(LangText("Vyber aktuální etapu", "Select current stage"));
    btSelectCourses->setToolTip(LangText("Klikni pro výběr tratí", "Click to select courses"));
    Selectall1->setText(LangText("Vybrat vše", "Select all"));
    Deselectall1->setText(LangText("Odznačit vše", "Deselect all"));
    Inverseselect1->setText(LangText("Invertovat výběr", "Inverse select"));
    Image1->setVisible(StartupOptions.SIBanner);
}

// Places the list and the bottom rows by hand from the window size. With a height of 560 the list
// runs from 282 for 203 pixels, the stage label is at 485, the tabs at 499, the background label
// at 523 and its buttons at 539.
void TToolMap::ArrangeControls()
{
    const int h = height();
    const int w = width();
    // At the minimum height of 360 only 3 pixels are left for the list; qMax keeps the height from
    // going negative below that.
    ListBox1->setGeometry(0, ListTop, w, qMax(0, h - ListTop - BottomRows));
    Image1->setGeometry(0, h - BottomRows, w, 14);
    lbStages->move(lbStages->x(), h - BottomRows);
    lbTest->move(lbTest->x(), h - BottomRows);
    tcStages->setGeometry(0, h - BottomRows + 14, w, 24);
    lbBackground->setGeometry(2, h - BackgroundRow, qMax(0, w - 4), 14);
    for (int i = 0; i < StageButtons.size(); ++i)
        StageButtons[i]->setGeometry(i * 15, h - 21, 15, 20);
    // One column for each full 70 pixels: a width of 154 gives 2 columns with cells of (154 - 4) /
    // 2 = 75. Below 70 the result is 0, and the test avoids a division by zero and keeps the
    // former grid.
    listColumns = w / 70;
    if (listColumns > 0) {
        const int rowHeight = ListBox1->fontMetrics().height() + 4;
        ListBox1->setGridSize(QSize(qMax(1, (w - 4) / listColumns), rowHeight));
    }
}

void TToolMap::resizeEvent(QResizeEvent *event)
{
    TKBXForm::resizeEvent(event);
    ArrangeControls();
}

// The press is handled here and then still handed to the base class, so the field gets its normal
// treatment as well.
bool TToolMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edMRoute && event->type() == QEvent::MouseButtonPress) edMRouteClick();
    return TKBXForm::eventFilter(watched, event);
}

// Moves the stage tab without switching the stage: setCurrentIndex emits currentChanged, and
// tcStagesChange returns while the flag is off. The index is zero-based and clamped, so -1 selects
// the first tab.
void TToolMap::selectTab(int index)
{
    TabChangeEnabled = false;
    tcStages->setCurrentIndex(qBound(0, index, tcStages->count() - 1));
    TabChangeEnabled = true;
}

// Copies the event settings and the current stage into the controls and writes nothing back. Use
// it after the settings or the stage have changed elsewhere.
void TToolMap::RefreshFromEvent()
{
    CheckBoxesEnabled = false;
    chbControls->setChecked(EventSettingsBuf.ShowAllControls != 0);
    chbCodes->setChecked(EventSettingsBuf.ShowCodes != 0);
    // Codes can only be switched while controls are shown. The tick itself is kept while the box
    // is disabled.
    chbCodes->setEnabled(chbControls->isChecked());
    CheckBoxesEnabled = true;
    // The stage is checked first because it indexes TeamStage. The legs field is shown for a team
    // stage only.
    const bool relay = IsValidStage(CurrentStage) && EventSettingsBuf.TeamStage[CurrentStage] != 0;
    meLegs->setVisible(relay);
    lbLegs->setVisible(relay);
    selectTab(CurrentStage - 1);
    for (int n = 1; n <= StageButtons.size(); ++n) {
        QToolButton *b = StageButtons[n - 1];
        // Stage 1 stays enabled even if the stage count is 0; the others only up to the count.
        b->setEnabled(n == 1 || n <= EventSettingsBuf.StageCount);
        // Bit n - 1 of the mask stands for stage n: a mask of 5, binary 101, puts the buttons of
        // stages 1 and 3 down.
        b->setChecked((EventSettingsBuf.BackgroundStageMask >> (n - 1)) & 1);
    }
}

// Rebuilds the list from the courses of the current stage. Afterwards no course is selected, so
// GetSelectedCourseName returns an empty string until a caller selects one again, as SelectCourse
// and ShowStageCourse do.
void TToolMap::RefreshCourseList()
{
    // Setting the flags and the tick of an item already in the list emits itemChanged. Without
    // this guard each added item would reach ListBox1ClickCheck and invert its stored state.
    ListClickEnabled = false;
    ListBox1->clear();
    for (const TCourseListItem &course : StageCourses()) {
        auto *item = new QListWidgetItem(course.Name, ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(course.Shown ? Qt::Checked : Qt::Unchecked);
    }
    ListBox1->setCurrentRow(-1);
    ListClickEnabled = true;
    // Remembers for which stage the list was built.
    listStage = CurrentStage;
}

// Reads the selected course again and shows its figures. An empty list, no selection or a course
// that cannot be read leaves the fields as they are.
void TToolMap::RefreshCourseInfo()
{
    if (ListBox1->count() == 0) return;
    const QString name = GetSelectedCourseName();
    if (name.isEmpty() || ReadStageCourse(name) == 0) return;
    // A new course object starts from a new record: the one read is taken over after.
    const TCourseRecord read = CourseBuf;
    TTrate course;
    course.Rec = read;
    // With a map window the course is handed to it, and CourseInfoSink is its way back to
    // FillCourseInfo. Without one the fields are filled directly.
    if (MapForm)
        MapForm->ShowCourseInfo(course);
    else
        FillCourseInfo(course);
}

// Writes the prepared texts of one course into the fields. It does not look at the list, so the
// course shown can be another than the selected one.
void TToolMap::FillCourseInfo(const TTrate &course)
{
    const TCourseInfoTexts t = CourseInfoTexts(course.Rec);
    // Signals are blocked so that filling the field is not reported as an edit.
    meLegs->blockSignals(true);
    meLegs->setText(t.Legs);
    meLegs->blockSignals(false);
    edLength->setText(t.Length);
    edClimb->setText(t.Climb);
    edProc->setText(t.Proc);
    edControls->setText(t.Controls);
    edLength1->setText(t.Length1);
    edClimb1->setText(t.Climb1);
    EdProc1->setText(t.Proc1);
    edControls1->setText(t.Controls1);
    // The second row of figures is visible only for a course with several legs.
    for (QLineEdit *e : {edLength1, edClimb1, EdProc1, edControls1})
        e->setVisible(t.SeveralLegs);
    // Shown, not chosen: the lock box's own reaction does not run.
    chbLock->setChecked(t.Locked);
    edMRoute->setText(t.MarkedRoute);
    edExchanges->setText(t.Exchanges);
    edBranching->setText(t.Branching);
    edVariant->setText(t.Variants);
    legsBranching = t.SeveralLegs;
    lbBranching->setText(
        legsBranching ? LangText("Větvení", "Branching") : LangText("Uzlů", "Knots"));
}

// Makes the selected course the selection of the map, draws it and shows its figures. If the
// course is not found in the current stage, nothing changes, not even the remembered course.
void TToolMap::ShowSelectedCourse()
{
    if (ListBox1->count() == 0) return;
    const int32_t id = FindCourse(CurrentStage, GetSelectedCourseName());
    if (id <= 0) return;
    // Remembered by stage so that ShowStageCourse can return to it. The name is trimmed here, and
    // courseRow trims both sides when it compares.
    stageCourses.insert(CurrentStage, TrimRightSpaces(GetSelectedCourseName()));
    if (MapForm) {
        MapForm->ClearSelection(id);
        MapForm->SetSelection(3, id);
        // During a print run the drawing routines belong to the printer.
        if (MapForm->MapPaintEnabled) DrawCourse(id, 0, SelectedCourseColor, false);
    }
    RefreshCourseInfo();
}

// Returns the row of the first item with this name, ignoring trailing spaces, or -1 if there is
// none.
int TToolMap::courseRow(const QString &name) const
{
    const QString wanted = TrimRightSpaces(name);
    for (int i = 0; i < ListBox1->count(); ++i)
        if (TrimRightSpaces(ListBox1->item(i)->text()) == wanted) return i;
    return -1;
}

// Selects a course by name with all that a click on it does. A name that is not in the list
// changes nothing, so after a course is added the list has to be rebuilt first.
void TToolMap::SelectCourse(const QString &name)
{
    const int row = courseRow(name);
    if (row < 0) return;
    ListClickEnabled = false;
    ListBox1->setCurrentRow(row);
    ListClickEnabled = true;
    ShowSelectedCourse();
}

// Moves only the highlight in the list and leaves the map and the figures alone, unlike
// SelectCourse. An empty or unknown name removes the highlight but keeps the course remembered for
// the stage.
void TToolMap::MarkCourseInList(const QString &name)
{
    const QString wanted = TrimRightSpaces(name);
    const int row = wanted.isEmpty() ? -1 : courseRow(wanted);
    ListClickEnabled = false;
    ListBox1->setCurrentRow(row);
    ListClickEnabled = true;
    if (row >= 0) stageCourses.insert(CurrentStage, wanted);
}

// Chooses the course to show after a stage change: the one remembered for this stage, or the first
// in the list if none is remembered or it is no longer there. The list must already be that of the
// current stage.
void TToolMap::ShowStageCourse()
{
    const QString remembered = stageCourses.value(CurrentStage);
    const int row = remembered.isEmpty() ? -1 : courseRow(remembered);
    const QString name = row >= 0 ? remembered
        : ListBox1->count() > 0   ? ListBox1->item(0)->text()
                                  : QString();
    if (!name.isEmpty()) SelectCourse(name);
    if (GetSelectedCourseName().isEmpty()) {
        // Never the figures of a course of another stage.
        TCourseRecord none;
        // An initialised empty record goes through the same FillCourseInfo, so every field is
        // overwritten and not just some of them.
        InitCourseBuffer(none);
        FillCourseInfo(TTrate(none));
    }
}

// Reads the lock box and not the stored record, so the answer belongs to the course whose figures
// are shown. The message appears only when warn is set and the course is locked.
bool TToolMap::IsCourseLocked(bool warn)
{
    const bool locked = chbLock->isChecked();
    if (warn && locked)
        MyMessageDlg(QString(), LangText("Trať je zamčena.", "The course is locked."),
            mtInformation, mbOK, 0);
    return locked;
}

void TToolMap::SetMarkedRoute(int lineNo)
{
    SetCourseMarkedRoute(GetSelectedCourseName(), lineNo);
}

// In Qt the current item can be deselected and still be current, so both are checked. Callers take
// the empty string as no selection.
QString TToolMap::GetSelectedCourseName() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// The number n counts from 1. The list returns null for a row out of range, which gives an empty
// string.
QString TToolMap::GetCourseName(int n) const
{
    const QListWidgetItem *item = ListBox1->item(n - 1);
    return item ? item->text() : QString();
}

// A checkable button has already flipped when clicked arrives. If the stage cannot be toggled, the
// button is flipped back so that it agrees with the stored mask.
void TToolMap::ToggleBackgroundStage(int n)
{
    QToolButton *b = StageButtons.value(n - 1);
    // The leading :: calls the data function of the same name; without it the method would call
    // itself.
    if (!::ToggleBackgroundStage(n)) {
        if (b) b->setChecked(!b->isChecked());
        return;
    }
    // No redraw is requested when the toggled stage is the current one.
    if (n != CurrentStage && MapForm) MapForm->RedrawMap();
}

// ---- Tool and point buttons

void TToolMap::pointButton(int kind, int cursor)
{
    // The common part of the point tools: mode and kind are set even without a map window, then
    // the cursor is changed and the selection cleared.
    CurrentToolMode = tmAddPoint;
    CurrentPointKind = TPointKind(kind);
    if (MapForm) {
        MapForm->SetMapCursor(cursor);
        MapForm->ClearSelection(0);
    }
}

void TToolMap::sbEditClick()
{
    // After a click the button is already down; the call matters when the handler is run from
    // code, and the group then releases the other tools. The other tool handlers do the same.
    sbEdit->setChecked(true);
    // Keeps the mode that was active before editing began. It must be read before the next line
    // overwrites it; a second click on the edit button stores tmEdit itself.
    PreviousToolMode = CurrentToolMode;
    CurrentToolMode = tmEdit;
    if (MapForm) MapForm->SetMapCursor(csCross);
}

void TToolMap::sbCutClick()
{
    // Like the edit tool, and unlike those that add objects, this one leaves the map selection as
    // it is.
    sbCut->setChecked(true);
    CurrentToolMode = tmCutCircle;
    if (MapForm) MapForm->SetMapCursor(csCutCont);
}

void TToolMap::sbLineAddClick()
{
    sbLineAdd->setChecked(true);
    CurrentToolMode = tmAddLine;
    if (MapForm) {
        MapForm->SetMapCursor(csAddLine);
        MapForm->ClearSelection(0);
    }
    // The kind is asked for last, when mode, cursor and selection are already set for adding a
    // line.
    ChooseLineKind();
}

void TToolMap::sbContAddClick()
{
    sbContAdd->setChecked(true);
    pointButton(pkControl, csAddCont);
}

void TToolMap::sbStartClick()
{
    sbStart->setChecked(true);
    pointButton(pkStart, csStart);
}

void TToolMap::sbFinishClick()
{
    sbFinish->setChecked(true);
    pointButton(pkFinish, csFinish);
}

void TToolMap::sbAuxPointClick()
{
    sbAuxPoint->setChecked(true);
    pointButton(pkAuxiliary, csAuxPoint);
}

void TToolMap::sbRefreshClick()
{
    sbRefresh->setChecked(true);
    pointButton(pkRefreshment, csRefresh);
}

void TToolMap::sbFirstAidClick()
{
    sbFirstAid->setChecked(true);
    pointButton(pkFirstAid, csFirstAid);
}

void TToolMap::sbTextClick()
{
    sbText->setChecked(true);
    pointButton(pkText, csCrText);
}

void TToolMap::sbTitleClick()
{
    sbTitle->setChecked(true);
    pointButton(pkClassTitle, csCrTitle);
}

void TToolMap::sbMarkCrossClick()
{
    sbMarkCross->setChecked(true);
    pointButton(pkRegistrationCross, csRegCross);
}

void TToolMap::sbMapExchangeClick()
{
    sbMapExchange->setChecked(true);
    pointButton(pkMapExchange, csMapExch);
}

void TToolMap::sbCrossingPointClick()
{
    sbCrossingPoint->setChecked(true);
    pointButton(pkCrossing, csCrossPoi);
}

void TToolMap::sbPiktoClick()
{
    sbPikto->setChecked(true);
    pointButton(pkDescriptionCorner, csPiktCorn);
}

void TToolMap::sbPlotrClick()
{
    sbPlotr->setChecked(true);
    pointButton(pkPlotterAdjust, csPlotter);
}

void TToolMap::sbGPSClick()
{
    // Shares the cursor of the registration cross; only the point kind tells the two tools apart.
    pointButton(pkGpsCalibration, csRegCross);
}

// ---- Courses

void TToolMap::sbCourseAddClick()
{
    // A new course needs the first start and the first finish of the current stage, looked up here
    // as controls 1 and 21. Both are checked before the name is asked for.
    if (!SeekControl(CurrentStage, 1)) {
        MyMessageDlg(
            QString(), LangText("Start č.1 nanalezen", "Start no.1 not found"), mtWarning, mbOK, 0);
        return;
    }
    if (!SeekControl(CurrentStage, 21)) {
        MyMessageDlg(
            QString(), LangText("Cíl č.1 nanalezen", "Finish no.1 not found"), mtWarning, mbOK, 0);
        return;
    }
    QString name;
    if (!MyInputQuery(
            LangText("Zadej novou trať", "Enter new course"), LangText("Jméno", "Name"), name)
        || name.isEmpty())
        return;
    // On failure the list and the selection stay as they were. On success the list is rebuilt
    // first, because SelectCourse can only find a name that is in it.
    if (!NewCourse(name)) return;
    RefreshCourseList();
    SelectCourse(name);
}

void TToolMap::sbCourseCopyClick()
{
    // The source name is taken first, because rebuilding the list below removes the selection.
    const QString source = GetSelectedCourseName();
    if (source.isEmpty()) {
        MyMessageDlg(QString(), LangText("Není vybrána žádná trať", "No course selected"),
            mtWarning, mbOK, 0);
        return;
    }
    QString name;
    if (!MyInputQuery(
            FormatS(LangText("Kopírovat trať %s", "Copy course %s."), {source}), QString(), name))
        return;
    if (!CopyCourse(source, name)) return;
    RefreshCourseList();
    SelectCourse(name);
}

void TToolMap::chbControlsClick()
{
    if (!CheckBoxesEnabled) return;
    // Writes the choice to the event settings buffer at once. The codes box follows, since codes
    // can be switched only while controls are shown.
    EventSettingsBuf.ShowAllControls = chbControls->isChecked() ? 1 : 0;
    chbCodes->setEnabled(chbControls->isChecked());
    if (MapForm) MapForm->RedrawMap();
}

void TToolMap::chbCodesClick()
{
    if (!CheckBoxesEnabled) return;
    EventSettingsBuf.ShowCodes = chbCodes->isChecked() ? 1 : 0;
    if (MapForm) MapForm->RedrawMap();
}

void TToolMap::chbLockClick()
{
    const QString name = GetSelectedCourseName();
    // With no course selected there is no record to change, so the click is not stored.
    if (!name.isEmpty()) SetCourseLocked(name, chbLock->isChecked());
}

void TToolMap::edMRouteClick()
{
    const int kind = MapForm ? MapForm->SelectionKind : 0;
    if (kind != 7 && kind != 0) {
        MyMessageDlg(QString(),
            LangText("Nejprve vyber linii", "You have to select marked route first"), mtWarning,
            mbOK, 0);
        return;
    }
    const int line = kind == 7 && MapForm ? MapForm->SelectionId : 0;
    SetMarkedRoute(line);
    edMRoute->setText(QString::number(line));
}

void TToolMap::btRunnersRoutesClick()
{
    SelectShownRoutes();
}

void TToolMap::ListBox1Click()
{
    if (ListClickEnabled) ShowSelectedCourse();
}

// Inverts the stored state of the current course and then sets the tick from the result, so the
// data decides and not the box. A negative result means the change failed, and the method ends
// there.
void TToolMap::ListBox1ClickCheck()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item) return;
    const int shown = ChangeCourseShown(item->text(), scInvert);
    if (shown < 0) return;
    // The tick follows what is stored.
    ListClickEnabled = false;
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    ListClickEnabled = true;
    // A course switched on is selected and drawn on top of the map. One switched off needs a
    // redraw of the whole map to disappear.
    if (shown)
        ShowSelectedCourse();
    else if (MapForm)
        MapForm->RedrawMap();
}

// Applies one change to every course in the list and redraws the map once at the end. A course
// whose change fails keeps its tick.
void TToolMap::changeAllShown(int change)
{
    // Without the guard each setCheckState that changes a tick would call ListBox1ClickCheck,
    // which would invert the state just stored.
    ListClickEnabled = false;
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        const int shown = ChangeCourseShown(item->text(), TShownChange(change));
        if (shown >= 0) item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    ListClickEnabled = true;
    if (MapForm) MapForm->RedrawMap();
}

void TToolMap::Selectall1Click()
{
    changeAllShown(scSet);
}

void TToolMap::Deselectall1Click()
{
    changeAllShown(scClear);
}

void TToolMap::Inverseselect1Click()
{
    // Inverts course by course, so a mixed list stays mixed with the ticks exchanged.
    changeAllShown(scInvert);
}

void TToolMap::tcStagesChange()
{
    // selectTab moves the tab with the flag off, so only a choice by the user goes further.
    if (!TabChangeEnabled) return;
    // The stage number is read from the tab text, which the constructor sets to 1 to 10.
    const int stage = tcStages->tabText(tcStages->currentIndex()).toInt();
    // SwitchStage has to be set and has to succeed before anything is refreshed, because the
    // refreshes read CurrentStage. The list is rebuilt first, as ShowStageCourse looks for its
    // course in it.
    if (SwitchStage && SwitchStage(stage)) {
        RefreshCourseList();
        RefreshFromEvent();
        ShowStageCourse();
        return;
    }
    selectTab(EventSettingsBuf.StageCount - 1);
}
