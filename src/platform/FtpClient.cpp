/*
 * Signs in to an FTP server, changes folders, uploads, lists and reads the server's certificate
 * over one libcurl handle. Connect comes first: it sets FUrl and the start folder, from which
 * ChangeDir, Put and List build their requests. These go through prepare, their own options,
 * perform and finish, and finish signals Disconnected when a failure costs the control connection.
 * FUrlDir is empty or ends in "/", so a file name can be added straight to it; FCurrentDir is the
 * folder as the server names it.
 */
#include "platform/FtpClient.h"

#include <QtCore/QFile>
#include <curl/curl.h>

namespace {

constexpr int DefaultFtpPort = 21;

// Serves both reply lines and listings. Returning fewer bytes than were offered would make libcurl
// fail the transfer.
size_t collectBytes(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t readFile(char *buffer, size_t size, size_t count, void *source)
{
    const qint64 n = static_cast<QFile *>(source)->read(buffer, qint64(size * count));
    // Zero bytes tell libcurl that the file has ended; a read error has to end the upload instead
    // of looking like a short file.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// The folder of the last "257" answer (PWD): the text between the first pair of quotes, where
// two quotes stand for one.
QString folderOfPwdReply(const QByteArray &replies)
{
    QString folder;
    for (const QByteArray &line : replies.split('\n')) {
        if (!line.startsWith("257 ")) continue;
        const QString text = QString::fromUtf8(line.mid(4)).trimmed();
        if (!text.startsWith(QLatin1Char('"'))) continue;
        QString name;
        // The reply 257 "/a""b" gives /a"b: the doubled quote adds one quote and skips its twin,
        // the next single quote closes the name. A name without a closing quote is dropped.
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('"')) {
                name += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
            } else {
                folder = name;
                break;
            }
        }
    }
    return folder;
}

// Failures after which libcurl keeps the control connection; any other closes it.
bool keepsConnection(int code)
{
    switch (code) {
    case CURLE_OK:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return true;
    default:
        return false;
    }
}

} // namespace

TFtpClient::TFtpClient(QObject *parent) : QObject(parent) { }

TFtpClient::~TFtpClient()
{
    // The handle closes its connection itself; no signal goes out of a destructor.
    FConnected = false;
}

bool TFtpClient::prepare(const QString &path)
{
    if (!prepareRequest("ftp", FUrl + QLatin1Char('/') + EncodeUrlPath(path), true)) return false;
    // Enters the folder with one CWD for the whole path instead of one for each part.
    curl_easy_setopt(FCurl->get(), CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    return true;
}

// During Connect FConnected is still false, so a failed login sends no Disconnected, and Connect
// closes the handle itself.
bool TFtpClient::finish(int code)
{
    if (noteResult(code)) return true;
    if (!keepsConnection(code) && FConnected) {
        FCurl->Close();
        FConnected = false;
        Q_EMIT Disconnected();
    }
    return false;
}

bool TFtpClient::Connect()
{
    if (FConnected) Disconnect();
    TServerAddress address;
    if (!beginLogin(DefaultFtpPort, address)) return false;
    FUrl = ServerUrl(QStringLiteral("ftp"), address);
    FUrlDir.clear();
    if (!prepare(QString())) return false;
    // Only the login: the answer to its PWD is the folder the server starts in.
    curl_easy_setopt(FCurl->get(), CURLOPT_NOBODY, 1L);
    const int code = perform();
    if (!finish(code)) {
        FCurl->Close();
        return false;
    }
    char *entry = nullptr;
    curl_easy_getinfo(FCurl->get(), CURLINFO_FTP_ENTRY_PATH, &entry);
    // The text belongs to the handle, so it is copied here.
    FCurrentDir = entry ? QString::fromUtf8(entry) : QStringLiteral("/");
    FConnected = true;
    Q_EMIT Connected();
    return true;
}

// Ends a running session first, so Connect is needed again afterwards. The user's login is checked
// but not sent.
bool TFtpClient::FetchServerCertificate(QString &fingerprint, QString &pin)
{
    Disconnect();
    TServerAddress address;
    if (!beginLogin(DefaultFtpPort, address)) return false;
    FUrl = ServerUrl(QStringLiteral("ftp"), address);
    FUrlDir.clear();
    const bool prepared = prepareRequest("ftp", FUrl + QLatin1Char('/'), false);
    forgetPassword();
    if (!prepared) return false;
    CURL *curl = FCurl->get();
    // These override what prepareRequest has just set, so they must follow it. TLS is demanded
    // even when plain text is allowed, since only a handshake shows a certificate; the checks and
    // the pin are off so that an unknown or changed one can still be read.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, nullptr);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // Runs without goOn, so neither WaitHook nor WaitLimitS applies; libcurl's own timeouts bound
    // the wait.
    const int code = FCurl->Perform();
    QByteArray pem;
    curl_certinfo *info = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CERTINFO, &info) == CURLE_OK && info != nullptr
        && info->num_of_certs > 0) {
        // Entry 0 is the server's own certificate. Its fields read "name:value", and the PEM text
        // follows the 5 characters of "Cert:". The list belongs to the handle, so it is read
        // before Close.
        for (curl_slist *field = info->certinfo[0]; field != nullptr; field = field->next) {
            const QByteArray text(field->data);
            if (text.startsWith("Cert:")) pem = text.mid(5);
        }
    }
    // The handshake is all that was wanted: the anonymous session does not stay.
    FCurl->Close();
    // A certificate in hand counts as success whatever the code says, for instance when the server
    // refuses the anonymous login after the handshake.
    if (!pem.isEmpty() && CertificateKeyPin(pem, fingerprint, pin)) return noteResult(CURLE_OK);
    noteResult(code);
    return fail(TLinkFailure::Certificate,
        LastErrorText().isEmpty() ? QStringLiteral("The server showed no certificate")
                                  : LastErrorText());
}

