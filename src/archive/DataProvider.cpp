#include "archive/DataProvider.h"

#include "common/SubUtil.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QFile>

#include <algorithm>

namespace {

// Blanks are the space and every control character, as archive files from other programs pad
// with tabs too.
QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString trimBlanks(QStringView text)
{
    return trimmedView(text).toString();
}

// The values of a delimited line up to field `last`, each handed to `take` with its index:
// every delimiter separates, quotes are ordinary characters, missing values are empty, and so
// is every value after the first MaxArchiveFields.
template<class Take>
void delimitedValues(QStringView text, QChar delimiter, qsizetype last, Take take)
{
    qsizetype from = 0;
    bool more = true;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!more || i >= MaxArchiveFields) {
            take(i, QStringView());
            continue;
        }
        const qsizetype at = text.indexOf(delimiter, from);
        const qsizetype end = at < 0 ? text.size() : at;
        take(i, trimmedView(text.mid(from, end - from)));
        more = at >= 0;
        from = at + 1;
    }
}

// Written values never break their line: CR, LF and the delimiter (when given) become blanks.
QString blankBreaks(const QString &value, QChar delimiter = QChar())
{
    QString text = value;
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || (!delimiter.isNull() && c == delimiter))
            c = QLatin1Char(' ');
    return text;
}

QString itemValue(const TItemList &items, qsizetype i)
{
    return i < items.size() ? items.at(i).Value : QString();
}

// The text as the file will hold it, so that breaks and widths are judged on what is written:
// in the code page a character it lacks becomes one byte, which may be the delimiter (the Greek
// question mark is a semicolon without its mark), and a character beyond 16 bits takes one
// column, not two.
QString asWritten(const QString &text, bool utf8)
{
    return utf8 ? text : AnsiRoundTrip(text);
}

// One value of a delimited line as written, trimmed. With the blank as the delimiter the blanks
// inside a value, "Jan Novák" for one, go as no-break spaces: they look the same and the value
// reads back as one, with the fields after it in their places.
QString delimitedValue(const QString &value, QChar delimiter, bool utf8)
{
    QString text = trimBlanks(blankBreaks(asWritten(value, utf8), delimiter));
    if (delimiter == QLatin1Char(' ')) text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

// The encoding of the open file, read through a mapping where the system gives one; the file
// is left at its start.
TextEncoding fileEncoding(QFile &file)
{
    const qint64 size = file.size();
    if (size <= 0) return DetectTextEncoding(QByteArrayView());
    if (uchar *mapped = file.map(0, size)) {
        const TextEncoding found
            = DetectTextEncoding(QByteArrayView(reinterpret_cast<const char *>(mapped), size));
        file.unmap(mapped);
        return found;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(file.fileName(), file.errorString());
    file.seek(0);
    return DetectTextEncoding(bytes);
}

// Bytes a reader takes for a byte-order mark at the start of a file: UTF-8's, and UTF-16's in
// either order ("ď»ż", "ţ˙" and "˙ţ" in Windows-1250; U+FEFF itself in UTF-8).
bool startsAsMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFE\xFF")
        || bytes.startsWith("\xFF\xFE");
}

} // namespace

QString ArchiveLineText(const QByteArray &bytes, bool utf8)
{
    if (!utf8) return FromAnsi(bytes);
    // QString::fromUtf8 drops a mark at the start of what it is given.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QChar(0xFEFF) + QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return QString::fromUtf8(bytes);
}

// ---- DataProvider

DataProvider::DataProvider(const ArchiveDefinition &definition) : FDefinition(definition)
{
    FDefinition.RecalcStarts();
}

DataProvider::~DataProvider() = default;

void DataProvider::ParseLine(const QString &text)
{
    TItemList items;
    items.reserve(FDefinition.Fields.size());
    LineValues(text, [&](qsizetype i, QStringView value) {
        items.append({FDefinition.Fields.at(i).Name, value.toString()});
    });
    Items = std::move(items);
}

// ---- DataProviderTxt

DataProviderTxt::DataProviderTxt(const ArchiveDefinition &definition) : DataProvider(definition) { }

DataProviderTxt::~DataProviderTxt() = default;

void DataProviderTxt::fail(const QString &reason)
{
    FFile.reset();
    throw EInOutError(FFileName, reason);
}

void DataProviderTxt::OpenRead(const QString &fileName)
{
    FFile.reset();
    FFileName = fileName;
    SetLine(QString());
    FLineNumber = 0;
    FUtf8 = false;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly)) throw EInOutError(fileName, file->errorString());
    FFile = std::move(file);
    // The whole file decides, before its first line is read: a register saved as UTF-8 by a
    // web export carries no mark, and one UTF-8 line pasted into a code-page file would read
    // as garbage either way. A spreadsheet's "Unicode text" is refused here too.
    const TextEncoding encoding = fileEncoding(*FFile);
    const QString refusal = TextEncodingRefusal(encoding);
    if (!refusal.isEmpty()) fail(refusal);
    FUtf8 = encoding.kind == TextEncoding::Utf8;
    FMark = encoding.bomSize > 0;
    if (encoding.bomSize > 0 && !FFile->skip(encoding.bomSize)) fail(FFile->errorString());
}

