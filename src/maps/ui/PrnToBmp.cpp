/*
 * Lets the user pick a printer file and hands it to ConvertPrinterFileToBmp with the chosen
 * colours, resolution and printer type. ShowPrintToBmp puts the caller's texts on the form and
 * runs it modally. OK is disabled until btFindClick puts a file name into Edit1, whose change
 * signal enables it. btOKClick then converts, reports the outcome and closes the form.
 */
#include "maps/ui/PrnToBmp.h"

#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "maps/PrnToBmp.h"
#include "platform/InOutError.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Fills the box with buttons whose ids are their positions from 0 and checks the first; the list
// must not be empty, or button(0) is null. btOKClick derives its conversion arguments from these
// ids, so the order of the items matters.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &items)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

// Members are initialised in the order of their declaration: each group box must stay declared
// before its button group, which is built inside it.
TFPrnToBmp::TFPrnToBmp(QWidget *parent)
    : TKBXForm(parent), btFind(new QPushButton(this)), Edit1(new QLineEdit(this)),
      rgTypeBox(new QGroupBox(this)),
      rgType(radioGroup(rgTypeBox, {QStringLiteral("Epson 24"), QStringLiteral("Laser")})),
      rgColorsBox(new QGroupBox(this)),
      rgColors(
          radioGroup(rgColorsBox, {QStringLiteral("2 Black&White"), QStringLiteral("16 Colors")})),
      Label1(new QLabel(QStringLiteral("DPI"), this)), seDPI(new TMySpinEdit(this)),
      btOK(new QPushButton(QStringLiteral("OK"), this)),
      btCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      btHelp(new QPushButton(QStringLiteral("Help"), this))
{
    setObjectName(QStringLiteral("FPrnToBmp"));
    btFind->setObjectName(QStringLiteral("btFind"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    rgTypeBox->setObjectName(QStringLiteral("rgType"));
    rgColorsBox->setObjectName(QStringLiteral("rgColors"));
    seDPI->setObjectName(QStringLiteral("seDPI"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btHelp->setObjectName(QStringLiteral("btHelp"));
    // The name can't be typed; it arrives through btFindClick.
    Edit1->setEnabled(false);
    seDPI->SetValue(180);
    btOK->setEnabled(false);
    btOK->setDefault(true);

    auto *file = new QHBoxLayout;
    file->addWidget(btFind);
    file->addWidget(Edit1, 1);
    auto *dpi = new QHBoxLayout;
    dpi->addWidget(Label1);
    dpi->addWidget(seDPI);
    dpi->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    buttons->addWidget(btHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(rgTypeBox);
    layout->addWidget(rgColorsBox);
    layout->addLayout(dpi);
    layout->addLayout(buttons);

    connect(btFind, &QPushButton::clicked, this, &TFPrnToBmp::btFindClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TFPrnToBmp::Edit1Change);
    connect(btOK, &QPushButton::clicked, this, &TFPrnToBmp::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // HelpContext is read at the click, so it may be set after this connection is made.
    connect(btHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });

    FormCreate();
    HelpContext = 977;
}

// The same string carries the file filter into ChooseFile and the chosen name out of it. After a
// cancel Edit1 keeps its earlier name.
void TFPrnToBmp::btFindClick()
{
    QString chosen = QStringLiteral("Epson printer file (*.*)|*.*");
    if (ChooseFile(windowTitle(), chosen, false) && !chosen.isEmpty()) Edit1->setText(chosen);
}

// Runs on every change of the name; an empty one disables OK again. From the first name on, the
// buttons read as the wizard's last step.
void TFPrnToBmp::Edit1Change()
{
    btOK->setEnabled(!Edit1->text().isEmpty());
    btOK->setText(LangText("Dokončit", "Finish"));
    btCancel->setText(LangText("Storno", "Cancel"));
}

// Turns the button ids into the converter's arguments: colour id 0 means 2 colours and 1 means 16,
// type ids 0 and 1 become 1 and 2. The resolution is clamped before the cast, because 65536 would
// otherwise wrap to 0.
void TFPrnToBmp::btOKClick()
{
    const int colours = rgColors->checkedId();
    if (colours == 0 || colours == 1) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            const TPrnToBmpResult result = ConvertPrinterFileToBmp(Edit1->text(),
                colours == 0 ? 2 : 16, uint16_t(std::clamp(seDPI->GetValue(), 0, 65535)),
                uint16_t(rgType->checkedId() + 1));
            // Override cursors stack, so each set needs its own restore; the normal cursor is back
            // before a message box opens.
            QApplication::restoreOverrideCursor();
            if (result == pbWritten)
                QApplication::beep();
            else if (result == pbNoGraphics)
                MyMessageDlg(QString(),
                    LangText("V souboru nebyla nalezena žádná grafika, obrázek BMP nebyl vytvořen.",
                        "No graphics were found in the file; no bitmap was made."),
                    mtWarning, mbOK, 0);
        } catch (const EInOutError &e) {
            QApplication::restoreOverrideCursor();
            MyMessageDlg(QString(), e.FileName + QStringLiteral(": ") + e.Reason, mtError, mbOK, 0);
        }
    }
    // The form closes after a warning or a file error as well, so another attempt means opening
    // the wizard again.
    accept();
}

void ShowPrintToBmp(const QStringList &texts, QWidget *parent)
{
    TFPrnToBmp wizard(parent);
    // value() gives an empty string for a missing index, so a list that is too short leaves
    // captions blank instead of reading past its end.
    const auto text = [&texts](int i) { return texts.value(i); };
    wizard.setWindowTitle(text(0));
    wizard.btFind->setText(text(1));
    wizard.rgTypeBox->setTitle(text(2));
    wizard.rgColors->button(1)->setText(text(3));
    wizard.rgColors->button(0)->setText(text(4));
    wizard.rgColorsBox->setTitle(text(5));
    wizard.rgType->button(1)->setText(text(6));
    wizard.rgType->button(0)->setText(text(7));
    wizard.exec();
}
