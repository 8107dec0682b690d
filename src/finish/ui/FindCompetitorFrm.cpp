/*
 * Lets the user settle which competitor a card belongs to and returns that competitor's id from
 * one modal call. Finish processing arrives through the installed TCardAssignUi, the boxes are
 * filled from the class and the card, and the user then verifies an id, picks a runner or creates
 * a competitor. All three routes end by writing a number into edID, which is read back when the
 * dialog is accepted. The boxes themselves are the only state: every change of their text runs
 * updateButtons, which decides what can be pressed next.
 */
#include "finish/ui/FindCompetitorFrm.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/EntryShared.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "finish/CardToResult.h"
#include "finish/CompetitorForCard.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Bridge from finish processing, which knows only the TCardAssignUi interface, to the Qt dialog.
// The result is passed on unchanged, so 0 means that no competitor was named.
class TQtCardAssign : public TCardAssignUi
{
public:
    int FindCompetitorForCard(int classId, int32_t cardNo) override
    {
        return ShowFindCompetitor(classId, cardNo, DialogParent());
    }
};

// Black is set explicitly because a style sheet stays on the label until it is replaced; without
// it a filled box would keep its red caption.
void markEmpty(QLabel *label, const QLineEdit *box)
{
    label->setStyleSheet(
        box->text().isEmpty() ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

} // namespace

TFindCompetitorFrm::TFindCompetitorFrm(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FindCompetitorFrm"));
    setWindowTitle(LangText("Najdi závodníka pro průkaz", "Find competitor for card"));

    auto *layout = new QVBoxLayout(this);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("ID"), this));
    edID = new QLineEdit(this);
    edID->setObjectName(QStringLiteral("edID"));
    idRow->addWidget(edID);
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press
        // whichever has the focus. With this off, Enter goes to btOK, the one default button, and
        // does nothing while that is disabled.
        b->setAutoDefault(false);
        return b;
    };
    btVerify = button("btVerify", LangText("Zkontroluj ID", "Check ID"));
    btFindFromClasses
        = button("btFindFromClasses", LangText("Najdi v kategoriích", "Find in classes"));
    btNew = button("btNew", LangText("Vytvoř nového", "Create new"));
    idRow->addWidget(btVerify);
    idRow->addWidget(btFindFromClasses);
    idRow->addWidget(btNew);
    layout->addLayout(idRow);

    gbCompetitor = new QGroupBox(LangText("Závodník", "Competitor"), this);
    auto *fields = new QGridLayout(gbCompetitor);
    lbName = new QLabel(LangText("Jméno", "Name"), gbCompetitor);
    edName = new QLineEdit(gbCompetitor);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(40);
    edName->setToolTip(PersonNameOrderHint());
    lbClass = new QLabel(LangText("Kategorie", "Class"), gbCompetitor);
    edClass = new QLineEdit(gbCompetitor);
    edClass->setObjectName(QStringLiteral("edClass"));
    edClass->setReadOnly(true);
    btClass = button("btClass", QStringLiteral("..."));
    lbClub = new QLabel(LangText("Oddíl", "Club"), gbCompetitor);
    edClub = new QLineEdit(gbCompetitor);
    edClub->setObjectName(QStringLiteral("edClub"));
    edClub->setReadOnly(true);
    btClub = button("btClub", QStringLiteral("..."));
    fields->addWidget(lbName, 0, 0);
    fields->addWidget(edName, 0, 1, 1, 2);
    fields->addWidget(lbClass, 1, 0);
    fields->addWidget(edClass, 1, 1);
    fields->addWidget(btClass, 1, 2);
    fields->addWidget(lbClub, 2, 0);
    fields->addWidget(edClub, 2, 1);
    fields->addWidget(btClub, 2, 2);
    layout->addWidget(gbCompetitor);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = button("btOK", QStringLiteral("OK"));
    btOK->setDefault(true);
    btCancel = button("btCancel", LangText("Storno", "Cancel"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // textEdited reports typing only, not setText. The handlers that write an id together with its
    // name and class therefore do not trigger edIDEdited, which would clear what they fill in.
    connect(edID, &QLineEdit::textEdited, this, &TFindCompetitorFrm::edIDEdited);
    for (QLineEdit *box : {edID, edName, edClass, edClub})
        connect(box, &QLineEdit::textChanged, this, &TFindCompetitorFrm::updateButtons);
    connect(btVerify, &QPushButton::clicked, this, &TFindCompetitorFrm::btVerifyClick);
    connect(btFindFromClasses, &QPushButton::clicked, this,
        &TFindCompetitorFrm::btFindFromClassesClick);
    connect(btNew, &QPushButton::clicked, this, &TFindCompetitorFrm::btNewClick);
    connect(btClass, &QPushButton::clicked, this, &TFindCompetitorFrm::btClassClick);
    connect(btClub, &QPushButton::clicked, this, &TFindCompetitorFrm::btClubClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // No text has changed yet, so no signal has set the first state: Check ID, Create new and OK
    // disabled, both captions red.
    updateButtons();
    FormCreate();
}

// A class id or card number of 0 or less counts as not given and leaves its part of the form
// alone. When the archive knows the card's owner and a class is given, name and class are filled
// while the ID is empty, so Create new is enabled at once.
void TFindCompetitorFrm::Prepare(int classId, int32_t cardNo)
{
    if (classId > 0) edClass->setText(ClassNameById(classId));
    if (cardNo <= 0) return;
    setWindowTitle(LangText("Najdi závodníka pro průkaz", "Find competitor for card")
        + QLatin1Char(' ') + QString::number(cardNo));
    QString name;
    QString club;
    if (ArchivedCardOwner(cardNo, name, club)) {
        edName->setText(name);
        if (!club.isEmpty()) edClub->setText(club);
    }
}

// Accepts a plain positive number: " 15 " gives 15, while "12-3" (a team and a leg), "-4" and an
// empty box give 0. The team form has to pass through btVerifyClick first, which replaces it by
// the person's id.
int TFindCompetitorFrm::CompetitorId() const
{
    bool ok = false;
    const int id = edID->text().trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// The name and class belonged to the previous ID, so they go as soon as the ID is typed over;
// pressing Check ID fills them again for the new one.
void TFindCompetitorFrm::edIDEdited()
{
    edName->clear();
    edClass->clear();
    btOK->setEnabled(false);
}

// OK needs an ID, a name and a class; Create new needs the same name and class but an empty ID, so
// the two are not enabled together. The isEnabled tests keep Check ID and Create new locked after
// btNewClick has disabled the boxes.
void TFindCompetitorFrm::updateButtons()
{
    const bool id = !edID->text().isEmpty();
    const bool name = !edName->text().isEmpty();
    const bool cls = !edClass->text().isEmpty();
    btVerify->setEnabled(id && edID->isEnabled());
    btOK->setEnabled(id && name && cls);
    btNew->setEnabled(!id && name && cls && edName->isEnabled());
    markEmpty(lbName, edName);
    markEmpty(lbClass, edClass);
}

void TFindCompetitorFrm::btVerifyClick()
{
    int personId = 0;
    QString name;
    QString className;
    if (!CompetitorOfIdText(edID->text(), personId, name, className)) return;
    edID->setText(QString::number(personId));
    edName->setText(name);
    edClass->setText(className);
}

void TFindCompetitorFrm::btFindFromClassesClick()
{
    // With no class in the box, the selection opens on the class currently held in the shared
    // ClassBuf.
    const QString className = edClass->text().isEmpty() ? ClassBuf.Name : edClass->text();
    if (!RunSelectRunnersDialog(className, true, false)) return;
    int competitorId = 0;
    int teamId = 0;
    int leg = 0;
    if (!GetSelectedRunnerKey(competitorId, teamId, leg)) return;
    // A relay runner is named by team and leg, so team 12 with leg 3 becomes "12-3"; otherwise the
    // competitor id is written. The verification that follows turns either form into the person's
    // id and fills in the name and class.
    edID->setText(teamId > 0 ? QString::number(teamId) + QLatin1Char('-') + QString::number(leg)
                             : QString::number(competitorId));
    btVerifyClick();
}

void TFindCompetitorFrm::btNewClick()
{
    const int32_t id = CreateCompetitorForCard(edName->text(), edClass->text(), edClub->text());
    if (id <= 0) return;
    edID->setText(QString::number(id));
    // The competitor now exists, so the ID, name and class are locked to keep the boxes in step
    // with the record, and a second press cannot create another one. Enabling does not emit
    // textChanged, hence the explicit updateButtons afterwards.
    for (QWidget *w : std::initializer_list<QWidget *> {
             edID, btVerify, btFindFromClasses, btNew, edName, edClass, btClass})
        w->setEnabled(false);
    updateButtons();
}

void TFindCompetitorFrm::btClassClick()
{
    if (SelectClassDlg(LangText("Kategorie", "Class"))) edClass->setText(ClassBuf.Name);
}

void TFindCompetitorFrm::btClubClick()
{
    if (SelectClubDlg(LangText("Oddíl", "Club"))) edClub->setText(ClubBuf.ShortName);
}

// The dialog lives on the stack for the length of exec, so its boxes are read before it is
// destroyed. Cancelling and accepting an ID that is not a positive number both give 0.
int ShowFindCompetitor(int classId, int32_t cardNo, QWidget *parent)
{
    TFindCompetitorFrm dialog(parent);
    dialog.Prepare(classId, cardNo);
    return dialog.exec() == QDialog::Accepted ? dialog.CompetitorId() : 0;
}

void InstallFindCompetitor()
{
    // Static because its address is handed to finish processing and must stay valid after this
    // function returns.
    static TQtCardAssign assign;
    SetCardAssignUi(&assign);
}
