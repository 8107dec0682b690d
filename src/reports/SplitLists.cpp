/*
 * Produces two outputs from the same stage results: a printed list with split times, and one
 * animation data file per class. Both collect sorted run lines, pick out those of each requested
 * class, and load every line's records into the shared global buffers before formatting it.
 * Control codes come from the shared WorkCourse, which has to be loaded for the current class
 * first. Loading one record can disturb another buffer, so the code copies what it still needs and
 * puts it back. The list goes through a report sink, while the animation data is gathered in
 * memory and written class by class.
 */
#include "reports/SplitLists.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/ResultStatus.h"
#include "data/WorkCourse.h"
#include "finish/PunchCheck.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "reports/ListBuilder.h"
#include "reports/PlaceCalc.h"
#include "reports/WebNames.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <algorithm>

namespace {

// A collected line holds two keys of this width and then the competitor's id, so the order value
// starts at column 10 and the id at column 20.
constexpr int KeyWidth = 10;
constexpr int MaxColumns = 192;
constexpr int MaxWebPunches = 191;

TRouteLineFormatter routeLineFormatter;

QString right(int n, int width)
{
    return QString::number(n).rightJustified(width);
}

QString timeText(TMinSec t)
{
    return PackedTimeToStr(MinSecToPacked(t));
}

bool missingTime(TMinSec t)
{
    // Anything at or above the NoTime value counts as missing, not just NoTime itself.
    return t >= NoTime.Minutes;
}

// The card and card use under which the run's punches are stored.
void punchKey(const TRunRecord &run, int32_t &card, int &use)
{
    // With electronic punching the punches belong to a card and its use number; otherwise the
    // competitor's id stands in for the card, with use 0.
    const bool byCard = EventSettingsBuf.ElectronicPunching != 0;
    card = byCard ? run.ChipNo : run.Id_Comp;
    use = byCard ? run.ChipUse : 0;
}

// The line's competitor, individual run of the stage, class, course and club into their buffers;
// false when the run is missing.
bool loadLine(const QString &line, int stage)
{
    // The order of reads matters: the run gives the class, the class gives the course of this
    // stage, and the person gives the club. Each record that is absent is replaced by an
    // initialised buffer, so nothing from the previous line shows through.
    const int id = StrToIntRound(line.mid(2 * KeyWidth));
    if (!ReadDataBackCasEtaZav(stage, id)) return false;
    const TRunRecord run = RunBuf;
    if (!ReadRecordById(rkPerson, id)) InitPersonBuffer();
    if (run.Id_Categ == 0 || !ReadRecordById(rkClass, run.Id_Categ)) InitClassBuffer();
    if (ClassBuf.Course[stage] <= 0 || !ReadRecordById(rkCourse, ClassBuf.Course[stage]))
        InitCourseBuffer();
    const int club = PersonBuf.Id_Club;
    // Competitors without a club, or with the vacant one, are shown with blank club fields, hence
    // the explicit clearing after the initialisation.
    if (club == 0 || club == VacantClubId || !ReadRecordById(rkClub, club)) {
        InitClubBuffer();
        ClubBuf.ShortName.clear();
        ClubBuf.Name.clear();
        ClubBuf.Country.clear();
    }
    // The reads above may have changed RunBuf, so callers get back the run that was found first.
    RunBuf = run;
    return true;
}

QStringList collectLines(const QStringList &classes, int stage)
{
    QStringList lines;
    int counter = 0;
    CollectRunLines(2, 1, 1, 0, lines, stage, counter, &classes);
    return lines;
}

// Writes the split time list for one call. write() fixes the stage and the page measures once,
// startClass() sets the options that hold for a class, and writeRun() fills the row strings for
// one competitor, which flushRows() sends out whenever they are full. The row strings carry over
// between these calls, so the order has to be kept.
class SplitListWriter
{
public:
    explicit SplitListWriter(TReportMode mode) : mode(mode) { }
    bool write(const QStringList &classes);

private:
    void startClass(bool newPage);
    void writeRun(int k, const QString &orderValue);
    void flushRows(bool withinLimit);

