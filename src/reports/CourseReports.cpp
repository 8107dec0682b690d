/*
 * Writes reports on the current stage: code sequences, classes by course, leg and control use,
 * first controls, and the legs of relay teams. Records are copied out of the shared buffers first,
 * then walked under a gauge and written through a small report object, which has to be opened
 * before writing and closed at the end. The use counts join one-leg courses to classes by course
 * id. The relay length and climb reports also store the range they find in the course record, and
 * the code sequence report prints that range for courses of several legs.
 */
#include "reports/CourseReports.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Pickers.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Every event the program creates lists the codes; no setting turns it off.
constexpr int CodeListing = 1;

// One report being written: the sink's mode, lines and count.
class Report
{
public:
    // The mode is fixed for the whole run, so opening, writing and closing address the same sink.
    // Callers return when open() gives false and so reach close() only after a successful open.
    explicit Report(TReportMode mode) : mode(mode) { }
    bool open() { return OpenReportSink(mode, count, lines); }
    void write(const QString &text) { WriteReportLine(lines, text, count, mode); }
    void heading(const QString &title, int width)
    {
        WriteReportHeading(lines, count, title, width, mode);
    }
    void close(const QString &caption, int width)
    {
        CloseReportSink(mode, lines, caption, ReportHeaderText(), width);
    }

private:
    TReportMode mode;
    int32_t count = 0;
    TReportLines lines;
};

// The gauge of one report: never of 0 items.
class Gauge : public TGaugeRun
{
public:
    Gauge(const QString &caption, int maximum) : TGaugeRun(caption, std::max(maximum, 1)) { }
};

// Both ends belong to the range: 31 and 599 pass, 30 and 600 do not. Positions holding other
// values are left out of the code lists and do not advance the control ordinals.
bool isControlCode(int code)
{
    return code >= 31 && code <= 599;
}

// CurrentStage is used as an index here, so callers check IsValidStage first. ReportCodeSequences
// tells 0, 1 and other values apart; SingleCoursesNote tests for 0 alone.
int relayFlag()
{
    return EventSettingsBuf.TeamStage[CurrentStage];
}

// The last control position N of a course, kept inside the record.
int lastPosition(const TCourseRecord &course)
{
    // The upper bound leaves one position after the last, because the leg search and the comma
    // test look at pos + 1. A negative stored value becomes 0, and loops starting at 1 then do
    // nothing.
    return std::clamp(int(course.LastPosition), 0, CoursePositions - 2);
}

// Reads index 1 of the position, so it suits courses of one leg, and callers test Legs before
// using the result. There is no bounds check on pos.
int codeAt(const TCourseRecord &course, int pos)
{
    return course.Code[size_t(pos)][1];
}

// A one-leg course with no code at position 1 is treated as empty and stays out of the use counts
// and of the leg and control searches.
bool isSingleOfStage(const TCourseRecord &course)
{
    return course.Stage == CurrentStage && course.Legs == 1 && codeAt(course, 1) != 0;
}

int codeUses(const TCourseRecord &course, int code)
{
    // Counts passes, not presence: a course running 31, 45, 52, 45 gives 2 for code 45.
    int uses = 0;
    for (int pos = 1; pos <= lastPosition(course); ++pos)
        uses += codeAt(course, pos) == code ? 1 : 0;
    return uses;
}

// The live records of a kind in key order; read first, so the reports may read other records
// of the kind meanwhile.
template<class Record> QList<Record> recordsInKeyOrder(TRecordKind kind, const Record &buffer)
{
    // The buffer must be the kind's own global record, the one ReadCurrentRecord fills. It comes
    // in by reference, so append() copies the fresh contents on each round.
    QList<Record> records;
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        // Stepping through the keys can still meet deleted records; they are dropped here so that
        // callers need no test of their own.
        if (!IsRecordDeleted(kind)) records.append(buffer);
    }
    return records;
}

QList<TClassRecord> classes()
{
    return recordsInKeyOrder(rkClass, ClassBuf);
}

QList<TCourseRecord> courses()
{
    return recordsInKeyOrder(rkCourse, CourseBuf);
}

QList<TCourseRecord> stageCourses()
{
    // Filtering keeps the key order, and the list holds copies, so later reads into CourseBuf do
    // not disturb it.
    QList<TCourseRecord> list = courses();
    list.removeIf([](const TCourseRecord &c) { return c.Stage != CurrentStage; });
    return list;
}

