/*
 * Runs the club register, a text file of clubs outside the event, through its uses: finding a
 * club, filling or importing clubs of the event, and merging the event's clubs back into the file.
 * A test opens an EventStore, puts the register and its format definition into place, adds clubs
 * through the global ClubBuf and then compares records or file bytes. Scripted dialogs record the
 * boxes that a user would see. CheckClubArchive() or a lookup fills empty settings with the
 * defaults, so it comes before TrknConfig.ClubArchiveFile is used, unless the test sets the path
 * itself. The country list at the end uses the same kind of lookup.
 */
#include "archive/ArchiveU.h"
#include "archive/ClubArchive.h"
#include "common/FileDialog.h"
#include "common/TrknConfig.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/FailingCommits.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"
#include "support/WithoutOverridingPermissions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <algorithm>

namespace {

// Imports, updates and merges that went through showed the line of their counts, nothing else.
bool onlyCountsShown(const ScriptedDialogs &dialogs)
{
    // The test for an empty list is needed because all_of is true for no elements, and a merge
    // that showed nothing at all would pass.
    return !dialogs.boxes.isEmpty()
        && std::all_of(dialogs.boxes.cbegin(), dialogs.boxes.cend(),
            [](const ScriptedDialogs::Box &box) { return box.type == mtInformation; });
}

const QString ShippedFormats = QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Formats");

bool copyFile(const QString &from, const QString &folder, const QString &name)
{
    // QFile::copy does not overwrite, so an older target is removed first. It also carries over
    // the source's permissions; setting them afterwards keeps the copy writable when the source
    // tree is read-only.
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name;
    QFile::remove(target);
    return QFile::copy(from, target)
        && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

// The shipped club definition in the Formats folder.
bool installClubFormat()
{
    // The name without its extension, clubs_csv, is the format that empty settings fall back to,
    // so a test that installs it needs no setting of its own.
    return copyFile(ShippedFormats + QStringLiteral("/clubs_csv.caf"), GetFormatsFolder(),
        QStringLiteral("clubs_csv.caf"));
}

// The fixture register in the import folder, under a name in other letters than the default's.
bool installClubsFile(const EventStore &event)
{
    return event.copyFixture(
        QStringLiteral("clubs/CLUBS.CSV"), event.importFolder(), QStringLiteral("Clubs.csv"));
}

QByteArray readBytes(const QString &file)
{
    // A file that cannot be opened gives a text that no register holds, so a lost file does not
    // pass for an empty one.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A club with these fields (short name, name, contact, street, zip, town, e-mail, country).
int32_t addClub(const QStringList &f)
{
    // The buffer is cleared first, since it is global and still holds the club read or added last.
    // QStringList::value() gives an empty text beyond the end of the list, so {"OK3"} makes a club
    // with nothing but a short name. The result is the new record's id, or -1 when it could not be
    // added.
    InitClubBuffer();
    ClubBuf.ShortName = f.value(0);
    ClubBuf.Name = f.value(1);
    ClubBuf.AddrName = f.value(2);
    ClubBuf.AddrStreet = f.value(3);
    ClubBuf.AddrZip = f.value(4);
    ClubBuf.AddrTown = f.value(5);
    ClubBuf.AddrEmail = f.value(6);
    ClubBuf.Country = f.value(7);
    if (!AppendCurrentRecord(rkClub)) return -1;
    return GetBufferId(rkClub);
}

QStringList clubFields(int32_t id)
{
    // Reading replaces the contents of ClubBuf. A record that cannot be read gives an empty list,
    // which differs from the eight fields a test expects.
    if (!ReadRecordById(rkClub, id)) return {};
    return {ClubBuf.ShortName, ClubBuf.Name, ClubBuf.AddrName, ClubBuf.AddrStreet, ClubBuf.AddrZip,
        ClubBuf.AddrTown, ClubBuf.AddrEmail, ClubBuf.Country};
}

QStringList recordFields(const TClubArchiveRecord &r)
{
    // The fields stand in the order of addClub() and clubFields(), so one expected list serves for
    // a register line and for a club.
    return {r.ShortName, r.Name, r.ContactPerson, r.Street, r.ZipCode, r.Town, r.Email, r.Country};
}

// An event with a club the shipped register lacks, the register in a folder of its own.
void newClubForTheRegister(EventStore &event, QString &folder, QString &file, QByteArray &before)
{
    // A QVERIFY that fails here leaves this helper and not the test that called it, so callers ask
    // QTest::currentTestFailed() before they go on.
    QVERIFY(event.open(StoreMode::OwnFiles));
    QVERIFY(installClubFormat());
    // A folder apart from the import folder lets a test take away its write permission and list
    // its files without meeting anything else the event keeps.
    folder = event.dataFolder() + QStringLiteral("/register");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(event.copyFixture(
        QStringLiteral("clubs/CLUBS.CSV"), folder, QStringLiteral("CLUBS.CSV")));
    file = folder + QStringLiteral("/CLUBS.CSV");
    before = readBytes(file);
    // The register names this club Only three, so the merge has a line to rewrite and cannot
    // succeed by leaving the file alone.
    addClub({"OK3", "OK Three"});
    // These tests call UpdateClubArchive() without CheckClubArchive(), so the format has to be set
    // here.
    TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
}

} // namespace

class TestClubArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row, also after a failed one. The hook set in checkClubArchive() refers to
    // local variables of that test and must not outlive it.
    void cleanup() { SetArchiveOptionsHook(nullptr); }

    void findClubInTheRegister_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("expected"); // empty: not found
        // Two lines of the register have the short name ABC; the lookup takes the first, while an
        // update below uses both.
        QTest::newRow("the first of two lines")
            << "ABC"
            << QStringList {"ABC", "Orientační klub ABC Praha", "Jan Novák", "Dlouhá 5", "110 00",
                   "Praha", "abc@example.org", "CZE"};
        // The line ends after its third field. The fields it lacks come back empty, and the line
        // is still a match.
        QTest::newRow("a short line leaves the rest empty")
            << "OK3" << QStringList {"OK3", "Only three", "Fields", "", "", "", "", ""};
        QTest::newRow("exact: letter case") << "abc" << QStringList {};
        QTest::newRow("exact: no prefix") << "AB" << QStringList {};
    }
    void findClubInTheRegister()
    {
        QFETCH(QString, shortName);
        QFETCH(QStringList, expected);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(installClubFormat());
        QVERIFY(installClubsFile(event));
        ScriptedDialogs boxes;
        TClubArchiveRecord found;
        QCOMPARE(
            FindClubInArchive(QStringLiteral("clubShort"), shortName, found), !expected.isEmpty());
        // Not finding a club is an ordinary answer: the result is false and no box appears.
        QVERIFY(boxes.boxes.isEmpty());
        if (!expected.isEmpty()) QCOMPARE(recordFields(found), expected);
        // Empty settings took the defaults, found whatever their letter case.
        QCOMPARE(TrknConfig.ClubArchiveFile, event.importFolder() + QStringLiteral("/Clubs.csv"));
        QCOMPARE(TrknConfig.ClubArchiveFormat, QStringLiteral("clubs_csv"));
    }

