// E-mail to clubs against a real SMTP server on the loopback (tests/support/smtp_sink.py):
// STARTTLS that trusts only the test's certificate, or plain SMTP; and the labels file.

#include "common/Pickers.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "net/PostOffice.h"
#include "platform/CodePage.h"
#include "platform/CurlLink.h"
#include "platform/SmtpClient.h"
#include "reports/ClubLists.h"

#include "support/ListEvent.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedReportPick.h"
#include "support/SmtpSink.h"
#include "support/TestCertificate.h"
#include "support/TestFiles.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>

namespace {

const QString User = QStringLiteral("office");
const QString Password = QStringLiteral("Heslo-Smtp-42");
const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/net/postoffice/");
// Longer than one encoded word, so the subject goes out folded.
const QString Subject
    = QStringLiteral("Startovní listiny oddílů – Přebor České republiky ve sprintu");

void setClubEmail(int32_t id, const QString &address)
{
    GetRecordById(rkClub, id);
    ClubBuf.AddrEmail = address;
    WriteRecord(rkClub);
}

QJsonObject part(const QJsonObject &message, int index)
{
    return message.value(QStringLiteral("parts")).toArray().at(index).toObject();
}

int partCount(const QJsonObject &message)
{
    return int(message.value(QStringLiteral("parts")).toArray().size());
}

} // namespace

