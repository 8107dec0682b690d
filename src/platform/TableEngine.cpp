/*
 * Keeps tables of rows in an SQLite file and moves a cursor over them in the order of a chosen
 * index. TDbDatabase owns the connection and closes its attached tables before it goes; TDbTable
 * reads rows through prepared native statements and writes them through QSqlQuery. Large amounts
 * go round the cursor: TDbBulkInsert feeds blocks of rows through a virtual table, TDbIndexBuild
 * loads and indexes on a worker thread, and TDbBulkReader and TDbRangeReads hand rows to a
 * callback from inside a scan. A table needs SetDatabase and then Open or CreateTable before its
 * cursor answers.
 */
#include "platform/TableEngine.h"

#include "platform/SideBySide.h"

#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Rows read ahead by a walk: a few after a find, doubling while the walk goes on.
constexpr int FirstBlock = 8;
// The limit bounds the memory a long walk holds and the number of rows thrown away when a write or
// a find forgets them.
constexpr int LargestBlock = 1024;
// A read that finds the file locked by another program's commit tries again for this long.
constexpr int ReadRetries = 300;
// 300 tries with 10 ms between them sleep for 3 seconds in all; waits inside the engine come on
// top.
constexpr int ReadRetryMs = 10;
// How long a write waits inside the engine for a file another program holds, before it is
// reported busy.
constexpr int BriefBusyWaitMs = 50;

// The function a bulk reader's pass calls for every row, and the type of the reader's pointer.
constexpr const char *RowFunction = "trelkin_pass_row";
// SQLite hands a bound pointer out only to a reader that names the same type, so preparePass() and
// passRow() must both use this constant. Any other value in that place reads as null.
constexpr const char *RowReaderType = "trelkin-bulk-reader";
// The table a bulk insert's rows come through, its columns, and the type of the rows' pointer.
constexpr const char *FeedModule = "trelkin_feed";
// This is also the number of the hidden column that takes the rows, as the columns before it are 0
// to 127. A table with more fields than this is stored by binding instead.
constexpr int FeedColumns = 128;
constexpr const char *FeedRowsType = "trelkin-bulk-feed";

// Until the statement has handed over a row the file may still be locked for another
// program's commit: the step is tried again for a while.
int stepWaitingForLock(sqlite3_stmt *statement, const std::function<bool()> &beforeRows)
{
    int rc = sqlite3_step(statement);
    // Once a row has been handed over a reset would start the statement again and give the same
    // rows twice, so from then on a busy file is reported instead of retried.
    for (int attempt = 0; rc == SQLITE_BUSY && beforeRows() && attempt < ReadRetries; ++attempt) {
        sqlite3_reset(statement);
        QThread::msleep(ReadRetryMs);
        rc = sqlite3_step(statement);
    }
    return rc;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString quotedList(const QStringList &names)
{
    QStringList q;
    for (const QString &name : names)
        q.append(quoted(name));
    return q.join(QLatin1Char(','));
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

// A pass over every row of a table: the row function takes the reader and the fields, and
// as it returns 0 no row comes back.
QByteArray passStatement(const QString &table, const QStringList &fields, const QString &order,
    const QString &where = QString())
{
    return QStringLiteral("SELECT 0 FROM %1 WHERE %2%3(?1,%4) ORDER BY %5")
        .arg(quoted(table), where.isEmpty() ? QString() : where + QStringLiteral(" AND "),
            QLatin1String(RowFunction), quotedList(fields), order)
        .toUtf8();
}

TDbError errorOf(const QSqlError &error)
{
    TDbError e;
    e.Code = error.nativeErrorCode().toInt();
    e.Kind = DbErrorKind(e.Code);
    // An error that brings no engine code has code 0, which DbErrorKind takes for success; as this
    // is called after a failure, it becomes Other.
    if (e.Kind == TDbErrorKind::None) e.Kind = TDbErrorKind::Other;
    e.Text = error.text();
    return e;
}

TDbError errorOf(sqlite3 *handle, int code)
{
    TDbError e;
    e.Code = code;
    e.Kind = DbErrorKind(code);
    if (e.Kind == TDbErrorKind::None) e.Kind = TDbErrorKind::Other;
    // The message belongs to the latest call on the connection, so this has to run before anything
    // else uses the handle.
    e.Text = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no database");
    return e;
}

bool bindValue(sqlite3_stmt *statement, int at, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(statement, at) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, at, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, v.toDouble()) == SQLITE_OK;
    default: {
        const QString text = v.toString();
        // The text is a local copy that is gone before the statement is stepped, so SQLite is told
        // to make its own. The length is in bytes, two for each UTF-16 unit.
        return sqlite3_bind_text16(
                   statement, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        // Whole numbers come back as 64-bit values whatever type was bound; sameStoredValue()
        // counts on that.
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
        const int bytes = sqlite3_column_bytes16(statement, column);
        // The constructor copies the text, as the column's memory is lost at the next step or
        // reset.
        return QVariant(QString(reinterpret_cast<const QChar *>(text), bytes / 2));
    }
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                sqlite3_column_bytes(statement, column)));
    default:
        return QVariant();
    }
}

// Qt finds connections by name, and adding one under a name in use replaces the older one; a new
// number for every Open keeps them apart.
int connectionCounter = 0;

// 0 where the pragma cannot be read: callers then leave it alone.
qint64 pragmaValue(sqlite3 *handle, const char *name)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    qint64 value = 0;
    if (handle && sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    // Finalizing a null statement does nothing, so a failed prepare needs no branch of its own.
    sqlite3_finalize(statement);
    return value;
}

bool setPragma(sqlite3 *handle, const char *name, qint64 value)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name + '=' + QByteArray::number(value);
    return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Sorting the keys of millions of rows is the longest step of a conversion. Sorted in blocks
// of 4 MB that other threads sort and merge while the connection's thread reads on, and read
// through the cache instead of the memory map, the keys of 2.5 million punches take about half
// the time one sorter with the whole cache takes, in a fraction of the memory. The connection
// is set back as it was afterwards: its cache and map serve every read after the build.
class SortInBlocks
{
public:
    explicit SortInBlocks(sqlite3 *h)
        : handle(h), threads(pragmaValue(h, "threads")), cacheSize(pragmaValue(h, "cache_size")),
          mmapSize(pragmaValue(h, "mmap_size")), active(SideBySideParts() > 1 && cacheSize != 0)
    {
        if (!active) return;
        // The punch and split indexes of a conversion are built at once, each with its sorter's
        // threads: more than four each crowd out the connections' own threads.
        setPragma(handle, "threads", std::min(SideBySideParts(), 4));
        // A negative cache size counts in units of 1024 bytes, so -4096 is 4 MB; a positive one
        // would count pages.
        setPragma(handle, "cache_size", -4096);
        setPragma(handle, "mmap_size", 0);
    }
    ~SortInBlocks()
    {
        if (!active) return;
        setPragma(handle, "threads", threads);
        setPragma(handle, "cache_size", cacheSize);
        setPragma(handle, "mmap_size", mmapSize);
    }
    SortInBlocks(const SortInBlocks &) = delete;
    SortInBlocks &operator=(const SortInBlocks &) = delete;

private:
    sqlite3 *handle;
    qint64 threads;
    qint64 cacheSize;
    qint64 mmapSize;
    // Has to stay declared after cacheSize: members are initialised in the order of their
    // declaration, and this one reads that value.
    bool active;
};

} // namespace

TDbErrorKind DbErrorKind(int code)
{
    // Extended result codes keep the basic code in the low byte. A broken unique index is 2067, or
    // 0x813, whose low byte 0x13 is 19, SQLITE_CONSTRAINT.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return TDbErrorKind::None;
    case SQLITE_BUSY:
        return TDbErrorKind::Busy;
    case SQLITE_LOCKED:
        return TDbErrorKind::Locked;
    case SQLITE_CONSTRAINT:
        return TDbErrorKind::Constraint;
    default:
        return TDbErrorKind::Other;
    }
}

// ---- Definitions

int TDbTableDef::FieldIndex(const QString &name) const
{
    // Case is ignored as SQLite ignores it in column names, so a name that passes here also works
    // in a statement. The answer for an unknown name is -1.
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

int TDbTableDef::IdField() const
{
    // The cursor's edits find their row by this field, so Post, Append, Delete and FindId refuse
    // to work when the answer is -1.
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (Fields[i].Type == TDbFieldType::AutoInc) return int(i);
    }
    return -1;
}

// ---- Database

TDbDatabase::TDbDatabase() = default;

// Tables may outlive the database. Close() still needs the list of them; afterwards their back
// pointers are cleared, so that a table's own destructor does not call Detach() on an object that
// is gone.
TDbDatabase::~TDbDatabase()
{
    Close();
    for (TDbTable *table : std::as_const(tables))
        table->database = nullptr;
}

bool TDbDatabase::Open(const QString &name, bool shared)
{
    Close();
    // SQLite's memory statistics take one lock for the whole process on every allocation, and
    // the tables of an event load on threads side by side. Nothing here reads the statistics.
    // The setting takes only before SQLite's first use; later it is refused and changes nothing.
    static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(noMemoryStatistics);
    connectionName = QStringLiteral("trelkin-tables-%1").arg(++connectionCounter);
    fileName = name;
    this->shared = shared;
    bool opened = false;
    {
        // The inner block ends the life of this handle before removeDatabase() below: Qt wants no
        // QSqlDatabase object of a connection left when its name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(name);
        // A file another program holds for a moment (a live screen reading its lines) is waited
        // for inside the engine, briefly; a longer hold comes back as busy, and the edit-error
        // handler does the waiting with the program's messages running. Without the short wait
        // every such moment cost the finish station the handler's whole 0.3 s.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BriefBusyWaitMs));
        opened = db.open();
        if (!opened) {
            // The error has to be taken while the connection object still exists.
            lastError = errorOf(db.lastError());
            if (lastError.Text.trimmed().isEmpty())
                lastError.Text = QStringLiteral("cannot open ") + name;
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(connectionName);
        connectionName.clear();
        return false;
    }
    lastError = TDbError();
    // The file may have come inside an event file from anywhere: nothing in it may run code
    // of its own or damage the file on purpose.
    if (sqlite3 *h = Handle()) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // Without them bulk readers step row by row and bulk inserts bind every value.
        TDbBulkReader::addRowFunction(h);
        TDbBulkInsert::addFeedModule(h);
    }
    if (!Exec(QStringLiteral("PRAGMA trusted_schema=OFF"))) {
        // The failure is kept aside over Close(), so that the caller learns which statement failed
        // and not what closing left behind.
        const TDbError failed = lastError;
        Close();
        lastError = failed;
        return false;
    }
    // A rollback journal, not a write-ahead log: the log needs memory shared between the
    // programs, which a folder shared over the network does not give. A file of one program
    // is locked for it alone and read through a memory map.
    // Sorts stay in files of the system's temporary folder: building the index of millions of
    // punches then works in blocks of the cache's size, where sorting in memory allocates every
    // key apart and holds them all at once.
    const bool set = shared ? Exec(QStringLiteral("PRAGMA journal_mode=DELETE"))
            && Exec(QStringLiteral("PRAGMA synchronous=FULL"))
            && Exec(QStringLiteral("PRAGMA cache_size=-65536"))
            && Exec(QStringLiteral("PRAGMA temp_store=FILE"))
                            : Exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
            && Exec(QStringLiteral("PRAGMA journal_mode=DELETE"))
            && Exec(QStringLiteral("PRAGMA synchronous=OFF"))
            && Exec(QStringLiteral("PRAGMA cache_size=-65536"))
            && Exec(QStringLiteral("PRAGMA mmap_size=1073741824"))
            && Exec(QStringLiteral("PRAGMA temp_store=FILE"));
    if (!set) {
        const TDbError failed = lastError;
        Close();
        lastError = failed;
    }
    return set;
}