    TReportMode mode;
    TReportLines lines;
    int32_t count = 0;
    int stage = 1;
    int perRow = 16;
    int leftWidth = 0;
    int width = 0;
    bool places = false;
    bool punchRows = false;
    bool scoreRows = false;
    int columns = 0;
    int limit = 0;
    TPlaceRanker ranker;
    QString codeRow;
    QString rowA;
    QString rowB;
};

void SplitListWriter::startClass(bool newPage)
{
    // LoadWorkCourse fills WorkCourse but may overwrite these buffers, so they are saved around
    // the call; the title and the options below read them again.
    const TClassRecord cls = ClassBuf;
    const TCourseRecord course = CourseBuf;
    const TRunRecord run = RunBuf;
    LoadWorkCourse(false, false, cls.Header.Id, 0, 0, 0, 0, 0);
    ClassBuf = cls;
    CourseBuf = course;
    RunBuf = run;
    WriteReportLine(lines, newPage ? QStringLiteral("<FF>") : QStringLiteral(" "), count, mode);
    WriteReportLine(lines,
        QStringLiteral("<B>")
            + LangText("Výsledky kategorie s mezičasy", "Class results with splittimes")
            + QStringLiteral(": ") + FitWidth(ClassBuf.Name, KeyWidth) + QLatin1Char(' ')
            + RealToStrF(4, 1, WorkCourse.Length) + QStringLiteral("km ")
            + right(WorkCourse.Climb, 4) + QStringLiteral("m ")
            + QString::number(WorkCourse.ControlCount) + QLatin1Char('k'),
        count, mode);
    WriteReportLine(lines, QStringLiteral("<B>") + QString(width, QLatin1Char('-')), count, mode);

    // A free order on the course or anywhere in the loaded sequence switches the class from
    // computed splits to the punches as read. Places at controls are then turned off, as
    // competitors do not share a sequence to be compared on.
    punchRows = CourseBuf.FreeSequence != 0 || WorkCourse.FreeSequence != 0
        || WorkCourse.FreeOrderPresent != 0;
    scoreRows = punchRows && ClassBuf.ScoringMode[stage] == smScore;
    places = ListOptions.STPlaces && !punchRows;
    if (!punchRows) {
        columns = std::min<int>(WorkCourse.ControlCount, MaxColumns);
        // With several variants a column number has no single control code, so four blanks take
        // the place of the dash and code. Either way the cell is 7 wide, or 10 with places, to
        // match the time cells below it.
        const bool variants = CourseBuf.Variants > 1;
        QString header = Spaces(leftWidth);
        for (int j = 1; j <= columns; ++j) {
            header += QLatin1Char(' ') + right(j, 2);
            header += variants ? QStringLiteral("    ")
                               : QLatin1Char('-')
                    + PadRight(QString::number(WorkCourse.CodesByNumber[size_t(j)]), 3);
            if (ListOptions.STPlaces) header += Spaces(3);
            // The header is folded like the runs' rows: 20 controls at 16 per row give one header
            // line for 1 to 16 and a second for 17 to 20.
            if (j % perRow == 0) {
                WriteReportLine(lines, QStringLiteral("<I>") + header, count, mode);
                header = Spaces(leftWidth);
            }
        }
        // Writes the unfinished last header line; when the count divides evenly the loop has
        // already written it, and a course without controls gets none.
        if (columns % perRow != 0)
            WriteReportLine(lines, QStringLiteral("<I>") + header, count, mode);
    }
    limit = ClassPrintLimit(ListOptions, ClassBuf);
    // A fresh ranker makes places start again for each class.
    ranker = TPlaceRanker();
}

void SplitListWriter::flushRows(bool withinLimit)
{
    // Rows past the print limit are discarded, but the strings are reset all the same so that they
    // do not grow into the next rows.
    if (withinLimit) {
        if (punchRows) WriteReportLine(lines, QStringLiteral("<I>") + codeRow, count, mode);
        WriteReportLine(lines, QStringLiteral("<B>") + rowA, count, mode);
        WriteReportLine(lines, rowB, count, mode);
    }
    // Follow-up rows begin with a blank left part, so the name and club stand only beside the
    // first group of columns.
    codeRow = rowA = rowB = Spaces(leftWidth);
}

void SplitListWriter::writeRun(int k, const QString &orderValue)
{
    const TRunRecord run = RunBuf;
    // The ranker works from the order value of successive runs, so it has to be called once per
    // run, in sorted order.
    const int32_t place = ranker.Next(orderValue, RunTakesPlace(run, false));
    const QString placeText = place == NoPlace ? Spaces(3) : right(place, 3);

    rowA = placeText + QLatin1Char(' ');
    if (ListOptions.ResultID) rowA += QLatin1Char(' ') + right(run.Id_Comp, 5) + QLatin1Char(' ');
    rowA += PadRight(PersonBuf.Name, EventSettingsBuf.NameLength) + QLatin1Char(' ')
        + ResultStatusText(run, ClassBuf, stage, false);
    // The indent of 4, or 11 with ids, puts the club right below the competitor's name.
    rowB = (ListOptions.ResultID ? Spaces(7) : QString()) + QStringLiteral("    ") + ClubBuf.Name;
    rowB = FitWidth(rowB, leftWidth);
    rowA = FitWidth(rowA, leftWidth);
    codeRow = Spaces(leftWidth);

    // A limit of 0 prints everybody; with a limit of 10, the run with k = 11 is still worked
    // through but not written.
    const bool withinLimit = limit == 0 || k <= limit;
    const int positions = punchRows ? std::min<int>(run.PunchesNo, MaxColumns) : columns;
    int32_t card = 0;
    int use = 0;
    punchKey(run, card, use);
    const TMinSec start = PackedToMinSec(run.StartTime);
    // The first leg is measured from the start, so the start time acts as the punch before the
    // first.
    TMinSec previousPunch = start;
    const QChar separator = places ? QLatin1Char('/') : QLatin1Char(' ');
    // Columns added since the last written rows; a run's first rows are written even without
    // any column, so that no competitor is left out of the list.
    int pending = 0;
    bool written = false;
    for (int p = 1; p <= positions; ++p) {
        ++pending;
        if (punchRows) {
            // A punch that cannot be found ends the run's columns with one blank cell; the pending
            // count is already raised, so the part row is still written.
            if (!FindPunch(stage, card, use, p)) {
                codeRow += Spaces(7);
                rowA += Spaces(7);
                rowB += Spaces(7);
                break;
            }
            const int code = PunchBuf.ContCode;
            const TMinSec punch = PackedToMinSec(PunchBuf.PunchTime);
            QString codeText = code == 0 ? QString() : right(code, 3);
            // In a score event the cell joins code and points: code 45 worth 4 points reads "
            // 45-4". A control that is not found counts 0 points, and a punch with code 0 leaves
            // the cell blank.
            if (scoreRows && code != 0) {
                const int points = SeekControl(stage, code) ? ControlBuf.ScorePoints : 0;
                codeText += QLatin1Char('-') + QString::number(points);
            } else {
                codeText = QLatin1Char(' ') + codeText;
            }
            codeRow += PadRight(codeText, 7);
            const bool noPunch = missingTime(punch) || missingTime(start);
            rowA += (noPunch ? Spaces(6) : timeText(SubMinSec(punch, start))) + QLatin1Char(' ');
            // A leg needs both of its ends. If punch 2 has no time, legs 2 and 3 are both blank,
            // and leg 4 is shown again once punches 3 and 4 have times.
            const bool noLeg = missingTime(punch) || missingTime(previousPunch);
            rowB += (noLeg ? Spaces(6) : timeText(SubMinSec(punch, previousPunch)))
                + QLatin1Char(' ');
            previousPunch = punch;
        } else {
            if (!FindSplit(stage, run.Header.Id, p)) {
                rowA += Spaces(7);
                rowB += Spaces(7);
                break;
            }
            const TSplitRecord split = SplitBuf;
            const auto placeAt = [](int32_t n) {
                // The place cell is 3 wide: first place reads "1* ", twelfth "12 ", and the value
                // 32000 is left blank.
                if (n == 32000) return Spaces(3);
                return PadRight(QString::number(n) + (n == 1 ? QStringLiteral("*") : QString()), 3);
            };
            rowA += PackedTimeToStr(split.AbsTime) + separator;
            if (places) rowA += placeAt(split.PlaceOnCont);
            rowB += PackedTimeToStr(split.SplitTime) + separator;
            if (places) rowB += placeAt(split.PlaceInPart);
        }
        if (p % perRow == 0) {
            flushRows(withinLimit);
            pending = 0;
            written = true;
        }
    }
    // At 16 columns per row, 32 positions are fully written inside the loop and add nothing here,
    // while 20 leave 4 columns to write.
    if (pending > 0 || !written) flushRows(withinLimit);
}

bool SplitListWriter::write(const QStringList &classes)
{
    stage = CurrentStage;
    const TEventSettings &s = EventSettingsBuf;
    // A setting below 1 falls back to 16, which also keeps the modulo by perRow from dividing by
    // zero.
    perRow = s.SplitColumns < 1 ? 16 : s.SplitColumns;
    // The 15 covers the place with its blank (4), the blank after the name (1) and 10 for the
    // status text; the id takes 7 more. With a name length of 25 and no ids this is 40, and 16
    // columns of 7 then make a width of 153.
    leftWidth = s.NameLength + 15 + (ListOptions.ResultID ? 7 : 0);
    width = leftWidth + perRow * (ListOptions.STPlaces ? 10 : 7) + 1;
    if (!OpenReportSink(mode, count, lines)) return false;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * RecordCount(rkPerson));
    const QStringList sorted = collectLines(classes, stage);
    bool firstKey = true;
    for (const QString &key : classes) {
        const QStringList classLines = ExtractClassLines(sorted, key, KeyWidth);
        int previousClass = -1;
        int k = 0;
        for (const QString &line : classLines) {
            if (!loadLine(line, stage)) continue;
            // The heading is written before runs without a time are dropped, so a class where
            // nobody has a result yet still gets its heading.
            if (RunBuf.Id_Categ != previousClass) {
                startClass(ListOptions.ResultNewPages && !firstKey);
                firstKey = false;
                previousClass = RunBuf.Id_Categ;
                k = 0;
            }
            // Skipping before the counter is raised keeps k a count of listed runs, which is what
            // the print limit is compared with.
            if (RunBuf.RunTime.Minutes == NoTime.Minutes) continue;
            writeRun(++k, line.mid(KeyWidth, KeyWidth));
        }
    }
    GaugeStop();
    return CloseReportSink(mode, lines,
        LangText("Výsledky kategorií s mezičasy", "Results for classes with splittimes"),
        ReportHeaderText(), width);
}

