#pragma once
// A small table engine over SQLite database files, reached through Qt Sql: tables with
// typed fields, an auto-increment id, named indexes (the primary one unique), and a cursor per
// table object that follows one index at a time, as the record store expects of a table.
//
// The cursor keeps the key of its row in the current index (with the id as the last part, so
// equal keys stay in id order) and moves by asking for the rows after that key; a walk reads a
// growing block of rows ahead and forgets it whenever this table object writes. Every statement
// is prepared once per shape and run with bound values; table, field and index names come from
// the definitions only. Read statements are reset after each block, so a walk never keeps the
// database locked against another program sharing the file.
//
// Writes run in SQLite's autocommit mode: what a write stored is in the file when it returns,
// and another connection sees it at once. A busy or locked database and a key violation go to
// the table's edit-error handler, which may wait and ask for a retry; other errors fail the
// write. Text fields that a case-insensitive index covers compare without regard to ASCII case.
//
// The connection is Qt's; reads of rows and the loading and dumping of whole tables
// (TDbBulkInsert, TDbBulkReader) use its native handle, because Qt describes every column
// anew for each run of a statement and binds through variants, which costs several times
// what SQLite itself needs per row. Writes and the schema go through Qt.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;
class QSqlDatabase;
class QSqlQuery;

// S, I, N, A n and + of the table definitions.
enum class TDbFieldType { Short, Long, Number, Text, AutoInc };

struct TDbFieldDef
{
    QString Name;
    TDbFieldType Type = TDbFieldType::Long;
    int Size = 0; // characters of a text field
};

struct TDbIndexDef
{
    QString Name; // empty for the primary index
    QStringList Fields;
    bool Unique = false;
    bool CaseInsensitive = false;
};

struct TDbTableDef
{
    QString Name;
    QList<TDbFieldDef> Fields; // exactly one AutoInc field
    QList<TDbIndexDef> Indexes; // the primary index first
    int FieldIndex(const QString &name) const; // -1 when there is none
    int IdField() const;
};

enum class TDbErrorKind { None, Busy, Locked, Constraint, Other };

struct TDbError
{
    TDbErrorKind Kind = TDbErrorKind::None;
    int Code = 0; // SQLite's result code
    QString Text;
    bool IsEditError() const
    {
        return Kind == TDbErrorKind::Busy || Kind == TDbErrorKind::Locked
            || Kind == TDbErrorKind::Constraint;
    }
};

enum class TDbEditAction { Fail, Retry };

class TDbTable;

// One database file and its connection; tables of several files need one each.
class TDbDatabase
{
public:
    TDbDatabase();
    ~TDbDatabase();
    TDbDatabase(const TDbDatabase &) = delete;
    TDbDatabase &operator=(const TDbDatabase &) = delete;

    // Opens the file (created when missing). `shared`: other programs use the file at the same
    // time, so each statement locks it only while it runs and every commit is flushed to the
    // disk; otherwise the file is locked for this program alone while it is open, and a commit
    // reaches the operating system (it survives a crash of the program, the event file a crash
    // of the computer).
    bool Open(const QString &fileName, bool shared);
    // Closes every table of this database first.
    void Close();
    bool IsOpen() const;
    QString FileName() const;

    // `immediate` takes the file for writing at once, so that another program holding it is
    // told here (busy) and not halfway through the work.
    bool Begin(bool immediate = false);
    bool Commit();
    void Rollback();
    bool InTransaction() const { return transaction; }
    // Opened for other programs as well.
    bool Shared() const { return shared; }
    // Runs a statement without values; false (with LastError) when it fails.
    bool Exec(const QString &sql);
    // The native handle of the connection; nullptr when not open.
    sqlite3 *Handle() const;
    QSqlDatabase Connection() const;
    TDbError LastError() const { return lastError; }

    // Tables register themselves so that closing the database closes them.
    void Attach(TDbTable *table);
    void Detach(TDbTable *table);

private:
    friend class TDbTable;
    QString connectionName;
    QString fileName;
    bool shared = false;
    bool transaction = false;
    TDbError lastError;
    QList<TDbTable *> tables;
};

// A table object: the definition, a cursor and the prepared statements.
class TDbTable
{
public:
    explicit TDbTable(TDbTableDef def);
    virtual ~TDbTable();
    TDbTable(const TDbTable &) = delete;
    TDbTable &operator=(const TDbTable &) = delete;

    const TDbTableDef &Def() const { return def; }
    QString TableName() const { return def.Name; }
    void SetDatabase(TDbDatabase *database);
    TDbDatabase *Database() const { return database; }