// The map points of the current stage with a control code that the stage knows by number.
QList<TControlRecord> stageControls()
{
    QList<TControlRecord> points = recordsInKeyOrder(rkControl, ControlBuf);
    // The seek comes last, for points that passed the two cheaper tests. The list is complete by
    // then, so it does not matter which record SeekControl leaves in ControlBuf.
    points.removeIf([](const TControlRecord &p) {
        return p.Stage != CurrentStage || !isControlCode(p.Number)
            || !SeekControl(CurrentStage, p.Number);
    });
    return points;
}

// The course with that id, when it belongs to the current stage.
bool stageCourse(int32_t id, TCourseRecord &course)
{
    // Id 0 means no course and is refused without a read. On false the output keeps what it held,
    // so callers must test the result first; CourseBuf may have changed either way.
    if (id <= 0 || !ReadRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) return false;
    course = CourseBuf;
    return true;
}

QString number(int n)
{
    return QString::number(n);
}

QString right(int n, int width)
{
    return PadLeft(number(n), width);
}

QString controlWord()
{
    return LangText("kontrola", "control");
}

// The classes whose course of the stage is `course`, each as a line with its team count; the
// team counts are added to `total`.
void writeClassesOfCourse(
    Report &report, const QList<TClassRecord> &all, const TCourseRecord &course, int &total)
{
    // Compares the class's Course field, not LegCourse, so a class tied to the course through its
    // legs alone is not listed. The total is added to, not reset, and so runs on over several
    // courses.
    for (const TClassRecord &cls : all) {
        if (cls.Course[CurrentStage] != course.Header.Id) continue;
        report.write(QStringLiteral("   ") + PadRight(cls.Name, 10) + QStringLiteral("   ")
            + number(cls.EntryCount));
        total += cls.EntryCount;
    }
}

// ---- Relay classes

enum class RelayKind { Codes, Lengths, Climb };

// The three lists grow in step, one entry per leg, and leg n stands at index n - 1.
struct RelayTeamLegs
{
    int number = 0; // start number of the team
    QList<double> lengths; // by leg from 1
    QList<int> climbs;
    QList<QList<int>> codes;
};

// The legs of every team of the class, built as each team runs them.
QList<RelayTeamLegs> relayTeams(const TClassRecord &cls, int legs)
{
    QList<RelayTeamLegs> teams;
    const int stage = CurrentStage;
    for (int t = 1; t <= cls.EntryCount; ++t) {
        RelayTeamLegs team;
        // A stored team record may give place t another team number; without a record the place
        // itself is the number.
        std::unique_ptr<TTeam> variant(TTeam::CreateFind(TeamKey(stage, cls.Header.Id, t)));
        const int teamNo = variant->Found ? variant->Rec.TeamNo : t;
        // Team numbers count from 1, hence the - 1: with a first start number of 101, team 3 gets
        // 103.
        team.number = cls.FirstStartNo[stage] + teamNo - 1;
        for (int leg = 1; leg <= legs; ++leg) {
            // The leg is loaded into the shared WorkCourse, which the next round overwrites, so
            // length, climb and codes are copied out at once. The load goes by place t; teamNo
            // serves only the printed number.
            LoadWorkCourse(legs > 1, false, cls.Header.Id, t, leg, 0, 0, 0);
            team.lengths.append(WorkCourse.Length);
            team.climbs.append(WorkCourse.Climb);
            QList<int> codes;
            // The sequence ends at the first 0, and the position limit stops the loop when there
            // is none.
            for (int pos = 1; pos < SequencePositions && WorkCourse.Codes[size_t(pos)] != 0; ++pos)
                codes.append(WorkCourse.Codes[size_t(pos)]);
            team.codes.append(codes);
        }
        teams.append(team);
    }
    return teams;
}

// A chosenLeg of 0 means no filter. A leg number the class does not have leaves its headings
// without team lines.
void writeRelayCodes(
    Report &report, const TClassRecord &cls, const QList<RelayTeamLegs> &teams, int chosenLeg)
{
    report.write(LangText("Kategorie", "Class") + QStringLiteral(": ") + cls.Name);
    report.write(QStringLiteral(" "));
    report.write(LangText("ČÍSLO ÚSEK   KÓDY", "NUMBER LEG    CODES"));
    report.write(Spaces(130));
    for (const RelayTeamLegs &team : teams) {
        for (int leg = 1; leg <= team.codes.size(); ++leg) {
            if (chosenLeg != 0 && leg != chosenLeg) continue;
            QStringList codes;
            for (int code : team.codes.at(leg - 1))
                codes.append(right(code, 3));
            // Team and leg fill 12 columns and the codes follow at 3 each: team 101, leg 2 with
            // codes 31 and 45 gives "101  2", six spaces and " 31, 45".
            report.write(PadRight(number(team.number) + QStringLiteral("  ") + number(leg), 12)
                + codes.join(QLatin1Char(',')));
        }
    }
    report.write(Spaces(40));
}

