/*
 * Spreads the competitors of the given lines over the classes of one class group by rewriting the
 * class of their runs in the current stage. A first pass gives each line a sort key; a second
 * takes the runs in key order, picks a class by mode and writes the run back. The final mode also
 * reads the previous stage's result and draws the classes afterwards. Data passes through the
 * shared buffers RunBuf, PersonBuf and ClassBuf, so a read replaces what an earlier one left
 * there.
 */
#include "entries/FinalsAssign.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "entries/Protocol.h"

#include <algorithm>
#include <utility>

TClassGroup::TClassGroup(QList<TGroupClass> list) : classes(std::move(list))
{
    std::stable_sort(
        classes.begin(), classes.end(), [](const TGroupClass &a, const TGroupClass &b) {
            return a.OrderInGroup != b.OrderInGroup ? a.OrderInGroup < b.OrderInGroup
                                                    : a.ClassId < b.ClassId;
        });
}

TClassGroup TClassGroup::Load(int group)
{
    QList<TGroupClass> list;
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (IsRecordDeleted(rkClass) || !IsWordBitSet(ClassBuf.StageSet, CurrentStage)
            || ClassBuf.ClassGroup != group)
            continue;
        list.append(
            {ClassBuf.OrderInGroup, ClassBuf.Header.Id, ClassBuf.AdvanceCount[CurrentStage], 0});
    }
    return TClassGroup(list);
}

int TClassGroup::PositionOfOrder(int order) const
{
    for (int p = 1; p <= Count(); ++p) {
        if (At(p).OrderInGroup == order) return p;
    }
    // An unknown order falls back to the last class. An empty group gives 0, which At can't take,
    // so callers must make sure that the group has a class.
    return Count();
}

int32_t TClassGroup::ClassOfOrder(int order) const
{
    return At(PositionOfOrder(order)).ClassId;
}

int TClassGroup::NextFreePosition(int order)
{
    for (int p = PositionOfOrder(order); p <= Count(); ++p) {
        TGroupClass &cls = classes[p - 1];
        if (cls.Assigned < cls.AdvanceCount) {
            ++cls.Assigned;
            return p;
        }
    }
    // Overflow goes to the last class, whose count then exceeds its AdvanceCount. With counts 2
    // and 2, five calls with the first order return 1, 1, 2, 2, 2.
    ++classes.last().Assigned;
    return Count();
}

namespace {

// The order of taking the competitors: by ranking, best first.
double assignmentKey(int mode, const TPersonRecord &person)
{
    switch (mode) {
    case fmSemifinal: {
        if (person.Ranking != 0) return person.Ranking;
        // Unranked competitors after the ranked ones, by licence, in random order within one:
        // past the largest ranking, so a runner ranked 120 still comes before licence E.
        constexpr double AfterRanked = 65536;
        const int key = DrawRandom(50) + 50 * person.Lic;
        return AfterRanked + (key != 0 ? key : DrawRandom(200));
    }
    case fmRanking:
        return person.Ranking != 0 ? person.Ranking : 10000;
    default:
        return 0;
    }
}

// Final mode: the class of the group whose advance count takes the previous stage's place,
// and the start sequence there (better places later, semifinals apart by their order).
bool finalClassOf(const TClassGroup &group, const TRunRecord &run, int32_t &classId, int &startSeq)
{
    // This replaces RunBuf with the competitor's run of the previous stage, so the caller must
    // keep its own copy of the current run.
    if (!ReadDataBackCasEtaZav(CurrentStage - 1, run.Id_Comp)) return false;
    const int place = RunBuf.Place;
    // Places count from 1; anything else (no place, a status) qualifies for nothing.
    if (place < 1) return false;
    const int semifinalOrder = ReadRecordById(rkClass, RunBuf.Id_Categ) ? ClassBuf.OrderInGroup : 0;
    for (int p = 1; p <= group.Count(); ++p) {
        // The advance counts work as place limits here: with 6 and 12, place 8 goes to the second
        // class.
        if (group.At(p).AdvanceCount >= place) {
            classId = group.At(p).ClassId;
            // With a limit of 12, place 8 from semifinal order 1 gets 1 + (12 - 8) * 4 = 17 and
            // place 9 gets 13. The factor 4 keeps orders 1 to 4 of neighbouring places from
            // overlapping.
            startSeq = semifinalOrder + (group.At(p).AdvanceCount - place) * 4;
            return true;
        }
    }
    return false;
}

} // namespace

