/*
 * Drives the competitor archive through files written to disk: import into an event, update of an
 * event from a register, export, merge back into a register, and look-ups of one person. A case
 * usually opens an EventStore, installs a delimited definition, selects its name in TrknConfig,
 * writes the file and calls one archive function while ScriptedDialogs collects the boxes. Results
 * are read back through global buffers such as PersonBuf, RunBuf and ClubBuf, so the order of
 * reads matters: the next read replaces what the last one left. Many cases run for each store
 * mode, because own files and tables must give the same answers.
 */
#include "archive/ArchiveU.h"
#include "archive/PersonArchive.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

// Imports, updates and merges that went through showed the line of their counts, nothing else.
bool onlyCountsShown(const ScriptedDialogs &dialogs)
{
    // The check for an empty list is needed because all_of is true of an empty range: without it a
    // call that showed no box at all would pass.
    return !dialogs.boxes.isEmpty()
        && std::all_of(dialogs.boxes.cbegin(), dialogs.boxes.cend(),
            [](const ScriptedDialogs::Box &box) { return box.type == mtInformation; });
}

// A delimited person definition "<name>.paf" in the Formats folder.
bool installFormat(const QString &name, const QStringList &fields,
    const QString &noEntry = QString(), bool header = false)
{
    // Installing under a name already in use has to replace the old definition;
    // lookupsFollowTheFiles relies on that to change the order of the fields.
    return InstallDelimitedFormat(name, QStringLiteral(".paf"), fields, noEntry, header);
}

// A file that cannot be opened gives a marker and not an empty array, so a missing file does not
// compare equal to one that exists but is empty.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Splits at CR LF alone, so a file with bare LF line ends comes back as one long line and fails
// its comparison. The break after the last line leaves one empty piece, which is dropped:
// "A\r\nB\r\n" gives A and B. A blank line before that end is kept.
QStringList readLines(const QString &file)
{
    const QString text = FromAnsi(readBytes(file));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Takes rkClass or rkClub: whatever is not a class is read from ClubBuf. The names are sorted, so
// expected lists do not depend on the order in which an import made the records.
QStringList liveNames(TRecordKind kind)
{
    QStringList names;
    for (int32_t id : EventStore::liveIds(kind)) {
        ReadRecordById(kind, id);
        names << (kind == rkClass ? ClassBuf.Name : ClubBuf.ShortName);
    }
    names.sort();
    return names;
}

// Gives -1 for an unknown name and also for one that several live persons bear, so a positive id
// proves that the name occurs exactly once. The search reads through PersonBuf, so callers read
// the person again before they look at its fields. Stored names are trimmed for the comparison,
// hence `name` must have no outer blanks.
int32_t personOfName(const QString &name)
{
    const QList<int32_t> ids
        = LiveRecordIds(rkPerson, [&] { return PersonBuf.Name.trimmed() == name; });
    return ids.size() == 1 ? ids.first() : -1;
}

// The run of the competitor in the stage as "class name, starts flag, card": "H21+111".
QString runText(int personId, int stage)
{
    // The run stays in RunBuf afterwards, and some callers read further fields from there.
    if (!ReadDataBackCasEtaZav(stage, personId)) return QStringLiteral("<no run>");
    // The copy keeps the run's values whatever the look-up of the class name does with the shared
    // buffers.
    const TRunRecord run = RunBuf;
    // A run without a class shows an empty name: "+7" starts without a class and has card 7,
    // "-12345" does not start but still holds its card.
    return ClassNameById(run.Id_Categ) + (run.Run ? QLatin1Char('+') : QLatin1Char('-'))
        + QString::number(run.ChipNo);
}

// The settings' archive: the file in the import folder and the format.
void selectArchive(const EventStore &event, const QString &file, const QString &format)
{
    // Only the settings change here. Neither the file nor the definition needs to exist yet, so a
    // case can select first and write them later.
    TrknConfig.PersonArchiveFile = event.importFolder() + QLatin1Char('/') + file;
    TrknConfig.PersonArchiveFormat = format;
}

// Adds a competitor with consecutive cards, one for each stage: card 200 in a two-stage event
// gives 200 in stage 1 and 201 in stage 2, so a test can tell from the number which stage was
// read. Card 0 leaves the stages without one. The result is the person's id, or -1 when the person
// or one of the runs cannot be read back.
int32_t addCompetitor(const QString &name, int club, int classId, const QString &natCode,
    int32_t card, bool rented = false)
{
    const int32_t id = AppendCompetitor(0, 0, club, classId, 2, name);
    if (id <= 0 || !GetRecordById(rkPerson, id)) return -1;
    PersonBuf.NatCode = natCode;
    WriteRecord(rkPerson);
    for (int stage = 1; stage <= EventSettingsBuf.StageCount; ++stage) {
        // The loop changes runs that AppendCompetitor has to have made already; it adds none
        // itself, so a stage without a run ends in -1.
        if (!ReadDataBackCasEtaZav(stage, id)) return -1;
        RunBuf.ChipNo = card ? card + stage - 1 : 0;
        RunBuf.ChipLent = rented;
        WriteCurrentRecord(rkRun);
    }
    return id;
}

// Each store, with the update finding competitors by e-card (1) or by club and national code (0).
void searchTypeRows()
{
    EventStore::addModeColumn();
    QTest::addColumn<int>("searchType");
    for (const auto &[name, mode] : EventStore::modes()) {
        EventStore::modeRow(name, mode, "by e-card") << 1;
        EventStore::modeRow(name, mode, "by club and national code") << 0;
    }
}

// The register "update.csv" of the lines in the import folder, read through the settings' person
// format "persons" of those fields, with the update finding competitors by `searchType`; empty
// when it could not be written.
QString updateRegister(
    const EventStore &event, const QStringList &fields, const QStringList &lines, int searchType)
{
    const QString file = event.importFolder() + QStringLiteral("/update.csv");
    if (!installFormat(QStringLiteral("persons"), fields) || !WriteArchiveLines(file, lines))
        return QString();
    // The settings are touched only after both files are written, so an empty result leaves them
    // as they were. Callers have to check for it before they start the update.
    TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
    TrknConfig.DBSearchType = searchType;
    return file;
}

} // namespace

