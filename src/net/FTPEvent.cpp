/*
 * Sends the files of a local folder to an FTP server over a session that the caller has opened,
 * and words the client's failures for the user. The upload enters the remote folder, then puts the
 * files one by one, and after a failure asks the client whether the session still stands: if not
 * it stops, otherwise it carries on. The settings hold one trusted host with its key and
 * fingerprint, written together once the user agrees and looked up again by host name.
 */
#include "net/FTPEvent.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/FormatS.h"
#include "common/TrknConfig.h"
#include "platform/FtpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

// The text describes the client's last failure, so it has to be fetched before another operation
// on the client replaces that failure. The TLS and cancelled texts are complete in themselves; the
// others end with the client's own detail.
QString FtpFailureMessage(const TFtpClient &client)
{
    const QString detail = client.LastErrorText();
    switch (client.LastFailure()) {
    case TLinkFailure::NoTls:
        return LangText(
            "FTP server nenabízí šifrované spojení (TLS). Nešifrované FTP v místní síti povolí "
            "volba \"Povolit nešifrované FTP\" v tomto okně.",
            "The FTP server offers no encrypted connection (TLS). Plain FTP on a local network is "
            "allowed by the box \"Allow unencrypted FTP\" in this window.");
    case TLinkFailure::Certificate:
        return LangText("Certifikát FTP serveru nelze ověřit",
                   "The certificate of the FTP server "
                   "cannot be verified")
            + QStringLiteral(": ") + detail;
    case TLinkFailure::Login:
        return LangText("FTP server odmítl uživatele nebo heslo",
                   "The FTP server refused the user or the password")
            + QStringLiteral(": ") + detail;
    case TLinkFailure::Connect:
        return LangText("K FTP serveru se nelze připojit", "Cannot connect to the FTP server")
            + QStringLiteral(": ") + detail;
    case TLinkFailure::Timeout:
        return LangText("FTP server neodpovídá, spojení bylo ukončeno",
                   "The FTP server does not answer, the connection was ended")
            + QStringLiteral(": ") + detail;
    case TLinkFailure::Cancelled:
        return LangText("Čekání na FTP server bylo přerušeno, spojení bylo ukončeno.",
            "Waiting for the FTP server was cancelled, the connection was ended.");
    default:
        return LangText("Chyba FTP", "FTP error") + QStringLiteral(": ") + detail;
    }
}

QString RemoteFolderBelowLogin(const QString &typed)
{
    // Dropping the empty parts removes leading, trailing and doubled slashes at once: "
    // /www//results/ " leaves the names www and results, joined as "www/results", while "/" leaves
    // no names and gives "".
    QStringList names = typed.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return names.join(QLatin1Char('/'));
}

QString TrustedFtpKey(const QString &host)
{
    // Without the test for an empty name, a blank host would match a trusted host that was never
    // set. The stored name was trimmed when it was saved, so the typed one is trimmed before the
    // exact comparison.
    if (host.trimmed().isEmpty() || host.trimmed() != TrknConfig.FTPTrustedHost) return QString();
    return TrknConfig.FTPTrustedKey;
}

bool TrustFtpServerCertificate(TFtpClient &client)
{
    // Taken before the certificate is fetched, because that is a further operation on the client
    // and may replace the error text.
    const QString reason = client.LastErrorText();
    QString fingerprint;
    QString pin;
    if (!client.FetchServerCertificate(fingerprint, pin)) return false;
    // The two-argument arg() fills both places in one pass, so a percent sign and digit inside the
    // error text are not taken for a place marker.
    const QString question = LangText("Certifikát FTP serveru %1 nelze ověřit: %2",
                                 "The certificate of the FTP server %1 cannot be verified: %2")
                                 .arg(client.Host, reason)
        + QStringLiteral("\n\n")
        + LangText("Otisk (SHA-256) certifikátu, který server ukazuje:",
            "Fingerprint (SHA-256) of the certificate the server shows:")
        + QLatin1Char('\n') + fingerprint + QStringLiteral("\n\n")
        + LangText("Důvěřovat tomuto certifikátu pro tento server? Porovnejte otisk s tím, který "
                   "vám dal správce serveru.",
            "Trust this certificate for this server? Compare the fingerprint with the one the "
            "server's administrator gives you.");
    // An answer other than Yes leaves both the settings and the client as they were.
    if (MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) != mrYes) return false;
    TrknConfig.FTPTrustedHost = client.Host.trimmed();
    TrknConfig.FTPTrustedKey = pin;
    TrknConfig.FTPTrustedFingerprint = fingerprint;
    SaveProgramOptions();
    // The client at hand gets the pin too, so it need not be set up again from the settings.
    client.PinnedKey = pin;
    return true;
}

