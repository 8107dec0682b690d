/*
 * Writes the start lists of teams, the relay results and the team results, class by class, either
 * in a built-in layout or through report templates. One TeamListWriter makes one list: write()
 * collects the sorted team lines, startClass() loads the class and its course and prints the
 * heading, and each team then goes to writeStartTeam() or writeResultTeam(), which add the members
 * leg by leg. Record lookups answer through global buffers such as RunBuf, TeamBuf and ClassBuf,
 * and the template functions read their fields from there too. Records needed later are therefore
 * copied out first and put back before such a call.
 */
#include "reports/RelayLists.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "finish/TeamCheck.h"
#include "platform/CodePage.h"
#include "reports/ListBuilder.h"
#include "reports/PlaceCalc.h"
#include "reports/ReportTemplate.h"

#include <QtCore/QFile>
#include <algorithm>

namespace {

// Width of the class key by which ExtractClassLines picks the lines of a class, and of the class
// name in the heading.
constexpr int KeyWidth = 10;
constexpr int MembersPerLine = 3;
// Upper bound on the punches looked up for one member, whatever number its run states.
constexpr int MaxTeamPunches = 192;

// A number wider than the column is not cut: 12345 in width 3 still gives all five digits.
QString right(int n, int width)
{
    return QString::number(n).rightJustified(width);
}

// Everything from NoTime.Minutes upwards counts as no time, so values stored above it are never
// used in a subtraction.
bool missingTime(TMinSec t)
{
    return t >= NoTime.Minutes;
}

// A punch time of 0 is no time either.
bool missingPunch(TMinSec t)
{
    return t == 0 || missingTime(t);
}

QString timeText(TMinSec t)
{
    return PackedTimeToStr(MinSecToPacked(t));
}

// A collected line ends with the team's record id in its last five characters.
int lineTeam(const QString &line)
{
    return StrToIntRound(line.right(5));
}

// A member of a team: its run of the leg, the competitor and the club; empty ones where missing.
struct Member
{
    bool hasRun = false;
    TRunRecord run;
    TPersonRecord person;
    TClubRecord club;
};

TClubRecord emptyClub()
{
    TClubRecord club;
    InitClubBuffer(club);
    club.ShortName.clear();
    club.Name.clear();
    club.Country.clear();
    return club;
}

// Leaves the record in ClubBuf as well. No club, the vacant club and a failed read all give the
// empty club, so callers can print the fields without a check.
TClubRecord readClub(int clubId)
{
    if (clubId == 0 || clubId == VacantClubId || !ReadRecordById(rkClub, clubId))
        return emptyClub();
    return ClubBuf;
}

// Looks up the run of the leg, then its competitor, then the club, copying each from its buffer.
// Without a run hasRun stays false and the name is empty; a run whose competitor cannot be read
// keeps hasRun true, so its result is still printed beside an empty name.
Member readMember(int stage, int teamId, int leg)
{
    Member m;
    InitRunBuffer(m.run);
    InitPersonBuffer(m.person);
    m.person.Name.clear();
    if (FindTeamRun(stage, teamId, leg)) {
        m.hasRun = true;
        m.run = RunBuf;
        if (ReadRecordById(rkPerson, m.run.Id_Comp)) m.person = PersonBuf;
    }
    m.club = m.hasRun ? readClub(m.person.Id_Club) : emptyClub();
    return m;
}

// The members' records into the buffers the template fields read.
void memberToBuffers(const Member &m, const TClassRecord &cls, const TCourseRecord &course)
{
    RunBuf = m.run;
    PersonBuf = m.person;
    ClubBuf = m.club;
    ClassBuf = cls;
    CourseBuf = course;
}

// The range of the course's variants: lengths, climbs and controls, each shortest-longest.
QString variantRange(const TCourseRecord &c)
{
    return RealToStrF(4, 1, c.MinLength) + QLatin1Char('-') + RealToStrF(4, 1, c.MaxLength)
        + QStringLiteral("km ") + right(c.MinClimb, 4) + QLatin1Char('-') + right(c.MaxClimb, 4)
        + QStringLiteral("m ") + QString::number(c.MinControls) + QLatin1Char('-')
        + QString::number(c.MaxControls) + QLatin1Char('k');
}

// State of one list. The members from cls to ranker belong to the class being printed and are set
// by startClass(), so the team methods may run only after it returned true. The sink state, the
// width and firstKey last for the whole list.
class TeamListWriter
{
public:
    // kind: 0 start list, 1 relay results, 2 team results.
    TeamListWriter(TReportMode mode, int kind) : mode(mode), kind(kind) { }
    bool write(const QStringList &classes);

private:
    bool startClass(const QString &key);
    void writeResultTeam(const TTeamRecord &team, int k);
    void writeStartTeam(const TTeamRecord &team, int k);
    void relayMembers(const TTeamRecord &team, QString line, int indent, bool withinLimit);
    void teamMembers(const TTeamRecord &team, QString line, int indent);
    void relaySplits(const TTeamRecord &team);
    void writeLine(const QString &text);
    void writeBold(const QString &text);

