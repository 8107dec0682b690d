/*
 * Asks for the output and layout of a map print, previews the sheets and starts the print run.
 * Edits in the dialog go straight into the print settings, and FormPaint then recomputes the sheet
 * layout from them, refreshes the preview and decides which controls are usable. PrintMapList
 * shows the dialog and passes its answer to PrintMapListWith, which can also be called alone with
 * an earlier answer. For a printer that function asks for the page range first, then gives
 * everything to PrintItemList.
 */
#include "maps/ui/TiskMapDlg.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/SystemDialogs.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "maps/ui/PrintAbort.h"
#include "maps/ui/PrinterSheets.h"

#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The output last confirmed with OK, preselected the next time the dialog opens; it lasts as long
// as the program runs.
int rememberedOutput = moPrinter;
// Both hooks may be empty; the standard printer and the standard page dialog are used then.
std::function<std::unique_ptr<TPrinterSheets>()> printerFactory;
std::function<bool(QPrinter &, int &, int &)> pageDialog;

bool stageHasTemplate()
{
    // Stages count from 1; the bound keeps a stage outside 1 to MaxStages from indexing past the
    // names.
    const QString &file = EventSettingsBuf.MapFileName[qBound(1, int(CurrentStage), MaxStages)];
    return !file.isEmpty() && MyFileExists(file);
}

// The template's extent on the sheet; false without a picture.
bool templateExtent(TRealRect &rect)
{
    TPrintTemplate picture;
    if (!CurrentPrintTemplate(picture) || picture.Picture.isNull()) return false;
    // The corner is the lower left one and y grows upwards. A picture of 1000 x 500 pixels at 0.1
    // mm with its corner at 10, 20 reaches to right 110 and top 70.
    rect.Left = picture.CornerX;
    rect.Bottom = picture.CornerY;
    rect.Right = picture.CornerX + picture.Picture.width() * picture.MmPerPixel;
    rect.Top = picture.CornerY + picture.Picture.height() * picture.MmPerPixel;
    return true;
}

bool showPageDialog(QPrinter &printer, int &from, int &to)
{
    if (pageDialog) return pageDialog(printer, from, to);
    return ChoosePrinterAndPages(printer, from, to);
}

} // namespace

// Translates the dialog's output into the number kept in the event settings and given to the print
// run. The two orders differ, so a choice must not be stored directly. Anything unknown counts as
// the printer, 3, the value PrintMapListWith tests for.
int OutputKindOfChoice(int choice)
{
    switch (choice) {
    case moPlotter:
        return 1;
    case moBmp:
        return 4;
    case moDxf:
        return 2;
    default:
        return 3;
    }
}

// ---- Preview

TSheetPreview::TSheetPreview(QWidget *parent) : QWidget(parent)
{
    // The square of 100 pixels with a margin of 17 on every side.
    setFixedSize(134, 134);
}

