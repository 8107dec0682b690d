#include "analysis/ui/Simulation.h"

#include "analysis/LegSplitTimes.h"
#include "analysis/SimulationLists.h"
#include "analysis/ui/AnalFaces.h"
#include "analysis/ui/AnalOptions.h"
#include "analysis/ui/AnalSplittimes.h"
#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "data/ui/SelectRunners.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapPaint.h"
#include "maps/OutputLayer.h"
#include "maps/ui/Map_form.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

QPointer<TFSimulation> &theWindow()
{
    static QPointer<TFSimulation> window;
    return window;
}

constexpr int MaxShown = 5;
// Radius of a runner's mark on the map, mm.
constexpr double RunnerMarkRadius = 1.5;
// The waits of the playback, ms: a frame, a paused frame, between two rounds of "Repeat leg".
constexpr int FrameMs = 50;
constexpr int PausedMs = 300;
constexpr int RepeatLegMs = 1000;

std::array<int32_t, MaxShown> trailColours()
{
    const TTrknConfig &c = TrknConfig;
    return {c.AnimRouteColor1, c.AnimRouteColor2, c.AnimRouteColor3, c.AnimRouteColor4,
        c.AnimRouteColor5};
}

std::array<int32_t, MaxShown> trailWidths()
{
    const TTrknConfig &c = TrknConfig;
    return {c.AnimRouteWidth1, c.AnimRouteWidth2, c.AnimRouteWidth3, c.AnimRouteWidth4,
        c.AnimRouteWidth5};
}

QString bgrName(int32_t bgr)
{
    const auto c = uint32_t(bgr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).name();
}

} // namespace