    // Drops a table of that name and creates it empty with its fields and indexes.
    bool CreateTable();
    // The table must exist; missing indexes of the definition are created.
    bool Open();
    void Close();
    bool Active() const { return active; }
    bool Exists() const;

    // Index upkeep. DropIndexes removes every index the table has; AddIndex creates one of the
    // definition. A unique index that the rows violate is created without uniqueness, so the
    // rows are kept; `madeNonUnique` tells.
    bool DropIndexes();
    bool AddIndex(const TDbIndexDef &index, bool *madeNonUnique = nullptr);
    bool AddIndexes();
    bool HasIndex(const TDbIndexDef &index) const;
    QStringList IndexNames() const; // as the database holds them

    // The index the cursor follows: empty for the primary one. The row under the cursor stays.
    bool SetIndexName(const QString &name);
    QString IndexName() const { return indexName; }

    // Cursor. First, Next and the finds return whether the cursor is on a row they found;
    // a find that fails leaves the cursor where it was. Next at the end and FindNearest beyond
    // the last key set Eof.
    bool First();
    bool Next();
    // Exact match on the first values.size() fields of the current index.
    bool FindKey(const QVariantList &values);
    // The first row whose leading fields are at or after the values.
    bool FindNearest(const QVariantList &values);
    // The row with the id, whatever the index.
    bool FindId(int64_t id);
    bool Eof() const { return eof; }
    bool HasRow() const { return hasRow; }
    int64_t CurrentId() const;
    // The values of the current row, one per field in definition order.
    const QVariantList &Row() const { return row; }
    // Forgets the rows read ahead and reads the current row again.
    void Refresh();

    // Editing; values hold one value per field, the id's is ignored. Post rewrites the current
    // row and Append adds one (the cursor moves onto it); Delete removes the current row and
    // leaves the cursor between its neighbours, so Next goes on with the row after it.
    bool Post(const QVariantList &values);
    bool Append(const QVariantList &values, int64_t &newId);
    bool Delete();
    // Removes every row (no edit-error handling: the caller holds the file in a transaction).
    bool DeleteAll();
    int64_t RecordCount();
    // The highest id the table has given (its auto-increment sequence), and setting it.
    int64_t Sequence();
    bool SetSequence(int64_t value);
    int64_t MaxId();

    // Called for busy, locked and key-violation errors of Post, Append and Delete; without a
    // handler such errors fail at once.
    std::function<TDbEditAction(TDbTable &, const TDbError &)> OnEditError;
    TDbError LastError() const { return lastError; }

private:
    friend class TDbDatabase;
    friend class TDbBulkInsert;
    friend class TDbIndexBuild;

    TDbTableDef def;
    TDbDatabase *database = nullptr;
    bool active = false;
    QString indexName;
    QStringList order; // fields of the current order, the id last
    QList<int> orderFields; // their field numbers
    bool hasRow = false;
    bool positioned = false; // there is a key to move on from (a row, or where one was deleted)
    bool eof = false;
    QVariantList row;
    QVariantList key; // the current order's values of the row (or of the deleted one)
    QList<QVariantList> ahead; // rows read after the current one
    qsizetype aheadAt = 0;
    int aheadBlock = 0;
    TDbError lastError;
    int indexNumber = 0; // of the current index in the definition
    std::unique_ptr<QHash<quint32, QSqlQuery>> queries;

    enum class Statement {
        First = 1,
        Next,
        FindKey,
        FindNearest,
        Last,
        FindId,
        Update,
        Insert,
        Delete,
        Count,
        Sequence,
        SetSequence,
        AddSequence,
        MaxId,
        // Updates of some fields only; the key's low bits number the set of fields.
        UpdateFields
    };
    // The numbers given to the sets of fields that Post has written alone.
    QHash<QByteArray, quint32> fieldSets;
    // Post writing only the fields that change: 1 written, 0 the write failed, -1 the row could
    // not be read back (the whole row is written then).
    int postChangedFields(int64_t id, const QVariantList &values);
    QHash<quint32, sqlite3_stmt *> readers;
    template<class Build> QSqlQuery &query(Statement op, int values, Build &&build);
    template<class Build> sqlite3_stmt *reader(Statement op, int values, Build &&build);
    void finalizeReaders();
    bool run(QSqlQuery &q);
    bool runEdit(const std::function<bool(TDbError &)> &attempt);
    QString selectList() const;
    QString orderBy(bool descending) const;
    bool fetch(
        sqlite3_stmt *statement, const QVariantList &binds, int limit, QList<QVariantList> &rows);
    void setRow(const QVariantList &values);
    void forgetAhead();
    const TDbIndexDef *findIndex(const QString &name) const;
    void setOrder();
    QString sqlIndexName(const TDbIndexDef &index) const;
    QString createIndexSql(const TDbIndexDef &index, bool unique) const;
    bool indexIsRowid(const TDbIndexDef &index) const;
    bool fieldNoCase(int field) const;
};

