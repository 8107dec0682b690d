#pragma once
// The headless side of the line properties dialog: the runner text of a line object (a
// competitor id, or a team id and relay leg as "11-2"), the name it stands for, and storing the
// dialog's choice: the style fields into the record and the route link moved from the old
// runner's run to the new one's. The record itself is the caller's to write.

#include <QtCore/QString>

struct TLineRecord;

// The record's runner: RunnerId, followed by "-" and RunnerLeg when the leg is above 0.
QString LineRunnerText(const TLineRecord &rec);
// Only "n" or "n-n": anything else would end up in the export's file name.
bool IsRunnerText(const QString &text);
// The name of the competitor the text names in the current stage: a competitor id, or the
// runner of that team's leg. Empty when there is none.
QString RunnerNameOfText(const QString &text);
// The text for the run chosen in the runner pick: the competitor id, or team id "-" leg for a
// relay run. Empty when nothing was chosen.
QString ChosenRunnerText();

// What the dialog edits, in the units shown.
struct TLinePropertiesValues
{
    int LineStyle = 0; // 0..3
    int AreaStyle = 3; // 1..3
    bool Draw = true;
    double HatchAngle = 0; // degrees
    double HatchSpacing = 1; // mm
    double PenNumber = 0;
    double Dash = 1; // mm
    double Gap = 1; // mm
    QString RunnerText;
};
TLinePropertiesValues LinePropertiesOf(const TLineRecord &rec);
// The values into the record (dash and gap as tenths of a millimetre, rounded), its runner
// from the text, and the line's id moved from the run of `oldRunnerText` to the run of the new
// text in the current stage. A runner that has no run is reported; the style counts all the
// same.
void StoreLineProperties(
    TLineRecord &rec, const TLinePropertiesValues &values, const QString &oldRunnerText);
