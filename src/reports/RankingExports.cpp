/*
 * Writes the results of the current stage as fixed-column text for three rankings. Each export
 * opens an ExportReport, lets WalkExportRuns call a lambda with the runs of the wanted classes,
 * and closes the report with its caption; when the sink does not open, nothing is written. The
 * lambda picks the time, returns early for a run that gets no line, and builds the columns. Times
 * at a control come through the shared SplitBuf, while the other values come from the run, person,
 * club and class handed to the lambda.
 */
#include "reports/RankingExports.h"

#include <QtCore/QFileInfo>

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "reports/ExportRuns.h"
#include "reports/ListBuilder.h"

namespace {

// Keeps the mode, line count and line buffer that the sink functions need together, for one
// report. The calls go open, write, close, and after a failed open neither of the others may
// follow.
class ExportReport
{
public:
    explicit ExportReport(TReportMode mode) : mode(mode) { }
    bool open() { return OpenReportSink(mode, count, lines, true); }
    void write(const QString &text) { WriteReportLine(lines, text, count, mode); }
    void close(const QString &caption)
    {
        CloseReportSink(mode, lines, caption, ReportHeaderText(), 80);
    }

private:
    TReportMode mode;
    int32_t count = 0;
    TReportLines lines;
};

// Values below rsWrongPunch are printed as times, so that comparison has to come before the
// switch. Wrong punch, missing punch and disqualification all become DISQ; a run not competing
// gives an empty text, which the caller pads to a blank column.
QString wreResult(const TPackedTime &time)
{
    if (time.Minutes < rsWrongPunch) return PackedTimeToStrNZ(time).trimmed();
    switch (time.Minutes) {
    case rsWrongPunch:
    case rsMissingPunch:
    case rsDisqualified:
        return QStringLiteral("DISQ");
    case rsDidNotFinish:
    case rsSportWithdrawal:
        return QStringLiteral("DNF");
    case rsNotCompeting:
        return QString();
    default:
        return ResultTimeShortText(time).trimmed();
    }
}

QString clubText(const TClubRecord &club)
{
    return FitWidth(UpperCaseAscii(club.ShortName.trimmed()), 3);
}

// Only a null pointer means all classes; an empty list is passed on as it is.
QStringList classesOrAll(const QStringList *classes)
{
    return classes != nullptr ? *classes : GetClassOrClubList(1, 1, 0);
}

QString gaugeText(int control)
{
    return LangText("Vytvářím seznam závodníků", "Creating list") + QLatin1Char(' ')
        + QString::number(control);
}

// The time a Czech or Slovak line gives the run at the control; false when the run has none.
bool controlTime(const TExportRun &e, int control, TPackedTime &time)
{
    // FindSplit leaves its record in SplitBuf, so the time is read from there straight after. On
    // false the caller's time is left unset and the run must be skipped.
    if (!FindSplit(CurrentStage, e.Run.Header.Id, control)) return false;
    if (SplitBuf.AbsTime.Minutes >= NoTime.Minutes) return false;
    time = SplitBuf.AbsTime;
    return true;
}

QString dateDigits(const TDateRec &d)
{
    return QString::number(d.Year) + IntToStr2(d.Month) + IntToStr2(d.Day);
}

} // namespace

QString CzechTotalFlagFileName()
{
    return ResolveNoCase(SettingsFolder + QStringLiteral("/csob_export_celkovy.flag"));
}

void ExportResultsWre(TReportMode mode, const QStringList &classes)
{
    ExportReport report(mode);
    if (!report.open()) return;
    // The cut at 41 leaves at least 10 of the 51 characters of the heading for the class name. A
    // 12-character event name takes 13 with its blank, so 38 remain for the class.
    const QString eventPart = (EventSettingsBuf.EventName + QLatin1Char(' ')).left(41);
    WalkExportRuns(
        classes, LangText("Vytvářím seznam závodníků", "Creating list"), [&](const TExportRun &e) {
            // Comes before the time check, so a class whose first run has no time still gets its
            // heading.
            if (e.FirstOfClass) report.write((eventPart + e.Class.Name).left(51));
            if (e.Run.RunTime.Minutes == NoTime.Minutes) return;
            const QString name = e.Person.Name.trimmed();
            // The part of the name after the first space is written before the part in front of
            // it, each in 25 columns.
            report.write(RemoveDiacritics(FitWidth(e.Person.IOF.trimmed(), 7)
                + FitWidth(e.Club.Country.trimmed(), 5) + PadLeft(e.PlaceText, 3)
                + QStringLiteral("  ") + FitWidth(NameAfterFirstSpace(name), 25)
                + FitWidth(NameBeforeFirstSpace(name), 25) + QLatin1Char(' ')
                + PadLeft(wreResult(e.Run.RunTime), 6)));
        });
    report.close(LangText("Export výsledků ve formátu WRE", "Results export in WRE format"));
}