// Adds rows with their ids in one go; the caller holds a transaction. A row is given field by
// field (the id included; a field not given is null) and ended with EndRow.
class TDbBulkInsert
{
public:
    explicit TDbBulkInsert(TDbTable &table);
    ~TDbBulkInsert();
    TDbBulkInsert(const TDbBulkInsert &) = delete;
    TDbBulkInsert &operator=(const TDbBulkInsert &) = delete;
    void SetInteger(int field, qint64 value);
    void SetReal(int field, double value);
    void SetText(int field, const QString &value);
    bool EndRow();
    // Writes what is pending; false when any row failed.
    bool Finish();
    bool Failed() const { return failed; }
    TDbError LastError() const { return lastError; }
    // After Finish: the table's sequence goes up to `value` where it is lower, so no id up to
    // it is given again.
    bool RaiseSequence(int64_t value);

private:
    friend class TDbIndexBuild;
    friend class TDbDatabase;
    // The table through which one statement takes many rows straight from the buffer.
    struct Feed;
    static bool addFeedModule(sqlite3 *handle);
    // On a connection's handle taken beforehand: the index build's thread may not ask the
    // connection for it. With `beside`, a thread of the insert's own stores the rows while the
    // caller makes the next ones; only that thread uses the connection until Finish.
    TDbBulkInsert(TDbTable &table, sqlite3 *handle, bool beside = false);
    struct Value
    {
        enum : uint8_t { Null, Integer, Real, Text } Type = Null;
        qint64 Int = 0;
        double Dbl = 0;
        QString Str;
    };
    bool flush();
    bool store(std::vector<Value> &rowValues, int count);
    bool handOver();
    void storeHandedOver();
    void stopWriter();
    bool prepare(int rows, sqlite3_stmt *&statement);
    bool prepareFed();
    bool prepareFedNext();
    QByteArray fedSql(bool withId) const;
    bool storeFed(sqlite3_stmt *statement, const Value *first, int count);
    void storeFedRuns(const std::vector<Value> &rowValues, int count);
    Value &at(int field);
    TDbTable &table;
    sqlite3 *handle = nullptr;
    // Rows through the feed, when the connection has it; else many rows in a statement.
    sqlite3_stmt *fed = nullptr;
    bool noFeed = false;
    // Rows whose id is the one SQLite gives next go through a statement that leaves the id out;
    // `nextId` is that id, 0 where it is not known.
    sqlite3_stmt *fedNext = nullptr;
    sqlite3_stmt *greatest = nullptr;
    QByteArray tableName;
    bool noFedNext = false;
    int64_t nextId = 0;
    sqlite3_stmt *block = nullptr;
    sqlite3_stmt *single = nullptr;
    int fields = 0;
    int perBlock = 1;
    int perHandOver = 1;
    int rows = 0; // ended rows waiting in `values`
    std::vector<Value> values;
    // The rows the writer thread stores, `handed` of them while `busy`.
    std::vector<Value> handedValues;
    int handed = 0;
    bool busy = false;
    bool stopping = false;
    std::thread writer;
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> failed {false};
    TDbError lastError;
};

// Builds a table's indexes as AddIndexes does (a unique index that the rows violate is made
// without uniqueness) on a thread of its own, so a load goes on with the next table's rows
// meanwhile. Nothing may use the table or its database until Wait has returned; the
// destructor waits as well.
class TDbIndexBuild
{
public:
    explicit TDbIndexBuild(TDbTable &table);
    // `load` runs on the thread before the build, with the table's connection to itself: it
    // fills the table through the insert it is given. The text it returns, when not empty,
    // fails the build.
    TDbIndexBuild(TDbTable &table, std::function<QString(TDbBulkInsert &)> load);
    ~TDbIndexBuild();
    TDbIndexBuild(const TDbIndexBuild &) = delete;
    TDbIndexBuild &operator=(const TDbIndexBuild &) = delete;
    // True when every index is there.
    bool Wait();
    TDbTable &Table() const { return table; }
    // Unique indexes that had to be made without uniqueness.
    bool MadeNonUnique() const { return nonUnique; }
    TDbError LastError() const { return lastError; }

private:
    void build(sqlite3 *handle, const QList<QByteArray> &unique, const QList<QByteArray> &plain,
        const std::function<QString(TDbBulkInsert &)> &load);
    TDbTable &table;
    std::thread worker;
    bool nonUnique = false;
    TDbError lastError;
};

