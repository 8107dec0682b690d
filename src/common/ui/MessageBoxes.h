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

// Installs the windows for the rest of the run; called once by main().
void InstallMessageBoxes();
