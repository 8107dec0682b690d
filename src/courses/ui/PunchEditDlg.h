#pragma once
// The "Edit punches" window: browses, saves and deletes the named pin-punch patterns of
// PUNCHES.DAT. The logic is TPunchEditor (courses/PunchPattern.h); the window maps its pattern
// to a name edit and 5 x 5 check boxes, top row first, each row from the left.

#include "common/ui/KBXForms.h"
#include "courses/PunchPattern.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TPunchEditDlg : public TKBXForm
{
    Q_OBJECT
public:
    explicit TPunchEditDlg(QWidget *parent = nullptr);
    ~TPunchEditDlg() override;

    // False when PUNCHES.DAT could not be opened (the user was told).
    bool FileOpen() const { return Editor.File().IsOpen(); }

    void ShowPattern(const TPunchPattern &pattern);
    TPunchPattern ReadPattern() const;
    void UpdateButtons();

    void btNextClick();
    void btPreviousClick();
    void btSaveClick();
    void btDeleteClick();

    std::array<QCheckBox *, TPunchPattern::PinCount> CheckBox {}; // CheckBox1..CheckBox25
    QLineEdit *Edit1;
    QPushButton *btSave;
    QPushButton *btDelete;
    QPushButton *btPrevious;
    QPushButton *btNext;
    QPushButton *CancelBtn;
    TPunchEditor Editor;
};

// The main window's command: the editor, modal, over the other windows.
void ShowPunchEditor(QWidget *parent);
