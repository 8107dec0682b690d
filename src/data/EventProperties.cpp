#include "data/EventProperties.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/Times.h"

#include <QtCore/QList>
#include <algorithm>

bool ApplyStageCount(int entered)
{
    const int count = std::clamp(entered, 1, MaxStages);
    const int old = EventSettingsBuf.StageCount;
    if (count == old) return false;
    EventSettingsBuf.StageCount = int16_t(count);
    DataChanged = true;
    // Own-file events need the runs as much as table events: without them the new stages
    // would have no competitors at all.
    if (count > old) CreateNewStageRuns(std::max(old, 1), count);
    return true;
}

int CreateNewStageRuns(int oldCount, int newCount)
{
    if (newCount <= oldCount) return 0;
    QList<int32_t> runs;
    WalkStageRuns(1, [&runs] {
        if (RunBuf.Id_Team == 0) runs.append(RunBuf.Header.Id);
        return false;
    });
    int made = 0;
    GaugeStart(LangText("Vytvářím běhy nových etap ...", "Creating runs of new stages ..."),
        int(runs.size()) * (newCount - oldCount));
    int done = 0;
    for (int stage = oldCount + 1; stage <= newCount; ++stage) {
        for (int32_t id : runs) {
            GaugeStep(++done);
            if (!ReadRecordById(rkRun, id)) continue;
            const int competitor = RunBuf.Id_Comp;
            if (FindRun(stage, 0, 0, competitor)) continue;
            if (!ReadRecordById(rkRun, id)) continue;
            RunBuf.StageNo = uint16_t(stage);
            RunBuf.StartTime = NoTime;
            RunBuf.FinishTime = NoTime;
            RunBuf.RunTime = NoTime;
            RunBuf.PunchesNo = 0;
            RunBuf.Points = 0;
            RunBuf.TotalPoints = 0;
            RunBuf.Mistakes = 0;
            RunBuf.TotalMistakes = 0;
            RunBuf.Id_Line = 0;
            // The places, total, start number and position belong to stage 1: the new stage has
            // neither ranked nor drawn the run yet.
            RunBuf.TotalTime = NoTotalTime;
            RunBuf.Place = 32000;
            RunBuf.TotalPlace = 32000;
            RunBuf.StartNo.clear();
            RunBuf.NoInClass = 0;
            if (!AppendCurrentRecord(rkRun)) break;
            ++made;
        }
    }
    GaugeStop();
    return made;
}
