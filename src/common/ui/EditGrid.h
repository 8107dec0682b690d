#pragma once
// The editable grid under every table editor of the program. It keeps no cell data: a
// descendant gives the text of each cell the grid paints (GetCellText) and takes each value the
// user has typed when the user leaves the cell (SetCellText). Rows are virtual, so a grid of
// 25,000 rows costs no more than the screenful it shows. The rules themselves (key filter,
// pending edit, searches, travel) live in app/EditGrid.h.
//
// Cells are addressed as the whole grid: column 0 and row 0 are the fixed column and row (the
// item view's headers), data cells start at (1, 1).
//
// A descendant sets its columns and options in its constructor and ends it with FillGrid():
// no constructor can reach the overrides of the class still being built. Its column widths are
// kept per grid class by the window's base form (TKBXForm): GridClassName is the class name of
// the descendant's Q_OBJECT, or its own override.
//
// A pending edit is written when the user leaves the cell, when a row is inserted, and when the
// grid is hidden (its window closes). It is written to the row number it was typed in, so a
// descendant commits explicitly before it saves and before it lists its rows anew.

#include "common/EditGrid.h"
#include "common/ui/KBXForms.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableView>

class QComboBox;
class QLineEdit;
class QPainter;
class TEditGridModel;
class TGridInplaceEdit;

class TMyEditGrid : public QTableView, public TColumnWidthGrid
{
    Q_OBJECT
public:
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;

    explicit TMyEditGrid(QWidget *parent = nullptr);
    ~TMyEditGrid() override;

    // The operations of descendants, in the order of their slots.
    // Adds a row when rows may be inserted and the current row is valid.
    virtual void InsertRow();
    // Deletes the current row after the question, when rows may be deleted.
    virtual void DeleteRow();
    virtual void GetCellText(int col, int row, QString &text) = 0;
    // An empty text from a button or drawn cell means the cell was clicked.
    virtual void SetCellText(int col, int row, const QString &text) = 0;
    // Called after a cell has been selected.
    virtual void MyCanISelectCell(int col, int row, int topRow);
    // Creates the data of the row just appended (the current row).
    virtual void AddRowData() = 0;
    // Deletes the data of the current row.
    virtual void DeleteRowData() = 0;
    // Whether the current row's cell in `col` may be left as it is.
    virtual bool IsCellValid(int col) = 0;
    virtual void FillGrid();
    // Every key pressed in the grid or its editor; setting `key` to 0 swallows it.
    virtual void GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    virtual void ToggleCheckCell(int col, int row, const QRect &rect);
    // What a column expects, shown as the hint of its heading, its cells and its editor; empty
    // for none.
    virtual QString ColHint(int col);

    void CommitEdit();
    bool ValidateRow();
    // Reloads the in-place editor from the current cell.
    void UpdateInplaceEditor();
    void SelectCellAt(int col, int row);
    // The next row, after the last hit (or from the top), whose cell in `col` equals `text`.
    bool FindInColumn(int col, const QString &text, bool fromTop);
    // The next row, after the last hit (or from the top), with a cell containing `text`.
    bool FindText(const QString &text, bool fromTop);
    void RepaintCell(int col, int row);
    void RepaintRow(int row);
    // For descendants drawing their own cells on Canvas().
    void DrawCheckMark(int col, const QRect &rect, bool checked);
    void DrawCellText(const QString &text);

