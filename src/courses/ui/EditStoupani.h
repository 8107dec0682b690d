#pragma once
// "Enter climbing": the climb and descent of each leg of one course (or one branch of a forked
// course), typed in metres or in contour lines. The grid only shows and edits; the values go
// to the stage's climb records through TLegClimbTable (courses/LegClimbTable.h).

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "courses/LegClimbTable.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class TStoupGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    TStoupGrid(TLegClimbTable &legs, const TCourseDisplayHooks &hooks, QLabel *info,
        QWidget *parent = nullptr);

    void LoadLegs(const QString &courseName, int branch);
    void LegCodes(int row, int &from, int &to) const { FLegs.LegCodes(row, from, to); }
    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }
    QString GridClassName() const override { return QStringLiteral("TStoupGrid"); }
    // A click on a row: the leg on the map.
    virtual void ShowLeg();

private:
    TLegClimbTable &FLegs;
    const TCourseDisplayHooks &FHooks;
    QLabel *FInfo;
};

class TfEditStoupani : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditStoupani(TCourseDisplayHooks hooks, QWidget *parent = nullptr);

    void FormCreate();
    void cbCourseChange();
    void cbBranchesChange();
    void rg1Click();
    void FormClose();
    bool ContoursChosen() const;

    TCourseDisplayHooks Hooks;
    TLegClimbTable Legs;
    QLabel *lbCourses;
    QComboBox *cbCourse;
    QLabel *lbBranches;
    QComboBox *cbBranches;
    QGroupBox *rg1;
    QRadioButton *rbMetres;
    QRadioButton *rbContours;
    QLabel *lbEkvidistance;
    QSpinBox *seEkv;
    QLabel *lbInfo;
    TStoupGrid *Grid;

protected:
    void done(int result) override;
};

// The main window's "Enter climbing": the editor, modal.
void ShowClimbEditor(const TCourseDisplayHooks &hooks, QWidget *parent = nullptr);