// Climbs are carried as double so that one set of sums and extremes serves both reports; the
// lengths flag picks the source list, the number format and the fields stored at the end.
void writeRelayValues(Report &report, const TClassRecord &cls, const QList<RelayTeamLegs> &teams,
    int legs, bool lengths)
{
    report.write(LangText("Kategorie", "Class") + QStringLiteral(": ") + cls.Name);
    report.write(Spaces(80));
    QString header = Spaces(80);
    // Each leg has six columns: leg 1 takes 12 to 17, leg 2 takes 18 to 23, and the sum follows to
    // the right of the last leg.
    for (int v = 1; v <= legs; ++v)
        PlaceTextRight(header, 6 * v + 6, 6 * v + 11, number(v) + LangText(".Ús.", ".Leg"));
    PlaceTextRight(header, 6 * legs + 15, 6 * legs + 21, LangText("celkem", "all"));
    report.write(header);

    double shortest = 0;
    double longest = 0;
    // Until a value has been taken the extremes hold 0, which would otherwise stay the shortest.
    // The range spans all legs of all teams in the class, not one team.
    bool first = true;
    for (const RelayTeamLegs &team : teams) {
        QString line = Spaces(80);
        PlaceTextRight(line, 1, 6, LangText("č.", "n.") + number(team.number));
        double sum = 0;
        for (int v = 1; v <= legs; ++v) {
            const double value = lengths ? team.lengths.at(v - 1) : double(team.climbs.at(v - 1));
            sum += value;
            PlaceTextRight(line, 6 * v + 6, 6 * v + 11,
                lengths ? RealToStrF(5, 2, value) : right(int(value), 4));
            if (first || value < shortest) shortest = value;
            if (first || value > longest) longest = value;
            first = false;
        }
        PlaceTextRight(line, 6 * legs + 16, 6 * legs + 22,
            lengths ? RealToStrF(6, 2, sum) : right(int(sum), 4));
        report.write(line);
    }

    // The course keeps its legs' range for the lists that print it.
    TCourseRecord course;
    // Without a measured leg the starting zeros would replace a range stored earlier, so nothing
    // is written then, nor for a class whose Course is not one of this stage. Where classes share
    // a course, the one reported last leaves its range in the record.
    if (!teams.isEmpty() && !first && stageCourse(cls.Course[CurrentStage], course)
        && GetRecordById(rkCourse, course.Header.Id)) {
        if (lengths) {
            CourseBuf.MinLength = shortest;
            CourseBuf.MaxLength = longest;
        } else {
            // The climb fields have 16 bits, so the value is limited before the conversion: 40000
            // is stored as 32767.
            CourseBuf.MinClimb = int16_t(std::clamp(shortest, -32768.0, 32767.0));
            CourseBuf.MaxClimb = int16_t(std::clamp(longest, -32768.0, 32767.0));
        }
        WriteRecord(rkCourse);
    }

    report.write(Spaces(40));
    // An English label longer than its field is written whole rather than cut; the value
    // stands clear of it either way.
    const auto summary = [&](const QString &label, int labelTo, double value, int valueFrom) {
        QString line = Spaces(40);
        // From column 10 a label of n characters ends at 9 + n. The 21 characters of "The highest
        // climbing:" reach column 30, past the 27 asked for, while a value such as " 123 m" takes
        // 33 to 38.
        PlaceTextLeft(line, 10, std::max(labelTo, 9 + int(label.size())), label);
        PlaceTextRight(line, valueFrom, 38,
            lengths ? RealToStrF(6, 3, value) + QStringLiteral(" km")
                    : right(int(value), 4) + QStringLiteral(" m"));
        return line;
    };
    if (lengths) {
        report.write(summary(LangText("Nejkratší úsek:", "The shortest leg:"), 25, shortest, 27));
        report.write(summary(LangText("Nejdelší úsek:", "The longest leg:"), 25, longest, 27));
    } else {
        report.write(
            summary(LangText("Nejmenší stoupání:", "The lowest climbing:"), 27, shortest, 29));
        report.write(
            summary(LangText("Největší stoupání:", "The highest climbing:"), 27, longest, 29));
    }
    QString difference = summary(LangText("Rozdíl:", "Difference:"), 25, longest - shortest, 27);
    // The percentage is relative to the shortest leg, so 0, from a flat leg or a class without
    // teams, must not reach the division. With 4 and 5 km it shows 25.0.
    if (shortest != 0) {
        PlaceTextRight(difference, 40, 48,
            QLatin1Char('(') + RealToStrF(5, 1, (longest - shortest) / shortest * 100)
                + QStringLiteral(" %)"));
    }
    report.write(difference);
    report.write(QStringLiteral(" "));
}

