/*
 * Asks how the print window is to be set and gives the answer as a TPrintWindowChoice. The radio
 * buttons carry the enum's values as ids, so the checked id passes unchanged through done() and
 * exec() to AskPrintWindow. The fields start from EventSettingsBuf.PrintWindowRect and are enabled
 * only while the typed size is chosen. btOKClick writes the rectangle back only for that choice
 * and only after its checks pass; the other two answers leave it as it was.
 */
#include "maps/ui/PrintWindow.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/EventSettings.h"
#include "maps/MapPrint.h"
#include "platform/Real48.h"

#include <QtGui/QDoubleValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The one number format of the four fields; btOKClick reads the texts back with StrToReal.
QString millimetres(double value)
{
    return RealToStrF(0, 2, value);
}

} // namespace

TPrintWindow::TPrintWindow(QWidget *parent)
    : TKBXForm(parent), rgSize(new QGroupBox(this)), rgSizeButtons(new QButtonGroup(this)),
      lbTop(new QLabel(this)), edTop(new QLineEdit(this)), lbLeft(new QLabel(this)),
      edLeft(new QLineEdit(this)), lbHeight(new QLabel(this)), edHeight(new QLineEdit(this)),
      lbWidth(new QLabel(this)), edWidth(new QLineEdit(this)), lbHint(new QLabel(this)),
      btOK(new QPushButton(QStringLiteral("OK"), this)),
      btCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("PrintWindow"));
    rgSize->setObjectName(QStringLiteral("rgSize"));
    edTop->setObjectName(QStringLiteral("edTop"));
    edLeft->setObjectName(QStringLiteral("edLeft"));
    edHeight->setObjectName(QStringLiteral("edHeight"));
    edWidth->setObjectName(QStringLiteral("edWidth"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOK->setDefault(true);

    // The paper size is needed only for the text of the second item.
    double paperWidth = 0;
    double paperHeight = 0;
    GetpPrinterSizeMM(paperWidth, paperHeight);

    setWindowTitle(LangText("Tiskové okno", "Print window"));
    rgSize->setTitle(LangText("Rozměr tiskového okno", "Size of print window"));
    const QStringList items = {LangText("80% okna", "80% of window"),
        LangText("100% papíru tiskárny", "100% of print paper") + QStringLiteral("  [")
            + RealToStrF(5, 2, paperWidth) + QStringLiteral(", ") + RealToStrF(5, 2, paperHeight)
            + QLatin1Char(']'),
        LangText("Velikost v mm", "Size in mm")};
    auto *radios = new QVBoxLayout(rgSize);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), rgSize);
        button->setObjectName(QStringLiteral("rbSize%1").arg(i + 1));
        // Ids start at 1 because 0 is pwCancelled, which is also the result of QDialog::reject.
        rgSizeButtons->addButton(button, i + 1);
        radios->addWidget(button);
    }
    rgSizeButtons->button(pwWindow)->setChecked(true);

    lbTop->setText(LangText("Horní okraj", "Top margin"));
    lbLeft->setText(LangText("Levý okraj", "Left margin"));
    lbHeight->setText(LangText("Výška", "Height"));
    lbWidth->setText(LangText("Šířka", "Width"));
    lbHint->setText(
        LangText("Použij shift pro posun tiskového okna", "Use shift to move print window"));

    // The rectangle is kept as edges with the top above the bottom, while the dialog shows sizes:
    // top 200 and bottom 50 give a height of 150.
    const TRealRect &window = EventSettingsBuf.PrintWindowRect;
    edTop->setText(millimetres(window.Top));
    edLeft->setText(millimetres(window.Left));
    edHeight->setText(millimetres(window.Top - window.Bottom));
    edWidth->setText(millimetres(window.Right - window.Left));

    auto *fields = new QGridLayout;
    const QList<std::pair<QLabel *, QLineEdit *>> rows
        = {{lbTop, edTop}, {lbLeft, edLeft}, {lbHeight, edHeight}, {lbWidth, edWidth}};
    for (int row = 0; row < rows.size(); ++row) {
        // The C locale fixes the decimal point whatever the system's language, and group
        // separators are refused, so "1,000" can't be entered. The validator sets no range:
        // negative margins pass, and sizes of 0 or less have to be caught in btOKClick.
        auto *validator = new QDoubleValidator(rows.at(row).second);
        QLocale plain = QLocale::c();
        plain.setNumberOptions(QLocale::RejectGroupSeparator);
        validator->setLocale(plain);
        validator->setNotation(QDoubleValidator::StandardNotation);
        rows.at(row).second->setValidator(validator);
        auto *mm = new QLabel(QStringLiteral("[mm]"), this);
        mmLabels << mm;
        fields->addWidget(rows.at(row).first, row, 0);
        fields->addWidget(rows.at(row).second, row, 1);
        fields->addWidget(mm, row, 2);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgSize);
    layout->addLayout(fields);
    layout->addWidget(lbHint);
    layout->addLayout(buttons);

    // idClicked comes only from the user's clicks, not from setChecked, so the constructor calls
    // rgSizeClick itself to set the first enabled state.
    connect(rgSizeButtons, &QButtonGroup::idClicked, this, [this] { rgSizeClick(); });
    connect(btOK, &QPushButton::clicked, this, &TPrintWindow::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    rgSizeClick();
    FormCreate();
}

