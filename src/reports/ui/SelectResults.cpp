/*
 * Offers the choice of a result list, restores the last choices into the controls and starts the
 * chosen output. The stage or total choice decides which types RebuildTypes lists, and the type
 * index in turn decides which controls UpdateControls shows, so the two run in that order. On OK,
 * RunResultListsWizard calls StoreOptions, adds the stage and type to ListOptions itself, gathers
 * the classes and goes on to award sheets or BuildResultList. ListOptions and EventSettingsBuf are
 * global state, so the choices outlive the window.
 */
#include "reports/ui/SelectResults.h"

#include "common/Pickers.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "data/EventSettings.h"
#include "reports/ListBuilder.h"
#include "reports/ListSelect.h"
#include "reports/ui/ListWizardButtons.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/RepoAward.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

TMySpinEdit *spinEdit(QWidget *parent, const char *name, int min, int max)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    return edit;
}

// The items may be left out: rgResultType starts empty and gets its entries from RebuildTypes,
// because they depend on the stage choice.
TRadioGroup *radioGroup(
    QWidget *parent, const char *name, const QString &caption, const QStringList &items = {})
{
    auto *group = new TRadioGroup(caption, parent);
    group->setObjectName(QLatin1String(name));
    group->SetItems(items);
    return group;
}

// The layout belongs to the box from here on; callers reach it again through box->layout().
QGroupBox *groupBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = Named(new QGroupBox(caption, parent), name);
    new QVBoxLayout(box);
    return box;
}

QHBoxLayout *labelled(QLabel *label, QWidget *edit)
{
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit);
    return row;
}

// Position of the relay list among the types of a relay stage. RebuildTypes selects it and
// UpdateControls tests for it, so it must agree with the order ResultListTypes returns. The start
// list wizard has its own, different index.
constexpr int RelayType = 6;

} // namespace

