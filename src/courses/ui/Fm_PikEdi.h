#pragma once
// The description editor ("IOF descriptions"): the controls of the current stage on the left,
// drawn as sheet rows six at a time, the symbols of the selected column on the right, eight to
// a row; the F panel edits column F's values and kind, the route panel the finish route.
//
// Both pickers paint into an off-screen bitmap one pixel per sheet unit and show it; the
// highlights of the selected cells are painted over it last, so moving one never redraws the
// rows. A scroll by one row paints only the new row, an edit only the edited row. The rules
// (symbol lists, the writes to a control and its stage copies) live in
// courses/DescriptionEditor.h.

#include "common/ui/KBXForms.h"
#include "courses/ControlRows.h"
#include "courses/DescriptionEditor.h"
#include "courses/ui/Fm_pikto.h"

#include <QtCore/QHash>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class Tfm_PikEdi;

// The pickers draw on their own bitmap, one pixel per unit.
class TPikEdiPicker : public TViewPikto
{
    Q_OBJECT
public:
    TPikEdiPicker(Tfm_PikEdi *form, int width, int height);

    static constexpr int Cell = 26; // rows (and symbol cells) lie this far apart
    static constexpr int VisibleRows = 6;

    void Init() override { }
    int GetNumPages() override { return 1; }
    void PaintRectMM(int, int, double, double, double, double, int, int) override { }

    QPainter *DescrCanvas() const override { return FPainter; }
    int DescrX(double x) const override;
    int DescrY(double y) const override;
    double DescrMMPerPixelX() const override { return 1; }
    double DescrMMPerPixelY() const override { return 1; }

    const QImage &Bitmap() const { return FBitmap; }
    // The first row shown (the scroll bar's position).
    int Top = 0;
    void PaintAll();
    // Shows the rows from `top` on; a step of one row paints only the row that comes in.
    void ScrollTo(int top);

protected:
    virtual void paintRow(int visibleRow) = 0;
    virtual void paintHighlight(QPainter &painter) = 0;
    void paintEvent(QPaintEvent *event) override;
    // Paints one visible row (0..5) of the bitmap.
    void paintVisibleRow(int visibleRow);

    Tfm_PikEdi *FForm;
    QImage FBitmap;
    QPainter *FPainter = nullptr;
};

// The control picker: the points of the current stage in number order, column A showing the
// position.
class TSeznKont : public TPikEdiPicker
{
    Q_OBJECT
public:
    explicit TSeznKont(Tfm_PikEdi *form);

    static constexpr int Box = 24;
    static constexpr double TextHeight = 16.8;

    TControlRows Rows;
    int RecordCount() const { return Rows.Count(); }
    // The selected row (record position, 0 none), column (3..8) and its description string.
    int SelRow = 0;
    int SelCol = 0;
    int SelString = 0;
    int32_t SelectedId() const { return Rows.Id(SelRow); }
    int SelectedNumber();

    void MouseDown(int x, int y);
    // Paints the row of that record position when it is visible.
    void RepaintRecord(int position);

protected:
    void paintRow(int visibleRow) override;
    void paintHighlight(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The symbol picker: the codes of one list, eight to a row.
class TSeznPikt : public TPikEdiPicker
{
    Q_OBJECT
public:
    explicit TSeznPikt(Tfm_PikEdi *form);

    static constexpr int PerRow = 8;
    // Two clicks closer than 3e-6 day assign.
    static constexpr double AssignIntervalMs = 3e-6 * 24 * 3600 * 1000;

    int List = 1; // the description string whose list is shown
    QStringList Codes;
    // The selected cell (row from 1 down the whole list, column 1..8) and its code.
    int SelRow = 0;
    int SelCol = 0;
    QString SelCode;
    qint64 LastClickMs = 0;
    bool Clicked = false;
    // Milliseconds of the clock the clicks are timed by; tests set their own.
    std::function<qint64()> Clock;

    // Shows list n, without a selection.
    void ShowList(int n, const QStringList &codes);
    void ClearSelection();
    // The code in (row, column), empty when there is none.
    QString CodeAt(int row, int col) const;
    void MouseDown(int x, int y);

protected:
    void paintRow(int visibleRow) override;
    void paintHighlight(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QHash<QString, QImage> FImages;
};

class Tfm_PikEdi : public TKBXForm
{
    Q_OBJECT
public:
    explicit Tfm_PikEdi(QWidget *parent = nullptr);

    void FormCreate();
    // Opens on control `number`: shown as the first row with its column D selected, unless it
    // is the first point of the stage (or there is none).
    void SelectControlNumber(int number);

    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void rgTypeFClick(int type);
    void Edit2Change(const QString &text);
    void Edit3Change(const QString &text);
    void rgRouteClick(int type);
    void meRouteChange(const QString &text);
    // Delete (key 46) clears the selected cell; false for other keys.
    bool FormKeyDown(int key);

    // Called by the control picker after a click chose a cell.
    void ControlCellSelected(bool columnChanged, bool rowChanged, bool otherFRow);
    void SetSelectedDescription(const QString &code);
    void LoadColumnFValues();
    void ApplyColumnFType(int type);
    void ShowSelectedRoute();
    int MaxSymbolTop() const;

    TSymbolLists SymbolLists;
    TSeznKont *SeznKont = nullptr;
    TSeznPikt *SeznPikt = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QScrollBar *ScrollBar2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QWidget *Panel1 = nullptr;
    QGroupBox *rgTypeF = nullptr;
    QButtonGroup *TypeFItems = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *rgRoute = nullptr;
    QButtonGroup *RouteItems = nullptr;
    QLineEdit *meRoute = nullptr;
    QLabel *lbLength = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int checkedTypeF() const;
    void setRouteCaption();
    bool FLoadingF = false;
    bool FLoadingRoute = false;
};

// The main window's "IOF descriptions" and the map's point menu: the editor, modal, opened on
// control `number` (below 2: at the top without a selection). The modal result.
int ShowDescriptionEditor(int number);
