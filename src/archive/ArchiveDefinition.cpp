/*
 * Reads, checks and writes the XML definitions that tell how the lines of an archive file divide
 * into fields. LoadFromFile decodes the bytes and passes the text to LoadFromXml, which collects
 * attributes and fields in one pass and judges them afterwards. definitionProblem holds the checks
 * on the definition as a whole and runs on loading and before saving, with the archive type taken
 * from the file's suffix. Failures found here travel as EArchiveDefinitionError, which gains the
 * file name on its way out of LoadFromFile. Field starts are derived from the widths by
 * RecalcStarts and are not stored.
 */
#include "archive/ArchiveDefinition.h"

#include "common/SubUtil.h"
#include "platform/CodePage.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <limits>

namespace {

// An XML parser turns a raw tab inside an attribute value into a blank, so the tab delimiter
// travels as this word, matched exactly on reading.
const QString TabText = QStringLiteral("{tab}");

// The message names the file once.
QString errorText(const QString &message, const QString &fileName)
{
    if (fileName.isEmpty() || message.contains(fileName)) return message;
    return fileName + QStringLiteral(": ") + message;
}

// The index counts from 0 and the label from 1: index 0 with the name "Club" gives: Field 1
// "Club".
QString fieldLabel(int index, const QString &name)
{
    return QStringLiteral("Field %1 \"%2\"").arg(index + 1).arg(name);
}

// What the loader refuses beyond the single fields: the delimiter, the widths together, and
// names outside the catalogue of the file's type; empty when nothing.
QString definitionProblem(const ArchiveDefinition &def, TArchiveType type)
{
    // A delimiter that is not set passes here, because LoadFromXml refuses it earlier with a
    // message of its own.
    if (def.FileFormat == ffDelimited && def.Delimiter != ArchiveDelimiterNotSet) {
        const QString problem = ArchiveDelimiterProblem(def.Delimiter);
        if (!problem.isEmpty()) return problem;
    }
    if (def.FileFormat == ffFixed) {
        qsizetype width = 0;
        for (const TArchiveField &field : def.Fields)
            width += field.Width;
        if (width > MaxFixedLineWidth)
            return QStringLiteral("the fixed widths add up to %1 characters, more than the %2 "
                                  "of a line")
                .arg(width)
                .arg(MaxFixedLineWidth);
    }
    // A type with an empty catalogue accepts every field name.
    const QStringList catalogue = ArchiveFieldCatalogue(type);
    if (catalogue.isEmpty()) return QString();
    QStringList unknown;
    // EmptyField is allowed in every type, and a name that occurs several times is reported once.
    for (const TArchiveField &field : def.Fields)
        if (field.Name != QLatin1String("EmptyField") && !catalogue.contains(field.Name)
            && !unknown.contains(field.Name))
            unknown << field.Name;
    if (unknown.isEmpty()) return QString();
    return QStringLiteral("unknown field names: %1").arg(unknown.join(QStringLiteral(", ")));
}

// Attributes may come in any order. Unknown ones are ignored, and those the element lacks leave
// the members as they were. Of a longer delimiter text only the first character counts, so ";;"
// gives ";".
void readDefinitionAttributes(ArchiveDefinition &def, const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.qualifiedName();
        const QString value = a.value().toString();
        if (name == u"fileFormat")
            def.FileFormat = TextToArchiveFileFormat(value);
        else if (name == u"delimiter")
            // An empty value leaves the delimiter not set, so a delimited definition fails below.
            def.Delimiter = value == TabText ? QChar(u'\t')
                : value.isEmpty()            ? ArchiveDelimiterNotSet
                                             : value.at(0);
        else if (name == u"header")
            def.Header = DigitToBool(value);
        else if (name == u"noEntry")
            def.NoEntry = value;
    }
}

// XML 1.0 cannot carry the other control characters, and a definition must load as it was saved.
QString xmlSafe(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe)
        if (c.unicode() < ' ' && c != u'\t' && c != u'\r' && c != u'\n') c = QLatin1Char(' ');
    return safe;
}

// Attributes that are absent leave the defaults of TArchiveField. A start read here lasts only
// until RecalcStarts replaces it at the end of LoadFromXml.
TArchiveField readField(const QXmlStreamAttributes &attributes)
{
    TArchiveField field;
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.qualifiedName();
        if (name == u"name")
            field.Name = a.value().toString();
        else if (name == u"start")
            field.Start = StrToIntRound(a.value().toString());
        else if (name == u"width")
            field.Width = StrToIntRound(a.value().toString());
    }
    return field;
}

} // namespace

