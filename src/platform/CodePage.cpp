#include "platform/CodePage.h"

#include <QtCore/QHash>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <array>

// Windows-1250 is a single-byte code page, so every byte decodes on its own. The converter
// behind QStringDecoder is costly to open, and records decode many short texts, so the 256
// characters are taken from it once and conversions go through the table; text holding a
// character outside the code page is left to the converter, which knows its substitute.

namespace {

constexpr const char *kCodePage = "windows-1250";

struct CodePageTable
{
    std::array<QChar, 256> chars {};
    QHash<char16_t, char> bytes;
    bool valid = false;

    CodePageTable()
    {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(all);
        if (decoder.hasError() || decoded.size() != 256) return;
        for (int b = 0; b < 256; ++b) {
            chars[size_t(b)] = decoded.at(b);
            if (decoded.at(b) != QChar::ReplacementCharacter)
                bytes.insert(decoded.at(b).unicode(), char(b));
        }
        valid = true;
    }
};

const CodePageTable &table()
{
    static const CodePageTable t;
    return t;
}

} // namespace

QByteArray ToAnsi(const QString &text)
{
    const CodePageTable &t = table();
    if (t.valid) {
        QByteArray out(text.size(), Qt::Uninitialized);
        qsizetype n = 0;
        for (const QChar c : text) {
            const auto it = t.bytes.constFind(c.unicode());
            if (it == t.bytes.cend()) break;
            out[n++] = *it;
        }
        if (n == text.size()) return out;
    }
    // A fresh encoder per call: the converters keep state and must not be shared.
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray &bytes)
{
    return FromAnsi(bytes.constData(), bytes.size());
}

QString FromAnsi(const char *data, qsizetype size)
{
    const CodePageTable &t = table();
    if (!t.valid) {
        QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(data, size));
    }
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = t.chars[uint8_t(data[i])];
    return out;
}