    int ColCount() const;
    void SetColCount(int count);
    // Never below one data row.
    int RowCount() const;
    void SetRowCount(int count);
    int Col() const;
    int Row() const;
    // Selections through the same rules as the user's.
    void SetCol(int col);
    void SetRow(int row);
    int TopRow() const;
    void SetTopRow(int row);
    // Data rows fully shown.
    int VisibleRowCount() const;
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Sets the width of every column but the fixed one.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return FRowHeight; }
    void SetDefaultRowHeight(int height);
    // A cell's place in the grid's own coordinates; empty when it is not shown.
    QRect CellRect(int col, int row) const;
    QString CellText(int col, int row);

    TEditColKind ColKind(int col) const { return FColumns.Kind(col); }
    void SetColKind(int col, TEditColKind kind);
    int ColMaxLength(int col) const { return FColumns.MaxLength(col); }
    void SetColMaxLength(int col, int length) { FColumns.SetMaxLength(col, length); }
    bool ColEditable(int col) const { return FColumns.Editable(col); }
    void SetColEditable(int col, bool editable);
    // The texts a column of a fixed choice shows (the entry types): the column is never too
    // narrow for any of them beside its button.
    void SetColTexts(int col, const QStringList &texts);

    // roInsertRows, roDeleteRows.
    uint8_t RowOptions = 0;
    // True while the grid itself hands a value to SetCellText.
    bool Busy() const { return FBusy; }
    int LastKey() const { return FLastKey; }
    int LastFindRow() const { return FLastFindRow; }
    const QString &LastFindText() const { return FLastFindText; }
    // Replaces the text colour of every cell when valid.
    QColor TextColor;
    // Where a picker opened by the last button-cell click goes (screen coordinates).
    QPoint PopupPos() const { return FPopupPos; }

    // A combo box of the window that stands over combo-box cells while one is selected.
    QComboBox *ComboBox = nullptr;
    int ComboOffsetX = 0;
    int ComboOffsetY = 0;

    TRowKeyList SortedList;
    QStringList PlainList;
    QPixmap Bitmap1;
    QPixmap Bitmap2;

    // While a cell is drawn: the painter, and the cell's place, column and row.
    QPainter *Canvas() const { return FCanvas; }
    QRect DrawRect() const { return FDrawRect; }
    int DrawCol() const { return FDrawCol; }
    int DrawRow() const { return FDrawRow; }
    // True while GetCellText is asked to draw a cell of kind ekOwnerDraw.
    bool OwnerDrawing() const { return FOwnerDrawing; }

    QLineEdit *InplaceEditor() const;
    const TGridEditModel &PendingEdit() const { return FEdit; }

    QString GridClassName() const override;
    int GridColCount() const override { return ColCount(); }
    int GridColWidth(int col) const override { return ColWidth(col); }
    void SetGridColWidth(int col, int width) override { SetColWidth(col, width); }

Q_SIGNALS:
    // The current cell moved, or the user clicked it.
    void Click();

protected:
    // Draws one cell of the data area on Canvas().
    virtual void DrawCell(int col, int row, const QRect &rect);

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    friend class TEditGridDelegate;
    friend class TEditGridModel;
    friend class TGridInplaceEdit;

    QModelIndex modelIndex(int col, int row) const;
    void setCurrentCell(int col, int row);
    void selectCell(int col, int row);
    bool clickSpecialCell(int col, int row);
    void placeComboBox(int col, int row);
    void showEditor();
    void closeEditor();
    void loadEditor();
    // Escape: the typed text is dropped and the cell shows its stored value again.
    void discardEdit();
    void editorTextEdited(const QString &text);
    bool editorAcceptsChar(QChar c, int replaced) const;
    void paintCell(QPainter *painter, const QRect &rect, int col, int row, bool selected);
    void repaintArea(const QRect &rect);
    void setTopRowFor(int row, int topBefore);
    // Hands a value to SetCellText with the busy flag set.
    void writeCell(int col, int row, const QString &text);

    TEditGridModel *FModel;
    TEditColumns FColumns;
    TGridEditModel FEdit;
    QPointer<TGridInplaceEdit> FEditor;
    QPersistentModelIndex FEditorIndex;
    bool FBusy = false;
    bool FPaintSkipped = false;
    bool FSwitchingEditor = false;
    int FLastKey = 0;
    int FLastFindRow = FixedRows - 1;
    QString FLastFindText;
    QPoint FPopupPos;
    // A column is never narrower than its header, nor than the widest number of its field, nor
    // than the widest of its texts.
    int minColWidth(int col);
    QHash<int, QStringList> FColTexts;
    int FDefaultColWidth = 64;
    int FRowHeight = 16;
    int FFixedColWidth = 30;
    QColor FFontColor;
    QPainter *FCanvas = nullptr;
    QRect FDrawRect;
    int FDrawCol = 0;
    int FDrawRow = 0;
    bool FOwnerDrawing = false;
};
