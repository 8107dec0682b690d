#pragma once
// Archives: one archive data file, the data provider of its definition, a record convertor and
// the kind of event record the archive mirrors. The archive runs what the program asks of
// archives (import, update, export, find, look-up, iterate, merge) through the line loops of
// the provider; the convertor is the only part that knows both the archive's lines and the
// event's records.
//
// Every operation reads the file anew and lets its errors (EInOutError, and
// EArchiveDefinitionError from the constructors) reach the caller; the functions of
// ArchiveU.h are where they are shown. Export and merge write a temporary file beside the
// archive and rename it into place, so a failure leaves the archive as it was; the merge keeps
// the previous file as "<file>.bak".

#include "archive/DataProvider.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class Archive;

// Turns the values of one archive line into a typed record of its own and that record into
// event records, and back. A concrete convertor keeps its archive, one current record and,
// during a merge, a merge list of records. Operations a convertor does not support throw
// std::logic_error: calling them is a programming error.
class ArchiveRecordConvertor
{
public:
    explicit ArchiveRecordConvertor(Archive &archive) : FArchive(archive) { }
    virtual ~ArchiveRecordConvertor() = default;
    ArchiveRecordConvertor(const ArchiveRecordConvertor &) = delete;
    ArchiveRecordConvertor &operator=(const ArchiveRecordConvertor &) = delete;

    // Copies the values of one line into the current record by field name; names it does not
    // read are ignored, fields the line lacks keep their values.
    virtual void SetItems(const TItemList &items) = 0;
    // One item per field of the definition, in its order, from the current record; empty
    // values for names it does not read.
    virtual TItemList GetItems() const = 0;
    // Whether the current record holds the field, read by SetItems or loaded from the event; the
    // merge keeps the old values of the others.
    virtual bool ReadsField(const QString &name) const = 0;
    // Adds the current record to the event as new records; true when it did.
    virtual bool AppendToEvent() = 0;
    // Updates the event record that matches the current record; true when there was one.
    virtual bool UpdateEvent(bool overwrite);
    // Fills the current record from the event records current in the record store: the
    // kind's buffer holds the record (for the runs RunBuf, and in the merge PersonBuf holds
    // the run's person too).
    virtual void LoadFromEvent() = 0;

    // The merge list. The mode selects the key (person archives).
    virtual void BeginList(int mode);
    virtual void EndList();
    virtual void AddToList();
    virtual int ListCount() const;
    // Whether the entry has the same key as the current record.
    virtual bool ListItemMatches(int index) const;
    virtual void ReplaceListItem(int index);
    virtual void LoadListItem(int index);
    // Whether the current record has a key that can be matched.
    virtual bool HasKey() const;
    // The current record's key as one text: records whose keys match (ListItemMatches) give
    // equal texts, so the merge finds the candidates of a record through a hash.
    virtual QString RecordKey() const;
    // The key by which UpdateEvent would find the event record of a line of these items, as
    // one text; empty when the line has none. Lines of a file that give one key cannot be told
    // apart: the update passes all of them over rather than write one over the other. Read
    // from the items alone, as it is asked of every line before the update begins.
    virtual QString UpdateKey(const TItemList &items) const;
    // Fills the current record from a line's items as the event holds them once taken in:
    // texts cut to the event's fields and, with `codePage`, as the code page writes them;
    // values the event derives (a country's name) derived. The merge keeps a matched line's own
    // value wherever the event's value is this image of it, so a long club name, a name the
    // event splits otherwise or a letter the code page lacks is written only when the
    // organiser changed it. The default takes the items as they are.
    virtual void LoadLineAsEvent(const TItemList &items, bool codePage);

    // Set by UpdateEvent when it passed the line over as a doubled key, or by AppendToEvent
    // when it refused the line for RefusalReason.
    bool Refused = false;
    QString RefusalReason;

protected:
    Archive &FArchive;
};

