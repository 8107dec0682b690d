/*
 * Shows one competitor in a non-modal window with tabs for personal data, start and results, and
 * lets the operator change them. The text in the ID box is resolved to a run, whose record, person
 * and class fill the form, while the run and person ids are kept for the buttons. Most actions
 * work through the shared record buffers such as RunBuf and PersonBuf, so code that needs a record
 * after further reads copies it first. Status changes, ticket printing and the sub-editors belong
 * to other modules; after a change the form is read again from the records. One window exists at a
 * time, and the finish code reaches it through a registered callback.
 */
#include "finish/ui/FZavodnik.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/ResultStatus.h"
#include "data/RunnerList.h"
#include "finish/FinishCompetitor.h"
#include "finish/FinishQueue.h"
#include "finish/PlaceLists.h"
#include "finish/TeamCheck.h"
#include "finish/ui/EditRazZav.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/RunResultFields.h"

#include <QtCore/QPointer>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The window deletes itself on closing, and QPointer then turns null, which tells
// ShowCompetitorWindow() to build a new one.
QPointer<TFZavodnik> competitorWindow;
// Set from outside through SetPunchesEnter(); while it is empty, the paper card button has no
// effect.
TPunchesEnter punchesEnter;

// The run's identity as the ID box takes it without start numbers.
QString runIdText(const TRunRecord &run)
{
    return TeamLegOrNumberText(run.Id_Team, run.Leg, run.Id_Comp);
}

} // namespace

