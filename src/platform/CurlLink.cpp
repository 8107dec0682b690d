/*
 * Checks typed server addresses, builds URLs, sets the link options and runs libcurl requests for
 * the clients built on the session. A session calls beginLogin first, then for each request
 * prepareRequest, its own extra options, perform and noteResult. perform passes goOn to the
 * handle's Perform as its idle callback; progress records when bytes last moved, and goOn measures
 * the silence from that moment. How a request ended is left in FFailure and FErrorText.
 */
#include "platform/CurlLink.h"

#include <QtCore/QDateTime>
#include <QtCore/QCryptographicHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <curl/curl.h>

namespace {

// The path lives in a function static, so it exists from the first call on, whatever order global
// objects are constructed in.
QString &caFile()
{
    static QString file;
    return file;
}

// libcurl's global set-up is not thread-safe and must run once before the first handle.
void initCurlOnce()
{
    // The language runs a static's initialiser once even when several threads arrive together;
    // later calls skip it.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    Q_UNUSED(done);
}

constexpr long ConnectTimeoutS = 20;
constexpr long ResponseTimeoutS = 30;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long StallTimeS = 60;
// How long one round of a request may wait for the network before the caller is asked again.
constexpr int PollRoundMs = 50;

} // namespace

// Refuses code units below 32 and 127. A CR or LF would end the command line of a text protocol
// such as FTP and start another. Empty text passes.
bool IsSafeLoginText(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// `address` is written only after every check has passed, so a refused text leaves the caller's
// value as it was. Without brackets, two or more colons leave the whole text as the host, with the
// default port.
bool ParseServerAddress(const QString &text, int defaultPort, TServerAddress &address)
{
    const QString t = text.trimmed();
    QString host = t;
    QString port;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        // For "[::1]:2121" the bracket closes at index 4, so the host is the 3 characters "::1",
        // the rest is ":2121" and the port "2121".
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return false;
            port = rest.mid(1);
        }
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol) return false;
    } else if (t.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        host = t.left(colon);
        port = t.mid(colon + 1);
    }
    int number = defaultPort;
    // Null means no colon was typed, so the default port stays. "host:" gives an empty port that
    // is not null; its conversion fails and the address is refused.
    if (!port.isNull()) {
        bool ok = false;
        number = port.toInt(&ok);
        // toInt accepts a leading "+", so that form is refused separately; a negative number falls
        // to the range check below.
        if (!ok || port.startsWith(QLatin1Char('+'))) return false;
    }
    if (host.isEmpty() || number < 1 || number > 65535) return false;
    // The host must be a name or an address and nothing else: no user part, path or blank.
    QUrl probe;
    probe.setScheme(QStringLiteral("ftp"));
    probe.setHost(host, QUrl::StrictMode);
    if (!probe.isValid() || probe.host().isEmpty()) return false;
    for (const QChar c : host)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@')) return false;
    address.Host = host;
    address.Port = number;
    return true;
}

QString ServerUrl(const QString &scheme, const TServerAddress &address)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(address.Host);
    url.setPort(address.Port);
    // FullyEncoded writes an international host name in its ASCII form. The result has no trailing
    // "/"; callers add it with the path.
    return url.toString(QUrl::FullyEncoded);
}

QString EncodeUrlPath(const QString &path)
{
    // Splitting first keeps "/" as the separator, which the encoding would turn into "%2F". Empty
    // parts survive, so a trailing "/" stays: "a b/c#/" becomes "a%20b/c%23/".
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

void SetTlsCaFile(const QString &file)
{
    caFile() = file;
}

QString TlsCaFile()
{
    return caFile();
}

// Only the first certificate in the text counts. The fingerprint covers the whole certificate and
// the pin only its key, so a certificate renewed with the same key changes the first and keeps the
// second. Both outputs stay untouched on false.
bool CertificateKeyPin(const QByteArray &pem, QString &fingerprint, QString &pin)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull()) return false;
    const QSslCertificate &certificate = certificates.first();
    const QByteArray key = certificate.publicKey().toDer();
    if (key.isEmpty()) return false;
    fingerprint
        = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    pin = QStringLiteral("sha256//")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64());
    return true;
}

TCurlHandle::TCurlHandle()
{
    initCurlOnce();
    FHandle = curl_easy_init();
    FMulti = curl_multi_init();
}

