/*
 * Exercises an Archive over a small semicolon-delimited file: searching, iterating, importing,
 * exporting and merging with the event. A test writes the file byte for byte, runs one archive
 * operation, then compares the returned value or the bytes left on disk. Records travel through a
 * small convertor of persons and e-cards, which moves them between file columns, the global record
 * buffers and the list a merge works with. Those buffers and CurrentStage are shared state, so an
 * event store has to be open before records are added, and the stage is put back after a test. The
 * failing cases also check that the old file survives and no stray file stays behind.
 */
#include "archive/Archive.h"
#include "data/Competitors.h"
#include "platform/InOutError.h"
#include "support/EventStore.h"
#include "support/RecordingGauge.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace {

// Identifies a file apart from its name, so that a test can tell a renamed file from one written
// anew. Gives 0 when the file cannot be examined, for example because it does not exist.
ino_t inode(const QString &file)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// A person and its run: "name" is the key, "card" the run's e-card; other columns are not read.
struct PersonCard
{
    QString Name;
    QString Card;
};

// Converts between archive columns, the event's buffers and the merge's list, holding one current
// record in Record. Its checks are built in: a merge that leaves the wrong person current yields
// the card "wrong run", which then shows up in the compared file.
class PersonCardConvertor : public ArchiveRecordConvertor
{
public:
    using ArchiveRecordConvertor::ArchiveRecordConvertor;

    // Items are matched by column name, so their order does not matter. A column that is absent
    // leaves the old value of Record in place.
    void SetItems(const TItemList &items) override
    {
        for (const ItemRecord &item : items) {
            if (item.Name == QLatin1String("name")) Record.Name = item.Value;
            if (item.Name == QLatin1String("card")) Record.Card = item.Value;
        }
    }
    // Gives one item per field of the definition, in the definition's order, so the columns line
    // up when written. A field other than name and card comes out empty: with the fields name,
    // card, note, EmptyField a new line reads "Cyril;3;;".
    TItemList GetItems() const override
    {
        TItemList items;
        for (const TArchiveField &f : FArchive.Definition().Fields)
            items.append({f.Name,
                f.Name == QLatin1String("name")       ? Record.Name
                    : f.Name == QLatin1String("card") ? Record.Card
                                                      : QString()});
        return items;
    }
    // Tells which columns this convertor really handles. The merge rows rely on the distinction: a
    // replaced line keeps its old note although GetItems gives that field empty.
    bool ReadsField(const QString &name) const override
    {
        return name == QLatin1String("name") || name == QLatin1String("card");
    }
    bool AppendToEvent() override { return EventStore::addPerson(Record.Name) > 0; }
    // Writes nothing and just reports whether a live person has the record's name, which is enough
    // to test the count of updated records.
    bool UpdateEvent(bool) override
    {
        return !LiveRecordIds(rkPerson, [&] { return PersonBuf.Name == Record.Name; }).isEmpty();
    }
    // The run in RunBuf with its person, as the person archive loads it.
    void LoadFromEvent() override
    {
        // Taken before the next line, because reading the run's person loads PersonBuf anew and
        // the id of the person walked would be lost.
        const int32_t person = PersonBuf.Header.Id;
        ReadRecordById(rkPerson, RunBuf.Id_Comp);
        Record.Name = PersonBuf.Name;
        Record.Card = QString::number(RunBuf.ChipNo);
        // The merge makes the walked person's run current.
        if (merging && person != RunBuf.Id_Comp) Record.Card = QStringLiteral("wrong run");
    }
    // From here until EndList, LoadFromEvent checks that PersonBuf and RunBuf belong together. An
    // export has no such walk over persons, so the check is tied to this flag.
    void BeginList(int) override { merging = true; }
    void EndList() override
    {
        list.clear();
        merging = false;
    }
    void AddToList() override { list.append(Record); }
    int ListCount() const override { return int(list.size()); }
    // Compares names alone: a line with an outdated card still matches its person and can be
    // replaced.
    bool ListItemMatches(int index) const override { return list.at(index).Name == Record.Name; }
    void ReplaceListItem(int index) override { list[index] = Record; }
    void LoadListItem(int index) override { Record = list.at(index); }
    // A record without a name has no key, as with an empty line of the archive.
    bool HasKey() const override { return !Record.Name.isEmpty(); }
    QString RecordKey() const override { return Record.Name; }