TFZavodnik::TFZavodnik(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FZavodnik"));
    setWindowTitle(LangText("Závodník", "Competitor"));
    setWindowFlags(Qt::Window);
    // Closing destroys the window, so unsaved field texts are lost and the next opening starts
    // with a new form.
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 507;
    RememberPosition = true;

    const auto edit = [this](const char *name, int maxLength = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Zero means that Qt's own default limit stays in force.
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    const auto tool = [this](const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter in an edit box could press one, for
        // example a status button. Switching this off prevents that.
        b->setAutoDefault(false);
        return b;
    };

    auto *layout = new QVBoxLayout(this);
    auto *idRow = new QHBoxLayout;
    edID = edit("edID");
    btId = tool("btId");
    chbStNO = new QCheckBox(LangText("St.Č.", "St.N."), this);
    chbStNO->setObjectName(QStringLiteral("chbStNO"));
    sbSave = new QToolButton(this);
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbSave->setText(LangText("Uložit", "Save"));
    sbSave->setToolTip(LangText("Uložit", "Save"));
    idRow->addWidget(edID);
    idRow->addWidget(btId);
    idRow->addWidget(chbStNO);
    idRow->addWidget(sbSave);
    layout->addLayout(idRow);
    edName = edit("edName", 40);
    layout->addWidget(edName);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsPrihlasky = new QWidget(this);
    tsPrihlasky->setObjectName(QStringLiteral("tsPrihlasky"));
    tsLosovani = new QWidget(this);
    tsLosovani->setObjectName(QStringLiteral("tsLosovani"));
    tsResults = new QWidget(this);
    tsResults->setObjectName(QStringLiteral("tsResults"));

    auto *personal = new QFormLayout(tsPrihlasky);
    edShortClub = edit("edShortClub", 10);
    btClub = tool("btClub");
    auto *clubRow = new QHBoxLayout;
    clubRow->addWidget(edShortClub);
    clubRow->addWidget(btClub);
    personal->addRow(LangText("Oddíl", "Club"), clubRow);
    edClubName = edit("edClubName");
    edClubName->setReadOnly(true);
    personal->addRow(QString(), edClubName);
    edNatCode = edit("edNatCode", 10);
    personal->addRow(LangText("Reg.č.", "Nat.code"), edNatCode);
    edLicence = edit("edLicence", 1);
    personal->addRow(LangText("Licence", "Licence"), edLicence);

    auto *start = new QFormLayout(tsLosovani);
    edClass = edit("edClass", 10);
    btClass = tool("btClass");
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(edClass);
    classRow->addWidget(btClass);
    start->addRow(LangText("Kategorie", "Class"), classRow);
    edECard = edit("edECard", 10);
    // Typed numbers stay at nine digits, which fit an int, so toInt() in sbSaveClick() does not
    // overflow. An emptied box is saved as card 0.
    edECard->setValidator(new QIntValidator(0, 999999999, edECard));
    start->addRow(LangText("Průkaz", "Card"), edECard);

    auto *results = new QGridLayout(tsResults);
    edCil = edit("edCil", 9);
    edStart = edit("edStart", 9);
    edCheck = edit("edCheck");
    edCheck->setReadOnly(true);
    edChyb = edit("edChyb", 4);
    edPoints = edit("edPoints", 8);
    lbVysledek = new QLabel(this);
    lbVysledek->setObjectName(QStringLiteral("lbVysledek"));
    lbPoradi = new QLabel(this);
    lbPoradi->setObjectName(QStringLiteral("lbPoradi"));
    lbPoradi->setAutoFillBackground(true);
    lbReturnCard = new QLabel(LangText("Vrátit průkaz", "Return card"), this);
    lbReturnCard->setObjectName(QStringLiteral("lbReturnCard"));
    lbReturnCard->setStyleSheet(QStringLiteral("color: red"));
    lbReturnCard->hide();
    int r = 0;
    // The row counter is captured by reference: after the five calls it stands at 5, which is
    // where the button block goes, below the fields.
    const auto addRow = [&](const QString &caption, QWidget *w) {
        results->addWidget(new QLabel(caption, this), r, 0);
        results->addWidget(w, r, 1);
        ++r;
    };
    addRow(LangText("Cíl", "Finish"), edCil);
    addRow(LangText("Start", "Start"), edStart);
    addRow(LangText("Čas kontroly", "Check"), edCheck);
    addRow(LangText("Chyby", "Mistakes"), edChyb);
    addRow(LangText("Body", "Points"), edPoints);
    // These labels use the third column beside the first three fields, so they take no rows of
    // their own.
    results->addWidget(lbVysledek, 0, 2);
    results->addWidget(lbPoradi, 1, 2);
    results->addWidget(lbReturnCard, 2, 2);
    btNestartoval = button("btNestartoval", LangText("_Result_DidNotStart", "DNS"));
    btVzdal = button("btVzdal", LangText("_Result_DidNotFinish", "DNF"));
    btDisk = button("btDisk", LangText("_Result_Disqualified", "DISQ"));
    btPrumer = button("btPrumer", LangText("_Result_Average", "AVERAGE"));
    btKlasifikovat = button("btKlasifikovat", LangText("Klasifikovat", "Classify"));
    btRecalculate = button("btRecalculate", LangText("Přepočítat", "Recalculate"));
    btPrint = button("btPrint", LangText("Tisk lístku", "Print ticket"));
    btSplitTimes = button("btSplitTimes", LangText("Mezičasy", "Split times"));
    btPunches = button("btPunches", LangText("Ražení", "Punches"));
    btCard = button("btCard", LangText("_C_Card", "Card"));
    btCard->setToolTip(LangText("Papírový průkaz", "Paper card"));
    auto *buttons = new QGridLayout;
    int i = 0;
    for (QPushButton *b : {btNestartoval, btVzdal, btDisk, btPrumer, btKlasifikovat, btRecalculate,
             btPrint, btSplitTimes, btPunches, btCard}) {
        // Four buttons to a row: btRecalculate has index 5, so it lands in row 5 / 4 = 1, column 5
        // % 4 = 1.
        buttons->addWidget(b, i / 4, i % 4);
        ++i;
    }
    results->addLayout(buttons, r, 0, 1, 3);

    PageControl1->addTab(tsPrihlasky, LangText("Osobní údaje", "Personal data"));
    PageControl1->addTab(tsLosovani, LangText("Start", "Start"));
    PageControl1->addTab(tsResults, LangText("Výsledky", "Results"));
    layout->addWidget(PageControl1, 1);

    // textChanged fires for setText() from code too, not just for typing. That is why code which
    // rewrites the box raises FUpdating first.
    connect(edID, &QLineEdit::textChanged, this, &TFZavodnik::edIDChange);
    connect(btId, &QToolButton::clicked, this, &TFZavodnik::btIdClick);
    connect(chbStNO, &QCheckBox::clicked, this, &TFZavodnik::chbStNOClick);
    connect(btDisk, &QPushButton::clicked, this, [this] { SetCompetitorStatus(csDisqualified); });
    connect(btVzdal, &QPushButton::clicked, this, [this] { SetCompetitorStatus(csDidNotFinish); });
    connect(btPrumer, &QPushButton::clicked, this, [this] { SetCompetitorStatus(csAverage); });
    connect(
        btNestartoval, &QPushButton::clicked, this, [this] { SetCompetitorStatus(csDidNotStart); });
    connect(btKlasifikovat, &QPushButton::clicked, this, &TFZavodnik::btKlasifikovatClick);
    connect(
        btRecalculate, &QPushButton::clicked, this, [this] { SetCompetitorStatus(csRecalculate); });
    connect(btPrint, &QPushButton::clicked, this, &TFZavodnik::btPrintClick);
    connect(btSplitTimes, &QPushButton::clicked, this, &TFZavodnik::btSplitTimesClick);
    connect(btPunches, &QPushButton::clicked, this, &TFZavodnik::btPunchesClick);
    connect(btCard, &QPushButton::clicked, this, &TFZavodnik::btCardClick);
    connect(btClub, &QToolButton::clicked, this, &TFZavodnik::btClubClick);
    connect(btClass, &QToolButton::clicked, this, &TFZavodnik::btClassClick);
    connect(sbSave, &QToolButton::clicked, this, &TFZavodnik::sbSaveClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFZavodnik::PageControl1Change);

    // The first tab added becomes the current one, so the results tab has to be chosen explicitly.
    PageControl1->setCurrentWidget(tsResults);
    PageControl1Change();
    // Entering a paper card makes sense just for events without electronic punching.
    btCard->setVisible(EventSettingsBuf.ElectronicPunching == 0);
    // Lets the finish code show a run here by its id. The text handed on is the run's identity,
    // not its start number, hence the false, whatever the check box says. The lambda holds this,
    // so the destructor must take it back.
    SetFinishCompetitorView([this](int32_t runId) {
        if (!ReadRecordById(rkRun, runId)) return;
        LoadCompetitor(runIdText(RunBuf), false);
    });
    TKBXForm::FormCreate();
}

TFZavodnik::~TFZavodnik()
{
    // The registered callback points to this object and would outlive it, so it is replaced by an
    // empty one.
    SetFinishCompetitorView({});
}

bool TFZavodnik::LoadCompetitor(const QString &idText, bool startNoMode)
{
    return FillCompetitorForm(idText, startNoMode, true);
}

// The central path of the form: text to run, run to person and class, then the fields. With
// rewriteId the ID box is set to the normal form of the run's number; callers that react to typing
// pass false, so that the text under the cursor is not changed.
bool TFZavodnik::FillCompetitorForm(const QString &idText, bool startNoMode, bool rewriteId)
{
    const int stage = CurrentStage;
    const QString text = startNoMode ? StartNoToRunIdText(stage, idText) : idText.trimmed();
    // Blank text or a text that names no run returns before anything is touched, so the fields and
    // the kept ids stay as they were.
    if (text.isEmpty() || !FindRunByIdText(stage, text)) return false;
    // The lookup leaves its result in the shared RunBuf, which later reads may refill, so the rest
    // of the method works on copies.
    const TRunRecord run = RunBuf;
    // A run may point to a person who cannot be read; the buffer is then reset, so the fields do
    // not show whoever was read before.
    if (!ReadRecordById(rkPerson, run.Id_Comp)) InitPersonBuffer();
    const TPersonRecord person = PersonBuf;
    FPersonId = run.Id_Comp;
    FRunId = run.Header.Id;
    if (rewriteId) {
        // Without the flag setText() would run edIDChange(), which would fill the form a second
        // time from inside this call.
        FUpdating = true;
        // RunStartNoText() gets no argument and works from the shared buffer, so the copied run is
        // put back before the call.
        RunBuf = run;
        edID->setText(chbStNO->isChecked() ? RunStartNoText().trimmed() : runIdText(run));
        FUpdating = false;
    }

    TClassRecord cls;
    if (ReadRecordById(rkClass, run.Id_Categ))
        cls = ClassBuf;
    else
        InitClassBuffer(cls);
    edName->setText(person.Name.trimmed());
    edShortClub->setText(ClubShortNameById(person.Id_Club).trimmed());
    edClubName->setText(ClubNameById(person.Id_Club).trimmed());
    edNatCode->setText(person.NatCode.trimmed());
    edLicence->setText(LicNumberToLetter(person.Lic));
    edECard->setText(QString::number(run.ChipNo));
    // The reminder to return the card appears for a run whose card is lent.
    lbReturnCard->setVisible(run.ChipLent);
    edClass->setText(cls.Name.trimmed());
    resultFields().Show(run, cls, stage, palette().color(QPalette::Button));
    return true;
}

TRunResultFields TFZavodnik::resultFields() const
{
    // The widgets are matched by position, so this order has to follow the fields of
    // TRunResultFields.
    return {lbVysledek, edCil, edStart, edCheck, edChyb, edPoints, lbPoradi};
}

// Reads the run named in the ID box again and leaves the box text alone. It gives false when the
// box is blank or names no run; callers test that before they use FRunId.
bool TFZavodnik::reload()
{
    return FillCompetitorForm(edID->text(), chbStNO->isChecked(), false);
}

void TFZavodnik::SetCompetitorStatus(int kind)
{
    if (FRunId <= 0) return;
    // The :: is needed to reach the free function, since the member of the same name hides it. The
    // field texts go along so that typed values can count. If the change is refused, there is no
    // reload and the typed texts remain.
    if (!::SetCompetitorStatus(FRunId, kind, resultFields().Texts())) return;
    reload();
}

void TFZavodnik::btKlasifikovatClick()
{
    SetCompetitorStatus(csClassify);
}

void TFZavodnik::edIDChange()
{
    // An emptied box leaves the last competitor on the form. Otherwise each keystroke is looked
    // up: typing 125 tries 1, 12 and then 125, and the form changes at each one that names a run.
    if (FUpdating || edID->text().trimmed().isEmpty()) return;
    FillCompetitorForm(edID->text(), chbStNO->isChecked(), false);
}

void TFZavodnik::btIdClick()
{
    if (!RunSelectRunnersDialog(edClass->text().trimmed(), true, false)) return;
    int competitorId = 0;
    int teamId = 0;
    int leg = 0;
    if (!GetSelectedRunnerKey(competitorId, teamId, leg)) return;
    // A relay leg is named by team and leg, so team 12, leg 3 gives "12-3"; a pick with leg 0 is
    // named by the competitor's number.
    const QString text = leg > 0 ? QString::number(teamId) + QLatin1Char('-') + QString::number(leg)
                                 : QString::number(competitorId);
    // The pick names the run by its id, whatever the box takes.
    if (chbStNO->isChecked())
        LoadCompetitor(text, false);
    else
        edID->setText(text);
}

// The same digits mean another run once the mode changes, so the box is emptied. With both ids at
// -1 the status buttons and Save do nothing until a run is found again.
void TFZavodnik::chbStNOClick()
{
    FUpdating = true;
    edID->clear();
    FUpdating = false;
    FPersonId = -1;
    FRunId = -1;
}

void TFZavodnik::btPrintClick()
{
    // The reload comes first because it sets FRunId to the run now named in the box; if there is
    // none, nothing is printed.
    if (reload()) PrintTicketViaWindow(FRunId);
}

void TFZavodnik::btSplitTimesClick()
{
    if (reload()) ShowCompetitorSplits(FRunId, this);
}

void TFZavodnik::btPunchesClick()
{
    if (reload())
        ShowCardPunches(FRunId, this);
    else
        QApplication::beep();
}

// Takes the punches of a paper card, turns them into points and stores them in the run. It gives
// up without writing when the run or its course cannot be loaded, when no entry function is set,
// or when the entry returns -1.
void TFZavodnik::btCardClick()
{
    if (!reload() || !LoadRun(FRunId, false, true)) return;
    // Loading the course and the entry function may refill the shared buffers, so the run and
    // class are copied before both.
    const TRunRecord run = RunBuf;
    const TClassRecord cls = ClassBuf;
    if (!LoadRunCourse() || !punchesEnter) return;
    double points = punchesEnter(run.ChipNo, run.ChipUse);
    if (points == -1) return;
    const TMinSec runTime = runTimeBetween(run.StartTime, run.FinishTime);
    // Without a valid running time, such as when a start or finish is missing, there is nothing to
    // measure overtime by and the points stay as entered.
    if (runTime != NoTime.Minutes) DeductOvertimePoints(cls, runTime, points);
    // The record is fetched anew before the write rather than taken from the copy, so changes made
    // to other fields during the entry are kept and just Points is replaced.
    if (GetRecordById(rkRun, FRunId)) {
        RunBuf.Points = float(points);
        WriteRecord(rkRun);
    }
    reload();
}

void TFZavodnik::btClubClick()
{
    // The picked club is left in ClubBuf. Only the two boxes are filled from it; the person's
    // record changes when Save is pressed.
    if (!PickRecord(LangText("Oddíl", "Club"), rkClub)) return;
    edShortClub->setText(ClubBuf.ShortName.trimmed());
    edClubName->setText(ClubBuf.Name.trimmed());
}

void TFZavodnik::btClassClick()
{
    if (!PickRecord(LangText("Kategorie", "Class"), rkClass)) return;
    edClass->setText(ClassBuf.Name.trimmed());
}

// Writes the personal and start fields to the run and person records. Class and club are both
// looked up before the first write, so an unknown name in either one leaves both records
// unchanged.
void TFZavodnik::sbSaveClick()
{
    if (FRunId <= 0 || FPersonId <= 0) return;
    const QString className = edClass->text().trimmed();
    const int32_t classId = FindClassId(className);
    if (classId <= 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kategorie %s nebyla nalezena", "Class %s not found"), {className}),
            mtWarning, mbOK, 0);
        return;
    }
    const QString shortClub = edShortClub->text().trimmed();
    const int32_t clubId = FindClubId(shortClub);
    if (clubId <= 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Oddíl %s nebyla nalezena", "Club %s not found"), {shortClub}),
            mtWarning, mbOK, 0);
        return;
    }
    if (GetRecordById(rkRun, FRunId)) {
        RunBuf.Id_Categ = uint16_t(classId);
        RunBuf.ChipNo = edECard->text().trimmed().toInt();
        WriteRecord(rkRun);
    }
    if (GetRecordById(rkPerson, FPersonId)) {
        PersonBuf.Id_Club = uint16_t(clubId);
        // The cuts match the input limits of the boxes, 40 characters for the name and 10 for the
        // national code.
        PersonBuf.Name = edName->text().left(40);
        PersonBuf.NatCode = edNatCode->text().left(10);
        // A blank licence box keeps the stored licence instead of converting an empty text.
        if (!edLicence->text().trimmed().isEmpty())
            PersonBuf.Lic = LicLetterToNumber(edLicence->text().trimmed());
        WriteRecord(rkPerson);
    }
}

