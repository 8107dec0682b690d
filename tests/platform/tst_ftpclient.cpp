// The FTP client against a real FTPS server on the loopback (tests/support/ftp_server.py), which
// trusts only the certificate the test makes.

#include "platform/CurlLink.h"
#include "platform/FtpClient.h"

#include "support/FtpServer.h"
#include "support/TestCertificate.h"
#include "support/TestFiles.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// One certificate serves the whole class, while each test that connects starts its own FtpServer,
// so the counts of received commands start from zero. The file of trusted authorities is a global
// setting: a test that changes it has to put it back.
class TestFtpClient : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TestCertificate certificate;

    // Only fills in the fields; connecting stays with the test. The name and password must equal
    // those given to server.start.
    void login(TFtpClient &client, const FtpServer &server)
    {
        client.Host = server.address();
        client.Username = QStringLiteral("judge");
        client.Password = QStringLiteral("s3cret");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The certificate must be made first, since its file is what the next line declares
        // trusted.
        QVERIFY(certificate.make(dir.path()));
        SetTlsCaFile(certificate.certFile);
    }
    // The path points into dir, which is deleted along with this object, so the setting is cleared
    // before that.
    void cleanupTestCase() { SetTlsCaFile(QString()); }

    // In the refused rows host and port are only fillers, as the test stops before comparing them.
    // The port 21 of the accepted rows is the default the test passes in.
    void serverAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("name") << "ftp.example.org" << true << "ftp.example.org" << 21;
        // Blanks around the address are dropped, whereas a blank inside it, as in "my host", makes
        // it invalid.
        QTest::newRow("name and port")
            << " ftp.example.org:2121 " << true << "ftp.example.org" << 2121;
        QTest::newRow("address and port") << "127.0.0.1:990" << true << "127.0.0.1" << 990;
        QTest::newRow("IPv6") << "[::1]:2121" << true << "::1" << 2121;
        QTest::newRow("IPv6 without port") << "[::1]" << true << "::1" << 21;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("empty port") << "host:" << false << "" << 0;
        QTest::newRow("port 0") << "host:0" << false << "" << 0;
        QTest::newRow("port too big") << "host:65536" << false << "" << 0;
        // A plain number conversion would take "+21" as 21, so digits alone have to be demanded.
        QTest::newRow("signed port") << "host:+21" << false << "" << 0;
        QTest::newRow("user part") << "user@host" << false << "" << 0;
        QTest::newRow("path") << "host/dir" << false << "" << 0;
        QTest::newRow("blank") << "my host" << false << "" << 0;
        QTest::newRow("line break") << "host\r\nUSER x" << false << "" << 0;
        // Several colons without brackets belong to the host. Splitting at the last colon would
        // make port 1 out of "::1"; instead the whole text is the host and the port is the default
        // 21.
        QTest::newRow("IPv6 without brackets or port") << "::1" << true << "::1" << 21;
    }
    void serverAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        TServerAddress address;
        QCOMPARE(ParseServerAddress(text, 21, address), valid);
        if (!valid) return;
        QCOMPARE(address.Host, host);
        QCOMPARE(address.Port, port);
    }

    // Into a folder once, then every file of a round and of the next round without another
    // change of folder; a file is replaced, never appended to; the listing names them.
    void uploadsStayInTheFolderTheyChangedTo()
    {
        FtpServer server;
        QVERIFY(server.start(QStringLiteral("judge"), QStringLiteral("s3cret"),
            certificate.certFile, certificate.keyFile));
        QVERIFY(QDir().mkpath(server.root() + QStringLiteral("/results")));
        // The old content is longer than the new, so an upload that overwrote without cutting the
        // file would leave a tail behind "new" and fail the comparison below.
        WriteFileBytes(server.root() + QStringLiteral("/results/a.htm"), "old content, longer");
        const QString local = dir.filePath(QStringLiteral("a.htm"));
        WriteFileBytes(local, "new");

        TFtpClient client;
        QSignalSpy connected(&client, &TFtpClient::Connected);
        QSignalSpy disconnected(&client, &TFtpClient::Disconnected);
        login(client, server);
        QVERIFY2(client.Connect(), qPrintable(client.LastErrorText()));
        QCOMPARE(connected.size(), 1);
        QCOMPARE(client.RetrieveCurrentDir(), QStringLiteral("/"));
        QVERIFY(client.ChangeDir(QStringLiteral("results")));
        QCOMPARE(client.RetrieveCurrentDir(), QStringLiteral("/results"));
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(
                client.Put(local, QStringLiteral("a.htm")), qPrintable(client.LastErrorText()));
            // The blank in the name must travel as part of it, not end it.
            QVERIFY(client.Put(local, QStringLiteral("b c.htm")));
        }
        QCOMPARE(ReadFileBytes(server.root() + QStringLiteral("/results/a.htm")), "new");
        QCOMPARE(ReadFileBytes(server.root() + QStringLiteral("/results/b c.htm")), "new");
        // Two rounds of two files make four uploads after a single change of folder.
        QCOMPARE(server.count(QStringLiteral("CWD results")), 1);
        QCOMPARE(server.count(QStringLiteral("STOR")), 4);
        QCOMPARE(server.count(QStringLiteral("APPE")), 0);
        QStringList lines;
        QVERIFY(client.List(lines));
        // Four uploads leave two names, because the second round replaced the files of the first.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.filter(QStringLiteral("b c.htm")).size() == 1);

        // A folder that is not there: the client stays where it was, still connected.
        QVERIFY(!client.ChangeDir(QStringLiteral("missing")));
        QCOMPARE(client.LastFailure(), TLinkFailure::RemoteFolder);
        QVERIFY(client.IsConnected());
        QCOMPARE(client.RetrieveCurrentDir(), QStringLiteral("/results"));
        // Shows on the server's side that the failed change left the folder alone: the file must
        // land in results.
        QVERIFY(client.Put(local, QStringLiteral("c.htm")));
        QVERIFY(QFile::exists(server.root() + QStringLiteral("/results/c.htm")));

        client.Disconnect();
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!client.IsConnected());
        // After Disconnect an upload fails; it does not quietly connect again.
        QVERIFY(!client.Put(local, QStringLiteral("d.htm")));
    }

    // Text that would add a command of its own is refused before anything is sent.
    // A server whose certificate no authority vouches for is refused. Its certificate is read
    // without sending the user's login, and once its key is trusted that key alone is
    // accepted.
    void trustOneServerByItsKey()
    {
        // The second certificate becomes the only trusted one, so the server, which still presents
        // the first, cannot be verified.
        TestCertificate other;
        QVERIFY(other.make(dir.path(), QStringLiteral("other")));
        SetTlsCaFile(other.certFile);
        FtpServer server;
        QVERIFY(server.start(QStringLiteral("judge"), QStringLiteral("s3cret"),
            certificate.certFile, certificate.keyFile));
        TFtpClient client;
        login(client, server);
        QVERIFY(!client.Connect());
        QCOMPARE(client.LastFailure(), TLinkFailure::Certificate);

        QString fingerprint;
        QString pin;
        QVERIFY(client.FetchServerCertificate(fingerprint, pin));
        // The count covers both the refused Connect and the reading of the certificate: neither
        // got as far as sending the user name.
        QCOMPARE(server.count(QStringLiteral("USER judge")), 0);
        QVERIFY(!client.IsConnected());
        QString fileFingerprint;
        QString filePin;
        // The expected values are computed from the certificate's file, independently of what came
        // over the connection.
        QVERIFY(CertificateKeyPin(ReadFileBytes(certificate.certFile), fileFingerprint, filePin));
        QCOMPARE(fingerprint, fileFingerprint);
        QCOMPARE(pin, filePin);
        // 31 colons separate 32 groups, as many as a SHA-256 digest has bytes. The prefix checked
        // next is the form in which libcurl takes a pinned key.
        QCOMPARE(fingerprint.count(QLatin1Char(':')), 31);
        QVERIFY(pin.startsWith(QStringLiteral("sha256//")));

        // The trusted file is still the other certificate, so this connection succeeds through the
        // pin alone.
        client.PinnedKey = pin;
        QVERIFY(client.Connect());
        client.Disconnect();

        QString otherFingerprint;
        QString otherPin;
        QVERIFY(CertificateKeyPin(ReadFileBytes(other.certFile), otherFingerprint, otherPin));
        // A pin for a different key must refuse the server again; having some pin set does not
        // switch the check off.
        client.PinnedKey = otherPin;
        QVERIFY(!client.Connect());
        QCOMPARE(client.LastFailure(), TLinkFailure::Certificate);
        // The tests that run after this one need the server's own certificate trusted again.
        SetTlsCaFile(certificate.certFile);
    }

    // An empty file column means that Connect itself must refuse the row; otherwise the login is
    // good and Put must refuse the file name.
    void unsafeTextIsNeverSent_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("file");
        QTest::newRow("user") << "judge\r\nDELE x"
                              << "s3cret"
                              << "";
        QTest::newRow("password") << "judge"
                                  << "s3cret\nDELE x"
                                  << "";
        QTest::newRow("file name") << "judge"
                                   << "s3cret"
                                   << "a\r\nDELE x";
        // There is no line break here: the name is refused because it leads out of the current
        // folder.
        QTest::newRow("file in another folder") << "judge"
                                                << "s3cret"
                                                << "../a.htm";
    }
    void unsafeTextIsNeverSent()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, file);
        FtpServer server;
        QVERIFY(server.start(QStringLiteral("judge"), QStringLiteral("s3cret"),
            certificate.certFile, certificate.keyFile));
        const QString local = dir.filePath(QStringLiteral("a.htm"));
        WriteFileBytes(local, "new");
        TFtpClient client;
        client.Host = server.address();
        client.Username = user;
        client.Password = password;
        if (file.isEmpty()) {
            QVERIFY(!client.Connect());
            QCOMPARE(client.LastFailure(), TLinkFailure::BadInput);
            // Both login fields are checked before the first command: in the password row the user
            // name is fine, yet even that is not sent.
            QCOMPARE(server.commands(), QStringList());
        } else {
            QVERIFY(client.Connect());
            QVERIFY(!client.Put(local, file));
            QCOMPARE(client.LastFailure(), TLinkFailure::BadInput);
            // The login has gone through, so other commands are expected here and only the upload
            // must be missing.
            QCOMPARE(server.count(QStringLiteral("STOR")), 0);
        }
        // The text may be shown to the user, so it must not repeat the password, not even in the
        // row where the password is what was refused.
        QVERIFY(!client.LastErrorText().contains(QStringLiteral("s3cret")));
    }
};

QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
