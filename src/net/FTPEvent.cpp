#include "net/FTPEvent.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/FormatS.h"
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
    QStringList names = typed.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return names.join(QLatin1Char('/'));
}

bool UploadFolderFiles(TFtpClient &client, const QString &localFolder, const QString &remoteFolder,
    bool uploadJpg, const std::function<void(const QString &)> &status)
{
    QStringList files;
    ListFolderFiles(localFolder, files);
    const QString folder = RemoteFolderBelowLogin(remoteFolder);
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
            refused << QFileInfo(file).fileName() + QStringLiteral(": ") + client.LastErrorText();
        }
        QCoreApplication::processEvents();
        if (!client.IsConnected()) return false;
    }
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
