/*
 * Offers the choice of a start list, restores the last choices and builds the list chosen. The
 * stage or total choice decides the types that RebuildTypes offers, and the selected type decides
 * which option boxes UpdateControls shows. On OK, RunStartListsWizard stores the options, then the
 * stage and type, and gathers classes or clubs only for the types that use them before calling
 * BuildStartList. The choices are kept in the global ListOptions, except the report template tick,
 * which goes to EventSettingsBuf.
 */
#include "reports/ui/SelectStartlists.h"

#include "common/Pickers.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "data/EventSettings.h"
#include "reports/ListBuilder.h"
#include "reports/ListSelect.h"
#include "reports/ui/ListWizardButtons.h"
#include "reports/ui/RadioGroup.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// When the parent already has a layout, the box is appended to it, so the boxes in a group appear
// in the order they are created.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    QCheckBox *box = NamedCheckBox(parent, name, caption);
    if (parent->layout()) parent->layout()->addWidget(box);
    return box;
}

// The layout is installed at once because checkBox looks for it; without it the boxes of the group
// would not be laid out.
QGroupBox *groupBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = Named(new QGroupBox(caption, parent), name);
    new QVBoxLayout(box);
    return box;
}

// Position of the relay list among the start list types of a relay stage; it must agree with the
// order StartListTypes returns.
constexpr int RelayType = 4;

} // namespace

