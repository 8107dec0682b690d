/*
 * Shows the settings of the open event in a two-page dialog and writes them back on OK. The
 * constructor fills the controls from EventSettingsBuf, and btOKClick is what copies them back, so
 * Cancel leaves the buffer as it was. The first stage appears on both pages: changes on the Event
 * page are passed on to the first row of the Stages page, and the stage rows are what btOKClick
 * reads. The stage count decides which rows can be edited. WWWResults is the exception among the
 * fields: it lives in TrknConfig and is saved with the program options.
 */
#include "data/ui/OptEvent.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "common/ui/DateEdit.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "data/Def_Zav.h"
#include "data/EventProperties.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "platform/FileCase.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QPixmap>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The settings' fields of the joined places and setters.
constexpr int kJoinedListLength = 99;

// The validator belongs to the edit and is deleted with it. It limits what the user types, but
// QLineEdit does not apply it to setText, so btOKClick strips the bar once more before joining.
void refuseBar(QLineEdit *edit)
{
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), edit));
}

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength, const QString &text)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The limit is set before the text, so a stored text that is too long is cut on loading.
    edit->setMaxLength(maxLength);
    edit->setText(text);
    return edit;
}

TMySpinEdit *spin(QWidget *parent, const QString &name, int low, int high, int value)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(name);
    // Decimals and limits are set up before the value, so the value arrives at a control that
    // already has its range.
    edit->SetDecimal(0);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    edit->SetValue(value);
    return edit;
}

// A stored date that is not a real one, such as 0/0/0, is shown as today, because QDateEdit cannot
// show an empty date. OK then stores today's date for that stage.
QDateEdit *dateEdit(QWidget *parent, const QString &name, const TDateRec &date)
{
    auto *edit = new TDateEdit(parent);
    edit->setObjectName(name);
    const QDate value(date.Year, date.Month, date.Day);
    edit->setDate(value.isValid() ? value : QDate::currentDate());
    return edit;
}

// The button ids are the positions in `items`, so checkedId() gives back the number to store. With
// a `value` outside the list no button is checked and checkedId() is -1, which btOKClick turns
// into 0.
QButtonGroup *radios(QWidget *parent, QVBoxLayout *layout, const QStringList &items, int value)
{
    auto *group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), parent);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    if (QAbstractButton *button = group->button(value)) button->setChecked(true);
    return group;
}

// Reads the number through the control's own CheckValue instead of taking the typed text as it
// stands. Both seStagesChange and btOKClick use it, so they see the same number.
int spinValue(const TMySpinEdit *edit)
{
    return edit->CheckValue(edit->GetValue());
}

} // namespace

