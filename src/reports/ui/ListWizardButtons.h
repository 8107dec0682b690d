#pragma once
// The buttons under the list wizards.

#include "common/SubLan.h"
#include "common/ui/KBXForms.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

// OK (its caption set by the wizard), Cancel and Help: OK accepts, Cancel rejects, Help opens
// the form's help topic.
inline QDialogButtonBox *AddListWizardButtons(
    TKBXForm *form, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help)
{
    auto *buttons = new QDialogButtonBox(form);
    ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    cancel = buttons->addButton(LangText("Storno", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    help = buttons->addButton(LangText("Nápověda", "Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btHelp"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, form, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, form, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, form, [form] {
        bool callHelp = false;
        form->FormHelp(0, form->HelpContext, callHelp);
    });
    return buttons;
}