// checkedId is -1 when no button is checked; that and every other id outside 1 to 3 count as
// pwWindow.
TPrintWindowChoice TPrintWindow::Choice() const
{
    const int id = rgSizeButtons->checkedId();
    return id >= pwWindow && id <= pwSizeInMM ? TPrintWindowChoice(id) : pwWindow;
}

// Enables the labels, the fields and their units together, according to the checked item.
void TPrintWindow::rgSizeClick()
{
    const bool typed = Choice() == pwSizeInMM;
    for (QWidget *w : std::initializer_list<QWidget *> {
             lbTop, edTop, lbLeft, edLeft, lbHeight, edHeight, lbWidth, edWidth})
        w->setEnabled(typed);
    for (QLabel *mm : std::as_const(mmLabels))
        mm->setEnabled(typed);
}

// Checks and stores the typed rectangle, then closes with the choice as the dialog's result. A
// refused input returns early, so the dialog stays open and the stored rectangle is untouched.
void TPrintWindow::btOKClick()
{
    if (Choice() == pwSizeInMM) {
        const double top = StrToReal(edTop->text());
        const double left = StrToReal(edLeft->text());
        const double height = StrToReal(edHeight->text());
        const double width = StrToReal(edWidth->text());
        // The window keeps its top above its bottom: a size not above 0 would turn it inside
        // out and every print of it would come out blank.
        if (!(height > 0 && width > 0)) {
            // The focus goes to the height when that is the bad one, otherwise to the width; with
            // both at 0 the height comes first.
            MyMessageDlg(QString(),
                LangText("Výška i šířka tiskového okna musí být větší než 0.",
                    "The height and the width of the print window must be above 0."),
                mtError, mbOK, 0);
            (height > 0 ? edWidth : edHeight)->setFocus();
            return;
        }
        // Back from sizes to edges: top 200 with height 150 gives bottom 50, left 10 with width
        // 100 gives right 110. These sums are checked below too, since they are what gets stored.
        const double bottom = top - height;
        const double right = left + width;
        if (!(PrintWindowFitsMapSheet(width, height) && FitsReal48(top) && FitsReal48(left)
                && FitsReal48(bottom) && FitsReal48(right))) {
            SayPrintWindowTooLarge();
            return;
        }
        TRealRect &window = EventSettingsBuf.PrintWindowRect;
        window.Left = left;
        window.Top = top;
        window.Bottom = bottom;
        window.Right = right;
    }
    // The result is the choice itself, so a confirmed dialog may end with 2 or 3 and must not be
    // compared with QDialog::Accepted, which is 1.
    done(Choice());
}

// Cancelling ends exec() with 0, which falls outside the range and becomes pwCancelled.
TPrintWindowChoice AskPrintWindow(QWidget *parent)
{
    TPrintWindow dialog(parent);
    const int result = dialog.exec();
    return result >= pwWindow && result <= pwSizeInMM ? TPrintWindowChoice(result) : pwCancelled;
}
