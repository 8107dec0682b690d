#pragma once
// Stands in for the open, save and folder dialogs: records each request and answers from a
// script, in turn; a null text cancels, and so does running out of answers. With `wanderTo`
// set it changes the current folder while it is open, as a platform dialog may.

#include "common/FileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QStringList>

class ScriptedFileDialog : public TFileDialogUi
{
public:
    ScriptedFileDialog() { SetFileDialogUi(this); }
    ~ScriptedFileDialog() override { SetFileDialogUi(nullptr); }
    ScriptedFileDialog(const ScriptedFileDialog &) = delete;
    ScriptedFileDialog &operator=(const ScriptedFileDialog &) = delete;

    QStringList answers;
    QString wanderTo;
    QList<TFileDialogRequest> requests;
    // The folder picker: its answers in turn (a null text cancels), and "title|start folder"
    // of each request.
    QStringList folderAnswers;
    QStringList folderRequests;

    bool Execute(const TFileDialogRequest &request, QString &fileName) override
    {
        requests.append(request);
        if (!wanderTo.isEmpty()) QDir::setCurrent(wanderTo);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isNull()) return false;
        fileName = answer;
        return true;
    }
    bool ExecuteFolder(const QString &title, QString &folder) override
    {
        folderRequests.append(title + QLatin1Char('|') + folder);
        const QString answer = folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
        if (answer.isNull()) return false;
        folder = answer;
        return true;
    }
};
