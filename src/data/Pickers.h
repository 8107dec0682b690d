#pragma once
// The pickers that read the event: a list of the event's controls, courses, classes or clubs
// from which the user picks one, and the pick of runners of a class. The windows are installed
// by the ui; headless code calls PickRecord and reads the selection variables afterwards, or
// RunSelectRunnersDialog and reads AnalysisRunnerList (data/RunnerList.h). Without a window
// every pick is a cancel.

#include "data/Def_Zav.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// What the last pick of each kind chose. Positions count the listed records in key order.
extern int32_t SelControlId; // 0 after a cancel
extern int32_t SelCourseIndex; // both 0 after a cancel
extern int32_t SelCourseId;
extern int32_t SelClassIndex; // 0 after a cancel, the id stays
extern int32_t SelClassId;
extern int32_t SelClubIndex; // 0 after a cancel, the id stays
extern int32_t SelClubId;
// The group number entered last; -1 after a cancelled question.
extern int32_t SelGroup;
// What the sheet, card and map printouts were last asked for: the team or competitor number in
// the class (-1 for a course), the leg, the map part (0 all parts) and the variant.
extern int32_t SelOrderInClass;
extern int32_t SelLeg;
extern int32_t SelPart;
extern int32_t SelVariant;

// The window behind PickRecord: shows the records of the kind under the caption and answers
// true with the picked record's position and id.
class TRecordPickerUi
{
public:
    virtual ~TRecordPickerUi() = default;
    virtual bool PickRecord(
        const QString &caption, TRecordKind kind, int32_t &position, int32_t &id)
        = 0;
};
// Not owned; nullptr removes it.
void SetRecordPickerUi(TRecordPickerUi *ui);

// Kinds 2, 3, 4 and 11. True when a record was picked; it is then in its kind's buffer too.
bool PickRecord(const QString &caption, TRecordKind kind);

// One line of the record picker and the record it stands for.
struct TPickerLine
{
    QString Text;
    int32_t Id = 0;
};
// The lines PickRecord shows, in key order: for controls the numbers of the points of the
// current stage, for courses the names of the current stage's courses, for classes the names
// of the classes that run in the current stage, for clubs every club by its name, or its
// short name when it has none. Deleted records are left out.
QList<TPickerLine> RecordPickerLines(TRecordKind kind);

// The window of the runner pick: classes of the current stage over the runs of the chosen
// class (rebuilt by FillClassRunnerList); true on OK with the lines chosen, in list order.
class TRunnerPickerUi
{
public:
    virtual ~TRunnerPickerUi() = default;
    virtual bool SelectRunners(
        const QString &className, bool classChoice, bool several, QStringList &chosen)
        = 0;
};
// Not owned; nullptr removes it.
void SetRunnerPickerUi(TRunnerPickerUi *ui);

// Shows the runs of the class (`classChoice`: another class may be chosen). With `several`
// several runs may be picked, and only runs with a result are listed. On OK the picked lines
// replace AnalysisRunnerList and the answer is true; on cancel the list stays as the window
// last built it.
bool RunSelectRunnersDialog(const QString &className, bool classChoice, bool several);

// The selection variables as at program start.
void ResetPickerSelection();
