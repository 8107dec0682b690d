#pragma once
// The archive definition editor: a frame on the import page of the event-administration
// options where the user picks an archive type and a format, lays out its fields and saves the
// definition file into the Formats folder, or makes the format the default of its type.
//
// The frame keeps the definition it edits until it is destroyed, so a Save after the focus has
// been elsewhere still has it. Nothing is written while a check fails (no name, an invalid
// name, an entered delimiter left empty or the capital X), and an error of a file shows an
// error box.

#include "archive/ArchiveDefinition.h"
#include "archive/ArchiveU.h"

#include <QtWidgets/QFrame>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class TMySpinEdit;

class TArchiveDefinitionControl : public QFrame
{
    Q_OBJECT
public:
    explicit TArchiveDefinitionControl(QWidget *parent = nullptr);
    ~TArchiveDefinitionControl() override;

    // Sets the texts and shows the default person format; does its work once per frame.
    void Initialize();

    // The definition as last loaded or saved.
    const ArchiveDefinition &Definition() const { return FDefinition; }

    QButtonGroup *rgArchiveType;
    QLabel *lbAvailableFormats;
    QComboBox *cbFormats;
    QPushButton *btSave;
    QPushButton *btSetAsDefault;
    QGroupBox *gbAttributes;
    QButtonGroup *rgFormat;
    QGroupBox *gbDelimiter; // holds rgDelimiter
    QButtonGroup *rgDelimiter;
    QLineEdit *edDelimitor;
    QCheckBox *chbHeader;
    QLabel *lbNoEntry;
    QLineEdit *edNoEntry;
    QGroupBox *gbFields;
    QListWidget *lbxAvailableFields;
    QPushButton *btAdd;
    QPushButton *btRemove;
    QPushButton *btRemoveAll;
    QTreeWidget *lvSelected;
    QPushButton *btUp;
    QPushButton *btDown;
    QLabel *lbWidth;
    TMySpinEdit *seWidth;
    QLabel *lbStart;
    QLineEdit *edStart;

private Q_SLOTS:
    void rgArchiveTypeClick();
    void cbFormatsChange();
    void rgFormatClick();
    void rgDelimiterClick();
    void btSaveClick();
    void btSetAsDefaultClick();
    void btAddClick();
    void btRemoveClick();
    void btRemoveAllClick();
    void btUpClick();
    void btDownClick();
    void lbxAvailableFieldsClick();
    void lbxAvailableFieldsDblClick();
    void lvSelectedSelectItem();
    void lvSelectedDblClick();
    void seWidthChange();

private:
    void setTexts();
    void fillFormats();
    void fillAvailableFields();
    // False (after an error box) when the file could not be loaded; the old definition stays.
    bool loadDefinition(const QString &fileName);
    // The definition file of the name shown, when it exists; empty otherwise.
    QString existingDefinitionFile() const;
    void updateVisibility();
    void showSelectedField();
    void selectRow(int row);
    void addRow(int at, const QString &name, int width);
    QString rowName(int row) const;
    int rowWidth(int row) const;
    void setRowWidth(int row, const QString &width);
    void save();
    // The selected row changes places with the one `step` rows away, when there is one.
    void moveSelectedRow(int step);
    // The format name typed; empty after an error box when there is none.
    QString typedFormatName();

    ArchiveDefinition FDefinition;
    bool FWidthGuard = false; // off while the frame itself sets the width box
    TArchiveType FArchiveType = atPerson;
    bool FInitialized = false;
    bool FSelectGuard = false; // off while the frame itself changes the selection
};
