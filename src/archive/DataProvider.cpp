#include "archive/DataProvider.h"

#include "common/SubUtil.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QFile>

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

} // namespace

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
    static const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray head = FFile->peek(bom.size());
    if (head == bom) {
        FUtf8 = true;
        FFile->skip(bom.size());
    }
    // A spreadsheet's "Unicode text": read as single bytes, every value would hold NULs.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        fail(QStringLiteral("UTF-16 text: save the file as ANSI or UTF-8 text"));
}

void DataProviderTxt::OpenWrite(const QString &fileName, bool utf8)
{
    FFile.reset();
    FFileName = fileName;
    FLineNumber = 0;
    FUtf8 = utf8;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(fileName, file->errorString());
    FFile = std::move(file);
    static const QByteArray bom("\xEF\xBB\xBF");
    if (utf8 && FFile->write(bom) != bom.size()) fail(FFile->errorString());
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
    if (FReadBuffer.size() != MaxArchiveLineBytes + 4) FReadBuffer.resize(MaxArchiveLineBytes + 4);
    const qint64 read = FFile->readLine(FReadBuffer.data(), FReadBuffer.size());
    if (read < 0) fail(FFile->errorString());
    QByteArray bytes(FReadBuffer.constData(), read);
    const bool ended = bytes.endsWith('\n');
    if (ended) bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    if (bytes.size() > MaxArchiveLineBytes || (!ended && !FFile->atEnd()))
        fail(QStringLiteral("line %1 too long").arg(FLineNumber));
    if (FFile->error() != QFileDevice::NoError) fail(FFile->errorString());
    // No text line holds a NUL: this is UTF-16 without its mark, or no text at all.
    if (bytes.contains('\0')) fail(QStringLiteral("line %1 holds a NUL byte").arg(FLineNumber));
    FLine = FUtf8 ? QString::fromUtf8(bytes) : FromAnsi(bytes);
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
    const QByteArray bytes = line + "\r\n";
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