// Common run of the three relay reports: the kind sets titles and width, the user picks classes,
// and the accepted ones are written in turn. The dialogs come before the sink is opened, so
// cancelling leaves no report begun.
void reportRelays(TReportMode mode, RelayKind kind)
{
    if (!IsValidStage(CurrentStage)) return;
    QString dialogCaption;
    QString caption;
    int width = 80;
    switch (kind) {
    case RelayKind::Codes:
        dialogCaption = LangText("Výpis sledů kontrol štafet", "List codes for all teams");
        caption = LangText("Výpis kódů štafet", "List of codes for all teams");
        width = 130;
        break;
    case RelayKind::Lengths:
        dialogCaption = LangText("Výpis délek štafet", "List of lengths for all teams");
        caption = dialogCaption;
        break;
    case RelayKind::Climb:
        dialogCaption = LangText("Výpis stoupání štafet", "List of climbing for all teams");
        caption = dialogCaption;
        break;
    }
    QStringList chosen;
    if (!RunSelectReportsDialog(chosen, 1, dialogCaption) || chosen.isEmpty()) return;
    int chosenLeg = 0;
    // The length and climb reports do not ask for a leg, as their sums and ranges take in the
    // whole team.
    if (kind == RelayKind::Codes) {
        QString answer = QStringLiteral("0");
        if (!MyInputQuery(
                LangText("Úsek", "Leg"), LangText("Úsek (0 všechny)", "Leg (0 all)"), answer))
            return;
        chosenLeg = StrToIntRound(answer);
    }

    Report report(mode);
    if (!report.open()) return;
    {
        // The inner block ends the gauge before close() finishes the report; the other reports
        // keep the same order.
        Gauge gauge(QString(), int(chosen.size()));
        for (const QString &name : std::as_const(chosen)) {
            std::unique_ptr<TKategorie> cls(TKategorie::FindName(name));
            if (!cls) continue;
            const TClassRecord rec = cls->Rec;
            TCourseRecord course;
            // False covers both a missing course and one of another stage. CheckRelayClass then
            // gets null and warns unless the class has combined legs; a refused class is skipped
            // and the rest still run.
            const bool hasCourse = stageCourse(rec.Course[CurrentStage], course);
            if (!CheckRelayClass(rec, hasCourse ? &course : nullptr)) continue;
            // At least one leg is needed, so that each team has a value to print and to compare.
            const int legs = std::clamp(cls->LegCount(CurrentStage), 1, MaxCourseLegs);
            const QList<RelayTeamLegs> teams = relayTeams(rec, legs);
            if (kind == RelayKind::Codes)
                writeRelayCodes(report, rec, teams, chosenLeg);
            else
                writeRelayValues(report, rec, teams, legs, kind == RelayKind::Lengths);
            gauge.Next();
        }
    }
    report.close(caption, width);
}

} // namespace

// Heading suffix telling the reader that relay courses were left out. The stage is tested before
// relayFlag() because that indexes by it; a bad stage gives an empty text.
QString SingleCoursesNote()
{
    if (!IsValidStage(CurrentStage) || relayFlag() == 0) return QString();
    return LangText("(jen jednotlivci)", "(single courses only)");
}

// Adds passes over the stage's one-leg courses: one course visiting the code twice and another
// once give 3. The courses are read again on each call, which overwrites CourseBuf.
int CountCourseCodeUses(int code)
{
    int uses = 0;
    for (const TCourseRecord &course : stageCourses()) {
        if (isSingleOfStage(course)) uses += codeUses(course, code);
    }
    return uses;
}

// Repeat visits weigh in both results: a class of 20 whose course visits the code twice adds 2 to
// the return value and 40 to competitors. The stage must be valid, since the class fields are
// indexed by it.
int CountClassCodeUses(int code, int &competitors)
{
    competitors = 0;
    // Each course is counted once and looked up by id, as several classes may share it. A course
    // without the code stays in with 0 and adds nothing; a class without a one-leg course finds no
    // entry.
    QHash<int32_t, int> usesByCourse;
    for (const TCourseRecord &course : stageCourses()) {
        if (isSingleOfStage(course)) usesByCourse.insert(course.Header.Id, codeUses(course, code));
    }
    int uses = 0;
    for (const TClassRecord &cls : classes()) {
        const auto found = usesByCourse.constFind(cls.Course[CurrentStage]);
        if (found == usesByCourse.constEnd()) continue;
        uses += found.value();
        competitors += found.value() * cls.EntryCount;
    }
    return uses;
}

