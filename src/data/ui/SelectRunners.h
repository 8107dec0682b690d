#pragma once
// The window of the runner pick (RunSelectRunnersDialog, data/Pickers.h), and the class box
// that it and the analysis windows share.

#include "common/ui/KBXForms.h"
#include "data/Pickers.h"

class QComboBox;
class QListWidget;

// Fills the box with the classes of the current stage and selects the one of that name, or
// the first; with no class it stays empty.
void FillClassCombo(QComboBox *combo, const QString &className);

class TFSelectRunners : public TKBXForm
{
    Q_OBJECT
public:
    TFSelectRunners(
        const QString &className, bool classChoice, bool several, QWidget *parent = nullptr);

    // The lines selected, in list order.
    QStringList SelectedLines() const;
    QComboBox *ClassBox() const { return cbClass; }
    QListWidget *ListBox() const { return ListBox1; }

private:
    void cbClassChange();
    void fillList(const QString &className);

    QComboBox *cbClass;
    QListWidget *ListBox1;
    bool FSeveral;
};

class TQtRunnerPicker : public TRunnerPickerUi
{
public:
    bool SelectRunners(
        const QString &className, bool classChoice, bool several, QStringList &chosen) override;
};

// Installs the window for the rest of the run; called once by main().
void InstallRunnerPicker();
