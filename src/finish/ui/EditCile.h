#pragma once
// The finish window: the modal working window of one finish lane. It drives the lane's two
// readout stations (unless the e-card view owns them), takes one card-log line a tick into the
// lane's finish queue (TFinishLaneReader), shows the competitor just read, sets statuses by
// button, takes finish times by button or from timing files, buffers tickets and sends a finish
// record of every card with a run to the application server. The work itself lives in
// finish/FinishLane.h.

#include "common/ui/KBXForms.h"
#include "finish/StationFrames.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TCilFrontaGrid;
class TElPunObj;
class TFinishLaneReader;
class TFinishServerLink;
struct TRunResultFields;

class TfEditCile : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditCile(QWidget *parent = nullptr);
    ~TfEditCile() override;

    int Lane() const { return FLane; }
    TCilFrontaGrid *Grid() const { return grid; }
    TElPunObj &Reader(int reader) const;
    TFinishLaneReader &LaneReader() const { return *laneReader; }
    TFinishServerLink &ServerLink() const { return *serverLink; }

    // The reader's station on or off, with the questions about its unread cards.
    void SwitchReader(bool on, int reader);
    // One tick of the reading timer.
    void Timer1Timer();
    // The competitor of a queue row (`byRow`) or of an id text.
    void ShowQueueCompetitor(const QString &text, bool byRow);
    // One of the status buttons (1..5).
    void SetStatusFromWindow(int button);
    // The run of the competitor in edID; 0 when none.
    int32_t RunOfIdBox() const;
    void ShowTicketBufferCount(int count);

    QLineEdit *edID;
    QToolButton *btId;
    QCheckBox *chbStNO;
    QLineEdit *edCil;
    QLineEdit *edStart;
    QLineEdit *edCheck;
    QLineEdit *edChyb;
    QLineEdit *edPoints;
    QPushButton *btDisk;
    QPushButton *btVzdal;
    QPushButton *btPrumer;
    QPushButton *btNestartoval;
    QPushButton *btKlasifikovat;
    QLabel *lbCislo;
    QLabel *lbName;
    QLabel *lbPoradi;
    QLabel *lbVysledek;
    QLabel *lbCount;
    QLabel *lbLastTime;
    QLabel *lbTime;
    QLabel *lbBuff;
    QLabel *lbSIVersion1;
    QLabel *lbSiVersion2;
    QLabel *lbRacom;
    QFrame *ShapeSI1;
    QFrame *ShapeSI2;
    QFrame *ShapeReturn;
    QFrame *ShapeColor;
    QCheckBox *chbSI1;
    QCheckBox *chbSI2;
    QToolButton *sbReadQueue;
    QCheckBox *chbPrintResults;
    QCheckBox *chbPrintSplitTimes;
    QCheckBox *chbPrintLogo;
    QSpinBox *sePocetListku;
    QComboBox *cbPrinters;
    QPushButton *btPrint;
    QPushButton *btPrintBuffer;
    QPushButton *btDeleteBuffer;
    QPushButton *btSplitTimes;
    QPushButton *btPunches;
    QPushButton *btCard;
    QPushButton *btRecalc;
    QPushButton *btAdd;
    QPushButton *btTime;
    QCheckBox *chbServer;
    QToolButton *sbSave;
    QPushButton *btFind;
    QPushButton *btClose;
    QTimer *Timer1;
    QTimer *Timer2;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void updateTimer();
    void setLamp(QFrame *shape, const QColor &color);
    // The version label and lamp of a station: switched off "OFF" in red; switched on "off" in
    // red while it has not answered, else its kind in green.
    void showStation(int reader, bool on, TStationProtocol found);
    TRunResultFields resultFields() const;
    void edIDChange();
    void btIdClick();
    void chbStNOClick();
    void chbSIClick(int reader);
    void btPrintClick();
    void btSplitTimesClick();
    void btPunchesClick();
    void btCardClick();
    void btRecalcClick();
    void btAddClick();
    void btTimeClick();
    void btPrintBufferClick();
    void btDeleteBufferClick();
    void chbPrintResultsClick();
    void chbServerClick();
    void Timer2Timer();
    void cardProcessed(int32_t runId, bool rented);

    int FLane = 1;
    bool FUpdating = false;
    bool FViewOwnsStations = false;
    int FColour = 0;
    bool FTicketPortOpened = false;
    TCilFrontaGrid *grid = nullptr;
    std::unique_ptr<TElPunObj> FReaders[2];
    std::unique_ptr<TFinishLaneReader> laneReader;
    TFinishServerLink *serverLink = nullptr;
};

// Opens the finish window of the lane (asked in network mode) and shows it modally; refused
// while the finish-queue window is open.
void ShowFinishWindow(QWidget *parent = nullptr);
// The finish window while it is open.
TfEditCile *FinishWindow();
