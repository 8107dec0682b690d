// The dialog of the fixed-column import: its values kept in "import-txt.ini" after OK and after
// Cancel, OK refused while values are missing, the file button and the known layouts, and the
// command that picks a class, shows the dialog and imports.

#include "analysis/TextResultImport.h"
#include "analysis/ui/ImportSim.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/Pickers.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Group the test seeds and reads directly. It has to match the dialog's own group, or the seeded 5
// and 3 would never show up in its fields.
const QString Section = QStringLiteral("ImportTXT");

// Picks the class of that name, or cancels when it is empty.
class ClassPicker : public TRecordPickerUi
{
public:
    // Registration is global and the destructor clears it instead of restoring an earlier one, so
    // two pickers must not overlap: the older one's end would unregister the newer.
    explicit ClassPicker(const QString &name) : name(name) { SetRecordPickerUi(this); }
    ~ClassPicker() override { SetRecordPickerUi(nullptr); }
    QStringList captions;
    bool PickRecord(
        const QString &caption, TRecordKind kind, int32_t &position, int32_t &id) override
    {
        // Recorded before the search, so a cancelled pick still counts as asked.
        captions << caption;
        const QList<TPickerLine> lines = RecordPickerLines(kind);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!name.isEmpty() && lines[i].Text == name) {
                // Positions count from 1: a match at i = 0 gives position 1. Without a match,
                // position and id stay untouched.
                position = int32_t(i + 1);
                id = lines[i].Id;
                return true;
            }
        }
        return false;
    }

private:
    QString name;
};

void clickButton(QDialogButtonBox *buttons, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

void chooseLayout(TFImportSim &dlg, int item)
{
    // Clicks near the left edge, because a radio button reacts only on its indicator and label,
    // and the default centre may lie beyond them. A disabled button ignores the click, so rg1 has
    // to be enabled first.
    QTest::mouseClick(dlg.rg1Items->button(item), Qt::LeftButton, {}, QPoint(3, 3));
}

} // namespace

class TestImportSim : public QObject
{
    Q_OBJECT
    EventStore store;
    // Lives through all the test functions, so init() empties its boxes; otherwise the counts
    // would include those of earlier tests.
    ScriptedDialogs dialogs;

