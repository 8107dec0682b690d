/*
 * Builds a tabbed options form over the global TrknConfig and writes the edited values back when
 * OK is pressed. The constructor builds the tab pages first, because they create the number fields
 * and colour swatches that it then fills from the settings. Colours picked in the form go into the
 * working copy FColours and reach TrknConfig in BitBtn1Click, so leaving the dialog any other way
 * drops them. Settings are paired with fields by position in local arrays, so the arrays of the
 * constructor and of BitBtn1Click must keep the same order.
 */
#include "analysis/ui/AnalOptions.h"

#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"
#include "common/ui/SystemDialogs.h"
#include "data/Times.h"
#include "maps/OutputDevices.h"

#include <QtGui/QColor>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Gives a field without decimals, limited to low..high. The object name is set here because the
// fields are made in loops and would otherwise have none to be found by.
TMySpinEdit *wholeSpin(QWidget *parent, const QString &name, int low, int high)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(name);
    edit->SetDecimal(0);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    return edit;
}

// Red goes to the lowest byte and blue to the third, the reverse of the usual RGB order: red 255,
// green 128, blue 0 gives 0x000080FF. Alpha is dropped, so the top byte stays 0.
uint32_t bgrOfColour(const QColor &colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

} // namespace

TFAnalOptions::TFAnalOptions(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalOptions"));
    setWindowTitle(LangText("Analýza", "Analysis"));
    HelpContext = 975;

    // The three build methods must run before any value is loaded: until then seValue, seWidth and
    // Shape hold null pointers, and the loops below would call through them.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildTablePage();
    buildAnimationColoursPage();
    buildAnimationPage();

    // The buttons stand below the tabs, not on one of them, so a single OK stores the fields of
    // all three pages, whichever page is in front.
    Buttons = CreateOptionButtons([this] { BitBtn1Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Buttons);

    const TTrknConfig &c = TrknConfig;
    // Position i here belongs to seValue[i], which stands in row i + 1 of the table page. The best
    // split time has no threshold and so no entry.
    const int values[]
        = {c.ValueGoodSplittime, c.ValueSmallMistake, c.ValueMistake, c.ValueBigMistake};
    for (size_t i = 0; i < seValue.size(); ++i)
        seValue[i]->SetValue(values[i]);
    const int widths[] = {c.AnimRouteWidth1, c.AnimRouteWidth2, c.AnimRouteWidth3,
        c.AnimRouteWidth4, c.AnimRouteWidth5};
    for (size_t i = 0; i < seWidth.size(); ++i)
        seWidth[i]->SetValue(widths[i]);
    // Position i is swatch i + 1: the five table colours first, then the five runners.
    const int32_t colours[] = {c.ColorBestSplittime, c.ColorGoodSplittime, c.ColorSmallMistake,
        c.ColorMistake, c.ColorBigMistake, c.AnimRouteColor1, c.AnimRouteColor2, c.AnimRouteColor3,
        c.AnimRouteColor4, c.AnimRouteColor5};
    for (size_t i = 0; i < FColours.size(); ++i) {
        // The settings hold signed numbers; the cast keeps the bits, and BitBtn1Click casts them
        // back the same way.
        FColours[i] = uint32_t(colours[i]);
        showSwatch(int(i) + 1);
    }
    seRefreshRate->SetValue(c.AnimRefreshRate);
    sePartialMoveBorder->SetValue(c.AnimPartialMoveBorder);
    // The setting is in seconds and the field in hundredths, so 0.25 shows as 25. Rounding has to
    // come before the cast: 0.29 * 100 is slightly below 29 in floating point, and a bare cast
    // would show 28.
    seChangeFocusDelay->SetValue(int(Round(c.AnimChangeFocusDelay * 100)));

    FormCreate();
}

// Lays out one grid row per loss grade. Row 0, the best split time, gets a colour but no
// threshold; rows 1 to 4 also get a per cent field, kept in seValue[row - 1].
void TFAnalOptions::buildTablePage()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, LangText("Barvy tabulky", "Table colors"));
    auto *grid = new QGridLayout(TabSheet1);
    const QString labels[] = {LangText("Nejlepší mezičas", "The best splittime"),
        LangText("Dobrý mezičas - méně než", "Good splittime - less than"),
        LangText("Malá chyba - více než", "Small mistake - more than"),
        LangText("Chyba - více než", "Mistake - more than"),
        LangText("Velká chyba - více než ", "Big mistake - more than")};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(labels[row], TabSheet1), row, 0);
        if (row > 0) {
            auto *edit = wholeSpin(TabSheet1, QStringLiteral("seValue%1").arg(row), 0, 10000);
            seValue[size_t(row) - 1] = edit;
            grid->addWidget(edit, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("%"), TabSheet1), row, 2);
        }
        // A constant made anew in each pass and captured by value, so every button keeps its own
        // number. Capturing a loop variable by reference would leave the handlers with a dangling
        // reference.
        const int swatch = row + 1;
        auto *button = new QPushButton(LangText("Barva", "Color"), TabSheet1);
        button->setObjectName(QStringLiteral("btColor%1").arg(swatch));
        connect(button, &QPushButton::clicked, this, [this, swatch] { ColorClick(swatch); });
        grid->addWidget(button, row, 3);
        auto *shape = new QFrame(TabSheet1);
        shape->setObjectName(QStringLiteral("Shape%1").arg(swatch));
        shape->setFixedSize(40, 20);
        // showSwatch changes nothing but the palette's window colour; a plain frame paints that
        // colour only when it fills its own background.
        shape->setAutoFillBackground(true);
        Shape[size_t(row)] = shape;
        grid->addWidget(shape, row, 4);
    }
    // The empty row below the last one takes the spare height, so the rows stay together at the
    // top.
    grid->setRowStretch(5, 1);
}

