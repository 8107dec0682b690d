#pragma once
// The one way into libcurl, for the file upload and the mail: a handle set up with the same
// link rules for every server the program talks to. TLS is required on the control and the data
// connections unless the caller allows plain text, and then it is still used when the server
// offers it; the server's certificate and name are checked against the system's authorities,
// or against the file a test installs. Waits are bounded, no signal is used, and a handle
// speaks only the protocol it was made for.
//
// Passwords reach libcurl through its login options only: never a URL, a log line or an error
// text. Server names, user names and passwords with control characters are refused before a
// byte is sent, so no typed text can add a command of its own.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

// libcurl's easy handle, as its own header declares it.
using CURL = void;

struct TServerAddress
{
    QString Host; // without brackets for an IPv6 address
    int Port = 0;
};

// "host", "host:port" or "[v6 address]:port"; a missing port is `defaultPort`. False for an
// empty host, a host that is not a valid name or address, and a port outside 1..65535.
bool ParseServerAddress(const QString &text, int defaultPort, TServerAddress &address);
// The start of a URL for the server: scheme "://" host ":" port, the host in brackets when
// it is an IPv6 address.
QString ServerUrl(const QString &scheme, const TServerAddress &address);
// A path of folder and file names for a URL, each name percent-encoded between the "/".
QString EncodeUrlPath(const QString &path);
// Whether a user name or password may be sent: no control characters.
bool IsSafeLoginText(const QString &text);

// The file of the authorities that server certificates are checked against; empty (the default)
// for the system's.
void SetTlsCaFile(const QString &file);
QString TlsCaFile();

// A server certificate (PEM) as the user compares it and as a link trusts it: the SHA-256
// fingerprint of the certificate ("AB:12:..."), and the pin of its public key ("sha256//" and the
// base64 of the SHA-256 of the key's SubjectPublicKeyInfo). False when the text holds no
// certificate.
bool CertificateKeyPin(const QByteArray &pem, QString &fingerprint, QString &pin);

// What went wrong on a link, as far as the program acts on it.
enum class TLinkFailure {
    None,
    BadInput, // an unsafe or empty server, user or path: nothing was sent
    Connect, // the server could not be reached
    NoTls, // the server offers no TLS and plain text is not allowed
    Certificate, // the server's certificate or name did not pass the check
    Login, // the server refused the user or the password
    RemoteFolder, // a remote folder could not be entered
    LocalFile, // a local file could not be read
    Transfer, // any other failure of a command or a transfer
    Timeout, // the server stopped answering for longer than the session waits
    Cancelled, // the user ended the wait
};

class TCurlHandle
{
public:
    TCurlHandle();
    ~TCurlHandle();
    TCurlHandle(const TCurlHandle &) = delete;
    TCurlHandle &operator=(const TCurlHandle &) = delete;

    // Nullptr when libcurl could not make a handle.
    CURL *get() const { return FHandle; }
    // libcurl's words on the last failure of this handle.
    const char *ErrorBuffer() const { return FError; }
    // Clears every option and sets the link rules for `protocol` ("ftp", "smtp") again; keeps
    // the connections the handle holds. With `pinnedKey` (CertificateKeyPin) the server must
    // show that public key, and its certificate is not checked against the authorities.
    void Prepare(const char *protocol, bool allowPlain, const QString &pinnedKey = QString());
    // Closes the connections the handle holds and starts a fresh one.
    void Close();
    // Runs the request; libcurl's result code. `idle`, when given, is asked every few dozen
    // milliseconds whether to go on; false ends the request (aborted by the callback).
    int Perform(const std::function<bool()> &idle = {});
    // The failure class of a libcurl result code.
    static TLinkFailure FailureOf(int code);
    // libcurl's text of the last failure: the error buffer when it says something, else the
    // general text of the code.
    QString ErrorText(int code) const;

private:
    CURL *FHandle = nullptr;
    // The requests run through it, and it keeps the connections between them.
    void *FMulti = nullptr;
    char FError[256] = {};
};

// What every client of a server shares: the login the user gives, the link rule, one handle
// that keeps its connection between requests, and how the last request ended.
class TCurlSession
{
public:
    TCurlSession(const TCurlSession &) = delete;
    TCurlSession &operator=(const TCurlSession &) = delete;

    // "host" or "host:port" (the protocol's port when none).
    QString Host;
    QString Username;
    QString Password;
    bool AllowPlain = false;
    // How long a request waits for the server to answer or to move data before it gives up.
    int WaitLimitS = 30;
    // Called every few dozen milliseconds while a request runs, with the seconds the server has
    // been silent, and once more with 0 when it has ended; answering false ends the request
    // (Cancelled). It may process the program's messages, but must start no request of this
    // session and end none.
    std::function<bool(int silentS, int limitS)> WaitHook;
    // The pin of the one server certificate the user trusts for this server (CertificateKeyPin);
    // empty: the authorities decide.
    QString PinnedKey;

    bool IsConnected() const { return FConnected; }
    // A request is running (the wait hook is on the stack).
    bool IsPerforming() const { return FPerforming; }
    TLinkFailure LastFailure() const { return FFailure; }
    // libcurl's words on the last failure (never holds the password).
    QString LastErrorText() const { return FErrorText; }

protected:
    TCurlSession();
    ~TCurlSession();

    // Checks the server and the login before a byte is sent and keeps the password for the
    // session; false (BadInput) when either is unsafe. Closes any connection held.
    bool beginLogin(int defaultPort, TServerAddress &address);
    // Clears the handle for the next request on `url`, with the link rules of `protocol` and,
    // when `login`, the user name and password; false when libcurl gave no handle.
    bool prepareRequest(const char *protocol, const QString &url, bool login);
    // Notes how a request ended; true when it succeeded.
    bool noteResult(int code);
    bool fail(TLinkFailure failure, const QString &text);
    // Overwrites the session's copy of the password.
    void forgetPassword();

    // Runs the prepared request, watching the server's silence; libcurl's result code.
    int perform();

    std::unique_ptr<TCurlHandle> FCurl;
    bool FConnected = false;

private:
    static int progress(void *session, int64_t, int64_t, int64_t, int64_t);
    bool goOn();

    bool FPerforming = false;
    bool FTimedOut = false;
    int64_t FMoved = 0;
    int64_t FSilentSince = 0;
    QByteArray FPassword;
    TLinkFailure FFailure = TLinkFailure::None;
    QString FErrorText;
};
