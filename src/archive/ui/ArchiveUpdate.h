#pragma once
// The archive update dialogs: the club or person archive file and format of the settings, a
// choice of another file, the way to the format settings, the viewer, and the merge that brings
// the file up to date from the open event (the previous file stays as "<file>.bak"). A merge
// that fails shows its error; the file is then as it was.

#include "archive/ArchiveU.h"
#include "common/ui/KBXForms.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What both dialogs share; the settings they show are those of their archive type.
class TArchiveUpdateDialog : public TKBXForm
{
    Q_OBJECT
public:
    QLabel *lbArchive;
    QLineEdit *edArchive;
    QLabel *lbFormat;
    QLineEdit *edFormat;
    QPushButton *btSelectArchiveFormat;
    QPushButton *btUpdate;
    QPushButton *btViewArchive;

protected:
    TArchiveUpdateDialog(TArchiveType type, const char *fileButtonName, QWidget *parent);
    // The edits from the settings.
    void refresh();
    virtual void runUpdate(const QString &fileName) = 0;
    QString &fileSetting() const;

    QPushButton *FFileButton;
    QGridLayout *FLayout;

private Q_SLOTS:
    void edArchiveChange();
    void selectArchiveFile();
    void btSelectArchiveFormatClick();
    void btUpdateClick();
    void btViewArchiveClick();

private:
    // Whether the archive box names an existing file.
    bool archiveExists() const;

    TArchiveType FType;
};

class TClubArchiveUpdateF : public TArchiveUpdateDialog
{
    Q_OBJECT
public:
    explicit TClubArchiveUpdateF(QWidget *parent = nullptr);

    QPushButton *btSelectArchiveFile;

private:
    void runUpdate(const QString &fileName) override;
};

class TPersonArchiveUpdateForm : public TArchiveUpdateDialog
{
    Q_OBJECT
public:
    explicit TPersonArchiveUpdateForm(QWidget *parent = nullptr);

    // The merge mode: bit 1 by e-card (else by club and national code), bit 2 rented cards too.
    int Mode() const;

    QPushButton *btSelectArchive;
    QButtonGroup *rgSearchType;
    QCheckBox *chbIncludeRentedCards;

private:
    void runUpdate(const QString &fileName) override;
};

// Both modal.
void ShowClubArchiveUpdate();
void ShowPersonArchiveUpdate();
