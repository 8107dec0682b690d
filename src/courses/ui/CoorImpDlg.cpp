/*
 * Asks for the kind of coordinate file and the offsets to add, and hands the answers to the import
 * through the TCoorImpUi interface. InstallCoorImpDlg registers one lasting object; each call of
 * its ShowCoorImpDlg builds a fresh dialog, fills in the caller's offsets, runs it modally and
 * reads it back. File type and UTM tick travel together in one number, so the order of the radio
 * buttons is part of the contract with the import.
 */
#include "courses/ui/CoorImpDlg.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Millimetres with two decimals, at most 6 characters.
TMySpinEdit *offsetEdit(QWidget *parent, const char *name)
{
    // The limit counts characters, sign and point included: -99.99 and 999.99 fit into 6, -100.00
    // does not.
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetIncrement(100);
    edit->SetDevider(100);
    edit->SetDecimal(2);
    edit->setMaxLength(6);
    edit->setText(QStringLiteral("0.00"));
    return edit;
}

} // namespace

TCoorImpDlg::TCoorImpDlg(bool utmEnabled, QWidget *parent)
    : TKBXForm(parent), rgFileType(new QGroupBox(LangText("Typ souboru", "File type"), this)),
      fileTypes(new QButtonGroup(this)),
      lbX(new QLabel(LangText("Posun", "Ofset") + QStringLiteral(" X (mm):"), this)),
      lbY(new QLabel(LangText("Posun", "Ofset") + QStringLiteral(" Y (mm):"), this)),
      mseX(offsetEdit(this, "mseX")), mseY(offsetEdit(this, "mseY")),
      chbUTM(new QCheckBox(LangText("UTM souřadnice", "UTM coordinates"), this))
{
    setObjectName(QStringLiteral("CoorImpDlg"));
    setWindowTitle(
        LangText("Import souřadnic kontrol", "Import of co-ordinates of control points"));
    HelpContext = 407;

    rgFileType->setObjectName(QStringLiteral("rgFileType"));
    auto *types = new QVBoxLayout(rgFileType);
    const QStringList items = {LangText("TXT", "TXT file"), LangText("OCAD 4", "OCAD 4 file"),
        LangText("DXF", "DXF file")};
    // The index doubles as the button id that ChosenType returns, so reordering the items changes
    // their meaning; ids must stay below 10 to keep clear of the UTM offset.
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items[i], rgFileType);
        item->setObjectName(QStringLiteral("rgFileType%1").arg(i));
        fileTypes->addButton(item, i);
        types->addWidget(item);
    }
    fileTypes->button(0)->setChecked(true);
    lbX->setObjectName(QStringLiteral("lbX"));
    lbY->setObjectName(QStringLiteral("lbY"));
    chbUTM->setObjectName(QStringLiteral("chbUTM"));
    chbUTM->setEnabled(utmEnabled);

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = buttons->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = buttons->button(QDialogButtonBox::Help);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *offsets = new QGridLayout;
    offsets->addWidget(lbX, 0, 0);
    offsets->addWidget(mseX, 0, 1);
    offsets->addWidget(lbY, 1, 0);
    offsets->addWidget(mseY, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgFileType);
    layout->addLayout(offsets);
    layout->addWidget(chbUTM);
    layout->addWidget(buttons);

    FormCreate();
}

int TCoorImpDlg::ChosenType() const
{
    // checkedId() is -1 when no button is checked, which then counts as item 0. A tick in a
    // disabled UTM box is ignored. OCAD 4 with UTM gives 1 + 10 = 11.
    const int item = qMax(0, fileTypes->checkedId());
    return chbUTM->isEnabled() && chbUTM->isChecked() ? item + 10 : item;
}

int TQtCoorImpUi::ShowCoorImpDlg(bool utmEnabled, QString &offsetX, QString &offsetY)
{
    TCoorImpDlg dialog(utmEnabled, DialogParent());
    dialog.mseX->setText(offsetX);
    dialog.mseY->setText(offsetY);
    // Leaves before the offsets are written back, so a cancelled dialog keeps the caller's texts
    // as they were.
    if (dialog.exec() != QDialog::Accepted) return -1;
    offsetX = dialog.mseX->text();
    offsetY = dialog.mseY->text();
    return dialog.ChosenType();
}

void InstallCoorImpDlg()
{
    // Static because SetCoorImpUi receives its address, which has to stay valid after this
    // function returns.
    static TQtCoorImpUi ui;
    SetCoorImpUi(&ui);
}
