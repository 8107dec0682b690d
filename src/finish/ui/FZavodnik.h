#pragma once
// The competitor window at the finish: one competitor's run of the current stage (personal
// data, card, times, result and place) with the buttons that set a result status, classify or
// recompute the run, print its ticket and open its split times or punches. At most one exists;
// the queue windows dock it, and while it is open the finish shows its competitors there
// (SetFinishCompetitorView). The rules behind the buttons are in finish/FinishCompetitor.h.

#include "common/ui/KBXForms.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
struct TRunResultFields;

class TFZavodnik : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFZavodnik(QWidget *parent = nullptr);
    ~TFZavodnik() override;

    // Fills the window and rewrites the ID box; true when found.
    bool LoadCompetitor(const QString &idText, bool startNoMode);
    // The run of the current stage named by the text (a start number in start-number mode);
    // false, with nothing changed, when there is none.
    bool FillCompetitorForm(const QString &idText, bool startNoMode, bool rewriteId);
    // Kinds 1..6 of TCompetitorStatusKind, from the boxes as they stand.
    void SetCompetitorStatus(int kind);
    void btKlasifikovatClick();

    int32_t PersonId() const { return FPersonId; }
    int32_t RunId() const { return FRunId; }

    QLineEdit *edID;
    QToolButton *btId;
    QCheckBox *chbStNO;
    QLineEdit *edName;
    QTabWidget *PageControl1;
    QWidget *tsPrihlasky;
    QWidget *tsLosovani;
    QWidget *tsResults;
    QLineEdit *edShortClub;
    QToolButton *btClub;
    QLineEdit *edClubName;
    QLineEdit *edNatCode;
    QLineEdit *edLicence;
    QLineEdit *edClass;
    QToolButton *btClass;
    QLineEdit *edECard;
    QLineEdit *edCil;
    QLineEdit *edStart;
    QLineEdit *edCheck;
    QLineEdit *edChyb;
    QLineEdit *edPoints;
    QLabel *lbVysledek;
    QLabel *lbPoradi;
    QLabel *lbReturnCard;
    QPushButton *btNestartoval;
    QPushButton *btVzdal;
    QPushButton *btDisk;
    QPushButton *btPrumer;
    QPushButton *btKlasifikovat;
    QPushButton *btRecalculate;
    QPushButton *btPrint;
    QPushButton *btSplitTimes;
    QPushButton *btPunches;
    QPushButton *btCard;
    QToolButton *sbSave;

private:
    void edIDChange();
    void btIdClick();
    void chbStNOClick();
    void btPrintClick();
    void btSplitTimesClick();
    void btPunchesClick();
    void btCardClick();
    void btClubClick();
    void btClassClick();
    void sbSaveClick();
    void PageControl1Change();
    // Loads the competitor of the ID box again; true when found.
    bool reload();
    TRunResultFields resultFields() const;

    int32_t FPersonId = -1;
    int32_t FRunId = -1;
    bool FUpdating = false;
};

// Shows the window, or creates it; with a text, loads that competitor.
TFZavodnik *ShowCompetitorWindow(
    const QString &idText = QString(), bool startNoMode = false, QWidget *parent = nullptr);
// The window while it is open.
TFZavodnik *CompetitorWindow();

// The paper card's punches entered by hand for the card use: the points of the controls marked,
// or -1 when cancelled. The finish window's unit installs it; without it the button does nothing.
using TPunchesEnter = std::function<double(int32_t cardNo, int cardUse)>;
void SetPunchesEnter(TPunchesEnter enter);

// The competitor window as the queue windows dock it; called once by main().
void InstallCompetitorWindow();
