#pragma once
// The description-sheet window: the rows of one or more IOF description sheets laid out on the
// program's printer pages, shown at a zoom, printed and exported as bitmaps. TViewPikto draws
// single rows on the paged view (the description editor's pickers draw on it too);
// TViewPiktoRep builds the rows of a sheet kind once, in Init, and paints the rows that meet the
// painted area.

#include "common/ui/View_con.h"
#include "courses/DescriptionSheet.h"

#include <QtCore/QStringList>

class TViewPikto : public TViewControl, public TDescrSurface
{
    Q_OBJECT
public:
    explicit TViewPikto(QWidget *owner);

    void SetZoom(double zoom) override;
    void Init() override;

    // Rows first..last of `rows` (sheet mm (x, y) at the top-left corner in MapMode).
    void DrawRows(const TPikRows &rows, int first, int last, double y, double x);

    QPainter *DescrCanvas() const override { return Canvas(); }
    int DescrX(double x) const override { return MMToX(x); }
    int DescrY(double y) const override { return MMToY(y); }
    double DescrMMPerPixelX() const override;
    double DescrMMPerPixelY() const override;

    TDescrSheetPainter Sheet;
    int Kind = -1; // TDescrSheetKind
};

class TViewPiktoRep : public TViewPikto
{
    Q_OBJECT
public:
    using TViewPikto::TViewPikto;

    void SetZoom(double zoom) override;
    void Init() override;
    int GetNumPages() override;
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;

    // The first and last row of the pages and area painted.
    int FirstPaintedRow(int firstPage, double y0, int outerFirst) const;
    int LastPaintedRow(int lastPage, double y1, int outerLast) const;

    TPikRows Rows;
    // The print list of kind 9 and the one-for-class flag, set before CreateView.
    QStringList Items;
    bool OneForClass = true;
};

// Exports the pages as bitmap files.
class TbtExportBmp : public TViewButton
{
    Q_OBJECT
public:
    explicit TbtExportBmp(Tfm_view *window);
    void ButtonClick() override;
};

class Tfm_pikto : public Tfm_view
{
    Q_OBJECT
public:
    // The view lays out DescrSheetKind; items and the flag serve the print list.
    Tfm_pikto(QWidget *owner, const QStringList &items, bool oneForClass);
    TViewPiktoRep *Repo() const { return ViewRepo; }

    TbtExportBmp *btExportBmp = nullptr;

private:
    TViewPiktoRep *ViewRepo = nullptr;
};

// Opens a new description-sheet window of the kind (TDescrSheetKind); `items` is the print list
// of kind 9. The window, shown.
Tfm_pikto *ShowDescriptionSheets(int kind, const QStringList &items, bool oneForClass);
