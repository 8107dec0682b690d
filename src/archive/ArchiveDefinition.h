#pragma once
// Archive definitions: how the lines of an archive text file (persons, clubs, teams, countries)
// are laid out, kept one per XML file in the Formats folder.
//
// A definition file is 8-bit text in the program's code page (one written elsewhere in UTF-8 is
// read as such, DetectTextEncoding): the loader decodes it and hands the parser characters, so
// the declaration never names an encoding. It is written as the declaration, CR LF, then the
// document element on one line; a line break a hand-written file has inside an element reads
// as a blank. Definitions come from users and other programs: a width outside
// 0..MaxArchiveFieldWidth, more than MaxArchiveFields fields, fixed widths beyond
// MaxFixedLineWidth, a delimiter ArchiveDelimiterProblem names and, in a file of a type (its
// extension), field names outside the type's catalogue are refused when the file is loaded or
// saved, so that every line written reads back with its fields in place.

#include "archive/ArchiveU.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <stdexcept>

enum TArchiveFileFormat : uint8_t { ffFixed = 0, ffDelimited = 1, ffUndefined = 2 };

inline constexpr int MaxArchiveFieldWidth = 9999;
// The delimiter of a definition that has none (a fixed layout).
inline constexpr QChar ArchiveDelimiterNotSet = QLatin1Char('X');
// The line splitter keeps 199 values of a delimited line.
inline constexpr int MaxArchiveFields = 199;
// The longest line the readers take, in bytes; the widths of a fixed layout add up to no more
// characters than a line of that many bytes holds in UTF-8, three bytes a character.
inline constexpr qsizetype MaxArchiveLineBytes = 64 * 1024;
inline constexpr qsizetype MaxFixedLineWidth = MaxArchiveLineBytes / 3;

struct TArchiveField
{
    QString Name;
    int32_t Start = 0; // 1-based column of a fixed-width line; always derived from the widths
    int32_t Width = 0;

    bool operator==(const TArchiveField &) const = default;
};

// A definition that cannot be loaded, or a provider asked for an undefined layout. `Message` is
// the English text (these texts are not translated); `FileName` the definition file, empty when
// the definition came from text.
class EArchiveDefinitionError : public std::runtime_error
{
public:
    explicit EArchiveDefinitionError(const QString &message, const QString &fileName = QString());
    QString Message;
    QString FileName;
};

class ArchiveDefinition
{
public:
    // An empty definition: format undefined, delimiter "X" (not set), no header, no fields.
    ArchiveDefinition() = default;
    // Throws EArchiveDefinitionError.
    static ArchiveDefinition CreateFromFile(const QString &fileName);

    // Both throw EArchiveDefinitionError; the definition is then incomplete and is discarded.
    // A missing or empty file fails with "Archive definition file %s is missing or empty".
    // The file's field names are checked against the catalogue of its type.
    void LoadFromFile(const QString &fileName);
    void LoadFromXml(const QString &text);
    // The XML document, its declaration and element separated by CR LF.
    QString ToString() const;
    // Throws EInOutError when the file cannot be written, EArchiveDefinitionError (nothing
    // written) for a definition the loader would refuse.
    void SaveToFile(const QString &fileName);
    void RecalcStarts();

    TArchiveFileFormat FileFormat = ffUndefined;
    QChar Delimiter = ArchiveDelimiterNotSet; // a tab is stored as itself
    bool Header = false; // the first line holds the field names
    // The per-stage class text meaning that a person does not start in that stage.
    QString NoEntry;
    QList<TArchiveField> Fields;
};

// Why the character cannot be a delimiter, empty when it can: CR and LF end lines, "X" is the
// mark of no delimiter, and a character the code page lacks would be saved as another.
QString ArchiveDelimiterProblem(QChar delimiter);
// The type of a definition file by its extension; atOther for ".oaf" and any other name.
TArchiveType ArchiveTypeOfFile(const QString &fileName);

// ".paf", ".caf", ".taf" or ".oaf"; `ext` is left as it is for any other type.
void GetArchiveDefinitionExt(TArchiveType type, QString &ext);
QString ArchiveFileFormatToText(TArchiveFileFormat format);
// Exact comparison: any text but "fixed" and "delimited" gives ffUndefined.
TArchiveFileFormat TextToArchiveFileFormat(const QString &text);
