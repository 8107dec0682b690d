#pragma once
// The information notice that the user can silence: a message, OK, and a box for "do not show
// next time". ShowInformDlg (app/MyMessageDlg.h) decides whether it is shown at all and keeps
// the answer.

#include "common/ui/KBXForms.h"

class QCheckBox;
class QTextEdit;

class TFInformDlg : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFInformDlg(const QString &message, QWidget *parent = nullptr);

    bool DontShowAgain() const;
    QCheckBox *CheckBox() const { return FCheckBox; }
    QTextEdit *Memo() const { return FMemo; }

private:
    QTextEdit *FMemo;
    QCheckBox *FCheckBox;
};

// Shows the notice modally; true when it was closed with the box ticked.
bool ExecuteInformDlg(const QString &message);
