/*
 * Writes the current stage's runs as XML text, line by line into the report sink.
 * ExportResultsIofXml settles two choices and hands them to an IofWriter, whose write puts out the
 * head and then lets WalkExportRuns call back for the runs and for the end of a class. writeRun
 * opens a class at its first run and loads WorkCourse for it; writeSplits reads that same
 * WorkCourse, so the runs of a class must come together and the load must come first.
 */
#include "reports/IofResults.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "platform/CodePage.h"
#include "reports/ExportRuns.h"
#include "reports/ListBuilder.h"

#include <QtCore/QSet>

namespace {

// The country codes the standard's CountryId knows; any other is written as "other".
const QSet<QString> &iofCountries()
{
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const char *c :
            {"ARG", "AUS", "AUT", "BEL", "BLR", "BRA", "BUL", "CAN", "CHI", "CHN", "COL", "CRO",
                "CUB", "CZE", "DEN", "ECU", "ESP", "EST", "FIN", "FRA", "GBR", "GER", "GRE", "HKG",
                "HUN", "INA", "IND", "IRL", "ISR", "ITA", "JAM", "JPN", "KAZ", "KOR", "LAT", "LTU",
                "MAS", "MDA", "MKD", "NED", "NOR", "NZL", "PAK", "POL", "POR", "PRK", "ROM", "RSA",
                "RUS", "SLO", "SUI", "SVK", "SWE", "TPE", "UKR", "URU", "USA", "VEN", "YOG"})
            set.insert(QString::fromLatin1(c));
        return set;
    }();
    return codes;
}

// NoOrder outranks whatever the time says. Otherwise the Minutes field of RunTime doubles as the
// status: a result without a time holds one of the rs codes there, and a value outside the cases,
// such as the 75 of a real 75:03, falls to the default and gives OK.
QString statusValue(const TRunRecord &run)
{
    if (run.NoOrder) return QStringLiteral("NotCompeting");
    switch (run.RunTime.Minutes) {
    case rsWrongPunch:
    case rsMissingPunch:
        return QStringLiteral("MisPunch");
    case rsOvertime:
        return QStringLiteral("OverTime");
    case rsDidNotFinish:
        return QStringLiteral("DidNotFinish");
    case rsSportWithdrawal:
        return QStringLiteral("SportWithdr");
    case rsDisqualified:
        return QStringLiteral("Disqualified");
    case 31977:
        return QStringLiteral("Finished");
    case rsNotCompeting:
        return QStringLiteral("NotCompeting");
    default:
        return QStringLiteral("OK");
    }
}

