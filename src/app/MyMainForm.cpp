#include "app/MyMainForm.h"

#include "app/MyApp.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/EventFile.h"
#include "data/FormatS.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdio>
#include <unistd.h>

bool MainFormReady = false;
QString CancelCaption;

namespace {

const QString NewEventName = QStringLiteral("NewEvent");

QString backupFileName(const QString &base)
{
    return ResolveNoCase(base + Product::BackupExt);
}

// The backup-to-be: a second name of the present event file, made before the event is saved.
// Saving puts a new file in the event file's place, so this name keeps the previous one; only
// when the save has succeeded does it become the backup. Empty when there is no event file.
QString prepareBackup(const QString &base)
{
    const QString eventFile = EventFileName(base);
    if (!QFileInfo(eventFile).isFile()) return QString();
    const QString pending = base + Product::BackupExt + QStringLiteral(".new");
    QFile::remove(pending);
    // A second link costs nothing, whatever the size of the event; a copy is the way out on a
    // file system without links.
    if (::link(QFile::encodeName(eventFile).constData(), QFile::encodeName(pending).constData())
            != 0
        && !QFile::copy(eventFile, pending)) {
        WriteLog(QStringLiteral("Backup of %1 could not be prepared").arg(eventFile), 1);
        return QString();
    }
    return pending;
}

void commitBackup(const QString &pending, const QString &base)
{
    const QString target = base + Product::BackupExt;
    // An older backup under another letter case would otherwise stay beside the new one.
    const QString older = backupFileName(base);
    if (older != target) QFile::remove(older);
    // rename() replaces an older backup in one step.
    if (std::rename(QFile::encodeName(pending).constData(), QFile::encodeName(target).constData())
        != 0) {
        WriteLog(QStringLiteral("Backup %1 could not be written").arg(target), 1);
        QFile::remove(pending);
    }
}

} // namespace

QString EventFileFilter(const QString &extension)
{
    return Product::EventFileFilter + QStringLiteral(" |*") + extension;
}

QString NameInDataFolder(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
    return GetDataFolder() + QLatin1Char('/') + name;
}

// ---- Start and end

void TMyMainForm::FormCreate()
{
    SaveOnClose = true;
    DataOpen = false;
    CancelCaption = LangText("Storno", "Cancel");

    if (LoadStartupSettings() && !StartupSettings.LastFile1.trimmed().isEmpty())
        CurrentEventName = StartupSettings.LastFile1;
    if (!CommandLineEvent.isEmpty()) {
        const QString inDataFolder
            = GetDataFolder() + QLatin1Char('/') + StripPath(CommandLineEvent);
        if (QDir::isAbsolutePath(CommandLineEvent) && ExistsNoCase(EventFileName(CommandLineEvent)))
            CurrentEventName = CommandLineEvent;
        else if (ExistsNoCase(EventFileName(inDataFolder)))
            CurrentEventName = inDataFolder;
    }

    bool startNew = !StartupSettings.LoadLastFile;
    if (!startNew) {
        CurrentEventName = NameInDataFolder(CurrentEventName);
        const bool workExists = ExistsNoCase(CurrentEventName + GetMainTempFileExt());
        const bool fileExists = ExistsNoCase(EventFileName(CurrentEventName));
        EmergencyOpen = false;
        // In LAN mode the working files are the shared live data, never a sign of a crash.
        if (!NetworkMode && workExists) {
            EmergencyOpen = MyMessageDlg(QString(),
                                LangText("Poslední ukončení programu nebylo korektní, otevřít data "
                                         "z pracovních souborů ? Doporučeno.",
                                    "Last application closing was not correct. Open data from "
                                    "temporary files? Reccomended"),
                                mtConfirmation, mbYesNo, 0)
                == mrYes;
        }
        if (!EmergencyOpen) {
            if (NetworkMode ? !workExists && !fileExists : !fileExists)
                startNew = true;
            else if (!CanIInitData(CurrentEventName + Product::EventFileExt))
                startNew = true;
        }
    }
    if (startNew)
        NewEvent(NewEventName, true);
    else
        OpenEvent(CurrentEventName + Product::EventFileExt, false, false, EmergencyOpen);
    MainFormReady = true;
}

void TMyMainForm::FormDestroy()
{
    DoneData(SaveOnClose);
    // The event comes first in the list of recent events, the others moving down rather than
    // one being written over.
    StoreRecentFiles(CurrentEventName);
    SaveStartupSettings();
}

// ---- Hooks

bool TMyMainForm::NewData(const QString &, bool)
{
    return true;
}

void TMyMainForm::AfterOpenData() { }

bool TMyMainForm::InitData()
{
    if (!DataOpen) DataChanged = false;
    return true;
}

void TMyMainForm::DoneData(bool) { }

// ---- Operations

