/*
 * Builds the notice in code, lets the base form set its font and texts, runs it modally and hands
 * back only the state of the check box.
 */
#include "common/ui/InformDlg.h"

#include "common/ui/MessageBoxes.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

TFInformDlg::TFInformDlg(const QString &message, QWidget *parent)
    : TKBXForm(parent), FMemo(new QTextEdit(this)), FCheckBox(new QCheckBox(this))
{
    setObjectName(QStringLiteral("FInformDlg"));
    setWindowTitle(DesignText("Upozornění", "Notice"));
    resize(360, 200);

    FMemo->setReadOnly(true);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setPlainText(message);
    // Alignment is merged into paragraphs that already exist, so this has to follow setPlainText.
    QTextCursor cursor(FMemo->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
    FMemo->setFocusPolicy(Qt::NoFocus);

    FCheckBox->setText(DesignText("Příště neozbrazovat", "Do not show next time"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FMemo, 1);
    layout->addWidget(FCheckBox);
    layout->addWidget(buttons);

    // FormCreate comes last because the translation reaches only controls that already exist. The
    // memo is of no type that translateWidget handles, so the message stays as passed.
    TranslateTexts = true;
    FormCreate();
}

bool TFInformDlg::DontShowAgain() const
{
    return FCheckBox->isChecked();
}

bool ExecuteInformDlg(const QString &message)
{
    TFInformDlg dialog(message, DialogParent());
    BringToFront(&dialog);
    dialog.exec();
    // The result of exec is not used: a notice left with Escape while the box is ticked counts as
    // silenced too.
    return dialog.DontShowAgain();
}
