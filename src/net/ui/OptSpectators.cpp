/*
 * Edits settings from two stores in one modal dialog: the display time lives in EventSettingsBuf,
 * the rest in TrknConfig. The constructor loads the controls from both, and BitBtn1Click writes
 * them back when OK is pressed, before the dialog is accepted. The radio groups use the stored
 * numbers as button ids, so the value read with checkedId goes straight back into the settings
 * without a table between them.
 */
#include "net/ui/OptSpectators.h"

#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// A radio group of the texts, button ids from `firstId`, the one of `checked` ticked.
QButtonGroup *radioGroup(QWidget *page, QVBoxLayout *layout, const QString &caption,
    const QStringList &texts, int firstId, int checked, const char *name)
{
    // The texts must not be empty, since the fallback below relies on a button with firstId.
    auto *box = new QGroupBox(caption, page);
    box->setObjectName(QLatin1String(name));
    auto *boxLayout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts.at(i), box);
        // Ids follow the order of the texts: with firstId 1 two texts get 1 and 2. Reordering the
        // texts would change the meaning of numbers already stored.
        group->addButton(b, firstId + i);
        boxLayout->addWidget(b);
    }
    // A stored number outside the group finds no button, and the first one is ticked: with ids 1
    // and 2, a stored 0 selects 1. One button is thus ticked from the start, and checkedId does
    // not give -1 on OK.
    if (QAbstractButton *b = group->button(checked))
        b->setChecked(true);
    else
        group->button(firstId)->setChecked(true);
    layout->addWidget(box);
    return group;
}

} // namespace

TFOptSpectators::TFOptSpectators(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FOptSpectators"));
    const QString title = LangText("Divácké výsledky", "Spectator results");
    setWindowTitle(title);
    HelpContext = 976;

    PageControl1 = new QTabWidget(this);
    auto *page = new QWidget(PageControl1);
    PageControl1->addTab(page, title);
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    seInterZobraz = new QSpinBox(page);
    seInterZobraz->setObjectName(QStringLiteral("seInterZobraz"));
    // The range also keeps the cast to uint8_t in BitBtn1Click lossless. A stored 0 is raised to 1
    // by setValue.
    seInterZobraz->setRange(1, 60);
    seInterZobraz->setValue(EventSettingsBuf.MinDisplaySeconds);
    form->addRow(
        LangText("Nový mezičas zobrazit nejméně", "New splittimes show at least"), seInterZobraz);
    edAppServerIP = new QLineEdit(TrknConfig.AppServerIP, page);
    edAppServerIP->setObjectName(QStringLiteral("edAppServerIP"));
    edAppServerIP->setMaxLength(25);
    form->addRow(LangText("IP adresa aplikačního serveru", "Application server IP address")
            + QStringLiteral(" (192.168.1.10:8888)"),
        edAppServerIP);
    layout->addLayout(form);
    rgShowFace = radioGroup(page, layout, LangText("Zobrazit fotku", "Show photo"),
        {LangText("Dle oddílu", "By club"), LangText("Dle země", "By country")}, 1,
        TrknConfig.ShowFace, "rgShowFace");
    rgRelayCourse = radioGroup(page, layout,
        LangText("Pro tratě z více úseky zobrazit", "For courses with more legs show"),
        {LangText("Průběžný čas", "Passing time"), LangText("Čas závodníka", "Runners time")}, 1,
        TrknConfig.ShowRelayCourse, "rgRelayCourse");
    // These ids start at 0, unlike the two groups above, so "Automatic" is stored as 0 and the
    // last entry as 3.
    rgSIVersion = radioGroup(page, layout, LangText("SPORTident verze", "SPORTident version"),
        {QStringLiteral("Automatic"), QStringLiteral("2.30 - 2000"), QStringLiteral("3,4  - 2001"),
            QStringLiteral("5    - 2006")},
        0, TrknConfig.SIRadioVersion, "rgSIVersion");

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    buttons->button(QDialogButtonBox::Help)->setText(LangText("Nápověda", "Help"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addWidget(buttons);
    FormCreate();
}

void TFOptSpectators::BitBtn1Click()
{
    // Set on each OK, even if no value differs, because the display time belongs to the event's
    // data.
    DataChanged = true;
    EventSettingsBuf.MinDisplaySeconds = uint8_t(seInterZobraz->value());
    TrknConfig.AppServerIP = edAppServerIP->text().left(25);
    TrknConfig.ShowFace = rgShowFace->checkedId();
    TrknConfig.ShowRelayCourse = rgRelayCourse->checkedId();
    TrknConfig.SIRadioVersion = rgSIVersion->checkedId();
    SaveProgramOptions();
}

void ShowSpectatorOptions(QWidget *parent)
{
    // exec() returns after the dialog has closed, so the values are already stored when the caller
    // goes on.
    TFOptSpectators dialog(parent);
    dialog.exec();
}