void DataProviderTxt::OpenWrite(const QString &fileName, bool utf8, bool mark)
{
    FFile.reset();
    FFileName = fileName;
    FLineNumber = 0;
    FUtf8 = utf8;
    FMark = utf8 && mark;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(fileName, file->errorString());
    FFile = std::move(file);
    static const QByteArray bom("\xEF\xBB\xBF");
    if (FMark && FFile->write(bom) != bom.size()) fail(FFile->errorString());
}

void DataProviderTxt::Close()
{
    if (!FFile) return;
    const bool writing = FFile->isWritable();
    const bool flushed = !writing || FFile->flush();
    const QString reason = FFile->errorString();
    FFile.reset();
    if (!flushed) throw EInOutError(FFileName, reason);
}

bool DataProviderTxt::Eof() const
{
    return !FFile || !FFile->isReadable() || FFile->atEnd();
}

void DataProviderTxt::ReadLine()
{
    SetLine(QString());
    if (!FFile || !FFile->isReadable()) fail(QStringLiteral("file not open for reading"));
    if (FFile->atEnd()) return;
    ++FLineNumber;
    // Room for the longest line allowed, its CR LF and a byte more: a longer line is no
    // archive line. The buffer is kept for the next line: taking a new one of that size for
    // every line costs more than reading a register of 200,000 lines does.
    constexpr qint64 Most = MaxArchiveLineBytes + 4;
    if (FReadBuffer.size() != Most) FReadBuffer.resize(Most);
    // The line ends at its first CR or LF, CR LF being one end: a CR alone ends a line too, as
    // files saved on old Macintosh systems end every line, and what follows it is the next line.
    // The bytes are looked at before they are taken, in a window that grows only while it holds
    // no line end, so that a file without LFs is not read up to the longest line for each line.
    char *data = FReadBuffer.data();
    qint64 window = 256;
    qint64 peeked = 0;
    qint64 end = 0;
    for (;;) {
        peeked = FFile->peek(data, window);
        if (peeked < 0) fail(FFile->errorString());
        end = std::find_if(data, data + peeked, [](char c) { return c == '\r' || c == '\n'; })
            - data;
        // A CR last in the window may be the first half of CR LF.
        const bool lineEndSure = end < peeked - 1 || (end == peeked - 1 && data[end] == '\n');
        if (lineEndSure || peeked < window || window == Most) break;
        window = std::min(window * 4, Most);
    }
    const bool ended = end < peeked;
    qint64 taken = ended ? end + 1 : peeked;
    if (ended && data[end] == '\r' && end + 1 < peeked && data[end + 1] == '\n') ++taken;
    const QByteArray bytes(data, end);
    if (FFile->skip(taken) != taken) fail(FFile->errorString());
    if (bytes.size() > MaxArchiveLineBytes || (!ended && !FFile->atEnd()))
        fail(QStringLiteral("line %1 too long").arg(FLineNumber));
    if (FFile->error() != QFileDevice::NoError) fail(FFile->errorString());
    // No text line holds a NUL: this is UTF-16 without its mark, or no text at all.
    if (bytes.contains('\0')) fail(QStringLiteral("line %1 holds a NUL byte").arg(FLineNumber));
    FLine = ArchiveLineText(bytes, FUtf8);
    FHasLineBytes = true;
    FLineBytes = bytes;
}

void DataProviderTxt::WriteLine()
{
    WriteLineBytes(FUtf8 ? FLine.toUtf8() : ToAnsi(FLine));
}

QByteArray DataProviderTxt::LineBytes() const
{
    if (FHasLineBytes) return FLineBytes;
    return FUtf8 ? FLine.toUtf8() : ToAnsi(FLine);
}

void DataProviderTxt::WriteLineBytes(const QByteArray &line)
{
    if (!FFile || !FFile->isWritable()) fail(QStringLiteral("file not open for writing"));
    // After a mark of its own nothing the line holds is taken for one.
    const bool first = FLineNumber++ == 0 && !FMark;
    const QByteArray bytes
        = (first && startsAsMark(line) ? unmarkedFirstLine(line) : line) + "\r\n";
    if (FFile->write(bytes) != bytes.size()) fail(FFile->errorString());
}

// ---- DataProviderDelimited

void DataProviderDelimited::WriteHeader()
{
    const QChar d = FDefinition.Delimiter;
    QString line;
    for (qsizetype i = 0; i < FDefinition.Fields.size(); ++i) {
        if (i > 0) line += d;
        line += delimitedValue(FDefinition.Fields.at(i).Name, d, Utf8());
    }
    SetLine(line);
    WriteLine();
}

