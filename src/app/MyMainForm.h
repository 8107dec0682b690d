#pragma once
// The event-file frame: the base of the main window that owns the open event as a file. It
// decides which event opens at start (recovering from the working files after a run that did
// not end cleanly), asks whether to save, opens, starts, backs up and saves events, and knows
// nothing of an event's contents: those go through the data hooks a descendant implements, in a
// fixed order.
//
// Names without a folder are taken in the data folder. The process's current folder is never
// changed. A save with backup keeps the last good event file at every moment: the previous
// event file becomes the backup only once the new one has been written.

#include <QtCore/QString>

// Set once the main window has chosen its first event; before, NewEvent asks nothing.
extern bool MainFormReady;
// The Cancel caption of the option dialogs.
extern QString CancelCaption;

// The file-dialog filter of event files: the description + " |*" + the extension.
QString EventFileFilter(const QString &extension);
// `name` with its folder: a name without one lies in the data folder.
QString NameInDataFolder(const QString &name);

class TMyMainForm
{
public:
    TMyMainForm() = default;
    virtual ~TMyMainForm() = default;
    TMyMainForm(const TMyMainForm &) = delete;
    TMyMainForm &operator=(const TMyMainForm &) = delete;

    // The last answer to the save question was Yes; cleared by a descendant when an event
    // cannot be opened, so nothing is saved over it.
    bool SaveOnClose = true;
    bool DataOpen = false;
    // The event is being opened from its working files instead of its event file.
    bool EmergencyOpen = false;

    // Chooses and opens the first event. A descendant's override calls this one.
    virtual void FormCreate();
    // Closes the event and remembers it for the next start. A descendant's override calls
    // this one.
    virtual void FormDestroy();

    // ---- Data hooks, in the order the frame knows them

    // Creates the data of a new event under `name`, the open data saved first when `saveOld`.
    virtual bool NewData(const QString &name, bool saveOld);
    // Called last after an event was opened or created.
    virtual void AfterOpenData();
    // Opens the data of the event CurrentEventName. The base clears DataChanged while no data
    // are open; an override calls it first.
    virtual bool InitData();
    // Whether `name` may be used for the event file.
    virtual bool TestDataFileName(const QString &name) = 0;
    // Whether the event file `name` may be opened.
    virtual bool CanIInitData(const QString &name) = 0;
    // Closes the open data, saving them first when `saveOld`.
    virtual void DoneData(bool saveOld);
    // Writes the data as the event file `name` (without extension); false when the event file
    // could not be written (the previous one then stays as it was). The new file must take the
    // old one's place by a rename, never by writing into it, as the backup is the old file
    // under a second name.
    virtual bool SaveData(const QString &name) = 0;
    virtual void ShowCaption() = 0;
    // The extension of the main working file: its presence beside an event's name means that
    // working files of that event exist.
    virtual QString GetMainTempFileExt() = 0;

    // ---- Operations of the File menu and the close query

    // False when the user cancels.
    bool QuerySaveData();
    void DataOpened();
    // An empty name lets the user choose the file. With `emergency` the user chooses among
    // the main working files and the event opens from its working files.
    void OpenEvent(const QString &name, bool askSave, bool checkData, bool emergency);
    bool NewEvent(const QString &name, bool askSave);
    // Keeps a copy of the present event file as its backup (an older backup is replaced).
    void BackupEventFile();
    // Mode 1 always keeps a backup, mode 2 when [General] Backup is on, other modes never.
    // Returns whether the event was saved.
    bool SaveEvent(const QString &name, int mode);
    bool SaveEventAs();
};
