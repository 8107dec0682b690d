#pragma once
// The map print dialog: where the maps of a print list go (printer, plotter, BMP or DXF file),
// at which scale, on how many sheets and with which overlaps, with a small picture of the sheets
// over the print window. Its controls write the event settings as they change (also when the
// dialog is then cancelled); only the output choice waits for OK.
//
// PrintMapList is the entry point of the print selection: the dialog, then the run.

#include "common/ui/KBXForms.h"
#include "maps/MapPrint.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class TPrinterSheets;

// The rgOutput items.
enum TMapOutputChoice : int {
    moPrinter = 0,
    moPlotter = 1,
    moBmp = 2,
    moDxf = 3,
};
// The print output kind of an rgOutput item (3 printer, 1 plotter, 4 BMP, 2 DXF).
int OutputKindOfChoice(int choice);

// The sheets over the print window, 100 x 100 pixels.
class TSheetPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TSheetPreview(QWidget *parent = nullptr);
    TRealRect Window;
    TSheetLayout Layout;
    bool HasTemplate = false;
    bool TemplateGrey = false; // the template will be printed
    TRealRect Template;
    bool Printer = true;
    double Zoom = 1;
    double PageWidth = 210;
    double PageHeight = 297;
    double OverlapX = 0;
    double OverlapY = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TTiskMapDlg : public TKBXForm
{
    Q_OBJECT
public:
    TTiskMapDlg(int entries, bool wizard, QWidget *parent = nullptr);

    QGroupBox *rgOutput;
    QButtonGroup *rgOutputButtons;
    QLabel *lbZoom;
    QLineEdit *meZoom;
    QLabel *lbScale;
    QComboBox *cbScale;
    QPushButton *btMapSize;
    QPushButton *btPaperSize;
    QGroupBox *gbOverLaps;
    QLabel *lbHorOverlap;
    QSpinBox *seOverX;
    QLabel *lbVertOverlap;
    QSpinBox *seOverY;
    QGroupBox *gbDpi;
    QLabel *lbDpi;
    QLineEdit *meDpi;
    QLabel *lbSizeOfBMP;
    QLabel *lbSizeBMP;
    QCheckBox *chbPrintMap;
    QCheckBox *chbOnePage;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    TSheetPreview *Bevel2;

    double Zoom() const { return zoom; }
    int Columns() const { return preview().Layout.Columns; }
    int Rows() const { return preview().Layout.Rows; }
    int Output() const;
    int Dpi() const;

    void cbScaleChange();
    void seOverXChange();
    void seOverYChange();
    void meDpiChange();
    void chbPrintMapClick();
    void rgOutputClick();
    void btMapSizeClick();
    void btPaperSizeClick();
    // Recomputes the layout, the enabling and the BMP size estimate, and repaints.
    void FormPaint();

private:
    const TSheetPreview &preview() const { return *Bevel2; }
    void showZoom();

    double zoom = 1;
    double paperWidth = 210;
    double paperHeight = 297;
    bool setting = false;
};

struct TMapPrintChoice
{
    int Output = moPrinter;
    double Zoom = 1;
    int Columns = 1;
    int Rows = 1;
    int Dpi = 150;
    bool PrintTemplate = false;
    bool OneSheet = false;
};

// The dialog, modal; true when confirmed, with the choice. The output choice is remembered for
// the next dialog.
bool ShowMapPrintDialog(
    int entries, bool wizard, TMapPrintChoice &choice, QWidget *parent = nullptr);

// The dialog and the run of the print list; false when cancelled or nothing was put out.
bool PrintMapList(const QStringList &entries, bool wizard = false, QWidget *parent = nullptr);
// The run of the print list with a choice made before (kept by the print selection).
bool PrintMapListWith(const QStringList &entries, const TMapPrintChoice &choice);

// Tests: the printer a run prints on (nullptr: the program's printer), and the page-range
// dialog (from and to hold the offered range on the way in; false: cancelled).
void SetMapPrinterFactory(std::function<std::unique_ptr<TPrinterSheets>()> factory);
void SetMapPageDialog(std::function<bool(QPrinter &printer, int &from, int &to)> dialog);
