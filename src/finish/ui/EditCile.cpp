/*
 * Runs the window of one finish lane: a grid of the lane's queue rows, the result of the selected
 * competitor, and the commands that act on that run. The constructor builds and connects the
 * widgets, then FormCreate loads the settings and decides whether cards come from this window's
 * own stations or from logs written elsewhere. Timer1 drives the lane reader, which works on the
 * grid's rows and calls back for a processed card; Timer2 refreshes the race clock. Lookups leave
 * their result in the shared record buffers (RunBuf, ClassBuf, PersonBuf, FinishBuf), so methods
 * copy what they need before the next read.
 */
#include "finish/ui/EditCile.h"

#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/ResultStatus.h"
#include "data/RunnerList.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/ECardView.h"
#include "finish/ElPunObj.h"
#include "finish/FinishCompetitor.h"
#include "finish/FinishLane.h"
#include "finish/PlaceLists.h"
#include "finish/TeamCheck.h"
#include "finish/TicketPrinting.h"
#include "finish/TimeMeasureDevices.h"
#include "finish/ui/EditRazZav.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/PunchesEnter.h"
#include "finish/ui/RunResultFields.h"
#include "finish/ui/ViewECard.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Set only while ShowFinishWindow runs the window's event loop. The window lives on that
// function's stack, so nobody may delete it through this pointer.
QPointer<TfEditCile> finishWindow;

// Makes a small square whose colour setLamp changes later; the parent owns it.
QFrame *lamp(QWidget *parent, const char *name)
{
    auto *shape = new QFrame(parent);
    shape->setObjectName(QLatin1String(name));
    shape->setFixedSize(16, 16);
    shape->setFrameShape(QFrame::Box);
    // Without this Qt would not paint the palette's Window colour, and the lamp would show no
    // state.
    shape->setAutoFillBackground(true);
    return shape;
}

} // namespace