void TDbDatabase::Close()
{
    // The name is empty when nothing is open, which makes a second Close(), or one from the
    // destructor, do nothing.
    if (connectionName.isEmpty()) return;
    // The tables hold prepared statements on this connection; SQLite does not fully close a
    // connection while statements of it are left, so they go first.
    for (TDbTable *table : std::as_const(tables))
        table->Close();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        // A transaction still open here is given up, not committed: the caller must Commit()
        // before closing.
        if (transaction) db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
    transaction = false;
}

bool TDbDatabase::IsOpen() const
{
    // The false keeps Qt from opening the connection merely because it was asked for.
    return !connectionName.isEmpty() && QSqlDatabase::database(connectionName, false).isOpen();
}

QString TDbDatabase::FileName() const
{
    return fileName;
}

QSqlDatabase TDbDatabase::Connection() const
{
    return QSqlDatabase::database(connectionName, false);
}

bool TDbDatabase::Begin(bool immediate)
{
    // An immediate transaction takes the write lock now, so another program's hold shows here. A
    // plain one takes its locks with its first read or write and may come back busy then.
    if (!Exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
        return false;
    transaction = true;
    return true;
}

bool TDbDatabase::Commit()
{
    // A commit that finds the file busy leaves the transaction open in SQLite. The flag stays set
    // with it, so the caller can commit again or roll back.
    if (!Exec(QStringLiteral("COMMIT"))) return false;
    transaction = false;
    return true;
}

void TDbDatabase::Rollback()
{
    if (!transaction) return;
    // A roll-back usually follows a failure; the error that led to it is what the caller wants to
    // see, not the result of the roll-back.
    const TDbError kept = lastError;
    Exec(QStringLiteral("ROLLBACK"));
    transaction = false;
    lastError = kept;
}

bool TDbDatabase::Exec(const QString &sql)
{
    if (!IsOpen()) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
        return false;
    }
    QSqlQuery q(Connection());
    if (!q.exec(sql)) {
        lastError = errorOf(q.lastError());
        return false;
    }
    // Ends the statement, so that it holds no lock on the file after the call.
    q.finish();
    return true;
}