class TestPostOffice : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TestCertificate cert;
    ListEvent event;
    RunLogCapture runLog;

    TClubMailing mailing(const SmtpSink &sink) const
    {
        TClubMailing m;
        m.Subject = Subject;
        m.Notice = QStringLiteral("Dobrý den,\nposíláme startovky.\n");
        m.Sender = QStringLiteral("office@event.example");
        m.Server = sink.address();
        m.User = User;
        m.Password = Password;
        return m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(cert.make(dir.path()));
        SetTlsCaFile(cert.certFile);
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
        TrknConfig.SMTPAllowPlain = false;
        QVERIFY(event.build(StoreMode::OwnFiles));
        EventSettingsBuf.StageDates[1] = {13, 6, 2026};
        setClubEmail(event.lpu, QStringLiteral(" lpu@club.example "));
        setClubEmail(event.skv, QStringLiteral("skv@club.example"));
    }
    void cleanup() { event.store.close(); }

    // One message to the one chosen club with an address: the subject decoded back, the notice
    // with the trailer, the start list inline as its file holds it and the attached file. The
    // clubs without a usable address are listed as unknown, a short name of other case is not
    // chosen, and the mail folder holds only this sending's lists.
    void mailsTheChosenClubs()
    {
        SmtpSink sink;
        QVERIFY(sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        const QString attachment = dir.filePath(QStringLiteral("Pokyny.pdf"));
        static const char bytes[] = "%PDF-1.4\n\x00\x01\xff\xfe binary\r\n";
        const QByteArray attached(bytes, sizeof bytes - 1);
        WriteFileBytes(attachment, attached);
        WriteFileBytes(GetMailFolder() + QStringLiteral("/OLD.TXT"), "stale");
        // Addresses that cannot be one: a line break would add a header, and no "@".
        setClubEmail(EventStore::addClub(QStringLiteral("BRN")),
            QStringLiteral("brn@club.example\r\nBcc: all@x.org"));
        setClubEmail(
            EventStore::addClub(QStringLiteral("OLO")), QStringLiteral("olo.club.example"));
        // Nor one that would add parameters to the server's command.
        setClubEmail(EventStore::addClub(QStringLiteral("PCE")),
            QStringLiteral("pce@club.example> NOTIFY=NEVER"));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU "), QStringLiteral("../E"), QStringLiteral("skv"),
            QStringLiteral("OLO"), QStringLiteral("BRN"), QStringLiteral("PCE")};
        TClubMailing m = mailing(sink);
        m.Attachments = {attachment};
        TMailLists lists;
        int changes = 0;
        lists.Changed = [&changes] { ++changes; };

        QVERIFY(SendMailToClubs(m, lists));
        QCOMPARE(clubs.kind, 2);
        QCOMPARE(lists.Sent, QStringList {QStringLiteral("LPU")});
        QCOMPARE(lists.Unknown, (QStringList {"../E", "BRN", "OLO", "PCE"}));
        QCOMPARE(changes, 3); // cleared, the clubs without an address, then the one sent
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Sent to clubs: 1\nClubs without a usable e-mail address: 4"));
        QVERIFY(!QFile::exists(GetMailFolder() + QStringLiteral("/OLD.TXT")));

        const QList<QJsonObject> messages = sink.messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject &mail = messages[0];
        QCOMPARE(mail.value(QStringLiteral("recipients")).toArray(),
            QJsonArray {QStringLiteral("lpu@club.example")});
        QCOMPARE(mail.value(QStringLiteral("mailFrom")).toString(), m.Sender);
        QCOMPARE(mail.value(QStringLiteral("from")).toString(), m.Sender);
        QCOMPARE(mail.value(QStringLiteral("to")).toString(), QStringLiteral("lpu@club.example"));
        QCOMPARE(mail.value(QStringLiteral("subject")).toString(), Subject);
        QCOMPARE(mail.value(QStringLiteral("type")).toString(), QStringLiteral("multipart/mixed"));
        QVERIFY(mail.value(QStringLiteral("date")).toString().endsWith(QStringLiteral("+0000")));
        QVERIFY(mail.value(QStringLiteral("messageId"))
                    .toString()
                    .endsWith(QStringLiteral("@event.example>")));
        QCOMPARE(partCount(mail), 3);

        const QJsonObject body = part(mail, 0);
        QCOMPARE(body.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
        QCOMPARE(body.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        QCOMPARE(
            body.value(QStringLiteral("encoding")).toString(), QStringLiteral("quoted-printable"));
        QVERIFY(body.value(QStringLiteral("disposition")).isNull());
        QCOMPARE(body.value(QStringLiteral("text")).toString(),
            QStringLiteral("Dobrý den,\r\nposíláme startovky.\r\n\r\n\r\n\r\n"
                           "Fixture Cup 13.6.2026\r\n\r\nGenerated by: Trelkin 11.90"));

        const QJsonObject list = part(mail, 1);
        QCOMPARE(list.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
        QCOMPARE(list.value(QStringLiteral("charset")).toString(), QStringLiteral("windows-1250"));
        QCOMPARE(list.value(QStringLiteral("disposition")).toString(), QStringLiteral("inline"));
        QCOMPARE(list.value(QStringLiteral("contentId")).toString(), QStringLiteral("<LPU.TXT>"));
        QCOMPARE(list.value(QStringLiteral("filename")).toString(), QStringLiteral("LPU.TXT"));
        const QString listFile = ClubMailFileName(QStringLiteral("LPU"));
        QVERIFY(ReadFileBytes(listFile).contains(ToAnsi(QStringLiteral("Adam Novák"))));
        QCOMPARE(list.value(QStringLiteral("text")).toString(), FromAnsi(ReadFileBytes(listFile)));

        const QJsonObject file = part(mail, 2);
        QCOMPARE(
            file.value(QStringLiteral("disposition")).toString(), QStringLiteral("attachment"));
        QCOMPARE(file.value(QStringLiteral("filename")).toString(), QStringLiteral("Pokyny.pdf"));
        QCOMPARE(file.value(QStringLiteral("encoding")).toString(), QStringLiteral("base64"));
        QCOMPARE(QByteArray::fromBase64(file.value(QStringLiteral("base64")).toString().toLatin1()),
            attached);
        QVERIFY(!runLog.lines().join(QLatin1Char('\n')).contains(Password));
    }

    // Only one plain address can be a recipient: whatever would change the server's command or
    // be refused by it is listed as unknown before anything is sent.
    void usableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "lpu@club.example" << true;
        QTest::newRow("dots and plus") << "j.novak+zavody@ok-lpu.cz" << true;
        QTest::newRow("letters with accents") << "jiří@klub.cz" << true;
        QTest::newRow("no @") << "olo.club.example" << false;
        QTest::newRow("@ first") << "@club.example" << false;
        QTest::newRow("@ last") << "lpu@" << false;
        QTest::newRow("two @") << "a@b@club.example" << false;
        QTest::newRow("line break") << "brn@club.example\r\nBcc: all@x.org" << false;
        QTest::newRow("parameters") << "x@y.cz> NOTIFY=NEVER" << false;
        QTest::newRow("two by comma") << "a@x.cz,b@y.cz" << false;
        QTest::newRow("two by semicolon") << "a@x.cz;b@y.cz" << false;
        QTest::newRow("with a name") << "Jan <j@x.cz>" << false;
        QTest::newRow("inner space") << "j @x.cz" << false;
        QTest::newRow("tab") << "j@x.cz\t" << false;
    }
    void usableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(IsUsableMailAddress(address), usable);
    }

    // A club whose start list could not be written gets the message without it; the writer
    // names the file. Without "Attach club start lists" no list goes and none is written.
    void aMissingStartListGoesWithoutIt()
    {
        SmtpSink sink;
        QVERIFY(sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        // A folder in the way of the file: deleting the mail folder's files leaves it.
        const QString blocked = ClubMailFileName(QStringLiteral("SKV"));
        QVERIFY(QDir().mkpath(blocked));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("SKV")};
        TMailLists lists;
        QVERIFY(SendMailToClubs(mailing(sink), lists));
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes[0].message.contains(blocked));
        QCOMPARE(dialogs.boxes[1].message, QStringLiteral("Sent"));
        QCOMPARE(lists.Sent, QStringList {QStringLiteral("SKV")});
        QCOMPARE(sink.messages().size(), 1);
        QCOMPARE(partCount(sink.messages()[0]), 1);

        QDir(GetMailFolder()).removeRecursively();
        TClubMailing m = mailing(sink);
        m.AttachStartLists = false;
        clubs.picked = {QStringLiteral("LPU")};
        QVERIFY(SendMailToClubs(m, lists));
        QCOMPARE(sink.messages().size(), 2);
        QCOMPARE(partCount(sink.messages()[1]), 1);
        QVERIFY(!QFile::exists(ClubMailFileName(QStringLiteral("LPU"))));
    }

    // The server refuses one recipient: the club and its address are named in one box at the
    // end, the clubs after it are still mailed, and "Sent" is not claimed; that box counts the
    // club left out for want of an address, as "Sent" would have.
    void aRefusedRecipientIsNamedAndTheRestAreSent()
    {
        const int32_t zln = EventStore::addClub(QStringLiteral("ZLN"), QStringLiteral("Zlín"));
        setClubEmail(zln, QStringLiteral("zln@club.example"));
        setClubEmail(
            EventStore::addClub(QStringLiteral("OLO")), QStringLiteral("olo.club.example"));
        SmtpSink sink;
        QVERIFY(sink.start(
            User, Password, {QStringLiteral("skv@club.example")}, cert.certFile, cert.keyFile));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("ZLN"), QStringLiteral("SKV"), QStringLiteral("LPU"),
            QStringLiteral("OLO")};
        TMailLists lists;
        QVERIFY(!SendMailToClubs(mailing(sink), lists));
        QCOMPARE(lists.Sent, (QStringList {QStringLiteral("LPU"), QStringLiteral("ZLN")}));
        QCOMPARE(lists.Unknown, (QStringList {QStringLiteral("OLO"), QStringLiteral("SKV")}));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtError);
        QVERIFY2(dialogs.boxes[0].message.startsWith(
                     QStringLiteral("The server refused the message to these clubs:\nSKV "
                                    "<skv@club.example>: "))
                && dialogs.boxes[0].message.contains(QStringLiteral("550"))
                && dialogs.boxes[0].message.endsWith(
                    QStringLiteral("\nClubs without a usable e-mail address: 1")),
            qPrintable(dialogs.boxes[0].message));
        QCOMPARE(sink.messages().size(), 2);
        QCOMPARE(sink.messages().last().value(QStringLiteral("recipients")).toArray().first(),
            QStringLiteral("zln@club.example"));
        QCOMPARE(sink.count(QStringLiteral("REFUSED")), 1);
    }

    // Chosen clubs without a usable address only: nothing is sent, no server is asked, and the
    // box says so rather than "Sent", with the number of those clubs.
    void nothingToSendSaysSo()
    {
        setClubEmail(event.lpu, QString());
        setClubEmail(
            EventStore::addClub(QStringLiteral("OLO")), QStringLiteral("olo.club.example"));
        SmtpSink sink;
        QVERIFY(sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU"), QStringLiteral("OLO")};
        TMailLists lists;
        QVERIFY(!SendMailToClubs(mailing(sink), lists));
        QCOMPARE(lists.Unknown, (QStringList {QStringLiteral("LPU"), QStringLiteral("OLO")}));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Nothing was sent: no chosen club has a usable e-mail address.\n"
                           "Clubs without a usable e-mail address: 2"));
        QCOMPARE(sink.count(QStringLiteral("EHLO")), 0);

        // The same box in Czech, through the shipped language table.
        LanguageIndex = 1;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        const bool sent = SendMailToClubs(mailing(sink), lists);
        ResetLangTable();
        QVERIFY(!sent);
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[1].message,
            QStringLiteral("Nic nebylo odesláno: žádný zvolený oddíl nemá použitelnou e-mailovou "
                           "adresu.\nOddíly bez použitelné e-mailové adresy: 2"));
    }

    // A long plain subject is folded before its spaces, a word too long for a line goes as
    // encoded words; the server takes both and reads the subject back exactly.
    void longSubjectsAreFolded_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("longestLine");
        QStringList words;
        for (int i = 0; i < 140; ++i)
            words << QStringLiteral("Zavod%1").arg(i);
        QTest::newRow("words") << words.join(QLatin1Char(' ')) << 78;
        QTest::newRow("runs of spaces") << words.mid(0, 30).join(QStringLiteral("   ")) << 78;
        QTest::newRow("one long word") << QString(300, QLatin1Char('x')) << 998;
    }
    void longSubjectsAreFolded()
    {
        QFETCH(QString, subject);
        QFETCH(int, longestLine);
        const QByteArray header = "Subject: " + EncodeHeaderText(subject);
        QVERIFY(header.contains("\r\n "));
        for (QByteArray line : header.split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            QVERIFY2(line.size() <= longestLine && !line.trimmed().isEmpty(), line.constData());
        }
        SmtpSink sink;
        QVERIFY(sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU")};
        TClubMailing m = mailing(sink);
        m.Subject = subject;
        TMailLists lists;
        QVERIFY(SendMailToClubs(m, lists));
        QCOMPARE(sink.messages().first().value(QStringLiteral("subject")).toString(), subject);
    }

    // Refusals before any message: a wrong password, a server without TLS while plain SMTP is
    // not allowed (the box names the key), and what the user typed that would add headers of
    // its own or an attachment that is not there (the server sees no connection at all).
    void refusedBeforeAnyMessage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("plainServer");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("ehlos");
        QTest::addColumn<int>("logins");
        const QString sender = QStringLiteral("office@event.example");
        QTest::newRow("wrong password") << "wrong" << false << Subject << sender << ""
                                        << "refused the user or the password" << 2 << 1;
        QTest::newRow("plain server") << Password << true << Subject << sender << ""
                                      << "SMTPAllowPlain=1" << 1 << 0;
        QTest::newRow("line break in the subject")
            << Password << false << "Start\r\nBcc: all@example.org" << sender << ""
            << "must not hold a line break" << 0 << 0;
        QTest::newRow("line break in the sender")
            << Password << false << Subject << "office@event.example\nBcc: x@y.org"
            << ""
            << "must not hold a line break" << 0 << 0;
        QTest::newRow("missing attachment") << Password << false << Subject << sender << "gone.pdf"
                                            << "gone.pdf does not exist" << 0 << 0;
    }
    void refusedBeforeAnyMessage()
    {
        QFETCH(QString, password);
        QFETCH(bool, plainServer);
        QFETCH(QString, subject);
        QFETCH(QString, sender);
        QFETCH(QString, attachment);
        QFETCH(QString, message);
        QFETCH(int, ehlos);
        QFETCH(int, logins);
        SmtpSink sink;
        QVERIFY(plainServer ? sink.start(User, Password)
                            : sink.start(User, Password, {}, cert.certFile, cert.keyFile));
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU")};
        TClubMailing m = mailing(sink);
        m.Password = password;
        m.Subject = subject;
        m.Sender = sender;
        if (!attachment.isEmpty()) m.Attachments = {dir.filePath(attachment)};
        TMailLists lists;
        QVERIFY(!SendMailToClubs(m, lists));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtError);
        QVERIFY2(dialogs.boxes[0].message.contains(message), qPrintable(dialogs.boxes[0].message));
        QVERIFY(!dialogs.boxes[0].message.contains(Password));
        QCOMPARE(lists.Sent, QStringList());
        QCOMPARE(sink.messages().size(), 0);
        QCOMPARE(sink.count(QStringLiteral("EHLO")), ehlos);
        QCOMPARE(sink.count(QStringLiteral("AUTH")), logins);
        // The clubs are chosen only once what was typed has passed.
        QCOMPARE(clubs.asked, ehlos > 0 ? 1 : 0);
    }

    // With the key, a server without TLS takes the messages.
    void plainSmtpWhenAllowed()
    {
        SmtpSink sink;
        QVERIFY(sink.start(User, Password));
        TrknConfig.SMTPAllowPlain = true;
        ScriptedDialogs dialogs;
        ScriptedReportPick clubs;
        clubs.picked = {QStringLiteral("LPU"), QStringLiteral("SKV")};
        TMailLists lists;
        QVERIFY(SendMailToClubs(mailing(sink), lists));
        QCOMPARE(lists.Sent, (QStringList {QStringLiteral("LPU"), QStringLiteral("SKV")}));
        QCOMPARE(sink.messages().size(), 2);
        QCOMPARE(sink.count(QStringLiteral("AUTH ok")), 2); // the check, then the session
    }

    // The labels of the event's clubs in key order; a ";" inside a field becomes ",", so the
    // later fields keep their columns; the club without an address gives empty fields.
    void labelsOfTheClubs()
    {
        GetRecordById(rkClub, event.lpu);
        ClubBuf.AddrName = QStringLiteral("Jan Říha");
        ClubBuf.AddrStreet = QStringLiteral("Nádražní 1; 2. patro");
        ClubBuf.AddrZip = QStringLiteral("530 02");
        ClubBuf.AddrTown = QStringLiteral("Pardubice");
        ClubBuf.AddrCountry = QStringLiteral("Česko");
        WriteRecord(rkClub);
        GetRecordById(rkClub, event.skv);
        ClubBuf.AddrTown = QStringLiteral("Jihlava");
        WriteRecord(rkClub);
        ScriptedDialogs dialogs;
        const QString file = dir.filePath(QStringLiteral("labels.csv"));
        WriteFileBytes(file, "an older, longer file that is replaced whole");
        QVERIFY(WriteClubLabels(file));
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(ReadFileBytes(file), ReadFileBytes(Golden + QStringLiteral("labels.csv")));
    }

    // Letters that windows-1250 lacks: the file is written in UTF-8 after its mark, whole.
    void labelsKeepEveryLetter()
    {
        // The tables keep every letter of a name.
        event.store.close();
        QVERIFY(event.build(StoreMode::Tables));
        GetRecordById(rkClub, event.lpu);
        ClubBuf.Name = QStringLiteral("Łódzki Klub Ørientacji Спорт");
        ClubBuf.AddrName = QStringLiteral("Søren");
        WriteRecord(rkClub);
        ScriptedDialogs dialogs;
        const QString file = dir.filePath(QStringLiteral("labels-utf8.csv"));
        QVERIFY(WriteClubLabels(file));
        const QByteArray bytes = ReadFileBytes(file);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.startsWith(QStringLiteral("ClubName;Person;Street;ZIPcode;Town;Country;\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\nŁódzki Klub Ørientacji Спорт;Søren;")));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    }

    void aLabelsFileThatCannotBeWritten()
    {
        ScriptedDialogs dialogs;
        const QString file = dir.filePath(QStringLiteral("no-folder/labels.csv"));
        QVERIFY(!WriteClubLabels(file));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.contains(file));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestPostOffice)
#include "tst_postoffice.moc"