void TFZavodnik::PageControl1Change()
{
    // Save does not write the result fields, so its button is hidden on that tab; their texts are
    // handed over with the status buttons.
    sbSave->setVisible(PageControl1->currentWidget() != tsResults);
}

// Brings up the one window, creating it if needed; the parent counts just at creation. The window
// appears even if the text names no run, and an empty text leaves the competitor shown there
// unchanged.
TFZavodnik *ShowCompetitorWindow(const QString &idText, bool startNoMode, QWidget *parent)
{
    if (!competitorWindow) competitorWindow = new TFZavodnik(parent);
    competitorWindow->show();
    competitorWindow->raise();
    if (!idText.isEmpty()) competitorWindow->LoadCompetitor(idText, startNoMode);
    return competitorWindow;
}

TFZavodnik *CompetitorWindow()
{
    return competitorWindow;
}

void SetPunchesEnter(TPunchesEnter enter)
{
    punchesEnter = std::move(enter);
}

void InstallCompetitorWindow()
{
    FinishQueueDocks().CompetitorWindow = [](QWidget *parent, bool &created) -> QWidget * {
        // This must be read before the call below, which creates the window and would make the
        // pointer non-null in either case.
        created = competitorWindow.isNull();
        return ShowCompetitorWindow(QString(), false, parent);
    };
}
