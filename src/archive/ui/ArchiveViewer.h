#pragma once
// The archive viewer: one archive file as a table, a row per line and a column per field of its
// definition, searched for a text; its copy procedure (none in the read-only viewer) takes the
// selected row into the event.

#include "archive/DataProvider.h"
#include "common/ui/KBXForms.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;
class ArchiveRowModel;

class TArchiveViewer : public TKBXForm
{
    Q_OBJECT
public:
    // Fills the grid from the archive; a failure shows its message and keeps the rows read
    // until then. `copy` runs on the copy button and on a double click; the caller reads the
    // selection through GetSelectedItems.
    TArchiveViewer(const QString &fileName, std::function<void()> copy,
        const QString &definitionFileName, QWidget *parent = nullptr);
    // Without a copy procedure: the copy button is hidden and a double click does nothing.
    static TArchiveViewer *CreateReadOnly(
        const QString &fileName, const QString &definitionFileName, QWidget *parent = nullptr);
    ~TArchiveViewer() override;

    // An item per field column, named by its heading, with the selected row's value.
    TItemList GetSelectedItems() const;
    int RowCount() const;

    // The search from a data row (counted from 1): the first row holding the text of edFind in
    // a field is selected and becomes the last found row; -1 when none holds it.
    void Search(int fromRow);

    QTableView *StringGrid1;
    QLineEdit *edFind;
    QPushButton *btFind;
    QPushButton *btFindNext;
    QPushButton *btCopyToDb;

    // The data row of the last hit; 0 before any search, -1 after one that found nothing.
    int32_t LastFound = 0;

private:
    void fill();
    void updateButtons();
    void runCopy();

    QString FFileName;
    QString FDefinitionFileName;
    std::function<void()> FCopy;
    ArchiveRowModel *FModel;
};

// The read-only viewer, modal.
void ShowArchiveViewer(const QString &fileName, const QString &definitionFileName);
// Makes the viewer the one the headless archive code shows (ViewArchive).
void InstallArchiveViewerHook();
