#pragma once
// The open and save dialogs behind ExecuteFileDialog (app/FileDialog.h).

#include "common/FileDialog.h"

class TQtFileDialogUi : public TFileDialogUi
{
public:
    bool Execute(const TFileDialogRequest &request, QString &fileName) override;
    bool ExecuteFolder(const QString &title, QString &folder) override;
};

// Installs the dialogs for the rest of the run; called once by main().
void InstallFileDialogs();
