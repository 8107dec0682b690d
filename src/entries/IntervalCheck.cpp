#include "entries/IntervalCheck.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "data/Times.h"
#include "entries/ClassEdit.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <memory>

namespace {

struct TIntervalClass
{
    QString Name;
    int64_t First = 0; // hundredths of a second
    int64_t Interval = 0;
    int64_t Last = 0;
    int Control = 0;
};

constexpr int64_t MinuteHundredths = 6000;

bool startsAt(const TIntervalClass &cls, int64_t minute)
{
    if (minute > cls.Last || minute < cls.First) return false;
    if (cls.Interval == 0) return minute == cls.First;
    // Whole hundredths, so an interval of 20 s lands on its minutes exactly.
    const int64_t interval = qAbs(cls.Interval);
    const int64_t rest = (minute - cls.First) % interval;
    return double(rest) / double(interval) < 0.02;
}

} // namespace

QStringList StartIntervalCheckLines()
{
    const int classCount = RecordCount(rkClass);
    GaugeStart(LangText("kontroluji intervaly", "intervals checking"), 2 * classCount);
    const int stage = IsValidStage(CurrentStage) ? CurrentStage : 1;
    QList<TIntervalClass> classes;
    int64_t latest = 0;
    for (int n = 1; n <= classCount; ++n) {
        GaugeStep(n);
        std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(n));
        if (!cls || !IsWordBitSet(cls->Rec.StageSet, stage)) continue;
        TIntervalClass item;
        item.Name = cls->Rec.Name;
        item.First = MinSecToHundredths(cls->Rec.FirstStart[stage]);
        item.Interval = MinSecToHundredths(cls->Rec.StartInterval[stage]);
        item.Last = cls->Rec.EntryCount != 0
            ? MinSecToHundredths(ClassLastStart(
                cls->Rec.FirstStart[stage], cls->Rec.StartInterval[stage], cls->Rec.EntryCount))
            : item.First;
        item.Control = cls->Rec.Course[stage] > 0 ? cls->NthControlCode(stage, 1) : 0;
        latest = qMax(latest, item.Last);
        if (item.Control > 0) classes.append(item);
    }

    QStringList lines;
    bool clash = false;
    const int64_t lastMinute = Round(double(latest) / MinuteHundredths);
    const QString text = LangText("čas: %s ; kategorie %s používá kontrolu %s spolu s kategorií %s",
        "time: %s ; class %s uses control %s together with class %s");
    for (int64_t t = 0; t <= lastMinute; ++t) {
        if (latest > 0)
            GaugeStep(classCount
                + int(Round(double(classCount) * double(t * MinuteHundredths) / double(latest))));
        QHash<int, int> holder; // control code -> class index
        for (int i = 0; i < classes.size(); ++i) {
            const TIntervalClass &cls = classes.at(i);
            if (!startsAt(cls, t * MinuteHundredths)) continue;
            const auto held = holder.constFind(cls.Control);
            if (held == holder.constEnd()) {
                holder.insert(cls.Control, i);
                continue;
            }
            if (lines.size() < MaxIntervalClashLines) {
                lines.append(FormatS(text,
                    {PadLeft(QString::number(t), 3), PadRight(cls.Name, 10),
                        PadLeft(QString::number(cls.Control), 3), classes.at(*held).Name}));
            }
            clash = true;
        }
    }
    GaugeStep(2 * classCount);
    if (!clash) lines.append(LangText("Vše v pořádku", "All right"));
    GaugeStop();
    return lines;
}
