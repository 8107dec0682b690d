/*
 * Converts a line record into the values of an edit form and back, resolving the runner text
 * against the runs of CurrentStage. The text has one form in both directions: a plain number, or a
 * number, a dash and a leg. Storing changes the line record in memory only, but rewrites the
 * affected run records at once. Lookups go through the shared RunBuf and PersonBuf, so their
 * earlier contents are lost.
 */
#include "maps/LineProperties.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/LineRecord.h"
#include "data/RunnerList.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The run the text names in the current stage gets `lineId` (0 clears it).
bool setRunLine(const QString &text, int lineId)
{
    // "0" is no runner: a line of nobody must not take another run's link.
    const QString t = text.trimmed();
    // A successful search leaves the found run in the run buffer, which is where the next line
    // takes its id from.
    if (t.isEmpty() || t == QLatin1String("0") || !FindRunByIdText(CurrentStage, t)) return false;
    const int32_t runId = GetBufferId(rkRun);
    if (!GetRecordById(rkRun, runId)) return false;
    RunBuf.Id_Line = uint16_t(lineId);
    WriteRecord(rkRun);
    return true;
}

template<class T> T roundedTo(double value)
{
    // Rounds first, then clamps to the range of T, so a large value saturates instead of wrapping:
    // for uint8_t, 12.6 gives 13 and 300 gives 255.
    return T(std::clamp(std::lround(value), long(std::numeric_limits<T>::min()),
        long(std::numeric_limits<T>::max())));
}

} // namespace

QString LineRunnerText(const TLineRecord &rec)
{
    QString text = QString::number(rec.RunnerId);
    if (rec.RunnerLeg > 0) text += QLatin1Char('-') + QString::number(rec.RunnerLeg);
    return text;
}

bool IsRunnerText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+(-[0-9]+)?$"));
    return form.match(text).hasMatch();
}

QString RunnerNameOfText(const QString &text)
{
    const QString t = text.trimmed();
    int competitor = 0;
    if (t.contains(QLatin1Char('-'))) {
        // A team leg names whoever runs that leg.
        if (!FindRunByIdText(CurrentStage, t)) return QString();
        competitor = RunBuf.Id_Comp;
    } else {
        bool ok = false;
        // A plain number is taken as the competitor id directly, without looking for a run in the
        // stage.
        competitor = t.toInt(&ok);
        if (!ok) return QString();
    }
    if (competitor <= 0 || !LoadCompetitor(competitor, false)) return QString();
    return PersonBuf.Name.trimmed();
}

QString ChosenRunnerText()
{
    int competitor = 0;
    int team = 0;
    int leg = 0;
    if (!GetSelectedRunnerKey(competitor, team, leg)) return QString();
    if (leg > 0) return QString::number(team) + QLatin1Char('-') + QString::number(leg);
    return QString::number(competitor);
}

TLinePropertiesValues LinePropertiesOf(const TLineRecord &rec)
{
    TLinePropertiesValues v;
    v.LineStyle = rec.LineStyle;
    v.AreaStyle = rec.AreaStyle;
    v.Draw = rec.DrawFlag != 0;
    v.HatchAngle = rec.HatchAngle;
    v.HatchSpacing = rec.HatchSpacing;
    v.PenNumber = rec.PenNumber;
    v.Dash = rec.DashLength / 10.0;
    v.Gap = rec.GapLength / 10.0;
    v.RunnerText = LineRunnerText(rec);
    return v;
}

void StoreLineProperties(
    TLineRecord &rec, const TLinePropertiesValues &values, const QString &oldRunnerText)
{
    rec.LineStyle = int16_t(values.LineStyle);
    rec.AreaStyle = int16_t(values.AreaStyle);
    rec.DrawFlag = values.Draw ? 1 : 0;
    rec.HatchAngle = roundedTo<int16_t>(values.HatchAngle);
    rec.HatchSpacing = values.HatchSpacing;
    rec.PenNumber = roundedTo<int16_t>(values.PenNumber);
    // A dash of 1.25 mm is stored as 13; anything above 25.5 mm ends up as 255.
    rec.DashLength = roundedTo<uint8_t>(values.Dash * 10);
    rec.GapLength = roundedTo<uint8_t>(values.Gap * 10);

    const QString text = values.RunnerText.trimmed();
    int team = 0;
    int leg = 0;
    if (ParseTeamLeg(text, team, leg)) {
        rec.RunnerId = roundedTo<uint16_t>(team);
        rec.RunnerLeg = roundedTo<uint8_t>(leg);
    } else {
        // toInt gives 0 for empty or unreadable text, so the record is then left without a runner.
        rec.RunnerId = roundedTo<uint16_t>(text.toInt());
        rec.RunnerLeg = 0;
    }

    // The old link goes first: if both texts name the same run, clearing it afterwards would wipe
    // the link just set.
    setRunLine(oldRunnerText, 0);
    if (!setRunLine(text, int(rec.Header.Id)) && text != QLatin1String("0")) {
        MyMessageDlg(QString(),
            FormatS(LangText("Závodník %s nebyl nalezen", "Competitor ID %s not found"), {text}),
            mtWarning, mbOK, 0);
    }
}
