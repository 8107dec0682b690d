/*
 * Fills three linked boxes from the class and course records and turns the choice into one text
 * answer. The constructor lists the classes and selects the remembered one; each later change of
 * the class text runs cbClassChange, which refills the number and leg boxes and sets startNoBase.
 * Answer needs that same startNoBase to turn a start number back into a team position, and done
 * holds the dialog open on unlisted text. ChooseClassTeamLeg runs it all and keeps an accepted
 * choice in LastClassTeamLeg.
 */
#include "maps/ui/Vstafeta.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "maps/PunchCards.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace {

// Typed text never becomes an item, so done can tell it from a listed value.
QComboBox *comboBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

Tfm_vStafeta::Tfm_vStafeta(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fm_vStafeta"));
    setWindowTitle(LangText("Kategorie/Štafeta", "Class/Relay"));
    lbClass = new QLabel(LangText("Kategorie:", "Class:"), this);
    lbNumber = new QLabel(LangText("Číslo:", "Number:"), this);
    lbLeg = new QLabel(LangText("Úsek:", "Leg:"), this);
    cbClass = comboBox(this, "cbClass");
    cbNumber = comboBox(this, "cbNumber");
    cbLeg = comboBox(this, "cbLeg");
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[label, box] :
        {std::pair {lbClass, cbClass}, std::pair {lbNumber, cbNumber}, std::pair {lbLeg, cbLeg}}) {
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Buttons);

    for (int n = 1;; ++n) {
        const QString name = ClassNameNth(n);
        if (name.isEmpty()) break;
        cbClass->addItem(name);
    }
    // Positions count from 1 and box indexes from 0: position 3 selects index 2. A position
    // outside the list falls back to the first class.
    const int last = LastClassTeamLeg.ClassPosition;
    cbClass->setCurrentIndex(last >= 1 && last <= cbClass->count() ? last - 1 : 0);
    // Called directly because the signal is connected only afterwards, which keeps the filling
    // above from triggering refills.
    cbClassChange();
    connect(cbClass, &QComboBox::editTextChanged, this, [this] { cbClassChange(); });
    FormCreate();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tfm_vStafeta::cbClassChange()
{
    // The last class of that name, the first when none has it.
    int position = 0;
    for (int i = 0; i < cbClass->count(); ++i) {
        if (cbClass->itemText(i) == cbClass->currentText()) position = i;
    }
    cbNumber->clear();
    cbLeg->clear();
    // Cleared first, so a class that cannot be read leaves base 0 and both boxes empty and
    // disabled.
    startNoBase = 0;
    int teams = 0;
    int legs = 0;
    const int32_t id = ClassIdNth(position + 1);
    if (id > 0 && ReadRecordById(rkClass, id)) {
        const TClassRecord cls = ClassBuf;
        teams = cls.EntryCount;
        if (IsValidStage(CurrentStage)) {
            startNoBase = cls.FirstStartNo[CurrentStage];
            if (cls.Course[CurrentStage] > 0 && ReadRecordById(rkCourse, cls.Course[CurrentStage]))
                legs = CourseBuf.Legs;
        }
    }
    // Three teams from start number 101 are listed as 101, 102 and 103.
    for (int k = 0; k < teams; ++k)
        cbNumber->addItem(QString::number(startNoBase + k));
    for (int leg = 1; leg <= legs; ++leg)
        cbLeg->addItem(QString::number(leg));
    cbNumber->setCurrentIndex(cbNumber->count() > 0 ? 0 : -1);
    cbLeg->setCurrentIndex(cbLeg->count() > 0 ? 0 : -1);
    cbNumber->setEnabled(teams > 0);
    // A single leg is shown but cannot be chosen; the disabled box also keeps the leg out of the
    // answer.
    cbLeg->setEnabled(legs > 1);
}

QString Tfm_vStafeta::Answer() const
{
    // The reverse of the list's numbering: with base 101, number 103 is team 3.
    const int team = cbNumber->currentText().trimmed().toInt() - startNoBase + 1;
    const int leg = cbLeg->currentText().trimmed().toInt();
    return ClassTeamLegAnswer(cbClass->currentText(), cbNumber->isEnabled(), team,
        cbNumber->isEnabled() && cbLeg->isEnabled(), leg);
}

void Tfm_vStafeta::done(int result)
{
    for (const auto &[label, box] :
        {std::pair {lbClass, cbClass}, std::pair {lbNumber, cbNumber}, std::pair {lbLeg, cbLeg}}) {
        if (!box->isEnabled() || box->findText(box->currentText()) >= 0) continue;
        MyMessageDlg(QString(),
            FormatS(
                LangText("Hodnota pro: %s - %s není platná", "Value for: %s - %s is not valid."),
                {label->text(), box->currentText()}),
            mtWarning, mbOK, 0);
        // Without the base call the dialog stays open for a correction.
        return;
    }
    TKBXForm::done(result);
}

QString ChooseClassTeamLeg(QWidget *parent)
{
    Tfm_vStafeta dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QString answer = dialog.Answer();
    // An index of -1, no selection, is stored as position 1.
    LastClassTeamLeg.ClassPosition = qMax(1, dialog.cbClass->currentIndex() + 1);
    // Parts left out of the answer are remembered as 1: a class name followed by "\3" stores team
    // 3, leg 1.
    const QStringList parts = answer.split(QLatin1Char('\\'));
    LastClassTeamLeg.TeamPosition = parts.size() > 1 ? parts[1].toInt() : 1;
    LastClassTeamLeg.Leg = parts.size() > 2 ? parts[2].toInt() : 1;
    return answer;
}
