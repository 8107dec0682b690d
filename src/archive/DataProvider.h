#pragma once
// Data providers: the line layer of the archives. A provider opens an archive text file, reads
// or writes it a line at a time, cuts a line into named values and joins named values into a
// line, all by its archive definition; it knows nothing of event records.
//
// Lines are read ending in CR LF or LF and written ending in CR LF. A file that begins with the
// UTF-8 byte-order mark is read as UTF-8, every other one as 8-bit text in the program's code
// page; files are always written in the code page. A line longer than MaxArchiveLineBytes (a
// binary file picked by mistake) is refused. Every failure of the file throws EInOutError
// naming the file and closes it; the file is also closed when the provider goes away.
//
// A written line always reads back with its fields in place: the delimiter, CR and LF inside a
// value are written as a blank.

#include "archive/ArchiveDefinition.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class ArchiveRecordConvertor;
class QFile;

inline constexpr qsizetype MaxArchiveLineBytes = 64 * 1024;

// One value of an archive line.
struct ItemRecord
{
    QString Name; // the field name, from the definition
    QString Value; // without leading and trailing blanks when read

    bool operator==(const ItemRecord &) const = default;
};
// One item per field of the definition, in the definition's order.
using TItemList = QList<ItemRecord>;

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
    // Creates the file, or empties an existing one.
    virtual void OpenWrite(const QString &fileName) = 0;
    // Throws EInOutError when written lines could not all reach the file; it is closed anyway.
    virtual void Close() = 0;
    virtual bool Eof() const = 0;
    virtual void ReadLine() = 0;
    virtual void WriteLine() = 0;
    virtual void WriteHeader() = 0;
    virtual QString GetLine() const = 0;
    virtual void SetLine(const QString &line) = 0;
    // Replaces Items.
    virtual void ParseLine(const QString &text) = 0;
    // Item i gives the value of field i, by position; a missing item gives an empty value.
    virtual QString FormatLine() const = 0;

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
    void OpenWrite(const QString &fileName) override;
    void Close() override;
    bool Eof() const override;
    void ReadLine() override;
    void WriteLine() override;
    QString GetLine() const override { return FLine; }
    void SetLine(const QString &line) override { FLine = line; }

private:
    // Closes the file and throws EInOutError naming it.
    [[noreturn]] void fail(const QString &reason);

    std::unique_ptr<QFile> FFile;
    QString FFileName;
    QString FLine;
    bool FUtf8 = false;
    qint64 FLineNumber = 0;
};

class DataProviderDelimited : public DataProviderTxt
{
public:
    using DataProviderTxt::DataProviderTxt;
    void WriteHeader() override;
    // Every delimiter separates, quotes are ordinary characters; at most MaxArchiveFields
    // values are taken, missing ones are empty.
    void ParseLine(const QString &text) override;
    QString FormatLine() const override;
};

class DataProviderFixed : public DataProviderTxt
{
public:
    using DataProviderTxt::DataProviderTxt;
    void WriteHeader() override;
    // Characters Start .. Start + Width - 1 of the line, as many as exist.
    void ParseLine(const QString &text) override;
    // Each value padded with blanks or cut to its width.
    QString FormatLine() const override;
};

// A fixed or delimited provider for the definition; an undefined format throws
// EArchiveDefinitionError "Undefined archive format".
std::unique_ptr<DataProvider> CreateDataProvider(const ArchiveDefinition &definition);
// The definition loaded from its file, then CreateDataProvider; throws EArchiveDefinitionError.
std::unique_ptr<DataProvider> CreateDataProviderFromFile(const QString &definitionFileName);