// The competitor line of the animation data for the loaded run.
QString competitorLine(int stage)
{
    const TRunRecord run = RunBuf;
    const TEventSettings &s = EventSettingsBuf;
    QString country = ClubBuf.Country.trimmed();
    // Fields of the line are separated by blanks, so an empty country or picture needs a
    // placeholder to keep the later fields in their positions.
    if (country.isEmpty()) country = QStringLiteral("xxx");
    QString picture = QFileInfo(FindCompetitorPicture(PersonBuf.Name)).completeBaseName();
    if (picture.isEmpty()) picture = QStringLiteral("xxx");
    // Only a copy of the class has its tenths switched off for the status text; ClassBuf keeps its
    // setting.
    TClassRecord cls = ClassBuf;
    cls.Tenths[stage] = 0;
    QString line = QStringLiteral("z ") + right(run.Id_Comp, 5) + QLatin1Char(' ')
        + PadRight(CleanWebFileName(PersonBuf.Name.trimmed()), s.NameLength) + QLatin1Char(' ')
        + country + QLatin1Char(' ') + picture + QLatin1Char(' ') + PackedTimeToStr(run.StartTime)
        + QLatin1Char(' ') + ResultStatusText(run, cls, stage, false).mid(1);
    int32_t card = 0;
    int use = 0;
    punchKey(run, card, use);
    const int punches = std::min<int>(run.PunchesNo, MaxWebPunches);
    int n = 0;
    for (int p = 1; p <= punches; ++p) {
        if (!FindPunch(stage, card, use, p)) {
            line += Spaces(7);
            break;
        }
        // n counts the punches found and selects their keys: three punches use FirstPunchKey + 1
        // to + 3, and the finish follows with + 4.
        ++n;
        // The player finds the punch on the course and among the points by its control
        // number; a control punched with a code of its own would be missed.
        line += QLatin1Char(' ') + QString::number(ControlNumberOfCode(PunchBuf.ContCode))
            + QLatin1Char(' ')
            + RealToStrF(
                6, 2, EncodeWebTime(FirstPunchKey + n, PackedToMinSec(PunchBuf.PunchTime)));
    }
    // The finish stands right after the last control, so 12 controls put it at index 13. The clamp
    // keeps the index inside the code array. WorkCourse must still hold this competitor's class,
    // as courseLines leaves it.
    const int finishCode = WorkCourse.CodesByNumber[size_t(
        std::clamp<int>(WorkCourse.ControlCount + 1, 0, SequencePositions - 1))];
    line += QLatin1Char(' ') + QString::number(finishCode) + QLatin1Char(' ')
        + RealToStrF(6, 2, EncodeWebTime(FirstPunchKey + n + 1, PackedToMinSec(run.FinishTime)))
        + QLatin1Char(' ');
    RunBuf = run;
    return line;
}

