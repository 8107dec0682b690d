#pragma once
// The runner animation window: one class of the current stage, its finished runs in the class
// list, up to five of them picked into the runner list. Play prepares the runners at the
// from-control, shows the class's course on the map window through its animation layer and
// runs the clock: a timer of 50 ms moves the runners frame by frame, each leaving a trail in
// its colour, and the map follows runner 1. Pause, the map's moves and the rounds of the
// looping modes wait by timer delays, never by an event loop of their own, so every frame is
// one call of Frame and the window stays live. The trails are painted over the map's backing
// at every paint; they stay after a playback until the map is drawn anew. The window exists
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
class QTimer;

class TFSimulation : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSimulation(QWidget *parent = nullptr);
    ~TFSimulation() override;
    // Every close comes here: the close box through the dialog's close event, Esc and
    // reject() directly.
    void done(int result) override;

    void cbClassChange();
    // The lists hold the classes and runs of one stage. When the event's current stage is
    // another, they are filled anew for it, the class kept where it runs there too, and the
    // runner list is emptied; false when nothing changed. A running playback keeps its lists:
    // the next round, the next Play or coming back to the window follows.
    bool FollowStage();
    void FillRunnerList();
    void TakeFirstRunners();
    void AddSelectedRunner(); // ">" and a double click in the class list
    void RemoveSelectedRunner(); // "<" and a double click in the runner list
    void sbPlayClick();
    void sbPauseClick();
    void sbStopClick();
    void sbSettingsClick();
    // Prepares the runners of the runner list at the from-control, shows them and starts the
    // clock; false (and nothing plays) when the list is empty or a line's run is not found.
    bool PlayAnimation();
    // One step of the playback as PlayTimer runs it: a frame (the runners placed at the clock,
    // the clock advanced, the map moved, the reached control handled), a paused frame, or in a
    // looping mode the next round. The timer is set for the next step; false when nothing more
    // is due.
    bool Frame();
    // A frame of a playback is due (also while paused).
    bool Running() const { return running; }

    int32_t ClassId = 0;
    // No playback runs and no looping mode goes on.
    bool Stopped = true;
    bool Paused = false;
    // Clock step of the last frame (TMinSec); where the next playback's clock starts.
    double Step = 0;
    // The clock of the playback (TMinSec), and where it ends.
    double Clock = 0;
    double EndTime = 0;
    int FrameCount = 0;
    // The control of the course (by number) that runner 1 reached last; -1 none.
    int LastReached = -1;
    // The runners' trails are painted over the map.
    bool TrailsShown = false;
    // Drives Frame; its interval is the wait before the next step.
    QTimer *PlayTimer;
    // The prepared runners of the last Play, in the order of the runner list, while they are on
    // the map.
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
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void mapBackingDrawn();

private:
    enum TLoopMode { NoLoop, LoopClasses, LoopLeg };

    // While a playback runs or is paused the window stays, with a message.
    bool refuseToClose();
    void endBeforeClose();
    void updateButtons();
    void showOnMap();
    void paintRunners();
    // The runner's colour and width (window pixels) on the map's pen.
    void SetMapPenForRunner(const TZavSim &runner);
    void paintTrail(const TZavSim &runner, double clock, bool legOnly);
    void fillSwatches();
    void showPauseText(bool paused);
    void placeRunners(double clock);
    // The clock label: the time the runners stand at.
    void showClock(double clock);
    int focusDelayMs() const;
    // The map follows runner 1; the extra wait (ms) it asks for.
    int moveMap();
    // The first control of runner 1 reached by the clock; the extra wait (ms) it asks for.
    int reachControl();
    void finishPlayback();
    // A looping mode's next playback; false when the loop ends.
    bool nextRound();
    void endLoop();
    void schedule(int ms);

    bool running = false;
    // The stage the class, runner and control lists were filled for.
    int32_t listStage = 0;
    TLoopMode loopMode = NoLoop;
    // A looping mode's next round is due at the next step.
    bool roundDue = false;
    bool firstRound = false;
    // Rounds of "All classes around" in a row that played nothing.
    int emptyRounds = 0;
    // What the running playback was started with.
    bool repeatLeg = false;
    bool startMode = false;
    int fromControl = 0;
    // The clock at which the runners were placed last; no trail before the first frame.
    double placedAt = 0;
    bool placed = false;
    // The course drawn under the runners of the last Play: the class's when Play was clicked,
    // whatever class is chosen since.
    int32_t playCourseId = 0;
    // What earlier playbacks drew stays on the map, as on paper, until the map is drawn anew.
    struct TEarlierPlayback
    {
        std::vector<std::unique_ptr<TZavSim>> Runners;
        int32_t CourseId = 0;
        bool Placed = false;
        double PlacedAt = 0;
        bool RepeatLeg = false;
    };
    std::vector<TEarlierPlayback> earlierPlaybacks;
    void paintPlayback(const std::vector<std::unique_ptr<TZavSim>> &runners, bool withTrails,
        double clock, bool legOnly);
};

TFSimulation *ShowSimulation();
// The window while it exists, else nullptr.
TFSimulation *SimulationWindow();
