#pragma once
// "Set single course": one individual course put together by control codes. The window lists
// the stage's points and the course; the edits themselves are TSingleCourseEdit's
// (courses/SingleCourse.h), which works on a copy that only OK writes back.

#include "common/ui/KBXForms.h"
#include "courses/SingleCourse.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFTrateStv : public TKBXForm
{
    Q_OBJECT
public:
    TFTrateStv(int32_t courseId, TCourseDisplayHooks hooks, QWidget *parent = nullptr);

    void FormCreate();
    void ShowStartFinish();
    void IncludeBtnClick();
    void SrcListDblClick();
    void ExcludeBtnClick();
    // A code typed in Edit1 and Enter.
    void Edit1KeyDown(int key);
    void cbStartChange();
    void cbFinishChange();
    void DstListClick();
    void OKBtnClick();
    void SetButtons();
    void IncAllBtnClick() { }
    void ExcAllBtnClick() { }
    // Selects item `index` (clamped to the list, -1 taken as 0).
    static void SetItem(QListWidget *list, int index);
    // The index of the first selected item, -1 when none.
    static int GetFirstSelection(const QListWidget *list);

    TSingleCourseEdit Edit;
    QLabel *lbControl;
    QLineEdit *Edit1;
    QLabel *lbStart;
    QComboBox *cbStart;
    QLabel *lbFinish;
    QComboBox *cbFinish;
    QLabel *lbControls;
    QListWidget *SrcList;
    QLabel *lbCourse;
    QListWidget *DstList;
    QListWidget *ListBox1;
    QToolButton *IncludeBtn;
    QToolButton *ExcludeBtn;
    QToolButton *IncAllBtn;
    QToolButton *ExAllBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSource();
};

// The main window's "Set course": picks a course of the current stage and, for an individual
// course, shows the window modally; the map is repainted afterwards.
void ShowSetCourse(const TCourseDisplayHooks &hooks, QWidget *parent = nullptr);
