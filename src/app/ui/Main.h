#pragma once
// The main window of the program.

#include "app/MyMainForm.h"

#include <QtWidgets/QMainWindow>

class QProgressBar;

// The event's data are not opened by the window yet: every start begins a new, empty event, and
// nothing is written.
class TMainForm : public QMainWindow, public TMyMainForm
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);

    bool TestDataFileName(const QString &name) override;
    bool CanIInitData(const QString &name) override;
    bool SaveData(const QString &name) override;
    void ShowCaption() override;
    QString GetMainTempFileExt() override;

    // The progress gauge of the status line (app/Gauge.h).
    QProgressBar *Gauge1 = nullptr;

private:
    void SimulatorofSPORTident1Click();
};
