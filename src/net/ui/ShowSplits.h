#pragma once
// The live-results window: the runs of one class at one control, sorted by their time there,
// with the photo and the flag of the latest one; and the spectator control window, a running
// list of everyone who passes one control code. Both draw the lists of net/LiveResults.h, which
// the main window's split timer feeds. A live-results window is freed when closed; a spectator
// window only hides and goes on collecting.

#include "common/ui/KBXForms.h"
#include "net/LiveResults.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTimer;

class TFShowSplits : public TKBXForm, public TLiveResults
{
    Q_OBJECT
public:
    TFShowSplits(const TLiveRequest &request, QWidget *parent = nullptr);

    QLabel *lbKat;
    QLabel *lbKon;
    QCheckBox *chbAlwaysTop;
    QSpinBox *seLimit;
    QListWidget *ListBox1;
    QLabel *Image1;
    QLabel *imFlag;
    QLabel *lbClub;

protected:
    void LinesChanged() override;
    void RecordShown(const TLiveShown &shown) override;
    void changeEvent(QEvent *event) override;

private:
    // Puts the lines into the list, the latest record's line current and the new lines marked.
    void fillList();
    void bringForward();
    void showOnMap();
    // Marks the lines of the latest records and wakes up when the next mark ends.
    void paintMarks();

    QTimer *FMarkTimer;
    QList<int> FMarkedRows;
    // The list still shows older lines: the window was minimized when they changed.
    bool FListBehind = false;
};

class TFSpectControl : public TKBXForm, public TSpectatorControl
{
    Q_OBJECT
public:
    explicit TFSpectControl(int code, QWidget *parent = nullptr);
    ~TFSpectControl() override;

    QLabel *lbCode;
    QCheckBox *chbAllControls;
    QLabel *lbName;
    QListWidget *ListBox1;

protected:
    void LineAdded(const QString &line) override;
};

// Asks for a class and a control and opens a live-results window; nullptr when cancelled.
TFShowSplits *ShowSpectatorResults(QWidget *parent = nullptr);
// Asks for a control code and opens a spectator window; nullptr when cancelled or 0.
TFSpectControl *ShowSpectatorControl(QWidget *parent = nullptr);
