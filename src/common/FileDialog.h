#pragma once
// The file dialogs of the program: one function over the open and save dialogs that adds a
// default extension taken from the filter, asks before a file is overwritten, and leaves the
// current folder as it was.
//
// Filters come in the form of Windows file dialogs, pairs of a description and a pattern separated
// by "|" ("Text files |*.txt|All files|*.*"); the dialog gets them as Qt name filters. The
// dialog window is installed by the ui; tests install a scripted one.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TFileDialogRequest
{
    QString Title;
    QString FileName; // the name the dialog starts with
    QStringList NameFilters; // Qt name filters, "Text files (*.txt *.TXT)"
    QString DefaultExt; // without the dot; empty for none
    QString InitialFolder; // empty: the dialog's own default
    bool Save = false;
};

class TFileDialogUi
{
public:
    virtual ~TFileDialogUi() = default;
    // Shows the dialog; true and the chosen file on OK. A save dialog does not ask about
    // overwriting itself: ExecuteFileDialog does.
    virtual bool Execute(const TFileDialogRequest &request, QString &fileName) = 0;
    // The folder picker, which lets the user create a folder; true and the chosen folder on
    // OK. `folder` holds the folder to start in. Without a window it counts as cancelled.
    virtual bool ExecuteFolder(const QString &title, QString &folder);
};

// Not owned; nullptr removes it (every dialog then counts as cancelled).
void SetFileDialogUi(TFileDialogUi *ui);

// The default extension of a filter: the three characters after its first "*.", none when the
// filter holds "*.*" or no "*." at all.
QString DefaultExtOfFilter(const QString &filter);
// Appends "." + ext when the name holds no "." at all (a dot of a folder counts) and there is
// an extension.
QString AddDefaultExt(const QString &fileName, const QString &ext);
// The filter as Qt name filters. Each pattern is offered in its own letter case and in lower
// and upper case, as the Windows dialogs matched without regard to case.
QStringList NameFiltersOfFilter(const QString &filter);

// Asks (warning, Yes and No) whether the existing file may be overwritten; true on Yes.
bool ConfirmOverwrite(const QString &fileName);
// False for an empty name; for an existing file ConfirmOverwrite; true otherwise.
bool CanWriteFile(const QString &fileName);

// On OK the chosen name (with the default extension added) goes to `fileName`; a save dialog
// answers true only when the file may be written. On Cancel `fileName` stays as it was.
bool ExecuteFileDialog(const QString &title, QString &fileName, const QString &filter, bool save,
    const QString &initialFolder);
// The text holds the filter on the way in and the chosen name on the way out (empty when the
// dialog was cancelled).
bool ChooseFileIn(
    const QString &title, QString &filterAndName, const QString &initialFolder, bool save);
bool ChooseFile(const QString &title, QString &filterAndName, bool save);
bool ChooseOpenFile(const QString &title, QString &filterAndName);
// The folder picker, starting at `folder`; on OK the chosen folder (without a trailing "/")
// goes to `folder`, on Cancel it stays as it was.
bool ChooseFolder(const QString &title, QString &folder);
