#pragma once
// The courses editor ("Courses"): the table of the current stage's courses, where they are
// renamed, get their length and climb typed (unless the event computes them) and are deleted
// when no class runs them. The rules are TCourseRows (courses/CourseRows.h).
//
// The punch-pattern picker of the same unit shows every pin-punch pattern of PUNCHES.DAT in
// rows of 15 and answers the code of the one chosen.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "courses/CourseRows.h"
#include "courses/PunchPattern.h"

#include <QtCore/QList>
#include <functional>

class QPushButton;
class QTableWidget;

class TTrateGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TTrateGrid(TCourseRows &rows, QWidget *parent = nullptr);

    void FillGrid() override;
    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override;
    bool IsCellValid(int) override { return true; }
    // The class check first, for the button and for the key alike.
    void DeleteRow() override;

private:
    TCourseRows &FRows;
};

class TfEditTrati : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditTrati(std::function<void()> refreshCourseList, QWidget *parent = nullptr);
    // The grid goes first: it reads the rows until it is gone.
    ~TfEditTrati() override;

    void FormCreate();
    void btAddClick();
    void btDeleteClick();

    TCourseRows Rows;
    QPushButton *btDelete;
    QPushButton *btAdd;
    QPushButton *btHelp;
    TTrateGrid *Grid;
};

// The main window's "Courses": the editor, not modal; it frees itself when closed.
// `refreshCourseList` refreshes the course list of the course-setting bar.
TfEditTrati *ShowCoursesEditor(std::function<void()> refreshCourseList, QWidget *parent);

class TfSelectPunch : public TKBXForm
{
    Q_OBJECT
public:
    static constexpr int Columns = 15;
    static constexpr int CellSize = 30;

    explicit TfSelectPunch(QWidget *parent = nullptr);

    // Reads PUNCHES.DAT, sizes the grid and selects the first pattern with the kept code.
    void FormCreate();
    // The code of the selected cell's pattern, empty for a cell beyond the last pattern.
    QString SelectedCode() const;
    void sgPunchDblClick();

    QTableWidget *sgPunch;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QList<TPunchPattern> Patterns;
};

// The picker, modal, with `code` preselected: the chosen pattern's code, an empty text for a
// cell beyond the last pattern, "-1" when cancelled or when PUNCHES.DAT is missing.
QString SelectPunchPattern(const QString &code, QWidget *parent = nullptr);
