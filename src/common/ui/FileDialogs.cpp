#include "common/ui/FileDialogs.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

bool TQtFileDialogUi::Execute(const TFileDialogRequest &request, QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title);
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
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), title, folder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    folder = QDir::fromNativeSeparators(chosen);
    return true;
}

void InstallFileDialogs()
{
    static TQtFileDialogUi ui;
    SetFileDialogUi(&ui);
}