// Perform detaches the easy handle before it returns, so here the two can be freed one after the
// other, the easy handle first.
TCurlHandle::~TCurlHandle()
{
    if (FHandle) curl_easy_cleanup(FHandle);
    // The connections the handle kept between its requests live here.
    if (FMulti) curl_multi_cleanup(FMulti);
}

// Replaces both handles, so a pointer taken from get() earlier is dead afterwards, and the new
// handle has no options until Prepare runs.
void TCurlHandle::Close()
{
    if (FHandle) curl_easy_cleanup(FHandle);
    if (FMulti) curl_multi_cleanup(FMulti);
    FHandle = curl_easy_init();
    FMulti = curl_multi_init();
}

void TCurlHandle::Prepare(const char *protocol, bool allowPlain, const QString &pinnedKey)
{
    if (!FHandle) return;
    curl_easy_reset(FHandle);
    FError[0] = 0;
    // libcurl keeps this pointer and writes into it during a request, so the buffer has to live as
    // long as the handle; that is why it is a member.
    curl_easy_setopt(FHandle, CURLOPT_ERRORBUFFER, FError);
    // Without this libcurl may use SIGALRM to time out name look-ups, which does not go together
    // with threads.
    curl_easy_setopt(FHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FHandle, CURLOPT_PROTOCOLS_STR, protocol);
    curl_easy_setopt(FHandle, CURLOPT_REDIR_PROTOCOLS_STR, protocol);
    curl_easy_setopt(FHandle, CURLOPT_USE_SSL, allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    curl_easy_setopt(FHandle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = caFile().toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(FHandle, CURLOPT_CAINFO, ca.constData());
    if (!pinnedKey.isEmpty()) {
        // The key the user accepted is the check: the authorities do not know the certificate,
        // and a server showing any other key is refused before a byte of the login goes out.
        curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(FHandle, CURLOPT_PINNEDPUBLICKEY, pinnedKey.toLatin1().constData());
    }
    curl_easy_setopt(FHandle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutS);
    curl_easy_setopt(FHandle, CURLOPT_SERVER_RESPONSE_TIMEOUT, ResponseTimeoutS);
    curl_easy_setopt(FHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(FHandle, CURLOPT_LOW_SPEED_TIME, StallTimeS);
    // A passive-mode answer never sends the data elsewhere than the server's own address.
    curl_easy_setopt(FHandle, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(FHandle, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
}

int TCurlHandle::Perform(const std::function<bool()> &idle)
{
    if (!FHandle || !FMulti) return CURLE_FAILED_INIT;
    // Cleared for each run, so ErrorText cannot show the words of an earlier request.
    FError[0] = 0;
    if (curl_multi_add_handle(FMulti, FHandle) != CURLM_OK) return CURLE_FAILED_INIT;
    // The request runs in short rounds, so that the caller is asked between them whether to go
    // on, however long the server stays silent.
    int running = 1;
    bool aborted = false;
    while (running > 0) {
        if (curl_multi_perform(FMulti, &running) != CURLM_OK) break;
        if (running == 0) break;
        // Returns early when the network has something to do, so the 50 ms are the longest wait of
        // a round, not a fixed delay.
        curl_multi_poll(FMulti, nullptr, 0, PollRoundMs, nullptr);
        if (idle && !idle()) {
            aborted = true;
            break;
        }
    }
    // The failure code stands when the loop broke off and no finished message follows. After an
    // abort the code stays "aborted", even if a result is queued.
    int code = aborted ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(FMulti, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == FHandle && !aborted)
            code = message->data.result;
    }
    // Comes after the messages are read, because removing the handle invalidates them. Once
    // detached, the handle can be added again for the next request, while the connection stays
    // with the multi handle.
    curl_multi_remove_handle(FMulti, FHandle);
    return code;
}

TLinkFailure TCurlHandle::FailureOf(int code)
{
    switch (code) {
    case CURLE_OK:
        return TLinkFailure::None;
    case CURLE_URL_MALFORMAT:
        return TLinkFailure::BadInput;
    case CURLE_LOGIN_DENIED:
        return TLinkFailure::Login;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return TLinkFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return TLinkFailure::Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
        return TLinkFailure::Cancelled;
    // Arises when TLS is demanded and the server does not offer it, so not when Prepare was told
    // to allow plain text.
    case CURLE_USE_SSL_FAILED:
        return TLinkFailure::NoTls;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return TLinkFailure::Certificate;
    case CURLE_REMOTE_ACCESS_DENIED:
        return TLinkFailure::RemoteFolder;
    case CURLE_READ_ERROR:
        return TLinkFailure::LocalFile;
    default:
        return TLinkFailure::Transfer;
    }
}

QString TCurlHandle::ErrorText(int code) const
{
    if (FError[0]) return QString::fromUtf8(FError);
    return QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
}

TCurlSession::TCurlSession() : FCurl(std::make_unique<TCurlHandle>()) { }

TCurlSession::~TCurlSession()
{
    forgetPassword();
}

// A refused address or login returns before anything is changed: the earlier password and
// connection remain. FConnected is not touched here; that is left to the derived class.
bool TCurlSession::beginLogin(int defaultPort, TServerAddress &address)
{
    if (!ParseServerAddress(Host, defaultPort, address))
        return fail(TLinkFailure::BadInput, QStringLiteral("Not a server address: ") + Host);
    if (!IsSafeLoginText(Username) || !IsSafeLoginText(Password))
        return fail(TLinkFailure::BadInput, QStringLiteral("Control characters in the login"));
    forgetPassword();
    FPassword = Password.toUtf8();
    FCurl->Close();
    return true;
}

// Prepare resets every option, so a caller sets the options of its own request after this call,
// not before. Without `login` libcurl signs in to an FTP server as anonymous.
bool TCurlSession::prepareRequest(const char *protocol, const QString &url, bool login)
{
    if (!FCurl->get()) return fail(TLinkFailure::Transfer, QStringLiteral("libcurl failed"));
    FCurl->Prepare(protocol, AllowPlain, PinnedKey);
    CURL *curl = FCurl->get();
    // libcurl copies the strings it is given.
    curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, Username.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, FPassword.constData());
    }
    return true;
}

bool TCurlSession::noteResult(int code)
{
    if (code == CURLE_OK) {
        FFailure = TLinkFailure::None;
        FErrorText.clear();
        return true;
    }
    // Tested before the code: a wait ended by goOn reaches here as "aborted by callback", which
    // FailureOf would report as Cancelled.
    if (FTimedOut)
        return fail(TLinkFailure::Timeout,
            QStringLiteral("No answer from the server for %1 s").arg(WaitLimitS));
    return fail(TCurlHandle::FailureOf(code), FCurl->ErrorText(code));
}

// libcurl calls this during a request. A change in the sum of both directions restarts the silence
// clock; returning 0 lets the transfer go on.
int TCurlSession::progress(void *session, int64_t, int64_t downloaded, int64_t, int64_t uploaded)
{
    auto *s = static_cast<TCurlSession *>(session);
    if (downloaded + uploaded != s->FMoved) {
        s->FMoved = downloaded + uploaded;
        s->FSilentSince = QDateTime::currentMSecsSinceEpoch();
    }
    return 0;
}

bool TCurlSession::goOn()
{
    // Whole seconds, rounded down: with a limit of 30, a silence of 29,999 ms counts as 29 and
    // goes on, 30,000 ms ends the request without asking the hook.
    const int silent = int((QDateTime::currentMSecsSinceEpoch() - FSilentSince) / 1000);
    if (silent >= WaitLimitS) {
        FTimedOut = true;
        return false;
    }
    return !WaitHook || WaitHook(silent, WaitLimitS);
}

int TCurlSession::perform()
{
    CURL *curl = FCurl->get();
    if (!curl) return CURLE_FAILED_INIT;
    FTimedOut = false;
    FMoved = 0;
    // The clock starts before the connection is made, so the time spent connecting counts as
    // silence too.
    FSilentSince = QDateTime::currentMSecsSinceEpoch();
    // The session's own limit ends a silent server; libcurl's waits stay behind it as a bound.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TCurlSession::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    FPerforming = true;
    const int code = FCurl->Perform([this] { return goOn(); });
    // Cleared before the closing hook call, so IsPerforming is already false there; the answer to
    // that call is ignored.
    FPerforming = false;
    if (WaitHook) WaitHook(0, WaitLimitS);
    return code;
}

bool TCurlSession::fail(TLinkFailure failure, const QString &text)
{
    FFailure = failure;
    FErrorText = text;
    return false;
}

void TCurlSession::forgetPassword()
{
    // Overwrites the bytes while the buffer is still held; clear alone would release them
    // unchanged.
    FPassword.fill(0);
    FPassword.clear();
}
