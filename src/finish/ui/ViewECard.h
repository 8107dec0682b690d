#pragma once
// The e-card view: drives the two readout stations itself, each through its own station reader,
// shows the last card read (number, check, start, finish, owner, punches), lists the card numbers
// read since it opened, and may process every card at once and print its ticket. The finish-queue
// window docks it; the finish window, which owns the stations itself, keeps it closed.

#include "common/ui/KBXForms.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TElPunObj;

class TFViewECard : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFViewECard(QWidget *parent = nullptr);
    ~TFViewECard() override;

    // Reader 1 or 2 on its event port and speed, or off; the station's answer shows ON or OFF.
    void SwitchReader(int reader, bool on);
    TElPunObj &Reader(int reader) const;
    // The card of the reader shown and taken: listed, processed when asked.
    void CardRead(int reader);
    void ShowCard(int reader);
    bool DetailsShown() const { return FDetails; }

    QCheckBox *chbPort1;
    QCheckBox *chbPort2;
    QFrame *ShapeSI1;
    QLabel *lbSI1;
    QFrame *ShapeSI2;
    QLabel *lbSi2;
    QLineEdit *edCardNo1;
    QLineEdit *edcardNo2;
    QLabel *lbNumber;
    QLabel *lbCheck;
    QLabel *lbStart;
    QLabel *lbFinish;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLabel *lbFirstName;
    QLabel *lbSurname;
    QLabel *lbClub;
    QListWidget *ListBox1;
    QListWidget *lbSeznam;
    QCheckBox *chbHHMMSS;
    QCheckBox *chbLog;
    QCheckBox *chbProcess;
    QCheckBox *chbTickets;
    QPushButton *btDetails;
    QLabel *lbRacom;

private:
    void FormCreate();
    void chbPortClick(int reader);
    void chbLogClick();
    void chbHHMMSSClick();
    void chbProcessClick();
    void btDetailsClick();
    void lbSeznamClick();
    void cardDetected(int reader);
    void cardReadDone(int reader);
    void setShape(int reader, const QColor &color);
    // "ON" in green for a station that answered, else "OFF" in red.
    void showStationState(int reader, bool answered);

    std::unique_ptr<TElPunObj> FReaders[2];
    int FShownReader = 0;
    bool FDetails = true;
};

// Shows the view, or creates it; refused with a warning (nullptr) while the finish window is open.
TFViewECard *ShowECardView(QWidget *parent = nullptr);
// The view while it is open.
TFViewECard *ECardViewWindow();

// Set by the finish window while it exists: the stations are then its own.
extern bool FinishWindowOpen;

// The view as the finish-queue window docks it; called once by main().
void InstallECardView();