    TReportMode mode;
    int kind;
    TReportLines lines;
    int32_t count = 0;
    int stage = 1;
    // Grows with the longest heading or bold line so far and is passed to CloseReportSink at the
    // end; it is not reset between classes.
    int width = 100;
    bool templates = false;
    bool firstKey = true;
    TClassRecord cls;
    TCourseRecord course;
    int legs = 1;
    // Highest number of teams printed in the class, 0 for no limit.
    int limit = 0;
    TPlaceRanker ranker;
    // Tells a template that failed to load, which ends the whole list, from a class that is just
    // skipped; startClass() returns false for both.
    bool stopped = false;
};

void TeamListWriter::writeLine(const QString &text)
{
    WriteReportLine(lines, text, count, mode);
}

void TeamListWriter::writeBold(const QString &text)
{
    // Measured without the bold mark, which takes no room in the printed line.
    width = std::max(width, int(text.size()));
    writeLine(QStringLiteral("<B>") + text);
}

// Prepares the members for one class and writes its heading. An unknown class returns false before
// anything is written and before firstKey changes, so the next class still counts as the first and
// gets no page break.
bool TeamListWriter::startClass(const QString &key)
{
    const int32_t classId = FindClassId(key);
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return false;
    cls = ClassBuf;
    // A class without a readable course goes on with an initialised course record instead of the
    // one left over from the class before.
    if (cls.Course[stage] <= 0 || !ReadRecordById(rkCourse, cls.Course[stage])) InitCourseBuffer();
    course = CourseBuf;
    ClassBuf = cls;
    legs = ClassRecordLegCount(cls, stage);
    const bool newPage
        = (kind == 0 ? ListOptions.StartNewPages : ListOptions.ResultNewPages) && !firstKey;
    firstKey = false;
    writeLine(newPage ? QStringLiteral("<FF>") : QStringLiteral(" "));
    if (templates) {
        ClassBuf = cls;
        if (!LoadReportTemplate(kind == 0 ? 2 : 3, 0)) {
            stopped = true;
            return false;
        }
    }
    QString title = QStringLiteral("<B>")
        + (kind == 0 ? LangText("Startovka kategorie", "Class start list")
                     : FinalOrPreliminaryText() + QLatin1Char(' ')
                    + LangText("výsledky kategorie", "class results"))
        + QStringLiteral(": ") + FitWidth(cls.Name, KeyWidth) + QLatin1Char(' ');
    // With combined legs the legs can have courses of their own, so one range would not describe
    // them; the common split header below is left out for the same reason.
    if (cls.CombinedLegs[stage] == 0) title += variantRange(course);
    width = std::max(width, int(title.size()));
    writeLine(title);
    writeLine(QStringLiteral("<B>") + QString(width, QLatin1Char('-')));

    if (kind == 1 && ListOptions.RelSplitTimes && cls.CombinedLegs[stage] == 0) {
        // A star marks a control position shared by the variants. It is shown only when the
        // variants all have the same number of controls, as otherwise a position would not mean
        // the same place in each. The test against CoursePositions keeps the index inside
        // CommonPoint.
        const bool fixed
            = course.MinControls == course.MaxControls && course.MaxControls == course.Controls;
        // Five blanks match the leg number and colon that relaySplits() puts first, and each
        // control number takes six characters like the times below it.
        QString header = QStringLiteral("<I>") + Spaces(5);
        for (int j = 1; j <= course.MaxControls; ++j) {
            const bool common = fixed && j < CoursePositions && course.CommonPoint[size_t(j)] != 0;
            header += QStringLiteral("  ") + right(j, 2)
                + (common ? QStringLiteral("* ") : QStringLiteral("  "));
        }
        writeLine(header);
    }
    limit = ClassPrintLimit(ListOptions, cls);
    // A fresh ranker makes the places start again from 1 in this class.
    ranker = TPlaceRanker();
    return true;
}

QString teamClubShort(const TClubRecord &club, int clubId)
{
    if (clubId == 0 || clubId == VacantClubId) return QStringLiteral("---");
    return club.ShortName;
}

// Writes one line per leg, with just the leg number when the leg has no run. A split that is not
// found leaves six blanks, so later times stay under their control.
void TeamListWriter::relaySplits(const TTeamRecord &team)
{
    // ClassCourseOfLeg gets only the stage and the leg, so the class has to be in its buffer.
    ClassBuf = cls;
    for (int l = 1; l <= legs; ++l) {
        QString line = QStringLiteral("  ") + right(l, 2) + QLatin1Char(':');
        if (FindTeamRun(stage, team.Header.Id, l)) {
            const TRunRecord run = RunBuf;
            int controls = course.MaxControls;
            const int legCourse = ClassCourseOfLeg(stage, l);
            if (cls.CombinedLegs[stage] != 0 && legCourse > 0
                && ReadRecordById(rkCourse, legCourse))
                controls = std::max<int>(CourseBuf.MaxControls, CourseBuf.Controls);
            // Goes one position past the last control: a course of 10 controls gives 11 times, the
            // last without a number in the header.
            for (int p = 1; p <= controls + 1; ++p)
                line += FindSplit(stage, run.Header.Id, p) ? PackedTimeToStr(SplitBuf.AbsTime)
                                                           : Spaces(6);
        }
        writeLine(line);
    }
}

// Puts the members side by side behind the team columns, three to a line, with the following lines
// indented to the same column. Four legs give a line of three and a line with the fourth. With
// templates all legs are filled into one line, written after the loop.
void TeamListWriter::relayMembers(
    const TTeamRecord &team, QString line, int indent, bool withinLimit)
{
    const TEventSettings &s = EventSettingsBuf;
    for (int l = 1; l <= legs; ++l) {
        const Member m = readMember(stage, team.Header.Id, l);
        if (templates) {
            memberToBuffers(m, cls, course);
            FillTemplatePersonFields(line, false);
            FillTemplateRunFields(line, l);
            continue;
        }
        QString part = FitWidth(m.person.Name, std::min<int>(s.NameLength, 18));
        if (ListOptions.RelRegCode)
            part += FitWidth(m.club.ShortName, s.ClubNameLength)
                + FitWidth(m.person.NatCode, s.NatCodeLength) + QLatin1Char(' ');
        part += m.hasRun ? ResultStatusText(m.run, cls, stage, false) : Spaces(10);
        // Takes four characters with or without a place, so the next member does not shift.
        const auto placeText = [&](int32_t n) {
            return QLatin1Char('/') + PadRight(m.hasRun && n != 32000 ? right(n, 3) : Spaces(3), 3);
        };
        part += ListOptions.RelPlaces ? placeText(m.run.Place) : QStringLiteral(" ");
        // In a relay of up to three legs the first leg has no total, as it would repeat the leg's
        // own result. From four legs on, leg 4 stands under leg 1 and prints a total, so leg 1
        // needs that column too for the members to line up.
        if (ListOptions.RelTotal && !(l == 1 && legs < 4)) {
            part += m.hasRun ? ResultStatusText(m.run, cls, stage, true) : Spaces(10);
            part += ListOptions.RelPlaces ? placeText(m.run.TotalPlace) : QStringLiteral(" ");
        } else {
            part += QLatin1Char(' ');
        }
        line += part;
        if (l % MembersPerLine == 0) {
            if (withinLimit) writeBold(line);
            line = Spaces(indent);
        }
    }
    if (!withinLimit) return;
    if (templates)
        WriteTemplateLine(lines, line, count);
    else
        writeBold(line);
}

// Prints three lines for each member: the control codes, the name with the result and the times
// from the start, and the leg times. With templates the legs fill one line for the team and no
// punches are listed.
void TeamListWriter::teamMembers(const TTeamRecord &team, QString line, int indent)
{
    const TEventSettings &s = EventSettingsBuf;
    const bool byCard = s.ElectronicPunching != 0;
    for (int l = 1; l <= legs; ++l) {
        const Member m = readMember(stage, team.Header.Id, l);
        ClassBuf = cls;
        // Loads the course of this member's leg into WorkCourse, where the punched codes are
        // looked up below.
        LoadWorkCourse(false, false, cls.Header.Id, team.NoInCateg, l, 0, 0, 0);
        if (templates) {
            memberToBuffers(m, cls, course);
            FillTemplatePersonFields(line, false);
            FillTemplateRunFields(line, l);
            continue;
        }
        QString result = Spaces(indent) + FitWidth(m.person.Name, std::min<int>(s.NameLength, 40));
        if (ListOptions.RelRegCode)
            result += FitWidth(m.club.ShortName, s.ClubNameLength)
                + FitWidth(m.person.NatCode, s.NatCodeLength) + QLatin1Char(' ');
        result += (m.hasRun ? ResultStatusText(m.run, cls, stage, false) : Spaces(10))
            + QLatin1Char(' ');
        // Both lines start with blanks as wide as the result text. Every punch then adds seven
        // characters to all three lines, which keeps code, time and leg time in one column.
        QString codes = Spaces(int(result.size()));
        QString times = codes;
        if (m.hasRun) {
            // With electronic punching the punches are found by card number and card use,
            // otherwise by the competitor's id with use 0.
            const int32_t card = byCard ? m.run.ChipNo : m.run.Id_Comp;
            const int use = byCard ? m.run.ChipUse : 0;
            const TMinSec start = PackedToMinSec(m.run.StartTime);
            // The first leg is measured from the start. A start at 10:00 with punches at 15:30 and
            // 18:00 gives 5:30 and 8:00 from the start, and legs of 5:30 and 2:30.
            TMinSec previous = start;
            const int punches = std::min<int>(m.run.PunchesNo, MaxTeamPunches);
            for (int p = 1; p <= punches; ++p) {
                if (!FindPunch(stage, card, use, p)) {
                    // The leg after a missing punch has no time either.
                    previous = NoTime.Minutes;
                    continue;
                }
                const int code = PunchBuf.ContCode;
                const TMinSec punch = PackedToMinSec(PunchBuf.PunchTime);
                const bool noPunch = missingPunch(punch) || missingTime(start);
                result
                    += (noPunch ? Spaces(6) : timeText(SubMinSec(punch, start))) + QLatin1Char(' ');
                times += (missingPunch(punch) || missingTime(previous)
                                 ? Spaces(6)
                                 : timeText(SubMinSec(punch, previous)))
                    + QLatin1Char(' ');
                previous = punch;
                int position = 0;
                // Takes the first fixed position with this code, so a control visited twice shows
                // the same letter both times. Positions marked as free order are passed over and
                // show the bare code.
                for (int j = 1; j <= SequenceLastPosition; ++j) {
                    if (WorkCourse.Codes[size_t(j)] == code && code != 0
                        && WorkCourse.FreeOrderMarks[size_t(j)] == 0) {
                        position = j;
                        break;
                    }
                }
                // Positions 1 to 26 become letters: code 45 at position 3 prints as C(45). Later
                // positions and codes not on the course print the number alone.
                const QString codeText = position > 0 && position <= 26
                    ? QChar(QLatin1Char('A').unicode() + position - 1) + QStringLiteral("(")
                        + QString::number(code) + QLatin1Char(')')
                    : QString::number(code);
                codes += PadRight(QLatin1Char(' ') + codeText, 7);
            }
        }
        writeLine(codes);
        writeBold(result);
        writeLine(times);
    }
    if (templates) WriteTemplateLine(lines, line, count);
}

// The run of the leg reached, FinLeg, carries the team's total. A team without that run or without
// a time gets no line and is not passed to the ranker, while a team with a status is printed with
// a blank place.
void TeamListWriter::writeResultTeam(const TTeamRecord &team, int k)
{
    const TEventSettings &s = EventSettingsBuf;
    TeamBuf = team;
    const bool found = FindTeamRun(stage, team.Header.Id, team.FinLeg);
    const TRunRecord finRun = RunBuf;
    const TMinSec t = found ? PackedToMinSec(finRun.TotalTime) : NoTime.Minutes;
    if (t == NoTime.Minutes) return;
    const int32_t place = ranker.Next(finRun.TotalTime, !team.NoOrder);
    const QString placeText = place == NoPlace ? Spaces(3) : right(place, 3);
    const bool withinLimit = limit == 0 || k <= limit;
    const TClubRecord club = readClub(team.Id_Club);
    QString line;
    if (templates) {
        TeamBuf = team;
        ClubBuf = club;
        FillTemplateTeamLine(line);
        PutTemplateField(line, ReportTemplate.Order, placeText);
    } else {
        TeamBuf = team;
        // The start number is counted from the first of the class: with a first number of 201, the
        // third team has 203.
        line = placeText + QLatin1Char(' ') + right(cls.FirstStartNo[stage] + team.NoInCateg - 1, 4)
            + QLatin1Char(' ') + FitWidth(teamClubShort(club, team.Id_Club), s.ClubNameLength)
            + QLatin1Char(' ') + PadRight(team.TeamName, 22)
            + ResultStatusText(finRun, cls, stage, true) + QLatin1Char(' ');
    }
    const int indent = int(line.size());
    if (kind == 1) {
        relayMembers(team, line, indent, withinLimit);
        if (withinLimit && ListOptions.RelSplitTimes) relaySplits(team);
        return;
    }
    if (!withinLimit) return;
    if (!templates) {
        if (StripTimeOffset(t) == double(rsWrongPunch)) {
            // TeamMissingFromLog() takes the team from TeamBuf, so the record must be there before
            // the call.
            TeamBuf = team;
            const QString missing = TeamMissingFromLog();
            if (!missing.isEmpty())
                line += LangText("Chybí", "Missing") + QLatin1Char(':') + missing;
        }
        writeBold(line);
    }
    teamMembers(team, line, indent);
    writeLine(QString());
}

// The order number is the team's position k among the teams read, not a place. Members follow
// three to a line behind the team columns; part collects them and is emptied whenever a line is
// written, so later lines carry only the indent in front.
void TeamListWriter::writeStartTeam(const TTeamRecord &team, int k)
{
    const TEventSettings &s = EventSettingsBuf;
    const TClubRecord club = readClub(team.Id_Club);
    QString line;
    if (templates) {
        TeamBuf = team;
        ClubBuf = club;
        FillTemplateTeamLine(line);
        PutTemplateField(line, ReportTemplate.Order, right(k, 3));
    } else {
        line = right(k, 3) + QLatin1Char(' ') + right(team.TeamNo, 4) + QLatin1Char(' ')
            + PadLeft(QLatin1Char('(') + QString::number(team.Header.Id) + QLatin1Char(')'), 6)
            + QLatin1Char(' ') + FitWidth(teamClubShort(club, team.Id_Club), s.ClubNameLength)
            + QLatin1Char(' ') + PadRight(team.TeamName, 22);
    }
    const int indent = int(line.size());
    QString part;
    for (int l = 1; l <= legs; ++l) {
        const Member m = readMember(stage, team.Header.Id, l);
        if (templates) {
            memberToBuffers(m, cls, course);
            FillTemplatePersonFields(line, false);
            FillTemplateRunFields(line, l);
            continue;
        }
        part += PackedTimeToStr(m.run.StartTime) + QLatin1Char(' ');
        if (ListOptions.RelNames) part += PadRight(m.person.Name, s.NameLength) + QLatin1Char(' ');
        if (ListOptions.RelCards)
            part += (m.run.ChipNo == 0 ? Spaces(7) : right(m.run.ChipNo, 7)) + QLatin1Char(' ');
        if (l % MembersPerLine == 0) {
            writeBold(line + QLatin1Char(' ') + part);
            line = Spaces(indent);
            part.clear();
        }
    }
    if (templates)
        WriteTemplateLine(lines, line, count);
    else
        writeBold(line + QLatin1Char(' ') + part);
}

// Runs the whole list from opening the sink to closing it. Returns false when the sink does not
// open, a template fails to load or closing fails; classes that are unknown or have no teams are
// passed over without a heading.
bool TeamListWriter::write(const QStringList &classes)
{
    stage = CurrentStage;
    templates = ReportTemplatesUsed();
    if (!OpenReportSink(mode, count, lines)) return false;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * RecordCount(rkPerson));
    int counter = 0;
    QStringList sorted;
    // Collects the teams of all the classes in one go; the loop below then takes out the lines of
    // one class at a time. Both kinds of results use the same collection.
    CollectTeamLines(kind == 0 ? 0 : 1, sorted, stage, classes, counter);
    for (const QString &key : classes) {
        const QStringList classLines = ExtractClassLines(sorted, key, KeyWidth);
        if (classLines.isEmpty()) continue;
        if (!startClass(key)) {
            if (stopped) break;
            continue;
        }
        int k = 0;
        for (const QString &line : classLines) {
            if (!ReadRecordById(rkTeam, lineTeam(line))) continue;
            // Copied, because the steps below use TeamBuf themselves. A team that cannot be read
            // is skipped before k is raised and leaves no gap in the numbering.
            const TTeamRecord team = TeamBuf;
            ++k;
            if (kind == 0) {
                writeStartTeam(team, k);
                continue;
            }
            if (limit != 0 && k > limit) break;
            writeResultTeam(team, k);
        }
        // The class is fetched again so that the mark goes into the current record and not into
        // the copy taken before printing. Start lists do not set it, nor does a class whose
        // template failed, since the loop has ended by then.
        if (kind != 0 && GetRecordById(rkClass, cls.Header.Id)) {
            ClassBuf.ResultsPrinted[stage] = 1;
            WriteRecord(rkClass);
        }
    }
    GaugeStop();
    // The list is given up without CloseReportSink, so an open text file has to be closed here and
    // the lines gathered so far are dropped.
    if (stopped) {
        if (mode == rmTextFile) CloseReportFile();
        lines.clear();
        return false;
    }
    const QString caption = kind == 0
        ? LangText("Startovka kategorií týmů", "Start list for classes - teams")
        : LangText("Výsledky kategorií štafet", "Class results for teams");
    return CloseReportSink(mode, lines, caption, ReportHeaderText(), width);
}

} // namespace

