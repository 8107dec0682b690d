/*
 * Drives the archive definition editor through its own buttons, boxes and lists, then checks the
 * widgets, the message boxes raised, the saved definition files and the program settings. Each
 * test starts with an emptied settings folder, puts any formats and default names it needs in
 * place, and then calls Initialize, which lists the formats and loads the default. The small
 * helpers turn the editor's lists and a loaded definition into strings, so that one comparison
 * covers content and order. ScriptedDialogs stands in for the user: it records each box and
 * supplies the answers set in advance, so the number of boxes matters as much as their text.
 */
#include "archive/ArchiveDefinition.h"
#include "archive/ClubArchive.h"
#include "archive/PersonArchive.h"
#include "archive/TeamArchive.h"
#include "archive/ui/ArchiveDefinitionControl.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/ArchiveFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The rows of the field list as "name:width".
QStringList rows(const TArchiveDefinitionControl &c)
{
    // Column 1 holds the name and column 2 the width. The width is read even while its column is
    // hidden, so rows of a delimited format read as "name:1".
    QStringList texts;
    for (int row = 0; row < c.lvSelected->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = c.lvSelected->topLevelItem(row);
        texts << item->text(1).trimmed() + QLatin1Char(':') + item->text(2).trimmed();
    }
    return texts;
}

// The names still offered for adding, in list order; some tests rely on positions as well as on
// presence.
QStringList available(const TArchiveDefinitionControl &c)
{
    QStringList names;
    for (int row = 0; row < c.lbxAvailableFields->count(); ++row)
        names << c.lbxAvailableFields->item(row)->text();
    return names;
}

// The fields of a definition as "name:start:width". Starts count from 1, so a field of width 25 at
// the beginning puts the next one at 26.
QStringList fields(const ArchiveDefinition &def)
{
    QStringList texts;
    for (const TArchiveField &f : def.Fields)
        texts << QStringLiteral("%1:%2:%3").arg(f.Name).arg(f.Start).arg(f.Width);
    return texts;
}

// Makes the name current in the available list, which is what Add takes. A name not in the list
// gives a null item from value(0) instead of an out-of-range access, so the mistake shows up in
// later checks.
void pickAvailable(TArchiveDefinitionControl &c, const QString &name)
{
    c.lbxAvailableFields->setCurrentItem(
        c.lbxAvailableFields->findItems(name, Qt::MatchExactly).value(0));
}

// Rows count from 0. The width box, the start box and the Up, Down and Remove buttons work on the
// current row, so tests call this before using them.
void selectRow(TArchiveDefinitionControl &c, int row)
{
    c.lvSelected->setCurrentItem(c.lvSelected->topLevelItem(row));
}

// As a click on a name in the drop-down list: the name becomes current and is activated, even
// when it was current already.
void chooseFormat(TArchiveDefinitionControl &c, const QString &name)
{
    const int index = c.cbFormats->findText(name);
    // A failure here returns from this helper, not from the test that called it; the test is
    // marked failed but runs on.
    QVERIFY(index >= 0);
    c.cbFormats->setCurrentIndex(index);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is emitted
    // by hand.
    Q_EMIT c.cbFormats->activated(index);
}

// The caller gives the extension too, since it tells the types apart: .paf for persons, .caf for
// clubs, .taf for teams.
QString formatFile(const QString &name)
{
    return GetFormatsFolder() + QLatin1Char('/') + name;
}

} // namespace

