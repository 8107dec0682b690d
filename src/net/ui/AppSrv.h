#pragma once
// The application server's window: the server listens while "Server active" is ticked, on the
// port typed when it was ticked. It lists connections and received texts; only stations on this
// computer or a private LAN can connect, and the window says so.

#include "common/ui/KBXForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TAppServer;

class TFAppSrv : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAppSrv(QWidget *parent = nullptr);
    ~TFAppSrv() override;

    QCheckBox *chbServer;
    QLineEdit *edPort;
    QLineEdit *Edit2;
    QLabel *lbReadOutStation;
    QLabel *lbDoNotSend;
    QLabel *lbLanOnly;
    QListWidget *ListBox2;

    TAppServer &Server() const { return *FServer; }
    void BroadcastSplit(int32_t runId, int controlOrder, int controlCode);
    void WriteServerLog(const QString &line);

    // Escape or closing the window while the server listens asks before the server stops.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool mayClose();
    void chbServerClick(bool on);
    void addListLine(const QString &text);

    TAppServer *FServer;
    bool FCloseConfirmed = false;
};

// Shows the window, or creates it.
TFAppSrv *ShowAppServer(QWidget *parent = nullptr);
// The window while it exists.
TFAppSrv *AppServerWindow();