// Lays out the five runners under a heading row, so grid row n is runner n. Their swatches
// continue the numbering of the table page.
void TFAnalOptions::buildAnimationColoursPage()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, LangText("Barvy animací", "Animation colors"));
    auto *grid = new QGridLayout(TabSheet2);
    grid->addWidget(new QLabel(LangText("Šířka v pixelech", "Width in pixels"), TabSheet2), 0, 1);
    const QString labels[] = {LangText("První", "Firts"), LangText("Druhý", "Second"),
        LangText("Třetí", "Third"), LangText("Čtvrtý", "Fouth"), LangText("Pátý", "Fifth")};
    for (int n = 1; n <= 5; ++n) {
        grid->addWidget(new QLabel(labels[n - 1], TabSheet2), n, 0);
        auto *edit = wholeSpin(TabSheet2, QStringLiteral("seWidth%1").arg(n), 0, 100);
        seWidth[size_t(n) - 1] = edit;
        grid->addWidget(edit, n, 1);
        // Runner 3, for example, has swatch 8: its width is in seWidth[2], its frame in Shape[7]
        // and its colour in FColours[7].
        const int swatch = n + 5;
        auto *button = new QPushButton(LangText("Barva", "Color"), TabSheet2);
        button->setObjectName(QStringLiteral("btColor%1").arg(swatch));
        connect(button, &QPushButton::clicked, this, [this, swatch] { ColorClick(swatch); });
        grid->addWidget(button, n, 2);
        auto *shape = new QFrame(TabSheet2);
        shape->setObjectName(QStringLiteral("Shape%1").arg(swatch));
        shape->setFixedSize(40, 20);
        shape->setAutoFillBackground(true);
        Shape[size_t(swatch) - 1] = shape;
        grid->addWidget(shape, n, 3);
    }
    grid->setRowStretch(6, 1);
}

// Builds the map movement fields in two group boxes, one for each way of moving the map. The
// fields are placed on the boxes, while the form keeps pointers to them for loading and storing.
void TFAnalOptions::buildAnimationPage()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, LangText("Animace", "Animations"));
    auto *page = new QVBoxLayout(TabSheet3);

    auto *dynamic = new QGroupBox(LangText("Dynamický posun", "Dynamic move"), TabSheet3);
    auto *dynamicGrid = new QGridLayout(dynamic);
    dynamicGrid->addWidget(
        new QLabel(LangText("Posunout mapu každý X obrázek", "Move map every X picture"), dynamic),
        0, 0);
    // The lowest value is 1 where the other fields begin at 0, since the map moves once in every
    // so many pictures.
    seRefreshRate = wholeSpin(dynamic, QStringLiteral("seRefreshRate"), 1, 100);
    dynamicGrid->addWidget(seRefreshRate, 0, 1);
    page->addWidget(dynamic);

    auto *partial = new QGroupBox(LangText("Posun po částech", "Partial move"), TabSheet3);
    auto *partialGrid = new QGridLayout(partial);
    partialGrid->addWidget(new QLabel(LangText("Posun při dosažení X pixelů od okraje",
                                          "Move if animation reachs X pixels from border"),
                               partial),
        0, 0);
    sePartialMoveBorder = wholeSpin(partial, QStringLiteral("sePartialMoveBorder"), 0, 10000);
    partialGrid->addWidget(sePartialMoveBorder, 0, 1);
    // The value is kept in hundredths of a second, and the label says so.
    auto *delay = new QLabel(LangText("Zpoždění při změně výřezu", "Delay if slice is changed")
            + QStringLiteral(" [1/100 s]"),
        partial);
    delay->setObjectName(QStringLiteral("lbChangeFocusDelay"));
    partialGrid->addWidget(delay, 1, 0);
    seChangeFocusDelay = wholeSpin(partial, QStringLiteral("seChangeFocusDelay"), 0, 100000);
    partialGrid->addWidget(seChangeFocusDelay, 1, 1);
    page->addWidget(partial);
    page->addStretch(1);
}

