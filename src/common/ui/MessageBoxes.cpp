#include "common/ui/MessageBoxes.h"

#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/InformDlg.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

QString titleOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return LangText("Varování", "Warning");
    case mtError:
        return LangText("Chyba", "Error");
    case mtInformation:
        return LangText("Informace", "Information");
    case mtConfirmation:
        return LangText("Potvrzení", "Confirm");
    case mtCustom:
        break;
    }
    return Product::Title;
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TModalResult TQtDialogUi::ShowMessageBox(
    const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    QMessageBox box(
        iconOf(type), titleOf(type), message, QMessageBox::NoButton, QApplication::activeWindow());
    struct Entry
    {
        TMsgDlgBtn button;
        QMessageBox::StandardButton standard;
        TModalResult answer;
    };
    static constexpr Entry entries[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbAll, QMessageBox::NoButton, mrAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbClose, QMessageBox::Close, mrCancel},
    };
    QList<QPair<QAbstractButton *, TModalResult>> answers;
    for (const Entry &entry : entries) {
        if (!(buttons & entry.button)) continue;
        QAbstractButton *button = entry.standard == QMessageBox::NoButton
            ? box.addButton(LangText("Vše", "All"), QMessageBox::AcceptRole)
            : box.addButton(entry.standard);
        answers.append({button, entry.answer});
    }
    QAbstractButton *help = nullptr;
    if (buttons & mbHelp) help = box.addButton(QMessageBox::Help);
    // A set without an answer button still needs a way to close the box.
    if (answers.isEmpty()) answers.append({box.addButton(QMessageBox::Ok), mrNone});

    for (;;) {
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        // The Help button opens the topic and leaves the question open.
        if (clicked != nullptr && clicked == help) {
            if (helpContext != 0) ShowHelpTopic(HelpFilePath, 0, helpContext);
            continue;
        }
        for (const auto &[button, answer] : answers) {
            if (button == clicked) return answer;
        }
        // Closed without a button: the box was cancelled.
        return mrCancel;
    }
}

bool TQtDialogUi::ShowInputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString edited = QInputDialog::getText(
        QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = edited;
    return ok;
}

bool TQtDialogUi::ShowInformNotice(const QString &message)
{
    return ExecuteInformDlg(message);
}

void InstallMessageBoxes()
{
    static TQtDialogUi ui;
    SetDialogUi(&ui);
}
