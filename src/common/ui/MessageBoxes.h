#pragma once
// The windows behind MyMessageDlg and MyInputQuery.

#include "common/MyMessageDlg.h"

class TQtDialogUi : public TDialogUi
{
public:
    TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override;
    bool ShowInputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool ShowInformNotice(const QString &message) override;
};

class QWidget;

// The parent of a box: the window that is active when it shows, so the box comes in front of
// it (a stay-on-top dialog included) and not behind it.
QWidget *DialogParent();
// Keeps a dialog of DialogParent() above its parent, stay-on-top ones included, and raises and
// activates it when it shows.
void BringToFront(QWidget *dialog);

// Installs the windows for the rest of the run; called once by main().
void InstallMessageBoxes();