sqlite3 *TDbDatabase::Handle() const
{
    if (!IsOpen()) return nullptr;
    const QVariant v = Connection().driver()->handle();
    // The driver gives its handle wrapped in a variant; the type name is compared before the cast,
    // as another driver would put another pointer there. The connection stays Qt's: the handle
    // must not be closed by the caller and is dead after Close().
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

void TDbDatabase::Attach(TDbTable *table)
{
    // A table is listed once, however often it is attached.
    if (!tables.contains(table)) tables.append(table);
}

void TDbDatabase::Detach(TDbTable *table)
{
    tables.removeAll(table);
}

// ---- Table

TDbTable::TDbTable(TDbTableDef definition)
    : def(std::move(definition)), queries(std::make_unique<QHash<quint32, QSqlQuery>>())
{
    // The order is worked out from the definition alone, so it exists before a database does.
    setOrder();
}

TDbTable::~TDbTable()
{
    Close();
    if (database) database->Detach(this);
}

void TDbTable::SetDatabase(TDbDatabase *db)
{
    if (database == db) return;
    // The prepared statements belong to the old connection and must be finalized while that is
    // still there.
    Close();
    if (database) database->Detach(this);
    database = db;
    if (database) database->Attach(this);
}

bool TDbTable::fieldNoCase(int field) const
{
    if (def.Fields[field].Type != TDbFieldType::Text) return false;
    // One index that ignores case makes the column itself ignore it, as createIndexSql() names no
    // collation and an index takes that of its column. Every comparison on the column follows,
    // including those made through the table's other indexes.
    for (const TDbIndexDef &index : def.Indexes) {
        if (index.CaseInsensitive
            && index.Fields.contains(def.Fields[field].Name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TDbTable::CreateTable()
{
    if (!database || !database->IsOpen()) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
        return false;
    }
    Close();
    QStringList columns;
    for (int i = 0; i < def.Fields.size(); ++i) {
        const TDbFieldDef &f = def.Fields[i];
        QString type;
        switch (f.Type) {
        case TDbFieldType::Short:
            type = QStringLiteral("SMALLINT");
            break;
        case TDbFieldType::Long:
            type = QStringLiteral("INTEGER");
            break;
        case TDbFieldType::Number:
            type = QStringLiteral("FLOAT");
            break;
        case TDbFieldType::Text:
            type = QStringLiteral("VARCHAR(%1)").arg(f.Size);
            if (fieldNoCase(i)) type += QStringLiteral(" COLLATE NOCASE");
            break;
        case TDbFieldType::AutoInc:
            // Such a column is SQLite's rowid under another name, which is why indexIsRowid()
            // needs no index for it. AUTOINCREMENT also keeps the greatest id ever given in
            // sqlite_sequence, where Sequence() and SetSequence() find it.
            type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            break;
        }
        columns.append(quoted(f.Name) + QLatin1Char(' ') + type);
    }
    // A table of that name is dropped with its rows and indexes first: this call starts afresh and
    // does not convert.
    if (!database->Exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(def.Name))
        || !database->Exec(QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(quoted(def.Name), columns.join(QLatin1Char(','))))) {
        lastError = database->LastError();
        return false;
    }
    if (!AddIndexes()) return false;
    return Open();
}

bool TDbTable::Exists() const
{
    if (!database || !database->IsOpen()) return false;
    QSqlQuery q(database->Connection());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(def.Name);
    const bool found = q.exec() && q.next();
    q.finish();
    return found;
}

bool TDbTable::Open()
{
    Close();
    if (!Exists()) {
        lastError = {TDbErrorKind::Other, SQLITE_ERROR,
            QStringLiteral("no table ") + def.Name + QStringLiteral(" in the database")};
        return false;
    }
    for (const TDbIndexDef &index : def.Indexes) {
        // Indexes the file lacks are built now, so opening a big table for the first time may take
        // long. If one cannot be made the table stays closed.
        if (!HasIndex(index) && !AddIndex(index)) return false;
    }
    active = true;
    return true;
}

void TDbTable::Close()
{
    // Statements go before anything else: they were prepared for the current file and would hold
    // it open.
    queries->clear();
    finalizeReaders();
    active = false;
    hasRow = false;
    positioned = false;
    eof = false;
    row.clear();
    key.clear();
    forgetAhead();
    // The chosen index is forgotten too. After Open() the cursor follows the first index of the
    // definition until SetIndexName() is called again.
    indexName.clear();
    setOrder();
}

const TDbIndexDef *TDbTable::findIndex(const QString &name) const
{
    for (const TDbIndexDef &index : def.Indexes) {
        if (index.Name.compare(name, Qt::CaseInsensitive) == 0) return &index;
    }
    return nullptr;
}

bool TDbTable::indexIsRowid(const TDbIndexDef &index) const
{
    const int id = def.IdField();
    // The id is the table's own key, so an index on it alone would store the same order a second
    // time. HasIndex() reports such an index as present and AddIndex() as made.
    return id >= 0 && index.Fields.size() == 1
        && index.Fields[0].compare(def.Fields[id].Name, Qt::CaseInsensitive) == 0;
}

QString TDbTable::sqlIndexName(const TDbIndexDef &index) const
{
    // Index names share one space across the whole database, hence the table's name in front:
    // index X of table T becomes T_X, and one without a name T_PK.
    return def.Name + QLatin1Char('_') + (index.Name.isEmpty() ? QStringLiteral("PK") : index.Name);
}

QString TDbTable::createIndexSql(const TDbIndexDef &index, bool unique) const
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(sqlIndexName(index)),
            quoted(def.Name), quotedList(index.Fields));
}

bool TDbTable::HasIndex(const TDbIndexDef &index) const
{
    if (indexIsRowid(index)) return true;
    return IndexNames().contains(sqlIndexName(index), Qt::CaseInsensitive);
}

QStringList TDbTable::IndexNames() const
{
    QStringList names;
    if (!database || !database->IsOpen()) return names;
    QSqlQuery q(database->Connection());
    q.setForwardOnly(true);
    // Indexes SQLite makes by itself have no SQL text and cannot be dropped, so they are left out.
    q.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL"));
    q.addBindValue(def.Name);
    if (q.exec()) {
        while (q.next())
            names.append(q.value(0).toString());
    }
    q.finish();
    return names;
}

bool TDbTable::DropIndexes()
{
    if (!database) return false;
    // A statement still in use would lock the schema against the drop, and one prepared with the
    // old indexes would have to be planned anew.
    queries->clear();
    finalizeReaders();
    forgetAhead();
    // The list of names is complete before the first drop, so the schema is not read while it
    // changes.
    for (const QString &name : IndexNames()) {
        if (!database->Exec(QStringLiteral("DROP INDEX ") + quoted(name))) {
            lastError = database->LastError();
            return false;
        }
    }
    return true;
}

bool TDbTable::AddIndex(const TDbIndexDef &index, bool *madeNonUnique)
{
    if (madeNonUnique) *madeNonUnique = false;
    if (!database) return false;
    if (indexIsRowid(index)) return true;
    queries->clear();
    finalizeReaders();
    // Lives to the end of the method, so the second build below gets the same settings, and the
    // destructor restores them on every return.
    const SortInBlocks sort(database->Handle());
    if (database->Exec(createIndexSql(index, index.Unique))) return true;
    lastError = database->LastError();
    // Only equal keys lead to the second attempt. A full disk or a busy file would fail again in
    // the same way and is reported as it is.
    if (!index.Unique || lastError.Kind != TDbErrorKind::Constraint) return false;
    // Rows with equal keys: they are kept, the index is made without uniqueness.
    if (!database->Exec(createIndexSql(index, false))) {
        lastError = database->LastError();
        return false;
    }
    if (madeNonUnique) *madeNonUnique = true;
    return true;
}

bool TDbTable::AddIndexes()
{
    for (const TDbIndexDef &index : def.Indexes) {
        if (!AddIndex(index)) return false;
    }
    return true;
}

void TDbTable::setOrder()
{
    order.clear();
    orderFields.clear();
    const int id = def.IdField();
    const TDbIndexDef *index = findIndex(indexName);
    // An empty name, or one the definition does not have, means the first index; a table without
    // indexes is ordered by its id alone.
    if (!index && !def.Indexes.isEmpty()) index = &def.Indexes.first();
    // The position goes into the keys of the statement caches, so statements made for one index
    // are kept while the cursor follows another.
    indexNumber = index ? int(index - def.Indexes.constData()) : 0;
    if (index && !indexIsRowid(*index)) {
        for (const QString &field : index->Fields) {
            const int f = def.FieldIndex(field);
            // An id inside the index is skipped here, as it is put at the end in any case.
            if (f >= 0 && f != id) {
                order.append(def.Fields[f].Name);
                orderFields.append(f);
            }
        }
    }
    // The id makes the order total. An index on A and B gives the order A, B, id, so rows with
    // equal A and B still have a fixed sequence, and Next() can go on after one of them without
    // skipping or repeating the others.
    if (id >= 0) {
        order.append(def.Fields[id].Name);
        orderFields.append(id);
    }
}

bool TDbTable::SetIndexName(const QString &name)
{
    if (!name.isEmpty() && !findIndex(name)) return false;
    if (indexName.compare(name, Qt::CaseInsensitive) == 0) return true;
    indexName = name;
    setOrder();
    forgetAhead();
    if (hasRow) {
        // The row stays current and only its key is made again from the new order's fields, so
        // Next() goes on from the same row in the new index.
        setRow(row);
    } else {
        // After a delete only the key was left, and its values belong to the old order's fields.
        // It cannot be used in the new one, so Next() will begin at the first row.
        positioned = false;
        key.clear();
    }
    return true;
}

int64_t TDbTable::CurrentId() const
{
    const int id = def.IdField();
    return hasRow && id >= 0 && id < row.size() ? row[id].toLongLong() : 0;
}

// A statement is prepared once per shape: the operation, the index and the number of key
// values.
template<class Build> QSqlQuery &TDbTable::query(Statement op, int values, Build &&build)
{
    // The operation takes the top 8 bits, the index the next 8 and the number of values the low
    // 16: operation 3 with index 2 and one value is 0x03020001.
    const quint32 key = quint32(op) << 24 | quint32(indexNumber & 0xff) << 16 | quint32(values);
    auto it = queries->find(key);
    if (it == queries->end()) {
        QSqlQuery q(database->Connection());
        q.setForwardOnly(true);
        q.prepare(build());
        it = queries->insert(key, q);
    }
    // The reference holds until the next insert, which may move the entries of the hash. A caller
    // that needs two statements must be done with the first before it asks for the second, as
    // SetSequence() is.
    return it.value();
}

QString TDbTable::selectList() const
{
    QStringList names;
    for (const TDbFieldDef &f : def.Fields)
        names.append(f.Name);
    return quotedList(names);
}

QString TDbTable::orderBy(bool descending) const
{
    QStringList parts;
    // The direction is written for each column, as DESC applies only to the one it follows; the
    // result is the exact reverse of the ascending order.
    for (const QString &name : order)
        parts.append(quoted(name) + (descending ? QStringLiteral(" DESC") : QString()));
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

// A read: a file locked for another program's commit is waited for briefly.
bool TDbTable::run(QSqlQuery &q)
{
    for (int attempt = 0;; ++attempt) {
        if (q.exec()) return true;
        const TDbError error = errorOf(q.lastError());
        // The statement is ended before the pause, so that this connection holds nothing while it
        // waits for the other program.
        q.finish();
        if ((error.Kind == TDbErrorKind::Busy || error.Kind == TDbErrorKind::Locked)
            && attempt < ReadRetries) {
            QThread::msleep(ReadRetryMs);
            continue;
        }
        lastError = error;
        return false;
    }
}

// Reads go through the native handle: Qt describes every column anew for each run of a
// statement, which costs more than SQLite's whole look-up.
template<class Build> sqlite3_stmt *TDbTable::reader(Statement op, int values, Build &&build)
{
    // The key is built as in query(), but these statements lie in a map of their own and are freed
    // by finalizeReaders().
    const quint32 key = quint32(op) << 24 | quint32(indexNumber & 0xff) << 16 | quint32(values);
    auto it = readers.find(key);
    if (it != readers.end()) return it.value();
    sqlite3 *handle = database ? database->Handle() : nullptr;
    // A null result is passed on to fetch(), which takes it as a failed read, so the callers need
    // no check in between.
    if (!handle) return nullptr;
    const QByteArray sql = build().toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int rc
        = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        lastError = errorOf(handle, rc);
        return nullptr;
    }
    readers.insert(key, statement);
    return statement;
}

void TDbTable::finalizeReaders()
{
    // These are bare SQLite statements that nothing else frees, so they have to be finalized
    // before the connection closes and before its indexes change.
    for (sqlite3_stmt *statement : std::as_const(readers))
        sqlite3_finalize(statement);
    readers.clear();
}

// Up to `limit` rows; a file locked for another program's commit is waited for briefly.
bool TDbTable::fetch(
    sqlite3_stmt *statement, const QVariantList &binds, int limit, QList<QVariantList> &rows)
{
    rows.clear();
    if (!statement) return false;
    const int n = int(def.Fields.size());
    for (int attempt = 0;; ++attempt) {
        // Bound inside the loop, as every attempt clears the bindings at its end.
        for (int i = 0; i < binds.size(); ++i)
            bindValue(statement, i + 1, binds[i]);
        int rc = SQLITE_ROW;
        // The limit is tested before the step, so a full block does not ask for one row more. In
        // that case rc is still SQLITE_ROW, which counts as success below.
        while (rows.size() < limit && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QVariantList values(n);
            for (int i = 0; i < n; ++i)
                values[i] = columnValue(statement, i);
            rows.append(std::move(values));
        }
        // The reset ends the read and lets go of its lock; without it a cached statement would
        // keep other programs from writing.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
        const TDbErrorKind kind = DbErrorKind(rc);
        // With some rows already collected a new attempt would add them again, so only a read that
        // got nothing is repeated.
        if (rows.isEmpty() && (kind == TDbErrorKind::Busy || kind == TDbErrorKind::Locked)
            && attempt < ReadRetries) {
            QThread::msleep(ReadRetryMs);
            continue;
        }
        lastError = errorOf(sqlite3_db_handle(statement), rc);
        rows.clear();
        return false;
    }
}

void TDbTable::setRow(const QVariantList &values)
{
    row = values;
    key.clear();
    // The key holds the row's values in the order of the index, id last, exactly as Next() binds
    // them.
    for (int f : std::as_const(orderFields))
        key.append(f < row.size() ? row[f] : QVariant());
    hasRow = true;
    positioned = true;
}

void TDbTable::forgetAhead()
{
    // Rows read ahead are copies. They are dropped after a write or a jump, as they may be out of
    // date or lie behind another row than the current one.
    ahead.clear();
    aheadAt = 0;
    aheadBlock = 0;
}

bool TDbTable::First()
{
    if (!active) return false;
    forgetAhead();
    sqlite3_stmt *q = reader(Statement::First, 0, [&]() {
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT ?")
            .arg(selectList(), quoted(def.Name), orderBy(false));
    });
    QList<QVariantList> rows;
    if (!fetch(q, {FirstBlock}, FirstBlock, rows) || rows.isEmpty()) {
        hasRow = false;
        positioned = false;
        row.clear();
        key.clear();
        // Both an empty table and a failed read end here, with no row and the table at its end.
        eof = true;
        return false;
    }
    // Of the 8 rows fetched the first becomes current and up to 7 wait in ahead. Next() uses those
    // up without touching the file.
    setRow(rows.takeFirst());
    ahead = rows;
    aheadBlock = FirstBlock;
    eof = false;
    return true;
}

bool TDbTable::Next()
{
    if (!active) return false;
    if (!positioned) return First();
    if (aheadAt < ahead.size()) {
        setRow(ahead[aheadAt++]);
        eof = false;
        return true;
    }
    // After First() the blocks are 16, 32, 64 and so on up to 1024. After a find aheadBlock is 0,
    // and the clamp makes the first block 8, so that a look-up followed by a few steps reads
    // little.
    const int block = std::clamp(aheadBlock * 2, FirstBlock, LargestBlock);
    sqlite3_stmt *q = reader(Statement::Next, 0, [&]() {
        // The walk goes on from the key's values, not from a row number or an open statement, so
        // it works when the current row has been deleted. Row values compare from left to right:
        // after (5, 7, 12) comes (5, 7, 13) before (5, 8, 1).
        const QString where = order.size() == 1
            ? quoted(order[0]) + QStringLiteral(" > ?")
            : QStringLiteral("(%1) > (%2)").arg(quotedList(order), placeholders(order.size()));
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT ?")
            .arg(selectList(), quoted(def.Name), where, orderBy(false));
    });
    QVariantList binds = key;
    binds.append(block);
    QList<QVariantList> rows;
    // At the end the last row stays current and its key stays too. Another Next() asks the file
    // again and finds rows added behind it in the meantime.
    if (!fetch(q, binds, block, rows) || rows.isEmpty()) {
        forgetAhead();
        eof = true;
        return false;
    }
    setRow(rows.takeFirst());
    ahead = rows;
    aheadAt = 0;
    aheadBlock = block;
    eof = false;
    return true;
}

bool TDbTable::FindKey(const QVariantList &values)
{
    // The values belong to the leading fields of the order. Fewer than all are allowed, more
    // cannot be matched to a field.
    if (!active || values.isEmpty() || values.size() > order.size()) return false;
    sqlite3_stmt *q = reader(Statement::FindKey, int(values.size()), [&]() {
        QStringList terms;
        for (qsizetype i = 0; i < values.size(); ++i)
            terms.append(quoted(order[i]) + QStringLiteral("=?"));
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT 1")
            .arg(selectList(), quoted(def.Name), terms.join(QStringLiteral(" AND ")),
                orderBy(false));
    });
    QList<QVariantList> rows;
    // A miss leaves the cursor, its key and the rows read ahead as they were. Among several
    // matches the ORDER BY picks the first one in the index.
    if (!fetch(q, values, 1, rows) || rows.isEmpty()) return false;
    forgetAhead();
    setRow(rows.first());
    eof = false;
    return true;
}

bool TDbTable::FindNearest(const QVariantList &values)
{
    if (!active || values.isEmpty() || values.size() > order.size()) return false;
    sqlite3_stmt *q = reader(Statement::FindNearest, int(values.size()), [&]() {
        const QStringList fields = order.mid(0, values.size());
        // The comparison covers only as many leading fields as there are values. With the order A,
        // B, id and the one value 5 it finds the first row whose A is 5 or more.
        const QString where = fields.size() == 1
            ? quoted(fields[0]) + QStringLiteral(" >= ?")
            : QStringLiteral("(%1) >= (%2)").arg(quotedList(fields), placeholders(fields.size()));
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT 1")
            .arg(selectList(), quoted(def.Name), where, orderBy(false));
    });
    QList<QVariantList> rows;
    // Two kinds of false: a failed read leaves the cursor alone, while a key beyond the last row
    // moves it, as below. Callers tell them apart by the end-of-table flag.
    if (!fetch(q, values, 1, rows)) return false;
    forgetAhead();
    if (!rows.isEmpty()) {
        setRow(rows.first());
        eof = false;
        return true;
    }
    // Beyond the last key: the cursor goes to the last row and the table is at its end.
    sqlite3_stmt *last = reader(Statement::Last, 0, [&]() {
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1")
            .arg(selectList(), quoted(def.Name), orderBy(true));
    });
    if (fetch(last, {}, 1, rows) && !rows.isEmpty()) setRow(rows.first());
    eof = true;
    return false;
}

bool TDbTable::FindId(int64_t id)
{
    const int idField = def.IdField();
    if (!active || idField < 0) return false;
    sqlite3_stmt *q = reader(Statement::FindId, 0, [&]() {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
            .arg(selectList(), quoted(def.Name), quoted(def.Fields[idField].Name));
    });
    QList<QVariantList> rows;
    // The search does not depend on the chosen index, but setRow() makes the key from its fields,
    // so a walk from here follows that index.
    if (!fetch(q, {qlonglong(id)}, 1, rows) || rows.isEmpty()) return false;
    forgetAhead();
    setRow(rows.first());
    eof = false;
    return true;
}

void TDbTable::Refresh()
{
    forgetAhead();
    if (!hasRow) return;
    const int64_t id = CurrentId();
    if (!FindId(id)) {
        // The key is left in place, as after Delete(), so that Next() goes to the row that follows
        // the one that is gone.
        hasRow = false;
        row.clear();
    }
}

bool TDbTable::runEdit(const std::function<bool(TDbError &)> &attempt)
{
    // The attempt is run as often as the handler asks for it, so it must bind all its values anew
    // and leave nothing half done when it fails.
    for (;;) {
        TDbError error;
        if (attempt(error)) {
            lastError = TDbError();
            return true;
        }
        // Set before the handler is called, so the table already shows the error while the handler
        // decides. Without a handler the first failure is final.
        lastError = error;
        if (!error.IsEditError() || !OnEditError) return false;
        if (OnEditError(*this, error) != TDbEditAction::Retry) return false;
    }
}

namespace {

// The value would be stored as the field holds it already: the same kind of value and the same
// value. Anything else (a null, another kind, a text that binds as null) counts as a change.
bool sameStoredValue(const QVariant &stored, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Stored whole numbers are 64-bit, so an Int 5 equals a stored 5. A stored text "5" does
        // not count as the same, and neither does a null, so the field is written.
        return stored.typeId() == QMetaType::LongLong && stored.toLongLong() == value.toLongLong();
    case QMetaType::Double:
        return stored.typeId() == QMetaType::Double && stored.toDouble() == value.toDouble();
    case QMetaType::QString: {
        const QString text = value.toString();
        return !text.isNull() && stored.typeId() == QMetaType::QString && stored.toString() == text;
    }
    default:
        return false;
    }
}

} // namespace

