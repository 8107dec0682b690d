#pragma once
// The abort box of plotter and printer runs: one button that stops the output. It holds the
// program's other windows while it is up, so nothing else (a second print among them) starts
// while the run lets events through for it.

#include "common/ui/KBXForms.h"

class QPushButton;

class TFPrintAbort : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFPrintAbort(QWidget *parent = nullptr);

    QPushButton *BitBtn1;
    void BitBtn1Click();

protected:
    // Esc and Enter press the button.
    void keyPressEvent(QKeyEvent *event) override;
};

// Installs the window of the abort dialog for the print runs (once is enough).
void InstallPrintAbortDialog();
// The open abort window, nullptr when none is shown.
TFPrintAbort *PrintAbortWindow();
