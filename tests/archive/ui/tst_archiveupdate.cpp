/*
 * Runs the club and person archive update dialogs against an event store and checks what reaches
 * the screen, the settings and the disk. A typical merge test opens an EventStore, installs a
 * format, writes an archive into the import folder, sets TrknConfig and only then builds the
 * dialog, which shows those settings from the start. Button clicks drive the dialog, while
 * scripted helpers answer its file dialogs and collect its message boxes. The archive is then read
 * back as bytes or lines and compared with what is expected. TrknConfig and RunBuf are shared
 * global state, so the order of these steps matters.
 */
#include "archive/ClubArchive.h"
#include "archive/PersonArchive.h"
#include "archive/ui/ArchiveUpdate.h"
#include "archive/ui/ArchiveViewer.h"
#include "data/Competitors.h"
#include "platform/CodePage.h"
#include "platform/MyIniFile.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <memory>

namespace {

// Imports, updates and merges that went through showed the line of their counts, nothing else.
bool onlyCountsShown(const ScriptedDialogs &dialogs)
{
    // An empty list fails too: all_of is true for an empty range, so without the first test a
    // merge that showed nothing would pass.
    return !dialogs.boxes.isEmpty()
        && std::all_of(dialogs.boxes.cbegin(), dialogs.boxes.cend(),
            [](const ScriptedDialogs::Box &box) { return box.type == mtInformation; });
}

// A file that can't be opened gives a marker text instead of empty bytes, so a backup that was not
// written can't pass for an empty one.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Splits on CR LF only. A line end after the last line leaves one empty piece, which is dropped:
// A, CR LF, B, CR LF splits into A, B and an empty string, and two lines remain.
QStringList readLines(const QString &file)
{
    QStringList lines = FromAnsi(readBytes(file)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The caller owns the dialog. Pass the same flag to fileButton, which relies on it to know the
// concrete class.
std::unique_ptr<TArchiveUpdateDialog> makeDialog(bool clubs)
{
    if (clubs) return std::make_unique<TClubArchiveUpdateF>();
    return std::make_unique<TPersonArchiveUpdateForm>();
}

// The button is a member of each derived class under its own name, hence the downcast. static_cast
// checks nothing at run time, so a flag other than the one given to makeDialog would be undefined
// behaviour.
QPushButton *fileButton(TArchiveUpdateDialog &dialog, bool clubs)
{
    return clubs ? static_cast<TClubArchiveUpdateF &>(dialog).btSelectArchiveFile
                 : static_cast<TPersonArchiveUpdateForm &>(dialog).btSelectArchive;
}

// Adds a competitor, then sets the card through the shared RunBuf. The record is read back first
// so that the buffer belongs to this competitor when its two card fields are changed and written.
// Returns the id, or -1 when adding or reading back fails, so callers test for a value above 0.
int32_t addCompetitor(const QString &name, int classId, int32_t card, bool rented)
{
    const int32_t id = AppendCompetitor(0, 0, 0, classId, 2, name);
    if (id <= 0 || !ReadDataBackCasEtaZav(1, id)) return -1;
    RunBuf.ChipNo = card;
    RunBuf.ChipLent = rented;
    WriteCurrentRecord(rkRun);
    return id;
}

} // namespace

// Qt Test calls the private slots by name: one ending in _data supplies the rows for its namesake,
// which runs once per row, and cleanup follows each of those runs.
class TestArchiveUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Also runs after a failed check, where the macro has already returned from the test. The hook
    // set in formatButtonOpensTheImportOptions refers to local variables of that test, so it must
    // not outlive it.
    void cleanup()
    {
        ResetPersonArchiveCache();
        SetArchiveOptionsHook(nullptr);
    }

    // The key is the entry in the Archive section of the ini file under which the chosen path must
    // be found afterwards.
    void emptySettingsUntilAFileIsChosen_data()
    {
        QTest::addColumn<bool>("clubs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("clubs") << true << "Select clubs archive"
                               << "ClubArchiveFile";
        QTest::newRow("persons") << false << "Select runners archive"
                                 << "PersonArchiveFile";
    }
    // Takes one dialog through three clicks on the file button: cancelled, a path with no file, a
    // path with a file. Only the last may enable the update and view buttons.
    void emptySettingsUntilAFileIsChosen()
    {
        QFETCH(bool, clubs);
        QFETCH(QString, title);
        QFETCH(QString, key);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        auto dialog = makeDialog(clubs);
        // The club dialog shows the shipped club archive and format, as the look-ups take them.
        QCOMPARE(dialog->edArchive->text(),
            clubs ? event.importFolder() + QStringLiteral("/CLUBS.CSV") : QString());
        QCOMPARE(dialog->edFormat->text(), clubs ? QStringLiteral("clubs_csv") : QString());
        // For clubs a path is already shown here, so text in the edit field alone must not enable
        // the buttons.
        QVERIFY(!dialog->btUpdate->isEnabled());
        QVERIFY(!dialog->btViewArchive->isEnabled());

        ScriptedFileDialog files;
        // One answer is used per click, in this order; the empty string stands for a cancelled
        // dialog.
        files.answers = {QString(), event.importFolder() + QStringLiteral("/missing.csv"),
            event.importFolder() + QStringLiteral("/register.csv")};
        // Remembered because the text before the click differs: empty for persons, the CLUBS.CSV
        // path for clubs.
        const QString before = dialog->edArchive->text();
        fileButton(*dialog, clubs)->click(); // cancelled
        QCOMPARE(dialog->edArchive->text(), before);
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.at(0).Title, title);
        QCOMPARE(files.requests.at(0).InitialFolder, event.importFolder());
        QVERIFY(!files.requests.at(0).Save);

        // A file that does not exist is shown, but nothing can be done with it.
        fileButton(*dialog, clubs)->click();
        QCOMPARE(dialog->edArchive->text(), event.importFolder() + QStringLiteral("/missing.csv"));
        QVERIFY(!dialog->btUpdate->isEnabled());

        // The file has to exist before the click, since the buttons are expected to be on right
        // after the choice.
        QVERIFY(WriteArchiveLines(event.importFolder() + QStringLiteral("/register.csv"), {"x"}));
        fileButton(*dialog, clubs)->click();
        const QString chosen = event.importFolder() + QStringLiteral("/register.csv");
        QCOMPARE(dialog->edArchive->text(), chosen);
        QVERIFY(dialog->btUpdate->isEnabled());
        QVERIFY(dialog->btViewArchive->isEnabled());
        // The choice must reach both the settings in memory and the ini file. The ini file is
        // opened anew here, and the empty default makes an absent key fail the comparison.
        QCOMPARE(clubs ? TrknConfig.ClubArchiveFile : TrknConfig.PersonArchiveFile, chosen);
        QCOMPARE(TMyIniFile(ProgramIniFileName()).ReadString(QStringLiteral("Archive"), key, {}),
            chosen);
    }

    // The hook takes the place of the options editor. It records how it was called and changes the
    // format, so the test can see that the dialog reads the setting again after the click.
    void formatButtonOpensTheImportOptions()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        TrknConfig.PersonArchiveFormat = QStringLiteral("old");
        QList<int> pages;
        QList<TArchiveType> types;
        SetArchiveOptionsHook([&](int page, TArchiveType type) {
            pages << page;
            types << type;
            TrknConfig.PersonArchiveFormat = QStringLiteral("new");
            return true;
        });
        TPersonArchiveUpdateForm dialog;
        QCOMPARE(dialog.edFormat->text(), QStringLiteral("old"));
        dialog.btSelectArchiveFormat->click();
        // Compared before the club dialog is clicked, as that click adds another page number to
        // the list.
        QCOMPARE(pages, QList<int> {1});
        QCOMPARE(dialog.edFormat->text(), QStringLiteral("new"));
        // The club dialog opens the editor on the club definitions.
        TClubArchiveUpdateF clubs;
        clubs.btSelectArchiveFormat->click();
        QCOMPARE(types, QList<TArchiveType>({atPerson, atClub}));
    }

