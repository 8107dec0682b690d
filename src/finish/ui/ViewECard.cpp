/*
 * Shows the cards read by up to two readout stations and, if asked, processes them at once. Each
 * station has its own TElPunObj, which reports back through callbacks: a detected card turns the
 * lamp yellow, a finished read goes through cardReadDone() to CardRead(), which displays the card
 * and may pass a copy on for processing, ticket printing and the competitor window. FormCreate()
 * must have built both readers before any other method touches them. The window deletes itself on
 * closing, so code that may run an event loop has to reckon with its end.
 */
#include "finish/ui/ViewECard.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "finish/ECardView.h"
#include "finish/ElPunObj.h"
#include "finish/FinishQueue.h"
#include "finish/ui/FZavodnik.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishTickets.h"

#include <QtCore/QPointer>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// While this is true, ShowECardView() refuses to open the card window.
bool FinishWindowOpen = false;

namespace {

// Turns null by itself when the closed window is deleted, so the functions at the end of the file
// never hand out a dead window.
QPointer<TFViewECard> viewWindow;

} // namespace

TFViewECard::TFViewECard(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FViewECard"));
    setWindowTitle(QStringLiteral("SPORTident"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 523;

    const auto check = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    const auto label = [this](const char *name, const QString &caption = QString()) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    const auto shape = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFixedSize(16, 16);
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        return f;
    };

    auto *layout = new QVBoxLayout(this);
    auto *stations = new QGridLayout;
    const QString station = LangText("Jednotka", "Station");
    chbPort1 = check("chbPort1", station + QStringLiteral(" 1"));
    chbPort2 = check("chbPort2", station + QStringLiteral(" 2"));
    ShapeSI1 = shape("ShapeSI1");
    ShapeSI2 = shape("ShapeSI2");
    lbSI1 = label("lbSI1");
    lbSi2 = label("lbSi2");
    edCardNo1 = edit("edCardNo1");
    edcardNo2 = edit("edcardNo2");
    stations->addWidget(chbPort1, 0, 0);
    stations->addWidget(ShapeSI1, 0, 1);
    stations->addWidget(lbSI1, 0, 2);
    stations->addWidget(edCardNo1, 0, 3);
    stations->addWidget(chbPort2, 1, 0);
    stations->addWidget(ShapeSI2, 1, 1);
    stations->addWidget(lbSi2, 1, 2);
    stations->addWidget(edcardNo2, 1, 3);
    layout->addLayout(stations);

    auto *card = new QGridLayout;
    lbNumber = label("lbNumber", LangText("Číslo průkazu", "Card number"));
    lbCheck = label("lbCheck", LangText("_SICheckTime", "Check"));
    lbStart = label("lbStart", LangText("Start", "Start"));
    lbFinish = label("lbFinish", LangText("Cíl", "Finish"));
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    lbFirstName = label("lbFirstName");
    lbSurname = label("lbSurname");
    lbClub = label("lbClub");
    card->addWidget(lbCheck, 0, 0);
    card->addWidget(Edit1, 0, 1);
    card->addWidget(lbStart, 1, 0);
    card->addWidget(Edit2, 1, 1);
    card->addWidget(lbFinish, 2, 0);
    card->addWidget(Edit3, 2, 1);
    card->addWidget(lbFirstName, 3, 0);
    card->addWidget(lbSurname, 3, 1);
    card->addWidget(lbClub, 4, 0, 1, 2);
    lbSeznam = new QListWidget(this);
    lbSeznam->setObjectName(QStringLiteral("lbSeznam"));
    card->addWidget(lbNumber, 0, 2);
    card->addWidget(lbSeznam, 1, 2, 4, 1);
    layout->addLayout(card);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // If Courier New is not installed, Qt falls back to the system's fixed-width font, so the
    // characters of the punch lines stay in columns.
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    ListBox1->setFont(fixed);
    layout->addWidget(ListBox1, 1);

    auto *options = new QHBoxLayout;
    chbHHMMSS = check("chbHHMMSS", QStringLiteral("HH:MM:SS"));
    chbLog = check("chbLog", QStringLiteral("Log"));
    // Set before FormCreate(), because SwitchReader() copies this box into the reader's
    // LogEnabled.
    chbLog->setChecked(true);
    chbProcess = check("chbProcess", LangText("Zpracovat ihned", "Process at once"));
    chbTickets = check("chbTickets", LangText("Tisk lístečků", "Print tickets"));
    chbTickets->setEnabled(false);
    btDetails = new QPushButton(this);
    btDetails->setObjectName(QStringLiteral("btDetails"));
    btDetails->setAutoDefault(false);
    lbRacom = label("lbRacom", QStringLiteral("RACOM"));
    lbRacom->hide();
    for (QWidget *w : std::initializer_list<QWidget *> {
             chbHHMMSS, chbLog, chbProcess, chbTickets, btDetails, lbRacom})
        options->addWidget(w);
    options->addStretch(1);
    layout->addLayout(options);

    // The boxes are connected by clicked, which setChecked() does not emit. Code that changes a
    // box therefore has to apply the effect itself, as FormCreate() does with SwitchReader() and
    // chbLogClick().
    connect(chbPort1, &QCheckBox::clicked, this, [this] { chbPortClick(1); });
    connect(chbPort2, &QCheckBox::clicked, this, [this] { chbPortClick(2); });
    connect(chbLog, &QCheckBox::clicked, this, &TFViewECard::chbLogClick);
    connect(chbHHMMSS, &QCheckBox::clicked, this, &TFViewECard::chbHHMMSSClick);
    connect(chbProcess, &QCheckBox::clicked, this, &TFViewECard::chbProcessClick);
    connect(btDetails, &QPushButton::clicked, this, &TFViewECard::btDetailsClick);
    connect(lbSeznam, &QListWidget::itemClicked, this, &TFViewECard::lbSeznamClick);

    // Comes last, as it works on the widgets built above. Called from a constructor, it runs the
    // version of this class, which ends by calling the base one.
    FormCreate();
}

TFViewECard::~TFViewECard()
{
    for (std::unique_ptr<TElPunObj> &reader : FReaders) {
        // The callbacks of the readers use this window and its widgets, so the stations are
        // switched off and the readers destroyed while both still exist.
        reader->SetStationActive(false, 0, 0);
        reader.reset();
    }
}

void TFViewECard::FormCreate()
{
    for (int r = 1; r <= 2; ++r) {
        auto reader = std::make_unique<TElPunObj>();
        reader->LogEnabled = true;
        reader->EventName = CurrentEventName;
        // The number r, 1 or 2, is captured by value, so each callback keeps its own station. The
        // callbacks are in place before SwitchReader() starts a station below.
        reader->OnCardDetected = [this, r](TElPunObj *) { cardDetected(r); };
        reader->OnCardRead = [this, r](TElPunObj *) { cardReadDone(r); };
        reader->OnStationAnswered = [this, r](TElPunObj *) { showStationState(r, true); };
        FReaders[r - 1] = std::move(reader);
    }
    const bool punching = EventSettingsBuf.ElectronicPunching != 0;
    chbPort1->setChecked(punching && ReadoutStationOn(1));
    chbPort2->setChecked(punching && ReadoutStationOn(2));
    chbPort1->setEnabled(punching);
    chbPort2->setEnabled(punching);
    SwitchReader(1, chbPort1->isChecked());
    SwitchReader(2, chbPort2->isChecked());
    // Processing here is for events that only read the punches from the card.
    chbProcess->setEnabled(EventSettingsBuf.ECardAction == 2);
    // In this mode logging and processing are both forced off. The readers took over the checked
    // log box in SwitchReader() above, so chbLogClick() has to pass them the new state.
    if (CardLogSettings.RacomEPL) {
        lbRacom->show();
        for (QCheckBox *box : {chbLog, chbProcess}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        chbLogClick();
    }
    // This call flips FDetails and so lays the window out for the first time; the window opens in
    // the opposite state to the member's initial value.
    btDetailsClick();
    TKBXForm::FormCreate();
}

TElPunObj &TFViewECard::Reader(int reader) const
{
    // Stations are numbered from 1. Any number but 2 means the first, as in the other choices by
    // reader in this class.
    return *FReaders[reader == 2 ? 1 : 0];
}

void TFViewECard::setShape(int reader, const QColor &color)
{
    QFrame *shape = reader == 2 ? ShapeSI2 : ShapeSI1;
    QPalette p = shape->palette();
    // The frame fills its background with the Window colour, as switched on in the constructor, so
    // this colours the whole lamp.
    p.setColor(QPalette::Window, color);
    shape->setPalette(p);
}

// Port and speed are read from the event settings at each switch, so a change there reaches a
// station when it is next switched. The lamp follows the result of SwitchStation() and not the
// check box: a checked station that gives spNone shows OFF in red.
void TFViewECard::SwitchReader(int reader, bool on)
{
    TElPunObj &r = Reader(reader);
    const TEventSettings &e = EventSettingsBuf;
    const int port = reader == 2 ? e.StationPort2 : e.StationPort1;
    const int baud = reader == 2 ? e.StationBaud2 : e.StationBaud1;
    r.LogEnabled = chbLog->isChecked();
    r.EventName = CurrentEventName;
    showStationState(reader, r.SwitchStation(on, port, baud) > spNone);
}

void TFViewECard::showStationState(int reader, bool answered)
{
    QLabel *state = reader == 2 ? lbSi2 : lbSI1;
    state->setText(answered ? QStringLiteral("ON") : QStringLiteral("OFF"));
    state->setStyleSheet(answered ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    setShape(reader, answered ? Qt::green : Qt::red);
}

void TFViewECard::cardDetected(int reader)
{
    // Yellow lasts from the detection to the end of the read. The text is cleared meanwhile, as
    // cardReadDone() puts the reading time there, such as "0.84s".
    setShape(reader, Qt::yellow);
    (reader == 2 ? lbSi2 : lbSI1)->clear();
}

void TFViewECard::cardReadDone(int reader)
{
    const TElPunObj &r = Reader(reader);
    // A read that ends without a card number only turns the lamp green again; the state text stays
    // empty.
    if (r.ECard.CardNo > 0) {
        // CardRead() may open message boxes, during which the user can close and so delete this
        // window. If that happened, no member may be touched any more, not even to set the lamp.
        QPointer<TFViewECard> alive(this);
        CardRead(reader);
        if (!alive) return;
        (reader == 2 ? lbSi2 : lbSI1)
            ->setText(QString::asprintf("%4.2f", Reader(reader).ReadSeconds) + QLatin1Char('s'));
    }
    setShape(reader, Qt::green);
}

void TFViewECard::CardRead(int reader)
{
    ShowCard(reader);
    // Processing may ask the user and read more cards meanwhile: it works on its own copy.
    const TECardRecord card = Reader(reader).ECard;
    // Each read adds a row, so a card read twice is listed twice. Selecting the row in code does
    // not emit itemClicked, so lbSeznamClick() does not run.
    lbSeznam->addItem(QString::number(card.CardNo));
    lbSeznam->setCurrentRow(lbSeznam->count() - 1);
    if (!chbProcess->isChecked()) return;
    // Taken before the processing, which may outlast the window: the lines after
    // ProcessViewedCard() use only local values and shared data, no widgets.
    const bool tickets = chbTickets->isChecked();
    const int32_t runId = ProcessViewedCard(card);
    if (tickets && runId > 0) PrintTicketViaWindow(runId);
    // The run found is taken from the shared RunBuf, so nothing that loads another run may come
    // between the search and the use of its id.
    if (CompetitorWindow() && FindRunByCard(CurrentStage, card.CardNo))
        ShowFinishCompetitor(RunBuf.Header.Id);
}

void TFViewECard::ShowCard(int reader)
{
    const TElPunObj &r = Reader(reader);
    const TECardRecord &card = r.ECard;
    // Without a card number the card displayed before stays in place.
    if (card.CardNo <= 0) return;
    // Remembered so that a change of the time format can show the same card again.
    FShownReader = reader;
    const bool clock = chbHHMMSS->isChecked();
    ListBox1->clear();
    Edit1->setText(ECardTimeText(card.CheckClock, card.CheckEntry.Time, clock));
    Edit2->setText(ECardTimeText(card.StartClock, card.StartEntry.Time, clock));
    Edit3->setText(ECardTimeText(card.FinishClock, card.FinishEntry.Time, clock));
    lbFirstName->setText(card.FirstName);
    lbSurname->setText(card.LastName);
    lbClub->setText(card.Club);
    ListBox1->addItems(ECardPunchLines(card, clock));
    (reader == 2 ? edcardNo2 : edCardNo1)->setText(QString::number(card.CardNo));
    // With both boxes off the card would only be displayed, so the user is told that it went no
    // further.
    if (!chbLog->isChecked() && !chbProcess->isChecked())
        MyMessageDlg(QString(),
            FormatS(LangText("Průkaz %s nebyl předán ke zpracování", "E-card %s was not processed"),
                {QString::number(card.CardNo)}),
            mtWarning, mbOK, 0);
    setShape(reader, Qt::green);
}

void TFViewECard::chbPortClick(int reader)
{
    const bool on = (reader == 2 ? chbPort2 : chbPort1)->isChecked();
    SetReadoutStationOn(reader, on);
    SwitchReader(reader, on);
}

void TFViewECard::chbLogClick()
{
    for (std::unique_ptr<TElPunObj> &reader : FReaders)
        reader->LogEnabled = chbLog->isChecked();
}

// Before the first card FShownReader is not above 0 and there is nothing to redraw.
void TFViewECard::chbHHMMSSClick()
{
    if (FShownReader > 0) ShowCard(FShownReader);
}

void TFViewECard::chbProcessClick()
{
    // Tickets are printed for processed runs, so this box is usable only with processing on. It is
    // also unchecked when processing goes off, or CardRead() would find an old choice when
    // processing is switched on again.
    chbTickets->setEnabled(chbProcess->isChecked());
    if (!chbProcess->isChecked()) chbTickets->setChecked(false);
}

// Switches between two layouts: the punch list alone in a small window, or the card's times, names
// and the list of cards in a larger one. The caption of the button names the layout that the next
// click brings.
void TFViewECard::btDetailsClick()
{
    FDetails = !FDetails;
    ListBox1->setVisible(!FDetails);
    for (QWidget *w : std::initializer_list<QWidget *> {lbSeznam, lbNumber, chbHHMMSS, lbFirstName,
             lbSurname, lbClub, lbCheck, lbStart, lbFinish, Edit1, Edit2, Edit3})
        w->setVisible(FDetails);
    if (FDetails) {
        resize(487, 410);
        btDetails->setText(QStringLiteral("<< ") + LangText("Méně", "Less"));
    } else {
        resize(285, 120);
        btDetails->setText(LangText("Více", "More") + QStringLiteral(" >>"));
    }
}

void TFViewECard::lbSeznamClick()
{
    QListWidgetItem *item = lbSeznam->currentItem();
    // A click only steers a competitor window that is already open and does not open one.
    if (!item || !CompetitorWindow()) return;
    if (FindRunByCard(CurrentStage, item->text().toInt())) ShowFinishCompetitor(RunBuf.Header.Id);
}

TFViewECard *ShowECardView(QWidget *parent)
{
    // Callers must expect nullptr here, which the function installed by InstallECardView() passes
    // on as well.
    if (FinishWindowOpen) {
        MyMessageDlg(QString(),
            LangText("Nejprve zavřete okno cílové fronty", "Close finish queue window first"),
            mtWarning, mbOK, 0);
        return nullptr;
    }
    // The parent counts only when a window is created; one already open keeps its own and is just
    // raised.
    if (!viewWindow) viewWindow = new TFViewECard(parent);
    viewWindow->show();
    viewWindow->raise();
    return viewWindow;
}

TFViewECard *ECardViewWindow()
{
    return viewWindow;
}

void InstallECardView()
{
    FinishQueueDocks().ECardView
        = [](QWidget *parent) -> QWidget * { return ShowECardView(parent); };
}