    PersonCard Record;
    QList<PersonCard> list;
    bool merging = false;
};

// Builds a definition of semicolon-separated fields. Names may repeat, which the lookup test with
// two columns "x" makes use of.
ArchiveDefinition definition(const QStringList &fields, bool header)
{
    ArchiveDefinition def;
    def.FileFormat = ffDelimited;
    def.Delimiter = QLatin1Char(';');
    def.Header = header;
    for (const QString &name : fields)
        def.Fields.append({name, 0, 0});
    return def;
}

// An archive of the runs over the file with the definition's fields.
std::unique_ptr<Archive> runArchive(const QString &file, const QStringList &fields, bool header)
{
    auto archive = std::make_unique<Archive>(file, CreateDataProvider(definition(fields, header)));
    archive->RecordKind = rkRun;
    // The convertor is built from the archive it serves, so the archive has to exist first; it
    // then owns the convertor.
    archive->Convertor = std::make_unique<PersonCardConvertor>(*archive);
    return archive;
}

// A file that cannot be opened gives "<missing>" and not empty bytes, so a test that expects an
// empty file fails when there is none.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content. A short write counts as failure, so no test goes on with a truncated
// file.
bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Ends each text with CR LF, the last one too; an empty list gives no bytes at all. The conversion
// is to Latin-1, so rows with characters outside it build their bytes with toUtf8 instead.
QByteArray lines(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toLatin1() + "\r\n";
    return bytes;
}

// The card number is what tells runs apart in the expected files: Anna's 1 in stage 1 and 2 in
// stage 2 show which run was taken.
int32_t addRunner(int stage, int32_t person, int card)
{
    return EventStore::addRun(stage, 0, 0, person, 0, [&](TRunRecord &run) { run.ChipNo = card; });
}

// Loads each live person into PersonBuf, so the buffer's former content is lost. The names come in
// the order of the ids; a caller that compares them sorts first.
QStringList personNames()
{
    QStringList names;
    for (int32_t id : EventStore::liveIds(rkPerson)) {
        ReadRecordById(rkPerson, id);
        names << PersonBuf.Name;
    }
    return names;
}

} // namespace

// Each slot with a _data partner runs once per row. Tests of searching and iterating use the
// class's own folder, while those that need an event put the archive into the event's data folder
// and can therefore compare the complete list of files there.
class TestArchive : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole class, removed with it. Tests sharing archive.txt write it afresh
    // before reading.
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("archive.txt")); }