bool UploadFolderFiles(TFtpClient &client, const QString &localFolder, const QString &remoteFolder,
    bool uploadJpg, const std::function<void(const QString &)> &status)
{
    QStringList files;
    ListFolderFiles(localFolder, files);
    const QString folder = RemoteFolderBelowLogin(remoteFolder);
    // Both sides are paths below the login folder without outer slashes, so equal text means the
    // session is already there and no command is sent.
    if (client.FolderBelowLogin() != folder && !client.ChangeDir(folder)) {
        WriteLog(QStringLiteral("FTP: ") + client.LastErrorText(), 2);
        if (!client.IsConnected()) {
            MyMessageDlg(QString(), FtpFailureMessage(client), mtError, mbOK, 0);
            return false;
        }
        MyMessageDlg(QString(),
            LangText("Error changing remote directory ", "Error changing remote directory ")
                + remoteFolder,
            mtError, mbOK, 0);
        return false;
    }
    // A file the server or the client refuses is named at the end; the others still go up. A
    // session that ended (a server that stopped answering) ends the upload at once.
    QStringList refused;
    int uploaded = 0;
    // Counts the files that pass the .jpg test, not the whole folder: of 10 files with 3 photos
    // held back and 1 refused, the status reads 6 of 7.
    int wanted = 0;
    for (const QString &file : std::as_const(files)) {
        // The test is on the exact letters, as the pages name their flags in lower case.
        if (!uploadJpg && file.endsWith(QLatin1String(".jpg"))) continue;
        ++wanted;
        status(LangText("nahrávám soubor", "uploading file") + QStringLiteral(": ") + file);
        if (client.Put(file, QFileInfo(file).fileName())) {
            ++uploaded;
        } else {
            WriteLog(QStringLiteral("FTP: ") + file + QStringLiteral(": ") + client.LastErrorText(),
                1);
            if (!client.IsConnected()) {
                MyMessageDlg(QString(),
                    FtpFailureMessage(client) + QLatin1Char('\n')
                        + LangText("Nenahraný soubor", "File not uploaded") + QStringLiteral(": ")
                        + file,
                    mtError, mbOK, 0);
                return false;
            }
            // The reason is stored now, since the next Put may replace the client's last error.
            refused << QFileInfo(file).fileName() + QStringLiteral(": ") + client.LastErrorText();
        }
        QCoreApplication::processEvents();
        // Handlers run by processEvents can end the session; the loop then stops without a box or
        // a closing status line.
        if (!client.IsConnected()) return false;
    }
    // A folder with nothing to upload also ends here and counts as success.
    if (refused.isEmpty()) {
        status(LangText("Všechny soubory nahrány", "All files uploaded"));
        return true;
    }
    status(FormatS(LangText("Nahráno %s z %s souborů", "%s of %s files uploaded"),
        {QString::number(uploaded), QString::number(wanted)}));
    MyMessageDlg(QString(),
        LangText("Tyto soubory se nepodařilo nahrát:", "These files could not be uploaded:")
            + QLatin1Char('\n') + refused.join(QLatin1Char('\n')),
        mtError, mbOK, 0);
    return false;
}
