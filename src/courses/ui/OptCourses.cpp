/*
 * Fills a tabbed options dialog from EventSettingsBuf and writes it back when OK is pressed. The
 * constructor builds the four pages, then loadFields copies the settings into the widgets, and
 * only then is the optional example card created. Real-valued edits carry the text they were
 * loaded with, and BitBtn1Click compares against it to decide between the stored number and the
 * typed one. Changes on the card page go through ChangeCardProperties or ChangeCardSize to the
 * example without touching the settings. The Loaded flag holds those updates back until
 * construction is finished.
 */
#include "courses/ui/OptCourses.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "common/ui/SystemDialogs.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Read once per dialog, in the constructor, so it has to be installed before the dialog is
// created.
TCardExampleFactory cardExampleFactory;
// While this is empty, btColorClick falls back to ChooseColour.
TColourChooser colourChooser;

// Name of the dynamic property that setRealText writes on an edit and that realOf and BitBtn1Click
// read back.
const char *const LoadedText = "loadedText";

// Clamps the global stage number to 1..MaxStages so that it can index the per-stage arrays; a
// CurrentStage of 0 gives 1. Loading and storing each call this afresh, so CurrentStage must stay
// the same while the dialog is open, or the texts of one stage would be stored in another.
int currentStage()
{
    return qBound(1, int(CurrentStage), MaxStages);
}

// A decimal spin edit; equal limits mean none.
TMySpinEdit *spin(QWidget *parent, const char *name, int increment, int devider, int decimal,
    int low, int high, int maxLength)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetIncrement(increment);
    edit->SetDevider(devider);
    edit->SetDecimal(decimal);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    // A maxLength of 0 leaves the edit's own length limit in place.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

// Loads a real-valued field as text and remembers that text, so an untouched field can keep the
// exact stored value.
void setRealText(TMySpinEdit *edit, const QString &text)
{
    edit->setText(text);
    // The text is read back from the edit instead of taken from the argument. If the edit alters
    // what it is given, for example by cutting it to its maximum length, the altered text is the
    // one that counts as untouched.
    edit->setProperty(LoadedText, edit->text());
}

// QSpinBox clamps setValue to this range, so a setting outside it is already changed on loading
// and OK stores the clamped number. With 6..50, stored card fields of 60 appear as 50.
QSpinBox *intSpin(QWidget *parent, const char *name, int low, int high)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(low, high);
    return edit;
}

