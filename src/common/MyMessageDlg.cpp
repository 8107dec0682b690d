/*
 * Passes questions and notices to the single installed TDialogUi and falls back to a fixed result
 * when none is installed. ConditionalMessageDlg and CheckFolderWritable both end in MyMessageDlg,
 * which tests AutoAnswerDialogs before the window pointer, so an unattended run gets its answers
 * even with no window. SetDialogUi has to run before a box can appear.
 */
#include "common/MyMessageDlg.h"

#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"

bool AutoAnswerDialogs = false;

namespace {
TDialogUi *installedUi = nullptr;
const QString InformationDialogsSection = QStringLiteral("InformationDialogs");
} // namespace

bool TDialogUi::ShowInformNotice(const QString &message)
{
    ShowMessageBox(message, mtInformation, mbOK, 0);
    // False means "not silenced", so ShowInformDlg stores nothing and the notice comes back next
    // time.
    return false;
}

void SetDialogUi(TDialogUi *ui)
{
    installedUi = ui;
}

TDialogUi *DialogUi()
{
    return installedUi;
}

TModalResult AutoAnswer(TMsgDlgButtons buttons)
{
    // Row order is the priority: mbYesNoCancel gives mrYes and mbOKCancel gives mrOk. mbHelp and
    // mbClose have no row, so a set of only those falls through to mrNone.
    static constexpr struct
    {
        TMsgDlgBtn button;
        TModalResult answer;
    } order[] = {{mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel},
        {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll},
        {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}};
    for (const auto &entry : order) {
        if (buttons & entry.button) return entry.answer;
    }
    return mrNone;
}

TModalResult MyMessageDlg(const QString &caption, const QString &message, TMsgDlgType type,
    TMsgDlgButtons buttons, int helpContext)
{
    Q_UNUSED(caption);
    if (AutoAnswerDialogs) return AutoAnswer(buttons);
    if (installedUi == nullptr) {
        qWarning("message box without a window: %s", qPrintable(message));
        return mrNone;
    }
    return installedUi->ShowMessageBox(message, type, buttons, helpContext);
}

TModalResult ConditionalMessageDlg(const QString &caption, const QString &message, TMsgDlgType type,
    TMsgDlgButtons buttons, int helpContext)
{
    // MessagesEnabled is a compile-time constant, at present true, so calls go straight on to
    // MyMessageDlg.
    if (!Product::MessagesEnabled) return mrNone;
    return MyMessageDlg(caption, message, type, buttons, helpContext);
}

bool MyInputQuery(const QString &caption, const QString &prompt, QString &value, int maxLength,
    const QString &text)
{
    Q_UNUSED(maxLength);
    Q_UNUSED(text);
    if (installedUi == nullptr) {
        qWarning("input query without a window: %s", qPrintable(prompt));
        return false;
    }
    return installedUi->ShowInputQuery(caption, prompt, value);
}

bool CheckFolderWritable(const QString &folder)
{
    if (IsFolderWritable(folder)) return true;
    QString message
        = LangText("Složka  \"%s\"  nedovoluje zápis.", "Folder  \"%s\"  does not allow writting");
    // Filled in after the language is chosen, so each translation places the folder name itself.
    message.replace(QStringLiteral("%s"), folder);
    MyMessageDlg(QString(), message, mtError, mbOK, 0);
    return false;
}

void ShowInformDlg(const QString &message, const QString &key)
{
    if (ReadAppIniInteger(InformationDialogsSection, key, 0) == 1) return;
    // A notice would stop an unattended run until someone closes it.
    if (AutoAnswerDialogs) return;
    if (installedUi == nullptr) {
        qWarning("notice without a window: %s", qPrintable(message));
        return;
    }
    if (installedUi->ShowInformNotice(message))
        WriteAppIniBool(InformationDialogsSection, key, true);
}