// The "c" lines of the class in ClassBuf: one per variant of its course.
QStringList courseLines(int stage)
{
    QStringList result;
    const TClassRecord cls = ClassBuf;
    // Read here: a class without runs comes without the course that reading a run brings.
    if (cls.Course[stage] <= 0 || !ReadRecordById(rkCourse, cls.Course[stage])) InitCourseBuffer();
    const int legs = std::max<int>(1, CourseBuf.Legs);
    for (int v = 1; v <= legs; ++v) {
        // Each load may change ClassBuf, so it is restored before the next variant. A course
        // without variants is requested as 0, others as 1 and up, and a variant that does not load
        // gets no line.
        ClassBuf = cls;
        if (!LoadWorkCourse(false, false, cls.Header.Id, 0, legs == 1 ? 0 : v, 0, 0, 0)) continue;
        QString line = QStringLiteral("c ");
        // Index 0 and index ControlCount + 1 are the two ends of the course, so 3 controls give 5
        // codes.
        for (int j = 0; j <= WorkCourse.ControlCount + 1 && j < SequencePositions; ++j)
            line += QString::number(WorkCourse.CodesByNumber[size_t(j)]) + QLatin1Char(' ');
        result.append(line);
    }
    ClassBuf = cls;
    // The competitor lines end with the finish of the class's course.
    LoadWorkCourse(false, false, cls.Header.Id, 0, legs == 1 ? 0 : 1, 0, 0, 0);
    return result;
}

