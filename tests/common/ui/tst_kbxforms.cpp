/*
 * Checks what TKBXForm adds to a plain dialog: a remembered place, translated texts, grid widths
 * kept in the registry, the help key, the handling of Enter and the font from the settings. Most
 * tests fill a FormSetup, let createForm build a TestForm and run its FormCreate, then show the
 * form and compare it with the designed values or with what stored() reads back from the registry.
 * The settings folder, program folder, language and text table are globals that these steps share,
 * so init() points them at a new temporary folder before a test and cleanup() resets them
 * afterwards. The order matters throughout: whatever FormCreate has to see is set before it runs,
 * and widths are looked at before and after the form is shown.
 */
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/KBXForms.h"
#include "common/ui/MySpin.h"
#include "platform/Folders.h"
#include "platform/UserRegistry.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// A grid that keeps its widths under the program's name of its class.
class TestGrid : public QTableWidget, public TColumnWidthGrid
{
public:
    // Starts each column at 60, so a width that was not restored can be told from a stored one
    // such as 70, 80 or 100.
    TestGrid(const QString &className, int columns, QWidget *parent)
        : QTableWidget(2, columns, parent), FClassName(className)
    {
        for (int c = 0; c < columns; ++c)
            setColumnWidth(c, 60);
    }
    // The name becomes the last part of the key under GridsRegistryKey, so two grids that return
    // the same name here share one set of widths.
    QString GridClassName() const override { return FClassName; }
    int GridColCount() const override { return columnCount(); }
    int GridColWidth(int col) const override { return columnWidth(col); }
    void SetGridColWidth(int col, int width) override { setColumnWidth(col, width); }

    // Copies the present widths in column order, so a test can compare the whole grid with one
    // list, for example {80, 90, 100}.
    QList<int> widths() const
    {
        QList<int> w;
        for (int c = 0; c < columnCount(); ++c)
            w.append(columnWidth(c));
        return w;
    }

private:
    QString FClassName;
};

// Describes a form by its differences from the defaults: a test changes the fields it is about and
// leaves the rest. An empty gridClass means the form gets no grid.
struct FormSetup
{
    // Becomes the form's object name, which is also the last part of its key under
    // WindowsRegistryKey. Two forms with the same name therefore share one stored place.
    QString name = QStringLiteral("FTestForm");
    bool remember = false;
    bool translate = false;
    QDialogButtonBox::StandardButtons buttons
        = QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help;
    QString gridClass;
    int gridColumns = 3;
};

// Plays the part of a designed form: the constructor does what a designer's file would do, and
// FormCreate then works on the result.
class TestForm : public TKBXForm
{
public:
    explicit TestForm(const FormSetup &setup)
    {
        setObjectName(setup.name);
        // The designed place and size, (40, 50) and 300 by 200. Tests expect exactly these values
        // wherever nothing stored applies, so changing them here means changing those checks too.
        move(40, 50);
        resize(300, 200);
        auto *layout = new QVBoxLayout(this);
        if (!setup.gridClass.isEmpty()) {
            // Inside a container, as grids usually stand on a panel.
            auto *panel = new QWidget(this);
            auto *panelLayout = new QVBoxLayout(panel);
            grid = new TestGrid(setup.gridClass, setup.gridColumns, panel);
            panelLayout->addWidget(grid);
            layout->addWidget(panel);
        }
        buttons = new QDialogButtonBox(setup.buttons, this);
        layout->addWidget(buttons);
        // Both flags are set in the constructor so that they are already in force when createForm
        // calls FormCreate.
        RememberPosition = setup.remember;
        TranslateTexts = setup.translate;
    }
    // Stays null when the setup names no grid class. The form owns the widget through its parents,
    // so the pointer is good only as long as the form lives.
    TestGrid *grid = nullptr;
    QDialogButtonBox *buttons = nullptr;
};

// Runs FormCreate by hand once the constructor is done, and returns the form still hidden. Tests
// can thus check what creation alone restored before they call show().
std::unique_ptr<TestForm> createForm(const FormSetup &setup)
{
    auto form = std::make_unique<TestForm>(setup);
    form->FormCreate();
    return form;
}

