#include "net/FTPEvent.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "platform/FtpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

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
    default:
        return LangText("Chyba FTP", "FTP error") + QStringLiteral(": ") + detail;
    }
}

QString TrustedFtpKey(const QString &host)
{
    if (host.trimmed().isEmpty() || host.trimmed() != TrknConfig.FTPTrustedHost) return QString();
    return TrknConfig.FTPTrustedKey;
}

bool TrustFtpServerCertificate(TFtpClient &client)
{
    const QString reason = client.LastErrorText();
    QString fingerprint;
    QString pin;
    if (!client.FetchServerCertificate(fingerprint, pin)) return false;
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
    if (MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) != mrYes) return false;
    TrknConfig.FTPTrustedHost = client.Host.trimmed();
    TrknConfig.FTPTrustedKey = pin;
    TrknConfig.FTPTrustedFingerprint = fingerprint;
    SaveProgramOptions();
    client.PinnedKey = pin;
    return true;
}

bool UploadFolderFiles(TFtpClient &client, const QString &localFolder, const QString &remoteFolder,
    bool uploadJpg, const std::function<void(const QString &)> &status)
{
    QStringList files;
    ListFolderFiles(localFolder, files);
    const QString wanted = QLatin1Char('/') + remoteFolder;
    if (client.RetrieveCurrentDir() != wanted) {
        const bool changed = client.ChangeDir(remoteFolder);
        if (client.RetrieveCurrentDir() != wanted) {
            if (!changed) WriteLog(QStringLiteral("FTP: ") + client.LastErrorText(), 2);
            MyMessageDlg(QString(),
                LangText("Error changing remote directory ", "Error changing remote directory ")
                    + remoteFolder,
                mtError, mbOK, 0);
            return false;
        }
    }
    for (const QString &file : std::as_const(files)) {
        // The test is on the exact letters, as the pages name their flags in lower case.
        if (!uploadJpg && file.endsWith(QLatin1String(".jpg"))) continue;
        status(LangText("nahrávám soubor", "uploading file") + QStringLiteral(": ") + file);
        if (!client.Put(file, QFileInfo(file).fileName())) {
            MyMessageDlg(QString(), FtpFailureMessage(client), mtError, mbOK, 0);
            return false;
        }
        QCoreApplication::processEvents();
        if (!client.IsConnected()) return false;
    }
    status(LangText("Všechny soubory nahrány", "All files uploaded"));
    return true;
}