bool WriteRelayResults(TReportMode mode, const QStringList &classes)
{
    TeamListWriter writer(mode, 1);
    return writer.write(classes);
}

bool WriteTeamResults(TReportMode mode, const QStringList &classes)
{
    TeamListWriter writer(mode, 2);
    return writer.write(classes);
}

bool WriteRelayStartLists(TReportMode mode, const QStringList &classes)
{
    TeamListWriter writer(mode, 0);
    return writer.write(classes);
}

// Searches the log for the team in TeamBuf and returns the fourth field of the first line whose
// second field holds its id. Fields are split at semicolons and only the text after the colon
// counts: for team 27 the line a:1;b:27;c:0;d:45 gives 45. No log, an unreadable one or no match
// gives an empty text.
QString TeamMissingFromLog()
{
    const QString fileName = TeamLogFileName();
    if (fileName.isEmpty()) return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QString id = QString::number(TeamBuf.Header.Id);
    const auto value = [](const QString &field) {
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : field.mid(colon + 1);
    };
    while (!file.atEnd()) {
        QString line = FromAnsi(file.readLine());
        // The line end would otherwise stay on the last field and be printed with it.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(';'));
        // Shorter lines have no fourth field, and reading it would go past the end of the list.
        if (fields.size() < 4) continue;
        if (value(fields.at(1)).trimmed() == id) return value(fields.at(3));
    }
    return QString();
}
