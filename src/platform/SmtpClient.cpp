/*
 * Builds mail messages with libcurl's MIME functions and sends them over SMTP. Connect works out
 * the address and protocol, tries the login once and keeps the URL; Send needs that success, sets
 * up the request again through prepare() and performs one transaction. Input with line breaks is
 * refused before a request is made, and the text helpers turn subjects, dates and file names into
 * header form. A transfer that fails ends the session, so the caller has to connect again before
 * the next message.
 */
#include "platform/SmtpClient.h"

#include <QtCore/QLocale>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <curl/curl.h>

namespace {

constexpr int DefaultSmtpPort = 25;
constexpr int ImplicitTlsPort = 465;
// UTF-8 bytes in one encoded word: 45 bytes make 60 base64 characters, and the word with its
// "=?UTF-8?B?" and "?=" stays within 75.
constexpr qsizetype WordBytes = 45;

// The Message-ID's right side: the sender's domain when it is one plain name, else "localhost".
QByteArray messageIdDomain(const QString &from)
{
    // Section -1 is what follows the last "@"; a text without any "@" comes back whole, which is
    // why the next line looks for the sign as well.
    const QString domain = from.section(QLatin1Char('@'), -1).trimmed();
    if (!from.contains(QLatin1Char('@')) || domain.isEmpty()) return "localhost";
    for (const QChar c : domain)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.')
            && c != QLatin1Char('-'))
            return "localhost";
    return domain.toLatin1();
}

// Frees what one message needs while libcurl sends it.
struct MessageData
{
    // libcurl does not copy the recipient and header lists it is given, so this object has to live
    // until perform() has returned. Null members are harmless to free, which covers an early
    // return.
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    ~MessageData()
    {
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
    }
};

// Header lines should hold no more than 78 characters; the name of the header ("Subject: ")
// takes the first ones.
constexpr qsizetype LineRoom = 78;
constexpr qsizetype HeaderNameRoom = 9;

// Plain text folded before spaces so that no line is longer than LineRoom; unfolding (taking
// the line breaks out) gives the text back exactly. Empty when a word is too long for a line.
QByteArray foldAtSpaces(const QByteArray &text)
{
    // A text of 69 characters plus the 9 kept for the name makes exactly 78 and stays on one line.
    if (text.size() + HeaderNameRoom <= LineRoom) return text;
    const QList<QByteArray> words = text.split(' ');
    QByteArray out = words.first();
    qsizetype line = HeaderNameRoom + out.size();
    bool fits = line <= LineRoom;
    // A run of spaces goes with the word after it, so no line holds spaces alone.
    qsizetype spaces = 0;
    for (qsizetype i = 1; i < words.size(); ++i) {
        ++spaces;
        const QByteArray &word = words.at(i);
        if (word.isEmpty()) continue;
        // Splitting "a  b" at spaces gives "a", "" and "b": the empty word only raises the count,
        // and "b" then takes both spaces with it. With 70 characters on the line a group of 8
        // still fits, while one of 9 starts a new line.
        const QByteArray group = QByteArray(spaces, ' ') + word;
        spaces = 0;
        if (line + group.size() > LineRoom) {
            out += "\r\n";
            line = 0;
        }
        out += group;
        line += group.size();
        fits = fits && line <= LineRoom;
    }
    // Spaces at the end of the text have no word to go with; they stay on the last line and must
    // fit there too.
    out += QByteArray(spaces, ' ');
    fits = fits && line + spaces <= LineRoom;
    return fits ? out : QByteArray();
}

} // namespace

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QByteArray EncodeHeaderText(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) ascii = false;
    if (ascii) {
        const QByteArray folded = foldAtSpaces(text.toLatin1());
        // An empty result means that a word was too long, except for an empty text, whose folded
        // form is empty as well. The long word falls through to the encoded form, which can be cut
        // anywhere between characters.
        if (!folded.isEmpty() || text.isEmpty()) return folded;
    }
    QByteArray out;
    QByteArray word;
    const auto flush = [&] {
        if (word.isEmpty()) return;
        // The space after the line break marks a continuation of the same header; readers drop it
        // between two encoded words.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
        word.clear();
    };
    // A word ends between characters, never inside one character's bytes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units; converting them one by one
        // would lose it.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // Fifty letters of two bytes each fill a word with 22 (44 bytes), as one more would make
        // 46. The result is three words of 22, 22 and 6 letters.
        if (word.size() + bytes.size() > WordBytes) flush();
        word += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray MailDateText(const QDateTime &when)
{
    // The C locale gives English day and month names whatever the user's language is.
    return QLocale::c()
               .toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
               .toLatin1()
        + " +0000";
}