// Reads every row of a table in id order.
class TDbBulkReader
{
public:
    explicit TDbBulkReader(TDbTable &table);
    // Only the named fields, numbered by their place in `fields`, of the rows whose field
    // `equalField` holds `value` (every row when it is empty), in the order of `orderFields` (the
    // id when empty). Fewer fields and rows make a big table's pass much shorter.
    TDbBulkReader(TDbTable &table, const QStringList &fields, const QString &equalField,
        qint64 value, const QStringList &orderFields);
    // As above, of the rows whose fields hold all the values given for them.
    TDbBulkReader(TDbTable &table, const QStringList &fields,
        const QList<std::pair<QString, qint64>> &equal, const QStringList &orderFields);
    ~TDbBulkReader();
    TDbBulkReader(const TDbBulkReader &) = delete;
    TDbBulkReader &operator=(const TDbBulkReader &) = delete;
    // To the next row; false at the end or on an error.
    bool Step();
    // Every row in the reader's order, each handed to `row`, which reads its fields as after
    // Step and returns false to end the read there. A reader of all the rows lets SQLite walk
    // the table without coming back between rows, which makes a big table's pass several
    // times shorter; a reader of some rows steps. False when the read failed; an exception
    // thrown by `row` ends the read and is thrown on.
    bool ForEachRow(const std::function<bool()> &row);
    // The named fields of every row, read in `parts` ranges of ids side by side, each by a
    // connection and thread of its own: `row` is called on the range's thread with its number
    // and the reader (calls for one range never overlap; those for different ranges do) and
    // returns false to end its range there. Only for a file that this program holds alone and
    // that is in no transaction, so every range sees what the table's connection sees. False
    // (with or without rows handed over) when the rows cannot be read so: the caller then reads
    // them in one pass. An exception thrown by `row` is thrown on once every range has ended.
    static bool ForEachRowInParts(TDbTable &table, const QStringList &fields, int parts,
        const std::function<bool(int part, const TDbBulkReader &reader)> &row);
    // Fields of the row, by number in the definition; null reads as 0 or empty.
    qint64 Integer(int field) const;
    double Real(int field) const;
    QString Text(int field) const;
    bool Failed() const { return lastError.Kind != TDbErrorKind::None; }
    TDbError LastError() const { return lastError; }

private:
    friend class TDbDatabase;
    friend class TDbRangeReads;
    // Makes the row function that hands a pass's rows over known to a connection.
    static bool addRowFunction(sqlite3 *handle);
    static void passRow(sqlite3_context *context, int count, sqlite3_value **values);
    // The fields of the rows with ids from `first` to `last`, by the connection `handle`.
    TDbBulkReader(sqlite3 *handle, const QString &tableName, const QString &idField,
        const QStringList &fields, qint64 first, qint64 last);
    void prepare(const QByteArray &sql);
    sqlite3_stmt *preparePass();
    sqlite3 *handle = nullptr;
    sqlite3_stmt *statement = nullptr;
    bool started = false;
    TDbError lastError;
    // The statement of a pass, when the rows may be read by one.
    QByteArray passSql;
    // While a pass hands a row over: its fields, and what takes them.
    sqlite3_value **rowValues = nullptr;
    const std::function<bool()> *rowTaker = nullptr;
    bool passStopped = false;
    bool passTook = false;
    std::exception_ptr rowFault;
};

// The reads of ForEachRowInParts, set up apart from their run: the set-up asks the table's
// connection, which only the thread that opened it may do; the read may then run on any one
// thread, beside other work of that thread's.
class TDbRangeReads
{
public:
    // Null when the rows cannot be read so (as ForEachRowInParts is false without reading).
    static std::unique_ptr<TDbRangeReads> Open(
        TDbTable &table, const QStringList &fields, int parts);
    ~TDbRangeReads();
    TDbRangeReads(const TDbRangeReads &) = delete;
    TDbRangeReads &operator=(const TDbRangeReads &) = delete;
    // Once: the rows as ForEachRowInParts hands them over; false when a range's read failed.
    bool ForEachRow(const std::function<bool(int part, const TDbBulkReader &reader)> &row);
    // The ranges, numbered from 0 (none when the table is empty).
    int Parts() const { return int(handles.size()); }

private:
    TDbRangeReads() = default;
    std::vector<sqlite3 *> handles;
    QString tableName;
    QString idName;
    QStringList fields;
    qint64 low = 0;
    qint64 high = 0;
    bool empty = false;
};

// The kind of an SQLite result code (extended codes included).
TDbErrorKind DbErrorKind(int code);
