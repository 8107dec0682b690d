#include "analysis/ui/Simulation.h"

#include "analysis/LegSplitTimes.h"
#include "analysis/SimulationLists.h"
#include "analysis/ui/AnalFaces.h"
#include "analysis/ui/AnalOptions.h"
#include "analysis/ui/AnalSplittimes.h"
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
#include <QtGui/QCloseEvent>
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
    TrackBar1->setRange(0, 12);
    TrackBar1->setValue(8);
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
             static_cast<QWidget *>(sbSettings), static_cast<QWidget *>(TrackBar1)})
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
    connect(chbRepeatLeg, &QCheckBox::toggled, cbLegTo, &QComboBox::setEnabled);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { AddSelectedRunner(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { AddSelectedRunner(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { RemoveSelectedRunner(); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelectedRunner(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { TakeFirstRunners(); });
    connect(SpeedButton2, &QPushButton::clicked, ListBox2, &QListWidget::clear);
    connect(sbPlay, &QPushButton::clicked, this, [this] { sbPlayClick(); });
    connect(sbRefresh, &QPushButton::clicked, this, [] {
        if (MapForm) MapForm->Redraw();
    });
    connect(sbSettings, &QPushButton::clicked, this, [this] { sbSettingsClick(); });

    fillSwatches();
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
    // The clock, the looping modes and the trails come with the playback.
    PlayAnimation();
}

void TFSimulation::setPlaying(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(sbPlay), static_cast<QWidget *>(cbClass),
             static_cast<QWidget *>(cbLeg)})
        w->setEnabled(!on);
    cbLegTo->setEnabled(!on && chbRepeatLeg->isChecked());
}

bool TFSimulation::PlayAnimation()
{
    if (ListBox2->count() == 0) return false;
    setPlaying(true);
    Runners.clear();
    const auto colours = trailColours();
    const auto widths = trailWidths();
    TRunnerOptions options;
    options.StartMode = chbStart->isChecked();
    options.UseRoutes = chbUseRoutes->isChecked();
    options.EmptyControls = chbEmptyControls->isChecked();
    options.FromControl = std::max(0, cbLeg->currentIndex());
    for (int i = 0; i < ListBox2->count(); ++i) {
        if (!LoadSimulationRun(ListBox2->item(i)->text())) {
            Runners.clear();
            setPlaying(false);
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
        Runners.push_back(std::move(runner));
    }
    if (chbFaces->isChecked()) {
        for (int slot = 1; slot <= MaxShown; ++slot) {
            const TZavSim *r
                = slot <= int(Runners.size()) ? Runners[size_t(slot - 1)].get() : nullptr;
            ShowCompetitorFace(slot, r ? r->Name : QString(), r ? r->Country : QString());
        }
    }
    if (TFAnalSplittimes *legs = LegSplittimesWindow()) {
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
        if (from > 0) {
            legs->ZoomToLeg = true;
            const QSignalBlocker quiet(legs->cbNumber);
            legs->cbNumber->setCurrentIndex(from);
        }
        legs->FillGrid();
        legs->update();
        const TZavSim &last = *Runners[std::min(Runners.size(), size_t(MaxShown)) - 1];
        if (rgMoveMap[3]->isChecked() && MapForm && from + 1 <= last.LastIndex())
            ZoomMapToLeg(*MapForm, last.Codes[from], last.Codes[from + 1]);
    }
    showOnMap();
    setPlaying(false);
    return true;
}

void TFSimulation::showOnMap()
{
    if (!MapForm) return;
    QPointer<TFSimulation> self(this);
    MapForm->PaintAnimation = [self] {
        if (self) self->paintRunners();
    };
    MapForm->viewport()->update();
}

void TFSimulation::paintRunners()
{
    if (!MapForm) return;
    const TEventSettings &s = EventSettingsBuf;
    if (ClassId > 0 && ReadRecordById(rkClass, ClassId) && IsValidStage(CurrentStage)
        && ClassBuf.Course[CurrentStage] > 0) {
        SetOverprintStyle(OverprintColor, s.LineWidth, s.CourseFontHeight);
        DrawCourse(ClassBuf.Course[CurrentStage], 0, OverprintColor, false);
    }
    // Runner 1 last, on top.
    const int shown = std::min(int(Runners.size()), MaxShown);
    for (int i = shown - 1; i >= 0; --i) {
        const TZavSim &r = *Runners[size_t(i)];
        const double penMm = r.PenWidth * MapForm->MmPerPixel / std::max(MapForm->Zoom, 1e-6);
        SetDrawStyle(r.PenColour, penMm, 0);
        DrawArc(true, r.X, r.Y, RunnerMarkRadius, 0, 2 * std::numbers::pi);
    }
}

void TFSimulation::closeEvent(QCloseEvent *event)
{
    if (!Stopped) {
        MyMessageDlg(QString(),
            LangText("Animace běží. Nejprve ji zastavte.", "Animation is running. Stop it first."),
            mtInformation, mbOK, 0);
        event->ignore();
        return;
    }
    CloseFacesWindow();
    if (MapForm && MapForm->PaintAnimation) {
        MapForm->PaintAnimation = nullptr;
        MapForm->viewport()->update();
    }
    TKBXForm::closeEvent(event);
}

TFSimulation *ShowSimulation()
{
    if (!theWindow()) theWindow() = new TFSimulation(QApplication::activeWindow());
    theWindow()->show();
    theWindow()->raise();
    return theWindow().data();
}

TFSimulation *SimulationWindow()
{
    return theWindow().data();
}