// A duration as the standard writes it: 75:03, with tenths 75:03.4.
QString iofTime(int precision, TMinSec t)
{
    QString text = MinSecToStrPrec(precision, t);
    // MinSecToStrPrec separates seconds with a dot and tenths with a comma. The dot has to go
    // first: 75.03,4 becomes 75:03,4 and then 75:03.4, while the other order would turn the new
    // dot into a colon as well and give 75:03:4.
    text.replace(QLatin1Char('.'), QLatin1Char(':'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.trimmed();
}

// The time of day of a race time: the stage's zero time plus the time, over midnight from 0.
QString clockTime(const TPackedTime &time)
{
    const TStageTimeEntry &zero = EventSettingsBuf.StageTimes[CurrentStage][1];
    const int64_t h = MinSecToHundredths(PackedToMinSec(time));
    const int64_t day = 24 * 3600;
    int64_t seconds = zero.Hour * 3600 + zero.Minute * 60 + zero.Second + (h + 50) / 100;
    // The remainder keeps the sign of its dividend in C++, hence the added day and the second
    // remainder. Zero time 23:30:00 plus 45 minutes is 87300 s and gives 00:15:00; one minute
    // before a zero time of 00:00:00 is -60 s, becomes 86340 and gives 23:59:00.
    seconds = ((seconds % day) + day) % day;
    return IntToStr2(int(seconds / 3600)) + QLatin1Char(':') + IntToStr2(int(seconds / 60 % 60))
        + QLatin1Char(':') + IntToStr2(int(seconds % 60));
}

// Minutes from NoTime up mark a missing time, and a time of exactly zero is taken as not recorded;
// 0 minutes 1 second does count.
bool counted(const TPackedTime &t)
{
    return t.Minutes < NoTime.Minutes && (t.Minutes > 0 || t.Seconds != 0);
}

// Places share their field with the status codes, which begin at rsWrongPunch; 0 means no place.
// Neither may be written as a position.
bool placeCounted(int32_t place)
{
    return place < rsWrongPunch && place != 0;
}

class IofWriter
{
public:
    IofWriter(TReportMode mode, bool emptySplits, bool places)
        : mode(mode), emptySplits(emptySplits), places(places)
    {
    }
    void write(const QStringList &classes);

private:
    void line(int indent, const QString &text)
    {
        WriteReportLine(lines, Spaces(indent) + text, count, mode);
    }
    // Escapes the text but neither the name nor the attributes, which must also bring their own
    // leading space since they follow the name directly.
    void element(
        int indent, const QString &name, const QString &text, const QString &attributes = QString())
    {
        line(indent,
            QLatin1Char('<') + name + attributes + QLatin1Char('>') + XmlEscape(text)
                + QStringLiteral("</") + name + QLatin1Char('>'));
    }
    void writeRun(const TExportRun &e);
    void writeSplits(const TExportRun &e);

    TReportMode mode;
    bool emptySplits;
    bool places;
    int32_t count = 0;
    TReportLines lines;
};

void IofWriter::write(const QStringList &classes)
{
    if (!OpenReportSink(mode, count, lines, true)) return;
    const int stage = CurrentStage;
    const TEventSettings &s = EventSettingsBuf;
    // The declared encoding has to agree with the code page that XmlEscape tests characters
    // against, or a reader would decode the letters wrongly.
    line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\" ?>"));
    line(0, QStringLiteral("<!DOCTYPE ResultList>"));
    line(0,
        QStringLiteral("<ResultList status=\"%1\">")
            .arg(FinalResultsSet() ? QStringLiteral("complete") : QStringLiteral("snapshot")));
    line(2, QStringLiteral("<IOFVersion version=\"2.0.3\" />"));
    line(2, QStringLiteral("<Event>"));
    line(4, QStringLiteral("<EventId></EventId>"));
    element(4, QStringLiteral("Name"), s.EventName);
    line(4, QStringLiteral("<EventClassificationId></EventClassificationId>"));
    line(4, QStringLiteral("<StartDate>"));
    const TDateRec &date = s.StageDates[stage];
    line(6,
        QStringLiteral("<Date dateFormat=\"YYYY-MM-DD\">") + QString::number(date.Year)
            + QLatin1Char('-') + IntToStr2(date.Month) + QLatin1Char('-') + IntToStr2(date.Day)
            + QStringLiteral("</Date>"));
    const TStageTimeEntry &zero = s.StageTimes[stage][1];
    line(6,
        QStringLiteral("<Clock clockFormat=\"HH:MM\">") + IntToStr2(zero.Hour) + QLatin1Char(':')
            + IntToStr2(zero.Minute) + QStringLiteral("</Clock>"));
    line(4, QStringLiteral("</StartDate>"));
    line(2, QStringLiteral("</Event>"));

    // ClassResult is opened in writeRun at the first run of a class and closed by the second
    // callback here, so a change to one side needs the other to keep the elements balanced.
    WalkExportRuns(
        classes, LangText("Vytvářím seznam závodníků", "Creating list"),
        [this](const TExportRun &e) { writeRun(e); },
        [this] { line(2, QStringLiteral("</ClassResult>")); });

    line(0, QStringLiteral("</ResultList>"));
    CloseReportSink(mode, lines,
        LangText("Export výsledků ve formátu IOF", "Results export in IOF format"),
        ReportHeaderText(), 80);
}

