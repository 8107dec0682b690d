#include "common/ui/FileDialogs.h"

#include "common/ui/MessageBoxes.h"

#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>

bool TQtFileDialogUi::Execute(const TFileDialogRequest &request, QString &fileName)
{
    QFileDialog dialog(DialogParent(), request.Title);
    BringToFront(&dialog);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // ExecuteFileDialog asks before overwriting, so the question comes once and in the
    // program's words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.NameFilters.isEmpty()) dialog.setNameFilters(request.NameFilters);
    // The dialog adds the extension to a typed name without one, as the Windows dialogs did.
    if (!request.DefaultExt.isEmpty()) dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.InitialFolder.isEmpty()) dialog.setDirectory(request.InitialFolder);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    fileName = QDir::fromNativeSeparators(files.first());
    return true;
}

bool TQtFileDialogUi::ExecuteFolder(const QString &title, QString &folder)
{
    // The dialog's own folder view offers a button that creates a folder.
    QFileDialog dialog(DialogParent(), title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    BringToFront(&dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
    folder = QDir::fromNativeSeparators(chosen.first());
    return true;
}

void InstallFileDialogs()
{
    static TQtFileDialogUi ui;
    SetFileDialogUi(&ui);
}