// Combined legs are enough to pass, even with a null course; otherwise the course needs more than
// one leg. On failure the user is warned, with a text that depends on whether there is a course,
// and the caller leaves the class out.
bool CheckRelayClass(const TClassRecord &cls, const TCourseRecord *course)
{
    if (cls.CombinedLegs[CurrentStage] > 0 || (course && course->Legs > 1)) return true;
    const QString message = course
        ? FormatS(LangText("%s není trať štafet", "%s is not a relay course"), {cls.Name})
        : cls.Name + QLatin1Char(' ') + LangText("nemá trať", "has not a course");
    MyMessageDlg(QString(), message, mtWarning, mbOK, 0);
    return false;
}

void ReportCodeSequences(TReportMode mode, bool byCourses)
{
    if (!IsValidStage(CurrentStage)) return;
    Report report(mode);
    if (!report.open()) return;
    report.heading(byCourses ? LangText("SLEDY KÓDŮ VŠECH TRATÍ", "CODES BY COURSES")
                             : LangText("SLEDY KÓDŮ VŠECH KATEGORIÍ", "CODES BY CLASSES"),
        80);
    const QString first = FitWidth(
        byCourses ? LangText("TRAŤ    ", "COURSE  ") : LangText("KATEG.  ", "CLASS   "), 8);
    const int relay = relayFlag();
    // Flag 0 gets numbered code columns and flag 1 the columns for ranges; with another value only
    // the blank line below is written.
    if (relay == 0) {
        QString header = first;
        for (int n = 1; n <= 12; ++n)
            header += PadRight(number(n), 4);
        report.write(
            header + PadRight(LangText("DÉLKA STOU.KONTROL   ", "LENGTH CLIMB CONTR.  "), 21));
    } else if (relay == 1) {
        report.write(first + Spaces(5)
            + PadRight(LangText("DÉLKA           STOUPÁNÍ    KONTROL",
                           "LENGTH          CLIMBING    CONTROLS"),
                36));
    }
    report.write(QString());

    struct Item
    {
        QString name;
        int nameWidth;
        int32_t courseId;
    };
    QList<Item> items;
    if (byCourses) {
        // Courses of other stages enter the list too; stageCourse() drops them in the loop below,
        // after the gauge has counted them.
        for (const TCourseRecord &course : courses())
            items.append({course.Name, 10, course.Header.Id});
    } else {
        const int nameWidth = TrknConfig.ClassLength;
        for (const TClassRecord &cls : classes()) {
            // A class without a course of its own is shown with the course of its first leg.
            const int32_t id = cls.Course[CurrentStage] != 0 ? cls.Course[CurrentStage]
                                                             : cls.LegCourse[CurrentStage][1];
            items.append({cls.Name, nameWidth, id});
        }
    }

    const QString controlsMark = LangText("_c_controls", "c");
    auto gauge
        = std::make_unique<Gauge>(LangText("vytvářím seznam ", "creating list"), int(items.size()));
    for (const Item &item : std::as_const(items)) {
        gauge->Next();
        TCourseRecord course;
        if (!stageCourse(item.courseId, course)) continue;
        QString line = Spaces(80);
        PlaceTextLeft(line, 1, item.nameWidth, item.name);
        const bool single = course.Legs == 1;
        if (single) {
            PlaceTextRight(
                line, 8, 13, QString::number(course.Length, 'f', 1) + QStringLiteral("km"));
            PlaceTextRight(line, 14, 18, right(course.Climb, 4) + QLatin1Char('m'));
            PlaceTextRight(line, 20, 22, right(course.Controls, 2) + controlsMark);
        } else {
            // These ranges are read from the record, not worked out here. ReportRelayLengths and
            // ReportRelayClimb store the length and climb ranges, so a changed course shows its
            // earlier values until they are stored again.
            PlaceTextRight(line, 10, 24,
                RealToStrF(6, 3, course.MinLength) + QStringLiteral(" - ")
                    + RealToStrF(6, 3, course.MaxLength) + QStringLiteral("km"));
            PlaceTextRight(line, 26, 38,
                right(course.MinClimb, 4) + QStringLiteral(" - ") + right(course.MaxClimb, 4)
                    + QLatin1Char('m'));
            PlaceTextRight(line, 39, 47,
                right(course.MinControls, 2) + QLatin1Char('-') + right(course.MaxControls, 2)
                    + controlsMark);
        }
        int slot = 1;
        if (single && course.Controls > 0 && CodeListing == 1) {
            const int last = lastPosition(course);
            for (int pos = 1; pos <= last; ++pos) {
                const int code = codeAt(course, pos);
                if (!isControlCode(code)) continue;
                // Slot 1 takes columns 29 to 31 and slot 12 columns 73 to 75, with the comma in
                // the column after. The comma looks at the very next position, so a code followed
                // by a non-control value gets none.
                PlaceTextRight(line, 25 + 4 * slot, 27 + 4 * slot, number(code));
                if (pos < last && isControlCode(codeAt(course, pos + 1)))
                    PlaceTextLeft(line, 28 + 4 * slot, 28 + 4 * slot, QStringLiteral(","));
                // After the twelfth code the row is written and a new one begun without the name:
                // 14 codes make a row of 12 and a row of 2.
                if (++slot > 12) {
                    report.write(line);
                    line = Spaces(80);
                    slot = 1;
                }
            }
        }
        // Slot 1 means that no codes are waiting. With relay flag 0 the line is then dropped, so
        // exactly 12 codes leave no empty row behind, and a course without listed codes gets no
        // row. With another flag the line is written regardless, since relay courses show values
        // without codes.
        if (!(CodeListing != 0 && slot == 1 && relay == 0)) report.write(line);
    }
    gauge.reset();
    report.close(LangText("Výpis sledů kódů všech", "List of codes by") + QLatin1Char(' ')
            + (byCourses ? LangText("tratí", "courses") : LangText("kategorií", "classes")),
        80);
}

