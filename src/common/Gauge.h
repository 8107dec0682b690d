#pragma once
// The one progress gauge of the program, on the main window's status line. Long operations
// start it with a text and a maximum, step it with the count of items done, and stop it; while
// it runs the mouse cursor is the hourglass. Nested operations share it: an inner GaugeStop
// stops it for the outer one too.
//
// The ui installs the gauge at start-up (the cursor works from then on); the bar itself exists
// once the main window has registered it. Tests install a recording one.

#include <QtCore/QString>

class TGaugeUi
{
public:
    virtual ~TGaugeUi() = default;
    virtual void SetBusyCursor(bool busy) = 0;
    // Position 0 of `maximum`, shown, with `hint` in the status line; painted at once.
    virtual void ShowGauge(const QString &hint, int maximum) = 0;
    virtual void SetGaugePosition(int position) = 0;
    // Hides the bar and clears the status-line hint.
    virtual void HideGauge() = 0;
};

// Not owned; nullptr removes it (the gauge functions then do nothing).
void SetGaugeUi(TGaugeUi *ui);
TGaugeUi *GaugeUi();

void GaugeStart(const QString &text, int maximum);
void GaugeStep(int position);
void GaugeStop();
// Whether a gauge has been started and not stopped since.
bool GaugeRunning();

// The gauge for as long as the object lives, stopped however the work ends.
class TGaugeRun
{
public:
    TGaugeRun(const QString &text, int maximum) { GaugeStart(text, maximum); }
    ~TGaugeRun() { GaugeStop(); }
    TGaugeRun(const TGaugeRun &) = delete;
    TGaugeRun &operator=(const TGaugeRun &) = delete;
    void Step(int position) const { GaugeStep(position); }
    // One item more done.
    void Next() { GaugeStep(++FPosition); }

private:
    int FPosition = 0;
};

// The hourglass for as long as the object lives, for work that shows no gauge of its own (opening
// an event). Gauges run inside it do not end it with their stop.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
