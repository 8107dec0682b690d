/*
 * Creates common widgets with their object name already set; the parent passed in owns each one.
 */
#include "common/ui/NamedWidgets.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

QCheckBox *NamedCheckBox(QWidget *parent, const char *name, const QString &caption, bool checked)
{
    auto *box = Named(new QCheckBox(caption, parent), name);
    // Set before the caller can connect to the box, so the starting state triggers no handler.
    box->setChecked(checked);
    return box;
}

QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    return Named(new QPushButton(caption, parent), name);
}

QPushButton *NamedPlainButton(QWidget *parent, const char *name, const QString &caption)
{
    QPushButton *button = NamedButton(parent, name, caption);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press this one.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *NamedEdit(QWidget *parent, const char *name, const QString &text)
{
    return Named(new QLineEdit(text, parent), name);
}

QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text)
{
    return Named(new QLabel(text, parent), name);
}
