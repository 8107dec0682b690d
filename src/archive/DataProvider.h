#pragma once
// Data providers: the line layer of the archives. A provider opens an archive text file, reads
// or writes it a line at a time, cuts a line into named values and joins named values into a
// line, all by its archive definition; it knows nothing of event records.
//
// Lines are read ending in CR LF or LF and written ending in CR LF. A file that is valid UTF-8
// and holds letters beyond ASCII (or begins with the UTF-8 byte-order mark) is read as UTF-8,
// every other one as 8-bit text in the program's code page; a file that mixes UTF-8 lines with
// code-page lines is refused, naming both (DetectTextEncoding). Files are written in the code page,
// except that a merge writes a UTF-8 archive back in UTF-8, with its mark when it had one, so
// that no character or byte of it is lost. A line longer than MaxArchiveLineBytes (a binary file
// picked by mistake) is refused. Every failure of the file throws EInOutError naming the file and
// closes it; the file is also closed when the provider goes away.
//
// A written line always reads back with its fields in place: the delimiter, CR and LF inside a
// value are written as a blank, also where the code page turns a character it lacks into one,
// and a fixed width counts the characters the file holds.

#include "archive/ArchiveDefinition.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <cstdint>
#include <functional>
#include <memory>

class ArchiveRecordConvertor;
class QFile;
enum TRecordKind : int16_t; // data/Def_Zav.h

// One value of an archive line.
struct ItemRecord
{
    QString Name; // the field name, from the definition
    QString Value; // without leading and trailing blanks when read

    bool operator==(const ItemRecord &) const = default;
};
// One item per field of the definition, in the definition's order.
using TItemList = QList<ItemRecord>;

// What the line loop does with each line.
enum TLineProcessMode : int {
    lpImport = 0, // ArchiveRecordConvertor::AppendToEvent
    lpUpdate = 1, // ArchiveRecordConvertor::UpdateEvent, filling only empty fields
    lpUpdateOverwrite = 2, // ArchiveRecordConvertor::UpdateEvent, overwriting
    lpFind = 3, // stop at the first line with the wanted values
    lpCollect = 4, // ArchiveRecordConvertor::AddToList
};

// What an import, update or merge did, for the one line that tells the user.
struct TArchiveCounts
{
    int Imported = 0; // records added to the event by an import
    int Updated = 0; // event records an update changed, archive lines a merge rewrote
    int Added = 0; // lines a merge added to the archive
    int Unchanged = 0; // lines an update found no record for, lines a merge left as they were
    int Refused = 0; // lines not taken: the event could hold no more, or their key was doubled
    QString Stop; // why an import stopped before the end of the file
    QString FirstRefusal; // the first line a convertor refused, with its number and reason
};

// The text of a line's bytes in the file's encoding. A UTF-8 line keeps a U+FEFF it begins
// with: it is a value's character, the file's own mark being gone by then.
QString ArchiveLineText(const QByteArray &bytes, bool utf8);

class DataProvider
{
public:
    explicit DataProvider(const ArchiveDefinition &definition);
    virtual ~DataProvider();
    DataProvider(const DataProvider &) = delete;
    DataProvider &operator=(const DataProvider &) = delete;

    // Reading: OpenRead; one ReadLine to skip the header when the definition has one and Eof is
    // false; then while not Eof: ReadLine, GetLine, ParseLine; Close. Writing: OpenWrite;
    // WriteHeader when the definition has a header; per line FormatLine, SetLine, WriteLine;
    // Close.
    virtual void OpenRead(const QString &fileName) = 0;
    // Creates the file, or empties an existing one; with `utf8` the lines are written in UTF-8,
    // after its byte-order mark when `mark` is set. The first line never begins with bytes that
    // read back as a byte-order mark: the value that would give them moves right by a blank.
    virtual void OpenWrite(const QString &fileName, bool utf8 = false, bool mark = true) = 0;
    // Whether the file opened last is in UTF-8, and whether it began with the byte-order mark.
    virtual bool Utf8() const = 0;
    virtual bool Utf8Mark() const = 0;
    // Throws EInOutError when written lines could not all reach the file; it is closed anyway.
    virtual void Close() = 0;
    virtual bool Eof() const = 0;
    virtual void ReadLine() = 0;
    virtual void WriteLine() = 0;
    virtual void WriteHeader() = 0;
    virtual QString GetLine() const = 0;
    virtual void SetLine(const QString &line) = 0;
    // Hands `take` the value of each field of the line, in the definition's order, exactly as
    // ParseLine would give it but as a view into `text`: a reader of many lines need not make
    // a string of every value.
    using ValueSink = std::function<void(qsizetype field, QStringView value)>;
    virtual void LineValues(QStringView text, const ValueSink &take) const = 0;
    // Replaces Items, from LineValues.
    void ParseLine(const QString &text);
    // The value that ParseLine gives field `index` of the line, without parsing the others.
    virtual QString ItemValue(const QString &text, qsizetype index) const = 0;
    // Item i gives the value of field i, by position; a missing item gives an empty value.
    virtual QString FormatLine() const = 0;
    // What the line holds after the definition's last field, from the delimiter that ends that
    // field or from the column after the fixed layout; empty when nothing follows.
    virtual QString LineTail(const QString &text) const = 0;
    // The current line in the encoding of the file opened last: a line read exactly as its
    // bytes were, so that a line written back unchanged stays byte for byte the same.
    virtual QByteArray LineBytes() const = 0;
    // Writes the bytes as one line.
    virtual void WriteLineBytes(const QByteArray &bytes) = 0;

