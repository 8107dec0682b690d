#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>

namespace {

// The club dialog as the user fills it: OK with a short name and a name, or cancel.
class FakeClubDialog : public TClubDialogUi
{
public:
    // The dialog is registered for as long as the object lives, so a test turns it on by declaring
    // one. Copying is ruled out because the end of a copy would unregister the original.
    FakeClubDialog() { SetClubDialogUi(this); }
    ~FakeClubDialog() override { SetClubDialogUi(nullptr); }
    FakeClubDialog(const FakeClubDialog &) = delete;
    FakeClubDialog &operator=(const FakeClubDialog &) = delete;

    bool ok = true;
    QString typedShortName;
    QString typedName;
    QStringList asked; // short name, "|", writes flag, "|", the buffer's short name

    // Notes what the caller passed and what the buffer held before changing anything. A cancelled
    // dialog returns before the buffer is touched.
    bool ShowClubDialog(const QString &shortName, bool writesClub) override
    {
        // A call for "NE" with the flag off and an empty buffer is noted as "NE|0|".
        asked << shortName + QLatin1Char('|') + QString::number(writesClub) + QLatin1Char('|')
                + ClubBuf.ShortName;
        if (!ok) return false;
        ClubBuf.ShortName = typedShortName;
        ClubBuf.Name = typedName;
        return true;
    }
};

// Lists the short names of the live clubs in the current order of the store. The walk loads one
// club after another, so ClubBuf is overwritten.
QStringList clubShortNames()
{
    QStringList names;
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        // The walk itself yields ids. The record has to be read before its deleted mark is tested
        // and its name taken.
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) names << ClubBuf.ShortName;
    }
    return names;
}

} // namespace

