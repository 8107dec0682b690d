// The main window's link to the application server and the ticks that hand queued split
// records to the live displays.

#include "app/ui/Main.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtNetwork/QTcpSocket>

// One menu command serves both ways: with the link up it disconnects and returns, otherwise it
// asks for an address and connects. A socket still connecting counts as not connected, so a second
// click then asks again.
void TMainForm::ConnectServerClick()
{
    QAction *item = MenuItem(QStringLiteral("ConnectServer"));
    const bool connected = ClientSocket1 != nullptr
        && ClientSocket1->Socket().state() == QAbstractSocket::ConnectedState;
    // Triggering a checkable item flips its mark: the mark shows the link, nothing else.
    if (item) item->setChecked(connected);
    if (connected) {
        ClientSocket1->Disconnect();
        return;
    }
    // The client is made once and kept for later connections. Its signals are wired here only,
    // since wiring them at each click would repeat every message box.
    if (ClientSocket1 == nullptr) {
        ClientSocket1 = new TSplitClient(this);
        connect(ClientSocket1, &TSplitClient::Connected, this, [this] {
            if (QAction *i = MenuItem(QStringLiteral("ConnectServer"))) i->setChecked(true);
            MyMessageDlg(QString(), LangText("Spojeno", "Connected"), mtInformation, mbOK, 0);
        });
        connect(ClientSocket1, &TSplitClient::Disconnected, this, [this] {
            if (QAction *i = MenuItem(QStringLiteral("ConnectServer"))) i->setChecked(false);
            MyMessageDlg(QString(), LangText("Rozpojeno", "Disconnected"), mtInformation, mbOK, 0);
        });
        connect(ClientSocket1, &TSplitClient::Trace, this,
            [](const QString &text) { MyMessageDlg(QString(), text, mtInformation, mbOK, 0); });
        connect(&ClientSocket1->Socket(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // A lost link ends in the disconnect box; anything else is told here.
                if (error == QAbstractSocket::RemoteHostClosedError) return;
                MyMessageDlg(QString(), ClientSocket1->Socket().errorString(), mtError, mbOK, 0);
            });
    }
    QString answer = TrknConfig.AppServerIP;
    if (!MyInputQuery(
            LangText("Zadej IP adresu aplikačního serveru", "Enter application server IP address"),
            QStringLiteral("192.168.1.10:8888"), answer))
        return;
    ClientSocket1->Connect(answer);
    // The setting keeps 25 characters, enough for the longest IPv4 address with a port (21). It is
    // saved without waiting for the link to come up, and the next question offers it.
    TrknConfig.AppServerIP = answer.left(25);
    SaveProgramOptions();
}

void TMainForm::TimerSplitsTimer()
{
    const int next = TimerSplitsTick();
    // The tick itself sets the pace; zero or less leaves the interval as it was.
    if (next > 0) TimerSplits->setInterval(next);
}

void TMainForm::startSplitTimer()
{
    if (LiveResultsWindows().isEmpty() && SpectatorWindows().isEmpty()) return;
    // Starting a running timer would begin its interval anew, so repeated calls could keep putting
    // off the tick.
    if (!TimerSplits->isActive()) TimerSplits->start();
}
