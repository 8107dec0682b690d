// Rewriting a row of a table file (a real SQLite file in a temporary folder): whatever part of
// the row changes, and whether the file is the program's alone or shared, the row stored is the
// row posted, and a write the file refuses is reported once. A bulk insert stores every value as
// given; a bulk reader hands every row over in the order asked for, row by row or in one pass,
// or in ranges side by side.
#include "platform/TableEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TDbTableDef cardDef()
{
    return {QStringLiteral("CARD"),
        {{QStringLiteral("Id"), TDbFieldType::AutoInc, 0},
            {QStringLiteral("Stage"), TDbFieldType::Short, 0},
            {QStringLiteral("Card"), TDbFieldType::Long, 0},
            {QStringLiteral("Time"), TDbFieldType::Number, 0},
            {QStringLiteral("Name"), TDbFieldType::Text, 20}},
        {{QString(), {QStringLiteral("Stage"), QStringLiteral("Card")}, true, false},
            {QStringLiteral("Id"), {QStringLiteral("Id")}, false, true},
            {QStringLiteral("Name"), {QStringLiteral("Name")}, false, true}}};
}

using Row = QVariantList;

} // namespace

class TestTableEngine : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TDbDatabase> db;
    std::unique_ptr<TDbTable> table;

    void open(bool shared)
    {
        db = std::make_unique<TDbDatabase>();
        QVERIFY(db->Open(dir.filePath(QStringLiteral("card.db")), shared));
        table = std::make_unique<TDbTable>(cardDef());
        table->SetDatabase(db.get());
        QVERIFY(table->CreateTable());
        QVERIFY(table->Open());
    }
    // The file opened anew: its connection has not written since, so it holds no write lock.
    void reopen()
    {
        const QString name = db->FileName();
        table.reset();
        db = std::make_unique<TDbDatabase>();
        QVERIFY(db->Open(name, false));
        table = std::make_unique<TDbTable>(cardDef());
        table->SetDatabase(db.get());
        QVERIFY(table->Open());
    }
    // The row with the id as the file holds it, read by a connection of its own.
    Row stored(int64_t id)
    {
        TDbTable reader(cardDef());
        reader.SetDatabase(db.get());
        if (!reader.Open() || !reader.FindId(id)) return {};
        return reader.Row();
    }