TFSimulation::TFSimulation(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FSimulation"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    HelpContext = 541;
    setWindowTitle(LangText("Živá animace závodu", "Live event animation"));

    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    const auto button = [this, &named](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        named(b, name);
        return b;
    };
    const auto box = [this, &named](const char *name, const QString &text, bool on) {
        auto *c = new QCheckBox(text, this);
        c->setChecked(on);
        named(c, name);
        return c;
    };
    cbClass = new QComboBox(this);
    named(cbClass, "cbClass");
    cbLeg = new QComboBox(this);
    named(cbLeg, "cbLeg");
    cbLeg->setToolTip(LangText("Od kontroly", "From control"));
    cbLegTo = new QComboBox(this);
    named(cbLegTo, "cbLegTo");
    cbLegTo->setToolTip(LangText("Do kontroly", "To control"));
    cbLegTo->setEnabled(false);
    ListBox1 = new QListWidget(this);
    named(ListBox1, "ListBox1");
    ListBox2 = new QListWidget(this);
    named(ListBox2, "ListBox2");
    for (QListWidget *list : {ListBox1, ListBox2})
        list->setFont(QFont(QStringLiteral("Courier New"), 9));
    SpeedButton1 = button("SpeedButton1", QStringLiteral(">"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("<<"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral(">>"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("<"));
    SpinEdit1 = new QSpinBox(this);
    named(SpinEdit1, "SpinEdit1");
    SpinEdit1->setRange(1, MaxShown);
    SpinEdit1->setValue(MaxShown);
    for (int n = 0; n < MaxShown; ++n) {
        Shapes[size_t(n)] = new QFrame(this);
        Shapes[size_t(n)]->setObjectName(QStringLiteral("Shape%1").arg(n + 1));
        Shapes[size_t(n)]->setFixedSize(16, 16);
        Shapes[size_t(n)]->setAutoFillBackground(true);
    }
    sbPlay = button("sbPlay", QStringLiteral("Play"));
    sbPlay->setToolTip(QStringLiteral("Play"));
    sbPause = button("sbPause", QStringLiteral("Pause"));
    sbPause->setToolTip(QStringLiteral("Pause"));
    sbStop = button("sbStop", QStringLiteral("Stop"));
    sbStop->setToolTip(QStringLiteral("Stop"));
    sbPause->setEnabled(false);
    sbStop->setEnabled(false);
    sbRefresh = button("sbRefresh", LangText("Obnovit", "Refresh"));
    sbRefresh->setToolTip(LangText("Obnovit mapu", "Refresh map"));
    sbSettings = button("sbSettings", LangText("Nastavení", "Settings"));
    sbSettings->setToolTip(LangText("Nastavení", "Settings"));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    named(TrackBar1, "TrackBar1");
    TrackBar1->setRange(0, SimulationSpeedSteps - 1);
    TrackBar1->setValue(SimulationSpeedStart);
    TrackBar1->setToolTip(LangText("Rychlost", "Speed"));
    lbKat = new QLabel(this);
    named(lbKat, "lbKat");
    lbTime = new QLabel(QStringLiteral("0.00"), this);
    named(lbTime, "lbTime");
    chbUseRoutes = box("chbUseRoutes", LangText("Animovat postupy", "Animate routes"), true);
    chbFaces = box("chbFaces", LangText("Zobrazit tváře", "Show faces"), false);
    chbStart
        = box("chbStart", LangText("Animovat dle startu", "Animation according to start"), false);
    chbPlay = box("chbPlay", LangText("Všechny kategorie dokola", "All classes around"), false);
    chbSortSI = box("chbSortSI", LangText("Třídit dle e-průkazu", "Sort by SI card"), false);
    chbEmptyControls = box("chbEmptyControls",
        LangText("Animovat kontroly bez času", "Animate controls without time"), true);
    chbChangeWindow = box("chbChangeWindow",
        LangText("Aktualizovat okno mezičasů", "Refresh split-times window"), true);
    chbRepeatLeg = box("chbRepeatLeg", LangText("Opakovat úsek", "Repeat leg"), false);
    auto *moveMap = new QGroupBox(LangText("Pohyb mapy", "Map moving"), this);
    named(moveMap, "rgMoveMap");
    auto *moveLayout = new QVBoxLayout(moveMap);
    const QString moves[] = {LangText("Žádný", "None"), LangText("Dynamicky", "Dynamic"),
        LangText("Po částech", "Partial"), LangText("Po kontrolách", "By controls")};
    for (int i = 0; i < 4; ++i) {
        rgMoveMap[size_t(i)] = new QRadioButton(moves[i], moveMap);
        moveLayout->addWidget(rgMoveMap[size_t(i)]);
    }
    rgMoveMap[0]->setChecked(true);
    PlayTimer = new QTimer(this);
    PlayTimer->setSingleShot(true);

    auto *lists = new QHBoxLayout;
    auto *middle = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton1), static_cast<QWidget *>(SpeedButton3),
             static_cast<QWidget *>(SpinEdit1), static_cast<QWidget *>(SpeedButton4),
             static_cast<QWidget *>(SpeedButton2)})
        middle->addWidget(w);
    auto *swatches = new QVBoxLayout;
    for (QFrame *f : Shapes)
        swatches->addWidget(f);
    lists->addWidget(ListBox1, 2);
    lists->addLayout(middle);
    lists->addWidget(ListBox2, 2);
    lists->addLayout(swatches);
    auto *top = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(cbClass), static_cast<QWidget *>(cbLeg),
             static_cast<QWidget *>(cbLegTo), static_cast<QWidget *>(lbKat),
             static_cast<QWidget *>(lbTime)})
        top->addWidget(w);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(sbPlay), static_cast<QWidget *>(sbPause),
             static_cast<QWidget *>(sbStop), static_cast<QWidget *>(sbRefresh),
             static_cast<QWidget *>(sbSettings),
             static_cast<QWidget *>(new QLabel(LangText("Rychlost", "Speed"), this)),
             static_cast<QWidget *>(TrackBar1)})
        buttons->addWidget(w);
    auto *checks = new QGridLayout;
    const QList<QCheckBox *> boxes {chbUseRoutes, chbFaces, chbStart, chbPlay, chbSortSI,
        chbEmptyControls, chbChangeWindow, chbRepeatLeg};
    for (qsizetype i = 0; i < boxes.size(); ++i)
        checks->addWidget(boxes[i], int(i % 4), int(i / 4));
    checks->addWidget(moveMap, 0, 2, 4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    layout->addLayout(checks);
    FormCreate();

    connect(cbClass, &QComboBox::currentIndexChanged, this, [this] { cbClassChange(); });
    connect(chbStart, &QCheckBox::clicked, this, [this] {
        ListBox2->clear();
        FillRunnerList();
    });
    connect(chbSortSI, &QCheckBox::clicked, this, [this] {
        ListBox2->clear();
        FillRunnerList();
    });
    connect(chbRepeatLeg, &QCheckBox::toggled, this, [this] { updateButtons(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { AddSelectedRunner(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { AddSelectedRunner(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { RemoveSelectedRunner(); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelectedRunner(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { TakeFirstRunners(); });
    connect(SpeedButton2, &QPushButton::clicked, ListBox2, &QListWidget::clear);
    connect(sbPlay, &QPushButton::clicked, this, [this] { sbPlayClick(); });
    connect(sbPause, &QPushButton::clicked, this, [this] { sbPauseClick(); });
    connect(sbStop, &QPushButton::clicked, this, [this] { sbStopClick(); });
    connect(PlayTimer, &QTimer::timeout, this, [this] {
        // A frame that fails ends the playback; the window stays usable.
        if (RunGuarded(windowTitle(), [this] { Frame(); })) return;
        Stopped = true;
        running = false;
        Paused = false;
        showPauseText(false);
        endLoop();
    });
    connect(sbRefresh, &QPushButton::clicked, this, [] {
        if (MapForm) MapForm->Redraw();
    });
    connect(sbSettings, &QPushButton::clicked, this, [this] { sbSettingsClick(); });

    fillSwatches();
    listStage = CurrentStage;
    FillClassCombo(cbClass, QString());
    ClassId = FindClassId(cbClass->currentText());
    FillRunnerList();
    // A class without a course is told about, and its list stays.
    if (ClassId <= 0 || !ReadRecordById(rkClass, ClassId) || WarnClassWithoutCourse()) return;
    TakeFirstRunners();
}

TFSimulation::~TFSimulation()
{
    if (MapForm && MapForm->PaintAnimation) {
        MapForm->PaintAnimation = nullptr;
        MapForm->viewport()->update();
    }
}

void TFSimulation::fillSwatches()
{
    const auto colours = trailColours();
    for (int n = 0; n < MaxShown; ++n)
        Shapes[size_t(n)]->setStyleSheet(
            QStringLiteral("background-color: %1").arg(bgrName(colours[size_t(n)])));
}

void TFSimulation::cbClassChange()
{
    ClassId = FindClassId(cbClass->currentText());
    ListBox2->clear();
    FillRunnerList();
}

bool TFSimulation::FollowStage()
{
    if (running || listStage == CurrentStage) return false;
    listStage = CurrentStage;
    FillClassCombo(cbClass, cbClass->currentText());
    // The runs picked were runs of the other stage: none of them is played in this one.
    cbClassChange();
    return true;
}

void TFSimulation::changeEvent(QEvent *event)
{
    TKBXForm::changeEvent(event);
    // Back from the main window, where the stage may have been switched.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FollowStage();
}

void TFSimulation::FillRunnerList()
{
    lbKat->clear();
    ListBox1->clear();
    if (ClassId <= 0) return;
    if (ReadRecordById(rkClass, ClassId)) lbKat->setText(ClassBuf.Name);
    ListBox1->addItems(
        SimulationClassLines(ClassId, chbSortSI->isChecked(), chbStart->isChecked()));
    int controls = 0;
    if (ReadRecordById(rkClass, ClassId) && IsValidStage(CurrentStage)
        && ClassBuf.Course[CurrentStage] > 0
        && ReadRecordById(rkCourse, ClassBuf.Course[CurrentStage]))
        controls = std::max(0, int(CourseBuf.Controls));
    cbLeg->clear();
    cbLegTo->clear();
    for (int n = 0; n <= controls; ++n)
        cbLeg->addItem(QString::number(n));
    for (int n = 1; n <= controls + 1; ++n)
        cbLegTo->addItem(QString::number(n));
    cbLeg->setCurrentIndex(0);
    cbLegTo->setCurrentIndex(cbLegTo->count() - 1);
}

void TFSimulation::TakeFirstRunners()
{
    ListBox2->clear();
    for (int i = 0; i < SpinEdit1->value() && i < ListBox1->count(); ++i)
        ListBox2->addItem(ListBox1->item(i)->text());
}

void TFSimulation::AddSelectedRunner()
{
    if (ListBox1->count() == 0) return;
    const QListWidgetItem *item = ListBox1->currentItem();
    ListBox2->addItem((item ? item : ListBox1->item(0))->text());
}

void TFSimulation::RemoveSelectedRunner()
{
    delete ListBox2->currentItem();
}

void TFSimulation::sbSettingsClick()
{
    ShowAnalysisOptions(2);
    fillSwatches();
}

void TFSimulation::sbPlayClick()
{
    // The re-entry guard: Play is disabled while anything plays, and a click that still gets
    // here changes nothing.
    if (running || !Stopped) return;
    FollowStage();
    loopMode = chbPlay->isChecked() ? LoopClasses : chbRepeatLeg->isChecked() ? LoopLeg : NoLoop;
    if (loopMode == NoLoop) {
        PlayAnimation();
        return;
    }
    Stopped = false;
    firstRound = true;
    emptyRounds = 0;
    nextRound();
}

bool TFSimulation::nextRound()
{
    roundDue = false;
    if (Stopped) {
        endLoop();
        return false;
    }
    FollowStage();
    if (loopMode == LoopClasses) {
        if (!firstRound && cbClass->count() > 0) {
            const QSignalBlocker quiet(cbClass);
            cbClass->setCurrentIndex((cbClass->currentIndex() + 1) % cbClass->count());
            ClassId = FindClassId(cbClass->currentText());
        }
        firstRound = false;
        FillRunnerList();
        TakeFirstRunners();
        if (MapForm) MapForm->Redraw();
        if (PlayAnimation() && running) {
            emptyRounds = 0;
            return true;
        }
        // Its box was cleared, and the playback that ended at once ended the loop with it.
        if (Stopped) return false;
        // A class without finished runs, or whose runs have nothing to play (no course, no
        // times), is passed over; a whole turn of them ends the loop, which would otherwise go
        // round beeping without ever playing.
        if (++emptyRounds >= std::max(1, int(cbClass->count()))) {
            Stopped = true;
            endLoop();
            MyMessageDlg(QString(),
                LangText(
                    "Žádná kategorie nemá doběhnuté závodníky", "No class has finished runners"),
                mtInformation, mbOK, 0);
            return false;
        }
        roundDue = true;
        schedule(FrameMs);
        return true;
    }
    if (MapForm) MapForm->Redraw();
    if (PlayAnimation()) return true;
    // Nothing to repeat: the loop ends rather than repeating an empty round.
    Stopped = true;
    endLoop();
    return false;
}

void TFSimulation::endLoop()
{
    roundDue = false;
    loopMode = NoLoop;
    if (!running) PlayTimer->stop();
    updateButtons();
}

void TFSimulation::sbPauseClick()
{
    if (!running || Stopped) return;
    Paused = !Paused;
    showPauseText(Paused);
}

void TFSimulation::sbStopClick()
{
    Stopped = true;
    Paused = false;
    showPauseText(false);
    // Between two rounds nothing plays: the loop ends now, so the round it had due cannot
    // meet a later Play.
    if (!running) endLoop();
    updateButtons();
}

void TFSimulation::showPauseText(bool paused)
{
    // These two texts are the same in every language.
    const QString text = paused ? QStringLiteral("Continue") : QStringLiteral("Pause");
    sbPause->setText(text);
    sbPause->setToolTip(text);
}

void TFSimulation::updateButtons()
{
    const bool busy = running || !Stopped;
    for (QWidget *w : {static_cast<QWidget *>(sbPlay), static_cast<QWidget *>(cbClass),
             static_cast<QWidget *>(cbLeg)})
        w->setEnabled(!busy);
    cbLegTo->setEnabled(!busy && chbRepeatLeg->isChecked());
    sbStop->setEnabled(busy && !Stopped);
    sbPause->setEnabled(running && !Stopped);
}

void TFSimulation::schedule(int ms)
{
    PlayTimer->start(std::max(0, ms));
}

bool TFSimulation::PlayAnimation()
{
    if (running || ListBox2->count() == 0) return false;
    if (TrailsShown && !Runners.empty())
        earlierPlaybacks.push_back({std::move(Runners), playCourseId, placed, placedAt, repeatLeg});
    Runners.clear();
    playCourseId = ClassId > 0 && ReadRecordById(rkClass, ClassId) && IsValidStage(CurrentStage)
        ? ClassBuf.Course[CurrentStage]
        : 0;
    const auto colours = trailColours();
    const auto widths = trailWidths();
    TRunnerOptions options;
    // A repeated leg runs from the from-control for everyone: on the start mode's clock it
    // would end at a leg's length, before anyone had started.
    options.StartMode = chbStart->isChecked() && !chbRepeatLeg->isChecked();
    options.UseRoutes = chbUseRoutes->isChecked();
    options.EmptyControls = chbEmptyControls->isChecked();
    options.FromControl = std::max(0, cbLeg->currentIndex());
    const bool legMode = chbRepeatLeg->isChecked();
    const int to = cbLegTo->currentIndex() + 1;
    double earliest = 9999.0;
    double end = 0;
    std::vector<std::unique_ptr<TZavSim>> prepared;
    for (int i = 0; i < ListBox2->count(); ++i) {
        if (!LoadSimulationRun(ListBox2->item(i)->text())) {
            // Nothing of the preparation is shown, nor its class's course.
            playCourseId = 0;
            if (MapForm) MapForm->viewport()->update();
            return false;
        }
        const TRunRecord run = RunBuf;
        auto runner = std::make_unique<TZavSim>(run.Id_Comp);
        runner->RunId = GetBufferId(rkRun);
        runner->Name = PersonBuf.Name;
        if (PersonBuf.Id_Club > 0 && ReadRecordById(rkClub, PersonBuf.Id_Club))
            runner->Country = ClubBuf.Country;
        RunBuf = run;
        if (!LoadRunCourse()) ResetWorkCourse();
        RunBuf = run;
        PrepareRunner(*runner, options);
        const size_t n = size_t(std::min(i, MaxShown - 1));
        runner->PenColour = uint32_t(colours[n]);
        int width = runner->HasRoute ? 3 : 2 + int(n);
        if (i < MaxShown && widths[n] != 0) width = widths[n];
        runner->PenWidth = width;
        // Every line counts for the end and the earliest start, drawn or not. The leg is the
        // course's, whatever controls a runner has no time at.
        if (legMode) {
            const QList<TMinSec> &t = runner->CourseTimes;
            const int from = options.FromControl;
            if (from < t.size() && to < t.size() && t[from] < 32000 && t[to] < 32000)
                end = std::max(end, SubMinSec(t[to], t[from]));
        } else {
            for (TMinSec time : runner->Times)
                if (time < 32000) end = std::max(end, time);
        }
        earliest = std::min(earliest, PackedToMinSec(run.StartTime));
        prepared.push_back(std::move(runner));
    }
    Runners = std::move(prepared);
    if (chbFaces->isChecked()) {
        for (int slot = 1; slot <= MaxShown; ++slot) {
            const TZavSim *r
                = slot <= int(Runners.size()) ? Runners[size_t(slot - 1)].get() : nullptr;
            ShowCompetitorFace(slot, r ? r->Name : QString(), r ? r->Country : QString());
        }
    }
    if (TFAnalSplittimes *legs = LegSplittimesWindow()) {
        // Its class is looked up by name in its own list, which must be this stage's.
        legs->FollowStage();
        const QString name = cbClass->currentText();
        if (legs->cbClass->currentText() != name) {
            const QSignalBlocker quiet(legs->cbClass);
            legs->cbClass->setCurrentIndex(legs->cbClass->findText(name));
            legs->FillLegList();
        }
        legs->RunList.clear();
        for (size_t i = 0; i < Runners.size() && i < size_t(MaxShown); ++i)
            legs->RunList << QString::number(Runners[i]->RunId);
        const int from = options.FromControl;
        // From the start the leg window's grid only takes the runners: a zoom flag left from
        // its own opening must not move the map.
        legs->ZoomToLeg = from > 0;
        if (from > 0) {
            const QSignalBlocker quiet(legs->cbNumber);
            legs->cbNumber->setCurrentIndex(from);
        }
        legs->FillGrid();
        legs->update();
        const TZavSim &last = *Runners[std::min(Runners.size(), size_t(MaxShown)) - 1];
        if (rgMoveMap[3]->isChecked() && MapForm && from + 1 < last.CourseCodes.size())
            ZoomMapToLeg(*MapForm, last.CourseCodes[from], last.CourseCodes[from + 1]);
    }

    repeatLeg = legMode;
    startMode = options.StartMode;
    fromControl = options.FromControl;
    EndTime = end;
    Clock = startMode ? earliest : Step;
    Stopped = false;
    Paused = false;
    showPauseText(false);
    LastReached = -1;
    FrameCount = 0;
    placed = false;
    running = true;
    TrailsShown = true;
    updateButtons();
    showOnMap();
    if (Clock < EndTime)
        schedule(0);
    else
        finishPlayback();
    return true;
}

bool TFSimulation::Frame()
{
    if (roundDue) return nextRound();
    if (!running) return false;
    ++FrameCount;
    if (Stopped) {
        finishPlayback();
        return false;
    }
    if (Paused) {
        // The clock stands; the frame still counts for the map's refresh rate.
        schedule(PausedMs);
        return true;
    }
    placeRunners(Clock);
    showClock(Clock);
    Step = SimulationSpeedStep(TrackBar1->value());
    Clock = AddMinSec(Clock, Step);
    const int wait = FrameMs + moveMap() + reachControl();
    if (!(Clock < EndTime)) {
        // The last picture shows everyone where the clock ends, the slowest at its end too.
        placeRunners(EndTime);
        showClock(EndTime);
        finishPlayback();
        return false;
    }
    schedule(wait);
    return true;
}

void TFSimulation::showClock(double clock)
{
    lbTime->setText(QString::number(clock, 'f', 2).rightJustified(6));
}

void TFSimulation::placeRunners(double clock)
{
    // Runner 1 last, as it is drawn on top.
    for (int i = std::min(int(Runners.size()), MaxShown) - 1; i >= 0; --i)
        RunnerPositionAt(*Runners[size_t(i)], clock, fromControl);
    placedAt = clock;
    placed = true;
    // The window is updated from its backing: template and overprint are not drawn again.
    if (MapForm) MapForm->viewport()->update();
}

int TFSimulation::focusDelayMs() const
{
    const double seconds = TrknConfig.AnimChangeFocusDelay;
    return seconds > 0 && seconds < 60 ? int(std::lround(seconds * 1000)) : 0;
}

int TFSimulation::moveMap()
{
    if (!MapForm || Runners.empty()) return 0;
    TMapForm &map = *MapForm;
    const TZavSim &r = *Runners[0];
    if (rgMoveMap[1]->isChecked()) {
        const int rate = TrknConfig.AnimRefreshRate;
        if (rate > 0 && FrameCount % rate != 0) return 0;
        // Runner 1 at the window's centre; SetScrollPos keeps the view on the sheet.
        const double mmPerPx = map.MmPerPixel / std::max(map.Zoom, 1e-6);
        const double left = std::max(0.0, r.X - map.ClientWidth() * mmPerPx / 2);
        const double top = std::max(0.0, r.Y + map.ClientHeight() * mmPerPx / 2);
        const auto px = [](double v) { return RoundEven(std::clamp(v, -1e9, 1e9)); };
        map.SetScrollPos(px(left / mmPerPx), px((TBMPViewState::MapSheetMM - top) / mmPerPx));
        return 0;
    }
    if (rgMoveMap[2]->isChecked()) {
        const int x = map.MapToScreenX(r.X);
        const int y = map.MapToScreenY(r.Y);
        const int b = TrknConfig.AnimPartialMoveBorder;
        if (b < x && x < map.ClientWidth() - b && b < y && y < map.ClientHeight() - b) return 0;
        map.CenterOn(map.Zoom, r.X, r.Y);
        return focusDelayMs();
    }
    return 0;
}

int TFSimulation::reachControl()
{
    if (Runners.empty()) return 0;
    const TZavSim &r = *Runners[0];
    // The course's controls, so that the leg window and the map show the course's legs also
    // where runner 1 has no time; controls after its last time are never reached.
    const int last = int(r.CourseTimes.size()) - 1;
    for (int e = std::max(0, LastReached + 1); e < last; ++e) {
        if (!(r.CourseTimes[e] < 32000)) continue;
        // In the start mode the control times are clock times already.
        const TMinSec t = startMode ? r.CourseTimes[e] : SubMinSec(r.CourseTimes[e], r.Origin);
        if (!(t < Clock)) continue;
        TFAnalSplittimes *legs = LegSplittimesWindow();
        if (legs && (chbChangeWindow->isChecked() || e == fromControl)) {
            legs->ZoomToLeg = false;
            {
                const QSignalBlocker quiet(legs->cbNumber);
                legs->cbNumber->setCurrentIndex(e);
            }
            legs->FillGrid();
        }
        int wait = 0;
        if (rgMoveMap[3]->isChecked() && MapForm) {
            ZoomMapToLeg(*MapForm, r.CourseCodes[e], r.CourseCodes[e + 1]);
            wait = focusDelayMs();
        }
        LastReached = e;
        return wait;
    }
    return 0;
}

void TFSimulation::finishPlayback()
{
    // The last picture is painted while the playback still owns the map: a backing that a
    // frame's map move left to be drawn anew must not take the trails with it.
    if (MapForm && MapForm->isVisible()) MapForm->viewport()->repaint();
    running = false;
    Paused = false;
    showPauseText(false);
    QApplication::beep();
    // A loop whose box was cleared while it played ends with this playback.
    if (loopMode == NoLoop || (!chbPlay->isChecked() && !chbRepeatLeg->isChecked())) Stopped = true;
    // A leg with no length to play (a to-control at or before the from-control, or no runner
    // with a time at both) would be repeated every second with a beep and nothing moving.
    if (loopMode == LoopLeg && EndTime <= 0) Stopped = true;
    if (Stopped) {
        endLoop();
        return;
    }
    roundDue = true;
    schedule(loopMode == LoopLeg ? RepeatLegMs : FrameMs);
    updateButtons();
}

void TFSimulation::mapBackingDrawn()
{
    // What was painted over the old backing went with it, as on the old canvas; while a
    // playback runs the trails are painted anew.
    earlierPlaybacks.clear();
    if (running) return;
    TrailsShown = false;
    // A stopped playback's runners and course went with it too, as "Refresh" promises; a
    // looping one goes on painting them at its next round.
    if (Stopped) {
        Runners.clear();
        playCourseId = 0;
    }
}

void TFSimulation::showOnMap()
{
    if (!MapForm) return;
    connect(MapForm, &TMapForm::BackingDrawn, this, &TFSimulation::mapBackingDrawn,
        Qt::UniqueConnection);
    QPointer<TFSimulation> self(this);
    MapForm->PaintAnimation = [self] {
        if (self) self->paintRunners();
    };
    MapForm->viewport()->update();
}

void TFSimulation::paintRunners()
{
    if (!MapForm) return;
    // The courses first, so that no course hides the trails of an earlier playback.
    QList<int32_t> courses;
    for (const TEarlierPlayback &p : earlierPlaybacks)
        courses << p.CourseId;
    courses << playCourseId;
    const TEventSettings &s = EventSettingsBuf;
    for (qsizetype i = 0; i < courses.size(); ++i) {
        if (courses[i] <= 0 || courses.indexOf(courses[i]) != i) continue;
        SetOverprintStyle(OverprintColor, s.LineWidth, s.CourseFontHeight);
        DrawCourse(courses[i], 0, OverprintColor, false);
    }
    for (const TEarlierPlayback &p : earlierPlaybacks)
        paintPlayback(p.Runners, p.Placed, p.PlacedAt, p.RepeatLeg);
    paintPlayback(Runners, placed && TrailsShown, placedAt, repeatLeg);
}

void TFSimulation::paintPlayback(const std::vector<std::unique_ptr<TZavSim>> &runners,
    bool withTrails, double clock, bool legOnly)
{
    // Runner 1 last, on top.
    const int shown = std::min(int(runners.size()), MaxShown);
    for (int i = shown - 1; i >= 0; --i) {
        const TZavSim &r = *runners[size_t(i)];
        SetMapPenForRunner(r);
        if (withTrails) paintTrail(r, clock, legOnly);
        DrawArc(true, r.X, r.Y, RunnerMarkRadius, 0, 2 * std::numbers::pi);
    }
}

void TFSimulation::SetMapPenForRunner(const TZavSim &runner)
{
    // The runner's width is in window pixels, whatever the zoom.
    const double mm = runner.PenWidth * MapForm->MmPerPixel / std::max(MapForm->Zoom, 1e-6);
    SetDrawStyle(runner.PenColour, mm, 0);
}

void TFSimulation::paintTrail(const TZavSim &runner, double clock, bool legOnly)
{
    // The route points passed by the clock of the last placement (their times rise along the
    // route), then the runner's place. A repeated leg shows the leg alone: the points before
    // the from-control carry negative times.
    QPolygon line;
    line.reserve(runner.RoutePointCount() + 1);
    for (int n = 1; n <= runner.RoutePointCount(); ++n) {
        const TMinSec t = runner.RoutePoints[n - 1].Time;
        if (!(t < clock)) break;
        if (legOnly && t < 0) continue;
        line << DevicePoint(
            GetRoutePointCoord(runner, n, true), GetRoutePointCoord(runner, n, false));
    }
    if (line.isEmpty()) return;
    line << DevicePoint(runner.X, runner.Y);
    TOutputDevice *device = OutputLayer().Devices[otScreen];
    if (!device) return;
    QPainter *painter = device->Painter();
    if (!painter) {
        device->MoveTo(line.first().x(), line.first().y());
        for (qsizetype i = 1; i < line.size(); ++i)
            device->LineTo(line[i].x(), line[i].y());
        return;
    }
    // Separate segments with square caps take the painter's fast way for wide lines (a joined
    // polyline with round joins costs ten times as much); segments off the window are left out.
    QPen pen = painter->pen();
    pen.setCapStyle(Qt::SquareCap);
    painter->setPen(pen);
    const int margin = pen.width() + 1;
    const QRect window = painter->device()
        ? QRect(0, 0, painter->device()->width(), painter->device()->height())
              .adjusted(-margin, -margin, margin, margin)
        : QRect();
    QList<QLine> segments;
    segments.reserve(line.size());
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QLine segment(line[i - 1], line[i]);
        if (!window.isNull()
            && !window.intersects(
                QRect(segment.p1(), segment.p2()).normalized().adjusted(0, 0, 1, 1)))
            continue;
        segments << segment;
    }
    painter->drawLines(segments);
}

bool TFSimulation::refuseToClose()
{
    if (Stopped) return false;
    MyMessageDlg(QString(),
        LangText("Animace běží. Nejprve ji zastavte.", "Animation is running. Stop it first."),
        mtInformation, mbOK, 0);
    return true;
}

void TFSimulation::endBeforeClose()
{
    // A stopped playback whose last frame has not come yet ends here.
    PlayTimer->stop();
    running = false;
    roundDue = false;
    CloseFacesWindow();
    if (MapForm && MapForm->PaintAnimation) {
        MapForm->PaintAnimation = nullptr;
        MapForm->viewport()->update();
    }
}

void TFSimulation::done(int result)
{
    if (refuseToClose()) return;
    endBeforeClose();
    TKBXForm::done(result);
}

TFSimulation *ShowSimulation()
{
    if (!theWindow())
        theWindow() = new TFSimulation(QApplication::activeWindow());
    else
        theWindow()->FollowStage();
    theWindow()->show();
    theWindow()->raise();
    return theWindow().data();
}

TFSimulation *SimulationWindow()
{
    return theWindow().data();
}
