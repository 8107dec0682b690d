#pragma once
// Every question and report to the user goes through MyMessageDlg, so the program can run
// without a user: with AutoAnswerDialogs on nothing is shown and each question gets a fixed
// answer. Beside it stand the input query and the information notice ShowInformDlg. The boxes
// themselves are windows the ui installs at start-up (TDialogUi); tests install a scripted one.

#include <QtCore/QString>
#include <cstdint>

enum TMsgDlgType : int {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

// A set of buttons, one bit per button.
using TMsgDlgButtons = uint16_t;
enum TMsgDlgBtn : TMsgDlgButtons {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
    mbClose = 1 << 11,
};
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

using TModalResult = int16_t;
enum : TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// The windows behind the boxes.
class TDialogUi
{
public:
    virtual ~TDialogUi() = default;
    // A modal box with the dialog type's icon and title; returns the button pressed.
    virtual TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
        = 0;
    // A modal one-line input box; true and the edited value on OK.
    virtual bool ShowInputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // The information notice with its "do not show again" box; true when the box was ticked.
    // Without a window of its own it is a plain information box that is never silenced.
    virtual bool ShowInformNotice(const QString &message);
};

// Not owned; nullptr removes it. Without one, boxes answer mrNone and queries false.
void SetDialogUi(TDialogUi *ui);
TDialogUi *DialogUi();

// Off at start; the developer self-tests switch it on for their run.
extern bool AutoAnswerDialogs;

// The answer of unattended mode: the first of Yes, No, OK, Cancel, Abort, Retry, Ignore,
// All, No to all, Yes to all that the set holds; mrNone when it holds none of them.
TModalResult AutoAnswer(TMsgDlgButtons buttons);

// The caption is never shown: the box takes the title of the dialog type.
TModalResult MyMessageDlg(const QString &caption, const QString &message, TMsgDlgType type,
    TMsgDlgButtons buttons, int helpContext);
TModalResult ConditionalMessageDlg(const QString &caption, const QString &message, TMsgDlgType type,
    TMsgDlgButtons buttons, int helpContext);
// The last two arguments are accepted for the callers and not used.
bool MyInputQuery(const QString &caption, const QString &prompt, QString &value, int maxLength = 0,
    const QString &text = QString());
// Shows the error box and answers false when the folder does not allow writing.
bool CheckFolderWritable(const QString &folder);
// The information notice that the user can silence for good: `key` names it in the section
// [InformationDialogs] of the settings file, where 1 means "not again". Unattended runs show
// nothing.
void ShowInformDlg(const QString &message, const QString &key);
