#include "net/FTPEvent.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "platform/FtpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

QString FtpFailureMessage(const TFtpClient &client)
{
    const QString detail = client.LastErrorText();
    switch (client.LastFailure()) {
    case TLinkFailure::NoTls:
        return LangText(
            "FTP server nenabízí šifrované spojení (TLS). Nešifrované FTP v místní síti "
            "povolí klíč FTPAllowPlain=1 v sekci [Internet] souboru trkn.ini.",
            "The FTP server offers no encrypted connection (TLS). Plain FTP on a local network is "
            "allowed by the key FTPAllowPlain=1 in section [Internet] of trkn.ini.");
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