// Courses that no class runs are printed as well, with a sum of 0.
void ReportClassesByCourses(TReportMode mode)
{
    if (!IsValidStage(CurrentStage)) return;
    Report report(mode);
    if (!report.open()) return;
    report.heading(LangText("PŘIŘAZENÍ KATEGORIÍ TRATÍM", "RELATION OF CLASSES TO COURSES"), 80);
    const QList<TCourseRecord> stage = stageCourses();
    const QList<TClassRecord> all = classes();
    const int stageNo = CurrentStage;
    {
        Gauge gauge(
            LangText("vytvářím seznam přiřazení k tratím", "creating list"), int(stage.size()));
        for (const TCourseRecord &course : stage) {
            gauge.Next();
            const int32_t id = course.Header.Id;
            report.write(LangText("Trať : ", "Course : ") + course.Name);
            int sum = 0;
            for (const TClassRecord &cls : all) {
                // A class with two or more combined legs is placed by the course of its first leg,
                // not by Course. Joining both tests in one condition keeps a class that matches
                // either way to a single line and a single count.
                const bool runs = (cls.Course[stageNo] == id && cls.CombinedLegs[stageNo] < 2)
                    || cls.LegCourse[stageNo][1] == id;
                if (!runs) continue;
                report.write(QStringLiteral("  ") + PadRight(cls.Name, 10) + QStringLiteral("     ")
                    + right(cls.EntryCount, 4));
                sum += cls.EntryCount;
            }
            // The label follows the last class of all, whichever course it runs.
            const bool competitors
                = course.Legs == 1 && (all.isEmpty() || all.last().CombinedLegs[stageNo] < 2);
            const QString label = competitors ? LangText("Závodníků :", "Competitors :")
                                              : LangText("Štafet :", "Teams :");
            report.write(PadRight(QStringLiteral("  ") + label, 17) + right(sum, 4));
        }
    }
    report.close(LangText("Přiřazení kategorií tratím", "Classes by courses"), 80);
}

// Looks for two controls that stand next to each other in a one-leg course, in either direction. A
// 0 from either prompt ends the report before the sink is opened.
void ReportLegUsage(TReportMode mode)
{
    if (!IsValidStage(CurrentStage)) return;
    const int from = AskControlCode(LangText("Začátek postupu", "The begining of leg"));
    if (from == 0) return;
    const int to = AskControlCode(LangText("Konec postupu", "The end of leg"));
    if (to == 0) return;

    Report report(mode);
    if (!report.open()) return;
    report.heading(LangText("Výpis využití postupu ", "List of utilization of leg ") + number(from)
            + QLatin1Char('-') + number(to) + QLatin1Char(' ') + SingleCoursesNote(),
        80);
    report.write(QStringLiteral(" "));
    report.write(QLatin1Char(' ') + LangText("Tratí", "Courses") + QLatin1Char(':'));
    const QList<TCourseRecord> stage = stageCourses();
    const QList<TClassRecord> all = classes();
    int total = 0;
    bool anyMatch = false;
    {
        Gauge gauge(LangText("počítám využití postupu", "calculating"), int(stage.size()));
        for (const TCourseRecord &course : stage) {
            gauge.Next();
            if (!isSingleOfStage(course)) continue;
            bool matched = false;
            int j = 0;
            for (int k = 1; k <= lastPosition(course); ++k) {
                // The ordinal of the control at k, not raised by non-control positions. For codes
                // 31, 45, 52 and the leg 45 to 52 the match comes at k = 2 and prints "2-3.".
                if (isControlCode(codeAt(course, k))) ++j;
                const int a = codeAt(course, k);
                const int b = codeAt(course, k + 1);
                QString what;
                if (a == from && b == to)
                    what = controlWord();
                else if (a == to && b == from)
                    what = LangText("kontrola    OPAČNĚ", "control  BACKWARDS");
                else
                    continue;
                report.write(PadRight(course.Name, 10) + QStringLiteral("   ") + number(j)
                    + QLatin1Char('-') + number(j + 1) + QLatin1Char('.') + what);
                // A course using the leg twice prints two lines, but its classes are written once
                // after the loop. The total therefore counts competitors rather than passes, and
                // includes those who run the leg backwards.
                matched = true;
            }
            if (!matched) continue;
            anyMatch = true;
            writeClassesOfCourse(report, all, course, total);
        }
    }
    // The Czech text holds a no-break space before the number.
    if (anyMatch) {
        report.write(
            FormatS(LangText("Postupem probíhá %s závodníků", "The leg is used by %s competitors"),
                {number(total)}));
        report.write(QStringLiteral(" "));
    }
    report.close(LangText("Použití postupu", "Utilization of leg"), 80);
}

