#pragma once
// The post office: e-mail to the chosen clubs of the event and the file of their address
// labels (net/PostOffice.h does the work). Shown modally by ShowPostOffice; the server, user,
// sender and the remembered password go back to the settings when it closes.

#include "common/ui/KBXForms.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TFPostOffice : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFPostOffice(QWidget *parent = nullptr);

    QLineEdit *edSubject;
    QPlainTextEdit *Memo1;
    QPushButton *btAttachment;
    QListWidget *libAttach;
    QCheckBox *chbStartLists;
    QGroupBox *rgStage;
    QRadioButton *rbStage;
    QRadioButton *rbAll;
    QPushButton *btSendAll;
    QLineEdit *edMyMail;
    QLineEdit *edSMTPServer;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QCheckBox *chbStorePassword;
    QPushButton *btLabels;
    QListWidget *libSent;
    QListWidget *libUnknown;

    void btSendAllClick();
    void btAttachmentClick();
    void btLabelsClick();
    void chbStartListsClick();
    // The Delete key removes the selected file of the attachments.
    void libAttachKeyDown(int key);
    bool IsBusy() const { return FBusy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // The sending itself, with the window's flag held.
    void sendAll();
    void FormClose();

    bool FBusy = false;
    bool FCloseWhenIdle = false;
    bool FClosed = false;
};

void ShowPostOffice(QWidget *parent = nullptr);
