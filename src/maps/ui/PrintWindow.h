#pragma once
// The question how to set the print window: from the map window's view, from the printer's
// paper, or from typed margins and sizes. Only the typed rectangle is stored here; for the
// other two the main window computes the rectangle from the answer.

#include "common/ui/KBXForms.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

enum TPrintWindowChoice : int {
    pwCancelled = 0,
    pwWindow = 1,
    pwPaper = 2,
    pwSizeInMM = 3,
};

class TPrintWindow : public TKBXForm
{
    Q_OBJECT
public:
    explicit TPrintWindow(QWidget *parent = nullptr);

    QGroupBox *rgSize;
    QButtonGroup *rgSizeButtons;
    QLabel *lbTop;
    QLineEdit *edTop;
    QLabel *lbLeft;
    QLineEdit *edLeft;
    QLabel *lbHeight;
    QLineEdit *edHeight;
    QLabel *lbWidth;
    QLineEdit *edWidth;
    QLabel *lbHint;
    QPushButton *btOK;
    QPushButton *btCancel;

    // The chosen item, 1 to 3.
    TPrintWindowChoice Choice() const;
    void rgSizeClick();
    void btOKClick();

private:
    QList<QLabel *> mmLabels;
};

// Shows the dialog modally; for "size in mm" confirmed, the typed rectangle is the event's
// print window.
TPrintWindowChoice AskPrintWindow(QWidget *parent = nullptr);
