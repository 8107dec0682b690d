/*
 * Edits a pair of coordinates as text in a modal window. The validators and the state of the OK
 * button keep incomplete numbers from being accepted, and the texts go back to the caller only
 * after OK, without any conversion to numbers.
 */
#include "data/ui/UTMForm.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TUTMForm::TUTMForm(const QString &easting, const QString &northing, QWidget *parent)
    : TKBXForm(parent), edX(new QLineEdit(easting, this)), edY(new QLineEdit(northing, this))
{
    setObjectName(QStringLiteral("UTMForm"));
    setWindowTitle(LangText("Vlastnosti UTM", "UTM properties"));

    // Metres, so that a slip of the keyboard cannot turn a coordinate into 0.
    const QRegularExpression number(QStringLiteral("-?[0-9]{1,9}(\\.[0-9]*)?"));
    // The validator matches the whole text: "-500123.5" passes, while an empty field or a lone "-"
    // is incomplete and ten digits before the point are refused.
    for (QLineEdit *edit : {edX, edY})
        edit->setValidator(new QRegularExpressionValidator(number, edit));
    edX->setObjectName(QStringLiteral("edX"));
    edY->setObjectName(QStringLiteral("edY"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("UTM x"), edX);
    form->addRow(QStringLiteral("UTM y"), edY);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    const auto checkInput
        = [this, ok] { ok->setEnabled(edX->hasAcceptableInput() && edY->hasAcceptableInput()); };
    connect(edX, &QLineEdit::textChanged, this, checkInput);
    connect(edY, &QLineEdit::textChanged, this, checkInput);
    // The starting texts were set before the signals were connected, so the first state of OK has
    // to be worked out here.
    checkInput();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    RememberPosition = true;
    FormCreate();
}

bool TQtUTMForm::ShowUTMForm(QString &easting, QString &northing)
{
    TUTMForm dialog(easting, northing, DialogParent());
    // After Cancel both arguments keep the values they came with.
    if (dialog.exec() != QDialog::Accepted) return false;
    easting = dialog.edX->text();
    northing = dialog.edY->text();
    return true;
}

void InstallUTMForm()
{
    // Static, because the pointer handed over is used after this function has returned.
    static TQtUTMForm form;
    SetUTMFormUi(&form);
}