bool TMyMainForm::QuerySaveData()
{
    TModalResult answer = mrNo;
    if (DataChanged)
        answer = MyMessageDlg(QString(),
            LangText("Uložit data před ukončením ?", "Save data before closing?"), mtConfirmation,
            mbYesNoCancel, 0);
    SaveOnClose = answer == mrYes;
    // An event without a name is saved only under one the user chooses; without it, closing it
    // would lose it, so whatever was about to close it does not happen.
    if (SaveOnClose && DataOpen && !NetworkMode && StripPath(CurrentEventName) == NewEventName)
        return SaveEventAs();
    return answer != mrCancel;
}

void TMyMainForm::DataOpened()
{
    ShowCaption();
    AfterOpenData();
}

void TMyMainForm::OpenEvent(const QString &name, bool askSave, bool checkData, bool emergency)
{
    if (askSave && !QuerySaveData()) return;
    QString fileName = name;
    if (fileName.isEmpty()) {
        const QString openTitle = LangText("Otevřít závod", "Open event");
        QString chosen;
        QString title;
        if (emergency) {
            chosen = EventFileFilter(GetMainTempFileExt());
            title = LangText("Stav nouze", "Emmergency") + QStringLiteral(" - ") + openTitle;
        } else {
            chosen = EventFileFilter(Product::EventFileExt);
            title = openTitle;
        }
        ChooseFileIn(title, chosen, GetDataFolder(), false);
        if (chosen.isEmpty()) return;
        if (emergency) EmergencyOpen = true;
        fileName = chosen;
    }
    fileName = NameInDataFolder(fileName);

    if (!ExistsNoCase(fileName) && !EmergencyOpen) {
        const bool sharedWorkingFiles
            = NetworkMode && ExistsNoCase(StripExtension(fileName) + GetMainTempFileExt());
        if (!sharedWorkingFiles) {
            MyMessageDlg(QString(),
                FormatS(LangText("Soubor %s nebyl nalezen.", "File %s not found. "), {fileName}),
                mtConfirmation, mbOK, 0);
            // A later save then writes the file the user asked for.
            NewEvent(fileName, askSave);
            return;
        }
    }
    if (checkData && !CanIInitData(fileName)) return;

    DoneData(SaveOnClose);
    CurrentEventName = StripExtension(fileName);
    if (InitData())
        DataOpened();
    else
        NewEvent(NewEventName, false);
}

bool TMyMainForm::NewEvent(const QString &name, bool askSave)
{
    if (MainFormReady && askSave && !QuerySaveData()) return false;
    QDir().mkpath(GetDataFolder());
    const QString base = NameInDataFolder(StripExtension(name));
    if (!NewData(base, MainFormReady && SaveOnClose)) return false;
    CurrentEventName = base;
    InitData();
    DataOpened();
    return true;
}

void TMyMainForm::BackupEventFile()
{
    const QString base = NameInDataFolder(CurrentEventName);
    const QString pending = prepareBackup(base);
    if (!pending.isEmpty()) commitBackup(pending, base);
}

bool TMyMainForm::SaveEvent(const QString &name, int mode)
{
    if (StripPath(name) == NewEventName) return SaveEventAs();
    const QString base = NameInDataFolder(name);
    const bool backup = mode == 1 || (mode == 2 && StartupSettings.CreateBackup);
    const QString pending = backup ? prepareBackup(base) : QString();
    const bool saved = SaveData(base);
    if (!pending.isEmpty()) {
        // A failed save leaves the event file as it was, so the older backup stays too.
        if (saved)
            commitBackup(pending, base);
        else
            QFile::remove(pending);
    }
    // What is saved is no change to ask about when the program closes.
    if (saved) DataChanged = false;
    return saved;
}

bool TMyMainForm::SaveEventAs()
{
    if (NetworkMode) {
        MyMessageDlg(QString(),
            LangText("Tato akce není v síťovém režimu dostupná",
                "This action is not allowed in network"),
            mtWarning, mbOK, 0);
        return false;
    }
    QString fileName = StripPath(CurrentEventName);
    for (;;) {
        fileName = StripExtension(fileName);
        if (!ExecuteFileDialog(LangText("Uložit závod jako...", "Save event as..."), fileName,
                EventFileFilter(Product::EventFileExt), true, GetDataFolder())) {
            fileName.clear();
            break;
        }
        fileName = NameInDataFolder(fileName);
        if (TestDataFileName(fileName)) break;
    }
    if (fileName.isEmpty()) return false;

    fileName = StripExtension(fileName) + Product::EventFileExt;
    if (!TestDataFileName(fileName)) return false;
    const QString base = StripExtension(fileName);
    if (!SaveData(base)) return false;
    DataChanged = false;
    CurrentEventName = base;
    ShowCaption();
    return true;
}