// Builds a captioned box of radio buttons and adds it to the layout. The box owns the button
// group, so the returned pointer lives as long as the page does. No button is checked at first.
QButtonGroup *radioGroup(QWidget *parent, QLayout *layout, const char *name, const QString &caption,
    const QStringList &items)
{
    auto *box = new QGroupBox(caption, parent);
    auto *boxLayout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        // The id is the item's position, and that same number is what the settings store.
        // Reordering or inserting captions in a caller would therefore change the meaning of
        // stored values.
        group->addButton(button, i);
        boxLayout->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

void checkItem(QButtonGroup *group, int index)
{
    // The group returns null for an id it does not have; then nothing gets checked and itemIndex
    // later hands the stored value back.
    if (QAbstractButton *button = group->button(index)) button->setChecked(true);
}

// The item index of a radio group; `stored` while no item is checked (a stored index that the
// group does not have stays as it was).
int itemIndex(const QButtonGroup *group, int stored)
{
    // Qt reports -1 when no button is checked. A stored 5 in a group of two items checks nothing
    // on loading, gives -1 here and so is stored as 5 again.
    const int id = group->checkedId();
    return id < 0 ? stored : id;
}

QLabel *label(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

} // namespace

// A dialog that already exists keeps the example it was built with; the new factory serves the
// next one.
void SetCardExampleFactory(TCardExampleFactory factory)
{
    cardExampleFactory = std::move(factory);
}

// Takes effect at the next click on the colour button, even in a dialog that is already open.
void SetColourChooser(TColourChooser chooser)
{
    colourChooser = std::move(chooser);
}

// The order matters: the pages must exist before loadFields fills them, tbCard needs its layout
// before the example is added to it, and Loaded is set last.
TFOptCourses::TFOptCourses(QWidget *parent, TOptCoursesHooks hooks)
    : TKBXForm(parent), FHooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FOptCourses"));
    setWindowTitle(LangText("Nastavení tratí", "Courses options"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    HelpContext = 973;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each build method appends its own tab, so the order of these calls is the order of the tabs.
    buildCoursesPage();
    buildDescriptionsPage();
    buildDrawingPage();
    buildCardPage();

    Buttons = CreateOptionButtons([this] { BitBtn1Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Buttons);

    FormCreate();
    // Setting the card fields here already emits their change signals. Loaded is still false, so
    // the handlers return without reaching for an example that does not exist yet.
    loadFields();

    // The example reads the event's card settings itself, which can take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The factory may be missing or may return null. Both leave FExample empty, and the code that
    // uses it checks for that.
    if (cardExampleFactory) FExample = cardExampleFactory(tbCard);
    // The card page has a horizontal layout whose first item is the column of fields, so the view
    // lands to the right of them.
    if (FExample && FExample->Widget()) tbCard->layout()->addWidget(FExample->Widget());
    QGuiApplication::restoreOverrideCursor();

    PageControl1->setCurrentWidget(tbCourses);
    resize(620, 387);
    // From here on, edits on the card page reach the example.
    Loaded = true;
}

// Members are destroyed before the base class deletes the child widgets, so the example object
// goes away while the page and its view still exist.
TFOptCourses::~TFOptCourses() = default;

// Lays the page out as a grid: captions and edits in columns 0 and 1, the box of start distances
// beside them in columns 2 and 3.
void TFOptCourses::buildCoursesPage()
{
    tbCourses = new QWidget(PageControl1);
    tbCourses->setObjectName(QStringLiteral("tbCourses"));
    PageControl1->addTab(tbCourses, LangText("Stavba tratí", "Course setting"));
    auto *grid = new QGridLayout(tbCourses);

    lbStageNo = label(tbCourses,
        LangText("Etapa", "Stage no.") + QStringLiteral(": ") + QString::number(currentStage()));
    lbStageNo->setObjectName(QStringLiteral("lbStageNo"));
    grid->addWidget(lbStageNo, 0, 0, 1, 4);

    // Holds the full scale denominator, while the setting is kept in thousands; loadFields
    // multiplies by 1000 and BitBtn1Click divides.
    seMerMapy = spin(tbCourses, "seMerMapy", 2500, 1, 0, 0, 0, 0);
    grid->addWidget(label(tbCourses, LangText("Měřítko mapy", "Map scale")), 1, 0);
    auto *scale = new QHBoxLayout;
    scale->addWidget(label(tbCourses, QStringLiteral("1:")));
    scale->addWidget(seMerMapy);
    grid->addLayout(scale, 1, 1);

    seBMPx = spin(tbCourses, "seBMPx", 100, 100, 2, 0, 0, 6);
    seBMPy = spin(tbCourses, "seBMPy", 100, 100, 2, 0, 0, 6);
    grid->addWidget(
        label(tbCourses, LangText("Levý dolní roh mapy", "Map bottom left corner")), 2, 0);
    auto *corner = new QHBoxLayout;
    corner->addWidget(seBMPx);
    corner->addWidget(seBMPy);
    corner->addWidget(label(tbCourses, QStringLiteral("mm")));
    grid->addLayout(corner, 2, 1);

    chbAutomDelek = NamedCheckBox(tbCourses, "chbAutomDelek",
        LangText("Automatický výpočet délek", "Automatic length calculation"));
    chbAutomStoup = NamedCheckBox(tbCourses, "chbAutomStoup",
        LangText("Automatické sčítání převýšení", "Automatic climb addition"));
    chbKontDuplKodu = NamedCheckBox(
        tbCourses, "chbKontDuplKodu", LangText("Kontrola duplicity kódů", "Check codes duplicity"));
    // The box is hidden but still created, because loadFields and BitBtn1Click use it to carry
    // CheckCodeDuplicity through the dialog.
    chbKontDuplKodu->setVisible(false);
    grid->addWidget(chbAutomDelek, 3, 0, 1, 2);
    grid->addWidget(chbAutomStoup, 4, 0, 1, 2);
    grid->addWidget(chbKontDuplKodu, 5, 0, 1, 2);

    seFirstCode = spin(tbCourses, "seFirstCode", 1, 1, 0, 31, 599, 3);
    grid->addWidget(label(tbCourses, LangText("První kód", "First code")), 6, 0);
    grid->addWidget(seFirstCode, 6, 1);

    auto *starts = new QGroupBox(LangText("K mapám (m)", "To map start (m)"), tbCourses);
    auto *startGrid = new QGridLayout(starts);
    for (int k = 1; k <= 10; ++k) {
        // The object name counts from 1 like the start number, while the array counts from 0:
        // seKMapam7 is seKMapam[6].
        const QByteArray name = "seKMapam" + QByteArray::number(k);
        TMySpinEdit *edit = spin(starts, name.constData(), 100, 1, 0, 0, 1000, 4);
        seKMapam[k - 1] = edit;
        // Fills two blocks of five rows, each block a caption column and an edit column. Start 7
        // gives row 6 % 5 = 1 and column 6 / 5 * 2 = 2, so its edit is in column 3.
        const int row = (k - 1) % 5;
        const int col = (k - 1) / 5 * 2;
        startGrid->addWidget(label(starts, QStringLiteral("Start %1").arg(k)), row, col);
        startGrid->addWidget(edit, row, col + 1);
    }
    grid->addWidget(starts, 1, 2, 6, 2);
    // Row 7 is empty and takes the spare height, which keeps the rows above packed at the top.
    grid->setRowStretch(7, 1);
}

void TFOptCourses::buildDescriptionsPage()
{
    tbDescriptions = new QWidget(PageControl1);
    tbDescriptions->setObjectName(QStringLiteral("tbDescriptions"));
    PageControl1->addTab(tbDescriptions, LangText("Popisy", "Descriptions"));
    auto *layout = new QVBoxLayout(tbDescriptions);

    auto *box = new QGroupBox(LangText("Vel.políčka", "Box size"), tbDescriptions);
    auto *boxLayout = new QHBoxLayout(box);
    sePiktoX = spin(box, "sePiktoX", 1, 10, 1, 20, 1000, 5);
    sePiktoY = spin(box, "sePiktoY", 1, 10, 1, 20, 1000, 5);
    boxLayout->addWidget(label(box, QStringLiteral("x")));
    boxLayout->addWidget(sePiktoX);
    boxLayout->addWidget(label(box, QStringLiteral("y")));
    boxLayout->addWidget(sePiktoY);
    boxLayout->addWidget(label(box, QStringLiteral("mm")));
    layout->addWidget(box);

    // The button ids 0 for black and 1 for the course colour are the values stored in DescColour.
    rgColor = radioGroup(tbDescriptions, layout, "rgColor", LangText("Barva", "Color"),
        {LangText("Černá", "Black"), LangText("Barva trati", "Course color")});
    chbPictColor = NamedCheckBox(
        tbDescriptions, "chbPictColor", LangText("Barevné symboly", "Color symbols"));
    chbPictText = NamedCheckBox(tbDescriptions, "chbPictText",
        LangText("Všechny popisy slovní", "All descriptions as text"));
    chbBigCodes = NamedCheckBox(tbDescriptions, "chbBigCodes", LangText("Velké kódy", "Big codes"));
    for (QWidget *w : {chbPictColor, chbPictText, chbBigCodes})
        layout->addWidget(w);
    layout->addStretch(1);
}

// Two columns: the drawing of controls and courses on the left, the plotter settings and the
// course colour on the right.
void TFOptCourses::buildDrawingPage()
{
    tbDrawing = new QWidget(PageControl1);
    tbDrawing->setObjectName(QStringLiteral("tbDrawing"));
    PageControl1->addTab(tbDrawing, LangText("Vzhled kresby", "Drawing layout"));
    auto *columns = new QHBoxLayout(tbDrawing);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    const QString mm = QStringLiteral("mm");
    const QString circle = LangText("Průměr kroužku", "Circle diameter");
    const QString font = LangText("Velikost písma", "Font height");

    auto addRow = [&mm](QGridLayout *grid, QWidget *parent, const QString &caption, QWidget *w) {
        // The row is taken once, because adding the caption raises rowCount and the edit would
        // otherwise land one row lower. An empty QGridLayout already reports one row, so the first
        // line goes to row 1 and row 0 stays empty.
        const int row = grid->rowCount();
        grid->addWidget(label(parent, caption), row, 0);
        grid->addWidget(w, row, 1);
        grid->addWidget(label(parent, mm), row, 2);
    };

    auto *controls = new QGroupBox(LangText("Kontroly", "Single controls"), tbDrawing);
    auto *controlGrid = new QGridLayout(controls);
    sePrumKon = spin(controls, "sePrumKon", 1, 10, 1, 20, 100, 3);
    seVelPismaV = spin(controls, "seVelPismaV", 1, 10, 1, 20, 100, 3);
    chbDot = NamedCheckBox(controls, "chbDot", LangText("Tečka ve středu", "Dot in center"));
    addRow(controlGrid, controls, circle, sePrumKon);
    addRow(controlGrid, controls, font, seVelPismaV);
    controlGrid->addWidget(chbDot, controlGrid->rowCount(), 0, 1, 3);
    left->addWidget(controls);

    auto *course = new QGroupBox(LangText("Tratě", "Course"), tbDrawing);
    auto *courseGrid = new QGridLayout(course);
    sePrumTra = spin(course, "sePrumTra", 1, 10, 1, 20, 100, 3);
    seVelPisma = spin(course, "seVelPisma", 1, 10, 1, 20, 100, 3);
    // Shown with two decimals, so its typed length allows "0.40".
    seTloustka = spin(course, "seTloustka", 1, 100, 2, 10, 500, 4);
    seMezera = spin(course, "seMezera", 1, 10, 1, 0, 50, 3);
    addRow(courseGrid, course, circle, sePrumTra);
    addRow(courseGrid, course, font, seVelPisma);
    addRow(courseGrid, course, LangText("Tloušťka čáry", "Line width"), seTloustka);
    addRow(courseGrid, course, LangText("Mezera kontrola-spojnice", "Control-connection distance"),
        seMezera);
    left->addWidget(course);

    chbDot689 = NamedCheckBox(
        tbDrawing, "chbDot689", LangText("Tečka po 6.,8.,9.", "Dot after 6.,8.,9."));
    chbSki = NamedCheckBox(
        tbDrawing, "chbSki", LangText("Číslo s kódy (LOB)", "Code with number (SKI)"));
    chbScoreNum = NamedCheckBox(tbDrawing, "chbScoreNum",
        LangText("Poř. číslo pro skorelauf", "Control No. for free seq. courses"));
    for (QWidget *w : {chbDot689, chbSki, chbScoreNum})
        left->addWidget(w);
    left->addStretch(1);

    auto *plotter = new QGroupBox(LangText("Synchronizace plotru", "Plotter adjust"), tbDrawing);
    auto *plotterGrid = new QGridLayout(plotter);
    chbAdjust
        = NamedCheckBox(plotter, "chbAdjust", LangText("Perem plotru", "With the plotter pen"));
    plotterGrid->addWidget(chbAdjust, 0, 0, 1, 2);
    sePoints = spin(plotter, "sePoints", 1, 1, 0, 0, 9, 1);
    plotterGrid->addWidget(
        label(plotter, LangText("Počet bodů pro synchronizaci", "Number of points for adjust")), 1,
        0);
    plotterGrid->addWidget(sePoints, 1, 1);
    right->addWidget(plotter);

    // The ids 0 for horizontal and 1 for vertical go straight into PlotterFontVertical.
    rgSklonPisma = radioGroup(tbDrawing, right, "rgSklonPisma",
        LangText("Orientace písma", "Font orientation"),
        {LangText("Vodorovná", "Horizontal"), LangText("Svislá", "Vertical")});

    auto *pen = new QGroupBox(LangText("Pohyb pera plotru", "Move plotter pen"), tbDrawing);
    auto *penGrid = new QGridLayout(pen);
    sePredKresbouX = spin(pen, "sePredKresbouX", 1, 100, 2, 0, 0, 6);
    sePredKresbouY = spin(pen, "sePredKresbouY", 1, 100, 2, 0, 0, 6);
    sePoKresbeX = spin(pen, "sePoKresbeX", 1, 100, 2, 0, 0, 6);
    sePoKresbeY = spin(pen, "sePoKresbeY", 1, 100, 2, 0, 0, 6);
    QLabel *before = label(pen, LangText("Před kresbou", "Before plotting"));
    penGrid->addWidget(before, 0, 0);
    penGrid->addWidget(sePredKresbouX, 0, 1);
    penGrid->addWidget(sePredKresbouY, 0, 2);
    penGrid->addWidget(label(pen, LangText("Po kresbě", "After plotting")), 1, 0);
    penGrid->addWidget(sePoKresbeX, 1, 1);
    penGrid->addWidget(sePoKresbeY, 1, 2);
    penGrid->addWidget(label(pen, mm), 1, 3);
    // The moves before plotting are kept but not offered.
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(sePredKresbouX),
             static_cast<QWidget *>(sePredKresbouY)})
        w->setVisible(false);
    right->addWidget(pen);

    auto *colour = new QGroupBox(LangText("Barva trati", "Course colour"), tbDrawing);
    auto *colourLayout = new QHBoxLayout(colour);
    Shape1 = new QFrame(colour);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    // Makes the frame paint its palette's Window colour, which is how showColour displays the
    // course colour; without it the frame would not fill itself.
    Shape1->setAutoFillBackground(true);
    Shape1->setMinimumSize(40, 24);
    auto *btColor = new QPushButton(LangText("Vybrat barvu", "Choose colour"), colour);
    btColor->setObjectName(QStringLiteral("btColor"));
    connect(btColor, &QPushButton::clicked, this, &TFOptCourses::btColorClick);
    colourLayout->addWidget(Shape1);
    colourLayout->addWidget(btColor);
    right->addWidget(colour);
    right->addStretch(1);
}

// Builds the fields of the control card and connects them to the preview. The example view itself
// is added later by the constructor.
void TFOptCourses::buildCardPage()
{
    tbCard = new QWidget(PageControl1);
    tbCard->setObjectName(QStringLiteral("tbCard"));
    PageControl1->addTab(tbCard, LangText("Průkaz", "Control card"));
    auto *layout = new QHBoxLayout(tbCard);
    auto *fields = new QVBoxLayout;
    layout->addLayout(fields);

    auto *grid = new QGridLayout;
    sedPolicek = intSpin(tbCard, "sedPolicek", 6, 50);
    sedRadku = intSpin(tbCard, "sedRadku", 2, 20);
    sedSirka = intSpin(tbCard, "sedSirka", 20, 200);
    sedVyska = intSpin(tbCard, "sedVyska", 20, 200);
    const std::pair<QString, QSpinBox *> rows[] = {
        {LangText("Políček v průk.", "Fields in card"), sedPolicek},
        {LangText("Políček v řadě", "Fields in row"), sedRadku},
        {LangText("Šířka (mm)", "Width (mm)"), sedSirka},
        {LangText("Výška (mm)", "Height (mm)"), sedVyska},
    };
    int row = 0;
    for (const auto &[caption, edit] : rows) {
        grid->addWidget(label(tbCard, caption), row, 0);
        // The increment comes with the second widget, so caption and edit share a row.
        grid->addWidget(edit, row++, 1);
    }
    fields->addLayout(grid);

    auto *show = new QGroupBox(LangText("Čísla/Kódy", "Numbers/Codes"), tbCard);
    auto *showLayout = new QVBoxLayout(show);
    chbNumbers = NamedCheckBox(show, "chbNumbers", LangText("Zobraz čísla", "Show numbers"));
    chbCodes = NamedCheckBox(show, "chbCodes", LangText("Zobraz kódy", "Show codes"));
    showLayout->addWidget(chbNumbers);
    showLayout->addWidget(chbCodes);
    fields->addWidget(show);

    // The ids 0, 1 and 2 are both the stored CardPages and the Pages value handed to the example,
    // so the order of the captions must match them.
    rgPages = radioGroup(tbCard, fields, "rgPages", LangText("Stránky", "Pages"),
        {LangText("Obě strany", "Both side"), LangText("Přední strana", "Front side"),
            LangText("Zadní strana", "Back side")});
    rgHorzOrientation = radioGroup(tbCard, fields, "rgHorzOrientation",
        LangText("Vodorovná orientace", "Horizontal orientation"),
        {LangText("Zleva doprava", "From left to right"),
            LangText("Zprava doleva", "From right to left")});
    rgVertOrientation = radioGroup(tbCard, fields, "rgVertOrientation",
        LangText("Svislá orientace", "Vertical orientation"),
        {LangText("Zhora dolů", "From top to bottom"),
            LangText("Zdola nahoru", "From bottom to top")});
    fields->addStretch(1);

    for (QSpinBox *edit : {sedPolicek, sedRadku})
        connect(edit, &QSpinBox::valueChanged, this, &TFOptCourses::ChangeCardProperties);
    // Width and height have their own handler because the example must lay its page out again
    // before it is redrawn.
    for (QSpinBox *edit : {sedSirka, sedVyska})
        connect(edit, &QSpinBox::valueChanged, this, &TFOptCourses::ChangeCardSize);
    for (QCheckBox *box : {chbNumbers, chbCodes})
        connect(box, &QCheckBox::toggled, this, &TFOptCourses::ChangeCardProperties);
    // Choosing another item emits idToggled twice, once for the button going off and once for the
    // one going on. Reacting only to the latter gives one refresh, at a time when checkedId
    // already names the new choice.
    for (QButtonGroup *group : {rgPages, rgHorzOrientation, rgVertOrientation})
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on) ChangeCardProperties();
        });
}