bool AssignClassesForFinals(
    const TClassLines &lines, int mode, int groupNo, bool teamsPage, int rounds)
{
    if (mode == fmFinal && CurrentStage < 2) {
        MyMessageDlg(QString(),
            LangText("Finále musí být alespoň jako 2.etapa", "Final must be at least 2.stage"),
            mtError, mbOK, 0);
        return false;
    }
    TClassGroup group = TClassGroup::Load(groupNo);
    if (group.Count() == 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Ve skupině kategorií %s neběží v této etapě žádná kategorie.",
                        "No class of class group %s runs in this stage."),
                {QString::number(groupNo)}),
            mtError, mbOK, 0);
        return false;
    }

    TTableBatch batch({rkRun, rkPerson});
    // (key, run key) of every competitor, in the order they are taken.
    QList<std::pair<double, int64_t>> competitors;
    competitors.reserve(lines.size());
    for (const TClassLine &line : lines) {
        if (SeekIndex(rkRun, line.RunKey) > 0)
            ReadCurrentRecord(rkRun);
        else
            InitRunBuffer();
        ReadRecordById(rkPerson, RunBuf.Id_Comp);
        competitors.append({assignmentKey(mode, PersonBuf), line.RunKey});
    }
    // The pairs compare by key and then by run key, so equal keys, as in final mode where all are
    // 0, follow the run key and not the order of the lines.
    std::stable_sort(competitors.begin(), competitors.end());

    TClassLines finals;
    int position = 1;
    for (const auto &[key, runKey] : competitors) {
        Q_UNUSED(key);
        if (SeekIndex(rkRun, runKey) <= 0) continue;
        ReadCurrentRecord(rkRun);
        if (IsRecordDeleted(rkRun)) continue;
        TRunRecord run = RunBuf;
        // The position moves only in semifinal mode. In final mode this is therefore the group's
        // first class, where a competitor who doesn't qualify ends up with Run false.
        int32_t classId = group.At(position).ClassId;
        bool runs = true;
        switch (mode) {
        case fmSemifinal:
            // Deals round the group: with three classes the positions go 1, 2, 3, 1.
            position = position % group.Count() + 1;
            break;
        case fmFinal: {
            int startSeq = 0;
            runs = finalClassOf(group, run, classId, startSeq);
            if (runs) run.StartSeq = startSeq;
            finals.append({ClassNameById(classId), 0,
                TCasy::MakeKey(CurrentStage, run.Id_Team, run.Id_Comp, run.Leg)});
            break;
        }
        case fmRanking:
            // A wild card goes to the class of its order without using up a place there, since
            // ClassOfOrder doesn't raise Assigned.
            if (run.WildCard != 0)
                classId = group.ClassOfOrder(run.WildCard);
            else if (run.RankReq != 0)
                classId = group.At(group.NextFreePosition(run.RankReq)).ClassId;
            else
                classId = group.At(group.NextFreePosition(1)).ClassId;
            break;
        default:
            break;
        }
        run.Run = runs;
        run.Id_Categ = uint16_t(classId);
        // finalClassOf may have left another run in RunBuf, so the changed copy is put back and
        // its record sought by id before writing.
        RunBuf = run;
        if (GotoRecord(rkRun, run.Header.Id)) WriteCurrentRecord(rkRun);
    }

    if (mode == fmFinal) {
        for (int p = 1; p <= group.Count(); ++p) {
            if (!GetRecordById(rkClass, group.At(p).ClassId)) continue;
            ClassBuf.DrawMethod[CurrentStage] = 2;
            WriteCurrentRecord(rkClass);
        }
        QStringList protocol;
        DrawAllClasses(finals, teamsPage, rounds, true, false, protocol, false);
        // Stored before the window waits for the user.
        batch.Commit();
        ShowProtocol(protocol, DrawProtocolTitle());
    }
    return true;
}