class Archive
{
public:
    // The provider from the definition file; EArchiveDefinitionError passes to the caller.
    Archive(const QString &fileName, const QString &definitionFileName, TRecordKind recordKind);
    // A provider made elsewhere; the record kind stays 0.
    Archive(const QString &fileName, std::unique_ptr<DataProvider> provider);
    virtual ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // The number of lines imported, or of lines that found an event record to update; Counts
    // tells the rest.
    int ImportToEvent();
    int UpdateEventRecords();
    // Writes the file anew from the records (run keys for the runs, else record ids).
    void ExportRecords(const QList<int64_t> &keys);
    // The first line whose field has the value exactly; the convertor then holds it.
    bool Find(const QString &fieldName, const QString &value);
    bool FindByTwoFields(const QString &fieldName1, const QString &fieldName2,
        const QString &value1, const QString &value2);
    // The procedure reads Provider->Items after each line.
    void IterateItems(const std::function<void()> &procedure);
    // Finds the line (hourglass meanwhile) and sets `result` to the value of its first field
    // named resultFieldName; `result` is left as it was when nothing is found or the line has
    // no such field.
    bool LookupValue(const QString &fieldName, const QString &value, const QString &resultFieldName,
        QString &result);
    // The merge: every line of the file is kept in its order, the header line too; a line
    // whose key matches one event record is written from that record, keeping the old values
    // of columns the convertor does not read and of values the event holds as the line has
    // them (LoadLineAsEvent), and the others stay byte for byte as they were, as does a line in
    // which nothing changed; event records without a line follow in walk order. A key that two
    // lines share, or two event records, is passed over and counted as refused: neither line
    // is written over. The merge refuses a read-only file before any work, and puts the new
    // file in place in one rename, the old one kept as a hard link "<file>.bak". The runs' kind
    // walks the persons, each with its run of the current stage (persons without one are
    // left out); other kinds walk their own records. A missing file counts as empty.
    void UpdateFromEvent(int mode);

    const ArchiveDefinition &Definition() const { return Provider->Definition(); }

    // What the last import, update or merge did.
    TArchiveCounts Counts;
    QString FileName;
    std::unique_ptr<ArchiveRecordConvertor> Convertor; // none for a plain archive
    TRecordKind RecordKind = TRecordKind(0);
    std::unique_ptr<DataProvider> Provider;
};

// A merge key as a code-page file holds it. An event in tables keeps every character, and a
// name the code page changes ("ÅLOK" is written "ALOK") must still find the line it wrote.
QString ArchiveKeyText(const QString &text);

// A line's value as the event holds it: trimmed, cut to its field's length and, with
// `codePage`, as a code-page file keeps it.
QString ArchiveHeldText(const QString &text, int length, bool codePage);

// The class of the name (FindClassId), appended with the name (10) when the event lacks it; 0
// for an empty name or when none could be added.
int32_t ArchiveClassId(const QString &name);

// The archive viewer, which the archive windows install at start-up: shows the file through the
// definition modally; `copy` (empty for the read-only viewer) is run by its copy button with the
// items of the selected row. Without a viewer nothing is shown and the answer is false.
using TArchiveViewerHook = std::function<void(const QString &fileName,
    const QString &definitionFileName, const std::function<void(const TItemList &)> &copy)>;
void SetArchiveViewerHook(TArchiveViewerHook hook);
bool ViewArchive(const QString &fileName, const QString &definitionFileName,
    const std::function<void(const TItemList &)> &copy);

// The error of an archive operation as the user sees it: "file: reason", an error box.
void ShowArchiveError(const std::exception &error);

// The one line that tells what an import, update or merge did, and the box that shows it (an
// error box when an import stopped early).
enum class TArchiveAction { Import, Update, Merge };
QString ArchiveCountsText(TArchiveAction action, const TArchiveCounts &counts);
void ShowArchiveCounts(TArchiveAction action, const TArchiveCounts &counts);
