// The post office window: its settings and the remembered password, the attachments list, the
// sending against a real SMTP server on the loopback and the labels file through the file
// dialog.

#include "common/Pickers.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "net/ui/PostOffice.h"
#include "platform/CodePage.h"
#include "platform/CurlLink.h"
#include "platform/SecretStore.h"
#include "reports/ClubLists.h"

#include "support/ListEvent.h"
#include "support/MemorySecretStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedReportPick.h"
#include "support/SmtpSink.h"
#include "support/TestCertificate.h"
#include "support/TestFiles.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

const QString User = QStringLiteral("office");
const QString Password = QStringLiteral("Heslo-Smtp-42");

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestPostOfficeWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TestCertificate cert;
    ListEvent event;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(cert.make(dir.path()));
        SetTlsCaFile(cert.certFile);
    }
    void cleanupTestCase() { SetTlsCaFile(QString()); }
    void init()
    {
        LanguageIndex = 2;
        QVERIFY(event.build(StoreMode::OwnFiles));
        TrknConfig.SMTPServer.clear();
        TrknConfig.SMTPUser.clear();
        TrknConfig.SMTPPasX.clear();
        TrknConfig.EmailAddress.clear();
    }
    void cleanup()
    {
        event.store.close();
        SetSecretStore(nullptr);
    }

    // The main window's command shows the window modally and frees it once it is closed.
    void showPostOfficeIsModal()
    {
        QPointer<TFPostOffice> shown;
        QVERIFY(WithModal<TFPostOffice>([] { ShowPostOffice(); },
            [&shown](TFPostOffice &w) {
                shown = &w;
                QCOMPARE(w.windowTitle(), QStringLiteral("Post office"));
                QVERIFY(w.chbStartLists->isChecked());
                QVERIFY(w.rbStage->isChecked());
                w.close();
            }));
        QVERIFY(shown.isNull());
    }

    // The settings come into the window and go back whole on closing, however long; the
    // password lives in the secret store only, and only while "Remember password" is ticked.
    // With a store, ticking it shows no warning.
    void settingsAndThePassword()
    {
        MemoryStore *store = installMemoryStore();
        TrknConfig.SMTPServer = QStringLiteral("smtp.example.org:587");
        TrknConfig.SMTPUser = User;
        TrknConfig.SMTPPasX = Password;
        TrknConfig.EmailAddress = QStringLiteral("office@event.example");
        ScriptedDialogs dialogs;
        {
            TFPostOffice w;
            QCOMPARE(w.edSMTPServer->text(), QStringLiteral("smtp.example.org:587"));
            QCOMPARE(w.edUser->text(), User);
            QCOMPARE(w.edPassword->text(), Password);
            QCOMPARE(w.edMyMail->text(), QStringLiteral("office@event.example"));
            QVERIFY(w.chbStorePassword->isChecked());
            w.edSMTPServer->setText(QString(40, QLatin1Char('s')));
            w.edMyMail->setText(QStringLiteral("prihlasky.zavodu@orientacnibeh-zdar.cz"));
            w.edPassword->setText(QString(39, QLatin1Char('p')));
            w.reject();
        }
        QCOMPARE(TrknConfig.SMTPServer, QString(40, QLatin1Char('s')));
        QCOMPARE(TrknConfig.EmailAddress, QStringLiteral("prihlasky.zavodu@orientacnibeh-zdar.cz"));
        QCOMPARE(store->secrets.value(QStringLiteral("SMTPPasX")), QString(39, QLatin1Char('p')));
        TrknConfig = TTrknConfig();
        LoadProgramOptions();
        QCOMPARE(TrknConfig.EmailAddress, QStringLiteral("prihlasky.zavodu@orientacnibeh-zdar.cz"));
        QCOMPARE(TrknConfig.SMTPPasX, QString(39, QLatin1Char('p')));

        {
            TFPostOffice w;
            w.chbStorePassword->click();
            w.chbStorePassword->click();
            w.chbStorePassword->click();
            QVERIFY(!w.chbStorePassword->isChecked());
            w.reject();
        }
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(TrknConfig.SMTPPasX, QString());
        QVERIFY(!store->secrets.contains(QStringLiteral("SMTPPasX")));
        const QByteArray ini = ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.contains("SMTPServer=sss"));
        QVERIFY(!ini.contains(Password.toUtf8()));
    }

    // Without a password store, ticking "Remember password" says once that the password lasts
    // for this run only.
    void rememberingWithoutAStore()
    {
        ScriptedDialogs dialogs;
        TFPostOffice w;
        w.chbStorePassword->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, PasswordNotKeptText());
        w.chbStorePassword->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        w.reject();
    }

    // Files chosen in the open dialog gather in the list; Delete removes the selected one and
    // nothing without a selection. The stage choice follows "Attach club start lists".
    void attachmentsAndTheStageChoice()
    {
        ScriptedFileDialog files;
        files.answers = {QStringLiteral("/a/one.pdf"), QStringLiteral("/a/two.pdf"), QString()};
        TFPostOffice w;
        w.btAttachmentClick();
        w.btAttachmentClick();
        w.btAttachmentClick();
        QCOMPARE(items(w.libAttach), (QStringList {"/a/one.pdf", "/a/two.pdf"}));
        QCOMPARE(files.requests[0].Title, QStringLiteral("Attachement"));
        QVERIFY(!files.requests[0].Save);

        w.libAttach->clearSelection();
        QTest::keyClick(w.libAttach, Qt::Key_Delete);
        QCOMPARE(w.libAttach->count(), 2);
        w.libAttach->item(0)->setSelected(true);
        QTest::keyClick(w.libAttach, Qt::Key_Delete);
        QCOMPARE(items(w.libAttach), QStringList {"/a/two.pdf"});

        w.chbStartLists->click();
        QVERIFY(!w.rgStage->isEnabled());
        w.chbStartLists->click();
        QVERIFY(w.rgStage->isEnabled());
    }

    // "Send to clubs" mails what the window holds and lists the clubs sent and unknown.
    void sendsFromTheWindow()
    {
        GetRecordById(rkClub, event.lpu);
        ClubBuf.AddrEmail = QStringLiteral("lpu@club.example");
        WriteRecord(rkClub);
        SmtpSink sink;
        QVERIFY(sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        const QString attachment = dir.filePath(QStringLiteral("info.txt"));
        WriteFileBytes(attachment, "info");
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU"), QStringLiteral("SKV")};
        TFPostOffice w;
        w.edSubject->setText(QStringLiteral("Startovky"));
        w.Memo1->setPlainText(QStringLiteral("Dobrý den"));
        w.libAttach->addItem(attachment);
        w.rbAll->setChecked(true);
        // A sender longer than the old 30-character settings goes out whole.
        w.edMyMail->setText(QStringLiteral("prihlasky.zavodu@orientacnibeh-zdar.cz"));
        w.edSMTPServer->setText(sink.address());
        w.edUser->setText(User);
        w.edPassword->setText(Password);
        w.btSendAll->click();
        QCOMPARE(items(w.libSent), QStringList {"LPU"});
        QCOMPARE(items(w.libUnknown), QStringList {"SKV"});
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Sent to clubs: 1\nClubs without a usable e-mail address: 1"));
        const QList<QJsonObject> messages = sink.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(
            messages[0].value(QStringLiteral("subject")).toString(), QStringLiteral("Startovky"));
        QCOMPARE(messages[0].value(QStringLiteral("mailFrom")).toString(),
            QStringLiteral("prihlasky.zavodu@orientacnibeh-zdar.cz"));
        const QJsonArray parts = messages[0].value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.size(), 3);
        // "All": the list of every stage, as the writer makes it.
        const QString list = parts[1].toObject().value(QStringLiteral("text")).toString();
        QVERIFY(list.contains(QStringLiteral("Adam Novák")));
        const QString file = ClubMailFileName(QStringLiteral("LPU"));
        QVERIFY(WriteClubStartLists(rmBuildOnly, 0, {QStringLiteral("LPU")}, true));
        QVERIFY(FromAnsi(ReadFileBytes(file)) != list);
        QVERIFY(WriteClubStartLists(rmBuildOnly, 1, {QStringLiteral("LPU")}, true));
        QCOMPARE(FromAnsi(ReadFileBytes(file)), list);
        QCOMPARE(parts[2].toObject().value(QStringLiteral("filename")).toString(),
            QStringLiteral("info.txt"));
        QVERIFY(!w.IsBusy());
    }

    // The labels file goes where the save dialog says, with "Finished"; a cancelled dialog
    // writes nothing.
    void labelsThroughTheFileDialog()
    {
        ScriptedFileDialog files;
        ScriptedDialogs dialogs;
        const QString file = dir.filePath(QStringLiteral("stitky.csv"));
        files.answers = {file, QString()};
        TFPostOffice w;
        w.btLabelsClick();
        QCOMPARE(files.requests[0].Title, QStringLiteral("Generate file for labels printing"));
        QVERIFY(files.requests[0].Save);
        QVERIFY(ReadFileBytes(file).startsWith("ClubName;Person;Street;ZIPcode;Town;Country;\r\n"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Finished"));
        w.btLabelsClick();
        QCOMPARE(dialogs.boxes.size(), 1);
    }
};

QTEST_MAIN(TestPostOfficeWindow)
#include "tst_postoffice.moc"