    void updateFillsOnlyEmptyFields_data() { EventStore::modeRows(); }
    // Runs once in each store mode, because records are kept differently there while the result
    // has to be the same.
    void updateFillsOnlyEmptyFields()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        QVERIFY(installClubsFile(event));
        // This club mixes filled and empty fields, to show that the choice is made field by field
        // and not for the whole record.
        const int32_t abc = addClub({"ABC", "Kept name", "", "Old street", "", "", "", ""});
        const int32_t ok3 = addClub({"OK3"});
        const int32_t lng = addClub({"LNG", "", "", "", "", "", "", ""});
        const int32_t lower = addClub({"abc"});
        const int32_t none = addClub({"XYZ", "X"});
        ScriptedDialogs boxes;
        // This call puts the default path into the settings, where the next statement reads it.
        QVERIFY(CheckClubArchive(true));
        // Both ABC lines find their club.
        QCOMPARE(UpdateClubsFromArchive(TrknConfig.ClubArchiveFile), 4);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(clubFields(abc),
            QStringList({"ABC", "Kept name", "Jan Novák", "Old street", "110 00", "Praha",
                "abc@example.org", "CZE"}));
        QCOMPARE(clubFields(ok3), QStringList({"OK3", "Only three", "Fields", "", "", "", "", ""}));
        // Values that fill their fields come through whole: 40 characters of the name, which is
        // what a club record holds of it, then 22, 25, 11, 20 and 35 for the fields from the
        // contact to the e-mail.
        QCOMPARE(clubFields(lng),
            QStringList({"LNG", QString(40, 'N'), QString(22, 'C'), QString(25, 'S'),
                QString(11, 'Z'), QString(20, 'T'), QString(35, 'e'), "SVK"}));
        QCOMPARE(clubFields(lower), QStringList({"abc", "", "", "", "", "", "", ""}));
        QCOMPARE(clubFields(none), QStringList({"XYZ", "X", "", "", "", "", "", ""}));
    }

    // Writes that cannot be committed are rolled back: the update reports that it failed.
    void updateThatCannotCommitFails()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::Tables));
        QVERIFY(installClubFormat());
        QVERIFY(installClubsFile(event));
        const int32_t abc = addClub({"ABC", "Kept name", "", "Old street", "", "", "", ""});
        ScriptedDialogs boxes;
        QVERIFY(CheckClubArchive(true));
        {
            // The failure is armed after the club has been added and ends with the block, so that
            // neither the set-up nor the reading back is affected. Armed() is checked because the
            // update would otherwise simply succeed.
            const FailingCommits failing({rkClub});
            QVERIFY(failing.Armed());
            QCOMPARE(UpdateClubsFromArchive(TrknConfig.ClubArchiveFile), -1);
        }
        // The user gets one box for the whole update, and the club still has its empty fields,
        // although the register could have filled them.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].message,
            QStringLiteral("The changes could not be stored in the event's tables."));
        QCOMPARE(
            clubFields(abc), QStringList({"ABC", "Kept name", "", "Old street", "", "", "", ""}));
    }

    // An imported club fills the event's only club while that has no name; the archive's short
    // name is never taken.
    void importFillsTheOnlyNamelessClub_data() { EventStore::modeRows(); }
    void importFillsTheOnlyNamelessClub()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        const QString file = event.dataFolder() + QStringLiteral("/two.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ABC;First;;;;Praha;;CZE\r\nXYZ;Second;;;;Brno;;SVK\r\n");
        // Closed before the import starts, so that the buffered lines are in the file when the
        // archive reads it.
        f.close();
        // The club has a short name but no name, and the missing name is what makes it the one to
        // fill. Its contact gives way to the empty contact of the first line, unlike in an update,
        // which keeps filled fields.
        const int32_t only = addClub({"OWN", "", "Old contact"}); // overwritten, even by nothing
        // The archive gets its file and format directly, so the settings play no part.
        clubArchive archive(file, QStringLiteral("clubs_csv"));
        // Two lines are imported: the first goes into the club that is there, which has a name
        // from then on, so the second becomes a new club.
        QCOMPARE(archive.ImportToEvent(), 2);
        QCOMPARE(clubFields(only), QStringList({"OWN", "First", "", "", "", "Praha", "", "CZE"}));
        const QList<int32_t> clubs = EventStore::liveIds(rkClub);
        QCOMPARE(clubs.size(), 2);
        // The new club is whichever is not the old one; the order of the ids is not relied on.
        const int32_t added = clubs.at(0) == only ? clubs.at(1) : clubs.at(0);
        QCOMPARE(clubFields(added), QStringList({"", "Second", "", "", "", "Brno", "", "SVK"}));
    }

    // A register that breaks off midway (a binary file's line after a good one) fails before
    // the first club changes, though the good line names the event's club.
    void brokenFileChangesNothing_data()
    {
        // Each store mode appears twice, once for the update and once for the import, since both
        // have to read the file to its end before they write.
        EventStore::addModeColumn();
        QTest::addColumn<bool>("update"); // else an import
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "update") << true;
            EventStore::modeRow(name, mode, "import") << false;
        }
    }
    void brokenFileChangesNothing()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, update);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        const QString file = event.dataFolder() + QStringLiteral("/broken.csv");
        // The second line is one byte over the limit and has no line end, so a reader without a
        // limit would have to take in all of it.
        WriteFileBytes(
            file, "ABC;First;Jan;;;Praha;;CZE\r\n" + QByteArray(MaxArchiveLineBytes + 1, '\x01'));
        // The club suits both ways in: its short name matches the good line for the update, and as
        // the only club without a name it is the one an import would fill.
        const int32_t abc = addClub({"ABC", "", "", "Old street"});
        clubArchive archive(file, QStringLiteral("clubs_csv"));
        // Methods of the archive throw, whereas UpdateClubsFromArchive() shows a box and returns
        // -1. The exception is caught here to look at its parts.
        try {
            if (update)
                archive.UpdateEventRecords();
            else
                archive.ImportToEvent();
            QFAIL("the broken file was taken");
        } catch (const EInOutError &e) {
            QCOMPARE(e.FileName, file);
            QCOMPARE(e.Reason, QStringLiteral("line 2 too long"));
        }
        // The first check rules out a club added by the import, the second a field filled by
        // either of them.
        QCOMPARE(EventStore::liveIds(rkClub), QList<int32_t>({abc}));
        QCOMPARE(clubFields(abc), QStringList({"ABC", "", "", "Old street", "", "", "", ""}));
    }

    void mergeWritesEachClubsOwnData_data() { EventStore::modeRows(); }
    void mergeWritesEachClubsOwnData()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        QVERIFY(event.copyFixture(
            QStringLiteral("clubs/CLUBS.CSV"), event.importFolder(), QStringLiteral("CLUBS.CSV")));
        const QString file = event.importFolder() + QStringLiteral("/CLUBS.CSV");
        const QByteArray before = readBytes(file);
        // All eight fields differ from the register's line or are empty in it, apart from the
        // short name that finds the line.
        addClub({"OK3", "OK Three", "Petr", "Main 1", "602 00", "Brno", "ok3@example.org", "SVK"});
        addClub({"NEW", "New club", "", "", "", "Olomouc", "", "CZE"});
        // A club without its short name has no key: it is not written.
        addClub({"", "", "", "", "", "", "", "CZE"});
        ScriptedDialogs boxes;
        // With false nothing is asked; the call serves to set the path and the format from the
        // defaults.
        QVERIFY(CheckClubArchive(false));
        QVERIFY(UpdateClubArchive(TrknConfig.ClubArchiveFile, 0));
        QVERIFY(onlyCountsShown(boxes));

        // Splitting at the line feed leaves the carriage return at the end of each line, which is
        // why the replaced and the added line below carry one. The file ends in a line feed, so
        // the last piece is empty and is taken off before a line is appended.
        QList<QByteArray> lines = before.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QVERIFY(lines[3].startsWith("OK3;"));
        // The line is rewritten in its place, and the club the register does not know goes to the
        // end. The remaining lines keep their bytes and their order.
        lines[3] = "OK3;OK Three;Petr;Main 1;602 00;Brno;ok3@example.org;SVK\r";
        lines << "NEW;New club;;;;Olomouc;;CZE\r";
        QCOMPARE(readBytes(file), lines.join('\n') + '\n');
        // The backup holds the register as it was before the merge, byte for byte.
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), before);
    }

    // A club name longer than the club record holds stays whole in its line when the event's
    // name is it cut; a field the organiser changed is written, the long name still kept.
    void mergeKeepsWhatTheClubHoldsCut_data() { EventStore::modeRows(); }
    void mergeKeepsWhatTheClubHoldsCut()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        // The name has 51 characters, and its first 40 end with the word orientačního. That cut
        // form is what the event's club is given below.
        const QString longName
            = QStringLiteral("TJ Lokomotiva Praha - oddíl orientačního běhu, z.s.");
        const QString file = event.importFolder() + QStringLiteral("/CLUBS.CSV");
        const QString line = "TJL;" + longName + ";;;;Praha;;CZE";
        QVERIFY(WriteArchiveLines(file, {line}));
        TrknConfig.ClubArchiveFile = file;
        TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
        const int32_t tjl = addClub({"TJL", longName.left(40), "", "", "", "Praha", "", "CZE"});
        const QByteArray before = readBytes(file);
        ScriptedDialogs boxes;
        // A plain comparison would find the names different and write the short one over the long
        // one. The cut name counts as equal, so the line is left alone and counted as unchanged.
        QVERIFY(UpdateClubArchive(file, 0));
        QCOMPARE(readBytes(file), before);
        QCOMPARE(boxes.boxes.at(0).message,
            QStringLiteral("Lines rewritten: 0, added: 0, left unchanged: 1, passed over "
                           "(doubled key): 0."));
        // The record is read into ClubBuf first, because WriteRecord() stores the whole buffer and
        // the other fields have to be the club's own.
        QVERIFY(GetRecordById(rkClub, tjl));
        ClubBuf.AddrTown = QStringLiteral("Praha 6");
        WriteRecord(rkClub);
        QVERIFY(UpdateClubArchive(file, 0));
        // One field now differs, so the line is rewritten, but its name is taken from the old line
        // and not from the club. The expected bytes are in the code page, as the register is.
        QCOMPARE(readBytes(file), ToAnsi("TJL;" + longName + ";;;;Praha 6;;CZE\r\n"));
    }

    // A short name the code page changes finds its line: the line a merge wrote for a club of
    // an event in tables, and a UTF-8 register's line for a club the event holds in the code
    // page. The line takes the club's data, and no second line is added; the UTF-8 line keeps
    // its own letter, which the event holds as its code-page image.
    void aKeyTheCodePageChangesFindsItsLine_data()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("tables, a code-page register") << StoreMode::Tables << false;
        QTest::newRow("own files, a UTF-8 register") << StoreMode::OwnFiles << true;
    }
    void aKeyTheCodePageChangesFindsItsLine()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, utf8);
        EventStore event;
        QVERIFY(event.open(mode));
        QVERIFY(installClubFormat());
        const QString file = event.importFolder() + QStringLiteral("/CLUBS.CSV");
        // The three bytes are the UTF-8 byte order mark. It is part of the expected file as well,
        // so a merge must neither drop it nor change the encoding.
        const QByteArray mark = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        // The club is added as ÅLOK in both rows. The code page has no Å and writes A, so a
        // code-page register knows the club as ALOK, while the UTF-8 register can hold the real
        // letter.
        const QByteArray shortName = utf8 ? QStringLiteral("ÅLOK").toUtf8() : QByteArray("ALOK");
        WriteFileBytes(file, mark + shortName + ";Old name;;;;;;NOR\r\nXYZ;Other;;;;;;CZE\r\n");
        addClub({QStringLiteral("ÅLOK"), "New name", "", "", "", "", "", "NOR"});
        ScriptedDialogs boxes;
        QVERIFY(CheckClubArchive(false));
        QVERIFY(UpdateClubArchive(TrknConfig.ClubArchiveFile, 0));
        QVERIFY(onlyCountsShown(boxes));
        // Two lines before, two lines after: an unmatched key would have left Old name standing
        // and added a third line.
        QCOMPARE(
            readBytes(file), mark + shortName + ";New name;;;;;;NOR\r\nXYZ;Other;;;;;;CZE\r\n");
    }

    // A read-only file in a writable folder is refused by its own name before any work, as a
    // read-only folder is.
    void mergeThatCannotWriteLeavesTheArchive_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("read-only folder") << "folder";
        QTest::newRow("read-only file") << "file";
        QTest::newRow("backup cannot be kept") << "backup";
    }
    void mergeThatCannotWriteLeavesTheArchive()
    {
        QFETCH(QString, blocked);
        EventStore event;
        QString folder;
        QString file;
        QByteArray before;
        newClubForTheRegister(event, folder, file, before);
        // The helper's failed check ended the helper alone; going on would work with a register
        // that may not exist.
        if (QTest::currentTestFailed()) return;
        // Without write permission on the folder no file can be created or replaced in it. The
        // backup is blocked in another way: a folder that is not empty stands under its name,
        // which a file cannot replace.
        if (blocked == QLatin1String("folder"))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        else if (blocked == QLatin1String("file"))
            QFile::setPermissions(file, QFile::ReadOwner);
        else
            QVERIFY(QDir().mkpath(file + QStringLiteral(".bak/inside")));
        ScriptedDialogs boxes;
        bool merged = false;
        {
            // Permission bits do not stop a process with root's rights, so this guard is held
            // around the merge. It ends with the block, before the permissions are put back.
            const WithoutOverridingPermissions asAnyUser;
            merged = UpdateClubArchive(file, 0);
        }
        // Done before the first check, since a failing check returns at once and would leave a
        // folder whose files cannot be deleted.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!merged);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        // The file's path begins with the folder's, so this holds whether the message names the
        // folder, the register or the backup. The next check is stricter for the read-only file,
        // which has to be named itself.
        QVERIFY2(boxes.boxes[0].message.startsWith(folder), qPrintable(boxes.boxes[0].message));
        if (blocked == QLatin1String("file"))
            QVERIFY2(boxes.boxes[0].message.startsWith(file + QStringLiteral(": ")),
                qPrintable(boxes.boxes[0].message));
        QCOMPARE(readBytes(file), before);
        // The register is the one file left, so no half-written copy stays behind. The folder that
        // blocks the backup is not listed, as QDir::Files leaves folders out.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"CLUBS.CSV"}));
    }

    // On a full disk (a file-size limit here) the merge names the archive and leaves it as it
    // was, with no new file beside it.
    void mergeOnFullDiskLeavesTheArchive_data()
    {
        QTest::addColumn<bool>("nothingFits"); // else half the archive fits
        QTest::newRow("nothing fits") << true;
        QTest::newRow("half fits") << false;
    }
    void mergeOnFullDiskLeavesTheArchive()
    {
        QFETCH(bool, nothingFits);
        EventStore event;
        QString folder;
        QString file;
        QByteArray before;
        newClubForTheRegister(event, folder, file, before);
        if (QTest::currentTestFailed()) return;
        // The limit is 0 bytes or half the size of the register, so the writing fails at its first
        // byte or midway. The second case is the one that could leave a shortened file.
        const LimitedRun run
            = RunWithFileSizeLimit(nothingFits ? 0 : rlim_t(before.size() / 2), [&] {
                  // The outcome is handed back as one text, with "merged " in front of the
                  // messages if the merge claims success. The checks outside read both facts from
                  // it.
                  ScriptedDialogs boxes;
                  const bool merged = UpdateClubArchive(file, 0);
                  QStringList texts;
                  for (const ScriptedDialogs::Box &box : std::as_const(boxes.boxes))
                      texts.append(box.message);
                  return (merged ? QStringLiteral("merged ") : QString())
                      + texts.join(QLatin1Char('\n'));
              });
        QVERIFY(run.Exited);
        QCOMPARE(run.Status, 0);
        QVERIFY2(!run.Report.startsWith(QStringLiteral("merged")), qPrintable(run.Report));
        QVERIFY2(run.Report.contains(file), qPrintable(run.Report));
        QCOMPARE(readBytes(file), before);
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // be noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"CLUBS.CSV"}));
    }

    void brokenDefinitionIsOneErrorBox()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(installClubsFile(event));
        // The folder is made here because installClubFormat(), which creates it in other tests,
        // would install a good definition.
        QDir().mkpath(GetFormatsFolder());
        const QString definition = GetFormatsFolder() + QStringLiteral("/clubs_csv.caf");
        QFile f(definition);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text breaks off inside the opening tag, so it cannot be parsed.
        f.write("<archiveDefinition fileFormat=\"delimited\"");
        f.close();
        ScriptedDialogs boxes;
        TClubArchiveRecord found;
        // Unlike a club that is not found, a definition that cannot be read is reported. The box
        // begins with the path of the definition, since that is the file to mend, not the
        // register.
        QVERIFY(!FindClubInArchive(QStringLiteral("clubShort"), QStringLiteral("ABC"), found));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        QVERIFY2(boxes.boxes[0].message.startsWith(definition + QStringLiteral(": ")),
            qPrintable(boxes.boxes[0].message));
        // The update fails in the same way and adds one box of its own, so a call reports the
        // fault once.
        QCOMPARE(UpdateClubsFromArchive(TrknConfig.ClubArchiveFile), -1);
        QCOMPARE(boxes.boxes.size(), 2);
    }

    // Empty settings each time; "file" and "definition" say which of the defaults exist.
    void checkClubArchive_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("definitionThere");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer"); // to the question
        QTest::addColumn<QString>("chosen"); // in the file dialog; null cancels
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("fileDialogs");
        QTest::addColumn<int>("optionPages");
        QTest::addColumn<bool>("fileSettingChosen");
        // The answer No is there to show that it is not used: with both files in place there is no
        // question. This is the one row where the call returns true.
        QTest::newRow("both there: ready, nothing asked")
            << true << true << true << int(mrNo) << QString() << true << 0 << 0 << 0 << false;
        QTest::newRow("not asking")
            << false << false << false << int(mrYes) << "mine.csv" << false << 0 << 0 << 0 << false;
        QTest::newRow("No") << false << false << true << int(mrNo) << "mine.csv" << false << 1 << 0
                            << 0 << false;
        // The choices are made and the call still returns false: it does not go on with the work
        // the user had asked for.
        QTest::newRow("Yes: the file, then the options")
            << false << false << true << int(mrYes) << "mine.csv" << false << 1 << 1 << 1 << true;
        // Cancelling the file dialog ends the selection, so the options are not opened although
        // the definition is missing as well.
        QTest::newRow("Yes, the file dialog cancelled")
            << false << false << true << int(mrYes) << QString() << false << 1 << 1 << 0 << false;
        QTest::newRow("definition missing: only the options")
            << true << false << true << int(mrYes) << "mine.csv" << false << 1 << 0 << 1 << false;
        // The definition is there, so the options page stays closed once a file has been chosen.
        QTest::newRow("file missing: only the file")
            << false << true << true << int(mrYes) << "mine.csv" << false << 1 << 1 << 0 << true;
    }
    void checkClubArchive()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, definitionThere);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(bool, ready);
        QFETCH(int, questions);
        QFETCH(int, fileDialogs);
        QFETCH(int, optionPages);
        QFETCH(bool, fileSettingChosen);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        if (fileThere) QVERIFY(installClubsFile(event));
        if (definitionThere) QVERIFY(installClubFormat());
        const QString mine = event.dataFolder() + QLatin1Char('/') + chosen;
        QList<int> pages;
        // Stands in for the options page and notes which page was asked for. It returns true for
        // the club type alone.
        SetArchiveOptionsHook([&](int page, TArchiveType type) {
            pages << page;
            return type == atClub;
        });
        ScriptedDialogs boxes;
        boxes.answers = {TModalResult(answer)};
        ScriptedFileDialog files;
        // A null text stands for a cancelled dialog. It has to be passed on as it is, because the
        // path built above would be the data folder and no cancellation.
        files.answers = QStringList {chosen.isNull() ? QString() : mine};

        QCOMPARE(CheckClubArchive(ask), ready);
        QCOMPARE(boxes.boxes.size(), questions);
        if (questions > 0) {
            QCOMPARE(boxes.boxes[0].type, mtWarning);
            QCOMPARE(boxes.boxes[0].buttons, mbYesNo);
            QCOMPARE(boxes.boxes[0].message,
                QStringLiteral("Club archive and/or its format has not been selected. Do you want "
                               "to select them now?"));
        }
        QCOMPARE(files.requests.size(), fileDialogs);
        if (fileDialogs > 0) {
            QCOMPARE(files.requests[0].Title, QStringLiteral("Select clubs archive"));
            QCOMPARE(files.requests[0].InitialFolder, event.importFolder());
            QCOMPARE(files.requests[0].Save, false);
            QCOMPARE(files.requests[0].NameFilters, NameFiltersOfFilter(GetArchiveFileFilter()));
        }
        // Builds a list with as many entries of the value 1 as pages are expected: empty for 0,
        // {1} for 1. Both the number of calls and the page are checked in this way.
        QCOMPARE(pages, QList<int>(optionPages, 1));
        // An existing file is taken with the letters it has on disk, Clubs.csv. If there is none,
        // the setting gets the default's own spelling, CLUBS.CSV.
        const QString defaultFile = event.importFolder()
            + (fileThere ? QStringLiteral("/Clubs.csv") : QStringLiteral("/CLUBS.CSV"));
        // A dialog that was cancelled or not shown leaves the default path in the setting.
        QCOMPARE(TrknConfig.ClubArchiveFile, fileSettingChosen ? mine : defaultFile);
        QCOMPARE(TrknConfig.ClubArchiveFormat, QStringLiteral("clubs_csv"));
        if (fileSettingChosen) {
            // The choice was saved with the settings.
            ResetProgramOptions();
            // The options were reset just before, so the path compared next comes from the stored
            // settings and not from what the call left in memory.
            LoadProgramOptions();
            QCOMPARE(TrknConfig.ClubArchiveFile, mine);
        }
    }

    void fileFilterNamesTheThreeKinds()
    {
        // Captions and patterns alternate, separated by bars: six parts make three kinds. The
        // dialog check above splits the same text with NameFiltersOfFilter().
        QCOMPARE(GetArchiveFileFilter(),
            QStringLiteral("Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*.*)|*.*"));
    }

    void countryList_data()
    {
        // The two flags say which of the files exist; a country is found when both do. In the
        // other rows an empty text is expected and, as the test checks, no box.
        QTest::addColumn<bool>("listThere");
        QTest::addColumn<bool>("definitionThere");
        QTest::addColumn<bool>("toName");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code to name") << true << true << true << "CZE"
                                      << "Czech Republic";
        QTest::newRow("name to code") << true << true << false << "Slovakia"
                                      << "SVK";
        QTest::newRow("exact: cze") << true << true << true << "cze"
                                    << "";
        QTest::newRow("code not in the list") << true << true << true << "XXX"
                                              << "";
        QTest::newRow("no list") << false << true << true << "CZE"
                                 << "";
        QTest::newRow("no definition") << true << false << true << "CZE"
                                       << "";
    }
    void countryList()
    {
        QFETCH(bool, listThere);
        QFETCH(bool, definitionThere);
        QFETCH(bool, toName);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        // Without the flag the file is simply not copied, so the lookup meets an import folder
        // that has no list.
        if (listThere)
            QVERIFY(copyFile(QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Import/Countries.csv"),
                event.importFolder(), QStringLiteral("Countries.csv")));
        if (definitionThere)
            QVERIFY(copyFile(ShippedFormats + QStringLiteral("/Countries.oaf"), GetFormatsFolder(),
                QStringLiteral("Countries.oaf")));
        ScriptedDialogs boxes;
        // The same columns serve both directions: toName decides whether the value is a code or a
        // name.
        QCOMPARE(toName ? CountryShortToName(value) : CountryNameToShort(value), expected);
        QVERIFY(boxes.boxes.isEmpty());
        // The text set beforehand shows that a failed lookup clears the result; a caller does not
        // get the country of an earlier call.
        QString result = QStringLiteral("previous");
        // The general lookup takes the field to search, the value sought and the field to return.
        // It always asks for CZE here, so its outcome depends on the two files and not on the
        // row's value.
        QCOMPARE(LookupCountryArchive(QStringLiteral("countryShort"), QStringLiteral("CZE"),
                     QStringLiteral("countryName"), result),
            listThere && definitionThere);
        QCOMPARE(
            result, listThere && definitionThere ? QStringLiteral("Czech Republic") : QString());
    }
};

// The dialogs are scripted, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestClubArchive)
#include "tst_clubarchive.moc"
