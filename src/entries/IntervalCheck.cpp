/*
 * Finds classes whose competitors start at the same moment towards the same first control. One
 * pass over the class records collects first start, interval, last start and first control. The
 * starts of each class are then gathered in a map sorted by time, and a final walk reports classes
 * that share a control at one time. Times are held as whole hundredths of a second, so they can be
 * compared for exact equality.
 */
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
#include <QtCore/QMap>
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

// A start as the user types it: whole minutes alone, otherwise minutes.seconds.
QString startText(int64_t hundredths)
{
    // 69000 gives 690 seconds and "11.30", while 60000 is a whole minute and gives "10" padded to
    // three characters. The sign is set apart because -30 / 60 is 0 and would lose it.
    const int64_t seconds = hundredths / 100;
    if (hundredths % MinuteHundredths == 0) return PadLeft(QString::number(seconds / 60), 3);
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    return PadLeft(sign + QString::number(qAbs(seconds) / 60) + QLatin1Char('.')
            + QString::number(qAbs(seconds) % 60).rightJustified(2, QLatin1Char('0')),
        3);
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
        // Without entries the last start equals the first, so an empty class still takes part with
        // a single start.
        item.Last = cls->Rec.EntryCount != 0
            ? MinSecToHundredths(ClassLastStart(
                cls->Rec.FirstStart[stage], cls->Rec.StartInterval[stage], cls->Rec.EntryCount))
            : item.First;
        item.Control = cls->Rec.Course[stage] > 0 ? cls->NthControlCode(stage, 1) : 0;
        latest = qMax(latest, item.Last);
        if (item.Control > 0) classes.append(item);
    }

    // Starts are minutes.seconds: each class's own starts are walked to the hundredth, so
    // classes that meet off the whole minute are found too.
    QMap<int64_t, QList<int>> startsAt; // start -> classes in key order
    for (int i = 0; i < classes.size(); ++i) {
        const TIntervalClass &cls = classes.at(i);
        // A zero or negative interval would keep the loop below from ending, so such a class
        // counts with its first start alone.
        if (cls.Interval <= 0) {
            startsAt[cls.First].append(i);
            continue;
        }
        // Starts from 10.00 to 13.00 at an interval of 1.30 give 60000, 69000 and 78000.
        for (int64_t t = cls.First; t <= cls.Last; t += cls.Interval)
            startsAt[t].append(i);
    }

    QStringList lines;
    bool clash = false;
    const QString text = LangText("čas: %s ; kategorie %s používá kontrolu %s spolu s kategorií %s",
        "time: %s ; class %s uses control %s together with class %s");
    for (auto at = startsAt.cbegin(); at != startsAt.cend(); ++at) {
        // The second half of the gauge follows the start time: with 20 classes, a start halfway to
        // the latest shows step 30 of 40. The test keeps a latest start of 0 from being a divisor.
        if (latest > 0)
            GaugeStep(classCount
                + int(Round(double(classCount) * double(qBound<int64_t>(0, at.key(), latest))
                    / double(latest))));
        QHash<int, int> holder; // control code -> class index
        for (int i : at.value()) {
            const TIntervalClass &cls = classes.at(i);
            // The first class stays the holder: if A, B and C share a control, the lines are B
            // with A and C with A, not C with B.
            const auto held = holder.constFind(cls.Control);
            if (held == holder.constEnd()) {
                holder.insert(cls.Control, i);
                continue;
            }
            if (lines.size() < MaxIntervalClashLines) {
                lines.append(FormatS(text,
                    {startText(at.key()), PadRight(cls.Name, 10),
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
