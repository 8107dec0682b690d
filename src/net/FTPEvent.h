#pragma once
// The upload of the result pages: every plain file of the local folder goes into the remote
// folder of an FTP server, over the client's one session (platform/FtpClient.h). The remote
// folder is entered only when the session is not in it already, so the uploads of a timer
// send no change of folder after the first.

#include <QtCore/QString>
#include <functional>

class TFtpClient;

// The text of the error box for the client's last failure; names the window's box that allows
// plain FTP when the server offers no TLS. Never holds the password.
QString FtpFailureMessage(const TFtpClient &client);

// The pin of the certificate the settings trust for the server `host`; empty for another server.
QString TrustedFtpKey(const QString &host);
// After a connection refused for the server's certificate: shows the certificate the server
// presents by its fingerprint and asks whether to trust it for this server. Yes keeps it in the
// settings, in place of any other, and sets it on the client; true then.
bool TrustFtpServerCertificate(TFtpClient &client);

// Uploads the files of `localFolder` (in name order) under their own names into `remoteFolder`,
// changing into it first when the client's current folder is not "/" + remoteFolder. Files
// whose extension is exactly ".jpg" stay behind unless `uploadJpg`. `status` gets the line to
// show before each file and when all are done; pending messages are processed after each file,
// and the upload stops when the session has ended meanwhile. A folder that cannot be entered
// or a failed transfer is shown in a box; false then.
bool UploadFolderFiles(TFtpClient &client, const QString &localFolder, const QString &remoteFolder,
    bool uploadJpg, const std::function<void(const QString &)> &status);