// Draws only from the fields FormPaint has filled and computes no layout itself. The bounds are
// scaled into 80 pixels, leaving 10 free inside each edge of the white square.
void TSheetPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(17, 17, 100, 100), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(17, 17, 100, 100));
    const TRealRect &u = Layout.Bounds;
    const double uw = u.Right - u.Left;
    const double uh = u.Top - u.Bottom;
    // Before the first layout, or for an empty one, there is nothing to scale by; the negated test
    // also stops on NaN.
    if (!(uw > 0 && uh > 0)) return;
    // One scale serves both directions to keep the proportions. Bounds of 400 x 200 give kx 0.2
    // and ky 0.4, so k is 0.2; the height takes 40 of the 80 pixels and offY moves it down by 20.
    const double kx = 80 / uw;
    const double ky = 80 / uh;
    const double k = std::min(kx, ky);
    // The smaller side is centred in the square.
    const double offX = kx > ky ? (1 - ky / kx) * 80 / 2 : 0;
    const double offY = ky > kx ? (1 - kx / ky) * 80 / 2 : 0;
    // The left edge of the bounds falls on 10 + 17 = 27 plus the offset. In py the difference is
    // turned round, because y grows upwards in the layout and downwards on the screen.
    auto px = [&](double x) { return int(offX) + RoundEven((x - u.Left) * k) + 10 + 17; };
    auto py = [&](double y) { return int(offY) + RoundEven((u.Top - y) * k) + 10 + 17; };
    auto box = [&](const TRealRect &r) {
        return QRect(QPoint(px(r.Left), py(r.Top)), QPoint(px(r.Right), py(r.Bottom)));
    };
    // Darker grey means the template will be printed, lighter that it only lies there.
    if (HasTemplate) {
        const QColor grey = TemplateGrey ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
        p.fillRect(box(Template), grey);
    }
    if (Printer) {
        // The paper size is divided by the zoom to get the area a sheet covers: 200 mm of paper at
        // zoom 2 covers 100 mm, or 20 pixels at k 0.2. An overlap of 20 mm takes 2 pixels off, so
        // the next sheet starts 18 further on.
        const int w = RoundEven(PageWidth / Zoom * k);
        const int h = RoundEven(PageHeight / Zoom * k);
        const int stepX = w - RoundEven(OverlapX / Zoom * k);
        const int stepY = h - RoundEven(OverlapY / Zoom * k);
        // Each sheet is drawn with its upper left corner cut off, a third of the shorter side, so
        // that overlapping sheets can be told apart.
        const int ear = std::min(w, h) / 3;
        const int x0 = px(Layout.Sheets.Left);
        const int y0 = py(Layout.Sheets.Top);
        // Only the sheets that reach into the square are drawn: a huge window has millions of
        // them, and sheets less than a pixel apart all fall on the first one's place.
        const auto visible = [](int count, int start, int step) {
            if (step <= 0) return 1;
            // 117 is the far edge of the white square (17 + 100). From 27 in steps of 18 at most
            // (117 - 27) / 18 + 1 = 6 sheets are drawn, and at least one even when the start lies
            // beyond the edge.
            return int(std::min<qint64>(count, std::max<qint64>(1, (117 - start) / step + 1)));
        };
        const int columns = visible(Layout.Columns, x0, stepX);
        const int rows = visible(Layout.Rows, y0, stepY);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int x = x0 + c * stepX;
                const int y = y0 + r * stepY;
                const QPolygon page({QPoint(x + ear, y), QPoint(x + w, y), QPoint(x + w, y + h),
                    QPoint(x, y + h), QPoint(x, y + ear), QPoint(x + ear, y)});
                p.drawPolyline(page);
                p.drawLine(x, y + ear, x + ear, y);
            }
        }
    }
    // Drawn last, so the print window's frame stays visible over the template and the sheets.
    p.setPen(Qt::red);
    p.drawRect(box(Window));
    p.setPen(Qt::black);
}

// ---- The dialog