void TFAnalOptions::OpenPage(int page)
{
    PageControl1->setCurrentWidget(page == 2 ? TabSheet2 : TabSheet1);
}

// Reads the working copy, so a colour just picked is returned before OK has stored it. A number
// outside 1..10 gives 0, which is also the value of black, so the caller cannot tell the two
// apart.
uint32_t TFAnalOptions::SwatchColour(int swatch) const
{
    if (swatch < 1 || swatch > int(FColours.size())) return 0;
    return FColours[size_t(swatch) - 1];
}

// Copies the stored colour to the frame. The number is not checked here: the constructor's loop
// and the test in ColorClick keep it within 1..10. FColours must be set before the call.
void TFAnalOptions::showSwatch(int swatch)
{
    QFrame *shape = Shape[size_t(swatch) - 1];
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, ColourFromBGR(FColours[size_t(swatch) - 1]));
    shape->setPalette(palette);
}

void TFAnalOptions::ColorClick(int swatch)
{
    if (swatch < 1 || swatch > int(FColours.size())) return;
    // The variable serves both ways: the colour dialog opens on the present colour and leaves the
    // new one here. On cancel neither FColours nor the frame changes.
    QColor chosen = ColourFromBGR(FColours[size_t(swatch) - 1]);
    if (!ChooseColour(chosen)) return;
    FColours[size_t(swatch) - 1] = bgrOfColour(chosen);
    showSwatch(swatch);
}

// Copies every field to TrknConfig and only then saves, so the settings file gets the complete
// set. The limits were already applied by the fields, and nothing is checked again here.
void TFAnalOptions::BitBtn1Click()
{
    TTrknConfig &c = TrknConfig;
    c.ValueGoodSplittime = seValue[0]->GetValue();
    c.ValueSmallMistake = seValue[1]->GetValue();
    c.ValueMistake = seValue[2]->GetValue();
    c.ValueBigMistake = seValue[3]->GetValue();
    // Pointers to the settings, in the same order as the values in the constructor. A setting
    // added or moved in one list must be added or moved in the other, or colours would change
    // places on the next OK.
    int32_t *colours[] = {&c.ColorBestSplittime, &c.ColorGoodSplittime, &c.ColorSmallMistake,
        &c.ColorMistake, &c.ColorBigMistake, &c.AnimRouteColor1, &c.AnimRouteColor2,
        &c.AnimRouteColor3, &c.AnimRouteColor4, &c.AnimRouteColor5};
    for (size_t i = 0; i < FColours.size(); ++i)
        *colours[i] = int32_t(FColours[i]);
    int32_t *widths[] = {&c.AnimRouteWidth1, &c.AnimRouteWidth2, &c.AnimRouteWidth3,
        &c.AnimRouteWidth4, &c.AnimRouteWidth5};
    for (size_t i = 0; i < seWidth.size(); ++i)
        *widths[i] = seWidth[i]->GetValue();
    c.AnimRefreshRate = seRefreshRate->GetValue();
    c.AnimPartialMoveBorder = sePartialMoveBorder->GetValue();
    // Back from hundredths to seconds, 25 giving 0.25. The divisor must stay a floating point
    // number, as a whole one would cut each part of a second off.
    c.AnimChangeFocusDelay = seChangeFocusDelay->GetValue() / 100.0;
    SaveProgramOptions();
}

// The page is chosen before exec, which does not return until the dialog is closed. The dialog
// lives on the stack, so nothing of it remains afterwards but the settings it stored.
bool ShowAnalysisOptions(int page)
{
    TFAnalOptions dialog(DialogParent());
    dialog.OpenPage(page);
    return dialog.exec() == QDialog::Accepted;
}