// Groups classes by the control they run to first and puts first start, interval and last start
// side by side, so that start times of classes meeting at one control can be compared.
void ReportFirstControls(TReportMode mode)
{
    if (!IsValidStage(CurrentStage)) return;
    Report report(mode);
    if (!report.open()) return;
    report.heading(
        LangText("PRVNÍ KONTROLY", "FIRST CONTROLS") + QLatin1Char(' ') + SingleCoursesNote(), 80);
    report.write(QStringLiteral(" "));
    QString header = Spaces(80);
    PlaceTextLeft(header, 49, 75, LangText("první interval poslední", "first  interval last"));
    report.write(header);
    report.write(QStringLiteral(" "));

    const int stage = CurrentStage;
    const QList<TControlRecord> points = stageControls();
    const QList<TClassRecord> all = classes();
    QHash<int32_t, TCourseRecord> singles;
    for (const TCourseRecord &course : stageCourses()) {
        // No code at position 1 is asked for here, because the first control is found by its
        // number further down.
        if (course.Legs == 1) singles.insert(course.Header.Id, course);
    }
    // In the default rounding mode halves go to the even number: 2.5 minutes print as 2 and 3.5 as
    // 4.
    const auto whole = [](double minutes) { return number(int(std::nearbyint(minutes))); };
    {
        Gauge gauge(LangText("vytvářímm seznam prvních kontrol", "creating list of first controls"),
            int(points.size()));
        for (const TControlRecord &point : points) {
            gauge.Next();
            bool titled = false;
            for (const TClassRecord &cls : all) {
                const auto found = singles.constFind(cls.Course[stage]);
                if (found == singles.constEnd()) continue;
                const TCourseRecord &course = found.value();
                int firstCode = 0;
                for (int pos = 1; pos <= SequenceLastPosition; ++pos) {
                    // The first control is the position numbered 1, which need not be position 1
                    // of the course. When no position has that number, firstCode stays 0 and the
                    // class is left out.
                    if (course.ControlNo[size_t(pos)][1] == 1) {
                        firstCode = codeAt(course, pos);
                        break;
                    }
                }
                if (firstCode == 0 || firstCode != point.Number) continue;
                // The title waits for the first matching class, so a control that no class starts
                // with leaves no line.
                if (!titled) {
                    report.write(controlWord() + QStringLiteral(": ") + number(point.Number));
                    titled = true;
                }
                QString line = Spaces(50);
                PlaceTextRight(line, 5, 15, LangText("Kategorie", "Class") + QLatin1Char(':'));
                PlaceTextLeft(line, 17, 26, cls.Name);
                PlaceTextRight(line, 30, 39, LangText("Trať", "Course") + QLatin1Char(':'));
                PlaceTextLeft(line, 41, 50, course.Name);
                PlaceTextLeft(line, 52, 55, whole(cls.FirstStart[stage]));
                PlaceTextLeft(line, 57, 60, whole(cls.StartInterval[stage]));
                PlaceTextLeft(line, 62, 65, whole(cls.LastStart[stage]));
                report.write(line);
            }
        }
    }
    report.close(LangText("Výpis prvních kontrol", "List of first controls"), 80);
}