// Writes only the fields that differ from the stored row. The result is 1 when the row now holds
// the values, 0 when the write failed for good with lastError set, and -1 when the stored row
// could not be read, in which case Post() writes all fields.
int TDbTable::postChangedFields(int64_t id, const QVariantList &values)
{
    const int idField = def.IdField();
    sqlite3_stmt *q = reader(Statement::FindId, 0, [&]() {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
            .arg(selectList(), quoted(def.Name), quoted(def.Fields[idField].Name));
    });
    QList<QVariantList> rows;
    if (!fetch(q, {qlonglong(id)}, 1, rows) || rows.size() != 1) return -1;
    // One byte per field, 1 where it changes. The array serves as the key under which this set of
    // fields gets its number.
    QByteArray changed(values.size(), '\0');
    QList<int> fields;
    for (int i = 0; i < values.size(); ++i) {
        if (i == idField || sameStoredValue(rows.first()[i], values[i])) continue;
        changed[i] = 1;
        fields.append(i);
    }
    // Nothing differs, so no statement runs and no index is touched.
    if (fields.isEmpty()) return 1;
    auto slot = fieldSets.constFind(changed);
    // Sets are numbered from 0 as they first appear. The number takes the place of the value count
    // in the statement's key, so each set has its own prepared UPDATE; that place has 16 bits,
    // hence the limit Post() checks.
    if (slot == fieldSets.constEnd()) slot = fieldSets.insert(changed, quint32(fieldSets.size()));
    const bool written = runEdit([&](TDbError &error) {
        QSqlQuery &update = query(Statement::UpdateFields, int(*slot & 0xffff), [&]() {
            QStringList sets;
            for (int f : std::as_const(fields))
                sets.append(quoted(def.Fields[f].Name) + QStringLiteral("=?"));
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                .arg(quoted(def.Name), sets.join(QLatin1Char(',')),
                    quoted(def.Fields[idField].Name));
        });
        int at = 0;
        // The same order as in the SET list above, with the id last for the WHERE.
        for (int f : std::as_const(fields))
            update.bindValue(at++, values[f]);
        update.bindValue(at, qlonglong(id));
        if (update.exec()) return true;
        error = errorOf(update.lastError());
        update.finish();
        return false;
    });
    return written ? 1 : 0;
}

bool TDbTable::Post(const QVariantList &values)
{
    const int idField = def.IdField();
    if (!active || !hasRow || idField < 0 || values.size() != def.Fields.size()) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("no current row")};
        return false;
    }
    const int64_t id = CurrentId();
    // Writing a whole row rewrites every index of the table; most of a big table's indexes hold
    // none of the fields that change. The row is read back and only what differs is written,
    // where nothing can write between the reading and the writing: the file is this program's
    // alone, or a transaction holds it. A set of more than 65536 field sets writes whole rows.
    const bool readThenWrite = database && database->IsOpen()
        && (!database->Shared() || database->InTransaction()) && fieldSets.size() < 0x10000;
    const int posted = readThenWrite ? postChangedFields(id, values) : -1;
    // The handler has already been asked and gave up; writing the whole row now would only ask it
    // a second time.
    if (posted == 0) return false;
    if (posted == 1) {
        lastError = TDbError();
        QVariantList written = values;
        // An id in the caller's values is ignored: the row keeps the one it has.
        written[idField] = qlonglong(id);
        forgetAhead();
        // The key is made from the new values. When a field of the index has changed, Next() goes
        // on from the row's new place.
        setRow(written);
        return true;
    }
    const auto sql = [&]() {
        QStringList sets;
        for (const TDbFieldDef &f : def.Fields) {
            if (f.Type != TDbFieldType::AutoInc) sets.append(quoted(f.Name) + QStringLiteral("=?"));
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
            .arg(quoted(def.Name), sets.join(QLatin1Char(',')), quoted(def.Fields[idField].Name));
    };
    const bool done = runEdit([&](TDbError &error) {
        // Tested in every attempt and not once before, as the edit-error handler runs in between
        // and the database may have been closed by then.
        if (!database || !database->IsOpen()) {
            error = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
            return false;
        }
        QSqlQuery &q = query(Statement::Update, 0, sql);
        int at = 0;
        for (int i = 0; i < values.size(); ++i) {
            // The parameters are counted apart from the fields, as the id has no place in the SET
            // list: with the id as field 0, field 1 binds to parameter 0.
            if (i != idField) q.bindValue(at++, values[i]);
        }
        q.bindValue(at, qlonglong(id));
        if (q.exec()) return true;
        error = errorOf(q.lastError());
        q.finish();
        return false;
    });
    if (!done) return false;
    QVariantList written = values;
    written[idField] = qlonglong(id);
    forgetAhead();
    setRow(written);
    return true;
}