private Q_SLOTS:
    void cleanup()
    {
        table.reset();
        db.reset();
    }

    void postStoresTheRowPosted_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<Row>("posted");
        QTest::addColumn<Row>("expected");
        const Row same {0, 1, 100, 12.5, QStringLiteral("Anna")};
        for (const bool shared : {false, true}) {
            for (const bool inTransaction : {false, true}) {
                const QByteArray mode = QByteArray(shared ? "shared" : "alone")
                    + (inTransaction ? ", in a transaction" : "");
                QTest::newRow(mode + ": nothing changes")
                    << shared << inTransaction << same << Row {1, 1, 100, 12.5, "Anna"};
                QTest::newRow(mode + ": a time")
                    << shared << inTransaction << Row {0, 1, 100, 13.25, QStringLiteral("Anna")}
                    << Row {1, 1, 100, 13.25, "Anna"};
                QTest::newRow(mode + ": the key and the name")
                    << shared << inTransaction << Row {0, 2, 7, 12.5, QStringLiteral("Bea")}
                    << Row {1, 2, 7, 12.5, "Bea"};
                QTest::newRow(mode + ": an empty name")
                    << shared << inTransaction << Row {0, 1, 100, 12.5, QString(QLatin1String(""))}
                    << Row {1, 1, 100, 12.5, QString(QLatin1String(""))};
                QTest::newRow(mode + ": no name")
                    << shared << inTransaction << Row {0, 1, 100, 12.5, QVariant()}
                    << Row {1, 1, 100, 12.5, QVariant()};
                QTest::newRow(mode + ": a whole time in a number field")
                    << shared << inTransaction << Row {0, 1, 100, 12.0, QStringLiteral("Anna")}
                    << Row {1, 1, 100, 12.0, "Anna"};
            }
        }
    }
    void postStoresTheRowPosted()
    {
        QFETCH(bool, shared);
        QFETCH(bool, inTransaction);
        QFETCH(Row, posted);
        QFETCH(Row, expected);
        open(shared);
        int64_t id = 0;
        QVERIFY(table->Append({0, 1, 100, 12.5, QStringLiteral("Anna")}, id));
        QVERIFY(table->Append({0, 1, 101, 14.0, QString(QLatin1String(""))}, id));
        QVERIFY(table->FindId(1));
        if (inTransaction) QVERIFY(db->Begin());
        QVERIFY(table->Post(posted));
        if (inTransaction) QVERIFY(db->Commit());
        // The row as posted, its id kept, in the cursor and in the file; the other row as it was.
        const auto typed = [](Row row) {
            for (QVariant &v : row) {
                if (v.typeId() == QMetaType::Int) v = QVariant(qlonglong(v.toInt()));
            }
            return row;
        };
        QCOMPARE(stored(1), typed(expected));
        QCOMPARE(table->Row(), typed(expected));
        QCOMPARE(stored(2), typed(Row {2, 1, 101, 14.0, QString(QLatin1String(""))}));
        // The changed row is found by its new key and its old key is free.
        QVERIFY(table->FindKey({expected[1], expected[2]}));
        QCOMPARE(table->CurrentId(), int64_t(1));
        // A null text over an empty one is a change: the field becomes null.
        QVERIFY(table->FindId(2));
        QVERIFY(table->Post({0, 1, 101, 14.0, QString()}));
        QCOMPARE(stored(2), typed(Row {2, 1, 101, 14.0, QVariant()}));
    }

    // A post that breaks the unique key is refused once, through the edit-error handler, and
    // the row stays as it was.
    void refusedPostIsReportedOnce_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("alone") << false;
        QTest::newRow("shared") << true;
    }
    void refusedPostIsReportedOnce()
    {
        QFETCH(bool, shared);
        open(shared);
        int64_t id = 0;
        QVERIFY(table->Append({0, 1, 100, 12.5, QStringLiteral("Anna")}, id));
        QVERIFY(table->Append({0, 1, 101, 14.0, QStringLiteral("Bea")}, id));
        int reports = 0;
        table->OnEditError = [&reports](TDbTable &, const TDbError &error) {
            if (error.Kind == TDbErrorKind::Constraint) ++reports;
            return TDbEditAction::Fail;
        };
        QVERIFY(table->FindId(2));
        QVERIFY(!table->Post({0, 1, 100, 14.0, QStringLiteral("Bea")}));
        QCOMPARE(reports, 1);
        QCOMPARE(table->LastError().Kind, TDbErrorKind::Constraint);
        QCOMPARE(stored(2), (Row {qlonglong(2), qlonglong(1), qlonglong(101), 14.0, "Bea"}));
    }

    // Rows over several statements' worth, each kind of value (a null text apart from an empty
    // one, text beyond Latin-1), land as given with their ids; a row that breaks the unique key
    // fails the insert, and the rows before it stay within the caller's transaction.
    void bulkInsertStoresEveryValue()
    {
        open(false);
        QVERIFY(db->Begin());
        {
            TDbBulkInsert bulk(*table);
            for (int n = 1; n <= 300; ++n) {
                bulk.SetInteger(0, n * 2);
                bulk.SetInteger(1, n % 3);
                bulk.SetInteger(2, n);
                if (n % 5 != 0) bulk.SetReal(3, n + 0.25);
                if (n % 4 == 1) bulk.SetText(4, QStringLiteral("Žofie %1").arg(n));
                if (n % 4 == 2) bulk.SetText(4, QString(QLatin1String("")));
                QVERIFY(bulk.EndRow());
            }
            QVERIFY(bulk.Finish());
        }
        QVERIFY(db->Commit());
        QCOMPARE(table->RecordCount(), int64_t(300));
        QCOMPARE(stored(2), (Row {qlonglong(2), qlonglong(1), qlonglong(1), 1.25, "Žofie 1"}));
        QCOMPARE(stored(4), (Row {qlonglong(4), qlonglong(2), qlonglong(2), 2.25, ""}));
        QCOMPARE(
            stored(10), (Row {qlonglong(10), qlonglong(2), qlonglong(5), QVariant(), "Žofie 5"}));
        QCOMPARE(stored(600),
            (Row {qlonglong(600), qlonglong(0), qlonglong(300), QVariant(), QVariant()}));
        QVERIFY(stored(3).isEmpty());

        QVERIFY(db->Begin());
        TDbBulkInsert clash(*table);
        clash.SetInteger(0, 1001);
        clash.SetInteger(1, 1);
        clash.SetInteger(2, 1);
        QVERIFY(clash.EndRow());
        QVERIFY(!clash.Finish());
        QCOMPARE(clash.LastError().Kind, TDbErrorKind::Constraint);
        db->Rollback();
        QCOMPARE(table->RecordCount(), int64_t(300));
    }

    // Rows whose ids follow on are appended without their ids, the others go in with them:
    // whatever the order, the gaps, the rows already there or the sequence, every row is
    // stored under its own id, a row without one under the id SQLite gives next, and the
    // sequence is raised, never lowered.
    void bulkInsertKeepsEveryId_data()
    {
        QTest::addColumn<QList<qlonglong>>("ids"); // 0: no id given
        QTest::addColumn<qlonglong>("sequence"); // before; -1: a row with id 5 is there too
        QTest::addColumn<QList<qlonglong>>("stored");
        QList<qlonglong> run;
        for (qlonglong id = 1; id <= 1000; ++id)
            run.append(id);
        QTest::newRow("ids run on") << run << qlonglong(0) << run;
        const QList<qlonglong> gaps {1, 2, 3, 10, 11, 12, 5, 4, 13, 30, 31, 6};
        QTest::newRow("gaps, and ids below the last") << gaps << qlonglong(0) << gaps;
        QTest::newRow("rows without ids") << QList<qlonglong> {1, 2, 0, 0, 10, 0, 5} << qlonglong(0)
                                          << QList<qlonglong> {1, 2, 3, 4, 10, 11, 5};
        QTest::newRow("a sequence above the ids") << QList<qlonglong> {
            1, 2, 21, 22, 0, 3} << qlonglong(20) << QList<qlonglong> {1, 2, 21, 22, 23, 3};
        QTest::newRow("a row there already") << QList<qlonglong> {6, 7, 0, 3, 9} << qlonglong(-1)
                                             << QList<qlonglong> {6, 7, 8, 3, 9};
    }
    void bulkInsertKeepsEveryId()
    {
        QFETCH(QList<qlonglong>, ids);
        QFETCH(qlonglong, sequence);
        QFETCH(QList<qlonglong>, stored);
        open(false);
        if (sequence < 0)
            QVERIFY(
                db->Exec(QStringLiteral("INSERT INTO CARD (Id, Stage, Card) VALUES (5, 9, 5)")));
        else
            QVERIFY(table->SetSequence(sequence));
        QVERIFY(db->Begin());
        {
            TDbBulkInsert bulk(*table);
            for (qsizetype row = 0; row < ids.size(); ++row) {
                if (ids[row] > 0) bulk.SetInteger(0, ids[row]);
                bulk.SetInteger(1, 1);
                bulk.SetInteger(2, row + 1);
                QVERIFY(bulk.EndRow());
            }
            QVERIFY(bulk.Finish());
            QVERIFY(bulk.RaiseSequence(2));
        }
        QVERIFY(db->Commit());
        QList<qlonglong> got;
        QSqlQuery q(db->Connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Id FROM CARD WHERE Stage=1 ORDER BY Card")));
        while (q.next())
            got.append(q.value(0).toLongLong());
        QCOMPARE(got, stored);

        // The sequence stays where the rows took it; raised higher, the next row takes the id
        // after it.
        QVERIFY(db->Begin());
        {
            TDbBulkInsert bulk(*table);
            QVERIFY(bulk.RaiseSequence(5000));
            bulk.SetInteger(1, 2);
            bulk.SetInteger(2, 1);
            QVERIFY(bulk.EndRow());
            QVERIFY(bulk.Finish());
        }
        QVERIFY(db->Commit());
        QVERIFY(q.exec(QStringLiteral("SELECT Id FROM CARD WHERE Stage=2")) && q.next());
        QCOMPARE(q.value(0).toLongLong(), qlonglong(5001));
    }

    // An index build over more keys than one sort block holds (sorted in blocks on other
    // threads and merged): the index holds every row in key order, a key two rows share is
    // found however far apart they lie (the index is then made without uniqueness), and the
    // connection sorts and reads as before once the build has ended.
    void indexBuildOverManyBlocks_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("every key once") << false;
        QTest::newRow("first and last row share a key") << true;
    }
    void indexBuildOverManyBlocks()
    {
        QFETCH(bool, shared);
        open(false);
        QVERIFY(table->DropIndexes());
        const auto pragmas = [&] {
            QStringList values;
            QSqlQuery q(db->Connection());
            for (const char *name : {"cache_size", "mmap_size", "threads"}) {
                if (q.exec(QStringLiteral("PRAGMA ") + QLatin1String(name)) && q.next())
                    values.append(q.value(0).toString());
            }
            return values;
        };
        const QStringList before = pragmas();
        QCOMPARE(before.size(), 3);

        // About three blocks of keys; the first key field repeats as the stage does in punches.
        constexpr int Count = 400000;
        QVERIFY(db->Begin());
        TDbIndexBuild build(*table, [&](TDbBulkInsert &bulk) {
            for (int n = 1; n <= Count; ++n) {
                const int keyOf = shared && n == Count ? 1 : n;
                bulk.SetInteger(0, n);
                bulk.SetInteger(1, keyOf % 5);
                bulk.SetInteger(2, int((int64_t(keyOf) * 7919) % Count) + 1);
                if (n % 1000 == 0) bulk.SetText(4, QStringLiteral("N%1").arg(Count - n));
                if (!bulk.EndRow()) return bulk.LastError().Text;
            }
            return bulk.Finish() ? QString() : bulk.LastError().Text;
        });
        QVERIFY(build.Wait());
        QVERIFY(db->Commit());
        QCOMPARE(build.MadeNonUnique(), shared);
        QCOMPARE(pragmas(), before);
        QCOMPARE(table->RecordCount(), int64_t(Count));

        QSqlQuery q(db->Connection());
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        q.finish();
        QVERIFY(table->Open());
        for (const TDbIndexDef &index : cardDef().Indexes)
            QVERIFY(table->HasIndex(index));
        // Walked by the key index, the rows come in key order.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT Stage, Card FROM CARD INDEXED BY CARD_PK ORDER BY Stage, Card")));
        int rows = 0;
        std::pair<int, int> last {-1, -1};
        bool ordered = true;
        while (q.next()) {
            const std::pair<int, int> key {q.value(0).toInt(), q.value(1).toInt()};
            ordered = ordered && (key > last || (shared && key == last));
            last = key;
            ++rows;
        }
        QVERIFY(ordered);
        QCOMPARE(rows, Count);
    }

    // The table the rows come through takes only rows the program hands it: read without
    // them, or from a view stored in a file, it gives nothing.
    void feedGivesNothingToOutside()
    {
        open(false);
        QVERIFY(!db->Exec(QStringLiteral("SELECT * FROM trelkin_feed")));
        QVERIFY(db->Exec(QStringLiteral(
            "INSERT INTO CARD (Stage, Card) SELECT c0, c1 FROM trelkin_feed(NULL)")));
        QCOMPARE(table->RecordCount(), int64_t(0));
        QVERIFY(db->Exec(QStringLiteral("CREATE VIEW fed AS SELECT c0 FROM trelkin_feed(NULL)")));
        QVERIFY(!db->Exec(QStringLiteral("SELECT * FROM fed")));
    }

    // Whether the reader walks the table in one pass or steps (a filter, an order the table
    // does not keep), the rows come in the order asked for with their values, a null text as
    // empty; a taker that says stop ends the read there, one that throws ends it too, and
    // the table reads whole again afterwards.
    void readerHandsEveryRowOverInOrder_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("equalField");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        const QStringList all {QStringLiteral("Id"), QStringLiteral("Stage"),
            QStringLiteral("Card"), QStringLiteral("Time"), QStringLiteral("Name")};
        QTest::newRow("every row, by id")
            << all << QString() << QStringList()
            << QStringList {"1 1 300 1.5 Cleo", "3 2 100 3.25 ", "4 1 200 -2 Anna", "5 2 50 0 "};
        QTest::newRow("every row, by time: sorted")
            << QStringList {QStringLiteral("Time"), QStringLiteral("Id")} << QString()
            << QStringList {QStringLiteral("Time"), QStringLiteral("Id")}
            << QStringList {"-2 4", "0 5", "1.5 1", "3.25 3"};
        QTest::newRow("every row, by name: its index")
            << QStringList {QStringLiteral("Name"), QStringLiteral("Id")} << QString()
            << QStringList {QStringLiteral("Name"), QStringLiteral("Id")}
            << QStringList {" 5", " 3", "Anna 4", "Cleo 1"};
        QTest::newRow("the rows of a stage, by card")
            << QStringList {QStringLiteral("Card"), QStringLiteral("Id")} << QStringLiteral("Stage")
            << QStringList {QStringLiteral("Stage"), QStringLiteral("Card")}
            << QStringList {"200 4", "300 1"};
    }
    void readerHandsEveryRowOverInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, equalField);
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        open(false);
        int64_t id = 0;
        for (const Row &row : {Row {0, 1, 300, 1.5, "Cleo"}, Row {0, 1, 250, 9.0, "Gone"},
                 Row {0, 2, 100, 3.25, QString(QLatin1String(""))}, Row {0, 1, 200, -2.0, "Anna"},
                 Row {0, 2, 50, 0.0, QVariant()}})
            QVERIFY(table->Append(row, id));
        QVERIFY(table->FindId(2));
        QVERIFY(table->Delete());

        const auto line = [&](const TDbBulkReader &r) {
            QStringList values;
            for (int f = 0; f < fields.size(); ++f) {
                const QString &name = fields[f];
                values << (name == QLatin1String("Time") ? QString::number(r.Real(f))
                        : name == QLatin1String("Name")  ? r.Text(f)
                                                         : QString::number(r.Integer(f)));
            }
            return values.join(QLatin1Char(' '));
        };
        QStringList stepped;
        TDbBulkReader stepping(*table, fields, equalField, 1, order);
        while (stepping.Step())
            stepped << line(stepping);
        QVERIFY(!stepping.Failed());
        QCOMPARE(stepped, expected);

        QStringList passed;
        TDbBulkReader reader(*table, fields, equalField, 1, order);
        QVERIFY(reader.ForEachRow([&] {
            passed << line(reader);
            return true;
        }));
        QCOMPARE(passed, expected);

        QStringList firstTwo;
        TDbBulkReader stopped(*table, fields, equalField, 1, order);
        QVERIFY(stopped.ForEachRow([&] {
            firstTwo << line(stopped);
            return firstTwo.size() < 2;
        }));
        QCOMPARE(firstTwo, expected.mid(0, 2));

        int taken = 0;
        {
            TDbBulkReader throwing(*table, fields, equalField, 1, order);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, throwing.ForEachRow([&]() -> bool {
                ++taken;
                throw std::runtime_error("taker failed");
            }));
        }
        QCOMPARE(taken, 1);
        int64_t added = 0;
        QVERIFY(table->Append({0, 3, 1, 1.0, "After"}, added));
        QCOMPARE(table->RecordCount(), int64_t(5));
    }

    // Read in ranges side by side, every row comes once, with its values, each range's rows in
    // id order and the ranges one after another; whatever the rows and ranges.
    void partsHandEveryRowOnce_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("withGaps"); // every third row deleted
        QTest::newRow("1000 rows in 3 ranges") << 1000 << 3 << false;
        QTest::newRow("1000 rows with gaps in 4 ranges") << 1000 << 4 << true;
        QTest::newRow("5 rows in 8 ranges") << 5 << 8 << false;
        QTest::newRow("1 row in 2 ranges") << 1 << 2 << false;
        QTest::newRow("no rows") << 0 << 4 << false;
    }
    void partsHandEveryRowOnce()
    {
        QFETCH(int, rows);
        QFETCH(int, parts);
        QFETCH(bool, withGaps);
        open(false);
        {
            TDbBulkInsert bulk(*table);
            for (int n = 1; n <= rows; ++n) {
                bulk.SetInteger(0, n);
                bulk.SetInteger(1, 1);
                bulk.SetInteger(2, n);
                bulk.SetReal(3, n / 4.0);
                QVERIFY(bulk.EndRow());
            }
            QVERIFY(bulk.Finish());
        }
        if (withGaps) QVERIFY(db->Exec(QStringLiteral("DELETE FROM CARD WHERE Id % 3 = 0")));
        reopen();

        std::vector<std::vector<std::pair<qint64, double>>> seen(static_cast<size_t>(parts));
        QVERIFY(TDbBulkReader::ForEachRowInParts(*table,
            {QStringLiteral("Id"), QStringLiteral("Card"), QStringLiteral("Time")}, parts,
            [&](int part, const TDbBulkReader &r) {
                if (r.Integer(0) == r.Integer(1))
                    seen[size_t(part)].emplace_back(r.Integer(0), r.Real(2));
                return true;
            }));
        QList<qint64> ids;
        for (const auto &range : seen) {
            for (const auto &[id, time] : range) {
                QCOMPARE(time, id / 4.0);
                ids.append(id);
            }
        }
        QList<qint64> expected;
        for (int n = 1; n <= rows; ++n)
            if (!withGaps || n % 3 != 0) expected.append(n);
        QCOMPARE(ids, expected);
    }

    // Ranges are read only where every connection sees what the table's own sees, and never
    // waited for: a file shared with other programs, a transaction, or the write lock that the
    // connection keeps after writing make the call refuse at once, and the caller reads in one
    // pass. A taker that throws ends the read; the file is free for writes afterwards.
    void partsOnlyWhereEveryConnectionSeesTheSame()
    {
        open(true);
        int64_t id = 0;
        QVERIFY(table->Append({0, 1, 300, 1.5, "Cleo"}, id));
        QVERIFY(table->Append({0, 1, 200, 2.5, "Anna"}, id));
        const QStringList fields {QStringLiteral("Id")};
        const auto none = [](int, const TDbBulkReader &) { return true; };
        QVERIFY(!TDbBulkReader::ForEachRowInParts(*table, fields, 2, none));

        cleanup();
        open(false);
        QVERIFY(table->Append({0, 1, 300, 1.5, "Cleo"}, id));
        QVERIFY(table->Append({0, 1, 200, 2.5, "Anna"}, id));
        QVERIFY(!TDbBulkReader::ForEachRowInParts(*table, fields, 2, none));
        reopen();
        QVERIFY(!TDbBulkReader::ForEachRowInParts(*table, fields, 1, none));
        QVERIFY(!TDbBulkReader::ForEachRowInParts(
            *table, {QStringLiteral("Id\" FROM CARD; --")}, 2, none));
        QVERIFY(db->Begin());
        QVERIFY(!TDbBulkReader::ForEachRowInParts(*table, fields, 2, none));
        db->Rollback();

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            TDbBulkReader::ForEachRowInParts(
                *table, fields, 2, [](int part, const TDbBulkReader &) -> bool {
                    if (part == 1) throw std::runtime_error("taker failed");
                    return true;
                }));
        int taken = 0;
        QVERIFY(
            TDbBulkReader::ForEachRowInParts(*table, fields, 2, [&](int, const TDbBulkReader &) {
                ++taken;
                return true;
            }));
        QCOMPARE(taken, 2);
        QVERIFY(table->Append({0, 2, 100, 3.5, "After"}, id));
        QCOMPARE(table->RecordCount(), int64_t(3));
    }

    // The pass's row function takes only a reader the program hands it: called from a
    // statement without one, or from a view stored in a file, it refuses and nothing runs.
    void rowFunctionRefusesCallsFromOutside()
    {
        open(false);
        int64_t id = 0;
        QVERIFY(table->Append({0, 1, 300, 1.5, "Cleo"}, id));
        QVERIFY(!db->Exec(QStringLiteral("SELECT trelkin_pass_row(1, 2)")));
        QVERIFY(!db->Exec(QStringLiteral("SELECT trelkin_pass_row(NULL)")));
        QVERIFY(db->Exec(
            QStringLiteral("CREATE VIEW outside AS SELECT trelkin_pass_row(NULL, Id) FROM CARD")));
        QVERIFY(!db->Exec(QStringLiteral("SELECT * FROM outside")));
    }
};

QTEST_GUILESS_MAIN(TestTableEngine)
#include "tst_tableengine.moc"
