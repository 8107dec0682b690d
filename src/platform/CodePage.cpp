#include "platform/CodePage.h"

#include "platform/PlatformText.h"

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

namespace {

// The length of the well-formed UTF-8 sequence at `at` (1 for ASCII), or 0 when the bytes there
// are no UTF-8: a stray continuation byte, an overlong form, a surrogate, a code beyond U+10FFFF
// or a sequence cut short.
qsizetype utf8SequenceAt(const unsigned char *data, qsizetype at, qsizetype end)
{
    const unsigned char lead = data[at];
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (end - at < length) return 0;
    if (data[at + 1] < low || data[at + 1] > high) return 0;
    for (qsizetype i = 2; i < length; ++i)
        if ((data[at + i] & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

TextEncoding DetectTextEncoding(QByteArrayView bytes)
{
    TextEncoding found;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        found.kind = TextEncoding::Utf16;
        return found;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) found.bomSize = 3;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype end = bytes.size();
    qsizetype line = 1;
    bool lineHasUtf8 = found.bomSize > 0;
    bool lineIsUtf8 = true;
    const auto endLine = [&] {
        if (!lineIsUtf8 && found.codePageLine == 0) found.codePageLine = line;
        if (lineIsUtf8 && lineHasUtf8 && found.utf8Line == 0) found.utf8Line = line;
    };
    qsizetype at = 0;
    while (at < end) {
        const unsigned char byte = data[at];
        if (byte == '\n') {
            endLine();
            ++line;
            lineHasUtf8 = false;
            lineIsUtf8 = true;
            ++at;
            continue;
        }
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const qsizetype length = lineIsUtf8 ? utf8SequenceAt(data, at, end) : 0;
        if (length == 0) {
            lineIsUtf8 = false;
            ++at;
        } else {
            lineHasUtf8 = true;
            at += length;
        }
    }
    endLine();
    if (found.utf8Line > 0 && found.codePageLine > 0) {
        found.kind = TextEncoding::Mixed;
    } else if (found.utf8Line > 0) {
        found.kind = TextEncoding::Utf8;
    } else {
        // Code-page text whose first letters are those of the mark ("ď»ż" in Windows-1250)
        // keeps them: nothing is skipped and there is no line to name.
        found.codePageLine = 0;
    }
    if (found.kind != TextEncoding::Utf8) found.bomSize = 0;
    return found;
}

QString TextEncodingRefusal(const TextEncoding &encoding)
{
    switch (encoding.kind) {
    case TextEncoding::Utf16:
        return PlatformText("text v UTF-16: uložte soubor jako text ANSI nebo UTF-8",
            "UTF-16 text: save the file as ANSI or UTF-8 text");
    case TextEncoding::Mixed:
        return PlatformText("řádek %1 je text v UTF-8, ale řádek %2 ne: uložte soubor v jednom "
                            "kódování",
            "line %1 is UTF-8 text but line %2 is not: save the file in one encoding")
            .arg(encoding.utf8Line)
            .arg(encoding.codePageLine);
    case TextEncoding::CodePage:
    case TextEncoding::Utf8:
        break;
    }
    return QString();
}

bool DecodeTextFile(QByteArrayView bytes, QString &text, QString &refusal)
{
    const TextEncoding encoding = DetectTextEncoding(bytes);
    refusal = TextEncodingRefusal(encoding);
    if (!refusal.isEmpty()) return false;
    text = encoding.kind == TextEncoding::Utf8 ? QString::fromUtf8(bytes.sliced(encoding.bomSize))
                                               : FromAnsi(bytes.constData(), bytes.size());
    return true;
}

QString NulByteRefusal(const QString &line, qsizetype lineNumber)
{
    if (!line.contains(QChar(0))) return QString();
    return PlatformText("řádek %1 obsahuje bajt NUL", "line %1 holds a NUL byte").arg(lineNumber);
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines.append(text.mid(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    if (from < text.size()) lines.append(text.mid(from));
    return lines;
}