void IofWriter::writeRun(const TExportRun &e)
{
    const int stage = CurrentStage;
    const TRunRecord &run = e.Run;
    if (e.FirstOfClass) {
        line(2, QStringLiteral("<ClassResult>"));
        element(4, QStringLiteral("ClassShortName"), e.Class.Name);
        // Loaded once per class: WorkCourse stays in place for the runs that follow, and
        // writeSplits takes its control codes from it.
        LoadWorkCourse(e.Course.Legs > 1, false, e.Class.Header.Id, 0, 0, 0, 0, 0);
    }
    line(4, QStringLiteral("<PersonResult>"));
    line(6, QStringLiteral("<Person>"));
    line(8, QStringLiteral("<PersonName>"));
    const TPersonNameParts name = SplitPersonName(e.Person.Name);
    // Each given name gets its own element: "Jan Karel" gives two, and doubled spaces yield no
    // empty ones. With no given name a single empty element is still written.
    const QStringList given = name.First.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    element(10, QStringLiteral("Family"), name.Last);
    if (given.isEmpty()) element(10, QStringLiteral("Given"), QString());
    for (const QString &word : given)
        element(10, QStringLiteral("Given"), word);
    line(8, QStringLiteral("</PersonName>"));
    if (ListOptions.IOFNatCodes)
        element(8, QStringLiteral("PersonId"), e.Person.NatCode.trimmed(),
            QStringLiteral(" type=\"nat\""));
    else
        element(8, QStringLiteral("PersonId"), QString::number(e.Person.Header.Id),
            QStringLiteral(" type=\"other\""));
    line(6, QStringLiteral("</Person>"));
    // A competitor without a club gets no made-up one.
    if (e.ClubFound) {
        line(6, QStringLiteral("<Club>"));
        element(8, QStringLiteral("ClubId"), QString::number(e.Club.Header.Id));
        element(8, QStringLiteral("ShortName"), e.Club.ShortName.trimmed());
        const QString country = e.Club.Country.trimmed().toUpper();
        line(8,
            QStringLiteral("<CountryId value=\"%1\" />")
                .arg(iofCountries().contains(country) ? country : QStringLiteral("other")));
        line(6, QStringLiteral("</Club>"));
    }

    line(6, QStringLiteral("<Result>"));
    // StartNoText takes no arguments and works from the shared buffers, so this person and run
    // must be put there before it is called.
    PersonBuf = e.Person;
    RunBuf = run;
    const QString bib = StartNoText().trimmed();
    if (!bib.isEmpty()) element(8, QStringLiteral("BibNumber"), bib);
    if (run.StartTime.Minutes != NoTime.Minutes) {
        line(8, QStringLiteral("<StartTime>"));
        element(10, QStringLiteral("Clock"), clockTime(run.StartTime));
        line(8, QStringLiteral("</StartTime>"));
    }
    if (run.FinishTime.Minutes != NoTime.Minutes) {
        line(8, QStringLiteral("<FinishTime>"));
        element(10, QStringLiteral("Clock"), clockTime(run.FinishTime));
        line(8, QStringLiteral("</FinishTime>"));
    }
    TRunRecord copy = run;
    const TMinSec runTime = ComputeRunTime(copy, false);
    const int precision = e.Class.Tenths[stage];
    if (runTime != NoTime.Minutes)
        element(8, QStringLiteral("Time"), iofTime(precision, runTime),
            QStringLiteral(" timeFormat=\"MM:SS\""));
    if (!e.PlaceText.isEmpty() && !run.NoOrder)
        element(8, QStringLiteral("ResultPosition"), e.PlaceText);
    line(8, QStringLiteral("<CompetitorStatus value=\"%1\" />").arg(statusValue(run)));
    if (ListOptions.IOFSplitTimes) writeSplits(e);
    if (run.Points > 0)
        line(8,
            QStringLiteral("<Point type=\"score\" value=\"%1\" />")
                .arg(QString::number(double(run.Points), 'f', 2)));
    line(6, QStringLiteral("</Result>"));
    line(4, QStringLiteral("</PersonResult>"));
}