// Copies the settings into the widgets. Real numbers go through setRealText, so that realOf can
// later tell edited fields from untouched ones; a new real-valued field must be loaded the same
// way.
void TFOptCourses::loadFields()
{
    const TEventSettings &s = EventSettingsBuf;
    const int stage = currentStage();

    setRealText(seBMPx, RealToStrF(6, 2, s.MapCornerX[stage]));
    setRealText(seBMPy, RealToStrF(6, 2, s.MapCornerY[stage]));
    // The scale is stored in thousands, so 15 is shown as 15000.
    setRealText(seMerMapy, RealToStrF(0, 0, s.MapScale[stage] * 1000));
    // The distances are shown in metres from values a thousand times smaller: 0.25 appears as 250.
    // StartDistance is indexed from 1, the edits from 0.
    for (int k = 1; k <= 10; ++k)
        setRealText(seKMapam[k - 1], RealToStrF(0, 0, s.StartDistance[k] * 1000));

    seFirstCode->SetValue(s.FirstControlCode);
    // This flag and the next two are ticked only by the value 1, while the flags further down are
    // ticked by whatever is not zero.
    chbAutomDelek->setChecked(s.AutoLength == 1);
    chbAutomStoup->setChecked(s.AutoClimb == 1);
    chbKontDuplKodu->setChecked(s.CheckCodeDuplicity == 1);

    setRealText(sePiktoX, RealToStrF(3, 1, s.DescBoxWidth));
    setRealText(sePiktoY, RealToStrF(3, 1, s.DescBoxHeight));
    checkItem(rgColor, s.DescColour);
    chbPictColor->setChecked(s.DescColourSymbols != 0);
    chbPictText->setChecked(s.DescAsText != 0);
    chbBigCodes->setChecked(s.BigCodes != 0);

    setRealText(sePrumKon, RealToStrF(2, 1, s.ControlCircle));
    setRealText(seVelPismaV, RealToStrF(2, 1, s.ControlFontHeight));
    chbDot->setChecked(s.CentreDot != 0);
    setRealText(sePrumTra, RealToStrF(2, 1, s.CourseCircle));
    setRealText(seVelPisma, RealToStrF(2, 1, s.CourseFontHeight));
    setRealText(seTloustka, RealToStrF(0, 2, s.LineWidth));
    setRealText(seMezera, RealToStrF(2, 1, s.ConnectDistance));
    chbDot689->setChecked(s.NumberDot != 0);
    chbSki->setChecked(s.CardCodeWithNumber != 0);
    chbScoreNum->setChecked(s.ScoreControlNumbers != 0);
    chbAdjust->setChecked(s.PlotterAdjustWithPen != 0);
    // Set without remembering the text, because this is a whole number that OK parses from the
    // field each time.
    sePoints->setText(RealToStrF(0, 0, s.PlotterAdjustPoints));
    checkItem(rgSklonPisma, s.PlotterFontVertical);
    // Elements 1 and 2 are the x and y move before plotting, 3 and 4 the move after it.
    setRealText(sePredKresbouX, RealToStrF(5, 2, s.PlotterPenMoves[1]));
    setRealText(sePredKresbouY, RealToStrF(5, 2, s.PlotterPenMoves[2]));
    setRealText(sePoKresbeX, RealToStrF(5, 2, s.PlotterPenMoves[3]));
    setRealText(sePoKresbeY, RealToStrF(5, 2, s.PlotterPenMoves[4]));
    // A working copy: btColorClick changes only this member, and the setting follows on OK.
    FCourseColour = s.OverprintColour;
    showColour();

    sedPolicek->setValue(s.CardFields);
    sedRadku->setValue(s.CardFieldsInRow);
    sedSirka->setValue(s.CardWidth);
    sedVyska->setValue(s.CardHeight);
    // Two flags share the word F2007, number 1 for the numbers and 2 for the codes. BitBtn1Click
    // must use the same bit numbers.
    chbNumbers->setChecked(IsWordBitSet(uint16_t(s.F2007), 1));
    chbCodes->setChecked(IsWordBitSet(uint16_t(s.F2007), 2));
    checkItem(rgPages, s.CardPages);
    checkItem(rgHorzOrientation, s.CardHorizontal);
    checkItem(rgVertOrientation, s.CardVertical);
}