void TFtpClient::Disconnect()
{
    FCurl->Close();
    forgetPassword();
    if (!FConnected) return;
    // Cleared before the signal, so a handler already sees the client as disconnected.
    FConnected = false;
    Q_EMIT Disconnected();
}

QString TFtpClient::FolderBelowLogin() const
{
    return FUrlDir.endsWith(QLatin1Char('/')) ? FUrlDir.chopped(1) : FUrlDir;
}

// The folder is not added to the current one: "b" after "a" asks for "b", not "a/b". FUrlDir
// changes only when the server accepted the folder.
bool TFtpClient::ChangeDir(const QString &folder)
{
    if (!FConnected) return fail(TLinkFailure::Transfer, QStringLiteral("Not connected"));
    if (!IsSafeLoginText(folder))
        return fail(TLinkFailure::BadInput, QStringLiteral("Control characters in the folder"));
    QString urlDir = folder;
    while (urlDir.endsWith(QLatin1Char('/')))
        urlDir.chop(1);
    // The trailing "/" makes libcurl take the last name as a folder to enter, not as a file:
    // "pub//" is first cut to "pub", then becomes "pub/".
    if (!urlDir.isEmpty()) urlDir += QLatin1Char('/');
    if (!prepare(urlDir)) return false;
    CURL *curl = FCurl->get();
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // The server names the folder it is in now.
    curl_slist *after = curl_slist_append(nullptr, "PWD");
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);
    QByteArray replies;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &replies);
    const int code = perform();
    // libcurl keeps the list's pointer without copying it, so the option is cleared before the
    // list is freed.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(after);
    if (!finish(code)) return false;
    FUrlDir = urlDir;
    const QString answered = folderOfPwdReply(replies);
    if (!answered.isEmpty()) FCurrentDir = answered;
    return true;
}

bool TFtpClient::Put(const QString &localFile, const QString &remoteName)
{
    if (!FConnected) return fail(TLinkFailure::Transfer, QStringLiteral("Not connected"));
    // A "/" in the name would lead the upload into another folder than FUrlDir.
    if (remoteName.isEmpty() || remoteName.contains(QLatin1Char('/'))
        || !IsSafeLoginText(remoteName))
        return fail(TLinkFailure::BadInput, QStringLiteral("Not a file name: ") + remoteName);
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(TLinkFailure::LocalFile, localFile + QStringLiteral(": ") + file.errorString());
    if (!prepare(FUrlDir + remoteName)) return false;
    CURL *curl = FCurl->get();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    return finish(perform());
}

bool TFtpClient::List(QStringList &lines)
{
    if (!FConnected) return fail(TLinkFailure::Transfer, QStringLiteral("Not connected"));
    if (!prepare(FUrlDir)) return false;
    QByteArray listing;
    CURL *curl = FCurl->get();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    if (!finish(perform())) return false;
    // Emptied only after success, so a failed listing leaves the caller's lines alone.
    lines.clear();
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) lines.append(QString::fromUtf8(line));
    }
    return true;
}