// The animation file of the class in ClassBuf. The web name holds no "/", so the file stays in
// the folder.
QString classFileName(const QString &folder)
{
    return QDir(folder).filePath(
        QStringLiteral("class_") + CleanWebFileName(ClassBuf.Name) + QStringLiteral(".dat"));
}

bool writeDataFile(const QString &name, const QStringList &fileLines)
{
    QString failed;
    try {
        WriteWebDataFile(name, fileLines);
        return true;
    } catch (const EInOutError &e) {
        // The data file or its script.
        failed = e.FileName;
    }
    MyMessageDlg(QString(),
        LangText("Soubor %s nelze zapsat.", "File %s cannot be written.")
            .replace(QStringLiteral("%s"), failed),
        mtError, mbOK, 0);
    return false;
}

} // namespace

void SetRouteLineFormatter(TRouteLineFormatter formatter)
{
    routeLineFormatter = std::move(formatter);
}

QString FormatRouteLine(int lineId, int competitorId, double offsetX, double offsetY)
{
    // Without an installed formatter, or for a run with no line object, the empty text tells the
    // caller to leave the route out.
    if (!routeLineFormatter || lineId <= 0) return QString();
    return routeLineFormatter(lineId, competitorId, offsetX, offsetY);
}

bool WriteSplitTimeResults(TReportMode mode, const QStringList &classes)
{
    SplitListWriter writer(mode);
    return writer.write(classes);
}