QByteArray DispositionFileName(const QString &fileName)
{
    bool plain = true;
    // A CR or LF is below 0x20, so a name with one goes the percent-encoded way and cannot break
    // the header. Send relies on this, as it does not check FileName itself.
    for (const QChar c : fileName)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F || c == QLatin1Char('"')
            || c == QLatin1Char('\\'))
            plain = false;
    if (plain) return "filename=\"" + fileName.toLatin1() + '"';
    return "filename*=utf-8''" + QUrl::toPercentEncoding(fileName);
}

bool TSmtpClient::prepare()
{
    return prepareRequest(FProtocol, FUrl, !Username.isEmpty());
}

bool TSmtpClient::Connect()
{
    if (FConnected) Disconnect();
    TServerAddress address;
    if (!beginLogin(DefaultSmtpPort, address)) return false;
    FProtocol = address.Port == ImplicitTlsPort ? "smtps" : "smtp";
    FUrl = ServerUrl(QString::fromLatin1(FProtocol), address);
    if (!prepare()) return false;
    // The greeting, TLS and the login, then nothing more.
    curl_easy_setopt(FCurl->get(), CURLOPT_CONNECT_ONLY, 1L);
    const bool loggedIn = noteResult(perform());
    // The connection served only to try the login. FUrl and FProtocol stay for the prepare() of
    // each Send.
    FCurl->Close();
    if (!loggedIn) {
        forgetPassword();
        return false;
    }
    FConnected = true;
    return true;
}

void TSmtpClient::Disconnect()
{
    FCurl->Close();
    forgetPassword();
    FConnected = false;
}

bool TSmtpClient::Send(const TMailMessage &message)
{
    if (!FConnected) return fail(TLinkFailure::Transfer, QStringLiteral("Not connected"));
    if (HasLineBreak(message.From) || HasLineBreak(message.To) || HasLineBreak(message.Subject))
        return fail(TLinkFailure::BadInput, QStringLiteral("A line break in a header"));
    for (const TMailPart &part : message.Parts)
        if (HasLineBreak(part.ContentType) || HasLineBreak(part.Encoding)
            || HasLineBreak(part.Disposition) || HasLineBreak(part.ContentId))
            return fail(TLinkFailure::BadInput, QStringLiteral("A line break in a part header"));
    if (!prepare()) return false;
    CURL *curl = FCurl->get();
    MessageData data;

    const QByteArray from = "<" + message.From.toUtf8() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    data.recipients = curl_slist_append(nullptr, ("<" + message.To.toUtf8() + ">").constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, data.recipients);

    const QByteArray headers[] = {
        "Date: " + MailDateText(QDateTime::currentDateTimeUtc()),
        "From: " + message.From.toUtf8(),
        "To: " + message.To.toUtf8(),
        "Subject: " + EncodeHeaderText(message.Subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
            + messageIdDomain(message.From) + ">",
    };
    for (const QByteArray &header : headers)
        data.headers = curl_slist_append(data.headers, header.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, data.headers);

    data.mime = curl_mime_init(curl);
    curl_mimepart *body = curl_mime_addpart(data.mime);
    const QByteArray bodyBytes = message.Body.toUtf8();
    // libcurl copies the data, type and encoder name here, so temporaries may be passed.
    curl_mime_data(body, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(body, "text/plain; charset=utf-8");
    curl_mime_encoder(body, "quoted-printable");
    for (const TMailPart &part : message.Parts) {
        curl_mimepart *p = curl_mime_addpart(data.mime);
        curl_mime_data(p, part.Data.constData(), size_t(part.Data.size()));
        curl_mime_type(p, part.ContentType.toLatin1().constData());
        curl_mime_encoder(p, part.Encoding.toLatin1().constData());
        curl_slist *partHeaders = nullptr;
        if (!part.Disposition.isEmpty()) {
            QByteArray disposition = "Content-Disposition: " + part.Disposition.toLatin1();
            if (!part.FileName.isEmpty()) disposition += "; " + DispositionFileName(part.FileName);
            partHeaders = curl_slist_append(partHeaders, disposition.constData());
        }
        if (!part.ContentId.isEmpty()) {
            const QByteArray id = "Content-ID: <" + QUrl::toPercentEncoding(part.ContentId) + ">";
            partHeaders = curl_slist_append(partHeaders, id.constData());
        }
        // The 1 hands the list over to the part, which frees it together with the MIME tree;
        // MessageData must not free it a second time.
        if (partHeaders) curl_mime_headers(p, partHeaders, 1);
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, data.mime);

    if (noteResult(perform())) return true;
    Disconnect();
    return false;
}