    QString iniFile() const { return ImportTextIniFileName(); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::Tables));
        dialogs.boxes.clear();
    }
    void cleanup() { store.close(); }

    void valuesKeptAfterOkAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void valuesKeptAfterOkAndCancel()
    {
        QFETCH(bool, ok);
        {
            // The inner block ends the writer before the dialog loads the file.
            TMyIniFile ini(iniFile());
            ini.WriteString(
                Section, QStringLiteral("ImportFileName"), QStringLiteral("/x/list.txt"));
            ini.WriteInteger(Section, QStringLiteral("NameBegin"), 5);
            ini.WriteInteger(Section, QStringLiteral("RowComp"), 3);
            QVERIFY(ini.UpdateFile());
        }
        TFImportSim dlg(QStringLiteral("H21"));
        QCOMPARE(dlg.edFile->text(), QStringLiteral("/x/list.txt"));
        QCOMPARE(dlg.seName->GetValue(), 5);
        QCOMPARE(dlg.seLines->GetValue(), 3);
        // The kept file name alone enables the layouts; the file need not exist.
        QVERIFY(dlg.rg1->isEnabled());
        dlg.show();
        chooseLayout(dlg, itOE2000);
        // Set after the layout click, which fills in the columns and could overwrite it. The saved
        // layout below holds this 4 but neither the seeded 5 nor 3, so the dialog's values
        // replaced the old ones.
        dlg.seClassAfter->SetValue(4);
        clickButton(dlg.Buttons, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
        const TMyIniFile ini(iniFile());
        QCOMPARE(ini.ReadString(Section, QStringLiteral("ImportFileName"), QString()),
            QStringLiteral("/x/list.txt"));
        QString fileName;
        TImportTextLayout kept;
        // Reads back through the importer's own loader, the same way after OK and after Cancel.
        LoadImportTextSettings(fileName, kept);
        QCOMPARE(kept, (TImportTextLayout {16, 41, 47, 9, 9, 2, 0, 4, 0, 0}));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // OK warns and stays open without a file, and with a self-defined layout missing a value;
    // a known layout is taken as it is.
    void okStaysOpenWhileValuesAreMissing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no file") << "" << int(itOE2000)
                                 << LangText("Nebyl vybrán soubor", "Any file was not selected");
        QTest::newRow("self defined with a 0")
            << "/x/list.txt" << int(itSelfDefined)
            << LangText("Nejsou vyplněny všechny údaje", "All fields are not filled");
        // An empty warning means that OK is accepted: no box, and the dialog closes.
        QTest::newRow("known layout") << "/x/list.txt" << int(itN3Sport) << "";
    }
    void okStaysOpenWhileValuesAreMissing()
    {
        QFETCH(QString, file);
        QFETCH(int, layout);
        QFETCH(QString, warning);
        TFImportSim dlg(QStringLiteral("H21"));
        dlg.edFile->setText(file);
        // With no file kept, the dialog starts with the layouts disabled, and the clicks below
        // would do nothing.
        dlg.rg1->setEnabled(true);
        dlg.show();
        chooseLayout(dlg, itOE2000);
        chooseLayout(dlg, layout);
        // Zeroed for every row: the known layout must pass despite this 0, while the self-defined
        // one gets a second 0 below and must be refused.
        dlg.seLinesSpl->SetValue(0);
        if (layout == itSelfDefined) dlg.seDiffSpl->SetValue(0);
        clickButton(dlg.Buttons, QDialogButtonBox::Ok);
        QCOMPARE(dlg.isVisible(), !warning.isEmpty());
        QCOMPARE(dialogs.boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(dialogs.boxes[0].message, warning);
            // Checked before the Cancel click, since Cancel saves the values too and would create
            // the file.
            QVERIFY(!QFile::exists(iniFile()));
            clickButton(dlg.Buttons, QDialogButtonBox::Cancel);
            QVERIFY(!dlg.isVisible());
        }
    }

    void fileButtonEnablesTheKnownLayouts()
    {
        ScriptedFileDialog files;
        files.answers << store.importFolder() + QStringLiteral("/list.txt");
        TFImportSim dlg(QStringLiteral("H21"));
        // Nothing is kept yet, so only the file chosen below can enable the layouts.
        QVERIFY(!dlg.rg1->isEnabled());
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].InitialFolder, store.importFolder());
        QCOMPARE(dlg.edFile->text(), store.importFolder() + QStringLiteral("/list.txt"));
        QVERIFY(dlg.rg1->isEnabled());
        QVERIFY(dlg.lbClass->text().endsWith(QStringLiteral(" H21")));
    }

    // The command imports into the class picked with the dialog's values; without a class it
    // shows nothing.
    void commandPicksClassAndImports()
    {
        CurrentStage = 1;
        const int32_t course
            = CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("A"), {31, 32, 33}));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        // The default layout carries no useful columns; what matters is the file name, which
        // enables the layouts so that the click on itOE2000 inside the dialog takes effect.
        QVERIFY(SaveImportTextSettings(
            QStringLiteral(TRELKIN_FIXTURES "/analysis/oe2000.txt"), TImportTextLayout()));
        {
            ClassPicker none {QString()};
            // The reject only keeps the test from hanging should the dialog appear after all. The
            // single caption shows that the command did ask for a class.
            QVERIFY(!WithModal<TFImportSim>(
                [] { RunImportTextResultsDialog(); }, [](TFImportSim &dlg) { dlg.reject(); }));
            QCOMPARE(none.captions.size(), 1);
        }
        ClassPicker picker {QStringLiteral("H21")};
        QVERIFY(WithModal<TFImportSim>([] { RunImportTextResultsDialog(); },
            [](TFImportSim &dlg) {
                chooseLayout(dlg, itOE2000);
                clickButton(dlg.Buttons, QDialogButtonBox::Ok);
            }));
        const QList<int32_t> persons = EventStore::liveIds(rkPerson);
        QCOMPARE(persons.size(), 3);
        // Fills RunBuf, which both checks below read, so it has to succeed first.
        QVERIFY(ReadDataBackCasEtaZav(1, persons[0]));
        QCOMPARE(int(RunBuf.Id_Categ), h21);
        QVERIFY(FindSplit(1, RunBuf.Header.Id, 4));
    }
};

// Creates the QApplication before the test object, as the widgets need it.
QTEST_MAIN(TestImportSim)
#include "tst_importsim.moc"