// The temporary folder belongs to the test object and is shared by its tests, so what keeps them
// apart is init emptying it, not a new folder for each one.
class TestArchiveDefinitionControl : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The settings folder is set
    // before the Formats folder is asked for and made, so that definitions are written under the
    // test's own settings.
    void init()
    {
        QVERIFY(dir.isValid());
        // Removing recursively deletes the folder itself along with its content, hence the mkpath
        // that follows.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        SettingsFolder = dir.path();
        ResetProgramOptions();
        QVERIFY(QDir().mkpath(GetFormatsFolder()));
    }
    // Runs after a failed test as well. The options and the settings folder are globals, so a
    // value left behind would reach the next test.
    void cleanup()
    {
        ResetProgramOptions();
        SettingsFolder.clear();
    }

    // Walks through one editing session from an empty folder: add, remove, set widths, reorder,
    // save, and load the result into a second editor.
    void buildsAFixedPersonDefinitionThatLoadsBack()
    {
        ScriptedDialogs boxes;
        // The single answer is for the question Save asks about the default; with No the
        // configured default stays empty.
        boxes.answers = {mrNo};
        TArchiveDefinitionControl c;
        c.Initialize();
        QCOMPARE(c.cbFormats->count(), 0);
        QCOMPARE(rows(c), QStringList());
        QStringList catalogue = PersonFieldCatalogue();
        catalogue.prepend(QStringLiteral("EmptyField"));
        QCOMPARE(available(c), catalogue);

        // The added row becomes current, so the width set next goes to it. A new row starts with
        // width 1, as the "EmptyField" rows show.
        pickAvailable(c, QStringLiteral("fullName"));
        c.btAdd->click();
        c.seWidth->SetValue(25);
        pickAvailable(c, QStringLiteral("EmptyField"));
        // Two clicks without picking again work because "EmptyField" is not taken out of the
        // available list and stays current there.
        c.btAdd->click();
        c.btAdd->click();
        pickAvailable(c, QStringLiteral("eCard"));
        c.btAdd->click();
        c.seWidth->SetValue(8);
        // Each row goes in after the selected one; "EmptyField" stays available, others not.
        QCOMPARE(rows(c), QStringList({"fullName:25", "EmptyField:1", "EmptyField:1", "eCard:8"}));
        QVERIFY(available(c).contains(QStringLiteral("EmptyField")));
        QVERIFY(!available(c).contains(QStringLiteral("fullName")));
        QVERIFY(!available(c).contains(QStringLiteral("eCard")));

        // A removed field goes back next to the selected available entry.
        pickAvailable(c, QStringLiteral("lastName"));
        c.btAdd->click();
        // Once "lastName" has left the list, "clubShort" is the current entry, and that decides
        // where the removed field is put back.
        QCOMPARE(c.lbxAvailableFields->currentItem()->text(), QStringLiteral("clubShort"));
        c.btRemove->click();
        const QStringList back = available(c);
        QCOMPARE(back.indexOf(QStringLiteral("lastName")),
            back.indexOf(QStringLiteral("clubShort")) + 1);
        QCOMPARE(rows(c), QStringList({"fullName:25", "EmptyField:1", "EmptyField:1", "eCard:8"}));
        // The removed row was the last one, so the selection falls back to the row before it.
        QCOMPARE(c.lvSelected->currentItem(), c.lvSelected->topLevelItem(3));

        // Removing an "EmptyField" row does not list it twice.
        selectRow(c, 1);
        c.btRemove->click();
        QCOMPARE(available(c).count(QStringLiteral("EmptyField")), 1);
        QCOMPARE(rows(c), QStringList({"fullName:25", "EmptyField:1", "eCard:8"}));
        selectRow(c, 1);
        // A width other than 1 makes the starts below depend on the order of the rows.
        c.seWidth->SetValue(3);

        selectRow(c, 2);
        // The start is 1 plus the widths of the rows above: 1 + 25 + 3 = 29.
        QCOMPARE(c.edStart->text(), QStringLiteral("29"));
        QCOMPARE(c.seWidth->GetValue(), 8);
        c.btUp->click();
        QCOMPARE(rows(c), QStringList({"fullName:25", "eCard:8", "EmptyField:3"}));
        // The moved row stays selected and its start follows: with only "fullName" above it, 1 +
        // 25 = 26. The next click on Up therefore moves the same row again.
        QCOMPARE(c.edStart->text(), QStringLiteral("26"));
        c.btUp->click();
        c.btUp->click(); // at the top: nothing moves
        QCOMPARE(rows(c), QStringList({"eCard:8", "fullName:25", "EmptyField:3"}));
        c.btDown->click();
        QCOMPARE(rows(c), QStringList({"fullName:25", "eCard:8", "EmptyField:3"}));
        QCOMPARE(c.seWidth->GetValue(), 8);

        // The name is typed, not chosen, as no format is listed yet.
        c.cbFormats->setEditText(QStringLiteral("fixedp"));
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).message, QStringLiteral("Set as default?"));
        QCOMPARE(boxes.boxes.at(0).type, mtConfirmation);
        QCOMPARE(TrknConfig.PersonArchiveFormat, QString());
        QVERIFY(c.cbFormats->findText(QStringLiteral("fixedp")) >= 0);

        // Reading the file back checks what was written, not what the editor shows. The starts are
        // 1, 1 + 25 = 26 and 26 + 8 = 34.
        const ArchiveDefinition def = ArchiveDefinition::CreateFromFile(formatFile("fixedp.paf"));
        QCOMPARE(def.FileFormat, ffFixed);
        QCOMPARE(fields(def), QStringList({"fullName:1:25", "eCard:26:8", "EmptyField:34:3"}));
        // The test never enters this text, so it is the default for a definition whose box was
        // left alone.
        QCOMPARE(def.NoEntry, QStringLiteral("No entry"));

        // A new editor shows the default format as saved.
        TrknConfig.PersonArchiveFormat = QStringLiteral("fixedp");
        TArchiveDefinitionControl again;
        again.Initialize();
        QCOMPARE(again.cbFormats->currentText(), QStringLiteral("fixedp"));
        QCOMPARE(rows(again), QStringList({"fullName:25", "eCard:8", "EmptyField:3"}));
        QVERIFY(!available(again).contains(QStringLiteral("eCard")));
        // After loading, the first row is the current one, so the box shows the width of
        // "fullName".
        QCOMPARE(again.seWidth->GetValue(), 25);
        // Still the one box from Save: loading the default format raised none.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // Switches a loaded fixed format to delimited and back, checking that the widths are hidden
    // but not lost.
    void delimitedHidesWidthsAndStarts()
    {
        ArchiveDefinition fixed;
        fixed.FileFormat = ffFixed;
        // The starts are given as 0 on purpose; the one shown at the end is worked out from the
        // widths.
        fixed.Fields = {{QStringLiteral("fullName"), 0, 20}, {QStringLiteral("eCard"), 0, 7}};
        fixed.SaveToFile(formatFile("fx.paf"));
        TrknConfig.PersonArchiveFormat = QStringLiteral("fx");
        TArchiveDefinitionControl c;
        c.Initialize();
        // The control is never shown here, so isVisible would be false for each widget. isHidden
        // tells whether the editor itself hid it.
        QVERIFY(!c.seWidth->isHidden());
        QVERIFY(!c.edStart->isHidden());
        QVERIFY(c.gbDelimiter->isHidden());
        selectRow(c, 1);

        // In this group button 0 is fixed and button 1 is delimited.
        c.rgFormat->button(1)->click();
        for (QWidget *w : {static_cast<QWidget *>(c.lbWidth), static_cast<QWidget *>(c.seWidth),
                 static_cast<QWidget *>(c.lbStart), static_cast<QWidget *>(c.edStart)})
            QVERIFY(w->isHidden());
        QVERIFY(c.lvSelected->isColumnHidden(2));
        QVERIFY(!c.gbDelimiter->isHidden());
        QVERIFY(!c.edDelimitor->isHidden());
        c.rgDelimiter->button(1)->click();
        QVERIFY(c.edDelimitor->isHidden());

        c.rgFormat->button(0)->click();
        QVERIFY(!c.seWidth->isHidden());
        QVERIFY(!c.lvSelected->isColumnHidden(2));
        // Qt reports width 0 for a hidden column, so 50 shows that the column came back at its
        // former size.
        QCOMPARE(c.lvSelected->columnWidth(2), 50);
        QCOMPARE(rows(c), QStringList({"fullName:20", "eCard:7"}));
        // Row 1 is still selected after both switches: width 7, starting at 1 + 20 = 21.
        QCOMPARE(c.seWidth->GetValue(), 7);
        QCOMPARE(c.edStart->text(), QStringLiteral("21"));
    }

    // Leaves the format box and comes back before typing a name, then checks that Save still
    // writes the rows under that name. A real active window is needed, because focus is not given
    // to widgets of an inactive one.
    void saveAfterTheFocusCameBack()
    {
        ScriptedDialogs boxes;
        boxes.answers = {mrNo};
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The window owns the control and the line edit as their parent and deletes them when it
        // goes out of scope.
        auto *c = new TArchiveDefinitionControl(&window);
        auto *elsewhere = new QLineEdit(&window);
        layout->addWidget(c);
        layout->addWidget(elsewhere);
        c->Initialize();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Nothing was picked beforehand, so this also relies on the first available entry being
        // current after Initialize.
        c->btAdd->click(); // "EmptyField"
        c->cbFormats->setFocus();
        // Focus may arrive only after events are processed, so each move is waited for before the
        // next.
        QTRY_VERIFY(c->cbFormats->hasFocus());
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        c->cbFormats->setFocus();
        QTRY_VERIFY(c->cbFormats->hasFocus());
        c->cbFormats->setEditText(QStringLiteral("after"));
        c->btSave->click();
        const ArchiveDefinition def = ArchiveDefinition::CreateFromFile(formatFile("after.paf"));
        QCOMPARE(fields(def), QStringList {"EmptyField:1:1"});
    }

    // Each row gives a name, whether the format is delimited, the delimiter typed and a part of
    // the expected message. A part is enough, as the full text may hold more, such as a file path.
    void saveRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("message");
        // Blanks alone count as no name.
        QTest::newRow("no name") << "  " << false << QString() << "Name is empty";
        QTest::newRow("a name outside the folder")
            << "../out" << false << QString() << "Invalid format name";
        QTest::newRow("a hidden file's name")
            << ".paf" << false << QString() << "Invalid format name";
        QTest::newRow("entered delimiter left empty")
            << "d" << true << QString() << "Delimiter is empty";
        QTest::newRow("the delimiter that means none")
            << "d" << true << QStringLiteral("X") << "other than X";
        // The code page writes it as X, and another letter it lacks as a different one.
        QTest::newRow("a delimiter the code page writes as X")
            << "d" << true << QString(QChar(0x1E8A)) << "other than X";
        QTest::newRow("a delimiter the code page lacks")
            << "d" << true << QString(QChar(0x03A9)) << "one character of the code page";
        // A folder holds the definition file's name.
        QTest::newRow("a file that cannot be written")
            << "taken" << false << QString() << "taken.paf";
    }
    // After a refusal nothing may have changed: no definition file, no program settings file and
    // no new name in the list.
    void saveRefusesWhatItCannotWrite()
    {
        QFETCH(QString, name);
        QFETCH(bool, delimited);
        QFETCH(QString, delimiter);
        QFETCH(QString, message);
        ScriptedDialogs boxes;
        TArchiveDefinitionControl c;
        c.Initialize();
        // This folder is made for each data row, but it stands in the way only of the row that
        // saves under the name "taken".
        QVERIFY(QDir().mkpath(formatFile("taken.paf")));
        // With a field in the list, the message comes from the name, the delimiter or the file
        // being tested and not from an empty definition.
        c.btAdd->click();
        c.cbFormats->setEditText(name);
        // The format is switched before the delimiter is filled in; rows for a fixed format leave
        // the delimiter empty.
        if (delimited) c.rgFormat->button(1)->click();
        c.edDelimitor->setText(delimiter);
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(
            boxes.boxes.at(0).message.contains(message), qPrintable(boxes.boxes.at(0).message));
        QCOMPARE(boxes.boxes.at(0).type, mtError);
        // Folders are not listed by this filter, so "taken.paf" does not count. Hidden files are
        // included because a name starting with a dot would otherwise be missed on Unix.
        QCOMPARE(QDir(GetFormatsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(ProgramIniFileName()));
        // "../out" would have ended up here, one level above the Formats folder.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.paf"))));
        QCOMPARE(c.cbFormats->count(), 0);
    }

    // Covers the two ways to set the default: its own button, and answering Yes after Save.
    void newNamesAndTheDefault()
    {
        ScriptedDialogs boxes;
        TArchiveDefinitionControl c;
        c.Initialize();
        c.btSetAsDefault->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).message, QStringLiteral("Name is empty"));
        QVERIFY(!QFile::exists(ProgramIniFileName()));

        // No definition named "first" exists; the button stores the typed name all the same.
        c.cbFormats->setEditText(QStringLiteral("first"));
        c.btSetAsDefault->click();
        QCOMPARE(TrknConfig.PersonArchiveFormat, QStringLiteral("first"));
        // A fresh reader on the file shows that the default was written to disk and not just kept
        // in memory.
        QCOMPARE(TMyIniFile(ProgramIniFileName())
                     .ReadString(QStringLiteral("Archive"), QStringLiteral("PersonArchiveFormat"),
                         QString()),
            QStringLiteral("first"));

        // A new name is listed, and Yes makes it the default.
        boxes.boxes.clear();
        boxes.answers = {mrYes};
        c.btAdd->click();
        c.cbFormats->setEditText(QStringLiteral("second"));
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).message, QStringLiteral("Set as default?"));
        // Index 0, because "first" was made the default but never saved, so it is not in the list.
        QCOMPARE(c.cbFormats->findText(QStringLiteral("second")), 0);
        QCOMPARE(TMyIniFile(ProgramIniFileName())
                     .ReadString(QStringLiteral("Archive"), QStringLiteral("PersonArchiveFormat"),
                         QString()),
            QStringLiteral("second"));
        // Saved again as the default: no question, still listed once.
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(c.cbFormats->count(), 1);
    }

    // The type is the button number in the archive type group: 1 for clubs, 2 for teams, with
    // persons at 0. Each type has its own extension and field catalogue.
    void clubsAndTeamsHideTheNoEntryBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("catalogue");
        QTest::newRow("clubs") << 1 << ".caf" << ClubFieldCatalogue();
        QTest::newRow("teams") << 2 << ".taf" << TeamFieldCatalogue();
    }
    void clubsAndTeamsHideTheNoEntryBox()
    {
        QFETCH(int, type);
        QFETCH(QString, extension);
        QFETCH(QStringList, catalogue);
        // The type's default among its formats is shown with its fields; a person format is not.
        QVERIFY(InstallDelimitedFormat(QStringLiteral("aaa"), extension, {catalogue.at(0)}));
        // The fields are in reverse catalogue order with an "EmptyField" between them, so the rows
        // can match only if they were read from this file. "aaa" sorts before it, so showing the
        // first format in the list would not pass either.
        QVERIFY(InstallDelimitedFormat(
            QStringLiteral("mine"), extension, {catalogue.at(1), "EmptyField", catalogue.at(0)}));
        QVERIFY(InstallDelimitedFormat(QStringLiteral("person"), ".paf", {"fullName"}));
        (type == 1 ? TrknConfig.ClubArchiveFormat : TrknConfig.TeamArchiveFormat)
            = QStringLiteral("MINE");
        ScriptedDialogs boxes;
        boxes.answers = {mrNo};
        TArchiveDefinitionControl c;
        c.Initialize();
        QVERIFY(!c.edNoEntry->isHidden());
        c.rgArchiveType->button(type)->click();
        QVERIFY(c.lbNoEntry->isHidden());
        QVERIFY(c.edNoEntry->isHidden());
        // The person format is left out by its extension.
        QCOMPARE(c.cbFormats->count(), 2);
        // The default was set as "MINE", so the name is matched without regard to case and shown
        // as the file has it.
        QCOMPARE(c.cbFormats->currentText(), QStringLiteral("mine"));
        QCOMPARE(c.rgFormat->checkedId(), 1);
        QCOMPARE(c.edDelimitor->text(), QStringLiteral(";"));
        QCOMPARE(
            rows(c), QStringList({catalogue.at(1) + ":1", "EmptyField:1", catalogue.at(0) + ":1"}));
        // The format uses the first two names of the catalogue, which leaves the rest plus
        // "EmptyField".
        QStringList rest = catalogue.mid(2);
        rest.prepend(QStringLiteral("EmptyField"));
        QCOMPARE(available(c), rest);

        // The box is hidden for this type, yet its text is still saved.
        c.edNoEntry->setText(QStringLiteral("NE"));
        c.edDelimitor->setText(QStringLiteral(","));
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        const ArchiveDefinition def
            = ArchiveDefinition::CreateFromFile(formatFile(QStringLiteral("mine") + extension));
        QCOMPARE(def.NoEntry, QStringLiteral("NE"));
        QCOMPARE(def.Delimiter, QLatin1Char(','));
        QCOMPARE(def.Fields.size(), 3);

        // Back to persons: the person format and catalogue.
        c.rgArchiveType->button(0)->click();
        // No default is set for persons, so the one listed format is shown.
        QCOMPARE(c.cbFormats->currentText(), QStringLiteral("person"));
        QCOMPARE(rows(c), QStringList {"fullName:1"});
        QVERIFY(!c.edNoEntry->isHidden());
    }

    // A fixed layout saved again keeps a field wider than the width box goes, and shows no
    // delimiter: made delimited, it asks for one instead of saving the fixed layout's mark.
    // Whole names in the list, and a format that fails to load shows no rows of the format
    // shown before it.
    void aFormatThatFailsShowsNoOtherFormatsRows()
    {
        ArchiveDefinition good;
        good.FileFormat = ffDelimited;
        good.Delimiter = QLatin1Char(';');
        good.Fields = {{QStringLiteral("nationalCode"), 0, 0}, {QStringLiteral("lastName"), 0, 0}};
        good.SaveToFile(formatFile(QStringLiteral("good.paf")));
        // This is well-formed XML with a field name outside the catalogue, so the load fails on
        // the name and not in parsing.
        WriteFileBytes(formatFile(QStringLiteral("hand.paf")),
            "<archiveDefinition fileFormat=\"delimited\" delimiter=\";\">"
            "<field name=\"prijmeni\"/></archiveDefinition>");
        TrknConfig.PersonArchiveFormat = QStringLiteral("good");
        ScriptedDialogs boxes;
        TArchiveDefinitionControl c;
        c.Initialize();
        QCOMPARE(rows(c), QStringList({"nationalCode:1", "lastName:1"}));
        // Compared without the trimming that rows does, so padding around the name would be
        // noticed.
        QCOMPARE(c.lvSelected->topLevelItem(0)->text(1), QStringLiteral("nationalCode"));
        chooseFormat(c, QStringLiteral("hand"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(
            boxes.boxes.at(0).message.endsWith(QStringLiteral("unknown field names: prijmeni")),
            qPrintable(boxes.boxes.at(0).message));
        QCOMPARE(rows(c), QStringList());
        // The available list is reset as well: the field used by the earlier format is on offer
        // again.
        QVERIFY(available(c).contains(QStringLiteral("nationalCode")));
    }

    void aFixedLayoutSavedAgainKeepsWhatTheBoxesCannotShow()
    {
        ArchiveDefinition fixed;
        fixed.FileFormat = ffFixed;
        fixed.Fields = {{QStringLiteral("fullName"), 0, 200}, {QStringLiteral("eCard"), 0, 7}};
        fixed.RecalcStarts();
        fixed.SaveToFile(formatFile(QStringLiteral("wide.paf")));
        // Being the default, the format is loaded by Initialize, and saving it again asks no
        // question.
        TrknConfig.PersonArchiveFormat = QStringLiteral("wide");
        ScriptedDialogs boxes;
        TArchiveDefinitionControl c;
        c.Initialize();
        QCOMPARE(c.cbFormats->currentText(), QStringLiteral("wide"));
        QCOMPARE(rows(c), QStringList({"fullName:200", "eCard:7"}));
        // A fixed format shows an empty delimiter box, which is what makes the later switch to
        // delimited fail on Save.
        QCOMPARE(c.edDelimitor->text(), QString());
        c.edNoEntry->setText(QStringLiteral("NE"));
        c.btSave->click();
        QVERIFY(boxes.boxes.isEmpty());
        const ArchiveDefinition saved
            = ArchiveDefinition::CreateFromFile(formatFile(QStringLiteral("wide.paf")));
        QCOMPARE(saved.NoEntry, QStringLiteral("NE"));
        // "eCard" starts at 1 + 200 = 201, so a width cut to the box's limit would show in both
        // fields.
        QCOMPARE(fields(saved), QStringList({"fullName:1:200", "eCard:201:7"}));

        c.rgFormat->button(1)->click();
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).message, QStringLiteral("Delimiter is empty"));
        // The refused Save left the file as it was, still fixed.
        QCOMPARE(
            ArchiveDefinition::CreateFromFile(formatFile(QStringLiteral("wide.paf"))).FileFormat,
            ffFixed);
    }

    // Typing a new name keeps the rows being edited, whatever formats it passes on the way;
    // choosing a name loads its format, as does a listed name typed and confirmed with Enter.
    void typingANameKeepsTheRows()
    {
        QVERIFY(InstallDelimitedFormat(QStringLiteral("oris"), ".paf", {"fullName", "eCard"}));
        ScriptedDialogs boxes;
        boxes.answers = {mrNo};
        TArchiveDefinitionControl c;
        c.Initialize();
        QCOMPARE(c.cbFormats->currentText(), QStringLiteral("oris"));
        // The rows are made different from those of "oris", so an unwanted load would show as two
        // rows instead of one.
        c.btRemoveAll->click();
        c.btAdd->click();
        QCOMPARE(rows(c), QStringList {"EmptyField:1"});
        c.cbFormats->lineEdit()->clear();
        // On the way to "oris2" the text is "oris" for a moment, which is a listed name; the
        // edited row has to survive that.
        QTest::keyClicks(c.cbFormats->lineEdit(), QStringLiteral("oris2"));
        QCOMPARE(c.cbFormats->currentText(), QStringLiteral("oris2"));
        QCOMPARE(rows(c), QStringList {"EmptyField:1"});
        c.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1); // "Set as default?", answered No
        QVERIFY(QFile::exists(formatFile(QStringLiteral("oris2.paf"))));

        // Going to the other format and back proves that the row comes from the saved file and not
        // from the earlier editing.
        chooseFormat(c, QStringLiteral("oris"));
        QCOMPARE(rows(c).size(), 2);
        chooseFormat(c, QStringLiteral("oris2"));
        QCOMPARE(rows(c), QStringList {"EmptyField:1"});
        c.cbFormats->lineEdit()->clear();
        QTest::keyClicks(c.cbFormats->lineEdit(), QStringLiteral("oris"));
        // The complete listed name has been typed but not confirmed, so the rows are still those
        // of "oris2"; Enter then loads the two fields.
        QCOMPARE(rows(c), QStringList {"EmptyField:1"});
        QTest::keyClick(c.cbFormats->lineEdit(), Qt::Key_Return);
        QCOMPARE(rows(c).size(), 2);
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // The file breaks off inside its opening tag, so it cannot be parsed. As the default it is
    // loaded by Initialize, which must report it and leave a usable editor with no rows.
    void aDamagedDefinitionShowsAnError()
    {
        QFile bad(formatFile("bad.paf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<?xml version=\"1.0\"?>\r\n<archive format=\"delimited\"");
        bad.close();
        TrknConfig.PersonArchiveFormat = QStringLiteral("bad");
        ScriptedDialogs boxes;
        TArchiveDefinitionControl c;
        c.Initialize();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).type, mtError);
        QVERIFY2(boxes.boxes.at(0).message.contains(QStringLiteral("bad.paf")),
            qPrintable(boxes.boxes.at(0).message));
        QCOMPARE(rows(c), QStringList());
        // Choosing it again reports again; the editor goes on working.
        chooseFormat(c, QStringLiteral("bad"));
        // The name was already current, so the second box comes from the activation and not from a
        // change of index.
        QCOMPARE(boxes.boxes.size(), 2);
        c.btAdd->click();
        QCOMPARE(rows(c), QStringList {"EmptyField:1"});
    }
};

// Widgets need a QApplication, which this macro creates when QtWidgets is in use.
QTEST_MAIN(TestArchiveDefinitionControl)
#include "tst_archivedefinitioncontrol.moc"
