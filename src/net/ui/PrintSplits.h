#pragma once
// The remote split printing window: finish records relayed from other stations gather in its
// list and print as tickets on this instance's ticket printer. Closing it only hides it, so it
// keeps collecting until the program ends or a new window replaces it.

#include "common/ui/KBXForms.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TPrintSplitsList;

class TFPrintSplits : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFPrintSplits(QWidget *parent = nullptr);

    QListWidget *ListBox1;
    QCheckBox *chbPrint;
    QPushButton *btPrintBuffer;
    QSpinBox *seCount;
    QLineEdit *edIdZav;
    QToolButton *sbIn;
    QToolButton *sbOut;
    QPushButton *btClose;

    TPrintSplitsList &List() const { return *FList; }
    void AddRun(int32_t runId);
    void PrintBuffer();

private:
    void showLines();
    void sbInClick();
    void sbOutClick();
    void seCountChange(int value);

    TPrintSplitsList *FList;
};

// Creates a new window, which becomes the target of finish records.
TFPrintSplits *ShowPrintSplits(QWidget *parent = nullptr);
// The window that receives finish records now, shown or hidden; nullptr when there is none.
TFPrintSplits *PrintSplitsWindow();
