#pragma once
// The main window of the program.

#include <QtWidgets/QMainWindow>

class QProgressBar;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    void ShowCaption();

    // The progress gauge of the status line (app/Gauge.h).
    QProgressBar *Gauge1 = nullptr;

private:
    void SimulatorofSPORTident1Click();
};
