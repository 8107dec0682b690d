/*
 * Writes the result pages into a local folder and, while a session stands, passes that folder on
 * to the FTP server. The button and the timer both end in GenerateAndUploadResults; connecting,
 * uploading and listing run through whileWaiting, which keeps FWaitBox for one request while the
 * client calls back into waitForServer. FBusy is held for the whole of such an action, because
 * messages are processed inside it and another click or tick could otherwise start a second action
 * on the same session. FConnected changes only in the two slots for the client's signals. A close
 * asked for during an upload or a listing is noted in FCloseWhenIdle and carried out once FBusy is
 * down.
 */
#include "net/ui/FTPEvent.h"

#include "common/FileDialog.h"
#include "common/FlagHold.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NamedWidgets.h"
#include "data/FormatS.h"
#include "net/FTPEvent.h"
#include "platform/FtpClient.h"
#include "reports/HtmlResults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <limits>

// The client is a child of the window, as Timer1 is below, so Qt frees both with it.
TFFtp::TFFtp(QWidget *parent) : TKBXForm(parent), IdFTP(new TFtpClient(this))
{
    setObjectName(QStringLiteral("FFtp"));
    setWindowTitle(DesignText("Online WWW výsledky", "Online WWW results"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *local = new QGroupBox(DesignText("Tento počítač", "This computer"), this);
    auto *localLayout = new QGridLayout(local);
    chbHTML = NamedCheckBox(local, "chbHTML", DesignText("HTML Tabulky", "HTML Tables"), true);
    chbFlags = NamedCheckBox(local, "chbFlags", DesignText("Vlajky", "Flags"), true);
    chbUploadFlags = NamedCheckBox(local, "chbUploadFlags", DesignText("Nahrát", "Upload"), true);
    chbTimer = NamedCheckBox(local, "chbTimer", DesignText("Automaticky", "Automatically"), false);
    seSeconds = new QSpinBox(local);
    seSeconds->setObjectName(QStringLiteral("seSeconds"));
    // The upper bound is one day. chbTimerClick multiplies the value by 1000, and 86400 * 1000 =
    // 86400000 ms still fits the int that QTimer takes.
    seSeconds->setRange(1, 86400);
    seSeconds->setValue(60);
    btUpload = NamedButton(local, "btUpload", DesignText("Ručně", "Manually"));
    edLocalFolder = NamedEdit(local, "edLocalFolder", QString());
    // Read-only, so the user changes the folder through the dialog of btDirClick and cannot type a
    // path here.
    edLocalFolder->setReadOnly(true);
    btDir = NamedButton(local, "btDir", DesignText("Vybrat", "Select"));
    localLayout->addWidget(chbHTML, 0, 0);
    localLayout->addWidget(chbFlags, 0, 1);
    localLayout->addWidget(chbUploadFlags, 0, 2);
    localLayout->addWidget(chbTimer, 1, 0);
    localLayout->addWidget(seSeconds, 1, 1);
    localLayout->addWidget(new QLabel(DesignText("Sekund", "Seconds"), local), 1, 2);
    localLayout->addWidget(btUpload, 1, 3);
    localLayout->addWidget(new QLabel(DesignText("Složka", "Folder"), local), 2, 0);
    localLayout->addWidget(edLocalFolder, 2, 1, 1, 2);
    localLayout->addWidget(btDir, 2, 3);

    auto *remote = new QGroupBox(QStringLiteral("FTP"), this);
    auto *remoteLayout = new QGridLayout(remote);
    edHost = NamedEdit(remote, "edHost", QString());
    edUser = NamedEdit(remote, "edUser", QString());
    edPassword = NamedEdit(remote, "edPassword", QString());
    edPassword->setEchoMode(QLineEdit::Password);
    chbStorePassword = NamedCheckBox(
        remote, "chbStorePassword", DesignText("Zapamatovat heslo", "Remember password"), false);
    chbAllowPlain = NamedCheckBox(remote, "chbAllowPlain",
        DesignText("Povolit nešifrované FTP (jen v místní síti)",
            "Allow unencrypted FTP (local network only)"),
        false);
    btConnect = NamedButton(remote, "btConnect", LangText("Připojit", "Connect"));
    lbInfo = new QLabel(DesignText("FTP status:", "FTP status:"), remote);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    // The status line takes the room the window has: a long file name being uploaded must not
    // widen the window under the user's hand.
    lbInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    edFTPFolder = NamedEdit(remote, "edFTPFolder", QStringLiteral("upload"));
    btShowFiles = NamedButton(remote, "btShowFiles", DesignText("Zobrazit soubory", "Show files"));
    ListBox1 = new QListWidget(remote);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    remoteLayout->addWidget(new QLabel(QStringLiteral("URL"), remote), 0, 0);
    remoteLayout->addWidget(edHost, 0, 1);
    remoteLayout->addWidget(new QLabel(DesignText("Uživatel", "User"), remote), 1, 0);
    remoteLayout->addWidget(edUser, 1, 1);
    remoteLayout->addWidget(new QLabel(DesignText("Heslo", "Password"), remote), 2, 0);
    remoteLayout->addWidget(edPassword, 2, 1);
    remoteLayout->addWidget(chbStorePassword, 3, 1);
    remoteLayout->addWidget(chbAllowPlain, 4, 1);
    remoteLayout->addWidget(btConnect, 5, 0);
    remoteLayout->addWidget(lbInfo, 5, 1);
    remoteLayout->addWidget(new QLabel(DesignText("Složka", "Folder"), remote), 6, 0);
    remoteLayout->addWidget(edFTPFolder, 6, 1);
    remoteLayout->addWidget(btShowFiles, 7, 0, 1, 2);
    remoteLayout->addWidget(ListBox1, 8, 0, 1, 2);

    auto *layout = new QGridLayout(this);
    layout->addWidget(local, 0, 0);
    layout->addWidget(remote, 1, 0);
    layout->setRowStretch(1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    TranslateTexts = true;
    HelpContext = 563;
    FormCreate();

    // The stored values go in before the signals are connected, so loading them runs no handler of
    // this window. That is why UpdateFtpControls has to be called by hand afterwards.
    edHost->setText(TrknConfig.FTPServer);
    edUser->setText(TrknConfig.FTPUser);
    edFTPFolder->setText(TrknConfig.FTPFolder);
    edLocalFolder->setText(TrknConfig.FTPLocalFolder);
    // The tick itself is not stored: a kept password means ticked. FormClose stores an empty
    // password when the box is off, so it comes up unticked next time.
    chbStorePassword->setChecked(!TrknConfig.FTPPasX.isEmpty());
    edPassword->setText(TrknConfig.FTPPasX);
    chbAllowPlain->setChecked(TrknConfig.FTPAllowPlain);
    UpdateFtpControls();

    connect(btConnect, &QPushButton::clicked, this, &TFFtp::btConnectClick);
    connect(btShowFiles, &QPushButton::clicked, this, &TFFtp::btShowFilesClick);
    connect(btUpload, &QPushButton::clicked, this, &TFFtp::btUploadClick);
    connect(Timer1, &QTimer::timeout, this, &TFFtp::Timer1Timer);
    connect(btDir, &QPushButton::clicked, this, &TFFtp::btDirClick);
    connect(chbTimer, &QCheckBox::clicked, this, &TFFtp::chbTimerClick);
    connect(chbFlags, &QCheckBox::clicked, this, &TFFtp::chbFlagsClick);
    // clicked comes from the user and not from setChecked. The warning leaves the tick as it is.
    connect(chbStorePassword, &QCheckBox::clicked, this, [](bool on) {
        if (on && !PasswordsCanBeKept())
            MyMessageDlg(QString(), PasswordNotKeptText(), mtWarning, mbOK, 0);
    });
    // This choice reaches TrknConfig at once, while the other fields are copied there by
    // FormClose, which also saves them all.
    connect(
        chbAllowPlain, &QCheckBox::toggled, this, [](bool on) { TrknConfig.FTPAllowPlain = on; });
    connect(edHost, &QLineEdit::textChanged, this, &TFFtp::UpdateFtpControls);
    IdFTP->WaitHook = [this](int silentS, int limitS) { return waitForServer(silentS, limitS); };
    connect(IdFTP, &TFtpClient::Connected, this, &TFFtp::IdFTPConnected);
    connect(IdFTP, &TFtpClient::Disconnected, this, &TFFtp::IdFTPDisconnected);
}

// Derives the controls from FConnected, the host field and the timer box, so it may be called at
// any moment; call it after a change to one of the three.
void TFFtp::UpdateFtpControls()
{
    btConnect->setText(
        FConnected ? LangText("Odpojit", "Disconnect") : LangText("Připojit", "Connect"));
    btConnect->setEnabled(!edHost->text().isEmpty());
    btShowFiles->setEnabled(FConnected);
    // The seconds are read only when the timer box is clicked, so they are locked while the timer
    // runs: to change them, untick, edit and tick again.
    seSeconds->setEnabled(!chbTimer->isChecked());
}

// One button serves both directions, chosen by FConnected. The disconnect branch comes before the
// test of FBusy, so a running upload can still be ended.
void TFFtp::btConnectClick()
{
    if (FConnected) {
        // Inside a request of the client (the box of a silent server shows) the request ends
        // first; the session goes with it.
        if (IdFTP->IsPerforming())
            FDisconnectWanted = true;
        else
            IdFTP->Disconnect();
        return;
    }
    // A click that waited while an upload ran must not log in anew under it: the new session
    // would start in the login folder and take the rest of the files there.
    if (FBusy) return;
    const TFlagHold busy(FBusy);
    // The client takes its settings from the fields at each login; an edit made during a session
    // counts from the next one.
    IdFTP->Host = edHost->text();
    IdFTP->Username = edUser->text();
    IdFTP->Password = edPassword->text();
    IdFTP->AllowPlain = chbAllowPlain->isChecked();
    IdFTP->PinnedKey = TrustedFtpKey(IdFTP->Host);
    // The button is disabled and the events processed so that this is drawn before the request
    // blocks. On success IdFTPConnected enables it again through UpdateFtpControls.
    btConnect->setEnabled(false);
    QCoreApplication::processEvents();
    WriteLog(
        QStringLiteral("FTP connect ") + IdFTP->Host + QStringLiteral(" as ") + IdFTP->Username, 2);
    // Each attempt gets its own wait box and a cleared FDisconnectWanted, so a Cancel in the first
    // does not carry over to the second.
    const auto connectToServer
        = [this] { return whileWaiting([this] { return IdFTP->Connect(); }); };
    if (connectToServer()) return;
    QString refused = FtpFailureMessage(*IdFTP);
    // A certificate no authority vouches for may be the server's own: the user can trust it.
    if (IdFTP->LastFailure() == TLinkFailure::Certificate && TrustFtpServerCertificate(*IdFTP)) {
        // There is one retry. If it fails too, its message replaces the first, so the user reads
        // the reason of the last attempt.
        if (connectToServer()) return;
        refused = FtpFailureMessage(*IdFTP);
    }
    // A failed connection leaves the button disabled until the host changes.
    MyMessageDlg(QString(), refused, mtError, mbOK, 0);
}

// Runs the action synchronously and hands back its answer, so lambdas may capture the caller's
// locals by reference. It does not take FBusy itself; the caller must hold it.
bool TFFtp::whileWaiting(const std::function<bool()> &action)
{
    // Removes a box left behind if an earlier action ended by an exception.
    endWait();
    FDisconnectWanted = false;
    FWaitBox = new QProgressDialog(this);
    FWaitBox->setObjectName(QStringLiteral("FtpWaitBox"));
    FWaitBox->setWindowTitle(QStringLiteral("FTP"));
    FWaitBox->setCancelButtonText(LangText("Přerušit", "Cancel"));
    // Nothing else of the program takes input while it waits inside a request of the client.
    FWaitBox->setWindowModality(Qt::ApplicationModal);
    // By default the dialog resets and hides itself when the value reaches the maximum, which
    // happens here when silentS equals limitS.
    FWaitBox->setAutoClose(false);
    FWaitBox->setAutoReset(false);
    // Keeps the dialog from showing itself after its usual delay; waitForServer alone decides when
    // it appears.
    FWaitBox->setMinimumDuration(std::numeric_limits<int>::max());
    FWaitBox->hide();
    // A live-results or speaker window that stays on top must not hide the box and its Cancel.
    BringToFront(FWaitBox);
    const bool answer = action();
    endWait();
    return answer;
}

// The pointer must be cleared along with the delete, because waitForServer takes a null FWaitBox
// to mean that no wait is shown. Calling this without a box does nothing.
void TFFtp::endWait()
{
    delete FWaitBox;
    FWaitBox = nullptr;
}

// Answers whether the client should go on waiting. Without a box there is nothing to cancel, so
// the answer is yes.
bool TFFtp::waitForServer(int silentS, int limitS)
{
    if (!FWaitBox) return true;
    // Less than a second of silence takes the box away again, so quick answers do not make it
    // flicker, but a wanted disconnect still counts.
    if (silentS < 1) {
        if (FWaitBox->isVisible()) FWaitBox->hide();
        return !FDisconnectWanted;
    }
    // With silentS 5 and limitS 30 the bar stands at 5 of 30 and the text names both numbers.
    FWaitBox->setMaximum(limitS);
    FWaitBox->setValue(silentS);
    FWaitBox->setLabelText(
        FormatS(LangText("FTP server neodpovídá %s s; po %s s se spojení ukončí.",
                    "The FTP server has not answered for %s s; the connection ends after %s s."),
            {QString::number(silentS), QString::number(limitS)}));
    if (!FWaitBox->isVisible()) FWaitBox->show();
    // The box is modal: the window draws and the timers tick, but only the box takes input.
    QCoreApplication::processEvents();
    // FWaitBox is tested again because the handlers run by processEvents may have ended the wait.
    // The same call is what lets a click on Cancel be seen here.
    return FWaitBox && !FWaitBox->wasCanceled() && !FDisconnectWanted;
}

void TFFtp::IdFTPConnected()
{
    // Set by the client's signal and not by the click, so the button and the upload follow the
    // real state of the session.
    FConnected = true;
    lbInfo->setText(QStringLiteral("FTP ") + LangText("Spojeno", "Connected"));
    UpdateFtpControls();
}

void TFFtp::IdFTPDisconnected()
{
    FConnected = false;
    lbInfo->setText(QStringLiteral("FTP ") + LangText("Rozpojeno", "Disconnected"));
    UpdateFtpControls();
}

void TFFtp::btUploadClick()
{
    GenerateAndUploadResults();
}

void TFFtp::Timer1Timer()
{
    GenerateAndUploadResults();
}

void TFFtp::GenerateAndUploadResults()
{
    if (FBusy) return;
    {
        // The flag comes down however the action ends, so the window can still be closed.
        const TFlagHold busy(FBusy);
        if (edLocalFolder->text().isEmpty()) {
            MyMessageDlg(QString(), LangText("Není vybrána složka", "Folder is not selected"),
                mtError, mbOK, 0);
        } else if (WriteHtmlResults(
                       0, 0, edLocalFolder->text(), chbHTML->isChecked(), chbFlags->isChecked())
            && FConnected) {
            whileWaiting([this] {
                return UploadFolderFiles(*IdFTP, edLocalFolder->text(), edFTPFolder->text(),
                    chbUploadFlags->isChecked(),
                    [this](const QString &line) { lbInfo->setText(line); });
            });
        }
    }
    // This stands outside the block on purpose: with FBusy still up, done() would only note the
    // wish to close again and the window would stay.
    if (FCloseWhenIdle) close();
}

void TFFtp::btShowFilesClick()
{
    if (FBusy) return;
    {
        // Held over the question and the message boxes too, so a timer tick while they are open
        // starts no upload.
        const TFlagHold busy(FBusy);
        listFiles();
    }
    if (FCloseWhenIdle) close();
}

void TFFtp::listFiles()
{
    if (MyMessageDlg(QString(),
            LangText("Zobrazení souborů může způsobit nefuknčnost nahrávání souborů na FTP server. "
                     "Pokračovat?",
                "File listing can cause that upload to FTP server will not work. Continue?"),
            mtWarning, mbYesNo, 0)
        == mrYes) {
        MyMessageDlg(QString(),
            LangText("Při problému s uploadem restartujte program.",
                "If a problem to upload files then restart the software."),
            mtInformation, mbOK, 0);
        ListBox1->clear();
        QStringList lines;
        // The list was emptied before the request, so after a failure it stays empty and does not
        // show names from an earlier listing.
        if (whileWaiting([this, &lines] { return IdFTP->List(lines); }))
            ListBox1->addItems(lines);
        else
            MyMessageDlg(QString(), FtpFailureMessage(*IdFTP), mtError, mbOK, 0);
    }
}

void TFFtp::btDirClick()
{
    QString folder = edLocalFolder->text();
    // A name without a slash is taken as lying in the export folder: "web" becomes the export
    // folder plus "/web", while "/data/web" is kept. The field changes only when the dialog is
    // confirmed.
    if (!folder.contains(QLatin1Char('/'))) folder = GetExportFolder() + QLatin1Char('/') + folder;
    if (ChooseFolder(LangText("Složka", "Folder"), folder)) edLocalFolder->setText(folder);
}

void TFFtp::chbTimerClick()
{
    // The interval is in milliseconds, so 60 seconds give 60000. The first upload comes one full
    // interval after the tick, not at once.
    Timer1->setInterval(seSeconds->value() * 1000);
    if (chbTimer->isChecked())
        Timer1->start();
    else
        Timer1->stop();
    UpdateFtpControls();
}

void TFFtp::chbFlagsClick()
{
    chbUploadFlags->setEnabled(chbFlags->isChecked());
}

void TFFtp::FormClose()
{
    // Stopped first, so that no tick starts an upload while the window is closing.
    Timer1->stop();
    TrknConfig.FTPServer = edHost->text();
    TrknConfig.FTPUser = edUser->text();
    TrknConfig.FTPPasX = chbStorePassword->isChecked() ? edPassword->text() : QString();
    TrknConfig.FTPFolder = edFTPFolder->text();
    TrknConfig.FTPLocalFolder = edLocalFolder->text();
    SaveProgramOptions();
    if (FConnected) IdFTP->Disconnect();
}

void TFFtp::done(int result)
{
    // The running action keeps the window; it closes once the action has ended.
    if (FBusy) {
        FCloseWhenIdle = true;
        return;
    }
    // Set before FormClose runs, so settings are saved and the session ended once, even if done()
    // is entered again.
    if (!FClosed) {
        FClosed = true;
        FormClose();
    }
    TKBXForm::done(result);
}

TFFtp *ShowOnlineResultsFtp(QWidget *parent)
{
    // show() returns at once, and the window frees itself on closing, so a caller must not use the
    // pointer after that.
    auto *window = new TFFtp(parent);
    window->show();
    return window;
}