// Compares the edit's text with the one remembered at loading. A line width of 0.4049 is shown as
// 0.40; if the text is still 0.40, the result is 0.4049, and after typing 0.45 it is 0.45. Typing
// the loaded text again also counts as untouched.
double TFOptCourses::realOf(const TMySpinEdit *edit, double value) const
{
    if (edit->text() == edit->property(LoadedText).toString()) return value;
    return StrToReal(edit->text());
}

// Copies the widgets into EventSettingsBuf, calling MovePicture on the way and RefreshWindows at
// the end. Passing the stored value to realOf and itemIndex is what preserves it when a field was
// not edited or no item is checked.
void TFOptCourses::BitBtn1Click()
{
    TEventSettings &s = EventSettingsBuf;
    const int stage = currentStage();
    // Set on each OK, even when no field was changed.
    DataChanged = true;

    s.MapCornerX[stage] = realOf(seBMPx, s.MapCornerX[stage]);
    s.MapCornerY[stage] = realOf(seBMPy, s.MapCornerY[stage]);
    // Runs after both coordinates are stored, so the picture moves to the new corner in one step.
    // It is called for an unchanged corner too.
    if (FHooks.MovePicture) FHooks.MovePicture(s.MapCornerX[stage], s.MapCornerY[stage]);

    // The field shows the setting times 1000, so realOf, which returns its two possible numbers in
    // the same unit, does not fit. An untouched scale is skipped, which spares it the
    // multiplication and division; a typed 10000 is stored as 10.
    if (seMerMapy->text() != seMerMapy->property(LoadedText).toString())
        s.MapScale[stage] = StrToReal(seMerMapy->text()) / 1000;
    for (int k = 1; k <= 10; ++k) {
        const TMySpinEdit *edit = seKMapam[k - 1];
        // The same rule as for the scale: only an edited distance is converted back, so 250
        // becomes 0.25.
        if (edit->text() != edit->property(LoadedText).toString())
            s.StartDistance[k] = StrToReal(edit->text()) / 1000;
    }

    s.AutoLength = BoolToInt(chbAutomDelek->isChecked());
    s.AutoClimb = BoolToInt(chbAutomStoup->isChecked());
    s.CheckCodeDuplicity = BoolToInt(chbKontDuplKodu->isChecked());
    // The number passes through the edit's CheckValue before it is narrowed to 16 bits.
    s.FirstControlCode = int16_t(seFirstCode->CheckValue(seFirstCode->GetValue()));

    s.DescBoxWidth = realOf(sePiktoX, s.DescBoxWidth);
    s.DescBoxHeight = realOf(sePiktoY, s.DescBoxHeight);
    s.DescColour = uint8_t(itemIndex(rgColor, s.DescColour));
    s.DescColourSymbols = uint8_t(BoolToInt(chbPictColor->isChecked()));
    s.DescAsText = uint8_t(BoolToInt(chbPictText->isChecked()));
    s.BigCodes = uint8_t(BoolToInt(chbBigCodes->isChecked()));

    s.CentreDot = uint8_t(BoolToInt(chbDot->isChecked()));
    s.LineWidth = realOf(seTloustka, s.LineWidth);
    s.ControlCircle = realOf(sePrumKon, s.ControlCircle);
    s.ControlFontHeight = realOf(seVelPismaV, s.ControlFontHeight);
    s.CourseFontHeight = realOf(seVelPisma, s.CourseFontHeight);
    s.CourseCircle = realOf(sePrumTra, s.CourseCircle);
    s.ConnectDistance = realOf(seMezera, s.ConnectDistance);
    s.NumberDot = uint8_t(BoolToInt(chbDot689->isChecked()));
    s.CardCodeWithNumber = uint8_t(BoolToInt(chbSki->isChecked()));
    s.ScoreControlNumbers = uint8_t(BoolToInt(chbScoreNum->isChecked()));
    // Bounding comes before the cast, so a number too large for 16 bits stops at the limit: 40000
    // would give 32767 instead of wrapping to a negative value.
    s.PlotterAdjustPoints = int16_t(qBound(-32768, StrToIntRound(sePoints->text()), 32767));
    s.PlotterAdjustWithPen = uint8_t(BoolToInt(chbAdjust->isChecked()));
    s.PlotterFontVertical = int16_t(itemIndex(rgSklonPisma, s.PlotterFontVertical));
    s.PlotterPenMoves[1] = realOf(sePredKresbouX, s.PlotterPenMoves[1]);
    s.PlotterPenMoves[2] = realOf(sePredKresbouY, s.PlotterPenMoves[2]);
    s.PlotterPenMoves[3] = realOf(sePoKresbeX, s.PlotterPenMoves[3]);
    s.PlotterPenMoves[4] = realOf(sePoKresbeY, s.PlotterPenMoves[4]);
    s.OverprintColour = FCourseColour;

    // The spin boxes' ranges end at 200 or lower, so these four casts cannot lose anything.
    s.CardFields = int16_t(sedPolicek->value());
    s.CardFieldsInRow = int16_t(sedRadku->value());
    s.CardWidth = int16_t(sedSirka->value());
    s.CardHeight = int16_t(sedVyska->value());
    s.CardHorizontal = int16_t(itemIndex(rgHorzOrientation, s.CardHorizontal));
    s.CardVertical = int16_t(itemIndex(rgVertOrientation, s.CardVertical));
    s.CardPages = int16_t(itemIndex(rgPages, s.CardPages));
    SetSmallBit(s.F2007, 1, BoolToInt(chbNumbers->isChecked()));
    SetSmallBit(s.F2007, 2, BoolToInt(chbCodes->isChecked()));

    // Must stay last, because the windows are refreshed from the settings stored above.
    if (FHooks.RefreshWindows) FHooks.RefreshWindows();
}