// what() carries the file name, while Message stays as it was given, so LoadFromFile can catch an
// error without a name and throw it again with one.
EArchiveDefinitionError::EArchiveDefinitionError(const QString &message, const QString &fileName)
    : std::runtime_error(errorText(message, fileName).toStdString()), Message(message),
      FileName(fileName)
{
}

// LoadFromXml appends to Fields and sets only the attributes it finds, so loading starts from a
// new object here.
ArchiveDefinition ArchiveDefinition::CreateFromFile(const QString &fileName)
{
    ArchiveDefinition def;
    def.LoadFromFile(fileName);
    return def;
}

void ArchiveDefinition::LoadFromFile(const QString &fileName)
{
    QByteArray bytes;
    {
        // A file that cannot be opened raises nothing at this point: the bytes stay empty and the
        // check for blank text below reports it.
        QFile file(fileName);
        if (!fileName.isEmpty() && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    }
    // The line breaks stay: a hand-written element broken over lines reads as one with blanks.
    QString text;
    QString refusal;
    if (!DecodeTextFile(bytes, text, refusal)) throw EArchiveDefinitionError(refusal, fileName);
    if (fileName.isEmpty())
        throw EArchiveDefinitionError(QStringLiteral("No archive format is selected"));
    if (text.trimmed().isEmpty())
        throw EArchiveDefinitionError(
            QStringLiteral("Archive definition file %1 is missing or empty").arg(fileName),
            fileName);
    try {
        LoadFromXml(text);
        // LoadFromXml knows no file and checks as atOther; only here does the suffix bring in the
        // catalogue of the archive's own type.
        const QString problem = definitionProblem(*this, ArchiveTypeOfFile(fileName));
        if (!problem.isEmpty()) throw EArchiveDefinitionError(problem);
    } catch (const EArchiveDefinitionError &e) {
        throw EArchiveDefinitionError(e.Message, fileName);
    }
}

void ArchiveDefinition::LoadFromXml(const QString &text)
{
    // The whole text is parsed first, so a malformed document reports the parser's error
    // whatever else is wrong with it.
    QXmlStreamReader xml(text);
    // Names are compared as written, and a prefix that was never declared is no error.
    xml.setNamespaceProcessing(false);
    // The root element has depth 1 and its children depth 2. An empty element also yields an end
    // token, so the count returns to its level after each one.
    int depth = 0;
    QString fieldProblem;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        ++depth;
        if (depth == 1) {
            // Only the first field problem is kept. Later fields are then skipped while the parser
            // runs on to the end, so the index in the message is the field's true position among
            // the root's children.
            readDefinitionAttributes(*this, xml.attributes());
        } else if (depth == 2 && fieldProblem.isEmpty()) {
            // Every child element is a field, whatever its name; deeper ones play no part.
            const TArchiveField field = readField(xml.attributes());
            const int index = int(Fields.size());
            if (index >= MaxArchiveFields)
                fieldProblem = fieldLabel(index, field.Name)
                    + QStringLiteral(": a definition holds at most %1 fields")
                          .arg(MaxArchiveFields);
            else if (field.Width < 0 || field.Width > MaxArchiveFieldWidth)
                fieldProblem = fieldLabel(index, field.Name)
                    + QStringLiteral(": width %1 is not within 0 to %2")
                          .arg(field.Width)
                          .arg(MaxArchiveFieldWidth);
            else
                Fields.append(field);
        }
    }
    if (xml.hasError())
        throw EArchiveDefinitionError(QStringLiteral("%1 (line %2, column %3)")
                                          .arg(xml.errorString())
                                          .arg(xml.lineNumber())
                                          .arg(xml.columnNumber()));
    // The order of these checks decides which message wins: parser error, missing format, missing
    // delimiter, first bad field, then the definition as a whole.
    if (FileFormat == ffUndefined)
        throw EArchiveDefinitionError(QStringLiteral("Archive file format not specified"));
    if (FileFormat == ffDelimited && Delimiter == ArchiveDelimiterNotSet)
        throw EArchiveDefinitionError(QStringLiteral("Archive file delimeter not specified"));
    if (!fieldProblem.isEmpty()) throw EArchiveDefinitionError(fieldProblem);
    const QString problem = definitionProblem(*this, atOther);
    if (!problem.isEmpty()) throw EArchiveDefinitionError(problem);
    RecalcStarts();
}

