/*
 * Collects a mailing to the clubs from the controls and hands it to SendMailToClubs, and also
 * writes a file for printing labels. A click on send goes through btSendAllClick, which holds
 * FBusy, to sendAll, which copies the fields into a TClubMailing and shows the sent and unknown
 * addresses through a callback. FBusy keeps a second sending from starting and makes done() put
 * off closing; btSendAllClick then closes the window itself. The account fields are loaded from
 * TrknConfig by the constructor and written back by FormClose, however the dialog is closed.
 */
#include "net/ui/PostOffice.h"

#include "common/CommandGuard.h"
#include "common/FileDialog.h"
#include "common/FlagHold.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/NamedWidgets.h"
#include "net/PostOffice.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Caption and pattern are separated by a bar; the attachment and the label dialogs share this one
// filter.
QString allFilesFilter()
{
    return LangText("Všechny soubory", "All file") + QStringLiteral(" (*.*)|*.*");
}

} // namespace

TFPostOffice::TFPostOffice(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FPostOffice"));
    setWindowTitle(LangText("Poštovní úřad", "Post office"));

    edSubject = Named(new QLineEdit(this), "edSubject");
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    btAttachment = Named(new QPushButton(LangText("Přílohy", "Attachments"), this), "btAttachment");
    libAttach = Named(new QListWidget(this), "libAttach");
    chbStartLists = Named(
        new QCheckBox(LangText("Připojit startovky oddílů", "Attach club start lists"), this),
        "chbStartLists");
    // Ticked to match rgStage, which starts enabled: chbStartListsClick runs only on a click and
    // would not bring the two into line at the start.
    chbStartLists->setChecked(true);
    rgStage = Named(new QGroupBox(this), "rgStage");
    // Both radio buttons have rgStage as their parent, which is what makes Qt treat them as
    // exclusive.
    rbStage = Named(new QRadioButton(LangText("Etapa", "Stage"), rgStage), "rbStage");
    rbAll = Named(new QRadioButton(LangText("Celkem", "All"), rgStage), "rbAll");
    rbStage->setChecked(true);
    auto *stageLayout = new QVBoxLayout(rgStage);
    stageLayout->addWidget(rbStage);
    stageLayout->addWidget(rbAll);
    btSendAll
        = Named(new QPushButton(LangText("Odeslat oddílům", "Send to clubs"), this), "btSendAll");
    edMyMail = Named(new QLineEdit(this), "edMyMail");
    edSMTPServer = Named(new QLineEdit(this), "edSMTPServer");
    edUser = Named(new QLineEdit(this), "edUser");
    edPassword = Named(new QLineEdit(this), "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    chbStorePassword
        = Named(new QCheckBox(LangText("Zapamatovat heslo", "Remember password"), this),
            "chbStorePassword");
    btLabels = Named(new QPushButton(LangText("Generovat soubor pro tisk štítků",
                                         "Generate file for labels printing"),
                         this),
        "btLabels");
    libSent = Named(new QListWidget(this), "libSent");
    libUnknown = Named(new QListWidget(this), "libUnknown");

    auto *layout = new QGridLayout(this);
    layout->addWidget(NamedLabel(this, "lbSubject", LangText("Předmět", "Subject")), 0, 0);
    layout->addWidget(edSubject, 0, 1, 1, 3);
    layout->addWidget(NamedLabel(this, "lbNotice", LangText("Oznámení", "Notice")), 1, 0);
    layout->addWidget(Memo1, 1, 1, 1, 3);
    layout->addWidget(btAttachment, 2, 0);
    layout->addWidget(libAttach, 2, 1, 1, 3);
    layout->addWidget(chbStartLists, 3, 1);
    layout->addWidget(rgStage, 3, 2);
    layout->addWidget(btSendAll, 3, 3);
    layout->addWidget(
        NamedLabel(this, "lbMyMail", LangText("Odchozí mailová adresa", "Outgoing mail address")),
        4, 0);
    layout->addWidget(edMyMail, 4, 1);
    layout->addWidget(
        NamedLabel(this, "lbSMTP", LangText("Server pro odchozí poštu", "Outgoing mail server")), 5,
        0);
    layout->addWidget(edSMTPServer, 5, 1);
    layout->addWidget(
        NamedLabel(this, "lbUser", LangText("Uživatel pro připojení", "User for connection")), 6,
        0);
    layout->addWidget(edUser, 6, 1);
    layout->addWidget(NamedLabel(this, "lbPassword", LangText("Heslo", "Password")), 7, 0);
    layout->addWidget(edPassword, 7, 1);
    layout->addWidget(chbStorePassword, 8, 1);
    layout->addWidget(btLabels, 9, 0, 1, 2);
    layout->addWidget(NamedLabel(this, "lbSent", LangText("Odesláno", "Sent")), 4, 2);
    layout->addWidget(libSent, 5, 2, 5, 1);
    layout->addWidget(
        NamedLabel(this, "lbUnknown", LangText("Neznámý e-mail", "Unknown e-mail")), 4, 3);
    layout->addWidget(libUnknown, 5, 3, 5, 1);

    FormCreate();

    edSMTPServer->setText(TrknConfig.SMTPServer);
    edUser->setText(TrknConfig.SMTPUser);
    edPassword->setText(TrknConfig.SMTPPasX);
    edMyMail->setText(TrknConfig.EmailAddress);
    // Whether to remember is read from the password: an empty stored one leaves the box unticked.
    chbStorePassword->setChecked(!TrknConfig.SMTPPasX.isEmpty());

    // Lets eventFilter see the keys of the list before the list does, so Delete can be handled
    // without a subclass of QListWidget.
    libAttach->installEventFilter(this);
    connect(btSendAll, &QPushButton::clicked,
        GuardedSlot(QStringLiteral("btSendAllClick"), this, &TFPostOffice::btSendAllClick));
    connect(btAttachment, &QPushButton::clicked,
        GuardedSlot(QStringLiteral("btAttachmentClick"), this, &TFPostOffice::btAttachmentClick));
    connect(btLabels, &QPushButton::clicked,
        GuardedSlot(QStringLiteral("btLabelsClick"), this, &TFPostOffice::btLabelsClick));
    connect(chbStartLists, &QCheckBox::clicked, this, &TFPostOffice::chbStartListsClick);
    // Reacts to the user's click only; the setChecked above has already passed without a warning.
    // The tick stays after the message.
    connect(chbStorePassword, &QCheckBox::clicked, this, [](bool on) {
        if (on && !PasswordsCanBeKept())
            MyMessageDlg(QString(), PasswordNotKeptText(), mtWarning, mbOK, 0);
    });
}

void TFPostOffice::chbStartListsClick()
{
    // The choice of stage matters only for the start lists, so it is greyed out without them; the
    // chosen button is kept for when they return.
    rgStage->setEnabled(chbStartLists->isChecked());
}

void TFPostOffice::btSendAllClick()
{
    if (FBusy) return;
    {
        // The flag comes down however the sending ends, so the window can still be closed.
        const TFlagHold busy(FBusy);
        sendAll();
    }
    // Must follow the block above: while FBusy is up, done() would refuse this close as well.
    if (FCloseWhenIdle) close();
}

// Works on a copy of the fields, so edits made while the mails go out do not change the running
// mailing.
void TFPostOffice::sendAll()
{
    TClubMailing mailing;
    mailing.Subject = edSubject->text();
    mailing.Notice = Memo1->toPlainText();
    mailing.Sender = edMyMail->text();
    for (int i = 0; i < libAttach->count(); ++i)
        mailing.Attachments << libAttach->item(i)->text();
    mailing.AttachStartLists = chbStartLists->isChecked();
    // 1 stands for all stages together, 0 for the single stage.
    mailing.Total = rbAll->isChecked() ? 1 : 0;
    mailing.Server = edSMTPServer->text();
    mailing.User = edUser->text();
    mailing.Password = edPassword->text();
    TMailLists lists;
    // Set before the sending starts so the lists on screen can follow it. Each call refills both
    // from the start, so no address appears twice through repeated calls. The callback refers to
    // this very object by reference: it must not be called after sendAll has returned, and in a
    // copy of lists it would still read the original.
    lists.Changed = [this, &lists] {
        libSent->clear();
        libSent->addItems(lists.Sent);
        libUnknown->clear();
        libUnknown->addItems(lists.Unknown);
    };
    SendMailToClubs(mailing, lists);
}

void TFPostOffice::btAttachmentClick()
{
    // One variable serves both ways: it brings the filter in and carries the chosen path out.
    // After a cancelled dialog it is not used, so the filter text cannot land in the list.
    QString file = allFilesFilter();
    if (ChooseOpenFile(LangText("Příloha", "Attachement"), file) && !file.isEmpty())
        libAttach->addItem(file);
}

void TFPostOffice::libAttachKeyDown(int key)
{
    if (key != Qt::Key_Delete || libAttach->count() == 0) return;
    const QList<QListWidgetItem *> selected = libAttach->selectedItems();
    // With nothing selected there is no first element to take, and first() on an empty list is not
    // allowed.
    if (selected.isEmpty()) return;
    // Deleting an item also takes it out of its QListWidget, so no separate removal is needed.
    delete selected.first();
}

bool TFPostOffice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == libAttach && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            libAttachKeyDown(key);
            // True ends the handling of Delete here; other keys go on to the base class and the
            // list, so moving with the arrows still works.
            return true;
        }
    }
    return TKBXForm::eventFilter(watched, event);
}