// Offers the current colour as the starting choice and takes the result back through the same
// variable. The setting is not written here.
void TFOptCourses::btColorClick()
{
    QColor colour(int(FCourseColour & 0xFF), int((FCourseColour >> 8) & 0xFF),
        int((FCourseColour >> 16) & 0xFF));
    bool chosen = false;
    if (colourChooser) {
        chosen = colourChooser(colour, this);
    } else {
        chosen = ChooseColour(colour);
    }
    // On cancelling, both the colour and the swatch stay as they were.
    if (!chosen) return;
    // Packs red into the low byte, green above it and blue above that. Red 200, green 16 and blue
    // 0 give 0x0010C8. The alpha value is dropped and the top byte is zero.
    FCourseColour
        = uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
    showColour();
}

// Changes a copy of the swatch's palette and sets it back, which makes the frame repaint. It has
// to be called after each change of FCourseColour.
void TFOptCourses::showColour()
{
    QPalette palette = Shape1->palette();
    palette.setColor(QPalette::Window,
        QColor(int(FCourseColour & 0xFF), int((FCourseColour >> 8) & 0xFF),
            int((FCourseColour >> 16) & 0xFF)));
    Shape1->setPalette(palette);
}

// Serves the fields that leave the card size alone. It needs no check of its own, since
// UpdateCardPreview tests Loaded and FExample.
void TFOptCourses::ChangeCardProperties()
{
    UpdateCardPreview();
}

