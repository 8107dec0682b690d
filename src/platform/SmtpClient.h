#pragma once
// A blocking SMTP client over libcurl (platform/CurlLink.h), with the link rules of the
// program: TLS required and the server's certificate and name checked, unless plain SMTP is
// allowed, in which case TLS is still used when the server offers it. Port 465 means TLS from
// the first byte; any other port starts in plain text and must switch with STARTTLS.
//
// Connect logs in once to learn that the server, the certificate and the login are good, and
// sends nothing. Each Send is one mail transaction; the messages of one session go over one
// connection, which Disconnect ends. Messages are built with libcurl's MIME writer, so every
// part is encoded by it (quoted-printable or base64) and the boundaries are its own; header
// texts are checked for line breaks before anything is sent.

#include "platform/CurlLink.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

struct TMailPart
{
    QByteArray Data;
    QString ContentType; // with its parameters: "text/plain; charset=windows-1250"
    QString Encoding; // "quoted-printable" or "base64"
    QString Disposition; // "inline", "attachment" or empty for none
    QString FileName; // the file name of the disposition
    QString ContentId; // without the angle brackets; empty for none
};

struct TMailMessage
{
    QString From;
    QString To;
    QString Subject;
    // The first part: text/plain in UTF-8, quoted-printable; lines end with CR LF.
    QString Body;
    QList<TMailPart> Parts;
};

// Whether the text holds a CR or an LF, which would start a header or a command of its own.
bool HasLineBreak(const QString &text);
// A header text as RFC 2047 words ("=?UTF-8?B?...?=", folded onto lines of their own) when it
// is not plain ASCII or holds a word too long for a line; otherwise the text itself, folded
// before spaces so that no line of the header (its name included) exceeds 78 characters.
QByteArray EncodeHeaderText(const QString &text);
// The Date header's value for `when`, in UTC: "Tue, 15 Dec 2026 01:25:41 +0000".
QByteArray MailDateText(const QDateTime &when);
// The file name parameter of a Content-Disposition: filename="..." for a plain ASCII name,
// else filename*=utf-8''... (percent-encoded).
QByteArray DispositionFileName(const QString &fileName);

class TSmtpClient : public TCurlSession
{
public:
    // Host: "host" or "host:port" (25 when none); an empty Username logs in not at all.

    // Logs in and out again; false (LastFailure says why) when the server cannot be reached,
    // offers no TLS while it is required, fails the certificate check or refuses the login.
    bool Connect();
    void Disconnect();
    // Sends one message to its one recipient. A refused sender, recipient or message gives
    // false; the session ends then.
    bool Send(const TMailMessage &message);

private:
    bool prepare();

    QString FUrl;
    const char *FProtocol = "smtp";
};