// The order matters: create the controls, lay them out, load the stored choices, fill the type
// list, connect the signals, and call UpdateControls last, when each control it touches exists and
// has its value.
TFSelectResults::TFSelectResults(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FSelectResults"));
    setWindowTitle(LangText("Výsledky", "Results"));
    HelpContext = 537;

    rgResultStage = radioGroup(this, "rgResultStage", QString(),
        {LangText("Etapa", "Stage"), LangText("Celkem", "Total")});
    rgResultType = radioGroup(this, "rgResultType", QString());
    chbNewPages = NamedCheckBox(this, "chbNewPages", LangText("Stránkovat", "New pages"));
    chbFinalResults
        = NamedCheckBox(this, "chbFinalResults", LangText("Konečné výsledky", "Final results"));
    chbReportDef = NamedCheckBox(
        this, "chbReportDef", LangText("Použít šablonu sestavy", "Use report template"));
    rgClasses = radioGroup(this, "rgClasses", LangText("Kategorie", "Classes"),
        {LangText("Vše", "All"), LangText("Vybrané", "Selected"), LangText("Změněné", "Changed"),
            LangText("Nově uzavřené", "New closed"), LangText("Všechny uzavřené", "All closed"),
            LangText("Skupiny", "Groups")});
    lbDelay = new QLabel(LangText("Zpoždění", "Delay") + QStringLiteral(" [min]"), this);
    lbDelay->setObjectName(QStringLiteral("lbDelay"));
    seDelay = spinEdit(this, "seDelay", 0, 50);
    rgPeopleRange = radioGroup(this, "rgPeopleRange", LangText("Rozsah", "Range"),
        {LangText("Vše", "All"), LangText("Diplomy", "Prizes"),
            LangText("Komentátor", "Commentator"), LangText("Jiný", "Other")});
    seOther = spinEdit(this, "seOther", 1, 999);

    gbStage = groupBox(this, "gbStage", LangText("Etapa", "Stage"));
    chbPunches = NamedCheckBox(gbStage, "chbPunches", LangText("Vypsat ražení", "Write punches"));
    chbPoints = NamedCheckBox(gbStage, "chbPoints", LangText("Vypsat body", "Write points"));
    lbChangeCode = new QLabel(LangText("Změnit kód o", "Change code by"), gbStage);
    lbChangeCode->setObjectName(QStringLiteral("lbChangeCode"));
    seChangeCode = spinEdit(gbStage, "seChangeCode", -999, 999);
    gbStage->layout()->addWidget(chbPunches);
    gbStage->layout()->addWidget(chbPoints);
    // layout() returns a plain QLayout, which has addWidget but no addLayout, hence the cast to
    // the QVBoxLayout that groupBox installed.
    qobject_cast<QVBoxLayout *>(gbStage->layout())->addLayout(labelled(lbChangeCode, seChangeCode));

    gbSplitTimes = groupBox(this, "gbSplitTimes", LangText("Mezičasy", "Split-times"));
    chbSTPlaces = NamedCheckBox(gbSplitTimes, "chbSTPlaces", LangText("Umístění", "Places"));
    lbSplitTimes = new QLabel(LangText("Vedle sebe", "Beside themselves"), gbSplitTimes);
    lbSplitTimes->setObjectName(QStringLiteral("lbSplitTimes"));
    seBeside = spinEdit(gbSplitTimes, "seBeside", 5, 50);
    gbSplitTimes->layout()->addWidget(chbSTPlaces);
    qobject_cast<QVBoxLayout *>(gbSplitTimes->layout())
        ->addLayout(labelled(lbSplitTimes, seBeside));

    chbID = NamedCheckBox(this, "chbID", QStringLiteral("ID"));

    gbTotal = groupBox(this, "gbTotal", LangText("Celkem", "Total"));
    chbTotFinishedStage = NamedCheckBox(
        gbTotal, "chbTotFinishedStage", LangText("Jen doběhlí v etapě", "Finished stage only"));
    gbTotal->layout()->addWidget(chbTotFinishedStage);

    gbIOF = groupBox(this, "gbIOF", QStringLiteral("IOF"));
    chbIOFSplitTimes
        = NamedCheckBox(gbIOF, "chbIOFSplitTimes", LangText("Mezičasy", "Split-times"));
    chbIOFNatCodes
        = NamedCheckBox(gbIOF, "chbIOFNatCodes", LangText("Registrační čísla", "Natianal codes"));
    gbIOF->layout()->addWidget(chbIOFSplitTimes);
    gbIOF->layout()->addWidget(chbIOFNatCodes);

    gbRelay = groupBox(this, "gbRelay", LangText("Štafety", "Relay"));
    chbRelPlaces = NamedCheckBox(gbRelay, "chbRelPlaces", LangText("Umístění", "Places"));
    chbRelTotal = NamedCheckBox(gbRelay, "chbRelTotal", LangText("Celkem", "Total"));
    chbRelSplitTimes
        = NamedCheckBox(gbRelay, "chbRelSplitTimes", LangText("Mezičasy", "Split-times"));
    chbRelRegCode
        = NamedCheckBox(gbRelay, "chbRelRegCode", LangText("Odd.+reg.číslo", "Club+nat.code"));
    for (QCheckBox *box : {chbRelPlaces, chbRelTotal, chbRelSplitTimes, chbRelRegCode})
        gbRelay->layout()->addWidget(box);

    // The three button pointers get their values here, and UpdateControls writes to btOK, so this
    // has to come before the first call of it.
    QDialogButtonBox *buttons = AddListWizardButtons(this, btOK, btCancel, btHelp);

    auto *left = new QVBoxLayout;
    left->addWidget(rgResultStage);
    left->addWidget(rgResultType);
    left->addWidget(rgClasses);
    left->addLayout(labelled(lbDelay, seDelay));
    left->addStretch(1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(chbNewPages);
    middle->addWidget(chbFinalResults);
    middle->addWidget(chbReportDef);
    middle->addWidget(chbID);
    middle->addWidget(rgPeopleRange);
    middle->addWidget(seOther);
    middle->addStretch(1);
    auto *right = new QVBoxLayout;
    for (QGroupBox *box : {gbStage, gbSplitTimes, gbTotal, gbIOF, gbRelay})
        right->addWidget(box);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The choices of the last run.
    const TListOptions &o = ListOptions;
    // With a single stage the choice is locked on Stage, whatever was remembered: a stored
    // ResultStage of 1 still gives index 0.
    rgResultStage->setEnabled(EventSettingsBuf.StageCount > 1);
    rgResultStage->SetItemIndex(EventSettingsBuf.StageCount > 1 ? o.ResultStage : 0);
    chbNewPages->setChecked(o.ResultNewPages);
    chbFinalResults->setChecked(FinalResultsSet());
    chbReportDef->setChecked(ReportTemplatesUsed());
    rgClasses->SetItemIndex(o.ResultClasses);
    seDelay->SetValue(o.Delay);
    rgPeopleRange->SetItemIndex(o.PeopleRange);
    seOther->SetValue(o.Other);
    chbPunches->setChecked(o.Punches);
    chbPoints->setChecked(o.Points);
    seChangeCode->SetValue(o.ChangeCode);
    chbSTPlaces->setChecked(o.STPlaces);
    // A column count below 1 counts as not set and shows 16. StoreOptions writes the shown number
    // back, so after OK the setting holds a real count.
    seBeside->SetValue(EventSettingsBuf.SplitColumns < 1 ? 16 : EventSettingsBuf.SplitColumns);
    chbID->setChecked(o.ResultID);
    chbTotFinishedStage->setChecked(o.TotFinishedStage);
    chbIOFSplitTimes->setChecked(o.IOFSplitTimes);
    chbIOFNatCodes->setChecked(o.IOFNatCodes);
    chbRelPlaces->setChecked(o.RelPlaces);
    chbRelTotal->setChecked(o.RelTotal);
    chbRelSplitTimes->setChecked(o.RelSplitTimes);
    chbRelRegCode->setChecked(o.RelRegCode);
    // Reads the index of rgResultStage, so the stage must have been loaded before this.
    RebuildTypes();
    // The pending request is used up the first time the window opens on a relay stage. If the
    // window opens on Total or on another kind of stage, the flag stays set for a later opening.
    if (ListOptions.RelayTypePending && rgResultStage->ItemIndex() == 0 && CurrentStageIsRelay()) {
        rgResultType->SetItemIndex(RelayType);
        ListOptions.RelayTypePending = false;
    }

    // The type list has to be rebuilt first, because UpdateControls decides by the type index that
    // RebuildTypes selects. The groups connected below leave the type list as it is and need only
    // UpdateControls.
    connect(rgResultStage, &TRadioGroup::Clicked, this, [this] {
        RebuildTypes();
        UpdateControls();
    });
    for (TRadioGroup *group : {rgResultType, rgClasses, rgPeopleRange})
        connect(group, &TRadioGroup::Clicked, this, &TFSelectResults::UpdateControls);
    connect(chbReportDef, &QCheckBox::clicked, this, &TFSelectResults::UpdateControls);
    FormCreate();
    UpdateControls();
}

// Refills the type list and selects an entry that surely fits it. A relay stage asks for index 6,
// anything else for ListOptions.ResultType, which is the type of the last OK and not the one
// selected a moment ago. An index outside the new list falls back to 0: a remembered 5 with only
// four types gives 0. The total never counts as relay, even when the current stage is one.
void TFSelectResults::RebuildTypes()
{
    const bool total = rgResultStage->ItemIndex() == 1;
    const bool relay = !total && CurrentStageIsRelay();
    rgResultType->SetItems(ResultListTypes(total, relay));
    int type = relay ? RelayType : ListOptions.ResultType;
    if (type < 0 || type >= rgResultType->Count()) type = 0;
    rgResultType->SetItemIndex(type);
}

void TFSelectResults::UpdateControls()
{
    // Index 1 is Selected: the pick of classes follows this window, so the button announces a
    // further step.
    btOK->setText(rgClasses->ItemIndex() == 1 ? LangText("Další", "Next") + QStringLiteral(" >>")
                                              : LangText("Dokončit", "Finish"));
    const int t = rgResultType->ItemIndex();
    const bool total = rgResultStage->ItemIndex() == 1;
    // The types that share the paging and range choices. For example type 2 hides them and shows
    // gbIOF, while type 1 shows them together with gbSplitTimes.
    const bool listed = t == 0 || t == 1 || t == RelayType;
    chbNewPages->setVisible(listed);
    rgPeopleRange->setVisible(listed);
    seOther->setVisible(listed);
    chbReportDef->setVisible(t == 0);
    // The lower bound keeps the box hidden when no type is selected and the index is negative.
    chbID->setVisible(t >= 0 && t < 2);
    gbStage->setVisible(t == 0 && !total);
    gbSplitTimes->setVisible(t == 1);
    gbTotal->setVisible(total);
    gbIOF->setVisible(t == 2);
    gbRelay->setVisible(t == RelayType);
    // The number counts only with the last range, Other, which is index 3.
    seOther->setEnabled(rgPeopleRange->ItemIndex() == 3);
    // With the report template ticked these options are greyed out. Being disabled does not change
    // their ticks, so they come back as they were when the template is unticked.
    const bool own = !chbReportDef->isChecked();
    // The list type is spelled out because the pointers are of different classes and a plain
    // braced list could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *> {chbID, gbStage, gbTotal, gbRelay})
        w->setEnabled(own);
}

// Hidden and disabled controls are stored as well, so options of a type not chosen now are
// remembered for next time. The stage and the type are not stored here; RunResultListsWizard does
// that after this call.
void TFSelectResults::StoreOptions()
{
    TListOptions &o = ListOptions;
    o.ResultNewPages = chbNewPages->isChecked();
    // A radio group with nothing selected gives a negative index, which is stored as 0, the first
    // entry.
    o.ResultClasses = qMax(rgClasses->ItemIndex(), 0);
    o.Delay = seDelay->GetValue();
    o.PeopleRange = qMax(rgPeopleRange->ItemIndex(), 0);
    o.Other = seOther->GetValue();
    o.Punches = chbPunches->isChecked();
    o.Points = chbPoints->isChecked();
    o.ChangeCode = seChangeCode->GetValue();
    o.STPlaces = chbSTPlaces->isChecked();
    o.TotFinishedStage = chbTotFinishedStage->isChecked();
    o.IOFSplitTimes = chbIOFSplitTimes->isChecked();
    o.IOFNatCodes = chbIOFNatCodes->isChecked();
    o.RelPlaces = chbRelPlaces->isChecked();
    o.RelTotal = chbRelTotal->isChecked();
    o.RelSplitTimes = chbRelSplitTimes->isChecked();
    o.RelRegCode = chbRelRegCode->isChecked();
    o.ResultID = chbID->isChecked();
    EventSettingsBuf.F3637 = chbFinalResults->isChecked() ? 1 : 0;
    EventSettingsBuf.F3657[1] = chbReportDef->isChecked() ? 1 : 0;
    // The value is bounded before the cast, so it fits the byte: 3 would become 5, and 200 would
    // become 50.
    EventSettingsBuf.SplitColumns = uint8_t(qBound(5, seBeside->GetValue(), 50));
}

void RunResultListsWizard(QWidget *parent)
{
    TFSelectResults dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // The closed dialog is still alive on the stack, so its controls can be read. Storing comes
    // before the pick of classes, so cancelling that pick keeps the new options.
    dialog.StoreOptions();
    const int total = qMax(dialog.rgResultStage->ItemIndex(), 0);
    const int type = qMax(dialog.rgResultType->ItemIndex(), 0);
    ListOptions.ResultStage = total;
    ListOptions.ResultType = type;
    QStringList classes;
    // Only Selected asks the user; the other choices, such as All or Changed, are turned into a
    // class list by ResultClassList without a further window.
    if (ListOptions.ResultClasses == 1) {
        if (!SelectClassesOrClubs(classes, 1)) return;
    } else {
        classes = ResultClassList(ListOptions.ResultClasses, total);
    }
    // The range Prizes gives award sheets only for type 0. Types 1 and 6 offer the same range, but
    // go on to BuildResultList with it.
    if (type == 0 && ListOptions.PeopleRange == 1) {
        ShowAwardSheets(total, classes);
        return;
    }
    // The last argument is true only for class choice 5, Groups.
    BuildResultList(total, type, classes, ListOptions.ResultClasses == 5);
}
