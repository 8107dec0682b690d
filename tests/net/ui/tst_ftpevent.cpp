// The online results window against a real FTP server on the loopback
// (tests/support/ftp_server.py): FTPS that trusts only the test's certificate, or plain FTP.
// Timer ticks are called directly.

#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "net/ui/FTPEvent.h"
#include "platform/CurlLink.h"
#include "platform/FtpClient.h"
#include "platform/SecretStore.h"

#include "support/FtpServer.h"
#include "support/ListEvent.h"
#include "support/MemorySecretStore.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestCertificate.h"
#include "support/TestFiles.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

const QString User = QStringLiteral("judge");
const QString Password = QStringLiteral("Heslo-Ftp-42");

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestFtpEvent : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TestCertificate trusted;
    TestCertificate untrusted;
    ListEvent event;
    RunLogCapture runLog;
    QPointer<TFFtp> window;

    QString localFolder() const { return dir.filePath(QStringLiteral("pages")); }

    TFFtp *openWindow(const FtpServer &server, const QString &password = Password)
    {
        window = ShowOnlineResultsFtp();
        window->edHost->setText(server.address());
        window->edUser->setText(User);
        window->edPassword->setText(password);
        window->edFTPFolder->setText(QStringLiteral("results"));
        window->edLocalFolder->setText(localFolder());
        return window;
    }

    // A window connected to a fresh server that has the remote folder; nullptr when it is not.
    TFFtp *connectedToFolder(FtpServer &server)
    {
        if (!server.start(User, Password, trusted.certFile, trusted.keyFile)
            || !QDir().mkpath(server.root() + QStringLiteral("/results")))
            return nullptr;
        TFFtp *w = openWindow(server);
        w->btConnectClick();
        return w->IsConnected() ? w : nullptr;
    }

    static QStringList received(const FtpServer &server, const QString &verb)
    {
        return server.commands().filter(QRegularExpression(QStringLiteral("^%1\\b").arg(verb)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(trusted.make(dir.path(), QStringLiteral("trusted")));
        QVERIFY(untrusted.make(dir.path(), QStringLiteral("untrusted")));
        SetTlsCaFile(trusted.certFile);
        runLog.start(3);
    }
    void cleanupTestCase()
    {
        runLog.stop();
        SetTlsCaFile(QString());
    }
    void init()
    {
        LanguageIndex = 2;
        QVERIFY(event.build(StoreMode::OwnFiles));
        QDir(localFolder()).removeRecursively();
        WriteFileBytes(localFolder() + QStringLiteral("/photo.jpg"), "photo");
        WriteFileBytes(localFolder() + QStringLiteral("/logo.JPG"), "logo");
    }
    void cleanup()
    {
        delete window;
        event.store.close();
        SetSecretStore(nullptr);
    }

    // Every page and logo.JPG land in the remote folder, photo.jpg stays behind while "Upload"
    // is clear; the second upload on the session sends no change of folder.
    void uploadsThePagesIntoTheRemoteFolder()
    {
        FtpServer server;
        QVERIFY(server.start(User, Password, trusted.certFile, trusted.keyFile));
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/results")));
        ScriptedDialogs dialogs;
        TFFtp *w = openWindow(server);
        w->chbUploadFlags->setChecked(false);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        QCOMPARE(w->btConnect->text(), QStringLiteral("Disconnect"));
        QVERIFY(w->btShowFiles->isEnabled());

        w->btUploadClick();
        QCOMPARE(dialogs.boxes.size(), 0);
        QStringList expected = filesIn(localFolder());
        QVERIFY(expected.contains(QStringLiteral("index.htm")));
        QVERIFY(expected.contains(QStringLiteral("H21.htm")));
        expected.removeAll(QStringLiteral("photo.jpg"));
        QCOMPARE(filesIn(server.root() + QStringLiteral("/results")), expected);
        QCOMPARE(ReadFileBytes(server.root() + QStringLiteral("/results/index.htm")),
            ReadFileBytes(localFolder() + QStringLiteral("/index.htm")));
        QCOMPARE(w->lbInfo->text(), QStringLiteral("All files uploaded"));
        QCOMPARE(received(server, QStringLiteral("CWD")).size(), 2); // back to the start, then in

        server.clearLog();
        w->btUploadClick();
        QCOMPARE(received(server, QStringLiteral("CWD")), QStringList());
        QCOMPARE(received(server, QStringLiteral("STOR")).size(), expected.size());

        // The listing, after its warning and its advice.
        dialogs.answers = {mrYes, mrOk};
        w->btShowFilesClick();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QCOMPARE(w->ListBox1->count(), expected.size());

        w->btConnectClick();
        QVERIFY(!w->IsConnected());
        QCOMPARE(w->lbInfo->text(), QStringLiteral("FTP Disconnected"));
        QVERIFY(!w->btShowFiles->isEnabled());
    }

    // A long status line, such as the name of a file being uploaded, leaves the window as wide
    // as it is.
    void aLongStatusKeepsTheWindowsWidth()
    {
        FtpServer server;
        TFFtp *w = openWindow(server);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int width = w->width();
        w->lbInfo->setText(QStringLiteral("uploading file: ") + QString(40, u'x')
            + QStringLiteral("-results-of-every-class-and-every-stage.htm"));
        QCoreApplication::sendPostedEvents();
        w->layout()->activate();
        QCOMPARE(w->width(), width);
    }

    void aMissingRemoteFolderUploadsNothing()
    {
        FtpServer server;
        QVERIFY(server.start(User, Password, trusted.certFile, trusted.keyFile));
        ScriptedDialogs dialogs;
        TFFtp *w = openWindow(server);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        w->btUploadClick();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes[0].message, QStringLiteral("Error changing remote directory results"));
        QCOMPARE(received(server, QStringLiteral("STOR")), QStringList());
        QCOMPARE(filesIn(server.root()), QStringList());
        QVERIFY(w->IsConnected());
        QVERIFY(!w->IsBusy());
    }

    // The remote folder is taken as typed, below the folder the server logs in to, also where
    // that is not the server's root (the PWD then names more than what was typed).
    void remoteFolderAsTyped_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("leading slash") << ""
                                       << "/results"
                                       << "results";
        QTest::newRow("trailing slash") << ""
                                        << "results/"
                                        << "results";
        QTest::newRow("two levels") << ""
                                    << " /www//results/ "
                                    << "www/results";
        QTest::newRow("the login folder") << ""
                                          << "/"
                                          << "";
        for (const char *typed : {"results", "/results", "results/"})
            QTest::addRow("login folder /www, %s", typed) << "/www" << typed << "www/results";
    }
    void remoteFolderAsTyped()
    {
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        FtpServer server;
        qputenv("FTP_LOGIN_FOLDER", login.toUtf8());
        const bool started = server.start(User, Password, trusted.certFile, trusted.keyFile);
        qunsetenv("FTP_LOGIN_FOLDER");
        QVERIFY(started);
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/www/results")));
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/results")));
        ScriptedDialogs dialogs;
        TFFtp *w = openWindow(server);
        w->edFTPFolder->setText(typed);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        w->btUploadClick();
        QCOMPARE(dialogs.boxes.size(), 0);
        QVERIFY(filesIn(server.root() + QLatin1Char('/') + folder)
                    .contains(QStringLiteral("index.htm")));
        if (folder != QStringLiteral("results"))
            QCOMPARE(filesIn(server.root() + QStringLiteral("/results")), QStringList());
        QCOMPARE(w->lbInfo->text(), QStringLiteral("All files uploaded"));
        // The session stays there: the next upload changes no folder.
        server.clearLog();
        w->btUploadClick();
        QCOMPARE(received(server, QStringLiteral("CWD")), QStringList());
    }

    // A file whose name the server cannot take is named in one box at the end; the files after
    // it still go up.
    void aRefusedFileIsNamedAndTheRestGoUp()
    {
        ScriptedDialogs dialogs;
        FtpServer server;
        TFFtp *w = connectedToFolder(server);
        QVERIFY(w);
        for (const char *name : {"aaa.htm", "b\nc.htm", "zzz.htm"})
            WriteFileBytes(localFolder() + QLatin1Char('/') + QString::fromUtf8(name), "page");
        w->btUploadClick();
        const QStringList arrived = filesIn(server.root() + QStringLiteral("/results"));
        QStringList expected = filesIn(localFolder());
        expected.removeAll(QStringLiteral("b\nc.htm"));
        QCOMPARE(arrived, expected);
        QVERIFY(arrived.contains(QStringLiteral("zzz.htm"))
            && arrived.contains(QStringLiteral("index.htm")));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes[0].message.startsWith(
                     QStringLiteral("These files could not be uploaded:\nb\nc.htm: ")),
            qPrintable(dialogs.boxes[0].message));
        QCOMPARE(w->lbInfo->text(),
            QStringLiteral("%1 of %2 files uploaded")
                .arg(expected.size())
                .arg(expected.size() + 1));
        QVERIFY(w->IsConnected());
    }

    // A server that stops answering in the middle of an upload: a box counts the silent seconds
    // while the window goes on working, and the upload ends at the limit, or at once on Cancel,
    // with a message that says so.
    void aServerThatStopsAnswering_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("limit") << false
                               << "The FTP server does not answer, the connection was ended: No "
                                  "answer from the server for 3 s";
        QTest::newRow("cancel") << true
                                << "Waiting for the FTP server was cancelled, the connection was "
                                   "ended.";
    }
    void aServerThatStopsAnswering()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        FtpServer server;
        qputenv("FTP_STALL_AFTER", "2");
        TFFtp *w = connectedToFolder(server);
        qunsetenv("FTP_STALL_AFTER");
        QVERIFY(w);
        w->IdFTP->WaitLimitS = 3;
        // A window that stays on top, as a live-results list does, keeps the box above it.
        QWidget onTop;
        onTop.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        onTop.show();
        bool boxOnTop = false;
        int ticks = 0;
        QString counted;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] {
            ++ticks;
            auto *box = w->findChild<QProgressDialog *>(QStringLiteral("FtpWaitBox"));
            if (!box || !box->isVisible()) return;
            counted = box->labelText();
            boxOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (cancel && box->value() >= 2) box->cancel();
        });
        beat.start(50);
        QElapsedTimer clock;
        clock.start();
        w->btUploadClick();
        beat.stop();
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(counted.startsWith(QStringLiteral("The FTP server has not answered for ")));
        QVERIFY(boxOnTop);
        QCOMPARE(filesIn(server.root() + QStringLiteral("/results")).size(), 2);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(
            dialogs.boxes[0].message.startsWith(message + QStringLiteral("\nFile not uploaded: ")),
            qPrintable(dialogs.boxes[0].message));
        QVERIFY(!w->IsConnected());
        QVERIFY(!w->IsBusy());
        QVERIFY(w->findChild<QProgressDialog *>() == nullptr);
    }

    // A tick that comes while files are uploaded (the upload processes messages after each
    // file) starts no second upload: every file arrives once.
    void aTickInsideAnUploadStartsNothing()
    {
        ScriptedDialogs dialogs;
        FtpServer server;
        TFFtp *w = connectedToFolder(server);
        QVERIFY(w);
        bool tickedWhileBusy = false;
        QTimer::singleShot(0, w, [w, &tickedWhileBusy] {
            tickedWhileBusy = w->IsBusy();
            w->Timer1Timer();
        });
        w->btUploadClick();
        QVERIFY(tickedWhileBusy);
        const QStringList stored = received(server, QStringLiteral("STOR"));
        QCOMPARE(stored.size(), filesIn(localFolder()).size());
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // A Disconnect and a Connect clicked while files are uploaded: the upload stops at the
    // disconnection and the second click logs in no new session that would take the rest of
    // the files to the login folder.
    void aReconnectInsideAnUploadSendsNothingElsewhere()
    {
        ScriptedDialogs dialogs;
        FtpServer server;
        TFFtp *w = connectedToFolder(server);
        QVERIFY(w);
        QTimer::singleShot(0, w, [w] {
            w->btConnectClick();
            w->btConnectClick();
        });
        w->btUploadClick();
        QVERIFY(!w->IsConnected());
        QCOMPARE(w->lbInfo->text(), QStringLiteral("FTP Disconnected"));
        QCOMPARE(filesIn(server.root()), QStringList());
        QCOMPARE(filesIn(server.root() + QStringLiteral("/results")).size(), 1);
        QCOMPARE(received(server, QStringLiteral("STOR")).size(), 1);
        QCOMPARE(received(server, QStringLiteral("USER")).size(), 1);
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // Not connected, a tick only writes the pages; without a folder it says so.
    void aTickWhileDisconnectedOnlyWritesThePages()
    {
        ScriptedDialogs dialogs;
        FtpServer server;
        QVERIFY(server.start(User, Password, trusted.certFile, trusted.keyFile));
        TFFtp *w = openWindow(server);
        w->chbTimer->click();
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 60000);
        QVERIFY(!w->seSeconds->isEnabled());
        w->Timer1Timer();
        QVERIFY(filesIn(localFolder()).contains(QStringLiteral("index.htm")));
        QCOMPARE(server.commands(), QStringList());
        QCOMPARE(dialogs.boxes.size(), 0);

        w->edLocalFolder->clear();
        w->Timer1Timer();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Folder is not selected"));
    }

    // A server that cannot be trusted, or one without TLS while plain FTP is not allowed, ends
    // the connection before the login is sent; a wrong password is refused. Each leaves the
    // button disabled until the host changes.
    void refusedConnections_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("loginSent");
        QTest::newRow("untrusted certificate, not trusted")
            << "untrusted" << Password << "certificate of the FTP server" << false;
        QTest::newRow("plain server") << "" << Password << "Allow unencrypted FTP" << false;
        QTest::newRow("wrong password") << "trusted"
                                        << "wrong"
                                        << "refused the user or the password" << true;
    }
    void refusedConnections()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, loginSent);
        const TestCertificate &cert
            = certificate == QLatin1String("untrusted") ? untrusted : trusted;
        FtpServer server;
        QVERIFY(certificate.isEmpty() ? server.start(User, Password)
                                      : server.start(User, Password, cert.certFile, cert.keyFile));
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        TFFtp *w = openWindow(server, password);
        w->btConnectClick();
        QVERIFY(!w->IsConnected());
        // An untrusted certificate is offered for trust first, by its fingerprint.
        const int offered = certificate == QLatin1String("untrusted") ? 1 : 0;
        QCOMPARE(dialogs.boxes.size(), offered + 1);
        if (offered) QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("SHA-256")));
        QCOMPARE(dialogs.boxes[offered].type, mtError);
        QVERIFY2(dialogs.boxes[offered].message.contains(message),
            qPrintable(dialogs.boxes[offered].message));
        // The certificate offered is read under the anonymous login, never the user's.
        QCOMPARE(received(server, QStringLiteral("USER ") + User).size(), loginSent ? 1 : 0);
        QCOMPARE(received(server, QStringLiteral("PASS")).size(), (loginSent ? 1 : 0) + offered);
        QVERIFY(TrknConfig.FTPTrustedKey.isEmpty());
        QVERIFY(!w->btConnect->isEnabled());
        w->edHost->setText(server.address() + QStringLiteral(" "));
        QVERIFY(w->btConnect->isEnabled());
    }

    // Allowed in the window, a plain server takes the pages, and the setting stays.
    void plainFtpWhenAllowed()
    {
        FtpServer server;
        QVERIFY(server.start(User, Password));
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/results")));
        TrknConfig.FTPAllowPlain = false;
        ScriptedDialogs dialogs;
        TFFtp *w = openWindow(server);
        QVERIFY(!w->chbAllowPlain->isChecked());
        w->chbAllowPlain->setChecked(true);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        w->btUploadClick();
        QCOMPARE(dialogs.boxes.size(), 0);
        QVERIFY(filesIn(server.root() + QStringLiteral("/results"))
                    .contains(QStringLiteral("index.htm")));
        w->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(TrknConfig.FTPAllowPlain);
        QVERIFY(ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"))
                    .contains("FTPAllowPlain=1"));
        TrknConfig.FTPAllowPlain = false;
    }

    // A server with its own certificate: the user trusts it once by its fingerprint; the
    // settings keep it for that server, and the next connection asks nothing.
    void trustTheServersOwnCertificate()
    {
        FtpServer server;
        QVERIFY(server.start(User, Password, untrusted.certFile, untrusted.keyFile));
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/results")));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        TFFtp *w = openWindow(server);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        QCOMPARE(dialogs.boxes.size(), 1);
        QString fingerprint;
        QString pin;
        QVERIFY(CertificateKeyPin(ReadFileBytes(untrusted.certFile), fingerprint, pin));
        QVERIFY(dialogs.boxes[0].message.contains(fingerprint));
        QCOMPARE(TrknConfig.FTPTrustedHost, server.address());
        QCOMPARE(TrknConfig.FTPTrustedKey, pin);
        QCOMPARE(TrknConfig.FTPTrustedFingerprint, fingerprint);
        QVERIFY(ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"))
                    .contains("FTPTrustedKey=" + pin.toLatin1()));
        w->btUploadClick();
        QVERIFY(filesIn(server.root() + QStringLiteral("/results"))
                    .contains(QStringLiteral("index.htm")));
        w->close();
        QTRY_VERIFY(window.isNull());

        w = openWindow(server);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        QCOMPARE(dialogs.boxes.size(), 1);
        TrknConfig.FTPTrustedHost.clear();
        TrknConfig.FTPTrustedKey.clear();
        TrknConfig.FTPTrustedFingerprint.clear();
    }

    // The settings come into the window and go back whole on closing, however long; the
    // password lives in the secret store only, and only while "Remember password" is ticked.
    void settingsAndThePassword()
    {
        MemoryStore *store = installMemoryStore();
        TrknConfig.FTPServer = QStringLiteral("ftp.example.org");
        TrknConfig.FTPUser = User;
        TrknConfig.FTPPasX = Password;
        TrknConfig.FTPFolder = QStringLiteral("www/results");
        TrknConfig.FTPLocalFolder = localFolder();
        window = ShowOnlineResultsFtp();
        QCOMPARE(window->edHost->text(), QStringLiteral("ftp.example.org"));
        QCOMPARE(window->edFTPFolder->text(), QStringLiteral("www/results"));
        QCOMPARE(window->edLocalFolder->text(), localFolder());
        QVERIFY(window->chbStorePassword->isChecked());
        QCOMPARE(window->edPassword->text(), Password);

        const QString host = QStringLiteral("ftp-results.orienteering-club-vysocina.example");
        const QString password = QStringLiteral("Dlouhe-heslo-oddilu-2026-") + Password;
        window->edHost->setText(host);
        window->edPassword->setText(password);
        window->edFTPFolder->setText(QString(60, QLatin1Char('f')));
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(TrknConfig.FTPServer, host);
        QCOMPARE(TrknConfig.FTPFolder, QString(60, QLatin1Char('f')));
        QCOMPARE(store->secrets.value(QStringLiteral("FTPPasX")), password);
        // And so they come back at the next start.
        TrknConfig = TTrknConfig();
        LoadProgramOptions();
        QCOMPARE(TrknConfig.FTPServer, host);
        QCOMPARE(TrknConfig.FTPPasX, password);

        window = ShowOnlineResultsFtp();
        window->chbStorePassword->setChecked(false);
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(TrknConfig.FTPPasX, QString());
        QVERIFY(!store->secrets.contains(QStringLiteral("FTPPasX")));
        const QByteArray ini = ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.contains("FTPServer=ftp-results.orienteering-club-vysocina.example"));
        QVERIFY(!ini.contains(Password.toUtf8()));
        QVERIFY(!runLog.lines().join(QLatin1Char('\n')).contains(Password));
    }

    // Without a password store, ticking "Remember password" says once that the password lasts
    // for this run only; with one it says nothing.
    void rememberingWithoutAStore()
    {
        ScriptedDialogs dialogs;
        window = ShowOnlineResultsFtp();
        window->chbStorePassword->click();
        QVERIFY(window->chbStorePassword->isChecked());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, PasswordNotKeptText());
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("until the program ends")));
        window->chbStorePassword->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        installMemoryStore();
        window->chbStorePassword->click();
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    // A connection and an upload leave the password in no file and no log line.
    void thePasswordIsNeverWritten()
    {
        installMemoryStore();
        FtpServer server;
        QVERIFY(server.start(User, Password, trusted.certFile, trusted.keyFile));
        ScriptedDialogs dialogs;
        TFFtp *w = openWindow(server, QStringLiteral("wrong-") + Password);
        w->btConnectClick();
        w->edPassword->setText(Password);
        w->btConnectClick();
        QVERIFY(w->IsConnected());
        w->edFTPFolder->clear();
        w->btUploadClick();
        QVERIFY(filesIn(server.root()).contains(QStringLiteral("index.htm")));
        w->close();
        QTRY_VERIFY(window.isNull());
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            QVERIFY(!box.message.contains(Password));
        QVERIFY(!ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"))
                     .contains(Password.toUtf8()));
        QVERIFY(!runLog.lines().join(QLatin1Char('\n')).contains(Password));
    }

    // The folder picker starts in the export folder when the text names no folder.
    void theFolderPickerStartsInTheExportFolder()
    {
        ScriptedFileDialog files;
        files.folderAnswers = {dir.filePath(QStringLiteral("chosen"))};
        window = ShowOnlineResultsFtp();
        window->edLocalFolder->setText(QStringLiteral("web"));
        window->btDirClick();
        QCOMPARE(files.folderRequests.size(), 1);
        QVERIFY(files.folderRequests[0].endsWith(QStringLiteral("/web")));
        QVERIFY(files.folderRequests[0].contains(QStringLiteral("|/")));
        QCOMPARE(window->edLocalFolder->text(), dir.filePath(QStringLiteral("chosen")));
    }
};

QTEST_MAIN(TestFtpEvent)
#include "tst_ftpevent.moc"