// Writes only what the format uses: delimiter and header for delimited files, widths for fixed
// ones. A width held by a delimited definition is therefore absent after a save and reload.
QString ArchiveDefinition::ToString() const
{
    QString element;
    QXmlStreamWriter xml(&element);
    xml.writeStartElement(QStringLiteral("archiveDefinition"));
    xml.writeAttribute(QStringLiteral("fileFormat"), ArchiveFileFormatToText(FileFormat));
    if (FileFormat == ffDelimited) {
        xml.writeAttribute(QStringLiteral("delimiter"),
            Delimiter == QLatin1Char('\t') ? TabText : xmlSafe(QString(Delimiter)));
        xml.writeAttribute(QStringLiteral("header"), BoolToDigit(Header));
    }
    xml.writeAttribute(QStringLiteral("noEntry"), xmlSafe(NoEntry));
    for (const TArchiveField &field : Fields) {
        xml.writeEmptyElement(QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("name"), xmlSafe(field.Name));
        if (FileFormat == ffFixed)
            xml.writeAttribute(QStringLiteral("width"), QString::number(field.Width));
    }
    xml.writeEndElement();
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n") + element;
}

// The check comes before the write, so a refused definition leaves an existing file untouched.
void ArchiveDefinition::SaveToFile(const QString &fileName)
{
    const QString problem = definitionProblem(*this, ArchiveTypeOfFile(fileName));
    if (!problem.isEmpty()) throw EArchiveDefinitionError(problem, fileName);
    RecalcStarts();
    SaveStringToFile(ToString(), fileName);
}

QString ArchiveDelimiterProblem(QChar delimiter)
{
    if (delimiter == QLatin1Char('\r') || delimiter == QLatin1Char('\n'))
        return QStringLiteral("a line break cannot be the delimiter");
    // A definition file keeps its text in the code page: a character it lacks would come back
    // as another, and "X" (where "Ẋ" would come back) is the mark of no delimiter.
    const QString kept = AnsiRoundTrip(QString(delimiter));
    if (kept == QString(ArchiveDelimiterNotSet)) return QStringLiteral("the delimiter cannot be X");
    if (kept != QString(delimiter))
        return QStringLiteral("the delimiter %1 is no character of the code page").arg(delimiter);
    return QString();
}

// Only the text after the last dot counts, in any case: "club.old.PAF" is a person archive. An
// empty name or another suffix gives atOther.
TArchiveType ArchiveTypeOfFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("paf")) return atPerson;
    if (suffix == QLatin1String("caf")) return atClub;
    if (suffix == QLatin1String("taf")) return atTeam;
    return atOther;
}

// Starts count from 1 and each field follows the one before without a gap: widths 10, 5 and 3 give
// starts 1, 11 and 16. It must run again after widths change.
void ArchiveDefinition::RecalcStarts()
{
    // Widths set in code are not checked as loaded ones are: the positions saturate.
    int64_t position = 1;
    for (TArchiveField &field : Fields) {
        field.Start = int32_t(qMin<int64_t>(position, std::numeric_limits<int32_t>::max()));
        position += field.Width;
    }
}

// The counterpart of ArchiveTypeOfFile, with the dot included. A value outside the enumeration
// leaves ext unchanged.
void GetArchiveDefinitionExt(TArchiveType type, QString &ext)
{
    switch (type) {
    case atPerson:
        ext = QStringLiteral(".paf");
        break;
    case atClub:
        ext = QStringLiteral(".caf");
        break;
    case atTeam:
        ext = QStringLiteral(".taf");
        break;
    case atOther:
        ext = QStringLiteral(".oaf");
        break;
    }
}

QString ArchiveFileFormatToText(TArchiveFileFormat format)
{
    switch (format) {
    case ffFixed:
        return QStringLiteral("fixed");
    case ffDelimited:
        return QStringLiteral("delimited");
    case ffUndefined:
        break;
    }
    return QStringLiteral("undefined");
}

// The match is exact, case included: "Fixed" gives ffUndefined, and LoadFromXml then refuses the
// definition. The "undefined" that ArchiveFileFormatToText writes ends the same way.
TArchiveFileFormat TextToArchiveFileFormat(const QString &text)
{
    if (text == u"delimited") return ffDelimited;
    if (text == u"fixed") return ffFixed;
    return ffUndefined;
}
