#pragma once
// The open and save dialogs behind ExecuteFileDialog (app/FileDialog.h).

#include "app/FileDialog.h"

class TQtFileDialogUi : public TFileDialogUi
{
public:
    bool Execute(const TFileDialogRequest &request, QString &fileName) override;
};

// Installs the dialogs for the rest of the run; called once by main().
void InstallFileDialogs();