void TFPostOffice::btLabelsClick()
{
    QString file;
    const QString title
        = LangText("Generovat soubor pro tisk štítků", "Generate file for labels printing");
    // A cancelled dialog and an empty name both end here without a message. The note that the file
    // is finished appears only if WriteClubLabels answers true.
    if (!ExecuteFileDialog(title, file, allFilesFilter(), true, QString()) || file.isEmpty())
        return;
    if (WriteClubLabels(file))
        MyMessageDlg(QString(), LangText("Hotovo", "Finished"), mtInformation, mbOK, 0);
}

void TFPostOffice::FormClose()
{
    TrknConfig.SMTPServer = edSMTPServer->text();
    TrknConfig.SMTPUser = edUser->text();
    // An unticked box overwrites a password kept earlier with an empty one, so unticking and
    // closing is enough to forget it.
    TrknConfig.SMTPPasX = chbStorePassword->isChecked() ? edPassword->text() : QString();
    TrknConfig.EmailAddress = edMyMail->text();
    SaveProgramOptions();
}

void TFPostOffice::done(int result)
{
    // The sending keeps the window; it closes once the sending has ended.
    if (FBusy) {
        // Only noted here, as the dialog and its fields are still in use by sendAll further up the
        // call stack.
        FCloseWhenIdle = true;
        return;
    }
    if (!FClosed) {
        // Raised before the saving, so a second entry into done() does not save again.
        FClosed = true;
        RunGuarded(QStringLiteral("FormClose"), [this] { FormClose(); });
    }
    TKBXForm::done(result);
}

void ShowPostOffice(QWidget *parent)
{
    // The dialog lives on the stack until exec() returns. Since done() does not let it close
    // during a sending, it outlasts the callback that fills its lists.
    TFPostOffice dialog(parent);
    dialog.exec();
}
