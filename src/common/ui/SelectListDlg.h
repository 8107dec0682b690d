#pragma once
// The window of the list pick (common/Pickers.h): the lines in a fixed-pitch font so that
// columns line up, OK or a double click to confirm.

#include "common/Pickers.h"
#include "common/ui/KBXForms.h"

class QListWidget;
class QPushButton;

class TFSelectListDlg : public TKBXForm
{
    Q_OBJECT
public:
    TFSelectListDlg(
        const QString &caption, const QStringList &lines, int selected, QWidget *parent = nullptr);

    // The line selected, -1 when none.
    int SelectedIndex() const;
    QListWidget *ListBox() const { return FListBox; }
    QPushButton *OkButton() const { return FOkButton; }

private:
    QListWidget *FListBox;
    QPushButton *FOkButton;
};

class TQtListPicker : public TListPickerUi
{
public:
    int PickListLine(const QString &caption, const QStringList &lines, int selected) override;
};

// Installs the window for the rest of the run; called once by main().
void InstallListPicker();
