#pragma once
// The runner animation window: one class of the current stage, its finished runs in the class
// list, up to five of them picked into the runner list. Play prepares the runners at the
// from-control and shows the class's course and the runners on the map window through its
// animation layer; the photo window and the leg split-times window follow. The window exists
// once: ShowSimulation shows it, creating it when there is none.

#include "analysis/AnimatedRunner.h"
#include "common/ui/KBXForms.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class TFSimulation : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSimulation(QWidget *parent = nullptr);
    ~TFSimulation() override;

    void cbClassChange();
    void FillRunnerList();
    void TakeFirstRunners();
    void AddSelectedRunner(); // ">" and a double click in the class list
    void RemoveSelectedRunner(); // "<" and a double click in the runner list
    void sbPlayClick();
    void sbSettingsClick();
    // Prepares the runners of the runner list and shows them; false when the list is empty or a
    // line's run is not found.
    bool PlayAnimation();

    int32_t ClassId = 0;
    bool Stopped = true;
    bool Paused = false;
    // The prepared runners of the last Play, in the order of the runner list.
    std::vector<std::unique_ptr<TZavSim>> Runners;

    QComboBox *cbClass;
    QComboBox *cbLeg;
    QComboBox *cbLegTo;
    QListWidget *ListBox1;
    QListWidget *ListBox2;
    QPushButton *SpeedButton1; // >
    QPushButton *SpeedButton2; // <<
    QPushButton *SpeedButton3; // >>
    QPushButton *SpeedButton4; // <
    QSpinBox *SpinEdit1;
    std::array<QFrame *, 5> Shapes {};
    QPushButton *sbPlay;
    QPushButton *sbPause;
    QPushButton *sbStop;
    QPushButton *sbRefresh;
    QPushButton *sbSettings;
    QSlider *TrackBar1;
    QLabel *lbKat;
    QLabel *lbTime;
    QCheckBox *chbUseRoutes;
    QCheckBox *chbFaces;
    QCheckBox *chbStart;
    QCheckBox *chbPlay;
    QCheckBox *chbSortSI;
    QCheckBox *chbEmptyControls;
    QCheckBox *chbChangeWindow;
    QCheckBox *chbRepeatLeg;
    std::array<QRadioButton *, 4> rgMoveMap {};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setPlaying(bool on);
    void showOnMap();
    void paintRunners();
    void fillSwatches();
};

TFSimulation *ShowSimulation();
// The window while it exists, else nullptr.
TFSimulation *SimulationWindow();