bool TDbTable::Append(const QVariantList &values, int64_t &newId)
{
    // The caller finds 0 here after any failure, which is no id of a row.
    newId = 0;
    const int idField = def.IdField();
    if (!active || idField < 0 || values.size() != def.Fields.size()) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("table not open")};
        return false;
    }
    const auto sql = [&]() {
        QStringList names;
        for (const TDbFieldDef &f : def.Fields) {
            if (f.Type != TDbFieldType::AutoInc) names.append(f.Name);
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(def.Name), quotedList(names), placeholders(names.size()));
    };
    int64_t id = 0;
    // While the new row is not stored the cursor is on it, and it has no id yet.
    const bool hadRow = hasRow;
    // CurrentId() answers 0 from here on, also to the edit-error handler that may run inside
    // runEdit().
    hasRow = false;
    const bool done = runEdit([&](TDbError &error) {
        if (!database || !database->IsOpen()) {
            error = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
            return false;
        }
        QSqlQuery &q = query(Statement::Insert, 0, sql);
        int at = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (i != idField) q.bindValue(at++, values[i]);
        }
        if (q.exec()) {
            id = q.lastInsertId().toLongLong();
            return true;
        }
        error = errorOf(q.lastError());
        q.finish();
        return false;
    });
    if (!done) {
        // The old row becomes current again, unless the table was closed while the handler ran:
        // Close() empties the row, and then there is nothing to go back to.
        hasRow = hadRow && !row.isEmpty();
        return false;
    }
    newId = id;
    QVariantList written = values;
    written[idField] = qlonglong(id);
    forgetAhead();
    setRow(written);
    eof = false;
    return true;
}

bool TDbTable::Delete()
{
    const int idField = def.IdField();
    if (!active || !hasRow || idField < 0) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("no current row")};
        return false;
    }
    const int64_t id = CurrentId();
    const auto sql = [&]() {
        return QStringLiteral("DELETE FROM %1 WHERE %2=?")
            .arg(quoted(def.Name), quoted(def.Fields[idField].Name));
    };
    const bool done = runEdit([&](TDbError &error) {
        if (!database || !database->IsOpen()) {
            error = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
            return false;
        }
        QSqlQuery &q = query(Statement::Delete, 0, sql);
        q.bindValue(0, qlonglong(id));
        if (q.exec()) return true;
        error = errorOf(q.lastError());
        q.finish();
        return false;
    });
    if (!done) return false;
    // The key stays, so that Next finds the row after the deleted one.
    forgetAhead();
    hasRow = false;
    row.clear();
    return true;
}

bool TDbTable::DeleteAll()
{
    // The sequence is not reset by this: the next row appended gets an id after the greatest ever
    // given, unless SetSequence() is called.
    if (!database || !database->Exec(QStringLiteral("DELETE FROM ") + quoted(def.Name))) {
        if (database) lastError = database->LastError();
        return false;
    }
    forgetAhead();
    hasRow = false;
    positioned = false;
    row.clear();
    key.clear();
    return true;
}

int64_t TDbTable::RecordCount()
{
    if (!active) return 0;
    QSqlQuery &q = query(Statement::Count, 0,
        [&]() { return QStringLiteral("SELECT COUNT(*) FROM ") + quoted(def.Name); });
    if (!run(q)) return 0;
    const int64_t n = q.next() ? q.value(0).toLongLong() : 0;
    // The count comes in one row that is not followed by another step, so the statement has to be
    // ended by hand to release its read lock.
    q.finish();
    return n;
}

int64_t TDbTable::Sequence()
{
    if (!active) return 0;
    QSqlQuery &q = query(Statement::Sequence, 0,
        []() { return QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"); });
    q.bindValue(0, def.Name);
    if (!run(q)) return 0;
    // SQLite adds the table's line to sqlite_sequence with its first insert; before that there is
    // none and the answer is 0.
    const int64_t n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

bool TDbTable::SetSequence(int64_t value)
{
    if (!active) return false;
    QSqlQuery &update = query(Statement::SetSequence, 0,
        []() { return QStringLiteral("UPDATE sqlite_sequence SET seq=? WHERE name=?"); });
    update.bindValue(0, qlonglong(value));
    update.bindValue(1, def.Name);
    if (!update.exec()) {
        lastError = errorOf(update.lastError());
        return false;
    }
    // No line changed means the table has none yet, so one is added. The statement for it is asked
    // for only now, when the first is no longer needed.
    if (update.numRowsAffected() > 0) return true;
    QSqlQuery &insert = query(Statement::AddSequence, 0,
        []() { return QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"); });
    insert.bindValue(0, def.Name);
    insert.bindValue(1, qlonglong(value));
    if (!insert.exec()) {
        lastError = errorOf(insert.lastError());
        return false;
    }
    return true;
}

int64_t TDbTable::MaxId()
{
    const int idField = def.IdField();
    if (!active || idField < 0) return 0;
    QSqlQuery &q = query(Statement::MaxId, 0, [&]() {
        return QStringLiteral("SELECT MAX(%1) FROM %2")
            .arg(quoted(def.Fields[idField].Name), quoted(def.Name));
    });
    if (!run(q)) return 0;
    // The maximum of an empty table is null, which reads as 0.
    const int64_t n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

// ---- Bulk insert

TDbBulkInsert::TDbBulkInsert(TDbTable &t)
    : TDbBulkInsert(t, t.database ? t.database->Handle() : nullptr)
{
}

TDbBulkInsert::TDbBulkInsert(TDbTable &t, sqlite3 *h, bool beside) : table(t), handle(h)
{
    fields = int(table.Def().Fields.size());
    tableName = table.TableName().toUtf8();
    // Many rows a statement: every statement also brings the sequence up to date.
    perBlock = std::max(1, std::min(128, 30000 / std::max(1, fields)));
    perHandOver = perBlock;
    if (!handle) {
        // Without a connection the buffer is made all the same, as the caller may go on setting
        // fields. EndRow() then refuses each row and never moves beyond the first.
        values.resize(size_t(perBlock) * size_t(fields));
        failed = true;
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
        return;
    }
    if (beside) {
        // A quarter of a megabyte of values a hand-over: the threads seldom wait on each other,
        // and a load of every table at once adds little to the memory it takes.
        const size_t rowBytes = size_t(std::max(1, fields)) * sizeof(Value);
        // Rounded down to whole blocks. If a row took 1024 bytes, 262144 bytes would hold 256
        // rows, which is two blocks of 128. Where not even one block fits, it is one block.
        perHandOver = perBlock * std::max(1, int((size_t(1) << 18) / rowBytes) / perBlock);
        // Two buffers of equal size: the caller fills one while the writer stores the other. This
        // one must have its size before the thread starts.
        handedValues.resize(size_t(perHandOver) * size_t(fields));
        writer = std::thread([this] { storeHandedOver(); });
    }
    values.resize(size_t(perHandOver) * size_t(fields));
}

TDbBulkInsert::~TDbBulkInsert()
{
    // The writer may be in the middle of a statement, so it has to end before any is finalized.
    // Rows of a buffer not yet handed over are not stored here: only Finish() does that.
    stopWriter();
    if (fed) sqlite3_finalize(fed);
    if (fedNext) sqlite3_finalize(fedNext);
    if (greatest) sqlite3_finalize(greatest);
    if (block) sqlite3_finalize(block);
    if (single) sqlite3_finalize(single);
}

TDbBulkInsert::Value &TDbBulkInsert::at(int field)
{
    // All rows lie in one array, one after the other: with 10 fields, field 2 of row 3 is element
    // 32.
    return values[size_t(rows) * size_t(fields) + size_t(field)];
}

void TDbBulkInsert::SetInteger(int field, qint64 value)
{
    Value &v = at(field);
    v.Type = Value::Integer;
    v.Int = value;
}

void TDbBulkInsert::SetReal(int field, double value)
{
    Value &v = at(field);
    v.Type = Value::Real;
    v.Dbl = value;
}

void TDbBulkInsert::SetText(int field, const QString &value)
{
    Value &v = at(field);
    v.Type = Value::Text;
    v.Str = value;
}

bool TDbBulkInsert::EndRow()
{
    // After a failure the row is not counted, so the next one overwrites the same place and the
    // buffer cannot overflow.
    if (failed) return false;
    ++rows;
    // A running thread tells the two ways apart: with a writer the full buffer is handed over,
    // without one it is stored right here in smaller blocks.
    if (writer.joinable()) return rows == perHandOver ? handOver() : true;
    return rows == perBlock ? flush() : true;
}

// The full buffer goes to the writer once it has stored the one before; the caller fills the
// buffer the writer emptied.
bool TDbBulkInsert::handOver()
{
    std::unique_lock guard(lock);
    // The writer still owns handedValues while busy is set. The wait is also what keeps a fast
    // caller from getting more than one buffer ahead.
    changed.wait(guard, [this] { return !busy; });
    if (failed) return false;
    // Only the arrays change places, no value is copied.
    values.swap(handedValues);
    handed = rows;
    rows = 0;
    busy = true;
    guard.unlock();
    changed.notify_all();
    return true;
}

void TDbBulkInsert::storeHandedOver()
{
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return busy || stopping; });
        // Woken with busy set, the writer stores even when it is also told to stop; it leaves only
        // when nothing is waiting.
        if (!busy) return;
        // The storing runs without the lock, and busy keeps the other side away from the buffer
        // and from the count in handed meanwhile.
        guard.unlock();
        store(handedValues, handed);
        guard.lock();
        busy = false;
        changed.notify_all();
    }
}

// Rows handed over are stored before the writer ends.
void TDbBulkInsert::stopWriter()
{
    if (!writer.joinable()) return;
    {
        std::lock_guard guard(lock);
        // Set under the lock: otherwise the writer could test the condition, miss this change and
        // the notification, and sleep for ever while join() waits for it.
        stopping = true;
    }
    changed.notify_all();
    writer.join();
}

// An eponymous table of the connection that reads the rows handed to it as its argument, a
// pointer only the program's statements can make: SQLite takes each value where it lies,
// where binding copies every value into the statement first.
struct TDbBulkInsert::Feed
{
    struct Rows
    {
        const Value *values = nullptr;
        int fields = 0;
        int count = 0;
    };
    struct Cursor
    {
        // Must stay the first member, as SQLite passes back a pointer to it and the functions
        // below cast that to the whole Cursor.
        sqlite3_vtab_cursor base;
        const Rows *rows = nullptr;
        int row = 0;
    };

    static int connect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **table, char **)
    {
        // Declares c0 to c127 and then the hidden column rows, number 128. SQLite makes the
        // argument of trelkin_feed(?1) a condition on the first hidden column.
        QByteArray schema = "CREATE TABLE x(";
        for (int i = 0; i < FeedColumns; ++i)
            schema += 'c' + QByteArray::number(i) + ',';
        schema += "rows HIDDEN)";
        const int rc = sqlite3_declare_vtab(db, schema.constData());
        if (rc != SQLITE_OK) return rc;
        // Never from a view or a trigger of a file.
        sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
        *table = new sqlite3_vtab {};
        return SQLITE_OK;
    }
    static int disconnect(sqlite3_vtab *table)
    {
        delete table;
        return SQLITE_OK;
    }
    // Only with the rows given.
    static int bestIndex(sqlite3_vtab *, sqlite3_index_info *info)
    {
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto &c = info->aConstraint[i];
            if (c.iColumn == FeedColumns && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.usable) {
                // The 1 makes the value of this condition the first argument of filter(). Since
                // filter() uses it up, omit tells SQLite not to compare the column again.
                info->aConstraintUsage[i].argvIndex = 1;
                info->aConstraintUsage[i].omit = 1;
                info->estimatedCost = 1;
                return SQLITE_OK;
            }
        }
        // Tells SQLite that this plan cannot be run, so a query without the rows argument fails to
        // prepare instead of reading nothing.
        return SQLITE_CONSTRAINT;
    }
    static int open(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
    {
        *cursor = &(new Cursor {})->base;
        return SQLITE_OK;
    }
    static int close(sqlite3_vtab_cursor *cursor)
    {
        delete reinterpret_cast<Cursor *>(cursor);
        return SQLITE_OK;
    }
    static int filter(
        sqlite3_vtab_cursor *cursor, int, const char *, int count, sqlite3_value **arguments)
    {
        auto *c = reinterpret_cast<Cursor *>(cursor);
        // A value that is not a pointer of this type gives null, and eof() then ends the scan
        // before a row is read.
        c->rows = count > 0
            ? static_cast<const Rows *>(sqlite3_value_pointer(arguments[0], FeedRowsType))
            : nullptr;
        c->row = 0;
        return SQLITE_OK;
    }
    static int next(sqlite3_vtab_cursor *cursor)
    {
        ++reinterpret_cast<Cursor *>(cursor)->row;
        return SQLITE_OK;
    }
    static int eof(sqlite3_vtab_cursor *cursor)
    {
        const auto *c = reinterpret_cast<Cursor *>(cursor);
        return !c->rows || c->row >= c->rows->count;
    }
    static int column(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int column)
    {
        const auto *c = reinterpret_cast<Cursor *>(cursor);
        // The declared table is wider than most real ones could need; columns beyond the fields of
        // the fed rows are null.
        if (column >= c->rows->fields) {
            sqlite3_result_null(context);
            return SQLITE_OK;
        }
        const Value &v = c->rows->values[size_t(c->row) * size_t(c->rows->fields) + size_t(column)];
        switch (v.Type) {
        case Value::Integer:
            sqlite3_result_int64(context, v.Int);
            break;
        case Value::Real:
            sqlite3_result_double(context, v.Dbl);
            break;
        case Value::Text:
            // The buffer outlives the statement's step.
            sqlite3_result_text16(context, v.Str.utf16(), int(v.Str.size() * 2), SQLITE_STATIC);
            break;
        case Value::Null:
            sqlite3_result_null(context);
            break;
        }
        return SQLITE_OK;
    }
    static int rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *id)
    {
        *id = reinterpret_cast<Cursor *>(cursor)->row;
        return SQLITE_OK;
    }
    static sqlite3_module module()
    {
        // Members left null are features the table does not have: with no xUpdate it can only be
        // read. SQLite keeps the address of the module, which is why addFeedModule() holds it in a
        // static.
        sqlite3_module m {};
        m.xConnect = connect;
        m.xBestIndex = bestIndex;
        m.xDisconnect = disconnect;
        m.xOpen = open;
        m.xClose = close;
        m.xFilter = filter;
        m.xNext = next;
        m.xEof = eof;
        m.xColumn = column;
        m.xRowid = rowid;
        return m;
    }
};

bool TDbBulkInsert::addFeedModule(sqlite3 *handle)
{
    // Without xCreate the table exists only by its name, as a table-valued function.
    static const sqlite3_module module = Feed::module();
    return sqlite3_create_module_v2(handle, FeedModule, &module, nullptr, nullptr) == SQLITE_OK;
}

QByteArray TDbBulkInsert::fedSql(bool withId) const
{
    const int idField = table.Def().IdField();
    QStringList names;
    QStringList columns;
    for (int i = 0; i < fields; ++i) {
        // The columns keep the field numbers when the id is left out. With the id as field 0 of
        // three, the statement selects c1 and c2, so the same buffer serves both forms.
        if (!withId && i == idField) continue;
        columns.append(QStringLiteral("c%1").arg(i));
        names.append(table.Def().Fields[i].Name);
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4(?1)")
        .arg(quoted(table.TableName()), quotedList(names), columns.join(QLatin1Char(',')),
            QLatin1String(FeedModule))
        .toUtf8();
}

bool TDbBulkInsert::prepareFed()
{
    if (fed) return true;
    // A failed prepare is remembered, so it is not tried again for every block; store() then binds
    // the values instead.
    if (noFeed || fields > FeedColumns) return false;
    const QByteArray sql = fedSql(true);
    noFeed
        = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &fed, nullptr) != SQLITE_OK;
    if (noFeed) fed = nullptr;
    return !noFeed;
}

// SQLite gives the next row the id after the greatest of the table and of its sequence. It is
// read again before every set of rows: the table may have been written between two sets.
bool TDbBulkInsert::prepareFedNext()
{
    nextId = 0;
    if (noFedNext || table.Def().IdField() < 0) return false;
    if (!fedNext) {
        // With 40 as the greatest id in the table and 55 in the sequence, the next row gets 56.
        // Taking the table alone would go wrong once its last rows had been deleted.
        const QByteArray greatestSql
            = QStringLiteral("SELECT max((SELECT ifnull(max(rowid), 0) FROM %1), "
                             "(SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE name=?1))")
                  .arg(quoted(table.TableName()))
                  .toUtf8();
        const QByteArray sql = fedSql(false);
        // The chain prepares both statements and binds the name, which stays bound as the
        // statement is only reset later. If any of it fails, all rows go in with their ids given.
        noFedNext = sqlite3_prepare_v2(handle, greatestSql.constData(), int(greatestSql.size()),
                        &greatest, nullptr)
                != SQLITE_OK
            || sqlite3_bind_text(
                   greatest, 1, tableName.constData(), int(tableName.size()), SQLITE_STATIC)
                != SQLITE_OK
            || sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &fedNext, nullptr)
                != SQLITE_OK;
        if (noFedNext) return false;
    }
    if (sqlite3_step(greatest) == SQLITE_ROW) nextId = sqlite3_column_int64(greatest, 0) + 1;
    sqlite3_reset(greatest);
    // 0 stands for unknown, and followsOn() then answers false for every row.
    if (nextId <= 0) nextId = 0;
    return nextId > 0;
}

