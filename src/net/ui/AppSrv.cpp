/*
 * Puts a window around a TAppServer: the check box starts and stops it, the port and excluded
 * address are passed on to it, and its ListLine signals fill the list. At most one window is
 * tracked, in `serverWindow`; ShowAppServer creates it on demand and AppServerWindow only looks it
 * up. Closing deletes the window, which stops the server, so both ways of closing first go through
 * mayClose.
 */
#include "net/ui/AppSrv.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "net/AppSrv.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>

namespace {

// Becomes null by itself when the window is deleted, so the next ShowAppServer builds a new one.
QPointer<TFAppSrv> serverWindow;
// The running list keeps the newest lines only: a busy server would fill memory with it.
constexpr int MaxListLines = 2000;

} // namespace

TFAppSrv::TFAppSrv(QWidget *parent) : TKBXForm(parent), FServer(new TAppServer(this))
{
    setObjectName(QStringLiteral("FAppSrv"));
    setWindowTitle(LangText("Aplikační server", "Application server"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // A closed window is destroyed, not hidden, and its destructor then stops the server.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(374, 275);

    auto *layout = new QGridLayout(this);
    chbServer = new QCheckBox(LangText("Server aktivní", "Server active"), this);
    chbServer->setObjectName(QStringLiteral("chbServer"));
    layout->addWidget(chbServer, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Port"), this), 1, 0);
    edPort = new QLineEdit(QString::number(AppServerPort), this);
    edPort->setObjectName(QStringLiteral("edPort"));
    layout->addWidget(edPort, 1, 1);
    lbReadOutStation = new QLabel(LangText("IP čtecí jednotky", "Readout station IP"), this);
    layout->addWidget(lbReadOutStation, 2, 0);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    layout->addWidget(Edit2, 2, 1);
    lbDoNotSend = new QLabel(
        LangText("Nazasílat mezičasy na tuto adresu", "Do not send splittimes to this address"),
        this);
    layout->addWidget(lbDoNotSend, 3, 0, 1, 2);
    lbLanOnly
        = new QLabel(LangText("Připojit se mohou jen stanice na tomto počítači nebo v místní síti.",
                         "Only stations on this computer or the local network can connect."),
            this);
    lbLanOnly->setObjectName(QStringLiteral("lbLanOnly"));
    lbLanOnly->setWordWrap(true);
    layout->addWidget(lbLanOnly, 4, 0, 1, 2);
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    layout->addWidget(ListBox2, 5, 0, 1, 2);
    layout->setRowStretch(5, 1);

    serverWindow = this;
    FormCreate();
    // At the top of the map, below the main window's menu and tool bars, which stay usable.
    if (parent != nullptr) {
        const auto *main = qobject_cast<QMainWindow *>(parent->window());
        // Without a main window that has a central widget, the parent itself gives the top edge.
        const QWidget *map
            = main != nullptr && main->centralWidget() != nullptr ? main->centralWidget() : parent;
        move(0, map->mapToGlobal(QPoint(0, 0)).y());
    }
    FServer->SetPort(StrToIntRound(edPort->text()));
    connect(FServer, &TAppServer::ListLine, this, &TFAppSrv::addListLine);
    connect(chbServer, &QCheckBox::toggled, this, &TFAppSrv::chbServerClick);
    // Every edit of the text reaches the server at once, also while it is running.
    connect(Edit2, &QLineEdit::textChanged, this,
        [this](const QString &text) { FServer->ExcludedAddress = text; });
}

TFAppSrv::~TFAppSrv()
{
    // Stopped here, while the list and the other child widgets still exist; Qt deletes them only
    // after this body, in the base destructors.
    FServer->Stop();
}

bool TFAppSrv::mayClose()
{
    // A Yes is remembered, so a close that passes through both reject and closeEvent asks only
    // once. After a No the flag stays false and the next attempt asks again.
    if (FCloseConfirmed || !FServer->Active()) return true;
    FCloseConfirmed = MyMessageDlg(QString(),
                          LangText("Aplikační server běží. Zastavit server a zavřít okno?",
                              "The application server is running. Stop the server and close "
                              "the window?"),
                          mtConfirmation, mbYesNo, 0)
        == mrYes;
    return FCloseConfirmed;
}

void TFAppSrv::reject()
{
    if (mayClose()) TKBXForm::reject();
}

void TFAppSrv::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    TKBXForm::closeEvent(event);
}

void TFAppSrv::BroadcastSplit(int32_t runId, int controlOrder, int controlCode)
{
    FServer->BroadcastSplit(runId, controlOrder, controlCode);
}

void TFAppSrv::WriteServerLog(const QString &line)
{
    FServer->WriteServerLog(line);
}

void TFAppSrv::chbServerClick(bool on)
{
    if (!on) {
        FServer->Stop();
        return;
    }
    // The port is read at each start, so an edit made while the server runs counts only from the
    // next start.
    if (!FServer->Start(StrToIntRound(edPort->text()))) {
        // Without the blocker, clearing the box would emit toggled and call Stop for a server that
        // did not start.
        const QSignalBlocker blocker(chbServer);
        chbServer->setChecked(false);
    }
}

void TFAppSrv::addListLine(const QString &text)
{
    ListBox2->addItem(text);
    // takeItem gives up ownership, so the item has to be deleted here. Row 0 is the oldest line:
    // adding number 2001 removes the first.
    while (ListBox2->count() > MaxListLines)
        delete ListBox2->takeItem(0);
}

TFAppSrv *ShowAppServer(QWidget *parent)
{
    if (!serverWindow) {
        // The constructor stores the new window in `serverWindow`, so the pointer is not needed
        // here.
        new TFAppSrv(parent);
    }
    serverWindow->show();
    serverWindow->raise();
    return serverWindow;
}

TFAppSrv *AppServerWindow()
{
    return serverWindow.data();
}