class TestClubs : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void cleanup() { event.close(); }

    // As with classes, the key is the first ten characters. Case and trailing blanks are part of
    // it, so "ab " and "ab" are different keys.
    void keys_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("key");
        QTest::newRow("12 characters") << "ABCDEFGHIJKL"
                                       << "ABCDEFGHIJ";
        QTest::newRow("trailing blank kept") << "ab "
                                             << "ab ";
        QTest::newRow("case kept") << "Tj Abc"
                                   << "Tj Abc";
    }
    void keys()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, key);
        QCOMPARE(TOddil::MakeKey(shortName), key);
    }

    // Supplies a row per store mode, so the same checks run against own files and against the
    // table.
    void lookUps_data() { EventStore::modeRows(); }
    void lookUps()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        const int zlin = EventStore::addClub(QStringLiteral("ZLN"), QStringLiteral("OK Zlín"));
        const int brno = EventStore::addClub(QStringLiteral("BBM"), QStringLiteral("Brno"));
        // Shares the name Brno with the club before it and is then deleted, so looking up that
        // name has to give the live one.
        const int gone = EventStore::addClub(QStringLiteral("XXX"), QStringLiteral("Brno"));
        QVERIFY(GetRecordById(rkClub, gone));
        DeleteRecord(rkClub);

        QCOMPARE(FindClubId(QStringLiteral("ZLN")), zlin);
        // The club table's short-name index ignores letter case; the own index file does not.
        QCOMPARE(FindClubId(QStringLiteral("zln")), mode == StoreMode::Tables ? zlin : -1);
        QCOMPARE(FindClubId(QStringLiteral("XXX")), -1);
        QCOMPARE(FindClubIdByName(QStringLiteral("Brno")), brno);
        // Names are compared whole, so a trailing blank is enough to miss.
        QCOMPARE(FindClubIdByName(QStringLiteral("Brno ")), -1);
        QCOMPARE(FindClubIdByName(QStringLiteral("OK Zlín")), zlin);

        QCOMPARE(ClubNameById(zlin), QStringLiteral("OK Zlín"));
        QCOMPARE(ClubShortNameById(brno), QStringLiteral("BBM"));
        // The vacant club has a short name of its own although no such club was added to the
        // event.
        QCOMPARE(ClubShortNameById(VacantClubId), QStringLiteral("---"));
        QCOMPARE(ClubShortNameById(0), QString());
        QCOMPARE(ClubNameById(0), QString());
        // Zero, a negative id, a deleted club and an id that was not given out are all answered
        // with an empty string.
        QCOMPARE(ClubNameById(-2), QString());
        QCOMPARE(ClubShortNameById(gone), QString());
        QCOMPARE(ClubNameById(77), QString());
        QCOMPARE(ClubBuf.Country, TrknConfig.DefaultCountry); // reset after the miss
    }

    // An imported club's short name never repeats one in use, also after a deletion.
    void nextFreeClubShortName_data() { EventStore::modeRows(); }
    void nextFreeClubShortName()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        // Without clubs the numbering starts at 1.
        QCOMPARE(NextFreeClubShortName(), QStringLiteral("1"));
        EventStore::addClub(QStringLiteral("ZLN"));
        // A club counts whatever its short name is: ZLN alone moves the answer from 1 to 2.
        QCOMPARE(NextFreeClubShortName(), QStringLiteral("2"));
        EventStore::addClub(QStringLiteral("3"));
        EventStore::addClub(QStringLiteral("4"));
        // Three clubs would suggest 4, but both 3 and 4 are in use as short names, so the answer
        // moves on to 5.
        QCOMPARE(NextFreeClubShortName(), QStringLiteral("5"));
        const int gone = EventStore::addClub(QStringLiteral("5"));
        QVERIFY(GetRecordById(rkClub, gone));
        DeleteRecord(rkClub);
        // Four records still count; "5" is free again once its club is gone.
        QCOMPARE(NextFreeClubShortName(), QStringLiteral("5"));
        EventStore::addClub(QStringLiteral("5"));
        QCOMPARE(NextFreeClubShortName(), QStringLiteral("6"));
    }

    void renamedClubIsFoundByItsNewShortName_data() { EventStore::modeRows(); }
    // The record is written first and its index entry moved afterwards, with both short names
    // passed. If the old entry stayed behind, OLD would still be found.
    void renamedClubIsFoundByItsNewShortName()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventStore::addClub(QStringLiteral("AAA"));
        const int id = EventStore::addClub(QStringLiteral("OLD"));
        QVERIFY(GetRecordById(rkClub, id));
        ClubBuf.ShortName = QStringLiteral("NEW");
        WriteCurrentRecord(rkClub);
        ReindexClubShortName(QStringLiteral("OLD"), QStringLiteral("NEW"), id);
        QCOMPARE(FindClubId(QStringLiteral("NEW")), id);
        QCOMPARE(FindClubId(QStringLiteral("OLD")), -1);
        // This order holds in both modes, since AAA has the lower id and also sorts before NEW.
        QCOMPARE(clubShortNames(), QStringList({"AAA", "NEW"}));
    }

    void objects_data() { EventStore::modeRows(); }
    void objects()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventStore::addClub(QStringLiteral("ZLN"));
        const int brno = EventStore::addClub(QStringLiteral("BBM"));
        // The n-th club follows the current order: the short names in own files, the ids in
        // the table, which stays on its primary index.
        TOddil *first = TOddil::CreateNth(1);
        QVERIFY(first);
        // ZLN was added first and has the lower id, while BBM comes first by short name.
        QCOMPARE(
            first->Rec.ShortName, QString::fromLatin1(mode == StoreMode::Tables ? "ZLN" : "BBM"));
        // The object belongs to the caller, who deletes it.
        delete first;
        TOddil *byId = TOddil::CreateById(brno);
        QVERIFY(byId);
        QCOMPARE(byId->Rec.Header.Id, brno);
        delete byId;
        // With two clubs added, 3 is past the end both as a position and as an id.
        QVERIFY(!TOddil::CreateNth(3));
        QVERIFY(!TOddil::CreateById(3));
    }

    // Combines each store mode with the four ways the dialog can end. "ok" is how it was closed,
    // "typed" the short name entered, and "added" whether a club should result.
    void newClub_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("warning");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "new") << true << "NEW" << true << "";
            // A cancelled dialog adds nothing and shows no message, even though a usable short
            // name was typed.
            EventStore::modeRow(name, mode, "cancelled") << false << "NEW" << false << "";
            // The short name typed is that of a club already stored by the test. The message shows
            // it without its inner blank.
            EventStore::modeRow(name, mode, "existing")
                << true << "Z LN" << false << "Club short name ZLN already exists";
            // Two blanks count as an empty short name.
            EventStore::modeRow(name, mode, "blank")
                << true << "  " << false << "Club short name is empty";
        }
    }
    void newClub()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, ok);
        QFETCH(QString, typed);
        QFETCH(bool, added);
        QFETCH(QString, warning);
        QVERIFY(event.open(mode));
        EventStore::addClub(QStringLiteral("Z LN"));
        EventStore::addClub(QStringLiteral("BBM"));
        // Leaves something in the buffer. The dialog must still find it empty, as its note "NE|0|"
        // shows below.
        ClubBuf.ShortName = QStringLiteral("left over");

        ScriptedDialogs boxes;
        FakeClubDialog dialog;
        dialog.ok = ok;
        dialog.typedShortName = typed;
        dialog.typedName = QStringLiteral("New Club");
        QCOMPARE(NewClub(QStringLiteral("NE")), added);
        QCOMPARE(dialog.asked, QStringList({"NE|0|"})); // a new club's buffer, not written
        QCOMPARE(boxes.boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) QCOMPARE(boxes.boxes[0].message, warning);
        if (added) {
            // Two clubs were there before, so the new one gets id 3. It is read back from the
            // store so that the name compared is the one written.
            QCOMPARE(FindClubId(typed), 3);
            QVERIFY(ReadRecordById(rkClub, 3));
            QCOMPARE(ClubBuf.Name, QStringLiteral("New Club"));
        }
        // After a refusal or a cancel the two clubs from the start are still all there is.
        QCOMPARE(clubShortNames().size(), added ? 3 : 2);
    }

    // With no dialog registered NewClub gives up quietly: it returns false, shows no box and adds
    // no club.
    void newClubNeedsItsDialog()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs boxes;
        QVERIFY(!NewClub(QStringLiteral("NEW")));
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(clubShortNames().isEmpty());
    }

    void clubsFileFillsTheClub_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>(
            "fields"); // name, contact, street, zip, town, e-mail, country
        // The fields as they are before the import, and so also what a failed search has to leave
        // behind.
        const QStringList start = {"Kept name", "", "Old street", "", "", "", "CZE"};
        // Without overwriting, the import fills only the empty fields: name and street keep their
        // values, while contact, zip, town and e-mail come from the file.
        QTest::newRow("all fields, keeping what is there")
            << "ABC" << 3 << false << true
            << QStringList {"Kept name", "Jan Novák", "Old street", "110 00", "Praha",
                   "abc@example.org", "CZE"};
        QTest::newRow("all fields, overwriting")
            << "ABC" << 3 << true << true
            << QStringList {"Orientační klub ABC Praha", "Jan Novák", "Dlouhá 5", "110 00", "Praha",
                   "abc@example.org", "CZE"};
        // The line ends after the contact. The street keeps its old value even when overwriting,
        // because the line has nothing to put there.
        QTest::newRow("three fields")
            << "OK3" << 3 << true << true
            << QStringList {"Only three", "Fields", "Old street", "", "", "", "CZE"};
        // Longer texts are cut to what the field holds, from 40 characters for the name down to 11
        // for the zip. SVK is not the value the buffer started with, so it comes from the line.
        QTest::newRow("cut to the capacities")
            << "LNG" << 3 << true << true
            << QStringList {QString(40, 'N'), QString(22, 'C'), QString(25, 'S'), QString(11, 'Z'),
                   QString(20, 'T'), QString(35, 'e'), "SVK"};
        QTest::newRow("longer key length")
            << "ABCD" << 4 << true << true
            << QStringList {"Four-letter club", "", "Old street", "", "", "", "CZE"};
        // With a length of 3 the key "ABCD" is not shortened to "ABC", which the file does
        // contain; it simply finds nothing.
        QTest::newRow("key longer than the length") << "ABCD" << 3 << true << false << start;
        QTest::newRow("no such club") << "XYZ" << 3 << true << false << start;
    }
    void clubsFileFillsTheClub()
    {
        QFETCH(QString, key);
        QFETCH(int, keyLength);
        QFETCH(bool, overwrite);
        QFETCH(bool, found);
        QFETCH(QStringList, fields);
        QVERIFY(event.open(StoreMode::OwnFiles));
        // Copied under a lower-case name, whereas the cases further down use CLUBS.CSV, so the
        // file has to be found in either spelling.
        QVERIFY(event.copyFixture(
            QStringLiteral("clubs/CLUBS.CSV"), event.importFolder(), QStringLiteral("clubs.csv")));
        EventSettingsBuf.ClubNameLength = uint8_t(keyLength);
        InitClubBuffer();
        // Set after the reset, which would wipe them. These two values show whether the import
        // keeps or replaces what is there.
        ClubBuf.Name = QStringLiteral("Kept name");
        ClubBuf.AddrStreet = QStringLiteral("Old street");

        ScriptedDialogs boxes;
        QCOMPARE(ImportClubsCsv(key, overwrite), found);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(QStringList({ClubBuf.Name, ClubBuf.AddrName, ClubBuf.AddrStreet, ClubBuf.AddrZip,
                     ClubBuf.AddrTown, ClubBuf.AddrEmail, ClubBuf.Country}),
            fields);
        // Importing from the default file leaves this format in the configuration. A file chosen
        // in the settings keeps its own, as clubsFileOfTheSettings() checks.
        QCOMPARE(TrknConfig.ClubArchiveFormat, QStringLiteral("clubs_csv"));
        QCOMPARE(FirstRecord(rkClub) > 0 && !RecordsEof(rkClub), false); // nothing written
    }

    // Clubs files as users save them: each line found by its whole short name and read in the
    // file's own encoding and line ends.
    void clubsFileAsItsLinesGive_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // The search must not stop at an earlier line whose short name is longer than the key; it
        // has to go on to the line for ABC itself.
        QTest::newRow("a longer short name on an earlier line")
            << "clubs-longer-short-name-first.csv"
            << "ABC"
            << "Klub ABC";
        // The length is set to 3, but a short name of two letters still has to match as a whole.
        QTest::newRow("a short name shorter than the length") << "clubs-longer-short-name-first.csv"
                                                              << "AB"
                                                              << "Klub AB";
        // If a lone CR did not end a line, the file would read as one long line.
        QTest::newRow("lines ending in CR alone") << "clubs-cr-only.csv"
                                                  << "ABC"
                                                  << "Klub ABC";
        // Nothing in the file announces its encoding, so the reader has to recognise it for the
        // accented letter to come out right.
        QTest::newRow("UTF-8 without a mark") << "clubs-utf8-name.csv"
                                              << "ABC"
                                              << "Orientační klub ABC";
        // The mark at the start must select the encoding without ending up in the text.
        QTest::newRow("UTF-8 with its mark") << "clubs-utf8-bom.csv"
                                             << "ABC"
                                             << "Orientační klub ABC";
    }
    void clubsFileAsItsLinesGive()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QVERIFY(event.open(StoreMode::OwnFiles));
        // The fixture takes the place of the default clubs file, so no setting has to name it.
        QVERIFY(event.copyFixture(QStringLiteral("damaged/") + fixture, event.importFolder(),
            QStringLiteral("CLUBS.CSV")));
        EventSettingsBuf.ClubNameLength = 3;
        InitClubBuffer();
        ScriptedDialogs boxes;
        QVERIFY(ImportClubsCsv(key, true));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(ClubBuf.Name, name);
    }

    // A clubs file named in the configuration is used from where it lies, here the data folder
    // under a name of the user's choice, and its format setting stays as it was.
    void clubsFileOfTheSettings()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        const QString file = event.dataFolder() + QStringLiteral("/my clubs.txt");
        QVERIFY(event.copyFixture(
            QStringLiteral("clubs/CLUBS.CSV"), event.dataFolder(), QStringLiteral("my clubs.txt")));
        TrknConfig.ClubArchiveFile = file;
        TrknConfig.ClubArchiveFormat = QStringLiteral("mine");
        EventSettingsBuf.ClubNameLength = 3;
        InitClubBuffer();
        QVERIFY(ImportClubsCsv(QStringLiteral("OK3"), false));
        // Overwriting is off, but the reset left the name empty, so it is filled all the same.
        QCOMPARE(ClubBuf.Name, QStringLiteral("Only three"));
        QCOMPARE(TrknConfig.ClubArchiveFormat, QStringLiteral("mine"));
    }

    // The default CLUBS.CSV that the user never made is no error: the club just stays unfilled
    // and no file appears. A clubs file chosen in the settings and missing is reported and
    // created empty for the user to fill.
    void missingClubsFile_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("default file") << false;
        QTest::newRow("file of the settings") << true;
    }
    void missingClubsFile()
    {
        QFETCH(bool, chosen);
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ClubNameLength = 3;
        // The path the test expects to be read: the user's own file in the data folder, or
        // CLUBS.CSV in the import folder.
        const QString file = chosen ? event.dataFolder() + QStringLiteral("/my clubs.txt")
                                    : event.importFolder() + QStringLiteral("/CLUBS.CSV");
        // Set in both rows, because TrknConfig is global and an earlier test may have left a file
        // name in it.
        TrknConfig.ClubArchiveFile = chosen ? file : QString();
        ScriptedDialogs boxes;
        InitClubBuffer();
        QVERIFY(!ImportClubsCsv(QStringLiteral("ABC"), true));
        QVERIFY(ClubBuf.Name.isEmpty());
        // The default file ends its checks here; what follows concerns the chosen file.
        if (!chosen) {
            QVERIFY(boxes.boxes.isEmpty());
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("File %1 not found").arg(file));
        // The first attempt has created the file with no content. That is why the second one below
        // finds nothing but adds no further message to the one already counted.
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QFileInfo(file).size(), 0);
        // Now it exists, empty: nothing found, nothing reported.
        QVERIFY(!ImportClubsCsv(QStringLiteral("ABC"), true));
        QCOMPARE(boxes.boxes.size(), 1);
    }
};

// Runs without a GUI application. The moc output is included below because TestClubs is declared
// in this source file.
QTEST_GUILESS_MAIN(TestClubs)
#include "tst_clubs.moc"