bool TDbBulkInsert::storeFed(sqlite3_stmt *statement, const Value *first, int count)
{
    // The description may live on the stack: one step of an INSERT runs to its end, so SQLite is
    // through with the rows before this returns, and the pointer is cleared from the statement.
    const Feed::Rows rows {first, fields, count};
    sqlite3_bind_pointer(statement, 1, const_cast<Feed::Rows *>(&rows), FeedRowsType, nullptr);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    lastError = errorOf(handle, rc);
    failed = true;
    return false;
}

// A row with its id given is sought in the table before it goes in; a row left to take the next
// id is appended at once, which stores a load of millions of rows about a fifth faster. Runs of
// rows whose ids follow on go in without them, the others with them.
void TDbBulkInsert::storeFedRuns(const std::vector<Value> &rowValues, int count)
{
    const int idField = table.Def().IdField();
    // Without an id field this leaves nextId at 0, so idOf() is never reached and the whole set
    // goes in as one run.
    prepareFedNext();
    const auto idOf = [&](int row) -> const Value & {
        return rowValues[size_t(row) * size_t(fields) + size_t(idField)];
    };
    // The id SQLite gives next once a row with this id is in; 0 where it cannot be told.
    const auto idAfter = [&](const Value &id) -> int64_t {
        // An id below the expected one does not move it: with 14 expected, a row 9 leaves 14, a
        // row 20 makes it 21.
        if (id.Type == Value::Integer) return std::max<int64_t>(nextId, id.Int + 1);
        // A null id lets SQLite choose, and it takes the expected one.
        if (id.Type == Value::Null) return nextId + 1;
        return 0;
    };
    const auto followsOn = [&](int row) {
        return nextId > 0 && idOf(row).Type == Value::Integer && idOf(row).Int == nextId;
    };
    int from = 0;
    // With 11 expected and the ids 11, 12, 13, 20, 21, 22 the first run is 11 to 13, stored
    // without ids. Then 14 is expected, so 20 begins a run with ids; it raises the expected id to
    // 21, which 21 meets, so that run ends after one row and 21 and 22 go in without ids again.
    while (from < count && !failed) {
        const bool next = followsOn(from);
        int to = from;
        for (; to < count && followsOn(to) == next; ++to) {
            // Has to follow the test of the same row in the loop's condition, as the next test
            // compares with the id expected after this row.
            if (nextId > 0) nextId = idAfter(idOf(to));
        }
        if (!storeFed(
                next ? fedNext : fed, rowValues.data() + size_t(from) * size_t(fields), to - from))
            return;
        // The ids SQLite gave are the rows' own, or the load fails before anything is kept.
        if (next && sqlite3_last_insert_rowid(handle) != nextId - 1) {
            lastError = {TDbErrorKind::Other, SQLITE_INTERNAL,
                QStringLiteral("rows were stored under ids other than their own")};
            failed = true;
            return;
        }
        from = to;
    }
}

bool TDbBulkInsert::RaiseSequence(int64_t value)
{
    if (!handle || failed) return false;
    // Both statements use ?1 for the value and ?2 for the name, whatever their order in the text,
    // so one binding serves them.
    const auto run = [&](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        const bool done = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_bind_int64(statement, 1, value) == SQLITE_OK
            && sqlite3_bind_text(
                   statement, 2, tableName.constData(), int(tableName.size()), SQLITE_STATIC)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_DONE;
        if (!done) lastError = errorOf(handle, sqlite3_extended_errcode(handle));
        sqlite3_finalize(statement);
        return done;
    };
    // The max keeps the sequence from going back when it is already beyond the value.
    if (!run("UPDATE sqlite_sequence SET seq=max(seq, ?1) WHERE name=?2")) return false;
    if (sqlite3_changes(handle) > 0) return true;
    return run("INSERT INTO sqlite_sequence (name, seq) VALUES (?2, ?1)");
}