    // ---- The line loops of the archives (Archive.cpp): they drive this provider and the
    // convertor over one archive file. Each sets Convertor for its duration, closes the file
    // on every way out and lets errors of the file (EInOutError) and of the convertor reach
    // the caller. A missing file fails the read loops.

    // The lines after the header, each parsed and handed to the convertor (when given) and
    // acted on by the mode; `counts` (when given) gets the lines imported or refused, or matched
    // or not by an update. lpImport and the updates read the whole file before they change the
    // first record, so a file that cannot be read to its end changes nothing, and then run in
    // one batch of the event's tables. An import stops at the first record the event refuses
    // (it can hold no more), keeping what came before: the refusal is told once, by the caller,
    // from counts->Stop. True only for lpFind at the first line where, for every pair, the
    // last item of the line named fieldNames[i] exists and equals values[i] exactly; the
    // convertor's record then holds that line.
    bool ProcessLines(const QString &fileName, ArchiveRecordConvertor *convertor,
        const QStringList &fieldNames, const QStringList &values, TLineProcessMode mode,
        TArchiveCounts *counts = nullptr);
    // lpFind with one or two pairs.
    bool FindLine(const QString &fileName, ArchiveRecordConvertor *convertor,
        const QStringList &fieldNames, const QStringList &values);
    // Calls `procedure` after each line is parsed into Items; the convertor is not given them.
    void IterateLines(const QString &fileName, ArchiveRecordConvertor *convertor,
        const std::function<void()> &procedure);
    // Calls `procedure` with each line after the header, unparsed (Items stay as they were),
    // for a reader that takes the values through LineValues.
    void IterateLineTexts(
        const QString &fileName, const std::function<void(const QString &line)> &procedure);
    // Writes the archive file anew from event records: run keys (TCasy::MakeKey) for the runs,
    // record ids in the low 32 bits for any other kind. The file is written under a temporary
    // name beside it and renamed over the old one, so a failure leaves the old file as it was.
    void ExportEventRecords(TRecordKind kind, const QList<int64_t> &keys, const QString &fileName,
        ArchiveRecordConvertor *convertor);
    // Brings the archive file up to date from the event; see Archive::UpdateFromEvent.
    void MergeEventRecords(TRecordKind kind, const QString &fileName, int mode,
        ArchiveRecordConvertor *convertor, TArchiveCounts *counts = nullptr);

    // The layout, with its starts computed from the widths.
    const ArchiveDefinition &Definition() const { return FDefinition; }

    TItemList Items;
    // Set by an archive operation for its duration; not owned.
    ArchiveRecordConvertor *Convertor = nullptr;

protected:
    ArchiveDefinition FDefinition;
};

// The text-file side of both layouts.
class DataProviderTxt : public DataProvider
{
public:
    explicit DataProviderTxt(const ArchiveDefinition &definition);
    ~DataProviderTxt() override;

    void OpenRead(const QString &fileName) override;
    void OpenWrite(const QString &fileName, bool utf8 = false, bool mark = true) override;
    bool Utf8() const override { return FUtf8; }
    bool Utf8Mark() const override { return FMark; }
    void Close() override;
    bool Eof() const override;
    void ReadLine() override;
    void WriteLine() override;
    QString GetLine() const override { return FLine; }
    void SetLine(const QString &line) override
    {
        FLine = line;
        FLineBytes.clear();
        FHasLineBytes = false;
    }
    QByteArray LineBytes() const override;
    void WriteLineBytes(const QByteArray &bytes) override;

protected:
    // The first line of a written file when its bytes begin as a byte-order mark does: the
    // line with its first value moved right by a blank, which reading trims.
    virtual QByteArray unmarkedFirstLine(const QByteArray &bytes) const = 0;

private:
    // Closes the file and throws EInOutError naming it.
    [[noreturn]] void fail(const QString &reason);

    std::unique_ptr<QFile> FFile;
    QString FFileName;
    QString FLine;
    // The bytes FLine was read from.
    QByteArray FLineBytes;
    bool FHasLineBytes = false;
    bool FUtf8 = false;
    bool FMark = false;
    qint64 FLineNumber = 0;
    QByteArray FReadBuffer;
};

class DataProviderDelimited : public DataProviderTxt
{
public:
    using DataProviderTxt::DataProviderTxt;
    void WriteHeader() override;
    // Every delimiter separates, quotes are ordinary characters; at most MaxArchiveFields
    // values are taken, missing ones are empty.
    void LineValues(QStringView text, const ValueSink &take) const override;
    QString ItemValue(const QString &text, qsizetype index) const override;
    QString FormatLine() const override;
    QString LineTail(const QString &text) const override;

protected:
    QByteArray unmarkedFirstLine(const QByteArray &bytes) const override;
};

class DataProviderFixed : public DataProviderTxt
{
public:
    using DataProviderTxt::DataProviderTxt;
    void WriteHeader() override;
    // Characters Start .. Start + Width - 1 of the line, as many as exist.
    void LineValues(QStringView text, const ValueSink &take) const override;
    QString ItemValue(const QString &text, qsizetype index) const override;
    // Each value padded with blanks or cut to its width.
    QString FormatLine() const override;
    QString LineTail(const QString &text) const override;

protected:
    QByteArray unmarkedFirstLine(const QByteArray &bytes) const override;
};

// A fixed or delimited provider for the definition; an undefined format throws
// EArchiveDefinitionError "Undefined archive format".
std::unique_ptr<DataProvider> CreateDataProvider(const ArchiveDefinition &definition);
// The definition loaded from its file, then CreateDataProvider; throws EArchiveDefinitionError.
std::unique_ptr<DataProvider> CreateDataProviderFromFile(const QString &definitionFileName);