private Q_SLOTS:
    // Runs after each test row, also a failed one, so the stage 2 set by the merge does not leak
    // into later tests.
    void cleanup() { CurrentStage = 1; }

    // Lines: a header "id;name;town", then ABC/Praha, ABC/Brno, XYZ/Brno, ABC/Brno.
    void find_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("fieldNames");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("result"); // the id of the line found, "kept" for none
        QTest::newRow("first line with the value")
            << true << QStringList {"name"} << QStringList {"ABC"} << "1";
        QTest::newRow("both pairs: a line matching only the first is passed over")
            << true << QStringList {"name", "town"} << QStringList {"ABC", "Brno"} << "2";
        QTest::newRow("second pair alone")
            << true << QStringList {"town"} << QStringList {"Brno"} << "2";
        QTest::newRow("both pairs, no such line")
            << true << QStringList {"name", "town"} << QStringList {"XYZ", "Praha"} << "kept";
        // The value sought is empty on purpose: a missing field must not be taken for an empty one
        // that matches.
        QTest::newRow("a field the definition lacks never matches")
            << true << QStringList {"country"} << QStringList {""} << "kept";
        QTest::newRow("letter case counts")
            << true << QStringList {"name"} << QStringList {"abc"} << "kept";
        QTest::newRow("the header is no line")
            << true << QStringList {"name"} << QStringList {"name"} << "kept";
        // The first line is then "id;name;town": its name column holds "name", and the id column
        // gives "id".
        QTest::newRow("without a header the first line is one")
            << false << QStringList {"name"} << QStringList {"name"} << "id";
    }
    // One field name goes through LookupValue, two through FindByTwoFields. Both have to agree
    // with the row on whether a line was found, and "kept" remains when none was.
    void find()
    {
        QFETCH(bool, header);
        QFETCH(QStringList, fieldNames);
        QFETCH(QStringList, values);
        QFETCH(QString, result);
        QVERIFY(writeBytes(file(),
            lines({"id;name;town", "1;ABC;Praha", "2;ABC;Brno", "3;XYZ;Brno", "4;ABC;Brno"})));
        Archive archive(file(), CreateDataProvider(definition({"id", "name", "town"}, header)));
        QString found = QStringLiteral("kept");
        if (fieldNames.size() == 1) {
            QCOMPARE(archive.LookupValue(fieldNames[0], values[0], QStringLiteral("id"), found),
                result != QLatin1String("kept"));
        } else {
            const bool hit
                = archive.FindByTwoFields(fieldNames[0], fieldNames[1], values[0], values[1]);
            QCOMPARE(hit, result != QLatin1String("kept"));
            // After a hit the found line is still in the provider's items, and id is the first
            // field of the definition.
            if (hit) found = archive.Provider->Items.at(0).Value;
        }
        QCOMPARE(found, result);
        QVERIFY(!archive.Provider->Convertor);
    }

    // Both columns are named "x". Looking for "a" fails because the last column holds "b" and "d";
    // looking for "d" finds the line "c;d" and answers from its first column, "c".
    void lookupTakesTheLastOfTwoColumnsToMatchAndTheFirstToAnswer()
    {
        QVERIFY(writeBytes(file(), lines({"a;b", "c;d"})));
        Archive archive(file(), CreateDataProvider(definition({"x", "x"}, false)));
        QString result = QStringLiteral("kept");
        QVERIFY(!archive.LookupValue(
            QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("x"), result));
        QCOMPARE(result, QStringLiteral("kept"));
        QVERIFY(archive.LookupValue(
            QStringLiteral("x"), QStringLiteral("d"), QStringLiteral("x"), result));
        QCOMPARE(result, QStringLiteral("c"));
        // The line "a;b" is found, but the definition has no field "y" to answer with: the call
        // still returns true and the result keeps the "c" of the lookup before.
        QVERIFY(archive.LookupValue(
            QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("y"), result));
        QCOMPARE(result, QStringLiteral("c"));
    }

    void iterateSkipsTheHeader_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("header") << true << QStringList {"A", "B"};
        QTest::newRow("no header") << false << QStringList {"name", "A", "B"};
    }
    void iterateSkipsTheHeader()
    {
        QFETCH(bool, header);
        QFETCH(QStringList, seen);
        QVERIFY(writeBytes(file(), lines({"name;card", "A;1", "B;2"})));
        auto archive = runArchive(file(), {"name", "card"}, header);
        QStringList names;
        // The provider knows the archive's convertor just while the loop runs; the check after the
        // loop expects the link to be gone.
        archive->IterateItems([&] {
            QCOMPARE(archive->Provider->Convertor, archive->Convertor.get());
            names << archive->Provider->Items.at(0).Value;
        });
        QCOMPARE(names, seen);
        // Iterating hands the convertor nothing.
        QCOMPARE(static_cast<PersonCardConvertor &>(*archive->Convertor).Record.Name, QString());
        QVERIFY(!archive->Provider->Convertor);
    }

    // Both loops throw when the file is missing, and the provider must not keep the convertor even
    // when a loop ends by an exception.
    void missingFileFailsTheReadLoopsAndClosesNothingOpen()
    {
        auto archive = runArchive(dir.filePath(QStringLiteral("missing.txt")), {"name"}, false);
        QVERIFY_THROWS_EXCEPTION(EInOutError, archive->Find(QStringLiteral("name"), QString()));
        QVERIFY_THROWS_EXCEPTION(EInOutError, archive->IterateItems([] {}));
        QVERIFY(!archive->Provider->Convertor);
    }

    void importAndUpdateSkipTheHeader_data() { EventStore::modeRows(); }
    void importAndUpdateSkipTheHeader()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        // A person named as the header's column would be found if the header were read.
        EventStore::addPerson(QStringLiteral("name"));
        const QString archiveFile = event.dataFolder() + QStringLiteral("/persons.txt");
        QVERIFY(writeBytes(archiveFile, lines({"name;card", "Anna;1", "Bert;2"})));
        auto archive = runArchive(archiveFile, {"name", "card"}, true);
        // Reading the header as a record would give 3 and a second person called "name".
        QCOMPARE(archive->ImportToEvent(), 2);
        QStringList names = personNames();
        names.sort();
        QCOMPARE(names, QStringList({"Anna", "Bert", "name"}));
        QVERIFY(writeBytes(archiveFile, lines({"name;card", "Bert;2", "Cyril;3", "Anna;4"})));
        // Bert and Anna exist in the event, Cyril does not, so 2 of the three lines count. The
        // header, if read, would match the person "name" and make it 3.
        QCOMPARE(archive->UpdateEventRecords(), 2);
    }

    void exportWritesTheRunsOfTheKeys_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("keys"); // persons by letter, "x" a run that does not exist
        QTest::addColumn<QStringList>("expected");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "in key order, a missing run left out")
                << true << "BxA" << QStringList {"name;card", "Bert;102", "Anna;101"};
            EventStore::modeRow(name, mode, "no header")
                << false << "A" << QStringList {"Anna;101"};
            EventStore::modeRow(name, mode, "no keys: the header alone")
                << true << "" << QStringList {"name;card"};
            EventStore::modeRow(name, mode, "no keys, no header: an empty file")
                << false << "" << QStringList {};
        }
    }
    void exportWritesTheRunsOfTheKeys()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, header);
        QFETCH(QString, keys);
        QFETCH(QStringList, expected);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t anna = EventStore::addPerson(QStringLiteral("Anna"));
        const int32_t bert = EventStore::addPerson(QStringLiteral("Bert"));
        QVERIFY(addRunner(1, anna, 101) > 0);
        QVERIFY(addRunner(1, bert, 102) > 0);
        QList<int64_t> runKeys;
        // "BxA" becomes the keys of Bert, of person 99 who has no run, and of Anna, in that order.
        // The expected file is then Bert;102 before Anna;101, with nothing for the middle key.
        for (QChar c : keys)
            runKeys << TCasy::MakeKey(1, 0, c == u'A' ? anna : c == u'B' ? bert : 99, 0);
        // The old file is replaced whole.
        const QString archiveFile = event.dataFolder() + QStringLiteral("/export.txt");
        QVERIFY(writeBytes(archiveFile, lines({"old;1", "old;2", "old;3"})));
        auto archive = runArchive(archiveFile, {"name", "card"}, header);
        archive->ExportRecords(runKeys);
        QCOMPARE(readBytes(archiveFile), lines(expected));
        // The export must leave neither a temporary file nor a backup beside the result.
        QCOMPARE(QDir(event.dataFolder()).entryList(QDir::Files), QStringList({"export.txt"}));
    }

    void exportThatCannotReplaceTheFileLeavesIt()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        // A folder in the archive's place: the new file cannot be renamed over it.
        const QString archiveFile = event.dataFolder() + QStringLiteral("/export.txt");
        QVERIFY(QDir().mkpath(archiveFile + QStringLiteral("/inside")));
        auto archive = runArchive(archiveFile, {"name", "card"}, true);
        QVERIFY_THROWS_EXCEPTION(EInOutError, archive->ExportRecords({}));
        QVERIFY(QFileInfo(archiveFile + QStringLiteral("/inside")).isDir());
        // The list holds plain files, not folders, so an empty one shows that the new file was
        // removed again after the failed rename.
        QCOMPARE(QDir(event.dataFolder()).entryList(QDir::Files), QStringList());
    }

    // Archive lines: name;card;note;EmptyField, the convertor reads name and card. Persons of
    // the event (stage 2 current): Anna with runs in stages 1 and 2, Bert only in stage 1,
    // Cyril in stage 2.
    void merge_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("withEvent");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QByteArray>("before"); // "<none>" for no file
        QTest::addColumn<QByteArray>("after");
        // The spaces, the undecodable byte and the fifth column would change if the line were
        // parsed and written again, so the rows using it show that untouched lines are copied as
        // bytes.
        const QByteArray odd = "X ; 9 ;\x81\xE8 keep;x;extra\r\n"; // spaces, a byte the code
                                                                   // page lacks, a column more
        for (const auto &[name, mode] : EventStore::modes()) {
            // Which of two lines of one key is Anna's cannot be told: neither is written over.
            EventStore::modeRow(name, mode, "lines of a doubled key passed over, others as read")
                << true << false
                << odd + lines({"Anna;0;first;e1", "Anna;5;second;e2", "Bert;7;b;"})
                << odd + lines({"Anna;0;first;e1", "Anna;5;second;e2", "Bert;7;b;", "Cyril;3;;"});
            // Anna's card goes from 0 to 2, her run of stage 2, while everything after it stays.
            // Bert has no run in that stage, so his short line is not filled up to four columns.
            // Cyril has no line yet and is appended with all four.
            EventStore::modeRow(name, mode, "a replaced line keeps the columns after the fields")
                << true << false << lines({"Anna;0;first;e1;region 5;;note", "Bert;7"})
                << lines({"Anna;2;first;e1;region 5;;note", "Bert;7", "Cyril;3;;"});
            // The header's spelling differs from the definition's, so writing a header anew would
            // show. Cyril's card 1 becomes 3 with his note "c" kept, and Anna is added at the end.
            EventStore::modeRow(name, mode, "the file's own header kept")
                << true << true << lines({"NAME;CARD", "Cyril;1;c;"})
                << lines({"NAME;CARD", "Cyril;3;c;"}) + lines({"Anna;2;;"});
            // Without persons in the event there is nothing to merge, yet the file is still
            // rewritten: the empty line and the line with a single column have to come through
            // unchanged.
            EventStore::modeRow(name, mode, "no records: every line as it was")
                << false << false << odd + lines({"Anna;0;first;e1", "", "Bert"})
                << odd + lines({"Anna;0;first;e1", "", "Bert"});
            // Characters the code page lacks, in a line kept and in a replaced line's column
            // that the convertor does not read.
            const QByteArray bom = "\xEF\xBB\xBF";
            const QByteArray kept = QStringLiteral("\u00D8rsta;0;\u0142 \u00F8;e1\r\n").toUtf8();
            // The byte order mark at the start marks the file as UTF-8. Added lines and the
            // replaced one are expected in the same encoding, with the mark kept.
            EventStore::modeRow(name, mode, "a UTF-8 archive stays UTF-8")
                << true << false << bom + kept + QStringLiteral("Anna;0;\u00F8;\r\n").toUtf8()
                << bom + kept + QStringLiteral("Anna;2;\u00F8;\r\nCyril;3;;\r\n").toUtf8();
            // The header then comes from the definition's field names, and both persons with a run
            // in stage 2 become new lines.
            EventStore::modeRow(name, mode, "no file yet")
                << true << true << QByteArray("<none>")
                << lines({"name;card;note;EmptyField", "Anna;2;;", "Cyril;3;;"});
        }
    }
    void merge()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, withEvent);
        QFETCH(bool, header);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        EventStore event;
        QVERIFY(event.open(mode, 2));
        if (withEvent) {
            const int32_t anna = EventStore::addPerson(QStringLiteral("Anna"));
            const int32_t bert = EventStore::addPerson(QStringLiteral("Bert"));
            const int32_t cyril = EventStore::addPerson(QStringLiteral("Cyril"));
            QVERIFY(addRunner(1, anna, 1) > 0);
            QVERIFY(addRunner(1, bert, 7) > 0);
            // Cyril's run is stored before Anna's, but the new file lists Anna first, so the
            // expected order is not that in which the runs were added.
            QVERIFY(addRunner(2, cyril, 3) > 0);
            QVERIFY(addRunner(2, anna, 2) > 0);
        }
        // Selects the stage whose runs are merged. In stage 1 Anna would get card 1 and Bert would
        // take part, while Cyril would be missing.
        CurrentStage = 2;
        const QString archiveFile = event.dataFolder() + QStringLiteral("/persons.txt");
        const QString backup = archiveFile + QStringLiteral(".bak");
        const bool existed = before != "<none>";
        if (existed) QVERIFY(writeBytes(archiveFile, before));
        // An older backup is always there. It must give way when an archive existed, and stay
        // untouched when there was none to back up.
        QVERIFY(writeBytes(backup, "an older backup"));
        auto archive = runArchive(archiveFile, {"name", "card", "note", "EmptyField"}, header);
        // Has to be read before the merge, since afterwards the name belongs to another file. It
        // is 0 in the row without a file, where it is not used.
        const ino_t oldFile = inode(archiveFile);
        RecordingGauge gauge;
        archive->UpdateFromEvent(0);
        // The merge of a register takes seconds: the user sees it working, and then that it
        // ended.
        QCOMPARE(gauge.calls, QStringList({"busy", "Processing the archive..", "hide", "normal"}));
        QCOMPARE(readBytes(archiveFile), after);
        QCOMPARE(readBytes(backup), existed ? before : QByteArray("an older backup"));
        // The old file itself became the backup, and a new one took the archive's name in one
        // rename: no instant leaves the name without a file.
        if (existed) {
            QCOMPARE(inode(backup), oldFile);
            // The old file still exists as the backup, so its inode number cannot have been reused
            // for the new one and the comparison is reliable.
            QVERIFY(inode(archiveFile) != oldFile);
        }
        // Two files in either case: the archive and its backup, with no temporary file left.
        QCOMPARE(QDir(event.dataFolder()).entryList(QDir::Files).size(), 2);
        QVERIFY(!archive->Provider->Convertor);
    }

    void mergeThatCannotKeepTheBackupLeavesTheArchive()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventStore::addPerson(QStringLiteral("Anna"));
        const QString archiveFile = event.dataFolder() + QStringLiteral("/persons.txt");
        const QByteArray before = lines({"Anna;0", "Bert;1"});
        QVERIFY(writeBytes(archiveFile, before));
        // The backup's name is taken by a folder that holds a file: nothing can replace it.
        QVERIFY(QDir().mkpath(archiveFile + QStringLiteral(".bak/inside")));
        auto archive = runArchive(archiveFile, {"name", "card"}, false);
        // The backup step fails, and the merge must then give up before the archive's name is
        // touched. The checks below expect the old bytes and no additional file.
        QVERIFY_THROWS_EXCEPTION(EInOutError, archive->UpdateFromEvent(0));
        QCOMPARE(readBytes(archiveFile), before);
        QCOMPARE(QDir(event.dataFolder()).entryList(QDir::Files), QStringList({"persons.txt"}));
    }

    // The box shows the exception's file and reason joined by a colon. ScriptedDialogs has to
    // exist before the call to record it.
    void errorIsShownAsFileAndReason()
    {
        ScriptedDialogs boxes;
        ShowArchiveError(
            EInOutError(QStringLiteral("/x/Clubs.csv"), QStringLiteral("No such file")));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("/x/Clubs.csv: No such file"));
    }
};

// Starts a core application without a GUI, so nothing in these tests may open a real window.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
