/*
 * Turns the choices of the list wizards into calls of the list builders. The type texts and the
 * builders are tied together by position: the index of a text in the type list is the case number
 * in the matching switch, so both must change together. Class names come either from a choice such
 * as changed or closed classes, or from the pick tree, which is built from the club or class
 * records. The current stage decides which types and classes are offered.
 */
#include "reports/ListSelect.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "reports/ClassLists.h"
#include "reports/ClubLists.h"
#include "reports/ECardLists.h"
#include "reports/IofResults.h"
#include "reports/ListBuilder.h"
#include "reports/RankingExports.h"
#include "reports/RelayLists.h"
#include "reports/SplitLists.h"

#include <algorithm>
#include <tuple>

bool CurrentStageIsRelay()
{
    // Clamped to 1..MaxStages before it is used as an index, so a current stage of 0 reads the
    // entry of stage 1.
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    return EventSettingsBuf.TeamStage[stage] != 0;
}

QStringList ResultListTypes(bool total, bool relayStage)
{
    QStringList types {LangText("Kategorie", "Classes")};
    if (total) return types;
    types << LangText("Mezičasy", "Split-times") << QStringLiteral("Export IOF")
          << QStringLiteral("Export WRE") << LangText("Export ČSOB", "Export Czech")
          << LangText("Export SZOB", "Export Slovak");
    // Appended last, so the indexes 0 to 5 mean the same with and without a relay stage and the
    // relay list is always 6.
    if (relayStage) types << LangText("Štafety", "Relay");
    return types;
}

QStringList StartListTypes(bool total, bool relayStage)
{
    QStringList types {LangText("Kategorie", "Classes"), LangText("Oddíly", "Clubs")};
    if (total) return types;
    types << LangText("Startér", "Starter") << LangText("e-průkazy", "e-cards");
    // Last for the same reason: it takes index 4 and leaves the starter list at 2 and the e-card
    // list at 3.
    if (relayStage) types << LangText("Štafety", "Relay");
    return types;
}

QStringList ResultClassList(int choice, int total)
{
    // The total flag doubles as the scope of the class list: 0 takes the classes of the current
    // stage, 1 all classes. The two closed choices also mark the classes they find as closed, so
    // asking for the new ones again leaves out those named before. Any other choice, also 1, gives
    // all classes.
    switch (choice) {
    case 2:
        return GetClassOrClubList(1, total, 1);
    case 3:
        return SearchClosedClasses(total != 0, false);
    case 4:
        return SearchClosedClasses(total != 0, true);
    case 5:
        return GetClassOrClubList(1, total, 5);
    default:
        return GetClassOrClubList(1, total, 0);
    }
}

namespace {

// Team classes (every team kind but the relay) of the current stage among `classes`.
bool isTeamClass(const QString &name)
{
    const int32_t id = FindClassId(name);
    // The test reads the class into ClassBuf, and a name without a readable class counts as a
    // relay.
    if (id <= 0 || !ReadRecordById(rkClass, id)) return false;
    return ClassBuf.TeamMode[qBound(1, int(CurrentStage), MaxStages)] != 0;
}

} // namespace

void BuildResultList(int total, int type, const QStringList &classes, bool byGroup)
{
    switch (type) {
    case 0:
        WriteClassLists(rmScreen, total, 1, classes, byGroup);
        break;
    case 1:
        WriteSplitTimeResults(rmScreen, classes);
        break;
    case 2:
        ExportResultsIofXml(rmScreen, classes);
        break;
    case 3:
        ExportResultsWre(rmScreen, classes);
        break;
    case 4:
        ExportResultsCzech(rmScreen, 0, &classes);
        break;
    case 5:
        ExportResultsSlovak(rmScreen, 0, &classes);
        break;
    case 6: {
        // Team classes are judged by the team's punches, relays leg by leg: each gets its list.
        QStringList relays;
        QStringList teams;
        for (const QString &name : classes)
            (isTeamClass(name) ? teams : relays).append(name);
        // With no classes at all the relay list is still built, from an empty list. With team
        // classes alone it is left out, and a mixed choice builds both, relays first.
        if (!relays.isEmpty() || teams.isEmpty()) WriteRelayResults(rmScreen, relays);
        if (!teams.isEmpty()) WriteTeamResults(rmScreen, teams);
        break;
    }
    default:
        break;
    }
}

void BuildStartList(int total, int type, const QStringList &list)
{
    switch (type) {
    case 0:
        WriteClassLists(rmScreen, total, 0, list, false);
        break;
    case 1:
        WriteClubStartLists(rmScreen, total, list, false);
        break;
    case 2:
        WriteStarterStartList(rmScreen, ListOptions.AllStarts ? 0 : ListOptions.NoOfStart);
        break;
    case 3:
        WriteECardStartList(rmScreen);
        break;
    case 4:
        WriteRelayStartLists(rmScreen, list);
        break;
    default:
        break;
    }
}

QList<TSelectTreeRoot> SelectReportsTree(int kind)
{
    // Sort keys, then the node's texts.
    struct TEntry
    {
        QString Root;
        // One key type serves both trees. Clubs leave the two numbers at 0 and sort by the texts,
        // classes sort by group and order first and leave the last two texts empty.
        std::tuple<int, int, QString, QString, QString> Key;
        TSelectTreeNode Node;
    };
    QList<TEntry> entries;
    if (kind == 2) {
        for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub);
             id = NextRecord(rkClub)) {
            ReadCurrentRecord(rkClub);
            if (IsRecordDeleted(rkClub)) continue;
            entries.append({ClubBuf.Country,
                {0, 0, ClubBuf.Country.toUpper(), ClubBuf.ShortName.toUpper(),
                    ClubBuf.Name.toUpper()},
                {ClubBuf.ShortName + QLatin1Char('-') + ClubBuf.Name, ClubBuf.ShortName}});
        }
    } else {
        const int stage = qBound(1, int(CurrentStage), MaxStages);
        // The group is compared as a number although its root shows it as text, so group 10 comes
        // after group 2.
        for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
             id = NextRecord(rkClass)) {
            ReadCurrentRecord(rkClass);
            if (IsRecordDeleted(rkClass) || !IsWordBitSet(ClassBuf.StageSet, stage)) continue;
            entries.append({QString::number(ClassBuf.PrintGroup),
                {ClassBuf.PrintGroup, ClassBuf.PrintOrder, ClassBuf.Name.toUpper(), QString(),
                    QString()},
                {ClassBuf.Name, ClassBuf.Name}});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });
    QList<TSelectTreeRoot> roots;
    for (const TEntry &e : std::as_const(entries)) {
        // A root is opened whenever the text differs from the last one, which relies on the sort
        // having brought the entries of a root together.
        if (roots.isEmpty() || roots.last().Text != e.Root) roots.append({e.Root, {}});
        roots.last().Children.append(e.Node);
    }
    return roots;
}