// Creates the controls, loads the stored choices into them, fills the type list and only then
// connects the signals. The closing UpdateControls brings visibility and captions in line with
// what was loaded.
TFSelectStartlists::TFSelectStartlists(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FSelectStartlists"));
    setWindowTitle(LangText("Startovky", "Start lists"));
    HelpContext = 538;

    rgStartStage = new TRadioGroup(QString(), this);
    rgStartStage->setObjectName(QStringLiteral("rgStartStage"));
    rgStartStage->SetItems({LangText("Etapa", "Stage"), LangText("Celkem", "Total")});
    rgStartType = new TRadioGroup(QString(), this);
    rgStartType->setObjectName(QStringLiteral("rgStartType"));
    chbNewPages = new QCheckBox(LangText("Stránkovat", "New pages"), this);
    chbNewPages->setObjectName(QStringLiteral("chbNewPages"));
    chbReportDef = new QCheckBox(LangText("Použít šablonu sestavy", "Use report tamplate"), this);
    chbReportDef->setObjectName(QStringLiteral("chbReportDef"));
    rgClasses = new TRadioGroup(LangText("Kategorie", "Classes"), this);
    rgClasses->setObjectName(QStringLiteral("rgClasses"));
    rgClasses->SetItems({LangText("Vše", "All"), LangText("Vybrané", "Selected")});

    gbClub = groupBox(this, "gbClub", LangText("Oddíl", "Club"));
    chbFees = checkBox(gbClub, "chbFees", LangText("Platby", "Payments"));
    chbDetailFees = checkBox(gbClub, "chbDetailFees", LangText("Poplatky", "Fees"));
    chbLentCardsOnly = checkBox(gbClub, "chbLentCardsOnly",
        LangText("Jen záv. s půjč. průkazy", "Comp. with lent cards only"));
    gbClubAll = groupBox(this, "gbClubAll", LangText("Oddíl-více etap", "Club-mulistage"));
    chbClasses = checkBox(
        gbClubAll, "chbClasses", LangText("Kategorie všech etap", "Class for all stages"));
    chbStartNum = checkBox(gbClubAll, "chbStartNum", LangText("Startovní čísla", "Start numbers"));
    chbStartNumAll
        = checkBox(gbClubAll, "chbStartNumAll", LangText("pro každou etapu", "for all stages"));
    chbCards = checkBox(gbClubAll, "chbCards", LangText("e-průkazy", "e-cards"));
    chbCardsAll
        = checkBox(gbClubAll, "chbCardsAll", LangText("pro každou etapu", "for all stages"));
    gbRelay = groupBox(this, "gbRelay", LangText("Štafety", "Relay"));
    chbRelNames = checkBox(gbRelay, "chbRelNames", LangText("Jména", "Names"));
    chbRelCards = checkBox(gbRelay, "chbRelCards", LangText("e-průkazy", "e-cards"));
    gbEcards = groupBox(this, "gbEcards", LangText("e-průkazy", "e-cards"));
    chbECards2 = checkBox(
        gbEcards, "chbECards2", LangText("Jen záv. s půjč. průkazy", "Comp. with lent cards only"));
    gbStartNo = groupBox(this, "gbStartNo", QString());
    chbAllStarts = checkBox(gbStartNo, "chbAllStarts", LangText("Všechny starty", "All starts"));
    lbNoOfStart = new QLabel(LangText("Číslo startu", "Number of start"), gbStartNo);
    lbNoOfStart->setObjectName(QStringLiteral("lbNoOfStart"));
    seNoOfStart = new TMySpinEdit(gbStartNo);
    seNoOfStart->setObjectName(QStringLiteral("seNoOfStart"));
    seNoOfStart->SetMinValue(1);
    seNoOfStart->SetMaxValue(10);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(lbNoOfStart);
    startRow->addWidget(seNoOfStart);
    // The cast is needed for addLayout, which the plain QLayout returned by layout() does not
    // have.
    qobject_cast<QVBoxLayout *>(gbStartNo->layout())->addLayout(startRow);
    chbID = new QCheckBox(QStringLiteral("ID"), this);
    chbID->setObjectName(QStringLiteral("chbID"));

    // Sets btOK, which UpdateControls later gives its caption.
    QDialogButtonBox *buttons = AddListWizardButtons(this, btOK, btCancel, btHelp);

    auto *left = new QVBoxLayout;
    left->addWidget(rgStartStage);
    left->addWidget(rgStartType);
    left->addWidget(rgClasses);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    // These share one column, and UpdateControls hides those that do not belong to the type, so
    // only the ones in use take up room.
    for (QWidget *w : std::initializer_list<QWidget *> {
             chbNewPages, chbReportDef, chbID, gbClub, gbClubAll, gbRelay, gbEcards, gbStartNo})
        right->addWidget(w);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    const TListOptions &o = ListOptions;
    // A single-stage event is held on Stage: the group is disabled and a remembered Total is not
    // applied.
    rgStartStage->setEnabled(EventSettingsBuf.StageCount > 1);
    rgStartStage->SetItemIndex(EventSettingsBuf.StageCount > 1 ? o.StartStage : 0);
    chbNewPages->setChecked(o.StartNewPages);
    chbReportDef->setChecked(ReportTemplatesUsed());
    rgClasses->SetItemIndex(o.StartClasses);
    chbFees->setChecked(o.Fees);
    chbDetailFees->setChecked(o.DetailFees);
    chbLentCardsOnly->setChecked(o.LentCardsOnly);
    chbClasses->setChecked(o.ClassesAllStages);
    chbStartNum->setChecked(o.StartNum);
    chbStartNumAll->setChecked(o.StartNumAll);
    chbCards->setChecked(o.Cards);
    chbCardsAll->setChecked(o.CardsAll);
    chbECards2->setChecked(o.ECardsLentOnly);
    chbRelNames->setChecked(o.RelNames);
    chbRelCards->setChecked(o.RelCards);
    chbAllStarts->setChecked(o.AllStarts);
    seNoOfStart->SetValue(o.NoOfStart);
    chbID->setChecked(o.StartID);
    // Comes after the stage is loaded, since the types offered depend on it.
    RebuildTypes();

    // Types first, then the controls: the new list may select another type, and visibility follows
    // from that.
    connect(rgStartStage, &TRadioGroup::Clicked, this, [this] {
        RebuildTypes();
        UpdateControls();
    });
    for (TRadioGroup *group : {rgStartType, rgClasses})
        connect(group, &TRadioGroup::Clicked, this, &TFSelectStartlists::UpdateControls);
    // These three are the boxes whose ticks enable or disable other boxes, so a click on them
    // needs a refresh.
    for (QCheckBox *box : {chbStartNum, chbCards, chbLentCardsOnly})
        connect(box, &QCheckBox::clicked, this, &TFSelectStartlists::UpdateControls);
    FormCreate();
    UpdateControls();
}

// Fills in the types for the stage or total and selects one. On a relay stage index 4 is asked
// for, otherwise the type stored at the last OK. If the new list is too short for it, the first
// entry is taken: index 4 in a list of four types is out of range and becomes 0. Total is never
// treated as relay.
void TFSelectStartlists::RebuildTypes()
{
    const bool total = rgStartStage->ItemIndex() == 1;
    const bool relay = !total && CurrentStageIsRelay();
    rgStartType->SetItems(StartListTypes(total, relay));
    int type = relay ? RelayType : ListOptions.StartType;
    if (type < 0 || type >= rgStartType->Count()) type = 0;
    rgStartType->SetItemIndex(type);
}