    // The mode is what Mode() must return: 1 for matching by card and 3 when rented cards are
    // included as well, so that check box adds 2. The third row opens with the card choice already
    // set and must give the same result as the first.
    void personMergeByTheSearchChoice_data()
    {
        QTest::addColumn<int>("searchType"); // the setting the dialog opens with
        QTest::addColumn<bool>("byCard");
        QTest::addColumn<bool>("rented");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        const QString header = QStringLiteral("fullName;eCard;rentedECard");
        QTest::newRow("by card") << 0 << true << false << 1
                                 << QStringList {header, "Anna Nová;201;0", "Someone;555;0"};
        QTest::newRow("by card, rented cards too")
            << 0 << true << true << 3
            << QStringList {header, "Anna Nová;201;0", "Someone;555;0", "Bára Stará;301;1"};
        QTest::newRow("the setting's choice, by card")
            << 1 << true << false << 1 << QStringList {header, "Anna Nová;201;0", "Someone;555;0"};
    }
    // The archive starts with Old Anna on card 201 and Someone on card 555. Matched by card, 201
    // takes the name Anna Nová from the event, 555 stays as no competitor has it, and Bára Stará
    // with the rented card 301 is appended only if rented cards are included.
    void personMergeByTheSearchChoice()
    {
        QFETCH(int, searchType);
        QFETCH(bool, byCard);
        QFETCH(bool, rented);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        EventStore event;
        QVERIFY(event.open(StoreMode::Tables));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(addCompetitor(QStringLiteral("Anna Nová"), h21, 201, false) > 0);
        QVERIFY(addCompetitor(QStringLiteral("Bára Stará"), h21, 301, true) > 0);
        QVERIFY(InstallDelimitedFormat(QStringLiteral("persons"), QStringLiteral(".paf"),
            {"fullName", "eCard", "rentedECard"}, QString(), true));
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        // The header is taken from the expected lines, so the merge has to leave it as it was.
        QVERIFY(WriteArchiveLines(file, {expected.first(), "Old Anna;201;0", "Someone;555;0"}));
        const QByteArray old = readBytes(file);
        TrknConfig.PersonArchiveFile = file;
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        TrknConfig.DBSearchType = searchType;

        ScriptedDialogs boxes;
        TPersonArchiveUpdateForm dialog;
        // The button ids in the group equal the values of DBSearchType, which lets the two be
        // compared directly.
        QCOMPARE(dialog.rgSearchType->checkedId(), searchType);
        // Clicks only if the opening choice is not the wanted one. With searchType 0 and byCard
        // true, true differs from false and button 1 is clicked; with searchType 1 both sides are
        // true and no click is made.
        if (byCard != (searchType == 1)) dialog.rgSearchType->button(byCard ? 1 : 0)->click();
        dialog.chbIncludeRentedCards->setChecked(rented);
        QCOMPARE(dialog.Mode(), mode);
        dialog.btUpdate->click();
        QVERIFY(onlyCountsShown(boxes));
        QCOMPARE(readLines(file), expected);
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), old);
        // The choice is the dialog's: the setting stays.
        QCOMPARE(TrknConfig.DBSearchType, searchType);
    }

    // The event has one club the archive lacks, so the merge must keep the OLD line and add NEW
    // after it, with the earlier content left in the .bak file.
    void clubMergeKeepsTheBackup()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(EventStore::addClub(QStringLiteral("NEW"), QStringLiteral("New club")) > 0);
        QVERIFY(InstallDelimitedFormat(
            QStringLiteral("clubs"), QStringLiteral(".caf"), ClubFieldCatalogue()));
        const QString file = event.importFolder() + QStringLiteral("/CLUBS.CSV");
        // Eight values, with five empty ones between the name and the country.
        QVERIFY(WriteArchiveLines(file, {"OLD;Old club;;;;;;CZE"}));
        const QByteArray old = readBytes(file);
        TrknConfig.ClubArchiveFile = file;
        TrknConfig.ClubArchiveFormat = QStringLiteral("clubs");
        ScriptedDialogs boxes;
        TClubArchiveUpdateF dialog;
        QCOMPARE(dialog.edFormat->text(), QStringLiteral("clubs"));
        dialog.btUpdate->click();
        QVERIFY(onlyCountsShown(boxes));
        QCOMPARE(readLines(file).size(), 2);
        // Only the first two values of the added line are compared; the rest of it is left open.
        QVERIFY(readLines(file).at(1).startsWith(QStringLiteral("NEW;New club;")));
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), old);
    }

    // The setting names the file as the look-ups find it: a bare name lies in the import
    // folder, and the letters may differ in case from the file's.
    void theFileIsFoundAsTheLookUpsFindIt_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("setting"); // a bare name or one under the import folder
        // On a case-sensitive file system this row passes only if the search for the file ignores
        // letter case.
        QTest::newRow("other letter case") << "clubs.csv"
                                           << "/CLUBS.CSV";
        QTest::newRow("bare name") << "CLUBS.CSV"
                                   << "CLUBS.CSV";
    }
    void theFileIsFoundAsTheLookUpsFindIt()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, setting);
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(EventStore::addClub(QStringLiteral("NEW"), QStringLiteral("New club")) > 0);
        QVERIFY(InstallDelimitedFormat(
            QStringLiteral("clubs"), QStringLiteral(".caf"), ClubFieldCatalogue()));
        const QString file = event.importFolder() + QLatin1Char('/') + onDisk;
        QVERIFY(WriteArchiveLines(file, {"OLD;Old club;;;;;;CZE"}));
        // A leading slash marks a setting that gets the import folder in front. Without it the
        // bare name is stored as it is, and the dialog has to find the folder itself.
        TrknConfig.ClubArchiveFile
            = setting.startsWith(QLatin1Char('/')) ? event.importFolder() + setting : setting;
        TrknConfig.ClubArchiveFormat = QStringLiteral("clubs");
        ScriptedDialogs boxes;
        TClubArchiveUpdateF dialog;
        QVERIFY(dialog.btUpdate->isEnabled());
        QVERIFY(dialog.btViewArchive->isEnabled());
        dialog.btUpdate->click();
        QVERIFY(onlyCountsShown(boxes));
        // Counted in the file under its name on disk: one old line plus the club NEW. A merge that
        // went to a second file would leave one line here.
        QCOMPARE(readLines(file).size(), 2);
        // Stays at -1, which no row count can equal, if the second callback does not run.
        int rows = -1;
        // The first callback opens the modal viewer, the second looks at it while it is open.
        QVERIFY(WithModal<TArchiveViewer>([&] { dialog.btViewArchive->click(); },
            [&](TArchiveViewer &viewer) { rows = viewer.RowCount(); }));
        QCOMPARE(rows, 2);
        QVERIFY(onlyCountsShown(boxes));
    }

    // A merge that can't make its backup must end with one error box that names the folder, and
    // with the archive's bytes unchanged.
    void aFailedMergeIsShownWithTheFile()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(addCompetitor(QStringLiteral("Anna Nová"), 0, 201, false) > 0);
        QVERIFY(InstallDelimitedFormat(
            QStringLiteral("persons"), QStringLiteral(".paf"), {"fullName", "eCard"}));
        const QString file = event.importFolder() + QStringLiteral("/register.csv");
        QVERIFY(WriteArchiveLines(file, {"Someone;555"}));
        const QByteArray old = readBytes(file);
        // The backup's name is taken by a folder.
        QVERIFY(QDir().mkpath(file + QStringLiteral(".bak/inside")));
        // The subfolder just made keeps the .bak folder from being empty, so a plain remove of
        // that name fails as well.
        TrknConfig.PersonArchiveFile = file;
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        ScriptedDialogs boxes;
        TPersonArchiveUpdateForm dialog;
        dialog.btUpdate->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).type, mtError);
        QVERIFY2(boxes.boxes.at(0).message.contains(event.importFolder()),
            qPrintable(boxes.boxes.at(0).message));
        QCOMPARE(readBytes(file), old);
    }

    // The dialog is built while the setting names first.csv, then second.csv is chosen. The row
    // counts, one against three, tell which of them the viewer has read.
    void viewShowsTheSettingsFile()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(InstallDelimitedFormat(
            QStringLiteral("persons"), QStringLiteral(".paf"), {"fullName", "eCard"}));
        const QString first = event.importFolder() + QStringLiteral("/first.csv");
        const QString second = event.importFolder() + QStringLiteral("/second.csv");
        QVERIFY(WriteArchiveLines(first, {"A;1"}));
        QVERIFY(WriteArchiveLines(second, {"B;2", "C;3", "D;4"}));
        TrknConfig.PersonArchiveFile = first;
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        TPersonArchiveUpdateForm dialog;
        ScriptedFileDialog files;
        files.answers = {second};
        dialog.btSelectArchive->click();
        int rows = -1;
        QString firstCell;
        QVERIFY(WithModal<TArchiveViewer>([&] { dialog.btViewArchive->click(); },
            [&](TArchiveViewer &viewer) {
                rows = viewer.RowCount();
                // The test selects no row itself, so the viewer has to open with its first row
                // selected. For an empty list value(0) gives a default item, and the comparison
                // below fails without a crash.
                firstCell = viewer.GetSelectedItems().value(0).Value;
            }));
        QCOMPARE(rows, 3);
        QCOMPARE(firstCell, QStringLiteral("B"));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestArchiveUpdate)
#include "tst_archiveupdate.moc"