// Reads one integer back from the registry. A key that cannot be opened gives nullopt, so
// comparing with std::optional<int>(220) fails for an absent key instead of mistaking it for a
// number.
std::optional<int> stored(const QString &key, const QString &value)
{
    TUserRegistry registry;
    if (!registry.OpenKey(key, false)) return std::nullopt;
    return registry.ReadInteger(value);
}

} // namespace

class TestKBXForms : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The new folder
    // keeps stored values apart: two tests use the grid class TZavGrid, and the width2 of 100
    // stored by one would break the other, which expects column 2 to stay at 60.
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        SettingsFolder = root->filePath(QStringLiteral("settings"));
        ProgramFolder = root->filePath(QStringLiteral("program"));
        QDir().mkpath(SettingsFolder);
        QDir().mkpath(ProgramFolder);
        // 2 is English and 1 is Czech, as the data rows below use them. Tests that need Czech
        // change it themselves.
        LanguageIndex = 2;
        ResetLangTable();
        ResetStartupSettings();
    }
    // Runs after a failed check as well. This matters for the help browser, whose handler refers
    // to a local list of the test that has just ended.
    void cleanup()
    {
        SetHelpBrowser(nullptr);
        ResetLangTable();
        ResetStartupSettings();
        SettingsFolder.clear();
        ProgramFolder.clear();
        // The folder is deleted last, when the global paths no longer point into it.
        root.reset();
    }

    // Goes through the life of one stored place: nothing stored, stored by closing, restored, left
    // alone by a form that is freed without closing, and ignored by a form that does not remember
    // its place.
    void movedPositionIsRestoredOnNextCreation()
    {
        FormSetup setup;
        setup.name = QStringLiteral("FInformDlg");
        setup.remember = true;
        {
            auto form = createForm(setup);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(form->pos(), QPoint(40, 50)); // the designed place the first time
            form->move(220, 130);
            form->resize(420, 310);
            // Closing is what stores the place. The third form below shows that moving alone does
            // not: it opens at (220, 130), not at the (300, 200) the second form was moved to.
            form->close();
        }
        const QString key = WindowsRegistryKey + QStringLiteral("FInformDlg\\");
        QCOMPARE(stored(key, QStringLiteral("left")), std::optional<int>(220));
        QCOMPARE(stored(key, QStringLiteral("height")), std::optional<int>(310));
        {
            auto form = createForm(setup);
            QCOMPARE(form->pos(), QPoint(220, 130));
            QCOMPARE(form->size(), QSize(420, 310));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(form->pos(), QPoint(220, 130));
            // Freed without being closed: the stored place stays.
            form->move(300, 200);
        }
        auto again = createForm(setup);
        QCOMPARE(again->pos(), QPoint(220, 130));

        // A form without RememberPosition neither reads nor writes it.
        setup.remember = false;
        auto plain = createForm(setup);
        QCOMPARE(plain->pos(), QPoint(40, 50));
        plain->show();
        plain->move(10, 10);
        // Had this form written its place, left would now be 10. It must still be the 220 that the
        // first form stored.
        plain->accept();
        QCOMPARE(stored(key, QStringLiteral("left")), std::optional<int>(220));
    }

    // Position and size are judged separately: left and top of 90000 lie on no screen and are
    // dropped in favour of (40, 50), while the width of 350 from the same key is still used.
    void placeOffEveryScreenIsNotUsed()
    {
        {
            // The block ends the life of this registry object before the form comes to read the
            // key.
            TUserRegistry registry;
            registry.OpenKey(WindowsRegistryKey + QStringLiteral("FFar\\"), true);
            registry.WriteInteger(QStringLiteral("left"), 90000);
            registry.WriteInteger(QStringLiteral("top"), 90000);
            registry.WriteInteger(QStringLiteral("width"), 350);
        }
        FormSetup setup;
        setup.name = QStringLiteral("FFar");
        setup.remember = true;
        auto form = createForm(setup);
        QCOMPARE(form->pos(), QPoint(40, 50));
        QCOMPARE(form->size(), QSize(350, 200)); // the stored width; no stored height
    }

    void standardButtonCaptions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QStringList>("captions"); // OK, Cancel, Help, Close, Yes, No
        QTest::newRow("English, texts not translated")
            << 2 << false << QStringList {"OK", "Cancel", "Help", "Close", "Yes", "No"};
        QTest::newRow("English, texts translated")
            << 2 << true << QStringList {"OK", "Cancel", "Help", "Close", "Yes", "No"};
        // The flag is false here and the captions are still Czech: the standard buttons follow the
        // language whether or not the form translates its own texts.
        QTest::newRow("Czech") << 1 << false
                               << QStringList {"OK", "Storno", "Nápověda", "Zavřít", "Ano", "Ne"};
    }
    void standardButtonCaptions()
    {
        QFETCH(int, language);
        QFETCH(bool, translate);
        QFETCH(QStringList, captions);
        LanguageIndex = uint16_t(language);
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        FormSetup setup;
        setup.translate = translate;
        setup.buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help
            | QDialogButtonBox::Close | QDialogButtonBox::Yes | QDialogButtonBox::No;
        auto form = createForm(setup);
        // The kinds stand in the same order as the captions column, because the two lists are
        // compared position by position.
        const QDialogButtonBox::StandardButton kinds[]
            = {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help,
                QDialogButtonBox::Close, QDialogButtonBox::Yes, QDialogButtonBox::No};
        QStringList shown;
        for (auto kind : kinds)
            shown.append(form->buttons->button(kind)->text());
        QCOMPARE(shown, captions);
        // Standard captions are no missing texts.
        QVERIFY(!QFile::exists(LangLogFileName()));
    }

    // The Czech designed text is the key for the lookup and the English cell is the result, for
    // example "Zavřít" gives "Close". One widget of each kind stands for the places where a form
    // carries text.
    void designedTextsAreTranslated()
    {
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        FormSetup setup;
        setup.translate = true;
        // createForm is not used here because it would call FormCreate at once. The widgets have
        // to exist before that call for their texts to be translated by it.
        auto form = std::make_unique<TestForm>(setup);
        form->setWindowTitle(QStringLiteral("Upozornění"));
        auto *label = new QLabel(QStringLiteral("Zavřít"), form.get());
        label->setToolTip(QStringLiteral("Ne"));
        auto *check = new QCheckBox(QStringLiteral("Příště neozbrazovat"), form.get());
        auto *group = new QGroupBox(QStringLiteral("Ano"), form.get());
        auto *combo = new QComboBox(form.get());
        combo->addItems({QStringLiteral("Ano"), QStringLiteral("Ne")});
        auto *tabs = new QTabWidget(form.get());
        tabs->addTab(new QWidget, QStringLiteral("Upozornění"));
        auto *unknown = new QPushButton(QStringLiteral("Neznámý text"), form.get());
        // "Ano" is in the table and turns into "Yes" on the group box, so an edit that still reads
        // "Ano" was skipped on purpose and not for want of a translation.
        auto *edit = new QLineEdit(QStringLiteral("Ano"), form.get());
        form->FormCreate();

        QCOMPARE(form->windowTitle(), QStringLiteral("Notice"));
        QCOMPARE(label->text(), QStringLiteral("Close"));
        QCOMPARE(label->toolTip(), QStringLiteral("No"));
        QCOMPARE(check->text(), QStringLiteral("Do not show next time"));
        QCOMPARE(group->title(), QStringLiteral("Yes"));
        QCOMPARE(combo->itemText(0), QStringLiteral("Yes"));
        QCOMPARE(combo->itemText(1), QStringLiteral("No"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Notice"));
        QCOMPARE(edit->text(), QStringLiteral("Ano")); // edits set their texts in code
        // A text the table lacks stays as designed and goes to the log of missing texts.
        QCOMPARE(unknown->text(), QStringLiteral("Neznámý text"));
        QFile log(LangLogFileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log uses one byte per character, á as E1 and ý as FD, and gives the text followed by
        // two empty cells. Comparing the whole file also proves that the unknown text is its one
        // entry, so neither the translated texts nor the edit's text were logged.
        QCOMPARE(log.readAll(), QByteArray("Nezn\xe1m\xfd text||\r\n"));

        // Without the flag the designed texts stay.
        setup.translate = false;
        // The table is still loaded, so only the flag can keep this label in Czech.
        auto plain = std::make_unique<TestForm>(setup);
        auto *plainLabel = new QLabel(QStringLiteral("Zavřít"), plain.get());
        plain->FormCreate();
        QCOMPARE(plainLabel->text(), QStringLiteral("Zavřít"));
    }

    // A Czech text the table gives several English texts (its English cell is blank) shows the
    // English its designed text brings, and the Czech one in Czech.
    void designedTextOfASharedKey_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << 2 << "Automatically";
        QTest::newRow("Czech") << 1 << "Automaticky";
    }
    void designedTextOfASharedKey()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        const QString table = root->filePath(QStringLiteral("shared.trf"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both cells after the key are blank. "Automatically" can therefore not come from the
        // table, only from the second argument of DesignText, and in Czech the key itself is
        // shown.
        file.write("Language|Cesky|English\r\nAutomaticky||\r\n");
        // Closing writes out the buffered bytes, which LoadLangTable needs to find when it opens
        // the file by its name.
        file.close();
        LanguageIndex = uint16_t(language);
        LoadLangTable(table);
        FormSetup setup;
        setup.translate = true;
        auto form = std::make_unique<TestForm>(setup);
        auto *check = new QCheckBox(DesignText("Automaticky", "Automatically"), form.get());
        form->FormCreate();
        QCOMPARE(check->text(), caption);
    }

    // The widths belong to the grid's class and not to the window: one form stores 80, 90 and 100,
    // a form of another name takes them over, and a grid of another class keeps its 60s.
    void gridsOfOneClassShareTheirWidths()
    {
        FormSetup setup;
        setup.gridClass = QStringLiteral("TZavGrid");
        {
            auto first = createForm(setup);
            first->show();
            QVERIFY(QTest::qWaitForWindowExposed(first.get()));
            first->grid->setColumnWidth(0, 80);
            first->grid->setColumnWidth(1, 90);
            first->grid->setColumnWidth(2, 100);
            first->hide();
        }
        const QString key = GridsRegistryKey + QStringLiteral("TZavGrid\\");
        // Columns count from zero, so width2 is the third column, the one set to 100.
        QCOMPARE(stored(key, QStringLiteral("width2")), std::optional<int>(100));

        setup.name = QStringLiteral("FOtherWindow");
        auto second = createForm(setup);
        QCOMPARE(second->grid->widths(), QList<int>({60, 60, 60})); // restored on show, not before
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        QCOMPARE(second->grid->widths(), QList<int>({80, 90, 100}));

        setup.gridClass = QStringLiteral("TKategGrid");
        auto other = createForm(setup);
        other->show();
        QCOMPARE(other->grid->widths(), QList<int>({60, 60, 60}));
    }

    void fewerStoredWidthsThanColumns()
    {
        {
            TUserRegistry registry;
            registry.OpenKey(GridsRegistryKey + QStringLiteral("TZavGrid\\"), true);
            registry.WriteInteger(QStringLiteral("width0"), 70);
            registry.WriteInteger(QStringLiteral("width1"), 75);
            // Lies beyond the four columns of the grid and must be passed over. Columns 0 and 1
            // take 70 and 75, and columns 2 and 3 have no stored value and keep 60.
            registry.WriteInteger(QStringLiteral("width6"), 300);
        }
        FormSetup setup;
        setup.gridClass = QStringLiteral("TZavGrid");
        setup.gridColumns = 4;
        auto form = createForm(setup);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->grid->widths(), QList<int>({70, 75, 60, 60}));
    }

    void f1OpensTheHelpTopic()
    {
        WriteFileBytes(ProgramFolder + QStringLiteral("/help/html-en/Contents.htm"), "<html/>");
        QStringList opened;
        // Notes the file name instead of opening a browser. The list is local and taken by
        // reference, so the handler must not outlive this test; cleanup() removes it.
        SetHelpBrowser([&](const QString &file) {
            opened.append(file);
            return true;
        });
        auto form = createForm(FormSetup());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F1);
        QVERIFY(opened.isEmpty()); // no help context
        // Set after the form is on screen, which shows that the context is read when F1 is pressed
        // and not when the form is created.
        form->HelpContext = 971;
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        // Checks the folder alone, so which page topic 971 leads to is left open.
        QVERIFY(opened.first().startsWith(ProgramFolder + QStringLiteral("/help/")));
    }

    // Enter in a spin edit presses only the window's accepting button: the OK of its button
    // box or the button it made its default, never a button standing before them ("Find",
    // made first); a button added after the window opened does not become one. A button that
    // has the focus is pressed by Enter.
    void enterPressesOnlyTheAcceptingButton_data()
    {
        QTest::addColumn<bool>("box");
        // The object name of the button to make default, looked up with findChild. An empty name
        // means the form chooses none.
        QTest::addColumn<QString>("ownDefault");
        QTest::addColumn<bool>("focusFind");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("OK of the box") << true << QString() << false << "btOK";
        QTest::newRow("own default") << false << "btSave" << false << "btSave";
        QTest::newRow("no accepting button") << false << QString() << false << QString();
        QTest::newRow("Find has the focus") << true << QString() << true << "btFind";
    }
    void enterPressesOnlyTheAcceptingButton()
    {
        QFETCH(bool, box);
        QFETCH(QString, ownDefault);
        QFETCH(bool, focusFind);
        QFETCH(QString, pressed);
        // Replaces the spin edit's beep with a function that does nothing for the length of the
        // test.
        SetSpinBeepHandler([] {});
        // A bare TKBXForm is used because TestForm always brings a button box, and two of the rows
        // need a form without one.
        TKBXForm form;
        auto *layout = new QVBoxLayout(&form);
        // Comes first on purpose: push buttons in a dialog are auto-default, and by Qt's own rules
        // Enter would go to the first of them when no other button is the default.
        auto *find = new QPushButton(QStringLiteral("Find"), &form);
        find->setObjectName(QStringLiteral("btFind"));
        layout->addWidget(find);
        auto *spin = new TMySpinEdit(&form);
        layout->addWidget(spin);
        auto *save = new QPushButton(QStringLiteral("Save"), &form);
        save->setObjectName(QStringLiteral("btSave"));
        layout->addWidget(save);
        if (!ownDefault.isEmpty()) form.findChild<QPushButton *>(ownDefault)->setDefault(true);
        if (box) {
            auto *buttons
                = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
            buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
            layout->addWidget(buttons);
        }
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Added once the window is open, so it arrives too late for whatever FormCreate and show()
        // have set up for the buttons.
        auto *later = new QPushButton(QStringLiteral("Later"), &form);
        later->setObjectName(QStringLiteral("btLater"));
        layout->addWidget(later);
        later->show();
        QStringList clicked;
        for (QPushButton *b : form.findChildren<QPushButton *>()) {
            // Drops the existing connections, including the button box's own, so that pressing OK
            // no longer closes the form. The second key below needs it still open.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(
                b, &QAbstractButton::clicked, &form, [&clicked, b] { clicked << b->objectName(); });
        }
        QWidget *target = focusFind ? static_cast<QWidget *>(find) : spin;
        target->setFocus();
        // The main Enter key and the one on the keypad are different keys in Qt, so both are
        // tried. Each must press the same button once, which makes {btOK, btOK} in the first row
        // and an empty list where nothing accepts.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList({pressed, pressed}));
        SetSpinBeepHandler(nullptr);
    }

    void screenFontOfTheSettings()
    {
        auto plain = createForm(FormSetup());
        // With no font chosen in the settings, the form keeps the application's font.
        QCOMPARE(plain->font(), QApplication::font());

        if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) QSKIP("DejaVu Sans missing");
        ScreenFont.Name = QStringLiteral("DejaVu Sans");
        // A negative height gives the size of the characters in pixels, so -15 must come out as a
        // pixel size of 15.
        ScreenFont.Height = -15;
        ScreenFont.Style = fsBold;
        auto form = createForm(FormSetup());
        QCOMPARE(form->font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(form->font().pixelSize(), 15);
        QVERIFY(form->font().bold());
        // The button box is given no font of its own; it takes the form's through Qt's inheritance
        // from parent to child.
        QCOMPARE(form->buttons->font().pixelSize(), 15);
    }
};

// Supplies main() with a QApplication. The moc file is included after it because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestKBXForms)
#include "tst_kbxforms.moc"
