#pragma once
// A blocking FTP client over libcurl (platform/CurlLink.h), with the link rules of the program:
// explicit FTPS with TLS required on the control and data connections, unless plain FTP is
// allowed, in which case TLS is still used when the server offers it. A server that offers no
// TLS while it is required ends the connect before the user name is sent.
//
// One control connection serves every command between Connect and Disconnect. The client
// keeps its current remote folder: Connect starts in the folder the server logs in to,
// ChangeDir moves (the server answers the new folder), and uploads and listings work there,
// so a second upload into the same folder sends no change of folder at all. Each call blocks
// until the server has answered; every wait is bounded.

#include "platform/CurlLink.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class TFtpClient : public QObject, public TCurlSession
{
    Q_OBJECT
public:
    explicit TFtpClient(QObject *parent = nullptr);
    ~TFtpClient() override;

    // Host: "host" or "host:port" (21 when none).

    // Logs in; Connected follows on success. False (LastFailure says why) otherwise; a refused
    // login leaves the client disconnected.
    bool Connect();
    // Ends the session; Disconnected follows when there was one.
    void Disconnect();
    // The certificate the server shows, for the user to accept (CertificateKeyPin): read from
    // the TLS handshake without checking it, so the login sent is the anonymous one, never the
    // user's. Ends any session. False (LastFailure says why) when no certificate came.
    bool FetchServerCertificate(QString &fingerprint, QString &pin);
    // The current remote folder as the server names it ("/results").
    QString RetrieveCurrentDir() const { return FCurrentDir; }
    // The current remote folder below the login folder ("", "results", "www/results").
    QString FolderBelowLogin() const;
    // Changes into `folder`, relative to the folder the server logged in to, as a user types
    // it ("results", "www/results"). On failure the current folder stays.
    bool ChangeDir(const QString &folder);
    // Stores the local file under `remoteName` in the current folder, replacing a file of that
    // name (never appending).
    bool Put(const QString &localFile, const QString &remoteName);
    // The lines of the server's listing of the current folder.
    bool List(QStringList &lines);

Q_SIGNALS:
    void Connected();
    void Disconnected();

private:
    // Sets up the handle for a request on `path` (below the login folder).
    bool prepare(const QString &path);
    bool finish(int code);

    QString FUrl; // scheme, host and port
    QString FUrlDir; // the current folder below the login folder, as a URL path ("" or "a/b/")
    QString FCurrentDir;
};
