#pragma once
// The window of the record picker (data/Pickers.h): the event's controls, courses, classes or
// clubs of RecordPickerLines, the first preselected; OK or a double click picks.

#include "common/ui/KBXForms.h"
#include "data/Pickers.h"

class QListWidget;

class TF_Seznam : public TKBXForm
{
    Q_OBJECT
public:
    TF_Seznam(const QString &caption, TRecordKind kind, QWidget *parent = nullptr);

    // The position of the selected line and its record's id; false when no line is selected.
    bool Selected(int32_t &position, int32_t &id) const;
    QListWidget *ListBox() const { return ListBox1; }
    // Clubs fill four columns, the other kinds one.
    int Columns() const { return FColumns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();

    QListWidget *ListBox1;
    QList<TPickerLine> FLines;
    int FColumns = 1;
};

class TQtRecordPicker : public TRecordPickerUi
{
public:
    bool PickRecord(
        const QString &caption, TRecordKind kind, int32_t &position, int32_t &id) override;
};

// Installs the window for the rest of the run; called once by main().
void InstallRecordPicker();
