// The application options dialog on an open event: what it shows, what OK stores where, and
// what stays when it is cancelled.

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/ui/OptApp.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

// The dialog reads and writes program-wide globals such as TrknConfig, StartupSettings and
// GridFont, so a case sets the values its checks depend on before it builds the dialog. It calls
// BitBtn1Click or reject directly and never enters a modal loop.
class TestOptApp : public QObject
{
    Q_OBJECT
    EventStore store;
    // Counts the calls of the callback handed to the dialog. init zeroes it, so a case can compare
    // absolute numbers.
    int refreshed = 0;

    // A sibling of the event's data folder, so a path built under the one cannot be mistaken for
    // the other. The ".." is still in it: init cleans it before use.
    QString documents() const { return store.dataFolder() + QStringLiteral("/../documents"); }
    // Built anew at each call, so a check after OK goes by the program ini file and not by the
    // globals the dialog has just set.
    TMyIniFile settings() const { return TMyIniFile(ProgramIniFileName()); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        // The cases compare folder paths as plain text, so the ".." has to be gone before any path
        // is built on this one.
        DocumentsFolder = QDir::cleanPath(documents());
        QDir().mkpath(DocumentsFolder);
        // The English captions that the cases compare, such as "Application options", depend on
        // the language set up here.
        LanguageIndex = 2;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        DataChanged = false;
        refreshed = 0;
    }
    void cleanup()
    {
        // Undone here and not at the end of the font case, because a failed QCOMPARE returns from
        // a case at once and would leave the chooser in place for the next one.
        SetFontChooser(nullptr);
        store.close();
        ResetLangTable();
        DocumentsFolder.clear();
        DataChanged = false;
    }

