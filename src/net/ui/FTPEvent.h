#pragma once
// The online results window: writes the result pages of the current stage into a local folder
// and uploads that folder to an FTP server, by hand or on a timer. Each call of
// ShowOnlineResultsFtp makes a new window, freed when it closes.
//
// One action runs at a time: while pages are written or uploaded, and until the box of a
// failure is closed, the upload button, the timer and the listing start nothing. The upload
// processes pending messages after each file, so without this a timer tick would start a
// second upload on the same session inside the first one.
//
// While the server is silent for more than a second, a modal box counts the seconds up to the
// session's limit and offers Cancel; the window goes on drawing meanwhile, and a server that
// stays silent ends the session with a message that says so.

#include "common/ui/KBXForms.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTimer;
class TFtpClient;

class TFFtp : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFFtp(QWidget *parent = nullptr);

    QCheckBox *chbHTML;
    QCheckBox *chbFlags;
    QCheckBox *chbUploadFlags;
    QCheckBox *chbTimer;
    QSpinBox *seSeconds;
    QPushButton *btUpload;
    QLineEdit *edLocalFolder;
    QPushButton *btDir;
    QPushButton *btConnect;
    QLabel *lbInfo;
    QLineEdit *edFTPFolder;
    QPushButton *btShowFiles;
    QListWidget *ListBox1;
    QLineEdit *edHost;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QCheckBox *chbStorePassword;
    // Plain FTP allowed for a server on the local network that offers no TLS.
    QCheckBox *chbAllowPlain;
    QTimer *Timer1;
    TFtpClient *IdFTP;

    bool IsConnected() const { return FConnected; }
    // Whether an action (writing, upload, listing, or the box of its failure) is running.
    bool IsBusy() const { return FBusy; }

    void btConnectClick();
    void btShowFilesClick();
    void btUploadClick();
    void Timer1Timer();
    void btDirClick();
    void chbTimerClick();
    void chbFlagsClick();
    void GenerateAndUploadResults();
    void UpdateFtpControls();

protected:
    void done(int result) override;

private:
    // The listing itself, with the window's flag held.
    void listFiles();
    void IdFTPConnected();
    void IdFTPDisconnected();
    void FormClose();
    // One action of the client, with the box of a silent server from its start to its end;
    // what the action answers.
    bool whileWaiting(const std::function<bool()> &action);
    void endWait();
    bool waitForServer(int silentS, int limitS);

    bool FConnected = false;
    bool FBusy = false;
    bool FCloseWhenIdle = false;
    bool FClosed = false;
    QProgressDialog *FWaitBox = nullptr;
    bool FDisconnectWanted = false;
};

TFFtp *ShowOnlineResultsFtp(QWidget *parent = nullptr);
