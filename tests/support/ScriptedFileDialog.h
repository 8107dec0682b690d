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

    bool Execute(const TFileDialogRequest &request, QString &fileName) override
    {
        requests.append(request);
        if (!wanderTo.isEmpty()) QDir::setCurrent(wanderTo);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isNull()) return false;
        fileName = answer;
        return true;
    }
};