TTiskMapDlg::TTiskMapDlg(int entries, bool wizard, QWidget *parent)
    : TKBXForm(parent), rgOutput(new QGroupBox(this)), rgOutputButtons(new QButtonGroup(this)),
      lbZoom(new QLabel(this)), meZoom(new QLineEdit(this)), lbScale(new QLabel(this)),
      cbScale(new QComboBox(this)), btMapSize(new QPushButton(this)),
      btPaperSize(new QPushButton(this)), gbOverLaps(new QGroupBox(this)),
      lbHorOverlap(new QLabel(gbOverLaps)), seOverX(new QSpinBox(gbOverLaps)),
      lbVertOverlap(new QLabel(gbOverLaps)), seOverY(new QSpinBox(gbOverLaps)),
      gbDpi(new QGroupBox(this)), lbDpi(new QLabel(gbDpi)), meDpi(new QLineEdit(gbDpi)),
      lbSizeOfBMP(new QLabel(gbDpi)), lbSizeBMP(new QLabel(gbDpi)),
      chbPrintMap(new QCheckBox(this)), chbOnePage(new QCheckBox(this)),
      OKBtn(new QPushButton(this)), CancelBtn(new QPushButton(this)),
      Bevel2(new TSheetPreview(this))
{
    setObjectName(QStringLiteral("TiskMapDlg"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    rgOutput->setObjectName(QStringLiteral("rgOutput"));
    meZoom->setObjectName(QStringLiteral("meZoom"));
    cbScale->setObjectName(QStringLiteral("cbScale"));
    btMapSize->setObjectName(QStringLiteral("btMapSize"));
    btPaperSize->setObjectName(QStringLiteral("btPaperSize"));
    seOverX->setObjectName(QStringLiteral("seOverX"));
    seOverY->setObjectName(QStringLiteral("seOverY"));
    meDpi->setObjectName(QStringLiteral("meDpi"));
    lbSizeBMP->setObjectName(QStringLiteral("lbSizeBMP"));
    chbPrintMap->setObjectName(QStringLiteral("chbPrintMap"));
    chbOnePage->setObjectName(QStringLiteral("chbOnePage"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpContext = 432;

    setWindowTitle(LangText("Tisk", "Print"));
    rgOutput->setTitle(LangText("Výstup", "Output"));
    // The position in this list becomes the button's id, and Output() hands that id out to be
    // compared with moPrinter, moPlotter, moBmp and moDxf. The order must keep matching those
    // constants.
    const QStringList outputs = {LangText("Tiskárna (Windows plotr)", "Printer or Windows plotter"),
        LangText("Plotr (interní ovladač)", "Plotter (internal driver)"),
        LangText("Soubor BMP", "BMP file"), LangText("Soubor DXF", "DXF file")};
    auto *radios = new QVBoxLayout(rgOutput);
    for (int i = 0; i < outputs.size(); ++i) {
        auto *button = new QRadioButton(outputs[i], rgOutput);
        button->setObjectName(QStringLiteral("rbOutput%1").arg(i));
        rgOutputButtons->addButton(button, i);
        radios->addWidget(button);
    }
    lbZoom->setText(LangText("Lupa", "Zoom"));
    lbScale->setText(LangText("Měřítko", "Scale"));
    // Must come before setValidator and setEditText, which need the combo box's line edit.
    cbScale->setEditable(true);
    cbScale->addItems(
        {"1000", "2000", "5000", "7500", "10000", "15000", "20000", "25000", "30000", "50000"});
    cbScale->setValidator(new QIntValidator(0, 9999999, cbScale));
    btMapSize->setText(LangText("Celou mapu", "To bitmap size"));
    btPaperSize->setText(LangText("Celý papír", "To paper size"));
    gbOverLaps->setTitle(LangText("Překryvy", "Overlaps"));
    lbHorOverlap->setText(LangText("Vodorovný překryv", "Horizontal overlap"));
    lbVertOverlap->setText(LangText("Svislý překryv", "Vertical overlap"));
    for (QSpinBox *spin : {seOverX, seOverY}) {
        spin->setRange(0, 200);
        spin->setSuffix(QStringLiteral(" mm"));
    }
    gbDpi->setTitle(LangText("DPI pro BMP soubor", "DPI for BMP file"));
    lbDpi->setText(QStringLiteral("DPI"));
    meDpi->setValidator(new QIntValidator(0, 999, meDpi));
    meDpi->setMaxLength(3);
    lbSizeOfBMP->setText(LangText("Velikost BMP souboru", "Size of BMP file"));
    chbPrintMap->setText(LangText("Tisk mapy", "Print template"));
    chbOnePage->setText(LangText("Vše najednou", "All items to one sheet"));
    // With a single entry there is nothing to combine.
    chbOnePage->setEnabled(entries > 1);
    // As a wizard step the dialog behaves the same; only the captions differ, and Back is still a
    // plain reject.
    if (wizard) {
        OKBtn->setText(LangText("Dokončit", "Finish"));
        CancelBtn->setText(QStringLiteral("<< ") + LangText("Zpět", "Back"));
    } else {
        OKBtn->setText(QStringLiteral("OK"));
        CancelBtn->setText(LangText("Storno", "Cancel"));
    }
    OKBtn->setDefault(true);

    auto *zoomRow = new QGridLayout;
    zoomRow->addWidget(lbZoom, 0, 0);
    zoomRow->addWidget(meZoom, 0, 1);
    zoomRow->addWidget(lbScale, 1, 0);
    zoomRow->addWidget(cbScale, 1, 1);
    zoomRow->addWidget(btMapSize, 2, 0);
    zoomRow->addWidget(btPaperSize, 2, 1);
    auto *overlaps = new QGridLayout(gbOverLaps);
    overlaps->addWidget(lbHorOverlap, 0, 0);
    overlaps->addWidget(seOverX, 0, 1);
    overlaps->addWidget(lbVertOverlap, 1, 0);
    overlaps->addWidget(seOverY, 1, 1);
    auto *dpi = new QGridLayout(gbDpi);
    dpi->addWidget(lbDpi, 0, 0);
    dpi->addWidget(meDpi, 0, 1);
    dpi->addWidget(lbSizeOfBMP, 1, 0);
    dpi->addWidget(lbSizeBMP, 1, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(Bevel2);
    left->addWidget(rgOutput);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(zoomRow);
    right->addWidget(gbOverLaps);
    right->addWidget(gbDpi);
    right->addWidget(chbPrintMap);
    right->addWidget(chbOnePage);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    FormCreate();

    // While this is set, the handlers of scale, overlaps and DPI return at once, so filling the
    // fields from the settings can't write anything back into them.
    setting = true;
    GetpPrinterSizeMM(paperWidth, paperHeight);
    zoom = PrintZoomSetting();
    seOverX->setValue(SheetOverlapX());
    seOverY->setValue(SheetOverlapY());
    meDpi->setText(QString::number(BitmapDpiSetting()));
    const bool hasTemplate = stageHasTemplate();
    // A stored wish to print the template counts only while the stage's file exists; the setting
    // itself isn't changed here.
    chbPrintMap->setChecked(PrintTemplateSetting() && hasTemplate);
    btMapSize->setEnabled(hasTemplate);
    // The zoom is only shown; it is changed through the scale.
    meZoom->setEnabled(false);
    cbScale->setEnabled(true);
    showZoom();
    cbScale->setEditText(QString::number(ScaleForZoom(StageMapScale(), zoom)));
    rgOutputButtons->button(qBound(0, rememberedOutput, 3))->setChecked(true);
    setting = false;

    connect(cbScale, &QComboBox::editTextChanged, this, [this] { cbScaleChange(); });
    connect(seOverX, &QSpinBox::valueChanged, this, [this] { seOverXChange(); });
    connect(seOverY, &QSpinBox::valueChanged, this, [this] { seOverYChange(); });
    connect(meDpi, &QLineEdit::textChanged, this, [this] { meDpiChange(); });
    connect(chbPrintMap, &QCheckBox::clicked, this, [this] { chbPrintMapClick(); });
    connect(rgOutputButtons, &QButtonGroup::idClicked, this, [this] { rgOutputClick(); });
    connect(btMapSize, &QPushButton::clicked, this, [this] { btMapSizeClick(); });
    connect(btPaperSize, &QPushButton::clicked, this, [this] { btPaperSizeClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The first pass fills the preview and sets the enabled states, so it has to follow the
    // loading of zoom, paper size and output above.
    FormPaint();
}

// Without a checked button checkedId is -1, which becomes 0, the first item.
int TTiskMapDlg::Output() const
{
    return std::max(0, rgOutputButtons->checkedId());
}

// An empty field gives 0, for which FormPaint shows no file size.
int TTiskMapDlg::Dpi() const
{
    return meDpi->text().trimmed().toInt();
}

void TTiskMapDlg::showZoom()
{
    meZoom->setText(RealToStrF(5, 2, zoom));
}

// Takes over the zoom for the typed scale. When ZoomForScale refuses the number, the last good
// zoom stays both here and in the settings, so a half-typed scale does no harm to the layout.
void TTiskMapDlg::cbScaleChange()
{
    if (setting) return;
    double z = 0;
    if (ZoomForScale(StageMapScale(), cbScale->currentText().trimmed().toInt(), z)) {
        zoom = z;
        SetPrintZoomSetting(z);
        showZoom();
    }
    FormPaint();
}

void TTiskMapDlg::seOverXChange()
{
    if (setting) return;
    // Both overlaps are set in one call, so the other one is passed through from the settings
    // unchanged.
    SetSheetOverlaps(seOverX->value(), SheetOverlapY());
    FormPaint();
}

void TTiskMapDlg::seOverYChange()
{
    if (setting) return;
    SetSheetOverlaps(SheetOverlapX(), seOverY->value());
    FormPaint();
}

void TTiskMapDlg::meDpiChange()
{
    if (setting) return;
    // Stored before FormPaint, which computes the bitmap's size from the setting and not from the
    // field.
    SetBitmapDpiSetting(Dpi());
    FormPaint();
}

void TTiskMapDlg::chbPrintMapClick()
{
    SetPrintTemplateSetting(chbPrintMap->isChecked());
    FormPaint();
}

void TTiskMapDlg::rgOutputClick()
{
    FormPaint();
}

// Makes the print window exactly as large as the template picture; without a readable picture only
// the display is refreshed.
void TTiskMapDlg::btMapSizeClick()
{
    TRealRect extent;
    if (templateExtent(extent)) {
        SetTemplateRectSetting(extent);
        EventSettingsBuf.PrintWindowRect = extent;
    }
    FormPaint();
}

// Stretches the print window over the sheets it already needs. The first FormPaint brings the
// layout up to date, and the rectangle is copied because the second one computes a new layout from
// the changed window.
void TTiskMapDlg::btPaperSizeClick()
{
    FormPaint();
    TRealRect sheets = preview().Layout.Sheets;
    // Pulls every edge in by 1: sheets from 0 to 210 give a window from 1 to 209. Top goes down
    // and bottom up, as top is the larger value.
    sheets.Left += 1;
    sheets.Right -= 1;
    sheets.Top -= 1;
    sheets.Bottom += 1;
    EventSettingsBuf.PrintWindowRect = sheets;
    FormPaint();
}

// The common last step of every handler. It reads window, overlaps and DPI from the settings, so a
// handler must store its change before calling it.
void TTiskMapDlg::FormPaint()
{
    const TRealRect &window = EventSettingsBuf.PrintWindowRect;
    TRealRect extent;
    const bool hasTemplate = stageHasTemplate() && templateExtent(extent);
    const int output = Output();
    const bool printer = output == moPrinter;
    const bool bmp = output == moBmp;
    TSheetPreview &p = *Bevel2;
    p.Window = window;
    p.HasTemplate = hasTemplate;
    p.Template = extent;
    p.TemplateGrey = chbPrintMap->isChecked() && (printer || bmp);
    p.Printer = printer;
    p.Zoom = zoom;
    p.PageWidth = paperWidth;
    p.PageHeight = paperHeight;
    p.OverlapX = SheetOverlapX();
    p.OverlapY = SheetOverlapY();
    // Without a template the layout gets a null pointer, and paintEvent leaves the unused extent
    // alone because HasTemplate is false.
    p.Layout = ComputeSheetLayout(window, hasTemplate ? &extent : nullptr, zoom, paperWidth,
        paperHeight, p.OverlapX, p.OverlapY);

    // An overlap matters only between neighbouring sheets: 3 columns in 1 row enable the
    // horizontal field and leave the vertical one disabled.
    const bool across = printer && p.Layout.Columns >= 2;
    const bool down = printer && p.Layout.Rows >= 2;
    seOverX->setEnabled(across);
    lbHorOverlap->setEnabled(across);
    seOverY->setEnabled(down);
    lbVertOverlap->setEnabled(down);
    gbDpi->setEnabled(bmp);
    lbDpi->setEnabled(bmp);
    lbSizeOfBMP->setEnabled(bmp);
    meDpi->setReadOnly(!bmp);
    // ShowMapPrintDialog reads this enabled state together with the tick, so it affects the print
    // and not just the look.
    chbPrintMap->setEnabled((printer || bmp) && stageHasTemplate());
    btPaperSize->setEnabled(printer);
    cbScale->setEnabled(output != moPlotter);

    const int dpi = BitmapDpiSetting();
    if (bmp && dpi != 0) {
        // Asked once, when a bitmap size is first shown, and kept for the rest of the program's
        // run.
        static const int bits = OutputBitmapBitCount();
        lbSizeBMP->setText(
            QString::number(BitmapSizeKB(window, zoom, dpi, bits)) + QStringLiteral(" kB"));
    } else {
        lbSizeBMP->clear();
    }
    Bevel2->update();
}

// ---- Entry points

bool ShowMapPrintDialog(int entries, bool wizard, TMapPrintChoice &choice, QWidget *parent)
{
    TTiskMapDlg dialog(entries, wizard, parent);
    // A cancel leaves the caller's choice, the event's output kind and the remembered output as
    // they were. Settings edited in the dialog were stored at once and stay.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FormPaint();
    choice.Output = dialog.Output();
    EventSettingsBuf.PrintOutputKind = int16_t(OutputKindOfChoice(choice.Output));
    rememberedOutput = choice.Output;
    choice.Zoom = dialog.Zoom();
    choice.Columns = dialog.Columns();
    choice.Rows = dialog.Rows();
    choice.Dpi = dialog.Dpi();
    // A tick on a disabled box doesn't count: a template ticked for the printer stays ticked after
    // switching to DXF but isn't printed.
    choice.PrintTemplate = dialog.chbPrintMap->isChecked() && dialog.chbPrintMap->isEnabled();
    choice.OneSheet = dialog.chbOnePage->isChecked() && dialog.chbOnePage->isEnabled();
    return true;
}

bool PrintMapList(const QStringList &entries, bool wizard, QWidget *parent)
{
    // A run is going (the abort dialog lets events through): no second one.
    if (MapPrintBusy() || entries.isEmpty()) return false;
    TMapPrintChoice choice;
    if (!ShowMapPrintDialog(int(entries.size()), wizard, choice, parent)) return false;
    return PrintMapListWith(entries, choice);
}

bool PrintMapListWith(const QStringList &entries, const TMapPrintChoice &choice)
{
    // Tested again here, because this function is also called without PrintMapList and because a
    // modal dialog may have run since the first test.
    if (MapPrintBusy() || entries.isEmpty()) return false;
    InstallPrintAbortDialog();
    TMapPrintOptions options;
    options.Columns = choice.Columns;
    options.Rows = choice.Rows;
    options.OneSheet = choice.OneSheet;
    options.PrintTemplate = choice.PrintTemplate;
    options.OutputKind = OutputKindOfChoice(choice.Output);
    options.Dpi = choice.Dpi;
    options.Zoom = choice.Zoom;
    // Owns the printer until PrintItemList has returned; the options and the abort function hold
    // only plain pointers into it.
    std::unique_ptr<TPrinterSheets> printer;
    if (options.OutputKind == 3) {
        printer = printerFactory ? printerFactory() : std::make_unique<TPrinterSheets>();
        int from = 1;
        // The range offered covers all sheets of one layout: 3 columns by 2 rows give 1 to 6.
        // Cancelling the page dialog ends here, before anything is printed.
        int to = std::max(1, choice.Columns * choice.Rows);
        if (!showPageDialog(printer->Printer(), from, to)) return false;
        options.Range.SheetFrom = from;
        options.Range.SheetTo = to;
        options.Printer = printer.get();
        QPrinter *job = &printer->Printer();
        options.AbortPrinterJob = [job] {
            // A PDF document keeps the pages finished so far; a printer's open job goes.
            if (job->outputFormat() == QPrinter::NativeFormat) job->abort();
        };
    }
    return PrintItemList(entries, options);
}

// An empty function brings back the standard printer; the factory is called anew for each print
// run.
void SetMapPrinterFactory(std::function<std::unique_ptr<TPrinterSheets>()> factory)
{
    printerFactory = std::move(factory);
}

// Takes the place of ChoosePrinterAndPages; returning false cancels the print, and the range it
// leaves in `from` and `to` is the one printed.
void SetMapPageDialog(std::function<bool(QPrinter &printer, int &from, int &to)> dialog)
{
    pageDialog = std::move(dialog);
}
