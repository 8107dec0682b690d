#pragma once
// The course-setting bar beside the map window: the tool and point-kind buttons, the courses of
// the current stage with their shown ticks, the figures of the chosen course, the stage tabs
// and the background-stage buttons. It lives in the main window's dock panel or floats above
// it; the main window moves it between the two and installs what the bar asks of it.

#include "common/ui/KBXForms.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;
class QButtonGroup;
class TTrate;

class TToolMap : public TKBXForm
{
    Q_OBJECT
public:
    explicit TToolMap(QWidget *parent = nullptr);
    ~TToolMap() override;

    // The bar fills the map window's course figures and answers which tool button is down; a
    // map window made after the bar is joined here.
    void JoinMapWindow();
    void ApplyLanguage();
    void ArrangeControls();
    void RefreshFromEvent();
    void RefreshCourseList();
    void RefreshCourseInfo();
    void ShowSelectedCourse();
    void SelectCourse(const QString &name);
    void MarkCourseInList(const QString &name);
    // After a stage switch: the course last chosen in the current stage, else its first
    // course, is selected and shown; a stage without courses shows no figures.
    void ShowStageCourse();
    // Another event: no stage has a course chosen.
    void ForgetStageCourses() { stageCourses.clear(); }
    // The stage whose courses the list holds.
    int ListStage() const { return listStage; }
    bool IsCourseLocked(bool warn);
    void SetMarkedRoute(int lineNo);
    QString GetSelectedCourseName() const;
    QString GetCourseName(int n) const;
    void ToggleBackgroundStage(int n);
    // The figures of the course in the information fields; the map window's ShowCourseInfo
    // ends here.
    void FillCourseInfo(const TTrate &course);
    // The number of columns the course list has at its present width.
    int ListColumns() const { return listColumns; }

    // Installed by the main window: makes the stage current, false when it refuses.
    std::function<bool(int stage)> SwitchStage;
    // Installed by the main window: a docked bar asks for its dock panel's place.
    std::function<QPoint()> DockOrigin;

    bool Floating = false;
    bool TabChangeEnabled = true;
    bool ListClickEnabled = true;
    bool CheckBoxesEnabled = true;

    // The tool and point-kind buttons, also pressed by the main window and the map window.
    void sbEditClick();
    void sbCutClick();
    void sbLineAddClick();
    void sbContAddClick();
    void sbStartClick();
    void sbFinishClick();
    void sbAuxPointClick();
    void sbRefreshClick();
    void sbFirstAidClick();
    void sbTextClick();
    void sbTitleClick();
    void sbMarkCrossClick();
    void sbMapExchangeClick();
    void sbCrossingPointClick();
    void sbPiktoClick();
    void sbPlotrClick();
    void sbGPSClick();
    void sbCourseAddClick();
    void sbCourseCopyClick();
    void chbControlsClick();
    void chbCodesClick();
    void chbLockClick();
    void edMRouteClick();
    void btRunnersRoutesClick();
    void ListBox1Click();
    void ListBox1ClickCheck();
    void Selectall1Click();
    void Deselectall1Click();
    void Inverseselect1Click();
    void tcStagesChange();

    QToolButton *sbEdit, *sbCut, *sbLineAdd, *sbContAdd, *sbStart, *sbFinish, *sbAuxPoint,
        *sbRefresh, *sbFirstAid, *sbCrossingPoint, *sbMapExchange, *sbMarkCross, *sbPikto, *sbPlotr,
        *sbTitle, *sbText, *sbGPS, *sbCourseAdd, *sbCourseCopy;
    QCheckBox *chbControls, *chbCodes, *chbLock;
    QPushButton *btRunnersRoutes, *btSelectCourses;
    QLineEdit *edLength, *edClimb, *edProc, *edControls, *edLength1, *edClimb1, *EdProc1,
        *edControls1, *edMRoute, *edExchanges, *edBranching, *edVariant, *meLegs;
    QLabel *lbLength, *lbClimb, *lbProc, *lbCon, *lbMRoute, *lbExchanges, *lbVariant, *lbLegs,
        *lbBranching, *lbCourses, *lbStages, *lbTest, *Image1;
    // Names the row of background-stage buttons, which shows stages and switches none.
    QLabel *lbBackground = nullptr;
    QListWidget *ListBox1;
    QMenu *PopupMenu1;
    QAction *Selectall1, *Deselectall1, *Inverseselect1;
    QTabBar *tcStages;
    QList<QToolButton *> StageButtons; // sb1 .. sb10

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointButton(int kind, int cursor);
    void changeAllShown(int change);
    void selectTab(int index);
    // The list row of the course of that name, trailing blanks aside; -1 when none.
    int courseRow(const QString &name) const;
    QButtonGroup *toolGroup;
    int listColumns = 2;
    int listStage = 0;
    // The course last chosen in each stage, by name.
    QHash<int, QString> stageCourses;
    bool legsBranching = false;
};

extern TToolMap *ToolMap;
