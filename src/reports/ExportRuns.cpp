/*
 * Hands the current stage's runs to an export's callback, class by class, each as one filled
 * TExportRun. WalkExportRuns takes the order from sorted text lines, finds the records by the
 * competitor id in each line, and ranks each class with its own TPlaceRanker. Two helpers split a
 * name at its first space.
 */
#include "reports/ExportRuns.h"

#include "common/Gauge.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "reports/ListBuilder.h"
#include "reports/ListRecords.h"
#include "reports/PlaceCalc.h"

#include <algorithm>

namespace {

// The lines begin with two columns of this width, class and result key, followed by the id in five
// characters.
constexpr int KeyWidth = 10;

} // namespace

void WalkExportRuns(const QStringList &classes, const QString &gaugeText,
    const std::function<void(const TExportRun &)> &visit, const std::function<void()> &classEnd)
{
    const int stage = CurrentStage;
    const int persons = RecordCount(rkPerson);
    GaugeStart(gaugeText, 2 * persons);
    int counter = 0;
    QStringList sorted;
    CollectRunLines(2, 1, 1, 0, sorted, stage, counter, &classes);
    TListRecords records;
    int visited = 0;
    records.LoadPersons(visited);
    records.LoadRuns(stage, stage, visited);

    // The gauge moves by whole classes: 250 persons in 4 classes give steps of 62. The lower bound
    // of 1 avoids a division by zero for an empty class list.
    const int step = persons / std::max<int>(1, int(classes.size()));
    for (const QString &cls : classes) {
        counter += step;
        GaugeStep(counter);
        const QStringList lines = ExtractClassLines(sorted, cls, KeyWidth);
        int position = 0;
        TPlaceRanker ranker;
        bool any = false;
        for (const QString &line : lines) {
            // Counted before the skip below, so a line without a run still uses up a position.
            ++position;
            const int id = line.mid(2 * KeyWidth, 5).trimmed().toInt();
            const TRunRecord *run = records.Run(stage, id);
            if (run == nullptr || run->StageNo != stage) continue;
            TExportRun e;
            e.Run = *run;
            if (const TPersonRecord *person = records.Person(id))
                e.Person = *person;
            else
                InitPersonBuffer(e.Person);
            if (const TClassRecord *c = records.Class(run->Id_Categ))
                e.Class = *c;
            else
                InitClassBuffer(e.Class);
            const TCourseRecord *course
                = e.Class.Course[stage] > 0 ? records.Course(e.Class.Course[stage]) : nullptr;
            if (course != nullptr)
                e.Course = *course;
            else
                InitCourseBuffer(e.Course);
            if (const TClubRecord *club = records.Club(e.Person.Id_Club)) {
                e.Club = *club;
                e.ClubFound = true;
            } else {
                InitClubBuffer(e.Club);
            }
            e.FirstOfClass = !any;
            e.Position = position;
            // The ranker has to get the visited runs in line order, also those that take no place.
            e.PlaceText = PlaceNumberText(
                ranker.Next(line.mid(KeyWidth, KeyWidth), RunTakesPlace(e.Run, false)));
            any = true;
            visit(e);
        }
        if (any && classEnd) classEnd();
    }
    GaugeStop();
}

QString NameBeforeFirstSpace(const QString &name)
{
    const qsizetype at = name.indexOf(QLatin1Char(' '));
    return at < 0 ? QString() : name.left(at);
}

// Only the first space divides: "A B C" gives "A" before it and "B C" after it.
QString NameAfterFirstSpace(const QString &name)
{
    const qsizetype at = name.indexOf(QLatin1Char(' '));
    return at < 0 ? name : name.mid(at + 1);
}
