#pragma once
// The event properties dialog: the event's name and report-header options, the names and
// options of the description sheets, the number of stages and, per stage, its date, zero time,
// place, course setter and team flag, the organiser, the ranking coefficient and the
// multi-stage kind. Nothing is stored before OK.

#include "common/ui/KBXForms.h"

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class TMySpinEdit;

class TFOptEvent : public TKBXForm
{
    Q_OBJECT
public:
    // `showCaption` runs after OK (the main window's caption shows the event name).
    TFOptEvent(QWidget *parent, std::function<void()> showCaption);

    void btOKClick();
    void seStagesChange();

    QTabWidget *PageControl1;
    QLineEdit *edNazZav;
    QCheckBox *chbAddDate;
    QCheckBox *chbAddDayOfWeek;
    QCheckBox *chbAddPlace;
    QCheckBox *chbAddClub;
    QCheckBox *chbAddStageNo;
    QLineEdit *edStageTitle;
    QLineEdit *edNazZavPikt;
    QCheckBox *chbAddDayP;
    QCheckBox *chbAddYearP;
    QCheckBox *chbAddPlaceP;
    QCheckBox *chbAddStageNoP;
    QButtonGroup *rgAddDayOfWeekP;
    QLineEdit *edSTitle;
    QCheckBox *chbPrintCompetitor;
    TMySpinEdit *seStages;
    TMySpinEdit *seRankKoef;
    QLineEdit *edClub;
    QButtonGroup *rgMultistage;
    QWidget *gbMultistage;
    QLineEdit *edWWWResults;
    QLabel *imEvent;
    QLineEdit *edPicture;
    // Stage 1 on the Event page, mirrored into the first row of the Stages page.
    QDateEdit *dt;
    TMySpinEdit *seHour;
    TMySpinEdit *seMin;
    QLineEdit *edPlace;
    QLineEdit *edCS;
    QCheckBox *chbRelay;
    // The rows of the Stages page, stage k at index k - 1.
    std::array<QDateEdit *, 10> dtStage {};
    std::array<TMySpinEdit *, 10> seHourStage {};
    std::array<TMySpinEdit *, 10> seMinStage {};
    std::array<QLineEdit *, 10> edPlaceStage {};
    std::array<QLineEdit *, 10> edCSStage {};
    std::array<QCheckBox *, 10> chbStage {};

private:
    std::function<void()> FShowCaption;
};