// Qt Test runs a slot once for each row of its "_data" companion, on one object. The class has no
// fields: what could leak from one case into the next lies in the globals, which cleanup() and the
// opening of a new event take care of.
class TestPersonArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row, failed ones included. The archive cache and CurrentStage
    // outlive the EventStore, so without the reset a case that ends with stage 2 current, as the
    // export and merge cases do, would hand that stage to the next one.
    void cleanup()
    {
        ResetPersonArchiveCache();
        CurrentStage = 1;
    }

    // One line imported into a two-stage event that knows class H21 and club ABC.
    void importLine_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("noEntry");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("club"); // short name, empty for none
        QTest::addColumn<QStringList>("runs"); // runText of stages 1 and 2
        QTest::addColumn<QStringList>("classes"); // the event's afterwards
        // Two numbered class fields let one line say something different for each stage, whereas a
        // single className field speaks for both.
        const QStringList perStage {
            "firstName", "lastName", "clubShort", "eCard", "className1", "className2"};
        // The no-entry text clears the starts flag and the class of stage 2 but not its card, so
        // the run there reads "-12345". The blank in "12 345" is dropped on reading.
        QTest::newRow("no entry in stage 2")
            << perStage << "No entry"
            << "Jan;Novák;ABC;12 345;H21;No entry"
            << "Jan Novák"
            << "ABC" << QStringList {"H21+12345", "-12345"} << QStringList {"H21"};
        // An empty value is not the no-entry text: the run of stage 2 keeps its starts flag and
        // merely has no class, "+7". D21 is unknown to the event and is made by the import.
        QTest::newRow("an empty stage class gives none, no nameless class")
            << perStage << "No entry"
            << "Jan;Novák;ABC;7;D21;"
            << "Jan Novák"
            << "ABC" << QStringList {"D21+7", "+7"} << QStringList {"D21", "H21"};
        // A definition without a no-entry text must not turn ordinary class names into "does not
        // start": both runs keep the plus sign.
        QTest::newRow("empty no-entry text, one class for every stage")
            << QStringList {"fullName", "className", "clubShort"} << QString() << "Eva Malá;H21;ABC"
            << "Eva Malá"
            << "ABC" << QStringList {"H21+0", "H21+0"} << QStringList {"H21"};
        // The one field speaks for both stages, so both runs lose their starts flag. The text
        // itself must not become a class, hence the class list still holds H21 alone.
        QTest::newRow("no-entry text in the one class field")
            << QStringList {"fullName", "className"} << "No entry"
            << "Eva Malá;No entry"
            << "Eva Malá"
            << "" << QStringList {"-0", "-0"} << QStringList {"H21"};
        QTest::newRow("no club fields: no club")
            << QStringList {"fullName", "clubShort", "clubName", "className"} << QString()
            << "Eva Malá;;;H21"
            << "Eva Malá"
            << "" << QStringList {"H21+0", "H21+0"} << QStringList {"H21"};
        QTest::newRow("a negative card is none")
            << QStringList {"fullName", "eCard"} << QString() << "Eva Malá;-5"
            << "Eva Malá"
            << "" << QStringList {"+0", "+0"} << QStringList {"H21"};
        // 1000000000 still fits a 32-bit integer, so the value is turned down by the range of card
        // numbers and not by an overflow while reading.
        QTest::newRow("a card beyond the range is none")
            << QStringList {"fullName", "eCard"} << QString() << "Eva Malá;1000000000"
            << "Eva Malá"
            << "" << QStringList {"+0", "+0"} << QStringList {"H21"};
        // The full name finds the existing club, so the person gets "ABC" although the line never
        // gives that short name, and no second club is made.
        QTest::newRow("a club known by name only")
            << QStringList {"fullName", "clubShort", "clubName"} << QString()
            << "Eva Malá;;Klub ABC"
            << "Eva Malá"
            << "ABC" << QStringList {"+0", "+0"} << QStringList {"H21"};
    }
    void importLine()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, noEntry);
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, club);
        QFETCH(QStringList, runs);
        QFETCH(QStringList, classes);
        // The modes are looped over inside the test, so the rows stay the same for each store. The
        // mode's name goes into the QVERIFY2 message, since the row name does not tell which store
        // failed.
        for (const auto &[modeName, mode] : EventStore::modes()) {
            EventStore event;
            QVERIFY(event.open(mode, 2));
            EventStore::addClass(QStringLiteral("H21"));
            EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Klub ABC"));
            QVERIFY(installFormat(QStringLiteral("persons"), fields, noEntry));
            const QString file = event.importFolder() + QStringLiteral("/persons.csv");
            QVERIFY(WriteArchiveLines(file, {line}));
            TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
            ScriptedDialogs boxes;
            QCOMPARE(ImportPersonsFromArchive(file), 1);
            QVERIFY(onlyCountsShown(boxes));
            const int32_t id = personOfName(name);
            QVERIFY2(id > 0, modeName);
            QCOMPARE(QStringList({runText(id, 1), runText(id, 2)}), runs);
            QCOMPARE(liveNames(rkClass), classes);
            // PersonBuf has to be filled again: the search by name went through other persons, and
            // the calls in between may have used the buffers as well.
            QVERIFY(ReadRecordById(rkPerson, id));
            QCOMPARE(ClubShortNameById(PersonBuf.Id_Club), club);
            // Checked in each row: neither an empty club field nor a club given by its full name
            // may add a club.
            QCOMPARE(liveNames(rkClub), QStringList {"ABC"});
        }
    }

    // Names longer than the club record holds still find the club made from the first line.
    void longClubNamesMakeEachClubOnce_data() { EventStore::modeRows(); }
    void longClubNamesMakeEachClubOnce()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        QVERIFY(installFormat(QStringLiteral("persons"), {"fullName", "clubShort", "clubName"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        // This name has 43 characters. The import can find the club again for the second line only
        // if it compares the name as the record holds it; compared in full length, each line would
        // make a club of its own.
        const QString longName = QStringLiteral("Tělovýchovná jednota Sokol Horní Dolní 1891");
        // Guards the test's own data: a name that fits the record would pass without touching the
        // case at hand.
        QVERIFY(longName.size() > 40);
        QVERIFY(WriteArchiveLines(file,
            {"Jan Novák;;" + longName, "Eva Malá;;" + longName, "Petr Dlouhý;LONGSHORT12;",
                "Jiří Krátký;LONGSHORT12;"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        QCOMPARE(ImportPersonsFromArchive(file), 4);
        // Four lines make two clubs, one from the long full name and one from the long short name.
        QCOMPARE(EventStore::liveIds(rkClub).size(), 2);
        const auto clubOf = [](const QString &name) {
            return ReadRecordById(rkPerson, personOfName(name)) ? int(PersonBuf.Id_Club) : -1;
        };
        QCOMPARE(clubOf(QStringLiteral("Eva Malá")), clubOf(QStringLiteral("Jan Novák")));
        QCOMPARE(clubOf(QStringLiteral("Jiří Krátký")), clubOf(QStringLiteral("Petr Dlouhý")));
        // The short name of eleven characters is cut to ten, so "LONGSHORT12" is held as
        // "LONGSHORT1".
        QCOMPARE(
            ClubShortNameById(clubOf(QStringLiteral("Petr Dlouhý"))), QStringLiteral("LONGSHORT1"));
    }

    // Blank lines and lines of separators alone, as spreadsheets leave them, add nobody.
    // An event that can hold two more persons: the import stops at the first refused line,
    // keeps what came before, and tells it in one box, not in one box per line.
    void importTheEventCannotHoldStopsOnce_data() { EventStore::modeRows(); }
    void importTheEventCannotHoldStopsOnce()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        const int32_t last = MaxRecordId(rkPerson);
        // Both branches leave room for two persons. If the highest number is 65535, the tables
        // continue after 65533 and the own file is brought to 65533 records, so the first new
        // person gets 65534 and the second 65535.
        if (mode == StoreMode::Tables) {
            QVERIFY(TableOfKind(rkPerson)->SetSequence(last - 2));
        } else {
            const QString name = WorkingFileName(CurrentEventName, rkPerson);
            // The store has to let go of the file before its length is changed from outside, and
            // to open it again afterwards to work with the new length. In an own file the place of
            // a record gives its number, so the length alone decides which number comes next.
            CloseRecordFile(rkPerson);
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(qint64(last - 2) * KindRecordSize(rkPerson)));
            file.close();
            QVERIFY(OpenRecordFile(rkPerson, name, false));
        }
        QVERIFY(installFormat(QStringLiteral("persons"), {"fullName", "eCard"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        QVERIFY(
            WriteArchiveLines(file, {"A One;1", "B Two;2", "C Three;3", "D Four;4", "E Five;5"}));
        ScriptedDialogs boxes;
        // The result counts the competitors taken. The three not imported are C, which found no
        // number left, and D and E behind it, which the import no longer tried.
        QCOMPARE(ImportPersonsFromArchive(file), 2);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).type, mtError);
        // Only the start of the text is compared; what follows the limit is left open here.
        QVERIFY2(boxes.boxes.at(0).message.startsWith(
                     QStringLiteral("Imported: 2, not imported: 3. No further competitor can be "
                                    "added: competitor numbers cannot exceed 65535")),
            qPrintable(boxes.boxes.at(0).message));
        // B has the very last number, so the import used the range up to its end and did not stop
        // one too early.
        QVERIFY(personOfName(QStringLiteral("B Two")) == last);
        QCOMPARE(personOfName(QStringLiteral("C Three")), -1);
    }

    // Without a name field every line would make a nameless competitor.
    void importWithoutANameFieldIsRefused()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        // The definition is valid and its lines hold usable cards and clubs, so the missing name
        // field is the one reason for the refusal.
        QVERIFY(installFormat(QStringLiteral("cards"), {"eCard", "clubShort"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("cards");
        const QString file = event.importFolder() + QStringLiteral("/cards.csv");
        QVERIFY(WriteArchiveLines(file, {"111;ABC", "222;ABC"}));
        ScriptedDialogs boxes;
        QCOMPARE(ImportPersonsFromArchive(file), 0);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).type, mtError);
        QVERIFY2(boxes.boxes.at(0).message.endsWith(
                     "an import needs a name field (fullName, firstName or lastName)"),
            qPrintable(boxes.boxes.at(0).message));
        // Not even an empty person record was added: the refusal comes before the first line is
        // stored.
        QCOMPARE(RecordCount(rkPerson), 0);
        // With no format selected the message names the setting, not a file without a name.
        TrknConfig.PersonArchiveFormat.clear();
        // The same dialog object goes on collecting, so the second refusal is found at index 1.
        QCOMPARE(ImportPersonsFromArchive(file), 0);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.at(1).message,
            QStringLiteral("No format of the competitors archive is selected (Event "
                           "administration options, Import)."));
    }

    void emptyLinesAddNobody()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::Tables, 1));
        QVERIFY(installFormat(QStringLiteral("persons"), {"fullName", "clubShort", "className"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        // The last line has blanks between its separators: values count as empty after trimming,
        // not only when they have no characters.
        QVERIFY(WriteArchiveLines(file, {"Jan Novák;ABC;H21", "", ";;", " ; ;"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        QCOMPARE(ImportPersonsFromArchive(file), 1);
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 1);
        // The lines of separators must not leave a nameless club behind either.
        QCOMPARE(EventStore::liveIds(rkClub).size(), 1);
    }

    void importCreatesClubsAndClassesOnce_data() { EventStore::modeRows(); }
    void importCreatesClubsAndClassesOnce()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        // Registration numbers of seven characters, as Czech clubs give them.
        EventSettingsBuf.NatCodeLength = 7;
        // Each of these fields must land in its own record: the club fields in ClubBuf, the class
        // in a class, and licence, ranking and code in PersonBuf, all of which are read back
        // below.
        QVERIFY(installFormat(QStringLiteral("persons"),
            {"fullName", "clubShort", "clubName", "countryShort", "className", "licence",
                "rankingNumber", "rankingKoef", "nationalCode"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        // The first two lines share a new club and a new class, which have to be made once. The
        // second and third leave values empty, and 70000 is a ranking too large to be held.
        QVERIFY(WriteArchiveLines(file,
            {"Jan Novák;NEW;;;H21;A;70000;12.5;NEW8001", "Eva Malá;NEW;;;H21;;12;;NEW8502",
                "Petr Dlouhý;SK1;Slovenský klub;SVK;D21;x;;;"}));
        // The event's only person, still without a name, takes the first line.
        const int32_t blank = AppendCompetitor(0, 0, 0, 0, 2, QString());
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        QCOMPARE(ImportPersonsFromArchive(file), 3);
        // The nameless person keeps its number and is filled in, so three lines add two new
        // records and no blank one remains.
        QCOMPARE(personOfName(QStringLiteral("Jan Novák")), blank);
        QCOMPARE(liveNames(rkClass), QStringList({"D21", "H21"}));
        QCOMPARE(liveNames(rkClub), QStringList({"NEW", "SK1"}));
        QVERIFY(ReadRecordById(rkClub, FindClubId(QStringLiteral("NEW"))));
        // A new club whose line gives no full name takes its short name for it, and without a
        // country it gets CZE. SK1 below shows that a country in the line takes precedence.
        QCOMPARE(ClubBuf.Name, QStringLiteral("NEW"));
        QCOMPARE(ClubBuf.Country, QStringLiteral("CZE"));
        QVERIFY(ReadRecordById(rkClub, FindClubId(QStringLiteral("SK1"))));
        QCOMPARE(ClubBuf.Country, QStringLiteral("SVK"));
        QVERIFY(ReadRecordById(rkPerson, blank));
        QCOMPARE(PersonBuf.Lic, LicLetterToNumber(QStringLiteral("A")));
        QCOMPARE(int(PersonBuf.Ranking), 0); // beyond the field: unset
        // 12.5 has an exact binary form, so the comparison does not hang on rounding.
        QCOMPARE(PersonBuf.RankPoints, 12.5);
        QVERIFY(ReadRecordById(rkPerson, personOfName(QStringLiteral("Eva Malá"))));
        QCOMPARE(int(PersonBuf.Ranking), 12);
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("NEW8502"));
    }

    // A national code longer than the event's length is not taken, so it cannot run into the
    // next column of a list: the box names the lines and where the length is set.
    void tooLongNationalCodeIsRefused_data() { EventStore::modeRows(); }
    void tooLongNationalCodeIsRefused()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        EventSettingsBuf.NatCodeLength = 4;
        QVERIFY(
            installFormat(QStringLiteral("persons"), {"fullName", "clubShort", "nationalCode"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        // With a length of 4, "8502" just fits and is taken, while the two codes of seven
        // characters are not. The good line stands between the bad ones, so the box has to collect
        // names across the file.
        QVERIFY(WriteArchiveLines(
            file, {"Ondřej Dvořák;CKR;CKR8203", "Eva Malá;CKR;8502", "Jan Novák;CKR;CKR8001"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        ScriptedDialogs dialogs;
        // All three lines count as imported: a refused code costs the competitor the code, not the
        // entry.
        QCOMPARE(ImportPersonsFromArchive(file), 3);
        // The warning about the codes comes first and the counts come last, so the two boxes can
        // be told apart by their place.
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("A national code longer than 4 characters (Options > Application) was "
                           "not taken:\nOndřej Dvořák: CKR8203\nJan Novák: CKR8001"));
        QCOMPARE(dialogs.boxes.last().message, QStringLiteral("Imported: 3, not imported: 0."));
        QVERIFY(ReadRecordById(rkPerson, personOfName(QStringLiteral("Ondřej Dvořák"))));
        // The code is left empty, not cut down to four characters, which would give the competitor
        // a wrong one.
        QCOMPARE(PersonBuf.NatCode, QString());
        QVERIFY(ReadRecordById(rkPerson, personOfName(QStringLiteral("Eva Malá"))));
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("8502"));
    }

    // An update from the register finds the competitor by card and takes the rest of the line,
    // but not a national code longer than the event's length; the box names the competitor
    // even where the line leaves the name blank.
    void tooLongNationalCodeIsNotTakenAtUpdate_data() { EventStore::modeRows(); }
    void tooLongNationalCodeIsNotTakenAtUpdate()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        EventSettingsBuf.NatCodeLength = 4;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t a = addCompetitor(QStringLiteral("Adam Petr"), abc, h21, "A1", 111);
        const int32_t b = addCompetitor(QStringLiteral("Bedřich Král"), abc, h21, "B2", 222);
        const int32_t c = addCompetitor(QStringLiteral("Cyril Malý"), abc, h21, "C3", 333);
        // The third line has a blank for a name. The card finds the competitor, so the box can
        // name Cyril Malý from the event.
        const QString file = updateRegister(event,
            {"fullName", "clubShort", "nationalCode", "eCard", "rankingNumber"},
            {"Adam Petr;ABC;ABC8001;111;5", "Bedřich Král;ABC;8002;222;6", " ;ABC;ABC8003;333;7"},
            1);
        QVERIFY(!file.isEmpty());
        ScriptedDialogs boxes;
        QCOMPARE(UpdatePersonsFromArchive(file), 3);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.first().type, mtWarning);
        QCOMPARE(boxes.boxes.first().message,
            QStringLiteral("A national code longer than 4 characters (Options > Application) was "
                           "not taken:\nAdam Petr: ABC8001\nCyril Malý: ABC8003"));
        QCOMPARE(boxes.boxes.last().type, mtInformation);
        QVERIFY(ReadRecordById(rkPerson, a));
        // The refused code leaves the old one standing and does not empty it; the ranking from the
        // same line is still taken.
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("A1"));
        QCOMPARE(int(PersonBuf.Ranking), 5);
        QVERIFY(ReadRecordById(rkPerson, b));
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("8002"));
        QVERIFY(ReadRecordById(rkPerson, c));
        // A blank name in the line does not overwrite the one in the event.
        QCOMPARE(PersonBuf.Name, QStringLiteral("Cyril Malý"));
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("C3"));
        QCOMPARE(int(PersonBuf.Ranking), 7);
    }

    // Competitors A (card 111, rented), B (no card) and C (card 333) of club ABC, class H21.
    void updateChangesOnlyMatchingCompetitors_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("searchType");
        QTest::addColumn<int>("found");
        for (const auto &[name, mode] : EventStore::modes()) {
            // By card the lines of A and C are found. The line of B gives no card, and an empty
            // card must not match a competitor without one. By club and code B is found too, which
            // makes three.
            EventStore::modeRow(name, mode, "by e-card") << 1 << 2;
            EventStore::modeRow(name, mode, "by club and national code") << 0 << 3;
        }
    }
    void updateChangesOnlyMatchingCompetitors()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, searchType);
        QFETCH(int, found);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        // Registration numbers of seven characters, as Czech clubs give them.
        EventSettingsBuf.NatCodeLength = 7;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        // DEF belongs to the event so that the line with A's code in another club fails on the
        // pair of club and code, and not because its club is unknown.
        EventStore::addClub(QStringLiteral("DEF"));
        const int32_t a
            = addCompetitor(QStringLiteral("Adam Petr"), abc, h21, "ABC8001", 111, true);
        const int32_t b = addCompetitor(QStringLiteral("Bedřich Král"), abc, h21, "ABC8002", 0);
        const int32_t c = addCompetitor(QStringLiteral("Cyril Malý"), abc, h21, "ABC8003", 333);
        const QString file = updateRegister(event,
            {"fullName", "clubShort", "nationalCode", "eCard", "className", "rankingNumber"},
            {// A by both keys: a blank name and no class leave them.
                " ;ABC;ABC8001;111;;55",
                // Nobody: its club and class must not appear.
                "Nový Člověk;XYZ;XYZ1;999;D99;1",
                // A's national code in another club of the event is not A.
                "Jiný Adam;DEF;ABC8001;;;7",
                // B only by club and national code: it has no card.
                "Bohouš Král;ABC;ABC8002;;H21;3",
                // C by both keys: its new class is made.
                "Cyril Malý;ABC;ABC8003;333;D35;"},
            searchType);
        QVERIFY(!file.isEmpty());
        ScriptedDialogs boxes;
        // By card, 111 finds A and 333 finds C, while 999 and the two empty cards find nobody. By
        // club and code, ABC with ABC8001, ABC8002 and ABC8003 finds A, B and C, while XYZ with
        // XYZ1 and DEF with ABC8001 find nobody.
        QCOMPARE(UpdatePersonsFromArchive(file), found);
        QVERIFY(onlyCountsShown(boxes));
        // D35 comes from a line that found its competitor. D99 and the club XYZ come from a line
        // that found nobody, so records may be made only after the match.
        QCOMPARE(liveNames(rkClass), QStringList({"D35", "H21"}));
        QCOMPARE(liveNames(rkClub), QStringList({"ABC", "DEF"}));

        QVERIFY(ReadRecordById(rkPerson, a));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Adam Petr"));
        QCOMPARE(int(PersonBuf.Ranking), 55);
        // An empty class in the line leaves H21. The call also leaves this run in RunBuf, which
        // the check of the rented flag right below reads, so nothing may come between the two.
        QCOMPARE(runText(a, 1), QStringLiteral("H21+111"));
        QVERIFY(RunBuf.ChipLent); // the definition has no rentedECard
        QVERIFY(ReadRecordById(rkPerson, b));
        // When the search goes by card, B is not found and keeps both its name and its ranking of
        // 0.
        QCOMPARE(PersonBuf.Name,
            searchType == 0 ? QStringLiteral("Bohouš Král") : QStringLiteral("Bedřich Král"));
        QCOMPARE(int(PersonBuf.Ranking), searchType == 0 ? 3 : 0);
        QVERIFY(ReadRecordById(rkPerson, c));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Cyril Malý"));
        QCOMPARE(int(PersonBuf.Ranking), 0);
        // The new class is made and also set in the run; the card by which C may have been found
        // stays as it was.
        QCOMPARE(runText(c, 1), QStringLiteral("D35+333"));
    }

    // Two lines of a register that give one key (a club and national code, or a card) cannot
    // be told apart: neither is written over the competitor of that key, and both are counted
    // as passed over. A line of another key still updates its competitor.
    void updatePassesOverLinesOfADoubledKey_data() { searchTypeRows(); }
    void updatePassesOverLinesOfADoubledKey()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, searchType);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        EventSettingsBuf.NatCodeLength = 7;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t iac = EventStore::addClub(QStringLiteral("IAC"));
        const int32_t tibor
            = addCompetitor(QStringLiteral("Tibor Sedláček"), iac, h21, "IAC9402", 111);
        const int32_t eva = addCompetitor(QStringLiteral("Eva Malá"), iac, h21, "IAC9501", 222);
        // The first two lines agree in the card as well as in club and code, so both search types
        // meet the doubled key. The second bears Tibor's own name, which still must not decide
        // between them.
        const QString file = updateRegister(event,
            {"fullName", "clubShort", "nationalCode", "eCard", "rankingNumber"},
            {"Božena Šimková;IAC;IAC9402;111;5", "Tibor Sedláček;IAC;IAC9402;111;6",
                "Eva Malá;IAC;IAC9501;222;7"},
            searchType);
        QVERIFY(!file.isEmpty());
        ScriptedDialogs boxes;
        TArchiveCounts counts;
        // This call hands out the counts, which tell passed-over lines from updated ones. Both
        // lines of the doubled key are refused, the first included, so a key has to be known as
        // doubled before the first of its lines is written.
        QCOMPARE(UpdatePersonsFromPersonArchive(file, &counts), 1);
        QCOMPARE(counts.Refused, 2);
        QVERIFY(ReadRecordById(rkPerson, tibor));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Tibor Sedláček"));
        QCOMPARE(int(PersonBuf.Ranking), 0);
        QVERIFY(ReadRecordById(rkPerson, eva));
        QCOMPARE(int(PersonBuf.Ranking), 7);
    }

    // A card, or a club and national code, that a relay member holds finds its leg (the member
    // has no run of its own): the runner takes the line, but the leg stays in its team's class
    // and the line's class is not made.
    void updateKeepsARelayLegInItsTeam_data() { searchTypeRows(); }
    void updateKeepsARelayLegInItsTeam()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, searchType);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        // Registration numbers of seven characters, as Czech clubs give them.
        EventSettingsBuf.NatCodeLength = 7;
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t team = EventStore::addTeam(1, relay, 1);
        // A person added this way gets no run. The search by card can reach the runner only
        // through the leg, and the search by club and code finds a person whose only run belongs
        // to a team.
        const int32_t runner = EventStore::addPerson(QStringLiteral("Leg Runner"), abc);
        QVERIFY(team > 0 && runner > 0);
        QVERIFY(GetRecordById(rkPerson, runner));
        PersonBuf.NatCode = QStringLiteral("ABC8005");
        WriteRecord(rkPerson);
        // The card sits on leg 2 of the team; the record's number is kept, to read back this very
        // run after the update.
        const int32_t leg
            = EventStore::addRun(1, team, 2, runner, relay, [](TRunRecord &r) { r.ChipNo = 555; });
        const QString file = updateRegister(event,
            {"fullName", "clubShort", "nationalCode", "eCard", "className", "rankingNumber"},
            {"Lea Runner;ABC;ABC8005;555;H21;9"}, searchType);
        QVERIFY(!file.isEmpty());
        ScriptedDialogs boxes;
        QCOMPARE(UpdatePersonsFromArchive(file), 1);
        QVERIFY(onlyCountsShown(boxes));

        QVERIFY(ReadRecordById(rkPerson, runner));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Lea Runner"));
        QCOMPARE(int(PersonBuf.Ranking), 9);
        QVERIFY(ReadRecordById(rkRun, leg));
        // Class and team of the leg must both survive: a leg moved into H21 would stand in another
        // class than its team.
        QCOMPARE(int(RunBuf.Id_Categ), relay);
        QCOMPARE(int(RunBuf.Id_Team), team);
        QCOMPARE(int(RunBuf.ChipNo), 555);
        // H21 appears in the line but not among the classes, so the check for a relay leg has to
        // come before the class is made.
        QCOMPARE(liveNames(rkClass), QStringList({"R"}));
    }

    // A result is a running time only when it is a time, and the number goes where the event
    // keeps numbers, on import and on update.
    void resultsAndNumbers_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("startNoType");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "numbers in the runs") << 0;
            EventStore::modeRow(name, mode, "numbers in the persons") << 1;
        }
    }
    void resultsAndNumbers()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, startNoType);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        EventSettingsBuf.StartNoType = int16_t(startNoType);
        EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(installFormat(QStringLiteral("persons"),
            {"fullName", "className", "eCard", "bibNumber", "result", "startTime"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        // Eva's start time has 75 seconds.
        QVERIFY(WriteArchiveLines(file,
            {"Jan Novák;H21;101;11;45.23;10.30", "Eva Malá;H21;102;12; DISK;10.75",
                "Petr Dlouhý;H21;103;13;3  45.23", "Ota Malý;H21;104;14;45.23 2mp",
                "Ivo Nový;H21;105;15;42.05,3"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        ScriptedDialogs boxes;
        QCOMPARE(ImportPersonsFromArchive(file), 5);
        // The running time ("-" for none) and the start number.
        const auto shown = [](const char *name) {
            const int32_t id = personOfName(QString::fromUtf8(name));
            if (id <= 0 || !ReadDataBackCasEtaZav(1, id)) return QStringLiteral("<no run>");
            // The run is copied and put back after the person is read. StartNoText() takes no
            // arguments and works on the shared buffers, so both have to hold this competitor,
            // whichever of them the event keeps its numbers in.
            const TRunRecord run = RunBuf;
            if (!ReadRecordById(rkPerson, id)) return QStringLiteral("<no person>");
            RunBuf = run;
            // NoTime marks a run without a running time and must not be converted as if it were
            // one.
            const QString time = run.RunTime == NoTime
                ? QStringLiteral("-")
                : QString::number(PackedToMinSec(run.RunTime), 'f', 3);
            return time + QLatin1Char(' ') + StartNoText().trimmed();
        };
        QCOMPARE(shown("Jan Novák"), QStringLiteral("45.230 11"));
        QCOMPARE(shown("Eva Malá"), QStringLiteral("- 12"));
        QCOMPARE(shown("Petr Dlouhý"), QStringLiteral("- 13"));
        QCOMPARE(shown("Ota Malý"), QStringLiteral("- 14"));
        QCOMPARE(shown("Ivo Nový"), QStringLiteral("42.053 15"));
        const auto start = [](const char *name) {
            // A competitor or run that is not found gives -1.0, so it cannot be taken for a start
            // time from the file.
            const int32_t id = personOfName(QString::fromUtf8(name));
            return id > 0 && ReadDataBackCasEtaZav(1, id) ? PackedToMinSec(RunBuf.StartTime) : -1.0;
        };
        QCOMPARE(start("Jan Novák"), 10.30);
        // No time a run cannot hold: Eva starts as one without a start time.
        QCOMPARE(start("Eva Malá"), start("Petr Dlouhý"));

        // From here on competitors are found by card, so the lines need the cards of the import,
        // 101 and 105.
        TrknConfig.DBSearchType = 1;
        // Jan's line has a new number and no result, Ivo's a status word and no number. Neither
        // may erase what the event holds: Jan keeps 45.230 and gets number 21, Ivo keeps 42.053
        // and number 15.
        QVERIFY(WriteArchiveLines(file, {"Jan Novák;H21;101;21;", "Ivo Nový;H21;105;; DISK"}));
        QCOMPARE(UpdatePersonsFromArchive(file), 2);
        QCOMPARE(shown("Jan Novák"), QStringLiteral("45.230 21"));
        QCOMPARE(shown("Ivo Nový"), QStringLiteral("42.053 15"));
        QVERIFY(onlyCountsShown(boxes));
    }

    void exportReimportsToTheSameFields_data() { EventStore::modeRows(); }
    void exportReimportsToTheSameFields()
    {
        QFETCH(StoreMode, mode);
        const QStringList fields {"firstName", "lastName", "clubShort", "clubName", "nationalCode",
            "eCard", "rentedECard", "className", "licence", "startTime", "startSequence",
            "bibNumber", "rankingNumber", "rankingKoef", "wre", "user"};
        // Turns one competitor into a list of strings that still holds after the event is opened
        // anew, when ids and buffers mean something else. The run is that of stage 2, the stage
        // exported and imported here.
        const auto snapshot = [](int32_t id) {
            QStringList s;
            if (!ReadRecordById(rkPerson, id)) return s;
            // Person and run are copied before the names of club and class are looked up, so the
            // values do not depend on what those look-ups do with the buffers.
            const TPersonRecord p = PersonBuf;
            s << p.Name << ClubShortNameById(p.Id_Club) << ClubNameById(p.Id_Club) << p.NatCode
              << LicNumberToLetter(p.Lic) << QString::number(p.Ranking)
              << QString::number(p.RankPoints) << p.IOF << p.user1;
            if (!ReadDataBackCasEtaZav(2, id)) return s;
            const TRunRecord r = RunBuf;
            s << ClassNameById(r.Id_Categ) << QString::number(r.ChipNo)
              << QString::number(r.ChipLent) << QString::number(r.StartSeq)
              << MinSecToStr(PackedToMinSec(r.StartTime)) << StartNoText().trimmed();
            return s;
        };
        QList<QStringList> exported;
        QString file;
        {
            EventStore event;
            QVERIFY(event.open(mode, 2));
            CurrentStage = 2;
            const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
            const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
            const int32_t abc = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Klub"));
            // This person comes first and is deleted later, so those who stay do not begin at the
            // first number.
            const int32_t gone = addCompetitor(QStringLiteral("Gone Away"), abc, h21, "X", 5);
            const int32_t jan
                = addCompetitor(QStringLiteral("Jan Novák"), abc, h21, "ABC8001", 111, true);
            const int32_t eva = addCompetitor(QStringLiteral("Eva Malá"), abc, d21, "ABC8502", 0);
            QVERIFY(GetRecordById(rkPerson, jan));
            PersonBuf.Lic = LicLetterToNumber(QStringLiteral("R"));
            PersonBuf.Ranking = 17;
            PersonBuf.RankPoints = 1234.5;
            PersonBuf.IOF = QStringLiteral("IOF1");
            PersonBuf.user1 = QStringLiteral("u1");
            WriteRecord(rkPerson);
            QVERIFY(ReadDataBackCasEtaZav(2, jan));
            RunBuf.StartSeq = 4;
            RunBuf.StartTime = MinSecToPacked(10.30);
            SetStartNoText(QStringLiteral("101"));
            WriteCurrentRecord(rkRun);
            // The keys are made while all three exist. The export thus gets the key of a deleted
            // competitor, as an open list may still hold it, and must write no line for it.
            const QList<int64_t> keys {TCasy::MakeKey(2, 0, gone, 0), TCasy::MakeKey(2, 0, jan, 0),
                TCasy::MakeKey(2, 0, eva, 0)};
            DeleteCompetitor(gone);
            exported << snapshot(jan) << snapshot(eva);

            QVERIFY(installFormat(QStringLiteral("persons"), fields));
            TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
            file = event.importFolder() + QStringLiteral("/export.csv");
            // Another file whose name differs only in letter case is not the one chosen.
            const QString upper = event.importFolder() + QStringLiteral("/EXPORT.CSV");
            // Needs a file system that tells letter case apart; elsewhere both names would mean
            // the same file and the check of its bytes would fail.
            QVERIFY(WriteArchiveLines(upper, {"Kept;1;H21"}));
            const QByteArray upperBytes = readBytes(upper);
            ScriptedFileDialog files;
            // The scripted dialog answers with this path, standing in for the user's choice.
            files.answers << file;
            ScriptedDialogs boxes;
            ExportPersonsToArchive(keys);
            QCOMPARE(files.requests.size(), 1);
            QCOMPARE(files.requests.at(0).Title, QStringLiteral("Export competitors"));
            // The chosen file does not exist yet, so there is no question about overwriting; the
            // file named in capitals must not raise one.
            QVERIFY(boxes.boxes.isEmpty());
            // Jan's card is 112, his stage 2 card, since addCompetitor gave 111 to stage 1. Zeros
            // are written differently by field: a missing card and number become empty, whereas
            // start sequence and ranking stay 0 and the ranking points have four decimals.
            QCOMPARE(readLines(file),
                QStringList(
                    {"Jan;Novák;ABC;Klub;ABC8001;112;1;H21;R;10.30;4;101;17;1234.5000;IOF1;u1",
                        "Eva;Malá;ABC;Klub;ABC8502;;0;D21;;;0;;0;0.0000;;"}));
            QCOMPARE(readBytes(upper), upperBytes);

            // Into a new event of the same shape (opening empties the event's folder).
            const QByteArray bytes = readBytes(file);
            QVERIFY(event.open(mode, 2));
            // Registration numbers of seven characters, as Czech clubs give them.
            EventSettingsBuf.NatCodeLength = 7;
            QFile again(file);
            QVERIFY(again.open(QIODevice::WriteOnly));
            again.write(bytes);
            again.close();
            // Stage, definition and format are set again, so the import does not depend on what
            // the opening left of them.
            CurrentStage = 2;
            QVERIFY(installFormat(QStringLiteral("persons"), fields));
            TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
            QCOMPARE(ImportPersonsFromArchive(file), 2);
            // The ids may differ in the new event, so the competitors are looked up by name and
            // compared with the lists taken before the export.
            QCOMPARE(snapshot(personOfName(QStringLiteral("Jan Novák"))), exported.at(0));
            QCOMPARE(snapshot(personOfName(QStringLiteral("Eva Malá"))), exported.at(1));
        }
    }

    void failedExportKeepsTheOldFile()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::Tables, 1));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        QList<int64_t> keys;
        // A line takes about 40 bytes, such as "Competitor 0 with a long name;1000;H21" and its
        // line end, so 20 of them come to about 800, well beyond the limit of 256 set below.
        for (int i = 0; i < 20; ++i)
            keys << TCasy::MakeKey(1, 0,
                addCompetitor(QStringLiteral("Competitor %1 with a long name").arg(i), 0, h21,
                    QStringLiteral("N%1").arg(i), 1000 + i),
                0);
        QVERIFY(installFormat(QStringLiteral("persons"), {"fullName", "eCard", "className"}));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        const QString file = event.importFolder() + QStringLiteral("/export.csv");
        QVERIFY(WriteArchiveLines(file, {"Old;1;H21"}));
        const QByteArray old = readBytes(file);

        ScriptedFileDialog files;
        files.answers << file;
        ScriptedDialogs boxes;
        // The file exists, so the export asks first, and without a yes it would never get as far
        // as writing.
        boxes.answers = {mrYes}; // overwrite
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets
        // the write fail with an error that the export can report. This has to happen before the
        // limit is lowered.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered: an ordinary process may raise that again up to the hard
        // one, but could not get back a lowered hard limit.
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit holds for each file the process writes. No check stands between setting and
        // restoring it, because a failing QVERIFY or QCOMPARE returns from the function and would
        // leave the later cases with the limit.
        ExportPersonsToArchive(keys);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        // The first box is the question about overwriting, the second the error.
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.at(1).type, mtError);
        QVERIFY2(boxes.boxes.at(1).message.contains(QStringLiteral("export.csv")),
            qPrintable(boxes.boxes.at(1).message));
        QCOMPARE(readBytes(file), old);
        // The half-written output must be gone too: a leftover temporary file would show up in
        // this list.
        QCOMPARE(QDir(event.importFolder()).entryList(QDir::Files), QStringList {"export.csv"});
    }

    // Stage 2 current; the first person is deleted, so persons and runs have different ids.
    // Rhea runs a relay leg of stage 2 alone, without a run of her own.
    void mergeTakesEachPersonsStageData_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("mergeMode");
        QTest::addColumn<QStringList>("expected");
        // This is the first line of the register and is compared like the others, so the merge has
        // to keep it.
        const QString header = QStringLiteral(
            "fullName;eCard;rentedECard;className1;className2;legNumber;teamBibNumber");
        // Anna's line still holds the relay leg and team of an earlier event.
        for (const auto &[name, mode] : EventStore::modes()) {
            // Without the rented cards Bára is left out. Anna's card 201 is that of stage 2, while
            // her two classes come one from each stage. Someone's line matches nobody and stays as
            // it was. Rhea has no run in stage 1, hence the empty className1, and new lines follow
            // the old ones.
            EventStore::modeRow(name, mode, "mode 1")
                << 1
                << QStringList {header, "Anna Nová;201;0;H21;D21;0;", "Someone;555;0;X;Y;2;7",
                       "Rhea Relay;401;0;;R;2;"};
            EventStore::modeRow(name, mode, "mode 3, rented cards too")
                << 3
                << QStringList {header, "Anna Nová;201;0;H21;D21;0;", "Someone;555;0;X;Y;2;7",
                       "Bára Stará;301;1;D21;H21;0;", "Rhea Relay;401;0;;R;2;"};
        }
    }
    void mergeTakesEachPersonsStageData()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, mergeMode);
        QFETCH(QStringList, expected);
        EventStore event;
        QVERIFY(event.open(mode, 2));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
        const int32_t gone = addCompetitor(QStringLiteral("Gone"), 0, h21, "G", 900);
        const int32_t anna = addCompetitor(QStringLiteral("Anna Nová"), 0, h21, "A", 200);
        const int32_t bara = addCompetitor(QStringLiteral("Bára Stará"), 0, d21, "B", 300, true);
        // addCompetitor gives both stages the same class. Changing stage 2 makes Anna H21 then D21
        // and Bára D21 then H21, so a merge that took a class from the wrong stage would be
        // noticed.
        QVERIFY(ReadDataBackCasEtaZav(2, anna));
        RunBuf.Id_Categ = uint16_t(d21);
        WriteCurrentRecord(rkRun);
        QVERIFY(ReadDataBackCasEtaZav(2, bara));
        RunBuf.Id_Categ = uint16_t(h21);
        WriteCurrentRecord(rkRun);
        DeleteCompetitor(gone);
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t team = EventStore::addTeam(2, relay, 1);
        const int32_t rhea = EventStore::addPerson(QStringLiteral("Rhea Relay"));
        const int32_t leg
            = EventStore::addRun(2, team, 2, rhea, relay, [](TRunRecord &r) { r.ChipNo = 401; });
        // The ids are checked before the merge, so a failed setup does not look like a fault of
        // the merge.
        QVERIFY(team > 0 && rhea > 0 && leg > 0);
        CurrentStage = 2;

        QVERIFY(installFormat(QStringLiteral("persons"),
            {"fullName", "eCard", "rentedECard", "className1", "className2", "legNumber",
                "teamBibNumber"},
            QString(), true));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        // Old Anna shares nothing but card 201 with Anna Nová. The merge has to find her line by
        // it, replace name and classes, and turn leg 3 of team 12 into 0 and an empty number.
        QVERIFY(
            WriteArchiveLines(file, {expected.first(), "Old Anna;201;0;;;3;12", expected.at(2)}));
        const QByteArray old = readBytes(file);
        ScriptedDialogs boxes;
        QVERIFY(UpdatePersonArchive(file, mergeMode));
        QVERIFY(onlyCountsShown(boxes));
        QCOMPARE(readLines(file), expected);
        // The backup is the file as it was before the merge, byte for byte.
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), old);
    }

    // A national register imported, updated by key and merged back: the event holds the names
    // cut to 40 characters, split at their last blank, in the code page (own files) and clubs
    // under their own short names, so a merge of an unchanged event leaves every line byte for
    // byte, and a real change writes that value alone.
    void registerRoundTrip_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QString>("encoding");
        for (const auto &[name, mode] : EventStore::modes()) {
            for (const char *encoding : {"code page", "UTF-8", "UTF-8 with its mark"})
                EventStore::modeRow(name, mode, encoding) << QString::fromLatin1(encoding);
        }
    }
    void registerRoundTrip()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, encoding);
        EventStore event;
        QVERIFY(event.open(mode, 1));
        // The register's codes are 7 characters and more: the event's lists are made as wide as
        // the record holds.
        EventSettingsBuf.NatCodeLength = 10;
        // EmptyField covers the seventh column, the year of birth, which the event has no place
        // for; its values must come through the merge untouched. The Czech header is only a line
        // to skip: the definition gives the order of the fields.
        QVERIFY(installFormat(QStringLiteral("register"),
            {"lastName", "firstName", "clubShort", "clubName", "nationalCode", "eCard",
                "EmptyField"},
            QString(), true));
        TrknConfig.PersonArchiveFormat = QStringLiteral("register");
        const QString jablonec = QStringLiteral("Klub orientačního běhu Jablonec nad Nisou");
        // One character over the 40 that are kept, so the event holds a club name that differs
        // from the one in the file.
        QCOMPARE(jablonec.size(), 41);
        // Each line brings its own difficulty: a last name of several words, a double blank, a
        // name beyond 40 characters without a card, letters foreign to Czech, a club name shared
        // by two short names, and a card written with blanks.
        const QStringList lines {QStringLiteral("Příjmení;Jméno;Oddíl;Název;Reg;Čip;Rok nar."),
            "de la Cruz Nováková;Anna;JAB;" + jablonec + ";JAB8001;2000001;1980",
            "Nový  Starý;Petr;JAB;" + jablonec + ";JAB8002;2000002;1981",
            QStringLiteral("Novák-Dvořák;Maximilián Alexandr Konstantin Josef;AAA;SK Praha;"
                           "AAA7001;;1970"),
            QStringLiteral("Ødegård;Søren;NOR;Orienteering Klubb Åsane;NOR9001;2000004;1990"),
            QStringLiteral("Dvořák;Petr;BBB;SK Praha;BBB8102;2000005;1981"),
            QStringLiteral("Král;Jan;SVK;Slovensko;SVK-12345678; 2 000 006 ;1975")};
        QByteArray bytes;
        for (const QString &line : lines)
            bytes
                += (encoding == QLatin1String("code page") ? ToAnsi(line) : line.toUtf8()) + "\r\n";
        // The mark stands before the header, so it must neither become part of a value nor get
        // lost in the merge.
        if (encoding == QLatin1String("UTF-8 with its mark")) bytes.prepend("\xEF\xBB\xBF");
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        // Written as plain bytes, because the merge is later compared with exactly these and not
        // with the text they stand for.
        WriteFileBytes(file, bytes);
        const auto name = [&](int line) {
            // Works out the name the event should hold: first name, blank, last name, cut to 40
            // characters and trimmed in case the cut ends at a blank. If the file or the store
            // uses the code page, letters it lacks are replaced first; with a UTF-8 file and
            // tables they stay as they are.
            const QStringList values
                = encoding == QLatin1String("code page") || mode == StoreMode::OwnFiles
                ? AnsiRoundTrip(lines.at(line)).split(QLatin1Char(';'))
                : lines.at(line).split(QLatin1Char(';'));
            return (values.at(1) + QLatin1Char(' ') + values.at(0)).left(40).trimmed();
        };
        ScriptedDialogs boxes;
        QCOMPARE(ImportPersonsFromArchive(file), 6);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).message, QStringLiteral("Imported: 6, not imported: 0."));
        // The names as the event holds them: the UTF-8 letters are read as letters.
        for (int line = 1; line <= 6; ++line)
            QVERIFY2(personOfName(name(line)) > 0, qPrintable(name(line)));
        // Its own short name, not the first club of that full name.
        QVERIFY(ReadRecordById(rkPerson, personOfName(name(5))));
        QCOMPARE(ClubShortNameById(PersonBuf.Id_Club).trimmed(), QStringLiteral("BBB"));

        // The update finds everyone by club and the code as the event holds it.
        TrknConfig.DBSearchType = 0;
        TArchiveCounts counts;
        // The register is the one just imported, yet its six lines count as updated and Unchanged
        // stays 0, unlike in the merge that follows.
        QCOMPARE(UpdatePersonsFromPersonArchive(file, &counts), 6);
        QCOMPARE(counts.Unchanged, 0);

        PersonArchive archive(file, QStringLiteral("register"), false);
        archive.UpdateFromEvent(0);
        // The event holds shortened names, so a merge that simply wrote its own values would
        // damage the lines. A line counts as unchanged when its values, held the way the event
        // holds them, give what is there already.
        QCOMPARE(readBytes(file), bytes);
        QCOMPARE(archive.Counts.Unchanged, 6);
        QCOMPARE(archive.Counts.Updated + archive.Counts.Added + archive.Counts.Refused, 0);

        // A new card is written into its line; the line keeps its long club name and its own
        // first and last name.
        const int32_t anna = personOfName(name(1));
        QVERIFY(ReadDataBackCasEtaZav(1, anna));
        // The card changes in the event only, so the next merge has one real difference to write.
        RunBuf.ChipNo = 2999999;
        WriteCurrentRecord(rkRun);
        archive.UpdateFromEvent(0);
        // The counts start afresh with each merge: one changed and five unchanged lines make up
        // the six, and nothing is left over from the first run.
        QCOMPARE(archive.Counts.Updated, 1);
        QCOMPARE(archive.Counts.Unchanged, 5);
        QByteArray changed = bytes;
        // The code next to the card ties the replacement to Anna's line. The pattern is plain
        // ASCII, so it has the same bytes in the three encodings.
        const QByteArray oldCard = ";JAB8001;2000001;";
        changed.replace(oldCard, ";JAB8001;2999999;");
        QCOMPARE(readBytes(file), changed);
        // The card look-up compares numbers.
        selectArchive(event, QStringLiteral("register.csv"), QStringLiteral("register"));
        TPersonArchiveRecord found;
        QVERIFY(FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("2000006"), found));
        // The look-up gives the code as the file has it, in its full twelve characters.
        QCOMPARE(found.NationalCode, QStringLiteral("SVK-12345678"));
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("name"); // empty: not found
        // Card 111 stands in two lines of the register, and the earlier one wins.
        QTest::newRow("by card, the first of two lines") << "eCard"
                                                         << "111"
                                                         << ""
                                                         << ""
                                                         << "Jan Novák";
        // A card is the number the import reads, whatever its zeros and blanks.
        QTest::newRow("by card as a number") << "eCard"
                                             << "0111"
                                             << ""
                                             << ""
                                             << "Jan Novák";
        QTest::newRow("by card, blanks in the line's digits") << "eCard"
                                                              << "222"
                                                              << ""
                                                              << ""
                                                              << "Eva Malá";
        // Eva's code together with her club; each pair is a field name and the value wanted in it.
        QTest::newRow("by club and national code") << "clubShort"
                                                   << "ABC"
                                                   << "nationalCode"
                                                   << "ABC8502"
                                                   << "Eva Malá";
        // The code alone would find Eva. Her club is ABC, so the pair as a whole must fail.
        QTest::newRow("both pairs must match") << "clubShort"
                                               << "XYZ"
                                               << "nationalCode"
                                               << "ABC8502"
                                               << "";
        // An empty value looked for in a field that does not exist must not match the lines merely
        // because they have nothing there either.
        QTest::newRow("a field the definition lacks") << "wre"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "";
    }
    void lookups()
    {
        QFETCH(QString, field1);
        QFETCH(QString, value1);
        QFETCH(QString, field2);
        QFETCH(QString, value2);
        QFETCH(QString, name);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        // The last name comes first in the file, while the name found is put together with the
        // first name in front. The header flag keeps the line "header" from being read as a
        // person.
        QVERIFY(installFormat(QStringLiteral("persons"),
            {"lastName", "firstName", "clubShort", "nationalCode", "eCard", "className"}, QString(),
            true));
        QVERIFY(WriteArchiveLines(event.importFolder() + QStringLiteral("/Register.csv"),
            {"header", "Novák;Jan;ABC;ABC8001;111;H21", "Malá;Eva;ABC;ABC8502; 0 222;D21",
                "Second;Line;ABC;ABC8003;111;H35"}));
        selectArchive(event, QStringLiteral("Register.csv"), QStringLiteral("persons"));
        ScriptedDialogs boxes;
        // Twice: the second answer comes from the copy kept in memory.
        for (int round = 0; round < 2; ++round) {
            // A fresh record for each round, so the second answer cannot pass on values left from
            // the first.
            TPersonArchiveRecord found;
            // Both field names come first; the second value follows the result as the last
            // argument.
            QCOMPARE(FindPersonInArchiveEx(field1, field2, value1, found, value2), !name.isEmpty());
            if (!name.isEmpty()) QCOMPARE(found.FullName, name);
        }
        // A search without a match is an ordinary answer and shows no box.
        QVERIFY(boxes.boxes.isEmpty());
    }

    void lookupsFollowTheFiles()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        selectArchive(event, QStringLiteral("register.csv"), QStringLiteral("persons"));
        TPersonArchiveRecord found;
        ScriptedDialogs boxes;
        // Nothing selected: no search, no message.
        QVERIFY(!FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        QVERIFY(installFormat(QStringLiteral("persons"), {"fullName", "eCard", "className"}));
        // The definition is there now but the register is not, which must stay just as silent.
        QVERIFY(!FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        QVERIFY(boxes.boxes.isEmpty());

        QVERIFY(WriteArchiveLines(file, {"Jan Novák;111;H21"}));
        QVERIFY(FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        // With fullName as the only name field, the name in the record ends with a blank, so code
        // that compares such names has to trim them.
        QCOMPARE(found.FullName, QStringLiteral("Jan Novák "));
        QCOMPARE(found.ClassNames[0], QStringLiteral("H21"));
        // A rewritten file is read again.
        QVERIFY(WriteArchiveLines(file, {"Eva Malá;111;D21;"}));
        // The new line has 17 characters like the old one, so the length of the file does not give
        // the change away.
        QVERIFY(FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        QCOMPARE(found.FullName, QStringLiteral("Eva Malá "));
        // So is a changed definition: the card is now the first field.
        QVERIFY(installFormat(
            QStringLiteral("persons"), {"eCard", "fullName", "className", "EmptyField"}));
        // Under the new order the line's first value, "Eva Malá", is read as the card, so 111 is
        // no longer found. A copy kept from the old definition would still find it.
        QVERIFY(!FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        QVERIFY(boxes.boxes.isEmpty());
        // A definition that cannot be read is shown, and nothing is found.
        QFile broken(GetArchiveDefinitionFileName(QStringLiteral("persons"), atPerson));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("<not xml");
        broken.close();
        QVERIFY(!FindPersonInArchive(QStringLiteral("eCard"), QStringLiteral("111"), found));
        // This is the one failure in the test that shows a box; the missing definition and the
        // missing register before it were silent.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).type, mtError);
    }

    void namesAndNumbersBetweenLineAndRecord()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        // Names a definition file could not carry, made here: how the convertor reads them.
        ArchiveDefinition definition;
        definition.FileFormat = ffDelimited;
        definition.Delimiter = QLatin1Char(';');
        for (const char *name : {"firstName", "lastName", "eCard", "className0", "className3",
                 "className11", "rankingKoef", "startTime", "EmptyField"})
            definition.Fields.append({QString::fromLatin1(name), 0, 0});
        // The provider is built from the definition in memory, and the file name is never opened
        // here: only the conversion between items and record is used.
        PersonArchive archive(QStringLiteral("unused.csv"), CreateDataProvider(definition), false);
        PersonRecordConvertor &persons = archive.Persons();
        // The items are matched by name. "12 345" becomes 12345, className0 and className3 go to
        // those places of the class list, and the last two named fields that the convertor does
        // not read are passed over.
        persons.SetItems({{"firstName", "Jan"}, {"lastName", "Novák"}, {"eCard", "12 345"},
            {"className0", "H21"}, {"className3", "D21"}, {"className11", "X"},
            {"rankingKoef", "12.5"}, {"startTime", "10.30"}, {"EmptyField", "ignored"}});
        const TPersonArchiveRecord &r = persons.Record;
        QCOMPARE(r.FullName, QStringLiteral("Jan Novák"));
        QCOMPARE(r.ECard, 12345);
        QCOMPARE(r.ClassNames[0], QStringLiteral("H21"));
        QCOMPARE(r.ClassNames[3], QStringLiteral("D21"));
        QCOMPARE(r.RankingKoef, 12.5);
        QVERIFY(!persons.ReadsField(QStringLiteral("className11")));
        QVERIFY(!persons.ReadsField(QStringLiteral("EmptyField")));
        QVERIFY(!persons.HasStageClasses);
        const TItemList items = persons.GetItems();
        QStringList values;
        for (const ItemRecord &item : items)
            values << item.Value;
        // One item for each field of the definition, in its order. The fields that are not read
        // come out empty rather than with their old text. The first name carries a blank behind
        // it, the ranking points have four decimals and the start time is padded in front.
        QCOMPARE(values,
            QStringList({"Jan ", "Novák", "12345", "H21", "D21", "", "12.5000", " 10.30", ""}));
        // A name of one word is written as the last name and read back from it.
        persons.Record.FullName = QStringLiteral("Smith");
        const TItemList oneWord = persons.GetItems();
        // Index 0 is firstName and index 1 is lastName, as the definition above orders them.
        QCOMPARE(oneWord.at(0).Value, QString());
        QCOMPARE(oneWord.at(1).Value, QStringLiteral("Smith"));
        persons.SetItems(oneWord);
        // Trimmed, because joining an empty first name with the last name may leave a blank at the
        // edge.
        QCOMPARE(persons.Record.FullName.trimmed(), QStringLiteral("Smith"));
        // A trailing blank, as a line with only "fullName" leaves, still gives the last name.
        persons.Record.FullName = QStringLiteral("Jan Novák ");
        const TItemList trailing = persons.GetItems();
        // The name has to be split at the blank between its words. Split at the trailing one, it
        // would give "Jan Novák" as the first name and nothing as the last.
        QCOMPARE(trailing.at(0).Value, QStringLiteral("Jan "));
        QCOMPARE(trailing.at(1).Value, QStringLiteral("Novák"));
    }
};

// Supplies a main() without a graphical interface, which is enough because the dialogs are
// scripted. The moc file is included below because a class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestPersonArchive)
#include "tst_personarchive.moc"