bool WriteClassAnimationData(TReportMode mode, const QStringList &classes, const QString &folder,
    double offsetX, double offsetY)
{
    const int stage = CurrentStage;
    TReportLines unused;
    int32_t count = 0;
    // The sink is opened as for a report, but no line is written to it; the results go to the data
    // files.
    if (!OpenReportSink(mode, count, unused)) return false;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * RecordCount(rkPerson));
    const QStringList sorted = collectLines(classes, stage);
    bool ok = true;
    QString fileName;
    QStringList fileLines;
    int previousClass = -1;
    // Writes the class gathered so far, if there is one. The name is cleared whether or not the
    // write worked, so calling it again does nothing.
    const auto closeFile = [&] {
        if (!fileName.isEmpty() && !writeDataFile(fileName, fileLines)) ok = false;
        fileName.clear();
        fileLines.clear();
    };
    QSet<int32_t> written;
    for (const QString &key : classes) {
        for (const QString &line : ExtractClassLines(sorted, key, KeyWidth)) {
            if (!ok) break;
            if (!loadLine(line, stage)) continue;
            if (RunBuf.Id_Categ != previousClass) {
                QCoreApplication::processEvents();
                // A timer that ran meanwhile (the speaker's refresh, a live record) may have
                // read other records into the buffers.
                if (!loadLine(line, stage)) continue;
                // The previous class is written before its name and lines are replaced; if that
                // fails, no further class is started.
                closeFile();
                if (!ok) break;
                previousClass = RunBuf.Id_Categ;
                written.insert(previousClass);
                fileName = classFileName(folder);
                // courseLines loads courses and may disturb RunBuf, which the route and competitor
                // lines below still need.
                const TRunRecord run = RunBuf;
                fileLines = courseLines(stage);
                RunBuf = run;
            }
            if (RunBuf.RunTime.Minutes == NoTime.Minutes) continue;
            const QString route = FormatRouteLine(RunBuf.Id_Line, RunBuf.Id_Comp, offsetX, offsetY);
            if (!route.isEmpty()) fileLines.append(route);
            // The route line is added for any run with a time or status, the competitor line only
            // for values below rsWrongPunch.
            if (RunBuf.RunTime.Minutes < rsWrongPunch) fileLines.append(competitorLine(stage));
        }
    }
    // No further class change follows the last class, so its file is written here.
    if (ok) closeFile();
    // Every class of the list has a page with the player, which reads the class's file: one
    // without runs gets its courses alone, so that its page shows the map, not a missing file.
    for (const QString &key : classes) {
        if (!ok) break;
        const int32_t id = FindClassId(key.trimmed());
        // Skips unknown classes and those that already have a file. GetRecordById also fills
        // ClassBuf, from which the file name and the courses are taken.
        if (id <= 0 || written.contains(id) || !GetRecordById(rkClass, id)) continue;
        written.insert(id);
        ok = writeDataFile(classFileName(folder), courseLines(stage));
    }
    GaugeStop();
    // Reached after a failed data file too, so the report file opened at the start does not stay
    // open.
    if (mode == rmTextFile) CloseReportFile();
    return ok;
}