void DataProviderDelimited::LineValues(QStringView text, const ValueSink &take) const
{
    delimitedValues(text, FDefinition.Delimiter, FDefinition.Fields.size() - 1, take);
}

QString DataProviderDelimited::ItemValue(const QString &text, qsizetype index) const
{
    QString found;
    if (index < 0 || index >= FDefinition.Fields.size()) return found;
    delimitedValues(text, FDefinition.Delimiter, index, [&](qsizetype i, QStringView value) {
        if (i == index) found = value.toString();
    });
    return found;
}

QString DataProviderDelimited::FormatLine() const
{
    const QChar d = FDefinition.Delimiter;
    QString line;
    for (qsizetype i = 0; i < FDefinition.Fields.size(); ++i) {
        if (i > 0) line += d;
        line += delimitedValue(itemValue(Items, i), d, Utf8());
    }
    return line;
}

QString DataProviderDelimited::LineTail(const QString &text) const
{
    if (FDefinition.Fields.isEmpty()) return QString();
    qsizetype at = -1;
    for (qsizetype i = 0; i < FDefinition.Fields.size(); ++i) {
        at = text.indexOf(FDefinition.Delimiter, at + 1);
        if (at < 0) return QString();
    }
    return text.mid(at);
}

QByteArray DataProviderDelimited::unmarkedFirstLine(const QByteArray &bytes) const
{
    // Reading trims the blank away again; with the blank as the delimiter a tab does it.
    return (FDefinition.Delimiter == QLatin1Char(' ') ? QByteArray("\t") : QByteArray(" ")) + bytes;
}

// ---- DataProviderFixed

void DataProviderFixed::WriteHeader()
{
    QString line;
    for (const TArchiveField &field : FDefinition.Fields)
        line += FitWidth(blankBreaks(asWritten(field.Name, Utf8())), field.Width);
    SetLine(line);
    WriteLine();
}

namespace {

// Characters Start .. Start + Width - 1 of the line, as many as exist, without their blanks.
QStringView fixedValue(QStringView text, const TArchiveField &field)
{
    const qsizetype from = qsizetype(field.Start) - 1;
    const bool inLine = field.Width > 0 && from >= 0 && from < text.size();
    return inLine ? trimmedView(text.mid(from, field.Width)) : QStringView();
}

} // namespace

void DataProviderFixed::LineValues(QStringView text, const ValueSink &take) const
{
    for (qsizetype i = 0; i < FDefinition.Fields.size(); ++i)
        take(i, fixedValue(text, FDefinition.Fields.at(i)));
}

QString DataProviderFixed::ItemValue(const QString &text, qsizetype index) const
{
    if (index < 0 || index >= FDefinition.Fields.size()) return QString();
    return fixedValue(text, FDefinition.Fields.at(index)).toString();
}

QString DataProviderFixed::FormatLine() const
{
    QString line;
    for (qsizetype i = 0; i < FDefinition.Fields.size(); ++i)
        line += FitWidth(
            blankBreaks(asWritten(itemValue(Items, i), Utf8())), FDefinition.Fields.at(i).Width);
    return line;
}

QByteArray DataProviderFixed::unmarkedFirstLine(const QByteArray &bytes) const
{
    // The value at the line's start moves right within its width when its padding leaves room;
    // a value that fills the width stays as it is rather than losing a letter.
    QString text = ArchiveLineText(bytes, Utf8());
    for (const TArchiveField &field : FDefinition.Fields) {
        if (field.Start != 1) continue;
        const qsizetype width = field.Width;
        if (text.size() < width)
            text.prepend(QLatin1Char(' '));
        else if (width > 1 && text.at(width - 1) == QLatin1Char(' '))
            text = QLatin1Char(' ') + text.left(width - 1) + text.mid(width);
        else
            return bytes;
        return Utf8() ? text.toUtf8() : ToAnsi(text);
    }
    return bytes;
}

QString DataProviderFixed::LineTail(const QString &text) const
{
    qsizetype end = 0;
    for (const TArchiveField &field : FDefinition.Fields)
        end = qMax(end, qsizetype(field.Start) - 1 + qMax(0, int(field.Width)));
    return end > 0 ? text.mid(end) : QString();
}

// ---- Factories

std::unique_ptr<DataProvider> CreateDataProvider(const ArchiveDefinition &definition)
{
    switch (definition.FileFormat) {
    case ffFixed:
        return std::make_unique<DataProviderFixed>(definition);
    case ffDelimited:
        return std::make_unique<DataProviderDelimited>(definition);
    case ffUndefined:
        break;
    }
    throw EArchiveDefinitionError(QStringLiteral("Undefined archive format"));
}

std::unique_ptr<DataProvider> CreateDataProviderFromFile(const QString &definitionFileName)
{
    return CreateDataProvider(ArchiveDefinition::CreateFromFile(definitionFileName));
}
