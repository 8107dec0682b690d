#pragma once
// The speaker screen: the current results of one class, refreshed by hand, on a timer or in a
// loop over the classes, and a running clock for one runner still out with the place that
// runner would take finishing now. Each command opens a new window; closing one frees it.

#include "common/ui/KBXForms.h"
#include "net/komentat.h"

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

class TFKomentator : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFKomentator(QWidget *parent = nullptr);

    QComboBox *cbClass;
    QLabel *lbClasses;
    QSpinBox *seLeg;
    QLabel *lbLeg;
    QComboBox *cbResults;
    QLabel *lbResults;
    QComboBox *cbRefresh;
    QLabel *lbRefresh;
    QSpinBox *seRefresh;
    QPushButton *btRefresh;
    QGroupBox *rg1;
    QRadioButton *rbStartNo;
    QRadioButton *rbId;
    QLineEdit *edNumber;
    QPushButton *btStart;
    QPushButton *btStop;
    QLabel *lbTime;
    QLabel *lbName;
    QListWidget *lbClass;
    QTimer *Timer1;
    QTimer *Timer2;

    int32_t ClassId() const { return FClassId; }
    int32_t FollowedRunId() const { return FFollowed.RunId; }
    bool Relay() const { return FRelay; }

    // The timer handlers; the timers call them through the command guard.
    void Timer1Timer();
    void Timer2Timer();

    // With `warnBusy` off a busy moment passes silently (the timer's refresh).
    void RebuildClassList(bool warnBusy = true);
    void StartRunner();
    void StopRunner();
    void UpdateSpeakerControls();

private:
    void cbClassChange();
    void cbRefreshChange();
    void seRefreshChange();
    void btRefreshClick();
    // The class of cbClass's text into the window state; false when it no longer exists.
    void chooseClass();
    bool totalMode() const;

    int32_t FClassId = 0;
    bool FRelay = false;
    TFollowedRun FFollowed;
    // Set while the window sets its own controls, so their change handlers stay quiet.
    bool FSetting = false;
};

TFKomentator *ShowSpeaker(QWidget *parent = nullptr);