bool TDbBulkInsert::prepare(int count, sqlite3_stmt *&statement)
{
    // The reference is to block or single, so each is prepared at its first use and then serves
    // the whole load.
    if (statement) return true;
    QStringList names;
    for (const TDbFieldDef &f : table.Def().Fields)
        names.append(f.Name);
    // Two rows of three fields give VALUES (?,?,?),(?,?,?), and store() numbers the parameters
    // straight through.
    const QString one = QLatin1Char('(') + placeholders(names.size()) + QLatin1Char(')');
    QStringList tuples;
    for (int i = 0; i < count; ++i)
        tuples.append(one);
    const QByteArray sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
              .arg(quoted(table.TableName()), quotedList(names), tuples.join(QLatin1Char(',')))
              .toUtf8();
    const int rc
        = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        lastError = errorOf(handle, rc);
        failed = true;
        return false;
    }
    return true;
}

bool TDbBulkInsert::flush()
{
    const bool stored = store(values, rows);
    // The buffer starts again from its first row, also after a failure.
    rows = 0;
    return stored;
}

// The first `count` rows of `rowValues`, which are left null for the next rows.
bool TDbBulkInsert::store(std::vector<Value> &rowValues, int count)
{
    const bool viaFeed = count > 0 && !failed && prepareFed();
    if (viaFeed) storeFedRuns(rowValues, count);
    // Rows that went through the feed count as done, whether or not they were stored, so the
    // binding loop does not try them a second time.
    int done = viaFeed ? count : 0;
    while (done < count && !failed) {
        // 300 rows with blocks of 128 make two whole blocks and 44 rows stored one at a time. Thus
        // two statements are enough for any number of rows.
        const bool whole = count - done >= perBlock;
        sqlite3_stmt *&statement = whole ? block : single;
        const int n = whole ? perBlock : 1;
        if (!prepare(n, statement)) break;
        int param = 1;
        for (size_t i = size_t(done) * size_t(fields); i < size_t(done + n) * size_t(fields); ++i) {
            const Value &v = rowValues[i];
            switch (v.Type) {
            case Value::Integer:
                sqlite3_bind_int64(statement, param, v.Int);
                break;
            case Value::Real:
                sqlite3_bind_double(statement, param, v.Dbl);
                break;
            case Value::Text:
                // Bound without a copy: the buffer is not changed until the step is over and the
                // bindings are cleared.
                sqlite3_bind_text16(
                    statement, param, v.Str.utf16(), int(v.Str.size() * 2), SQLITE_STATIC);
                break;
            case Value::Null:
                sqlite3_bind_null(statement, param);
                break;
            }
            ++param;
        }
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE) {
            lastError = errorOf(handle, rc);
            failed = true;
            break;
        }
        done += n;
    }
    // A field the caller does not set in a later row is therefore stored as null and not with the
    // value of the row that lay there before. This happens after a failure too.
    for (size_t i = 0; i < size_t(count) * size_t(fields); ++i)
        rowValues[i].Type = Value::Null;
    return !failed;
}

bool TDbBulkInsert::Finish()
{
    // After this the writer has stored what it was given and no longer uses the connection, so the
    // last, partly filled buffer can be stored on the calling thread.
    stopWriter();
    if (!failed && rows > 0) flush();
    table.forgetAhead();
    return !failed;
}

// ---- Index build beside the load

TDbIndexBuild::TDbIndexBuild(TDbTable &t) : TDbIndexBuild(t, nullptr) { }

// Collects the statements on the calling thread and then starts the worker. From then until Wait()
// returns the connection belongs to the worker, and the table must outlive this object.
TDbIndexBuild::TDbIndexBuild(TDbTable &t, std::function<QString(TDbBulkInsert &)> load) : table(t)
{
    sqlite3 *handle = table.database ? table.database->Handle() : nullptr;
    if (!handle) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
        return;
    }
    // Statements of this object would hold the connection the worker builds on.
    table.queries->clear();
    table.finalizeReaders();
    table.forgetAhead();
    QList<QByteArray> unique;
    QList<QByteArray> plain;
    for (const TDbIndexDef &index : table.def.Indexes) {
        if (table.indexIsRowid(index)) continue;
        unique.append(table.createIndexSql(index, index.Unique).toUtf8());
        // The lists run side by side: the empty entry says that the index at this place has no
        // second form to fall back on.
        plain.append(index.Unique ? table.createIndexSql(index, false).toUtf8() : QByteArray());
    }
    // The handle, the statements and the load function are captured by value, as the constructor
    // returns while the worker is still using them.
    worker = std::thread([this, handle, unique, plain, load = std::move(load)]() {
        build(handle, unique, plain, load);
    });
}

TDbIndexBuild::~TDbIndexBuild()
{
    // Destroying a thread that has not been joined would end the program.
    Wait();
}

void TDbIndexBuild::build(sqlite3 *handle, const QList<QByteArray> &unique,
    const QList<QByteArray> &plain, const std::function<QString(TDbBulkInsert &)> &load)
{
    if (load) {
        // The bulk insert ends with this block, so its writer thread has stopped before the index
        // build uses the connection. Its destructor does not store a partly filled buffer: the
        // load function has to call Finish().
        TDbBulkInsert bulk(table, handle, true);
        const QString fault = load(bulk);
        // A fault text from the load ends the work before any index is made.
        if (!fault.isEmpty()) {
            lastError = {TDbErrorKind::Other, SQLITE_ERROR, fault};
            return;
        }
    }
    const SortInBlocks sort(handle);
    for (qsizetype i = 0; i < unique.size(); ++i) {
        int rc = sqlite3_exec(handle, unique[i].constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && DbErrorKind(rc) == TDbErrorKind::Constraint && !plain[i].isEmpty()) {
            // Rows with equal keys: they are kept, the index is made without uniqueness.
            rc = sqlite3_exec(handle, plain[i].constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) nonUnique = true;
        }
        if (rc != SQLITE_OK) {
            lastError = errorOf(handle, sqlite3_extended_errcode(handle));
            return;
        }
    }
}

bool TDbIndexBuild::Wait()
{
    // May be called again: once joined, the thread is skipped and the same result comes back. The
    // error and the non-unique flag are the worker's until then.
    if (worker.joinable()) worker.join();
    return lastError.Kind == TDbErrorKind::None;
}

// ---- Bulk reader

TDbBulkReader::TDbBulkReader(TDbTable &table)
{
    QStringList names;
    for (const TDbFieldDef &f : table.Def().Fields)
        names.append(f.Name);
    handle = table.Database() ? table.Database()->Handle() : nullptr;
    const int idField = table.Def().IdField();
    // The rows come in the order of their ids, so a table without an id field cannot be read this
    // way.
    if (!handle || idField < 0) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE, QStringLiteral("database not open")};
        return;
    }
    const QString order = quoted(table.Def().Fields[idField].Name);
    prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(quotedList(names), quoted(table.TableName()), order)
                .toUtf8());
    passSql = passStatement(table.TableName(), names, order);
}

TDbBulkReader::TDbBulkReader(TDbTable &table, const QStringList &fields, const QString &equalField,
    qint64 value, const QStringList &orderFields)
    : TDbBulkReader(table, fields,
        equalField.isEmpty() ? QList<std::pair<QString, qint64>>()
                             : QList<std::pair<QString, qint64>> {{equalField, value}},
        orderFields)
{
}

TDbBulkReader::TDbBulkReader(TDbTable &table, const QStringList &fields,
    const QList<std::pair<QString, qint64>> &equal, const QStringList &orderFields)
{
    handle = table.Database() ? table.Database()->Handle() : nullptr;
    const int idField = table.Def().IdField();
    // The names come from the program, but a name that is not the table's would make another
    // statement: it fails here instead.
    const auto known = [&](const QString &name) { return table.Def().FieldIndex(name) >= 0; };
    const bool namesKnown = std::all_of(fields.begin(), fields.end(), known)
        && std::all_of(orderFields.begin(), orderFields.end(), known)
        && std::all_of(equal.begin(), equal.end(), [&](const auto &e) { return known(e.first); });
    // With no statement made, Step() answers false at once and the reader counts as failed.
    if (!handle || idField < 0 || fields.isEmpty() || !namesKnown) {
        lastError = {TDbErrorKind::Other, SQLITE_MISUSE,
            handle ? QStringLiteral("unknown field") : QStringLiteral("database not open")};
        return;
    }
    QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(quotedList(fields), quoted(table.TableName()));
    QStringList terms;
    for (const auto &e : equal)
        terms.append(quoted(e.first) + QStringLiteral(" = ?"));
    if (!terms.isEmpty()) sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    const QString order = orderFields.isEmpty() ? quoted(table.Def().Fields[idField].Name)
                                                : quotedList(orderFields);
    sql += QStringLiteral(" ORDER BY %1").arg(order);
    prepare(sql.toUtf8());
    // Only a read without conditions gets a pass: its single parameter is the reader itself, and
    // the values of the conditions are bound to the other statement alone.
    if (equal.isEmpty()) passSql = passStatement(table.TableName(), fields, order);
    // The number of conditions equals the number of question marks in the WHERE, in the same
    // order; the values stay bound for the reader's life.
    for (int i = 0; statement && i < int(equal.size()); ++i)
        sqlite3_bind_int64(statement, i + 1, equal[i].second);
}

TDbBulkReader::TDbBulkReader(sqlite3 *handle, const QString &tableName, const QString &idField,
    const QStringList &fields, qint64 first, qint64 last)
    : handle(handle)
{
    const QString id = quoted(idField);
    // Both ends belong to the range, so neighbouring ranges must not share an id.
    const QString range = QStringLiteral("%1 BETWEEN %2 AND %3")
                              .arg(id, QString::number(first), QString::number(last));
    prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                .arg(quotedList(fields), quoted(tableName), range, id)
                .toUtf8());
    passSql = passStatement(tableName, fields, id, range);
}

bool TDbBulkReader::ForEachRowInParts(TDbTable &table, const QStringList &fields, int parts,
    const std::function<bool(int part, const TDbBulkReader &reader)> &row)
{
    const std::unique_ptr<TDbRangeReads> reads = TDbRangeReads::Open(table, fields, parts);
    // When the ranges cannot be opened the answer is false and the callback has not been called.
    return reads && reads->ForEachRow(row);
}

