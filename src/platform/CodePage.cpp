#include "platform/CodePage.h"

#include <QtCore/QHash>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <array>

// Windows-1250 is a single-byte code page, so every byte decodes on its own. The converter
// behind QStringDecoder is costly to open, and records decode many short texts, so the 256
// characters are taken from it once and conversions go through the table. A character outside
// the code page becomes one plain byte: its letter without the mark, else '?'.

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

// The letter without its mark when the code page has it (Å to A), else '?'.
char substituteByte(const CodePageTable &t, char32_t code)
{
    // Letters whose mark is a stroke have no decomposition.
    static const QHash<char32_t, char> strokes {
        {U'Ø', 'O'}, {U'ø', 'o'}, {U'Ħ', 'H'}, {U'ħ', 'h'}, {U'Ŧ', 'T'}, {U'ŧ', 't'}, {U'ı', 'i'}};
    const auto stroke = strokes.constFind(code);
    if (stroke != strokes.cend()) return *stroke;
    const QString character = QString::fromUcs4(&code, 1);
    const QString base = character.normalized(QString::NormalizationForm_D);
    if (base != character && !base.isEmpty() && base.at(0).unicode() >= 0x20) {
        const auto it = t.bytes.constFind(base.at(0).unicode());
        if (it != t.bytes.cend()) return *it;
    }
    return '?';
}

} // namespace

QByteArray ToAnsi(const QString &text)
{
    const CodePageTable &t = table();
    if (!t.valid) {
        // A fresh encoder per call: the converters keep state and must not be shared.
        QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
        return encoder.encode(text);
    }
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto it = t.bytes.constFind(c.unicode());
        if (it != t.bytes.cend()) {
            out += *it;
            continue;
        }
        // A character the code page lacks: one plain byte, never the converter's substitute
        // (0x1A, an end of file to many readers). A surrogate pair is one character.
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out += substituteByte(t, code);
    }
    return out;
}

QByteArray AnsiLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToAnsi(line) + "\r\n";
    return bytes;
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

QString AnsiRoundTrip(const QString &text)
{
    // The code page holds every ASCII character as itself, so most texts need no conversion.
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return FromAnsi(ToAnsi(text));
    return text;
}