void TFSelectStartlists::UpdateControls()
{
    const int t = rgStartType->ItemIndex();
    const bool total = rgStartStage->ItemIndex() == 1;
    // The same three types for which RunStartListsWizard gathers classes or clubs; the two tests
    // must stay in step, or the button caption and the steps that follow would disagree.
    const bool listed = t == 0 || t == 1 || t == RelayType;
    // The same radio group serves clubs for type 1 and classes for types 0 and 4, so its title
    // changes with the type. For the others it is hidden and gets an empty title.
    rgClasses->setTitle(t == 1         ? LangText("Oddíly", "Clubs")
            : t == 0 || t == RelayType ? LangText("Kategorie", "Classes")
                                       : QString());
    rgClasses->setVisible(listed);
    chbNewPages->setVisible(listed);
    // Selected leads to a further window, but only for a listed type. With type 3 the group is
    // hidden and may still stand on Selected, yet the button says Finish because no pick follows.
    btOK->setText(listed && rgClasses->ItemIndex() == 1
            ? LangText("Další", "Next") + QStringLiteral(" >>")
            : LangText("Dokončit", "Finish"));
    chbReportDef->setVisible(t == 0);
    gbClub->setVisible(t == 1);
    // The options for several stages need both the club list and Total; for a single stage only
    // gbClub is shown.
    gbClubAll->setVisible(t == 1 && total);
    gbRelay->setVisible(t == RelayType);
    gbEcards->setVisible(t == 3);
    gbStartNo->setVisible(t == 2);
    chbID->setVisible(t == 0 || t == 1);
    // A box disabled here keeps its tick, and StoreOptions saves that tick all the same.
    chbStartNumAll->setEnabled(chbStartNum->isChecked());
    chbCardsAll->setEnabled(chbCards->isChecked());
    chbFees->setEnabled(!chbLentCardsOnly->isChecked());
}

// Each box is stored whether it is visible or not, so switching types does not lose the options of
// another type. StartStage and StartType are left to RunStartListsWizard.
void TFSelectStartlists::StoreOptions()
{
    TListOptions &o = ListOptions;
    o.StartNewPages = chbNewPages->isChecked();
    // No selection gives a negative index and is stored as 0, All.
    o.StartClasses = qMax(rgClasses->ItemIndex(), 0);
    o.Fees = chbFees->isChecked();
    o.DetailFees = chbDetailFees->isChecked();
    o.LentCardsOnly = chbLentCardsOnly->isChecked();
    o.ClassesAllStages = chbClasses->isChecked();
    o.StartNum = chbStartNum->isChecked();
    o.StartNumAll = chbStartNumAll->isChecked();
    o.Cards = chbCards->isChecked();
    o.CardsAll = chbCardsAll->isChecked();
    o.ECardsLentOnly = chbECards2->isChecked();
    o.RelNames = chbRelNames->isChecked();
    o.RelCards = chbRelCards->isChecked();
    o.AllStarts = chbAllStarts->isChecked();
    o.NoOfStart = seNoOfStart->GetValue();
    o.StartID = chbID->isChecked();
    // The result lists wizard writes this same element, so the template choice is shared by both
    // wizards.
    EventSettingsBuf.F3657[1] = chbReportDef->isChecked() ? 1 : 0;
}

void RunStartListsWizard(QWidget *parent)
{
    TFSelectStartlists dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // The options are saved before any pick of classes or clubs, so they stay changed even if that
    // pick is cancelled.
    dialog.StoreOptions();
    const int total = qMax(dialog.rgStartStage->ItemIndex(), 0);
    const int type = qMax(dialog.rgStartType->ItemIndex(), 0);
    ListOptions.StartStage = total;
    ListOptions.StartType = type;
    // Kind 2 asks for clubs and kind 1 for classes: type 1 gives 2, and types 0 and 4 give 1.
    const int kind = type == 1 ? 2 : 1;
    QStringList list;
    // For types 2 and 3 neither call is made and BuildStartList gets an empty list, even if
    // StartClasses still says Selected from an earlier type.
    if (type == 0 || type == 1 || type == RelayType) {
        if (ListOptions.StartClasses == 1) {
            if (!SelectClassesOrClubs(list, kind)) return;
        } else {
            list = GetClassOrClubList(kind, total, 0);
        }
    }
    BuildStartList(total, type, list);
}
