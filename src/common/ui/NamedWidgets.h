#pragma once
// The tests find a window's widgets by object name, not by place in a layout, so every child a
// window makes is named where it is made.

#include <QtCore/QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

template<class W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *NamedCheckBox(
    QWidget *parent, const char *name, const QString &caption = QString(), bool checked = false);
QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption = QString());
// A button that Enter pressed in another field of its dialog does not press.
QPushButton *NamedPlainButton(
    QWidget *parent, const char *name, const QString &caption = QString());
QLineEdit *NamedEdit(QWidget *parent, const char *name, const QString &text = QString());
QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text = QString());