// Controls that no course uses are listed with zeros. The figures count repeat visits, so the
// competitor column can exceed the number of people running.
void ReportControlLoad(TReportMode mode)
{
    if (!IsValidStage(CurrentStage)) return;
    Report report(mode);
    if (!report.open()) return;
    report.heading(
        LangText("VYUŽITÍ KONTROL", "CLASSES AND COURSES BY CONTROLS") + SingleCoursesNote(), 80);
    report.write(LangText(
        "Kontrola   Tratí   Kategorií  Závodníků", "Control   Courses   Classes   Competitors"));
    report.write(QStringLiteral(" "));
    const QList<TControlRecord> points = stageControls();
    {
        Gauge gauge(
            LangText("vytvářím seznam využití kontrol", "creating list"), int(points.size()));
        for (const TControlRecord &point : points) {
            gauge.Next();
            int competitors = 0;
            // The call fills competitors, so it has to come before that column is placed. Both
            // counts read the course records again for each point, which the copied list of points
            // does not feel.
            const int classUses = CountClassCodeUses(point.Number, competitors);
            QString line = Spaces(60);
            PlaceTextRight(line, 1, 3, number(point.Number));
            PlaceTextRight(line, 13, 15, number(CountCourseCodeUses(point.Number)));
            PlaceTextRight(line, 22, 24, number(classUses));
            PlaceTextRight(line, 33, 37, number(competitors));
            report.write(line);
        }
    }
    report.close(LangText("Využití kontrol", "Control load"), 80);
}

void ReportControlUsage(TReportMode mode)
{
    if (!IsValidStage(CurrentStage)) return;
    const int code = AskControlCode(LangText("Použití kontroly", "Using the control"));
    if (code == 0) return;
    // An unknown code is reported in a message and no report is begun.
    if (!SeekControl(CurrentStage, code)) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kontrola %s nenalezena", "Control %s not found"), {number(code)}),
            mtWarning, mbOK, 0);
        return;
    }
    // The seek has left the point in ControlBuf; the copy keeps its position and text for the
    // heading lines, whatever is read in between.
    const TControlRecord point = ControlBuf;

    Report report(mode);
    if (!report.open()) return;
    report.heading(
        LangText("POUŽITÍ KONTROLY", "USING THE CONTROL") + QLatin1Char(' ') + SingleCoursesNote(),
        80);
    report.write(QLatin1Char(' ') + LangText("KONTROLA", "CONTROL") + QStringLiteral(" :")
        + number(code) + QStringLiteral("  (") + RealToStrF(6, 2, point.X) + QLatin1Char(',')
        + RealToStrF(6, 2, point.Y) + QStringLiteral(")  ") + point.Text);
    report.write(QStringLiteral(" "));
    report.write(LangText("Tratí", "Courses") + QLatin1Char(':'));
    const QList<TCourseRecord> stage = stageCourses();
    const QList<TClassRecord> all = classes();
    int total = 0;
    bool anyMatch = false;
    {
        Gauge gauge(
            LangText("vytvářím seznam použití kontroly", "creating list of using the control"),
            int(stage.size()));
        for (const TCourseRecord &course : stage) {
            gauge.Next();
            if (!isSingleOfStage(course)) continue;
            bool matched = false;
            int j = 0;
            for (int k = 1; k <= lastPosition(course); ++k) {
                // Gives the control's place among the controls of the course: with codes 31, 45,
                // 52, 45 a search for 45 prints places 2 and 4.
                if (isControlCode(codeAt(course, k))) ++j;
                if (codeAt(course, k) != code) continue;
                report.write(
                    PadRight(course.Name, 11) + number(j) + QLatin1Char('.') + controlWord());
                matched = true;
            }
            if (!matched) continue;
            anyMatch = true;
            // Called once per matching course, outside the position loop: a class of 20 whose
            // course visits the control twice adds 20 here, where ReportControlLoad shows 40.
            writeClassesOfCourse(report, all, course, total);
        }
    }
    // The Czech text holds a no-break space before the number.
    if (anyMatch) {
        report.write(FormatS(
            LangText("Kontrolou probíhá %s závodníků", "The control is used by %s competitors"),
            {number(total)}));
        report.write(QStringLiteral(" "));
    }
    report.close(LangText("Použití kontroly", "Control load"), 80);
}

void ReportRelayCodes(TReportMode mode)
{
    reportRelays(mode, RelayKind::Codes);
}

// Besides printing, this run stores the shortest and longest leg in the course records, so it
// changes event data whatever the mode.
void ReportRelayLengths(TReportMode mode)
{
    reportRelays(mode, RelayKind::Lengths);
}

// Stores the lowest and highest climb in the course records in the same way, leaving the length
// range alone.
void ReportRelayClimb(TReportMode mode)
{
    reportRelays(mode, RelayKind::Climb);
}
