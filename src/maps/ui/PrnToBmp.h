#pragma once
// The wizard that turns a printer file into a bitmap beside it.

#include "common/ui/KBXForms.h"

#include <QtCore/QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMySpinEdit;

class TFPrnToBmp : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFPrnToBmp(QWidget *parent = nullptr);

    QPushButton *btFind;
    QLineEdit *Edit1;
    QGroupBox *rgTypeBox;
    QButtonGroup *rgType;
    QGroupBox *rgColorsBox;
    QButtonGroup *rgColors;
    QLabel *Label1;
    TMySpinEdit *seDPI;
    QPushButton *btOK;
    QPushButton *btCancel;
    QPushButton *btHelp;

    void btFindClick();
    void Edit1Change();
    void btOKClick();
};

// The wizard, modal, with its eight texts in this order: caption, find button, type group,
// second and first colours item, colours group, second and first type item.
void ShowPrintToBmp(const QStringList &texts, QWidget *parent = nullptr);
