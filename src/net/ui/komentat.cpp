/*
 * Shows the results of one class for a commentator and can follow one runner against them. A
 * change of class, a button or Timer2 rebuilds the list, while Timer1 advances the followed
 * runner's clock each second and selects the row that time would take. Handlers share FClassId,
 * FRelay and FFollowed: the class must be chosen first, then the controls updated, which sets
 * FRelay, and the list built last. Every rebuild is preceded by StopRunner, so following does not
 * outlast a refresh.
 */
#include "net/ui/komentat.h"

#include "common/CommandGuard.h"
#include "common/FlagHold.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/NamedWidgets.h"
#include "data/Classes.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/RunnerList.h"
#include "net/SplitClient.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace {

// The values are the positions of the entries in cbRefresh and are compared with its currentIndex,
// so both must keep the same order.
enum TRefreshMode { rmManual = 0, rmAutomatic = 1, rmClassesLoop = 2 };

} // namespace

// Builds the widgets, loads the first class and connects the signals last, so the setup itself
// triggers no handler. The window deletes itself on close, and both timers are its children and go
// with it.
TFKomentator::TFKomentator(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FKomentator"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowTitle(LangText("Komentátor - výsledky kategorie", "Commentator - Class results"));
    HelpContext = 561;

    auto *layout = new QGridLayout(this);
    lbClasses = NamedLabel(this, "lbClasses", LangText("Kategorie", "Class"));
    cbClass = new QComboBox(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    layout->addWidget(lbClasses, 0, 0);
    layout->addWidget(cbClass, 1, 0);

    lbLeg = NamedLabel(this, "lbLeg", LangText("Úsek", "Leg"));
    seLeg = new QSpinBox(this);
    seLeg->setObjectName(QStringLiteral("seLeg"));
    seLeg->setRange(1, 10);
    seLeg->setValue(1);
    layout->addWidget(lbLeg, 0, 1);
    layout->addWidget(seLeg, 1, 1);

    lbResults = NamedLabel(this, "lbResults", LangText("Výsledky", "Results"));
    cbResults = new QComboBox(this);
    cbResults->setObjectName(QStringLiteral("cbResults"));
    cbResults->addItems({LangText("Etapa", "Stage"), LangText("Celkem", "Total")});
    // Stage and total differ only when the event has more than one stage.
    cbResults->setEnabled(EventSettingsBuf.StageCount > 1);
    layout->addWidget(lbResults, 0, 2);
    layout->addWidget(cbResults, 1, 2);

    lbRefresh = NamedLabel(this, "lbRefresh", LangText("Obnovit", "Refresh"));
    cbRefresh = new QComboBox(this);
    cbRefresh->setObjectName(QStringLiteral("cbRefresh"));
    cbRefresh->addItems({LangText("Ručně", "Manual"), LangText("Automaticky", "Automatic"),
        LangText("Smyčka kategorií", "Classes loop")});
    seRefresh = new QSpinBox(this);
    seRefresh->setObjectName(QStringLiteral("seRefresh"));
    seRefresh->setRange(10, 999);
    seRefresh->setValue(60);
    btRefresh = new QPushButton(LangText("Obnovit", "Refresh"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    layout->addWidget(lbRefresh, 0, 3);
    layout->addWidget(cbRefresh, 1, 3);
    layout->addWidget(seRefresh, 1, 4);
    layout->addWidget(btRefresh, 1, 5);

    rg1 = new QGroupBox(LangText("Zadej", "Enter"), this);
    rg1->setObjectName(QStringLiteral("rg1"));
    auto *rgLayout = new QHBoxLayout(rg1);
    rbStartNo = new QRadioButton(LangText("St.číslo", "Start No."), rg1);
    rbStartNo->setObjectName(QStringLiteral("rbStartNo"));
    rbStartNo->setChecked(true);
    rbId = new QRadioButton(QStringLiteral("ID"), rg1);
    rbId->setObjectName(QStringLiteral("rbId"));
    rgLayout->addWidget(rbStartNo);
    rgLayout->addWidget(rbId);
    layout->addWidget(rg1, 2, 0, 1, 2);
    edNumber = new QLineEdit(this);
    edNumber->setObjectName(QStringLiteral("edNumber"));
    edNumber->setMaxLength(8);
    layout->addWidget(edNumber, 2, 2);
    btStart = new QPushButton(QStringLiteral("Start"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btStop = new QPushButton(QStringLiteral("Stop"), this);
    btStop->setObjectName(QStringLiteral("btStop"));
    layout->addWidget(btStart, 2, 3);
    layout->addWidget(btStop, 2, 4);

    lbTime = NamedLabel(this, "lbTime", QString());
    lbName = NamedLabel(this, "lbName", QString());
    layout->addWidget(lbTime, 3, 0);
    layout->addWidget(lbName, 3, 1, 1, 5);

    lbClass = new QListWidget(this);
    lbClass->setObjectName(QStringLiteral("lbClass"));
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    lbClass->setFont(fixed);
    layout->addWidget(lbClass, 4, 0, 1, 6);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // The box counts seconds and the timer milliseconds: the starting 60 gives 60000. The timer is
    // not started here; cbRefreshChange does that when a mode other than manual is chosen.
    Timer2->setInterval(seRefresh->value() * 1000);

    FormCreate();

    // The class list, its first class chosen as a change of class chooses it.
    {
        // StageClassNames also sets which entry to select; -1 would leave the box without a
        // choice, and chooseClass then looks up an empty name.
        TFlagHold setting(FSetting);
        int selected = -1;
        cbClass->addItems(StageClassNames(QString(), selected));
        cbClass->setCurrentIndex(selected);
    }
    // A first list that cannot be built is reported; the window opens all the same.
    RunGuarded(windowTitle(), [this] { cbClassChange(); });

    // Wraps a method as a slot: it does nothing while FSetting is held, so code can move a box
    // without its handler running, and otherwise runs inside RunGuarded under the given operation
    // name. The name and the method are captured by value because the slot outlives this
    // constructor.
    const auto guarded = [this](const QString &operation, void (TFKomentator::*method)()) {
        return [this, operation, method] {
            if (!FSetting) RunGuarded(operation, [&] { (this->*method)(); });
        };
    };
    const QString caption = windowTitle();
    connect(cbClass, &QComboBox::currentIndexChanged, this,
        guarded(caption, &TFKomentator::cbClassChange));
    connect(cbResults, &QComboBox::currentIndexChanged, this,
        guarded(caption, &TFKomentator::cbClassChange));
    connect(cbRefresh, &QComboBox::currentIndexChanged, this,
        guarded(caption, &TFKomentator::cbRefreshChange));
    connect(
        seRefresh, &QSpinBox::valueChanged, this, guarded(caption, &TFKomentator::seRefreshChange));
    // A new leg needs a new list but the class stays, so this takes the shorter refresh path and
    // not cbClassChange.
    connect(seLeg, &QSpinBox::valueChanged, this, guarded(caption, &TFKomentator::btRefreshClick));
    connect(edNumber, &QLineEdit::textChanged, this,
        guarded(caption, &TFKomentator::UpdateSpeakerControls));
    connect(
        btRefresh, &QPushButton::clicked, this, guarded(caption, &TFKomentator::btRefreshClick));
    connect(btStart, &QPushButton::clicked, this, guarded(caption, &TFKomentator::StartRunner));
    connect(btStop, &QPushButton::clicked, this, guarded(caption, &TFKomentator::StopRunner));
    connect(Timer1, &QTimer::timeout, this, guarded(caption, &TFKomentator::Timer1Timer));
    connect(Timer2, &QTimer::timeout, this, guarded(caption, &TFKomentator::Timer2Timer));
}

// Index 1 is the second entry of cbResults, the total over the stages.
bool TFKomentator::totalMode() const
{
    return cbResults->currentIndex() == 1;
}

// Leaves FClassId at 0 when the name is unknown or the class record cannot be read. The other
// methods take 0 as no class: no list is built and the relay controls stay hidden.
void TFKomentator::chooseClass()
{
    FClassId = FindClassId(cbClass->currentText());
    if (FClassId <= 0 || !ReadRecordById(rkClass, FClassId)) FClassId = 0;
}

// Also serves a switch between stage and total. StopRunner updates the controls while FClassId is
// still the old class, so they are updated again after chooseClass; without that second call the
// list would be built with the old class's FRelay.
void TFKomentator::cbClassChange()
{
    StopRunner();
    lbTime->clear();
    lbName->clear();
    chooseClass();
    UpdateSpeakerControls();
    RebuildClassList();
}

void TFKomentator::btRefreshClick()
{
    StopRunner();
    lbTime->clear();
    lbName->clear();
    RebuildClassList();
}

void TFKomentator::cbRefreshChange()
{
    // The interval is set before the start, so the first tick comes one full period after the mode
    // is chosen.
    Timer2->setInterval(seRefresh->value() * 1000);
    if (cbRefresh->currentIndex() == rmManual)
        Timer2->stop();
    else
        Timer2->start();
    UpdateSpeakerControls();
}

void TFKomentator::seRefreshChange()
{
    // Setting the interval restarts a running timer with the new period: changing to 90 makes the
    // next tick come 90000 ms from now. A stopped timer stays stopped.
    Timer2->setInterval(seRefresh->value() * 1000);
}

// Builds the list for FClassId, FRelay, the leg and the result mode. Without a class, while the
// system is busy or when the class cannot be read, it returns early and the lines already shown
// stay.
void TFKomentator::RebuildClassList(bool warnBusy)
{
    if (FClassId <= 0) return;
    if (BusySemaphores != 0) {
        // A timer's refresh passes silently: the box would come again on every tick, stacked
        // one over the other while the word stays set.
        if (warnBusy)
            MyMessageDlg(QString(),
                LangText(
                    "Systém je zaneprázdněn, zkuste to později", "System is busy. Try it later."),
                mtWarning, mbOK, 0);
        return;
    }
    // Taken after the test above, which would otherwise see this window's own bit and refuse every
    // time.
    TBusyBitHold busy(BusySpeaker);
    // The record is read again for each rebuild because the last start below comes from ClassBuf,
    // a shared buffer that may hold another class by now.
    if (!ReadRecordById(rkClass, FClassId)) return;
    TSpeakerQuery query;
    query.ClassId = FClassId;
    query.Relay = FRelay;
    query.Leg = seLeg->value();
    query.Total = totalMode();
    query.SinceLastStart = SinceClassLastStart(ClassBuf.LastStart[CurrentStage]);
    // The new lines are complete before the old ones are cleared, so an exception while building
    // them leaves the old list on screen.
    const QStringList lines = SpeakerClassLines(query);
    lbClass->clear();
    lbClass->addItems(lines);
}

// Derives the state of the controls from FFollowed, FClassId and the refresh mode, and sets FRelay
// on the way, so it must run before RebuildClassList whenever the class has changed.
void TFKomentator::UpdateSpeakerControls()
{
    // While a runner is followed, Start stays available even with an empty number box, and Stop
    // becomes available.
    if (FFollowed.RunId > 0) {
        btStart->setEnabled(true);
        btStop->setEnabled(true);
    } else {
        btStart->setEnabled(!edNumber->text().trimmed().isEmpty());
        btStop->setEnabled(false);
    }
    seRefresh->setEnabled(cbRefresh->currentIndex() != rmManual);
    // More than one leg makes a class a relay: the leg box appears and everything for following a
    // single runner is hidden.
    FRelay = FClassId > 0 && ClassLegCountById(FClassId) > 1;
    seLeg->setVisible(FRelay);
    lbLeg->setVisible(FRelay);
    edNumber->setVisible(!FRelay);
    btStart->setVisible(!FRelay);
    btStop->setVisible(!FRelay);
    rg1->setVisible(!FRelay);
    // In the loop Timer2 moves this box, so the user may not.
    cbClass->setEnabled(cbRefresh->currentIndex() != rmClassesLoop);
}

// Finds the run by start number or ID, switches to its class if another is shown, and starts
// following it. The result is gathered in a local variable because cbClassChange calls StopRunner,
// which resets FFollowed.
void TFKomentator::StartRunner()
{
    int32_t runId = 0;
    int32_t classId = 0;
    TFollowedRun followed;
    bool found = FindSpeakerRun(edNumber->text(), rbId->isChecked(), runId, classId);
    if (found && classId != FClassId) {
        // The runner's own class is shown, in its own mode.
        const int at = cbClass->findText(ClassNameById(classId));
        if (at >= 0) {
            {
                // The flag keeps the box's own signal from running the handler, so cbClassChange
                // runs exactly once, by the direct call below.
                TFlagHold setting(FSetting);
                cbClass->setCurrentIndex(at);
            }
            cbClassChange();
        } else {
            // A class that does not run in this stage has no list to place the runner in.
            found = false;
        }
    }
    if (found) found = ReadFollowedRun(runId, totalMode(), followed);
    if (!found) {
        // A failed search also ends the following of an earlier runner.
        StopRunner();
        MyMessageDlg(QString(), LangText("Závodník nebyl nalezen", "Competitor not found"),
            mtWarning, mbOK, 0);
        return;
    }
    // FFollowed must be set before the controls are updated, as its RunId is what enables Stop.
    // The clock appears with the first tick, one second later.
    FFollowed = followed;
    lbName->setText(FFollowed.Caption);
    Timer1->start();
    UpdateSpeakerControls();
}

// Leaves the time and name labels alone: after the Stop button the last clock stays readable, and
// callers that rebuild the list clear the labels themselves.
void TFKomentator::StopRunner()
{
    FFollowed = TFollowedRun();
    Timer1->stop();
    UpdateSpeakerControls();
}

// Places the followed runner among the finished ones as if the run ended now. The lines are read
// back from the list box, so the place found is also the row to select; a negative place clears
// the selection.
void TFKomentator::Timer1Timer()
{
    if (FFollowed.RunId <= 0) return;
    const TMinSec clock = FollowedRunClock(FFollowed, totalMode(), SpeakerRunningMinutes());
    lbTime->setText(RealToStrF(6, 2, clock));
    QStringList lines;
    for (int i = 0; i < lbClass->count(); ++i)
        lines << lbClass->item(i)->text();
    const int place = SpeakerVirtualPlace(lines, clock);
    if (place >= 0)
        lbClass->setCurrentRow(place);
    else
        lbClass->clearSelection();
}

// Works by the refresh mode. The busy test comes before anything is changed, so a skipped tick
// keeps the followed runner and does not move the loop on.
void TFKomentator::Timer2Timer()
{
    // A busy moment skips the tick; the next one tries again.
    if (BusySemaphores != 0) return;
    switch (cbRefresh->currentIndex()) {
    case rmAutomatic:
        StopRunner();
        lbTime->clear();
        lbName->clear();
        // The same steps as btRefreshClick, except that false suppresses the busy message.
        RebuildClassList(false);
        break;
    case rmClassesLoop: {
        if (cbClass->count() == 0) return;
        {
            TFlagHold setting(FSetting);
            // Wraps round at the end: with three classes the index goes 0, 1, 2, 0. From -1, no
            // choice, it goes to 0. The flag keeps cbClassChange from running, since its steps
            // follow here with the silent rebuild.
            cbClass->setCurrentIndex((cbClass->currentIndex() + 1) % cbClass->count());
        }
        StopRunner();
        lbTime->clear();
        lbName->clear();
        chooseClass();
        UpdateSpeakerControls();
        RebuildClassList(false);
        break;
    }
    default:
        break;
    }
}

// Each call opens another window with its own class and timers. The returned pointer is valid only
// until that window closes, because closing deletes it.
TFKomentator *ShowSpeaker(QWidget *parent)
{
    auto *window = new TFKomentator(parent);
    window->show();
    return window;
}