void TFOptCourses::ChangeCardSize()
{
    // Checked here as well, because CardsAcrossEven is called before UpdateCardPreview makes its
    // own test.
    if (!Loaded) return;
    // The page is laid out for the new size first, so that the ShowCard that follows draws into
    // the new arrangement.
    if (FExample) FExample->CardsAcrossEven(sedSirka->value(), sedVyska->value());
    UpdateCardPreview();
}

// Takes the values from the widgets and not from EventSettingsBuf, so the example shows choices
// that have not been stored yet.
void TFOptCourses::UpdateCardPreview()
{
    if (!Loaded || !FExample) return;
    TCardPreviewValues v;
    v.Fields = sedPolicek->value();
    v.FieldsInRow = sedRadku->value();
    v.Width = sedSirka->value();
    v.Height = sedVyska->value();
    // Item 0 is left to right here and top to bottom in the next group. With no item checked the
    // id is -1, so both flags become false and Pages is passed on as -1.
    v.LeftToRight = rgHorzOrientation->checkedId() == 0;
    v.TopToBottom = rgVertOrientation->checkedId() == 0;
    v.Pages = rgPages->checkedId();
    v.ShowCodes = chbCodes->isChecked();
    v.ShowNumbers = chbNumbers->isChecked();
    FExample->ShowCard(v);
}
