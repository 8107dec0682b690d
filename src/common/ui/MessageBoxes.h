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

// The width a box needs so that the window frame shows its whole title: the title's width in
// the box's font with room for the frame's icon and buttons.
int TitleRoomWidth(const QWidget &window);

// The parent of every box and dialog: the top-most visible window of the program, stay-on-top
// windows included, so the dialog comes in front of every window and never behind one.
QWidget *DialogParent();
// Keeps a dialog above its parent and above every stay-on-top window that is shown, and raises
// and activates it when it shows.
void BringToFront(QWidget *dialog);

// Installs the windows for the rest of the run; called once by main().
void InstallMessageBoxes();