    void blankFoldersShowTheirDefaults()
    {
        ScriptedDialogs dialogs;
        // Two folders are blank and one is named, so the case shows both sides: blank ones get
        // "DATA" and "Maps", while "Mine" is shown as it is.
        StartupSettings.DataFolderSetting.clear();
        TrknConfig.Maps.clear();
        TrknConfig.Reports = QStringLiteral("Mine");
        TFOptApp dlg(nullptr, {}, nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Application options"));
        QCOMPARE(dlg.PageControl1->currentWidget(), dlg.tbData);
        QCOMPARE(dlg.edDirDat->text(), QStringLiteral("DATA"));
        QCOMPARE(dlg.edDirMap->text(), QStringLiteral("Maps"));
        QCOMPARE(dlg.edDirReport->text(), QStringLiteral("Mine"));
        QCOMPARE(dlg.lbDefaultDir->text(), QStringLiteral("Basic folder: ") + DocumentsFolder);
        QCOMPARE(dlg.lbDefaultWorkDir->text(), QStringLiteral("Working folder: ") + SettingsFolder);

        dlg.BitBtn1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // OK stores the text of the edit, so the default that was only displayed for a blank
        // setting becomes the setting itself, in memory and in the ini file.
        QCOMPARE(StartupSettings.DataFolderSetting, QStringLiteral("DATA"));
        QCOMPARE(settings().ReadString(QStringLiteral("Folders"), QStringLiteral("Data"), {}),
            QStringLiteral("DATA"));
        QCOMPARE(settings().ReadString(QStringLiteral("Folders"), QStringLiteral("Maps"), {}),
            QStringLiteral("Maps"));
        // The folders now named exist, under the documents folder.
        QCOMPARE(GetDataFolder(), DocumentsFolder + QStringLiteral("/DATA"));
        // init made just the documents folder, so these two subfolders come from the dialog's OK.
        QVERIFY(QFileInfo(DocumentsFolder + QStringLiteral("/DATA")).isDir());
        QVERIFY(QFileInfo(DocumentsFolder + QStringLiteral("/Mine")).isDir());
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void folderButtonStoresTheFullPath()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        TFOptApp dlg(nullptr, {}, nullptr);
        dlg.edDirImport->setText(QStringLiteral("Entries"));
        dlg.edDirExport->setText(QStringLiteral("/srv/out"));
        const QString chosen = DocumentsFolder + QStringLiteral("/Chosen");
        // Answers are used up in the order of the clicks: the import button gets the chosen path,
        // the export button the empty string, which stands for a cancelled pick.
        files.folderAnswers = {chosen, QString()};
        QTest::mouseClick(dlg.btSelectImportDir, Qt::LeftButton);
        QTest::mouseClick(dlg.btSelectExportDir, Qt::LeftButton);
        // A bare name starts the picker under the documents folder; a cancelled pick keeps the
        // text.
        QCOMPARE(files.folderRequests,
            QStringList({QStringLiteral("Folder for imports|") + DocumentsFolder
                    + QStringLiteral("/Entries"),
                QStringLiteral("Folder for exports|/srv/out")}));
        QCOMPARE(dlg.edDirImport->text(), chosen);
        QCOMPARE(dlg.edDirExport->text(), QStringLiteral("/srv/out"));
        dlg.edDirExport->setText(QStringLiteral("Out"));
        dlg.BitBtn1Click();
        QCOMPARE(TrknConfig.Imports, chosen);
        // A typed bare name is stored bare. GetExportFolder joins it to the documents folder when
        // asked, whereas the picked import folder above is stored as a full path.
        QCOMPARE(TrknConfig.Exports, QStringLiteral("Out"));
        QCOMPARE(GetExportFolder(), DocumentsFolder + QStringLiteral("/Out"));
    }

    void languageZeroSelectsTheFirstAndOkStoresOne()
    {
        ScriptedDialogs dialogs;
        // Index 0 matches no row, since rows count from 0 and stored languages from 1. The dialog
        // falls back to row 0, and OK stores 0 + 1 = 1.
        LanguageIndex = 0;
        QLabel coordinates;
        TrknConfig.ShowCoordinates = true;
        TFOptApp dlg(
            nullptr, [this] { ++refreshed; }, &coordinates);
        QCOMPARE(dlg.ListBox1->count(), 2);
        QCOMPARE(dlg.ListBox1->item(0)->text(), QStringLiteral("Cesky"));
        QCOMPARE(dlg.ListBox1->currentRow(), 0);
        dlg.chbShowCoor->setChecked(false);
        dlg.BitBtn1Click();
        QCOMPARE(int(LanguageIndex), 1);
        QCOMPARE(
            settings().ReadInteger(QStringLiteral("General"), QStringLiteral("Language"), 0), 1);
        QCOMPARE(refreshed, 1);
        QVERIFY(coordinates.isHidden());
        QVERIFY(!TrknConfig.ShowCoordinates);

        // OK refreshes the texts also when nothing changed.
        TFOptApp again(
            nullptr, [this] { ++refreshed; }, &coordinates);
        again.BitBtn1Click();
        QCOMPARE(refreshed, 2);
    }

    void lengthsComeFromTheEvent()
    {
        ScriptedDialogs dialogs;
        // The four lengths differ from one another, so a spin box wired to the wrong field would
        // show.
        EventSettingsBuf.ClassNameLength = 8;
        EventSettingsBuf.ClubNameLength = 5;
        EventSettingsBuf.NatCodeLength = 7;
        EventSettingsBuf.NameLength = 30;
        // Differs from the event's 8 on purpose: the dialog must show 8, and OK then brings the
        // program option from 6 to 8.
        TrknConfig.ClassLength = 6;
        {
            TFOptApp dlg(nullptr, {}, nullptr);
            QCOMPARE(dlg.seClasslength->GetValue(), 8);
            QCOMPARE(dlg.seClubLength->GetValue(), 5);
            QCOMPARE(dlg.seNatCodeLength->GetValue(), 7);
            QCOMPARE(dlg.seNameLength->GetValue(), 30);
            // Unchanged lengths leave the event as it was.
            dlg.BitBtn1Click();
            // The program option did change here, from 6 to 8, yet the flag stays down: it follows
            // the event's lengths and not the program's.
            QVERIFY(!DataChanged);
            QCOMPARE(int(TrknConfig.ClassLength), 8);
        }
        TFOptApp dlg(nullptr, {}, nullptr);
        // Two of the four lengths change; the checks then expect the class length 8 and the
        // country code length 7 to come through OK untouched.
        dlg.seNameLength->SetValue(35);
        dlg.seClubLength->SetValue(4);
        dlg.BitBtn1Click();
        QCOMPARE(int(EventSettingsBuf.NameLength), 35);
        QCOMPARE(int(EventSettingsBuf.ClubNameLength), 4);
        QCOMPARE(int(EventSettingsBuf.ClassNameLength), 8);
        QCOMPARE(int(TrknConfig.ClubShortNameLength), 4);
        QCOMPARE(int(TrknConfig.NatCodeLength), 7);
        QVERIFY(DataChanged);
        // Wipes the options in memory before loading, so the club length checked next has been
        // read back and is not left over from OK.
        TrknConfig = TTrknConfig();
        LoadProgramOptions();
        QCOMPARE(int(TrknConfig.ClubShortNameLength), 4);
    }

    void gridFontStaysAfterCancel()
    {
        // Stands in for the font dialog. Returning true means accepted, and both buttons receive
        // the same font.
        SetFontChooser([](QFont &font, QWidget *) {
            font = QFont(QStringLiteral("Chosen Sans"), 14);
            font.setBold(true);
            return true;
        });
        // QFont carries no colour, so a pick can replace name, height and style only; 255 must
        // still be there afterwards.
        GridFont.Color = 255;
        TFOptApp dlg(nullptr, {}, nullptr);
        QTest::mouseClick(dlg.btFontGrid, Qt::LeftButton);
        QTest::mouseClick(dlg.btFontArial, Qt::LeftButton);
        QCOMPARE(dlg.edFontGrid->text(), QStringLiteral("Chosen Sans"));
        QCOMPARE(dlg.edFontArial->text(), QStringLiteral("Chosen Sans"));
        dlg.reject();
        // The grid button writes to GridFont at the click, so reject has nothing to take back. The
        // other button has changed only its edit.
        QCOMPARE(GridFont.Name, QStringLiteral("Chosen Sans"));
        QCOMPARE(GridFont.Height, 14);
        QCOMPARE(GridFont.Style, uint8_t(fsBold));
        QCOMPARE(GridFont.Color, 255);
        // The title font waits for OK.
        QCOMPARE(TitleFontName, QStringLiteral("Arial"));
        SaveStartupSettings();
        QCOMPARE(settings().ReadString(QStringLiteral("FontGrid"), QStringLiteral("Name"), {}),
            QStringLiteral("Chosen Sans"));
    }
};

QTEST_MAIN(TestOptApp)
#include "tst_optapp.moc"
