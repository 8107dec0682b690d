#pragma once
// A stand-in for the message and input boxes: records every box it is asked to show and
// answers from a script, so headless tests can drive code that asks the user.
// Installed for the lifetime of the object.

#include "common/MyMessageDlg.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ScriptedDialogs : public TDialogUi
{
public:
    struct Box
    {
        QString message;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int helpContext;
    };

    ScriptedDialogs() { SetDialogUi(this); }
    ~ScriptedDialogs() override { SetDialogUi(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Answers given in turn; when they run out, defaultAnswer.
    QList<TModalResult> answers;
    TModalResult defaultAnswer = mrOk;
    // Input queries: each entry answers one query, a null QString meaning Cancel.
    QStringList inputs;

    // Information notices: whether the "do not show again" box is ticked, in turn; when they
    // run out, tickNotice.
    QList<bool> noticeTicks;
    bool tickNotice = false;

    QList<Box> boxes;
    QStringList queries; // caption + "|" + prompt + "|" + preset value
    QStringList notices;

    TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override
    {
        boxes.append({message, type, buttons, helpContext});
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    bool ShowInputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        queries.append(caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value);
        const QString answer = inputs.isEmpty() ? QString() : inputs.takeFirst();
        if (answer.isNull()) return false;
        value = answer;
        return true;
    }
    bool ShowInformNotice(const QString &message) override
    {
        notices.append(message);
        return noticeTicks.isEmpty() ? tickNotice : noticeTicks.takeFirst();
    }
};