void IofWriter::writeSplits(const TExportRun &e)
{
    const int stage = CurrentStage;
    const TRunRecord &run = e.Run;
    // Positions start at 1, and the loop stops short of SequencePositions even when the course
    // claims more controls, since i indexes CodesByNumber.
    for (int i = 1; i <= e.Course.Controls && i < SequencePositions; ++i) {
        int code = WorkCourse.CodesByNumber[size_t(i)];
        // On a course with free order the code at position i is the one punched there, when known;
        // PunchBuf is read only after FindPunch has succeeded, so the order of the tests matters.
        // Otherwise the course's own code stands.
        if (WorkCourse.FreeOrderPresent && FindPunch(stage, run.ChipNo, run.ChipUse, i)
            && PunchBuf.ContCode > 0)
            code = PunchBuf.ContCode;
        const bool found = FindSplit(stage, run.Header.Id, i);
        // SplitBuf is copied even when the search failed and may then hold another split, which is
        // why the uses below test found first.
        const TSplitRecord split = SplitBuf;
        const bool absCounted = found && counted(split.AbsTime);
        // The sequence number stays the position on the course, so with control 2 missing and
        // empty splits off the output goes from 1 to 3.
        if (!absCounted && !emptySplits) continue;
        line(8, QStringLiteral("<SplitTime sequence=\"%1\">").arg(i));
        element(10, QStringLiteral("ControlCode"), QString::number(code));
        element(10, QStringLiteral("Time"),
            absCounted ? iofTime(0, PackedToMinSec(split.AbsTime)) : QString(),
            QStringLiteral(" timeFormat=\"MM:SS\""));
        if (places) {
            if (found && placeCounted(split.PlaceOnCont))
                element(10, QStringLiteral("Position"), QString::number(split.PlaceOnCont));
            element(10, QStringLiteral("SplitTime"),
                found && counted(split.SplitTime) ? iofTime(0, PackedToMinSec(split.SplitTime))
                                                  : QString(),
                QStringLiteral(" timeFormat=\"MM:SS\""));
            if (found && placeCounted(split.PlaceInPart))
                element(
                    10, QStringLiteral("SplitTimePosition"), QString::number(split.PlaceInPart));
        }
        line(8, QStringLiteral("</SplitTime>"));
    }
}

} // namespace

QString XmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'&':
            out += QStringLiteral("&amp;");
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        case u'\'':
            out += QStringLiteral("&apos;");
            continue;
        default:
            break;
        }
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        if (u >= 0x80) {
            // Both halves of a surrogate pair are dropped, so a character above U+FFFF vanishes;
            // U+FFFE and U+FFFF are not XML characters.
            if (c.isSurrogate() || u >= 0xFFFE) continue;
            // A character that does not survive the way into the code page and back gets a decimal
            // reference: n with tilde, U+00F1, is not in windows-1250 and is written with the
            // number 241. Comparing the round trip also catches a similar letter put in its place.
            if (FromAnsi(ToAnsi(QString(c))) != QString(c)) {
                out += QStringLiteral("&#%1;").arg(int(u));
                continue;
            }
        }
        out += c;
    }
    return out;
}

void ExportResultsIofXml(TReportMode mode, const QStringList &classes)
{
    bool emptySplits = false;
    bool places = false;
    // The self-tests compare the file with a stored one: no questions, neither choice.
    if (!AutoAnswerDialogs) {
        const TModalResult empty = MyMessageDlg(QString(),
            LangText("Exportovat neexistujicí mezičasy jako prázdné? [WinSplit kompatibilní]",
                "Export not existing split-times as empty? [WinSplit compatible]"),
            mtConfirmation, mbYesNoCancel, 0);
        if (empty == mrCancel) return;
        emptySplits = empty == mrYes;
        // Places are used only in writeSplits, so without split times the question would have no
        // effect and is not asked.
        if (ListOptions.IOFSplitTimes) {
            const TModalResult extra = MyMessageDlg(QString(),
                LangText("Exportovat pořadí na kontrolách a mezičasy mezi kontrolami? [IOF "
                         "nekompatibilní]",
                    "Export places at controls and lap times? [IOF incompatible]"),
                mtConfirmation, mbYesNoCancel, 0);
            if (extra == mrCancel) return;
            places = extra == mrYes;
        }
    }
    IofWriter writer(mode, emptySplits, places);
    writer.write(classes);
}