// Builds both pages from the stored settings, links the first stage's controls between them, and
// connects the buttons. The controls are filled before they are linked, so loading sets off none
// of the handlers connected here.
TFOptEvent::TFOptEvent(QWidget *parent, std::function<void()> showCaption)
    : TKBXForm(parent), FShowCaption(std::move(showCaption))
{
    const TEventSettings &s = EventSettingsBuf;
    setObjectName(QStringLiteral("FOptEvent"));
    setWindowTitle(LangText("Nastavení závodu", "Event properties"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    auto *event = new QWidget(PageControl1);
    auto *stages = new QWidget(PageControl1);
    PageControl1->addTab(event, LangText("Závod", "Event"));
    PageControl1->addTab(stages, LangText("Etapy", "Stages"));

    auto *grid = new QGridLayout(event);
    int row = 0;
    // `row` is captured by reference and shared with the direct grid calls below, so each of them
    // must advance it as well, or the next control lands in an occupied row.
    auto addRow = [&](const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, event), row, 0);
        grid->addWidget(w, row++, 1, 1, 3);
    };
    edNazZav = lineEdit(event, QStringLiteral("edNazZav"), 40, s.EventName);
    addRow(LangText("Název závodu pro sestavy", "Event name for reports"), edNazZav);
    auto *header = new QHBoxLayout;
    chbAddDate = NamedCheckBox(
        event, "chbAddDate", LangText("Zobrazit datum", "Show date"), s.HeaderAddDate);
    chbAddDayOfWeek = NamedCheckBox(event, "chbAddDayOfWeek",
        LangText("Zobrazit den v týdnu", "Show day of week"), s.HeaderAddDayOfWeek);
    chbAddPlace = NamedCheckBox(
        event, "chbAddPlace", LangText("Zobrazit místo", "Show place"), s.HeaderAddPlace);
    chbAddClub = NamedCheckBox(
        event, "chbAddClub", LangText("Zobrazit oddíl", "Show club"), s.HeaderAddOrganiser);
    chbAddStageNo = NamedCheckBox(event, "chbAddStageNo",
        LangText("Zobrazit číslo etapy", "Show stage No."), s.HeaderAddStageNo);
    for (QWidget *w : {chbAddDate, chbAddDayOfWeek, chbAddPlace, chbAddClub, chbAddStageNo})
        header->addWidget(w);
    grid->addLayout(header, row++, 0, 1, 4);
    edStageTitle = lineEdit(event, QStringLiteral("edStageTitle"), 10, s.StageTitle);
    addRow(LangText("Název etapy", "Stage title"), edStageTitle);
    edNazZavPikt = lineEdit(event, QStringLiteral("edNazZavPikt"), 35, s.DescEventName);
    addRow(LangText("Název závodu pro IOF popisy", "Event name for IOF descriptions"), edNazZavPikt);
    auto *desc = new QHBoxLayout;
    chbAddDayP = NamedCheckBox(
        event, "chbAddDayP", LangText("Zobrazit den a měsíc", "Show day and month"), s.DescAddDate);
    chbAddYearP
        = NamedCheckBox(event, "chbAddYearP", LangText("Zobrazit rok", "Show year"), s.DescAddYear);
    chbAddPlaceP = NamedCheckBox(
        event, "chbAddPlaceP", LangText("Zobrazit místo", "Show place"), s.DescAddPlace);
    chbAddStageNoP = NamedCheckBox(event, "chbAddStageNoP",
        LangText("Zobrazit číslo etapy", "Show stage No."), s.DescAddStageNo);
    for (QWidget *w : {chbAddDayP, chbAddYearP, chbAddPlaceP, chbAddStageNoP})
        desc->addWidget(w);
    grid->addLayout(desc, row++, 0, 1, 4);
    auto *dayBox = new QGroupBox(LangText("Den v týdnu", "Day of week"), event);
    auto *dayLayout = new QVBoxLayout(dayBox);
    rgAddDayOfWeekP = radios(dayBox, dayLayout,
        {LangText("Žádný", "None"), LangText("Krátký", "Short"), LangText("Plný", "Full")},
        s.DescDayOfWeekMode);
    grid->addWidget(dayBox, row++, 0, 1, 2);
    edSTitle = lineEdit(event, QStringLiteral("edSTitle"), 10, s.ShortStageTitle);
    addRow(LangText("Krátký název etapy", "Short stage title"), edSTitle);
    chbPrintCompetitor = NamedCheckBox(event, "chbPrintCompetitor",
        LangText("Tisknout jméno závodníka", "Print competitor name"), s.PrintCompetitor);
    grid->addWidget(chbPrintCompetitor, row++, 0, 1, 2);
    // A stored count outside the range is brought into it for display: 0 is shown as 1, and
    // anything above MaxStages as MaxStages.
    seStages = spin(event, QStringLiteral("seStages"), 1, MaxStages, qBound(1, int(s.StageCount), MaxStages));
    addRow(LangText("Počet etap:", "Number of stages:"), seStages);
    seRankKoef = spin(event, QStringLiteral("seRankKoef"), 0, 255, s.RankingCoefficient);
    addRow(LangText("Koeficient rankingu", "Ranking coefficient"), seRankKoef);
    edClub = lineEdit(event, QStringLiteral("edClub"), 30, s.Organiser);
    addRow(LangText("Oddíl", "Club"), edClub);
    auto *multi = new QGroupBox(event);
    // Kept in a member because seStagesChange switches the whole box on and off.
    gbMultistage = multi;
    auto *multiLayout = new QVBoxLayout(multi);
    rgMultistage = radios(multi, multiLayout,
        {LangText("Vícedenní závod", "Mutistage event"), LangText("Série závodů", "Event series")},
        s.MultistageKind);
    grid->addWidget(multi, row++, 0, 1, 2);
    edWWWResults = lineEdit(event, QStringLiteral("edWWWResults"), 30, TrknConfig.WWWResults);
    addRow(LangText("Výsledky na", "Results on"), edWWWResults);

    // The split lists count from 0, while StageDates, StageTimes and TeamStage are read from 1:
    // stage 3 is places.value(2) but StageDates[3]. value() gives an empty string past the end, so
    // a list shorter than MaxStages leaves the later stages blank.
    const QStringList places = SplitPipeList(s.StagePlaces);
    const QStringList setters = SplitPipeList(s.StageCourseSetters);
    auto stageHour = [&s](int stage) { return int(s.StageTimes[stage][1].Hour); };
    auto stageMinute = [&s](int stage) { return int(s.StageTimes[stage][1].Minute); };
    dt = dateEdit(event, QStringLiteral("dt"), s.StageDates[1]);
    addRow(LangText("Datum", "Date"), dt);
    seHour = spin(event, QStringLiteral("seHour"), 0, 23, stageHour(1));
    seMin = spin(event, QStringLiteral("seMin"), 0, 59, stageMinute(1));
    auto *zero = new QHBoxLayout;
    zero->addWidget(seHour);
    zero->addWidget(seMin);
    // The label does not advance `row`; the layout on the next line does, which keeps the two side
    // by side.
    grid->addWidget(new QLabel(LangText("Start 00", "Start 00"), event), row, 0);
    grid->addLayout(zero, row++, 1);
    edPlace = lineEdit(event, QStringLiteral("edPlace"), 40, places.value(0));
    addRow(LangText("Místo", "Place"), edPlace);
    edCS = lineEdit(event, QStringLiteral("edCS"), 40, setters.value(0));
    addRow(LangText("Stavitel tratí", "Course setter"), edCS);
    chbRelay = NamedCheckBox(
        event, "chbRelay", LangText("Štafetový závod", "Relay event"), s.TeamStage[1]);
    grid->addWidget(chbRelay, row++, 0, 1, 2);
    imEvent = new QLabel(event);
    imEvent->setObjectName(QStringLiteral("imEvent"));
    edPicture = lineEdit(event, QStringLiteral("edPicture"), 255,
        ResolveNoCase(GetImagesFolder() + QStringLiteral("/EVENT.BMP")));
    edPicture->setReadOnly(true);
    // The picture is fitted into 96 by 96 with its proportions kept, so 200 by 100 becomes 96 by
    // 48. Without the file the label stays empty.
    if (QFileInfo::exists(edPicture->text()))
        imEvent->setPixmap(QPixmap(edPicture->text()).scaled(96, 96, Qt::KeepAspectRatio));
    addRow(LangText("Logo závodu", "Event logo"), edPicture);
    grid->addWidget(imEvent, row++, 1);

    auto *stageGrid = new QGridLayout(stages);
    // The heading after the start time is empty because hour and minute take two columns under one
    // title.
    const QStringList headings = {QString(), LangText("Datum", "Date"), LangText("Start 00", "Start 00"),
        QString(), LangText("Místo", "Place"), LangText("Stavitel tratí", "Course setter"),
        LangText("Štafety", "Relay")};
    for (int c = 0; c < headings.size(); ++c)
        stageGrid->addWidget(new QLabel(headings.at(c), stages), 0, c);
    // Stage k stands in grid row k, below the headings in row 0, and in element k - 1 of the
    // widget arrays. The object names carry k, which keeps "dt1" apart from "dt" on the Event
    // page.
    for (int k = 1; k <= MaxStages; ++k) {
        const size_t i = size_t(k - 1);
        stageGrid->addWidget(new QLabel(QString::number(k), stages), k, 0);
        dtStage[i] = dateEdit(stages, QStringLiteral("dt%1").arg(k), s.StageDates[k]);
        seHourStage[i] = spin(stages, QStringLiteral("seHour%1").arg(k), 0, 23, stageHour(k));
        seMinStage[i] = spin(stages, QStringLiteral("seMin%1").arg(k), 0, 59, stageMinute(k));
        edPlaceStage[i] = lineEdit(stages, QStringLiteral("edPlace%1").arg(k), 40, places.value(k - 1));
        edCSStage[i] = lineEdit(stages, QStringLiteral("edcs%1").arg(k), 40, setters.value(k - 1));
        chbStage[i] = new QCheckBox(stages);
        chbStage[i]->setObjectName(QStringLiteral("chbStage%1").arg(k));
        chbStage[i]->setChecked(s.TeamStage[k]);
        stageGrid->addWidget(dtStage[i], k, 1);
        stageGrid->addWidget(seHourStage[i], k, 2);
        stageGrid->addWidget(seMinStage[i], k, 3);
        stageGrid->addWidget(edPlaceStage[i], k, 4);
        stageGrid->addWidget(edCSStage[i], k, 5);
        stageGrid->addWidget(chbStage[i], k, 6);
    }
    // The page is as tall as the Event page: the room left over goes below the last stage,
    // not to the headings' row above the first.
    stageGrid->setRowStretch(MaxStages + 1, 1);
    // These links run one way, from the Event page to the first stage row. They are needed because
    // btOKClick does not read dt, seHour, seMin, edPlace, edCS or chbRelay itself.
    connect(dt, &QDateEdit::dateChanged, dtStage[0], &QDateEdit::setDate);
    connect(seHour, &QLineEdit::textChanged, seHourStage[0], &QLineEdit::setText);
    connect(seMin, &QLineEdit::textChanged, seMinStage[0], &QLineEdit::setText);
    // The places and setters are stored joined by "|": a "|" of their own would shift them.
    for (QLineEdit *edit : {edPlace, edCS})
        refuseBar(edit);
    for (size_t i = 0; i < size_t(MaxStages); ++i) {
        refuseBar(edPlaceStage[i]);
        refuseBar(edCSStage[i]);
    }
    connect(edPlace, &QLineEdit::textChanged, edPlaceStage[0], &QLineEdit::setText);
    connect(edCS, &QLineEdit::textChanged, edCSStage[0], &QLineEdit::setText);
    connect(chbRelay, &QCheckBox::toggled, chbStage[0], &QCheckBox::setChecked);
    connect(seStages, &QLineEdit::textChanged, this, &TFOptEvent::seStagesChange);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    // Enter in any field confirms the options.
    ok->setDefault(true);
    auto *cancel = new QPushButton(LangText("Storno", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFOptEvent::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The count was set before its signal was connected, so the rows are switched here once by
    // hand. The stage widgets and gbMultistage must exist by now.
    seStagesChange();
    FormCreate();
}

// With a count of 3, stages 2 and 3 can be edited and those from 4 on are greyed. The first stage
// is left out of the loop and stays editable. Disabled controls keep their contents, so raising
// the count again brings the earlier entries back.
void TFOptEvent::seStagesChange()
{
    const int n = qMin(spinValue(seStages), MaxStages);
    for (int k = 2; k <= MaxStages; ++k) {
        const size_t i = size_t(k - 1);
        // The list type is spelled out because the widgets are of different classes, from which
        // the compiler could not deduce a common one.
        for (QWidget *w : std::initializer_list<QWidget *> {dtStage[i], seHourStage[i], seMinStage[i],
                 edPlaceStage[i], edCSStage[i], chbStage[i]})
            w->setEnabled(k <= n);
    }
    gbMultistage->setEnabled(n > 1);
}

// Checks the joined lists first and writes to the settings only when both fit, so a refused OK
// changes nothing and leaves the dialog open. After that it copies the controls, marks the event
// as changed, refreshes the caption and closes.
void TFOptEvent::btOKClick()
{
    QStringList places;
    QStringList setters;
    // Rows above the chosen stage count are read too, so text left in a greyed row is stored and
    // counts towards the length limit.
    for (size_t i = 0; i < size_t(MaxStages); ++i) {
        places << edPlaceStage[i]->text().left(40).remove(QLatin1Char('|'));
        setters << edCSStage[i]->text().left(40).remove(QLatin1Char('|'));
    }
    // Joined, each list must fit its field whole, or a later stage's entry would be lost.
    const QString joinedPlaces = JoinPipeList(places);
    const QString joinedSetters = JoinPipeList(setters);
    // A single entry may have 40 characters, so three full ones already make 120 and are refused,
    // even before the separators are counted.
    if (joinedPlaces.size() > kJoinedListLength || joinedSetters.size() > kJoinedListLength) {
        // When both lists are too long, the message names the places; the setters come up at the
        // next OK.
        const QString list = joinedPlaces.size() > kJoinedListLength
            ? LangText("Místa etap", "Stage places")
            : LangText("Stavitelé tratí etap", "Stage course setters");
        MyMessageDlg(QString(),
            FormatS(LangText("%s jsou dohromady delší než %s znaků. Zkraťte je.",
                        "%s together are longer than %s characters. Shorten them."),
                {list, QString::number(kJoinedListLength)}),
            mtWarning, mbOK, 0);
        return;
    }

    TEventSettings &s = EventSettingsBuf;
    // The lengths given to left() here and below match the limits of the edits in the constructor;
    // change them together.
    s.Organiser = edClub->text().left(30);
    s.EventName = edNazZav->text().left(40);
    s.HeaderAddDate = chbAddDate->isChecked();
    s.HeaderAddDayOfWeek = chbAddDayOfWeek->isChecked();
    s.HeaderAddPlace = chbAddPlace->isChecked();
    s.HeaderAddOrganiser = chbAddClub->isChecked();
    s.HeaderAddStageNo = chbAddStageNo->isChecked();
    s.StageTitle = edStageTitle->text().left(10);
    TrknConfig.WWWResults = edWWWResults->text();
    // Writes the program options at once, separately from the event, which is only marked as
    // changed further down.
    SaveProgramOptions();
    s.DescEventName = edNazZavPikt->text().left(35);
    s.DescAddDate = chbAddDayP->isChecked();
    s.DescAddYear = chbAddYearP->isChecked();
    s.DescAddPlace = chbAddPlaceP->isChecked();
    s.DescAddStageNo = chbAddStageNoP->isChecked();
    // Without a checked button checkedId() is -1, which the cast alone would store as 255; qMax
    // makes it 0, the first choice.
    s.DescDayOfWeekMode = uint8_t(qMax(0, rgAddDayOfWeekP->checkedId()));
    s.ShortStageTitle = edSTitle->text().left(10);
    s.PrintCompetitor = chbPrintCompetitor->isChecked();
    // Bounded before the cast, since a byte would wrap: 300 would be stored as 44.
    s.RankingCoefficient = uint8_t(qBound(0, spinValue(seRankKoef), 255));
    // Runs before the loop below, so the dates, times and relay flags from the dialog are written
    // last and are the ones that stand.
    ApplyStageCount(spinValue(seStages));
    s.MultistageKind = uint8_t(qMax(0, rgMultistage->checkedId()));
    for (int k = 1; k <= MaxStages; ++k) {
        const size_t i = size_t(k - 1);
        const QDate date = dtStage[i]->date();
        // TDateRec is filled in the order day, month, year, the reverse of the QDate constructor
        // used in dateEdit.
        s.StageDates[k] = TDateRec {uint16_t(date.day()), uint16_t(date.month()), uint16_t(date.year())};
        s.StageTimes[k][1].Hour = uint8_t(spinValue(seHourStage[i]));
        s.StageTimes[k][1].Minute = uint8_t(spinValue(seMinStage[i]));
        s.TeamStage[k] = chbStage[i]->isChecked() ? 1 : 0;
    }
    s.StagePlaces = joinedPlaces;
    s.StageCourseSetters = joinedSetters;
    // Set on every accepted OK, even when no value differs from before.
    DataChanged = true;
    // Called after the settings are stored, so the caption can be built from the new values. The
    // test is needed because calling an empty std::function throws.
    if (FShowCaption) FShowCaption();
    accept();
}