// Takes the lane from FinishLane, which ShowFinishWindow sets before construction; a value below 1
// becomes lane 1. The widgets are made first, then the timers, the server link and the grid, then
// the connections, because FormCreate at the end uses all of them.
TfEditCile::TfEditCile(QWidget *parent) : TKBXForm(parent), FLane(qMax(FinishLane, 1))
{
    // The window keeps its position under the name the program always used for it.
    setObjectName(QStringLiteral("FinishQueue"));
    // Keeps this a separate top-level window although it has a parent.
    setWindowFlags(Qt::Window);
    HelpContext = 520;
    RememberPosition = true;
    resize(760, 620);

    // These helpers make the window the parent, so Qt deletes the widgets together with it, and
    // give each widget an object name by which it can be found.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // In a Qt dialog an auto-default button can be pressed by Enter typed in an edit box; here
        // that could set a status or print a ticket by accident.
        b->setAutoDefault(false);
        return b;
    };
    const auto check = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *boxes = new QFormLayout;
    auto *idRow = new QHBoxLayout;
    edID = edit("edID");
    btId = new QToolButton(this);
    btId->setObjectName(QStringLiteral("btId"));
    btId->setText(QStringLiteral("..."));
    chbStNO = check("chbStNO", LangText("St.Č.", "St.No."));
    chbStNO->setToolTip(LangText("Startovní číslo", "Start number"));
    idRow->addWidget(edID);
    idRow->addWidget(btId);
    idRow->addWidget(chbStNO);
    boxes->addRow(QStringLiteral("ID"), idRow);
    edCil = edit("edCil");
    edStart = edit("edStart");
    edCheck = edit("edCheck");
    edCheck->setEnabled(false);
    edChyb = edit("edChyb");
    edPoints = edit("edPoints");
    boxes->addRow(LangText("Cíl", "Finish"), edCil);
    boxes->addRow(LangText("Start", "Start"), edStart);
    boxes->addRow(LangText("Kontrola", "Check"), edCheck);
    boxes->addRow(LangText("Chyby", "Mistakes"), edChyb);
    boxes->addRow(LangText("Body", "Points"), edPoints);
    top->addLayout(boxes);

    auto *status = new QVBoxLayout;
    btDisk = button("btDisk", LangText("Disk.", "Disq."));
    btVzdal = button("btVzdal", LangText("Vzdal", "DNF"));
    btPrumer = button("btPrumer", LangText("Průměr", "Aver."));
    btNestartoval = button("btNestartoval", LangText("Nestart.", "DNS"));
    btKlasifikovat = button("btKlasifikovat", LangText("Klasifikovat", "Calculate"));
    for (QWidget *w : {btDisk, btVzdal, btPrumer, btNestartoval, btKlasifikovat})
        status->addWidget(w);
    status->addStretch(1);
    top->addLayout(status);

    auto *info = new QVBoxLayout;
    lbCislo = label("lbCislo");
    lbName = label("lbName");
    QFont big = lbName->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbName->setFont(big);
    lbPoradi = label("lbPoradi");
    lbPoradi->setAutoFillBackground(true);
    lbVysledek = label("lbVysledek");
    lbVysledek->setFont(big);
    lbTime = label("lbTime");
    auto *counts = new QHBoxLayout;
    lbCount = label("lbCount");
    lbLastTime = label("lbLastTime");
    lbBuff = label("lbBuff");
    counts->addWidget(lbCount);
    counts->addWidget(lbLastTime);
    counts->addWidget(lbBuff);
    for (QWidget *w :
        std::initializer_list<QWidget *> {lbCislo, lbName, lbPoradi, lbVysledek, lbTime})
        info->addWidget(w);
    info->addLayout(counts);
    info->addStretch(1);
    top->addLayout(info, 1);

    auto *stations = new QGridLayout;
    chbSI1 = check("chbSI1", LangText("Číst SPORTident", "Read SPORTident"));
    chbSI2 = check("chbSI2", LangText("Číst SPORTident", "Read SPORTident"));
    ShapeSI1 = lamp(this, "ShapeSI1");
    ShapeSI2 = lamp(this, "ShapeSI2");
    lbSIVersion1 = label("lbSIVersion1");
    lbSiVersion2 = label("lbSiVersion2");
    stations->addWidget(ShapeSI1, 0, 0);
    stations->addWidget(chbSI1, 0, 1);
    stations->addWidget(lbSIVersion1, 0, 2);
    stations->addWidget(ShapeSI2, 1, 0);
    stations->addWidget(chbSI2, 1, 1);
    stations->addWidget(lbSiVersion2, 1, 2);
    sbReadQueue = new QToolButton(this);
    sbReadQueue->setObjectName(QStringLiteral("sbReadQueue"));
    sbReadQueue->setText(LangText("Číst data", "Read data"));
    sbReadQueue->setCheckable(true);
    // On from the start, so reading begins as soon as a source of cards is active; FormCreate
    // turns it off for an event without electronic punching.
    sbReadQueue->setChecked(true);
    stations->addWidget(sbReadQueue, 2, 1);
    lbRacom = label("lbRacom");
    lbRacom->setText(QStringLiteral("RACOM"));
    lbRacom->hide();
    stations->addWidget(lbRacom, 2, 2);
    ShapeReturn = lamp(this, "ShapeReturn");
    ShapeColor = lamp(this, "ShapeColor");
    stations->addWidget(ShapeReturn, 3, 0);
    stations->addWidget(ShapeColor, 3, 1, Qt::AlignLeft);
    top->addLayout(stations);
    layout->addLayout(top);

    auto *tickets = new QHBoxLayout;
    chbPrintResults = check("chbPrintResults", LangText("Tisk výsledku", "Print result"));
    chbPrintSplitTimes = check("chbPrintSplitTimes", LangText("Tisk mezičasů", "Print splittimes"));
    chbPrintLogo = check("chbPrintLogo", LangText("Tisk loga", "Print logo"));
    sePocetListku = new QSpinBox(this);
    sePocetListku->setObjectName(QStringLiteral("sePocetListku"));
    sePocetListku->setRange(1, 5);
    sePocetListku->setToolTip(LangText("Počet lístečků", "Number of papers"));
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    btPrint = button("btPrint", LangText("Tisk lístečku", "Print paper"));
    btPrintBuffer = button("btPrintBuffer", LangText("Tisk bufferu", "Print buffer"));
    btDeleteBuffer = button("btDeleteBuffer", LangText("Vymazat buffer", "Delete buffer"));
    for (QWidget *w : std::initializer_list<QWidget *> {chbPrintResults, chbPrintSplitTimes,
             chbPrintLogo, sePocetListku, cbPrinters, btPrint, btPrintBuffer, btDeleteBuffer})
        tickets->addWidget(w);
    tickets->addStretch(1);
    layout->addLayout(tickets);

    auto *commands = new QHBoxLayout;
    btSplitTimes = button("btSplitTimes", LangText("Mezičasy", "Split times"));
    btPunches = button("btPunches", LangText("Ražení", "Punches"));
    btCard = button("btCard", QStringLiteral("C"));
    btRecalc = button("btRecalc", LangText("Změnit záv.", "Change comp."));
    btAdd = button("btAdd", LangText("&Přidat", "&Add"));
    btTime = button("btTime", LangText("Zapsat čas", "Write time"));
    chbServer = check("chbServer", LangText("Připojit server", "Connect server"));
    sbSave = new QToolButton(this);
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbSave->setText(LangText("Uložit", "Save"));
    btFind = button("btFind", LangText("Hledat", "Find"));
    btClose = button("btClose", LangText("Zavřít", "Close"));
    for (QWidget *w : std::initializer_list<QWidget *> {
             btSplitTimes, btPunches, btCard, btRecalc, btAdd, btTime, chbServer, sbSave, btFind})
        commands->addWidget(w);
    commands->addStretch(1);
    commands->addWidget(btClose);
    layout->addLayout(commands);

    // Timer1 is not started here: updateTimer alone starts it, once it knows that there is
    // something to read. Timer2 starts at the end of FormCreate.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    serverLink = new TFinishServerLink(this);

    grid = TCilFrontaGrid::CreateForQueue(this, 0);
    // The queue number has to be set before FillGrid, so that the grid is filled for this lane.
    grid->Rows.SetQueueNumber(FLane);
    grid->FillGrid();
    layout->addWidget(grid, 1);

    connect(Timer1, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("Timer1"), this, &TfEditCile::Timer1Timer));
    connect(Timer2, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("Timer2"), this, &TfEditCile::Timer2Timer));
    // textChanged also fires when the program sets the text, which is why FUpdating exists: it
    // marks changes that must not start a lookup.
    connect(edID, &QLineEdit::textChanged, this, &TfEditCile::edIDChange);
    connect(btId, &QToolButton::clicked, this, &TfEditCile::btIdClick);
    connect(chbStNO, &QCheckBox::clicked, this, &TfEditCile::chbStNOClick);
    connect(btDisk, &QPushButton::clicked, this, [this] { SetStatusFromWindow(fbDisqualified); });
    connect(btVzdal, &QPushButton::clicked, this, [this] { SetStatusFromWindow(fbDidNotFinish); });
    connect(btPrumer, &QPushButton::clicked, this, [this] { SetStatusFromWindow(fbAverage); });
    connect(
        btNestartoval, &QPushButton::clicked, this, [this] { SetStatusFromWindow(fbDidNotStart); });
    connect(
        btKlasifikovat, &QPushButton::clicked, this, [this] { SetStatusFromWindow(fbCalculate); });
    // The check boxes are connected through clicked, which setChecked does not emit. FormCreate
    // can therefore set them from the settings without switching a station or writing the settings
    // back.
    connect(chbSI1, &QCheckBox::clicked, this, [this] { chbSIClick(1); });
    connect(chbSI2, &QCheckBox::clicked, this, [this] { chbSIClick(2); });
    connect(sbReadQueue, &QToolButton::clicked, this, &TfEditCile::updateTimer);
    connect(chbPrintResults, &QCheckBox::clicked, this, &TfEditCile::chbPrintResultsClick);
    connect(chbPrintSplitTimes, &QCheckBox::clicked, this,
        [this] { EventSettingsBuf.PrintSplitTimes = chbPrintSplitTimes->isChecked() ? 1 : 0; });
    connect(chbPrintLogo, &QCheckBox::clicked, this,
        [this] { PrintTicketLogo = chbPrintLogo->isChecked(); });
    // valueChanged, unlike clicked, also fires for a value set by the program. FormCreate bounds
    // the stored number to 1 to 5, so a stored 9 shows as 5 and 5 is written back to the event
    // settings.
    connect(sePocetListku, &QSpinBox::valueChanged, this,
        [this] { EventSettingsBuf.TicketsPerRow = int16_t(sePocetListku->value()); });
    connect(btPrint, &QPushButton::clicked, this, &TfEditCile::btPrintClick);
    connect(btPrintBuffer, &QPushButton::clicked, this, &TfEditCile::btPrintBufferClick);
    connect(btDeleteBuffer, &QPushButton::clicked, this, &TfEditCile::btDeleteBufferClick);
    connect(btSplitTimes, &QPushButton::clicked, this, &TfEditCile::btSplitTimesClick);
    connect(btPunches, &QPushButton::clicked, this, &TfEditCile::btPunchesClick);
    connect(btCard, &QPushButton::clicked, this, &TfEditCile::btCardClick);
    connect(btRecalc, &QPushButton::clicked, this, &TfEditCile::btRecalcClick);
    connect(btAdd, &QPushButton::clicked, this, &TfEditCile::btAddClick);
    connect(btTime, &QPushButton::clicked, this, &TfEditCile::btTimeClick);
    connect(chbServer, &QCheckBox::clicked, this, &TfEditCile::chbServerClick);
    connect(sbSave, &QToolButton::clicked, this, [] { RunSaveEventCommand(); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(grid, &TMyEditGrid::Click, this,
        [this] { ShowQueueCompetitor(QString::number(grid->Row()), true); });
    // The notifier is shared and not owned by the window; giving the window as receiver makes Qt
    // drop the connection when the window is destroyed.
    connect(&TicketBufferNotifier(), &TTicketBufferNotifier::CountChanged, this,
        &TfEditCile::ShowTicketBufferCount);
    connect(serverLink, &TFinishServerLink::Connected, this, [] {
        MyMessageDlg(QString(), LangText("Připojeno", "Connected"), mtInformation, mbOK, 0);
    });
    // Clearing the box with setChecked does not emit clicked, so chbServerClick is not run and no
    // second Disconnect follows.
    connect(serverLink, &TFinishServerLink::Disconnected, this, [this] {
        MyMessageDlg(QString(), LangText("Odpojeno", "Disconnected"), mtInformation, mbOK, 0);
        chbServer->setChecked(false);
    });
    connect(serverLink, &TFinishServerLink::Error, this, [] {
        MyMessageDlg(QString(), LangText("Chyba spojení", "Connection error"), mtWarning, mbOK, 0);
    });

    // Must stay last: it reads and sets the widgets, the grid and the timers made above, and
    // relies on some of the connections.
    FormCreate();
}

// Timer1 stops first so that no tick can reach a reader that is being taken down. Each station is
// then switched off before its reader object is deleted, whose callbacks hold pointers into this
// window.
TfEditCile::~TfEditCile()
{
    Timer1->stop();
    for (std::unique_ptr<TElPunObj> &reader : FReaders) {
        if (reader) reader->SetStationActive(false, 0, 0);
        reader.reset();
    }
    // Closes the printer port by what FormCreate did, not by the present setting, which may have
    // changed while the window was open.
    if (FTicketPortOpened) OpenTicketPrinterPort(false);
    FinishWindowOpen = false;
}

// Puts the settings into the controls, creates both station readers and the lane reader, and then
// picks the source of cards. An open e-card view keeps the stations and this window follows its
// logs; without electronic punching nothing is read; otherwise the window switches on its own
// stations. RacomEPL overrides the station boxes in each of these cases.
void TfEditCile::FormCreate()
{
    FinishWindowOpen = true;
    const TEventSettings &e = EventSettingsBuf;
    const bool punching = e.ElectronicPunching != 0;
    if (e.TicketPrinter != TicketPrinterWindows) {
        OpenTicketPrinterPort(true);
        FTicketPortOpened = true;
    }
    setWindowTitle(LangText("Cílová fronta", "Finish queue") + QStringLiteral(" - ")
        + LangText("Dráha", "Lane") + QLatin1Char(':') + QString::number(FLane));
    const int stage = CurrentStage;
    // The start number choice is hidden on a team stage. The range check comes first because the
    // stage is used as an index; a stage outside 1 to MaxStages leaves the box visible.
    chbStNO->setVisible(!(stage >= 1 && stage <= MaxStages && e.TeamStage[stage] != 0));
    btCard->setVisible(!punching);
    chbPrintResults->setChecked(e.PrintTickets != 0);
    chbPrintSplitTimes->setChecked(e.PrintSplitTimes != 0);
    chbPrintLogo->setChecked(PrintTicketLogo);
    chbPrintSplitTimes->setEnabled(chbPrintResults->isChecked());
    chbPrintLogo->setEnabled(chbPrintResults->isChecked());
    sePocetListku->setValue(qBound(1, int(e.TicketsPerRow), 5));
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    // An empty name means the system's default printer. A name that is no longer installed gives
    // findText -1, which qMax turns into the first entry of the list.
    const QString printer
        = TicketPrinterName.isEmpty() ? QPrinterInfo::defaultPrinterName() : TicketPrinterName;
    cbPrinters->setCurrentIndex(qMax(int(cbPrinters->findText(printer)), 0));
    btRecalc->setEnabled(punching);
    // Disabled only when electronic punching and ReadFinishTime are both on; with either one off,
    // times can be written by hand.
    btTime->setEnabled(!(punching && e.ReadFinishTime != 0));

    // Both readers are created even when no station will be used, because Reader() dereferences
    // them without a check. The callbacks capture the lamp of their own station: yellow when a
    // card is detected, green once it is read.
    for (int r = 1; r <= 2; ++r) {
        auto reader = std::make_unique<TElPunObj>();
        reader->ReaderNo = FLane;
        reader->EventName = CurrentEventName;
        QFrame *shape = r == 1 ? ShapeSI1 : ShapeSI2;
        reader->OnCardDetected = [this, shape](TElPunObj *) { setLamp(shape, Qt::yellow); };
        reader->OnCardRead = [this, shape](TElPunObj *) { setLamp(shape, Qt::green); };
        reader->OnStationAnswered
            = [this, r](TElPunObj *sender) { showStation(r, true, sender->Protocol); };
        FReaders[r - 1] = std::move(reader);
    }

    // Who holds the stations is decided once, at opening, and kept in FViewOwnsStations for the
    // life of this window.
    TFViewECard *view = ECardViewWindow();
    FViewOwnsStations = view != nullptr;
    // The e-card view's readers log under their own reader number and the ports they opened.
    laneReader
        = std::make_unique<TFinishLaneReader>(FLane, view ? view->Reader(1).ReaderNo : FLane);
    // Asks for the view at each call instead of keeping its pointer, as the view can be closed
    // while this window stays open. Without the view the port comes from the event settings and is
    // at least 1, so a stored 0 counts as port 1.
    laneReader->Tailer().PortOf = [this](int reader) {
        if (TFViewECard *v = ECardViewWindow(); v && FViewOwnsStations)
            return v->Reader(reader).PortNumber();
        return qMax(
            1, int(reader == 2 ? EventSettingsBuf.StationPort2 : EventSettingsBuf.StationPort1));
    };
    laneReader->Alternate = FViewOwnsStations;
    laneReader->PrintTickets = chbPrintResults->isChecked();
    laneReader->OnCardProcessed
        = [this](int32_t runId, bool rented) { cardProcessed(runId, rented); };

    bool readersFollowLogs = false;
    // The view already has the ports, so the boxes are cleared as well as hidden: updateTimer and
    // the red lamp loop below go by their checked state.
    if (FViewOwnsStations) {
        for (QCheckBox *box : {chbSI1, chbSI2}) {
            box->setChecked(false);
            box->setEnabled(false);
            box->hide();
        }
        for (QWidget *w :
            std::initializer_list<QWidget *> {ShapeSI1, ShapeSI2, lbSIVersion1, lbSiVersion2})
            w->hide();
        readersFollowLogs = true;
    } else if (!punching) {
        // With the read button off as well, updateTimer never starts Timer1.
        for (QCheckBox *box : {chbSI1, chbSI2}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        sbReadQueue->setChecked(false);
        sbReadQueue->setEnabled(false);
    } else {
        // This only shows the remembered choice; the stations are opened further down by
        // SwitchReader, after the RacomEPL case has had its chance to clear the boxes.
        chbSI1->setChecked(ReadoutStationOn(1));
        chbSI2->setChecked(ReadoutStationOn(2));
    }
    if (CardLogSettings.RacomEPL) {
        lbRacom->show();
        for (QCheckBox *box : {chbSI1, chbSI2}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        readersFollowLogs = true;
    }
    if (readersFollowLogs) {
        // Logs written by others are taken up where the last reading stopped, not from their
        // first line.
        laneReader->Tailer().CheckReaderQueue(true, 1);
        // With RacomEPL only the queue of reader 1 is followed.
        if (!CardLogSettings.RacomEPL) laneReader->Tailer().CheckReaderQueue(true, 2);
    } else if (punching) {
        // SwitchReader uses FReaders and laneReader, so both have to exist by now.
        for (int r = 1; r <= 2; ++r)
            if ((r == 1 ? chbSI1 : chbSI2)->isChecked()) SwitchReader(true, r);
    }
    // Stations that were switched on already got their colour from showStation; only the others
    // still need theirs.
    for (int r = 1; r <= 2; ++r)
        if (!(r == 1 ? chbSI1 : chbSI2)->isChecked())
            setLamp(r == 1 ? ShapeSI1 : ShapeSI2, Qt::red);

    setLamp(ShapeReturn, Qt::white);
    ShowQueueCompetitor(QStringLiteral("1"), true);
    // The buffer is counted afresh on opening, since tickets may be waiting from before; the count
    // also decides which ticket controls are enabled.
    TicketBufferCount = CountTicketBuffer();
    ShowTicketBufferCount(TicketBufferCount);
    lbCount->setText(QString::number(grid->Rows.RowCount()));
    // Needed although SwitchReader calls it too: when the cards come from logs, SwitchReader has
    // not run and nothing else would start Timer1.
    updateTimer();
    Timer2->start();
    // Called directly so that the clock shows at once and not half a second later.
    Timer2Timer();
    TKBXForm::FormCreate();
}

// The number 2 gives the second reader and any other number the first. Valid from FormCreate until
// the destructor.
TElPunObj &TfEditCile::Reader(int reader) const
{
    return *FReaders[reader == 2 ? 1 : 0];
}

// Besides painting the lamp, keeps the colour's name in the "lamp" property, for example "#ffff00"
// for yellow, so the state can be read without looking into the palette.
void TfEditCile::setLamp(QFrame *shape, const QColor &color)
{
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, color);
    shape->setPalette(p);
    shape->setProperty("lamp", color.name());
}

// The one place that decides whether Timer1 runs, to be called after every change of the boxes,
// the read button or a station. It passes the boxes on to the lane reader, then requires the read
// button plus a source: RacomEPL, the view's stations, or an own station that is both checked and
// has an open port. A checked station whose port did not open does not count.
void TfEditCile::updateTimer()
{
    laneReader->ReaderOn[0] = chbSI1->isChecked();
    laneReader->ReaderOn[1] = chbSI2->isChecked();
    const bool stationActive = (chbSI1->isChecked() && Reader(1).Port().Active())
        || (chbSI2->isChecked() && Reader(2).Port().Active());
    const bool run = sbReadQueue->isChecked()
        && (CardLogSettings.RacomEPL || FViewOwnsStations || stationActive);
    // A running timer is left alone, because start() would begin its interval again and delay the
    // next tick.
    if (run && !Timer1->isActive())
        Timer1->start();
    else if (!run)
        Timer1->stop();
}

// Remembers the choice before acting on it; FormCreate reads it back at the next opening.
void TfEditCile::chbSIClick(int reader)
{
    SetReadoutStationOn(reader, (reader == 1 ? chbSI1 : chbSI2)->isChecked());
    SwitchReader((reader == 1 ? chbSI1 : chbSI2)->isChecked(), reader);
}

// Switches one station on or off with the port and speed of the event settings. The log tailer is
// told first, then the station is switched; the protocol that SwitchStation returns goes to
// showStation, and updateTimer ends the work because the port's state may have changed.
void TfEditCile::SwitchReader(bool on, int reader)
{
    // With both boxes off, ticking stops before the port is touched; updateTimer below makes the
    // final decision.
    if (!chbSI1->isChecked() && !chbSI2->isChecked()) Timer1->stop();
    const TEventSettings &e = EventSettingsBuf;
    const int port = reader == 2 ? e.StationPort2 : e.StationPort1;
    const int baud = reader == 2 ? e.StationBaud2 : e.StationBaud1;
    laneReader->Tailer().CheckReaderQueue(on, reader);
    TElPunObj &r = Reader(reader);
    if (on) {
        // Set again at each switching on, so that the reader works under the current event and not
        // the one FormCreate saw.
        r.ReaderNo = FLane;
        r.EventName = CurrentEventName;
    }
    showStation(reader, on, r.SwitchStation(on, port, baud));
    updateTimer();
}

// Tells three states apart: the box is off ("OFF"), the box is on but no station was found, and a
// station was found with the old or new protocol. Only the last is green. It is also called when a
// station answers later, which turns a red lamp green without a new switch.
void TfEditCile::showStation(int reader, bool on, TStationProtocol found)
{
    QLabel *version = reader == 2 ? lbSiVersion2 : lbSIVersion1;
    if (!on)
        version->setText(QStringLiteral("OFF"));
    else if (found == spNone)
        version->setText(LangText("vyp.", "off"));
    else
        version->setText(
            found == spOldStation ? LangText("Stará", "Old") : LangText("Nová", "New"));
    const QColor color = on && found != spNone ? QColor(Qt::green) : QColor(Qt::red);
    version->setStyleSheet(QStringLiteral("color: ") + color.name());
    setLamp(reader == 2 ? ShapeSI2 : ShapeSI1, color);
}

// One round of reading: lets the lane reader work on the grid's rows, brings the grid in line with
// them and decides anew whether to go on.
void TfEditCile::Timer1Timer()
{
    // The lamp changes colour at each tick, which shows that reading is alive. The counter runs
    // from 0 to 16: 0 is black and 1 to 16 give hues 22 to 352, which stay below the limit of 360
    // for fromHsv.
    FColour = FColour >= 16 ? 0 : FColour + 1;
    setLamp(ShapeColor, FColour == 0 ? QColor(Qt::black) : QColor::fromHsv(FColour * 22, 255, 255));
    // Stopped for the length of the round, so a tick that takes over half a second, or opens a
    // dialog with its own event loop, cannot be entered again. updateTimer at the end starts it
    // again.
    Timer1->stop();
    // Painting is held back while the rows and the grid's own row count may differ; SyncRowCount
    // must come before it is allowed again.
    grid->setUpdatesEnabled(false);
    laneReader->Tick(grid->Rows);
    grid->SyncRowCount();
    grid->setUpdatesEnabled(true);
    // An edit the user has begun is left alone; refreshing the editor would replace the typed
    // text.
    if (!grid->PendingEdit().Modified) grid->UpdateInplaceEditor();
    grid->viewport()->update();
    lbCount->setText(QString::number(grid->Rows.RowCount()));
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 7"), 3);
    updateTimer();
}

// Shows the row the lane reader has just dealt with. Every card sets ShapeReturn anew, so the red
// of a rented card lasts until the next card; the beep draws attention to it.
void TfEditCile::cardProcessed(int32_t runId, bool rented)
{
    ShowQueueCompetitor(QString::number(grid->Rows.CurrentRow()), true);
    setLamp(ShapeReturn, rented ? Qt::red : Qt::white);
    if (rented) QApplication::beep();
    // Only a card with a run has a course to report; nobody's card sends nothing.
    if (runId > 0 && chbServer->isChecked() && serverLink->Active())
        serverLink->Send(BuildFinishFrame(runId));
}

// Shows one competitor, found by the grid row in `text` or, with byRow off, by the start number or
// id typed in the ID box. When nothing is found, only lbCislo has changed and the other fields
// keep the previous competitor.
void TfEditCile::ShowQueueCompetitor(const QString &text, bool byRow)
{
    lbCislo->setText(byRow ? text : QString());
    const int stage = CurrentStage;
    bool found = false;
    if (byRow) {
        // The order matters: FinishBuf is looked at only after ReadRow has succeeded, and a row
        // without a run (Id_Run 0) ends the search before a run is read.
        found = grid->Rows.ReadRow(text.toInt()) && FinishBuf.Id_Run > 0
            && ReadRecordById(rkRun, FinishBuf.Id_Run);
    } else if (chbStNO->isChecked()) {
        found = FindRunByStartNo(stage, text);
    } else {
        found = FindRunByIdText(stage, text);
    }
    if (!found) return;
    // Copied because RunBuf is shared and the reads that follow may load other records.
    const TRunRecord run = RunBuf;
    // A run whose class cannot be read is still shown, using a freshly initialised class instead
    // of whatever ClassBuf last held.
    TClassRecord cls;
    if (ReadRecordById(rkClass, run.Id_Categ))
        cls = ClassBuf;
    else
        InitClassBuffer(cls);
    resultFields().Show(run, cls, stage, palette().color(QPalette::Button));
    lbName->setText(ReadRecordById(rkPerson, run.Id_Comp) ? PersonBuf.Name.trimmed() : QString());
    if (byRow) {
        // Without the flag, setting the text would run edIDChange, which looks the competitor up
        // again by text and so clears the row number just shown in lbCislo.
        FUpdating = true;
        // RunStartNoText takes no argument, so the run has to be back in the shared buffer before
        // the call.
        RunBuf = run;
        edID->setText(chbStNO->isChecked()
                ? RunStartNoText().trimmed()
                : TeamLegOrNumberText(run.Id_Team, run.Leg, run.Id_Comp));
        FUpdating = false;
    }
}

// Groups the widgets that show a result. The values are matched by position, so their order must
// follow the fields of TRunResultFields.
TRunResultFields TfEditCile::resultFields() const
{
    return {lbVysledek, edCil, edStart, edCheck, edChyb, edPoints, lbPoradi};
}

// Gives the id of the run named in the ID box, or 0 when the box is blank or nothing matches;
// callers act only on a value above 0. As a side effect, a successful search leaves the run in
// RunBuf.
int32_t TfEditCile::RunOfIdBox() const
{
    const QString text = edID->text().trimmed();
    if (text.isEmpty()) return 0;
    const bool found = chbStNO->isChecked() ? FindRunByStartNo(CurrentStage, text)
                                            : FindRunByIdText(CurrentStage, text);
    return found ? RunBuf.Header.Id : 0;
}

// Passes the texts now standing in the result fields along with the status. When SetFinishStatus
// refuses, the display stays as it is; otherwise the competitor is read again, so the window shows
// what was stored.
void TfEditCile::SetStatusFromWindow(int button)
{
    const int32_t runId = RunOfIdBox();
    if (runId <= 0) return;
    if (!SetFinishStatus(FLane, runId, button, resultFields().Texts())) return;
    ShowQueueCompetitor(edID->text().trimmed(), false);
    grid->RepaintRow(grid->Row());
}

// The number of tickets per row may change only while no ticket waits, and the buffer can be
// printed with 1 to 4 tickets in it. With 0 the print button is off and the number is free; with 3
// it is the other way round.
void TfEditCile::ShowTicketBufferCount(int count)
{
    lbBuff->setText(QString::number(count));
    btPrintBuffer->setEnabled(count >= 1 && count <= 4);
    sePocetListku->setEnabled(count == 0);
}

// Looks up at each keystroke: typing 123 tries 1, 12 and 123, and the display stays with the last
// one found.
void TfEditCile::edIDChange()
{
    if (FUpdating || edID->text().trimmed().isEmpty()) return;
    ShowQueueCompetitor(edID->text().trimmed(), false);
}

void TfEditCile::btIdClick()
{
    if (!RunSelectRunnersDialog(ClassBuf.Name.trimmed(), true, false)) return;
    int competitorId = 0;
    int teamId = 0;
    int leg = 0;
    if (!GetSelectedRunnerKey(competitorId, teamId, leg)) return;
    // The pick names the run by its id, whatever the box takes.
    chbStNO->setChecked(false);
    // Setting the text starts the lookup through edIDChange, so the start number box must be
    // cleared before this line. Leg 3 of team 12 is written "12-3"; without a leg the competitor's
    // id stands alone.
    edID->setText(leg > 0 ? QString::number(teamId) + QLatin1Char('-') + QString::number(leg)
                          : QString::number(competitorId));
}

// The same number can mean another competitor once the box changes between ids and start numbers,
// so the typed text is dropped. The result on display stays.
void TfEditCile::chbStNOClick()
{
    FUpdating = true;
    edID->clear();
    FUpdating = false;
}

void TfEditCile::btPrintClick()
{
    const int32_t runId = RunOfIdBox();
    if (runId <= 0) return;
    // The list's choice takes effect here and in btPrintBufferClick; picking a printer alone does
    // not set TicketPrinterName.
    TicketPrinterName = cbPrinters->currentText();
    BufferFinishTicket(runId, true, false);
    ShowTicketBufferCount(TicketBufferCount);
}

void TfEditCile::btSplitTimesClick()
{
    const int32_t runId = RunOfIdBox();
    if (runId > 0) ShowCompetitorSplits(runId, this);
}

void TfEditCile::btPunchesClick()
{
    const int32_t runId = RunOfIdBox();
    if (runId > 0)
        ShowCardPunches(runId, this);
    else
        QApplication::beep();
}

// Enters the punches by hand for an event without electronic punching and stores the resulting
// points. The button is hidden when electronic punching is on.
void TfEditCile::btCardClick()
{
    const int32_t runId = RunOfIdBox();
    if (runId <= 0 || !LoadRun(runId, false, true)) return;
    // Copied at once, before loading the course and the modal window can put other records into
    // the shared buffers.
    const TRunRecord run = RunBuf;
    const TClassRecord cls = ClassBuf;
    if (!LoadRunCourse()) return;
    double points = ShowPunchesEnter(run.ChipNo, run.ChipUse, this);
    // -1 means that the punches window gave no result; the run stays unchanged.
    if (points == -1) return;
    const TMinSec runTime
        = SubMinSec(PackedToMinSec(run.FinishTime), PackedToMinSec(run.StartTime));
    // A time from NoTime upward is a missing one. Overtime can be deducted only when both the
    // start and the finish are known; otherwise runTime has no meaning and the points stay as
    // entered.
    if (run.FinishTime.Minutes < NoTime.Minutes && run.StartTime.Minutes < NoTime.Minutes)
        DeductOvertimePoints(cls, runTime, points);
    // The run is fetched again after the modal window, so that writing changes the points but does
    // not put back older values of its other fields. If it cannot be fetched, nothing is written.
    if (GetRecordById(rkRun, runId)) {
        RunBuf.Points = float(points);
        WriteRecord(rkRun);
    }
    ShowQueueCompetitor(edID->text().trimmed(), false);
    grid->RepaintRow(grid->Row());
}

void TfEditCile::btRecalcClick()
{
    // Kept from before the question, because Timer1 can go on ticking during a modal dialog and
    // the current row may move.
    const int row = grid->Row();
    if (!grid->Rows.ConfirmAndChangeRowCompetitor(row, FLane)) return;
    ShowQueueCompetitor(QString::number(row), true);
    grid->RepaintRow(row);
}

void TfEditCile::btAddClick()
{
    // A pending edit is stored first, while its own row is still the current one.
    grid->CommitEdit();
    grid->AddRowData();
    grid->setFocus();
}

void TfEditCile::btTimeClick()
{
    // Taken before anything else, so that the time is that of the click and does not include the
    // work of committing an edit.
    const TMinSec t = FinishButtonTime();
    grid->CommitEdit();
    const TStartupOptions &o = StartupOptions;
    // With a folder of external times set, the button imports those files and the clicked time is
    // only displayed; otherwise the clicked time itself goes into the lane's queue.
    if (!o.ExtTimesFolder.trimmed().isEmpty())
        ImportFinishTimeFiles(o.ExtTimesFolder, o.ExtTimesBegin, o.ExtTimesConfirmPos,
            o.ExtTimesConfirmChar, grid->Rows);
    else
        WriteFinishButtonTime(FLane, t, grid->Rows);
    grid->SyncRowCount();
    grid->viewport()->update();
    // The number reads as minutes.seconds: 83 minutes 5 seconds is 83.05, shown as " 83.05".
    lbLastTime->setText(QString::asprintf("%6.2f", t));
    lbCount->setText(QString::number(grid->Rows.RowCount()));
    QApplication::beep();
}

void TfEditCile::btPrintBufferClick()
{
    TicketPrinterName = cbPrinters->currentText();
    PrintFinishTicket();
    ShowTicketBufferCount(TicketBufferCount);
}

void TfEditCile::btDeleteBufferClick()
{
    if (MyMessageDlg(QString(), LangText("Vyprázdnit buffer lístečků?", "Delete print bufer?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    DeleteTicketBuffer();
    ShowTicketBufferCount(TicketBufferCount);
}

void TfEditCile::chbPrintResultsClick()
{
    EventSettingsBuf.PrintTickets = chbPrintResults->isChecked() ? 1 : 0;
    // The lane reader keeps its own copy of this choice, made in FormCreate, so both copies must
    // change together. Split times and the logo can be chosen only while results are printed.
    laneReader->PrintTickets = chbPrintResults->isChecked();
    chbPrintSplitTimes->setEnabled(chbPrintResults->isChecked());
    chbPrintLogo->setEnabled(chbPrintResults->isChecked());
}

// Only asks for the change; the outcome arrives through the signals of serverLink connected in the
// constructor.
void TfEditCile::chbServerClick()
{
    if (chbServer->isChecked())
        serverLink->Connect(TrknConfig.AppServerIP);
    else
        serverLink->Disconnect();
}

void TfEditCile::Timer2Timer()
{
    lbTime->setText(QString::asprintf("%6.2f", DeviceRaceTime(false)));
}

void TfEditCile::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+S and Ctrl+F4 both save the event. The return keeps them from the base class's key
    // handling.
    if (event->modifiers() & Qt::ControlModifier
        && (event->key() == Qt::Key_S || event->key() == Qt::Key_F4)) {
        RunSaveEventCommand();
        return;
    }
    TKBXForm::keyPressEvent(event);
}

void TfEditCile::closeEvent(QCloseEvent *event)
{
    // Both timers stop before the pending edit is stored, so no tick can change the rows
    // meanwhile; the commit keeps a value typed just before closing.
    Timer1->stop();
    Timer2->stop();
    grid->CommitEdit();
    TKBXForm::closeEvent(event);
}

// ---- Opening

void ShowFinishWindow(QWidget *parent)
{
    // A queue grid that is already open is reported to the user, while the check of finishWindow
    // below returns without a message.
    if (FinishQueueGrid() != nullptr) {
        MyMessageDlg(QString(),
            LangText(
                "Okno cilove fronty je již otevřeno.", "Finish queue window is already opened"),
            mtWarning, mbOK, 0);
        return;
    }
    if (finishWindow) return;
    const int stage = CurrentStage;
    // Looks for a class without drawn start times for this stage. The check is skipped for a stage
    // outside 1 to MaxStages, as the stage is the index into Drawn.
    if (stage >= 1 && stage <= MaxStages) {
        RewindRecords(rkClass);
        while (!RecordsEof(rkClass)) {
            ReadRecord(rkClass);
            if (IsRecordDeleted(rkClass) || ClassBuf.Drawn[stage] != 0) continue;
            if (MyMessageDlg(QString(),
                    FormatS(LangText("V kategorii %s nebyly přiděleny startovní časy. Pokračovat?",
                                "No start times has been assign in the class %s. Continue?"),
                        {ClassBuf.Name.trimmed()}),
                    mtConfirmation, mbYesNo, 0)
                != mrYes)
                return;
            // One confirmation is enough: the loop ends at the first undrawn class, even if more
            // of them follow.
            break;
        }
    }
    // Outside network mode the lane is 1 and no question is asked. In a network, 1 opens at once,
    // 2 or more must be confirmed, and a number below 1 opens nothing.
    int lane = 1;
    if (NetworkMode) {
        QString text = QString::number(qMax(FinishLane, 1));
        if (!MyInputQuery(
                LangText("Číslo dráhy (SI čtecí jednotky)", "Lane number (SI readout station)"),
                LangText("Číslo", "Number"), text))
            return;
        lane = StrToIntRound(text.trimmed());
        if (lane > 1
            && MyMessageDlg(QString(),
                   LangText("Více cílových drah výrazně prodlouží čtení e-průkazů. Pokračovat?",
                       "More than one finish lane will cause much more longer e-card reading "
                       "time. Continue?"),
                   mtConfirmation, mbYesNo, 0)
                != mrYes)
            return;
        if (lane < 1) return;
    }
    // Must be set before the window is constructed, since the constructor takes its lane from
    // here. It also becomes the suggestion at the next opening.
    FinishLane = lane;
    TfEditCile window(parent);
    // The pointer is set only after the constructor has finished, so FinishWindow() still gives
    // null while FormCreate runs. exec() returns when the window is closed, and the pointer is
    // cleared before the window is destroyed.
    finishWindow = &window;
    window.exec();
    finishWindow = nullptr;
}

// Null unless the window is open; the caller must not delete it or keep it beyond the window's
// closing.
TfEditCile *FinishWindow()
{
    return finishWindow;
}