std::unique_ptr<TDbRangeReads> TDbRangeReads::Open(
    TDbTable &table, const QStringList &fields, int parts)
{
    TDbDatabase *db = table.Database();
    const int idField = table.Def().IdField();
    const auto known = [&](const QString &name) { return table.Def().FieldIndex(name) >= 0; };
    // A file shared with other programs could change between the ranges' reads, and one in a
    // transaction holds what no other connection sees.
    if (parts < 2 || !db || !db->IsOpen() || db->Shared() || db->InTransaction() || idField < 0
        || fields.isEmpty() || !std::all_of(fields.begin(), fields.end(), known))
        return nullptr;
    std::unique_ptr<TDbRangeReads> reads(new TDbRangeReads);
    reads->tableName = table.TableName();
    reads->idName = table.Def().Fields[idField].Name;
    reads->fields = fields;
    {
        sqlite3_stmt *span = nullptr;
        // Apart, each is one step down the table's tree; together they would read every row.
        const QByteArray sql
            = QStringLiteral("SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)")
                  .arg(quoted(reads->idName), quoted(reads->tableName))
                  .toUtf8();
        if (sqlite3_prepare_v2(db->Handle(), sql.constData(), int(sql.size()), &span, nullptr)
            != SQLITE_OK)
            return nullptr;
        const bool read = sqlite3_step(span) == SQLITE_ROW;
        // The minimum of an empty table is null. That is no failure: the object comes back without
        // connections, and its ForEachRow() answers true at once.
        reads->empty = !read || sqlite3_column_type(span, 0) == SQLITE_NULL;
        if (!reads->empty) {
            reads->low = sqlite3_column_int64(span, 0);
            reads->high = sqlite3_column_int64(span, 1);
        }
        // Finalized before either return, so the table's connection keeps no read open.
        sqlite3_finalize(span);
        if (!read) return nullptr;
        if (reads->empty) return reads;
    }

    // Each range's connection takes its read lock here, before any row is handed over: a file
    // locked for a write (the table's connection keeps its lock after writing) is refused at
    // once instead of waited for.
    const QByteArray file = db->FileName().toUtf8();
    const auto exec = [](sqlite3 *h, const char *sql) {
        return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    for (int part = 0; part < parts; ++part) {
        sqlite3 *h = nullptr;
        const int rc = sqlite3_open_v2(
            file.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite usually gives a handle even when opening fails. Stored first, it is closed by the
        // destructor on the early returns below.
        if (h) reads->handles.push_back(h);
        if (rc != SQLITE_OK) return nullptr;
        // As the table's own connection: nothing in the file runs code of its own.
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // BEGIN alone locks nothing; the small read of sqlite_master takes the shared lock, which
        // the open transaction then holds until the destructor. So all ranges see the same state
        // of the file.
        if (!TDbBulkReader::addRowFunction(h) || !exec(h, "PRAGMA trusted_schema=OFF")
            || !exec(h, "BEGIN") || !exec(h, "SELECT count(*) FROM sqlite_master"))
            return nullptr;
    }
    return reads;
}

TDbRangeReads::~TDbRangeReads()
{
    for (sqlite3 *h : handles) {
        // Ends the read transaction and with it the lock taken in Open(), so writers can go on
        // once this object is gone.
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(h);
    }
}

bool TDbRangeReads::ForEachRow(
    const std::function<bool(int part, const TDbBulkReader &reader)> &row)
{
    if (empty) return true;
    const int parts = int(handles.size());
    // Ids 1 to 100 in 4 parts give 99 / 4 + 1 = 25, so the ranges are 1 to 25, 26 to 50, 51 to 75
    // and 76 to 100. The ranges divide the ids and not the rows, so gaps make the parts uneven.
    const qint64 span = (high - low) / parts + 1;
    // Bytes and not a vector of bool, whose elements share bytes: the threads would then write
    // into the same one.
    std::vector<char> failed(size_t(parts), 0);
    RunSideBySide(parts, [&](int part) {
        const qint64 first = low + part * span;
        // The last part stops at the greatest id. With few ids it may begin beyond that: ids 1 to
        // 5 in 4 parts start the last one at 7, and BETWEEN 7 AND 5 finds nothing.
        const qint64 last = part == parts - 1 ? high : first + span - 1;
        TDbBulkReader reader(handles[size_t(part)], tableName, idName, fields, first, last);
        // The callback runs on several threads at once and must allow for that. A false from it
        // ends its own part only and is not a failure.
        failed[size_t(part)] = !reader.ForEachRow([&] { return row(part, reader); });
    });
    return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

void TDbBulkReader::prepare(const QByteArray &sql)
{
    const int rc
        = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        lastError = errorOf(handle, rc);
        statement = nullptr;
    }
}

TDbBulkReader::~TDbBulkReader()
{
    if (statement) sqlite3_finalize(statement);
}

bool TDbBulkReader::Step()
{
    if (!statement) return false;
    // Only the first step may be repeated while the file is locked: after it rows may have been
    // given out.
    const bool first = !started;
    const int rc = stepWaitingForLock(statement, [first] { return first; });
    started = true;
    if (rc == SQLITE_ROW) return true;
    // False means the end as well as an error, so a caller that steps by itself has to ask
    // Failed() afterwards.
    if (rc != SQLITE_DONE) lastError = errorOf(handle, rc);
    return false;
}

bool TDbBulkReader::addRowFunction(sqlite3 *handle)
{
    // Only statements of the program call it: never a view or a trigger of a file.
    return sqlite3_create_function_v2(handle, RowFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
               nullptr, &TDbBulkReader::passRow, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

// The reader comes as a pointer value, which only a statement of the program can make.
void TDbBulkReader::passRow(sqlite3_context *context, int count, sqlite3_value **values)
{
    auto *reader = count > 0
        ? static_cast<TDbBulkReader *>(sqlite3_value_pointer(values[0], RowReaderType))
        : nullptr;
    // A statement that brings no pointer of the right type, or a call outside ForEachRow(), ends
    // with an error instead of reading through null.
    if (!reader || !reader->rowTaker) {
        sqlite3_result_error(context, "no reader takes the row", -1);
        return;
    }
    // Moves past the reader's own pointer, so that field 0 is the first field in the list, as it
    // is when stepping.
    reader->rowValues = values + 1;
    // Set before the callback runs: from this moment the pass must not be started again for a
    // locked file.
    reader->passTook = true;
    bool goOn = false;
    // An exception must not travel through SQLite's C code. It is kept here, and ForEachRow()
    // throws it once the statement has been finalized.
    try {
        goOn = (*reader->rowTaker)();
    } catch (...) {
        reader->rowFault = std::current_exception();
    }
    // SQLite owns the values and they are valid only during this call; null sends the field
    // getters back to the stepping statement.
    reader->rowValues = nullptr;
    if (goOn) {
        sqlite3_result_int(context, 0);
        return;
    }
    // A function can end its statement only by an error, so this flag marks the end as wanted. It
    // is set for an exception too.
    reader->passStopped = true;
    sqlite3_result_error(context, "the read ends", -1);
}

// Null when the pass cannot be made or would not hand the rows over in the reader's order.
sqlite3_stmt *TDbBulkReader::preparePass()
{
    if (passSql.isEmpty() || !handle) return nullptr;
    sqlite3_stmt *plan = nullptr;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + passSql;
    if (sqlite3_prepare_v2(handle, explain.constData(), int(explain.size()), &plan, nullptr)
        != SQLITE_OK)
        return nullptr;
    // A sort would call the row function in the table's order, not the order asked for.
    bool sorted = false;
    while (!sorted && sqlite3_step(plan) == SQLITE_ROW) {
        // Column 3 of the plan holds the description of the step, where SQLite names the temporary
        // tree it sorts with.
        const auto *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan, 3));
        sorted = detail && std::strstr(detail, "TEMP B-TREE");
    }
    sqlite3_finalize(plan);
    // ForEachRow() then steps through the ordinary statement, which sorts before it gives out
    // rows.
    if (sorted) return nullptr;
    sqlite3_stmt *pass = nullptr;
    if (sqlite3_prepare_v2(handle, passSql.constData(), int(passSql.size()), &pass, nullptr)
        != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(pass, 1, this, RowReaderType, nullptr);
    return pass;
}

bool TDbBulkReader::ForEachRow(const std::function<bool()> &row)
{
    // A reader that has already been stepped goes on stepping, as a pass would begin again at the
    // first row.
    sqlite3_stmt *pass = statement && !started ? preparePass() : nullptr;
    if (!pass) {
        while (Step()) {
            if (!row()) break;
        }
        return !Failed();
    }
    started = true;
    // Points to the caller's function for the length of the pass only and is cleared right after
    // it, as the function may be a temporary.
    rowTaker = &row;
    passStopped = false;
    passTook = false;
    rowFault = nullptr;
    // Normally one step does the whole read: no row comes back, as the function answers 0 for
    // each.
    const int rc = stepWaitingForLock(pass, [this] { return !passTook; });
    rowTaker = nullptr;
    // An end the callback asked for leaves no error, so stopping early still gives true.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW && !passStopped) lastError = errorOf(handle, rc);
    sqlite3_finalize(pass);
    // The exchange empties the member, so the reader keeps no hold on an exception it has passed
    // on.
    if (rowFault) std::rethrow_exception(std::exchange(rowFault, nullptr));
    return !Failed();
}

qint64 TDbBulkReader::Integer(int field) const
{
    // The same getters serve both ways of reading: the function's arguments during a pass, the
    // statement's columns when stepping. The number counts within the fields the reader was made
    // with, not within the table.
    if (rowValues) return sqlite3_value_int64(rowValues[field]);
    return sqlite3_column_int64(statement, field);
}

double TDbBulkReader::Real(int field) const
{
    if (rowValues) return sqlite3_value_double(rowValues[field]);
    return sqlite3_column_double(statement, field);
}

QString TDbBulkReader::Text(int field) const
{
    const void *text = rowValues ? sqlite3_value_text16(rowValues[field])
                                 : sqlite3_column_text16(statement, field);
    // A stored null gives a null string, which callers can tell from an empty text.
    if (!text) return QString();
    // The length is asked after the text: the conversion to UTF-16 may change it.
    const int bytes = rowValues ? sqlite3_value_bytes16(rowValues[field])
                                : sqlite3_column_bytes16(statement, field);
    return QString(static_cast<const QChar *>(text), bytes / 2);
}
