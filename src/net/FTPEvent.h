#pragma once
// The upload of the result pages: every plain file of the local folder goes into the remote
// folder of an FTP server, over the client's one session (platform/FtpClient.h). The remote
// folder is taken below the folder the server logs in to, however its slashes are typed, and
// entered only when the session is not in it already, so the uploads of a timer send no change
// of folder after the first.

#include <QtCore/QString>
#include <functional>

class TFtpClient;

// The text of the error box for the client's last failure; names the window's box that allows
// plain FTP when the server offers no TLS. Never holds the password.
QString FtpFailureMessage(const TFtpClient &client);

// The remote folder as typed ("/results", "results/", "www//results"), as a path below the
// folder the server logs in to ("results", "www/results"); "" for the login folder itself.
QString RemoteFolderBelowLogin(const QString &typed);
// The pin of the certificate the settings trust for the server `host`; empty for another server.
QString TrustedFtpKey(const QString &host);
// After a connection refused for the server's certificate: shows the certificate the server
// presents by its fingerprint and asks whether to trust it for this server. Yes keeps it in the
// settings, in place of any other, and sets it on the client; true then.
bool TrustFtpServerCertificate(TFtpClient &client);

// Uploads the files of `localFolder` (in name order) under their own names into `remoteFolder`,
// a folder below the login folder as typed, changing into it first unless the session is in it
// already. Files whose extension is exactly ".jpg" stay behind unless `uploadJpg`. `status`
// gets the line to show before each file and when all are done; pending messages are processed
// after each file, and the upload stops when the session has ended meanwhile. A folder that
// cannot be entered or a session that ends is shown in a box at once; a file that is refused
// is left out, and the files refused are named in one box at the end. False when not every file
// went up.
bool UploadFolderFiles(TFtpClient &client, const QString &localFolder, const QString &remoteFolder,
    bool uploadJpg, const std::function<void(const QString &)> &status);