void ExportResultsCzech(TReportMode mode, int control, const QStringList *classes)
{
    ExportReport report(mode);
    if (!report.open()) return;
    // Looked up once before the walk, so one export never mixes stage results and totals.
    const bool total = control == 0 && QFileInfo::exists(CzechTotalFlagFileName());
    WalkExportRuns(classesOrAll(classes), gaugeText(control), [&](const TExportRun &e) {
        TPackedTime time;
        if (control > 0) {
            if (!controlTime(e, control, time)) return;
        } else if (total) {
            time = e.Run.TotalTime;
            // Both markers mean that there is no total to write; other statuses go on to
            // ResultTimeSentinel.
            if (time.Minutes == NoTotalTime.Minutes || time.Minutes == rsTotalIncomplete) return;
        } else {
            time = e.Run.RunTime;
            if (time.Minutes == NoTime.Minutes) return;
        }
        // A run out of the ranking shows M in the column that otherwise holds the licence letter.
        const QString licence
            = e.Run.NoOrder ? QStringLiteral("M") : LicNumberToLetter(e.Person.Lic);
        report.write(FitWidth(e.Class.Name, 10) + FitWidth(e.Person.Name.trimmed(), 25)
            + clubText(e.Club) + PadRight(e.Person.NatCode.trimmed(), 4) + PadRight(licence, 1)
            + ResultTimeSentinel(time));
    });
    report.close(LangText("Export výsledků kategorií", "Export of results for classes"));
}

void ExportResultsSlovak(TReportMode mode, int control, const QStringList *classes)
{
    ExportReport report(mode);
    if (!report.open()) return;
    const TEventSettings &s = EventSettingsBuf;
    const TDateRec &date = s.StageDates[CurrentStage];
    report.write(
        QStringLiteral("# Identifikačné číslo: ") + dateDigits(date) + QStringLiteral("xx"));
    report.write(QStringLiteral("# Dátum: %1.%2.%3").arg(date.Day).arg(date.Month).arg(date.Year));
    // The label takes 16 characters, so up to 30 of the organiser's name are kept.
    report.write((QStringLiteral("# Usporiadateľ: ") + s.Organiser).left(46));
    report.write(QStringLiteral("# Oblasť: "));
    report.write(QStringLiteral("# Hodnotenie pretekov: "));
    report.write(QStringLiteral("#"));
    WalkExportRuns(classesOrAll(classes), gaugeText(control), [&](const TExportRun &e) {
        QString tail;
        if (control > 0) {
            TPackedTime time;
            if (!controlTime(e, control, time)) return;
            tail = ResultTimeSentinel(time);
        } else {
            if (e.Run.RunTime.Minutes == NoTime.Minutes) return;
            // A result has blanks around it and ends with the M flag or a blank, while a control
            // time follows the country code column directly and carries no flag.
            tail = QLatin1Char(' ') + ResultTimeOr999(e.Run.RunTime) + QLatin1Char(' ')
                + (e.Run.NoOrder ? QStringLiteral("M") : QStringLiteral(" "));
        }
        // Group 0 prints as a blank and any other number is cut to its first character, so the
        // column stays one wide.
        const int group = e.Class.ClassGroup;
        report.write(FitWidth(e.Class.Name, 7) + QLatin1Char(' ')
            + (group == 0 ? QStringLiteral(" ") : QString::number(group).left(1)) + QLatin1Char(' ')
            + clubText(e.Club) + QLatin1Char(' ') + PadRight(e.Person.NatCode.trimmed(), 4) + tail);
    });
    report.close(LangText("Export výsledků kategorií", "Export of results for classes"));
}
