#include "analysis/TextResultImport.h"

#include "analysis/ImportReport.h"
#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "data/WorkCourse.h"
#include "finish/CardToResult.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "reports/PlaceCalc.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <algorithm>
#include <vector>

namespace {

constexpr TMinSec NoTimeValue = 32000;
constexpr int MaxImportSplits = 50;
const QString Section = QStringLiteral("ImportTXT");

bool hasTime(TMinSec t)
{
    return t < NoTimeValue;
}

// The lines of a text file, UTF-8 or in the program's code page; a final line end adds no
// empty line.
bool readTextLines(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    QByteArray bytes;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nelze otevřít", "File %s cannot be opened"), {fileName}),
            mtError, mbOK, 0);
        return false;
    }
    if (!DecodeImportLines(fileName, bytes, lines)) return false;
    for (QString &line : lines)
        line.replace(QLatin1Char(':'), QLatin1Char('.'));
    return true;
}

// "countries.csv" of the import folder, where start-up restores it: code ";" name per line.
QList<QPair<QString, QString>> readCountries()
{
    QList<QPair<QString, QString>> countries;
    // Found in any letter case, as start-up finds it before restoring it.
    QFile file(ResolveNoCase(GetImportFolder() + QStringLiteral("/countries.csv")));
    if (!file.open(QIODevice::ReadOnly)) return countries;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString text = FromAnsi(line);
        const qsizetype at = text.indexOf(QLatin1Char(';'));
        if (at < 0) continue;
        countries.append({text.left(at), text.mid(at + 1)});
    }
    return countries;
}

QString countryCode(const QList<QPair<QString, QString>> &countries, const QString &clubName)
{
    for (const auto &[code, name] : countries) {
        if (name == clubName) return code;
    }
    return QString();
}

int32_t appendClub(const QString &name, const QString &code)
{
    const QString shortName = code.isEmpty() ? NextFreeClubShortName() : code;
    InitClubBuffer();
    ClubBuf.Name = name;
    ClubBuf.ShortName = shortName;
    ClubBuf.Country = code.left(3);
    if (!AppendCurrentRecord(rkClub)) return -1;
    return GetBufferId(rkClub);
}

// Clubs of this import by name, so a list of thousands does not walk the clubs per line.
class TClubsByName
{
public:
    int32_t findOrAdd(const QString &name, const QString &code)
    {
        const auto known = ids.constFind(name);
        if (known != ids.constEnd()) return *known;
        int32_t id = FindClubIdByName(name);
        if (id <= 0) {
            id = appendClub(name, code);
            if (id > 0) ++appended;
        }
        if (id > 0) ids.insert(name, id);
        return id;
    }

    // How many clubs this import appended.
    int added() const { return appended; }

private:
    QHash<QString, int32_t> ids;
    int appended = 0;
};

// A new competitor's run of the current stage, left in RunBuf and positioned; its id, or -1.
int32_t currentStageRun(int32_t personId)
{
    if (personId <= 0 || !ReadDataBackCasEtaZav(CurrentStage, personId)) return -1;
    const int32_t runId = RunBuf.Header.Id;
    return GetRecordById(rkRun, runId) ? runId : -1;
}

// The run of a new competitor takes the person id as its card, under the use after the highest
// one a run of the stage holds (0 when none does). False when all ten uses are taken.
bool giveImportCard(int32_t personId, int32_t &cardNo, int &cardUse)
{
    cardNo = personId;
    cardUse = FreeCardUseForNewRun(cardNo);
    if (cardUse < 0) return false;
    // The splits stored next are the run's punches alone.
    DeleteCardUsePunches(CurrentStage, cardNo, cardUse);
    return true;
}

void writeRunTimes(TRunRecord &run, TMinSec result)
{
    run.StageNo = uint16_t(CurrentStage);
    run.StartTime = MinSecToPacked(0);
    run.RunTime = MinSecToPacked(result);
    run.FinishTime = run.RunTime;
}

// The competitor being read in the fixed-column import.
struct TImportedRunner
{
    int32_t PersonId = 0;
    int32_t RunId = 0;
    int32_t ClubId = 0;
    int32_t CardNo = 0;
    int CardUse = 0;
    bool SplitsStored = false;
};

// Split k of the fixed-column import: its time from the start, the leg, and the punch.
class TSplitStore
{
public:
    explicit TSplitStore(const TImportedRunner &runner) : runner(runner) { }

    void store(int k, const QString &text, int format)
    {
        const TMinSec t = ParseImportTime(RemoveSpaces(text), format);
        times[size_t(k)] = t;
        if (!(t > 0)) return;
        TMinSec leg = t;
        if (k >= 2) {
            const TMinSec before = times[size_t(k) - 1];
            leg = hasTime(t) && hasTime(before) ? SubMinSec(t, before) : NoTimeValue;
        }
        StoreSplit(CurrentStage, runner.RunId, k, t, leg);
        ++count;
        // The start is 0, so the punch time is the time from the start; a split without a time
        // gets a punch without one.
        const int code = k < SequencePositions ? WorkCourse.Codes[size_t(k)] : 0;
        AppendPunch(runner.CardNo, runner.CardUse, k, code, hasTime(t) ? t : 0);
    }

    int stored() const { return count; }

private:
    const TImportedRunner &runner;
    std::vector<TMinSec> times = std::vector<TMinSec>(MaxImportSplits + 1, 0);
    int count = 0;
};

void loadClassCourse(int32_t classId)
{
    if (!LoadWorkCourse(false, false, classId, 0, 0, 0, 0, 0)) ResetWorkCourse();
}

// Characters `from` (1-based) on, `width` of them; empty beyond the line.
QString columns(const QString &line, int from, int width)
{
    if (from < 1 || width < 1) return QString();
    return line.mid(from - 1, width);
}

} // namespace

void ApplyImportTextPreset(int preset, TImportTextLayout &layout)
{
    struct Values
    {
        int name, result, split, width, next, rows, rowSplits, format;
    };
    static const Values presets[] = {
        {6, 54, 1, 8, 14, 7, 1, 1}, // N3SPORT
        {6, 45, 55, 8, 15, 2, 1, 1}, // O-Ringen 1999
        {6, 26, 34, 6, 12, 4, 2, 0}, // O-Ringen 2000
        {16, 41, 47, 9, 9, 2, 0, 0}, // OE 2000
    };
    if (preset < itN3Sport || preset > itOE2000) return;
    const Values &v = presets[preset - itN3Sport];
    layout.NameBegin = v.name;
    layout.Result = v.result;
    layout.SplitStart = v.split;
    layout.SplitWidth = v.width;
    layout.SplitNext = v.next;
    layout.RowComp = v.rows;
    layout.RowSplits = v.rowSplits;
    layout.FormatResults = v.format;
    layout.FormatSplitTimes = v.format;
}

QString ImportTextIniFileName()
{
    return SettingsFolder + QStringLiteral("/import-txt.ini");
}

void LoadImportTextSettings(QString &fileName, TImportTextLayout &layout)
{
    const TMyIniFile ini(ImportTextIniFileName());
    const TImportTextLayout d;
    fileName = ini.ReadString(Section, QStringLiteral("ImportFileName"), QString());
    layout.NameBegin = ini.ReadInteger(Section, QStringLiteral("NameBegin"), d.NameBegin);
    layout.Result = ini.ReadInteger(Section, QStringLiteral("Result"), d.Result);
    layout.SplitStart = ini.ReadInteger(Section, QStringLiteral("SplitStart"), d.SplitStart);
    layout.SplitWidth = ini.ReadInteger(Section, QStringLiteral("SplitWidth"), d.SplitWidth);
    layout.SplitNext = ini.ReadInteger(Section, QStringLiteral("SplitNext"), d.SplitNext);
    layout.RowComp = ini.ReadInteger(Section, QStringLiteral("RowComp"), d.RowComp);
    layout.RowSplits = ini.ReadInteger(Section, QStringLiteral("RowSplits"), d.RowSplits);
    layout.NextClass = ini.ReadInteger(Section, QStringLiteral("NextClass"), d.NextClass);
    layout.FormatResults
        = ini.ReadInteger(Section, QStringLiteral("FormatResults"), d.FormatResults);
    layout.FormatSplitTimes
        = ini.ReadInteger(Section, QStringLiteral("FormatSplitTimes"), d.FormatSplitTimes);
}

bool SaveImportTextSettings(const QString &fileName, const TImportTextLayout &layout)
{
    TMyIniFile ini(ImportTextIniFileName());
    ini.WriteString(Section, QStringLiteral("ImportFileName"), fileName);
    ini.WriteInteger(Section, QStringLiteral("NameBegin"), layout.NameBegin);
    ini.WriteInteger(Section, QStringLiteral("Result"), layout.Result);
    ini.WriteInteger(Section, QStringLiteral("SplitStart"), layout.SplitStart);
    ini.WriteInteger(Section, QStringLiteral("SplitWidth"), layout.SplitWidth);
    ini.WriteInteger(Section, QStringLiteral("SplitNext"), layout.SplitNext);
    ini.WriteInteger(Section, QStringLiteral("RowComp"), layout.RowComp);
    ini.WriteInteger(Section, QStringLiteral("RowSplits"), layout.RowSplits);
    ini.WriteInteger(Section, QStringLiteral("NextClass"), layout.NextClass);
    ini.WriteInteger(Section, QStringLiteral("FormatResults"), layout.FormatResults);
    ini.WriteInteger(Section, QStringLiteral("FormatSplitTimes"), layout.FormatSplitTimes);
    return ini.UpdateFile();
}

TMinSec ParseImportTime(const QString &text, int format)
{
    QString value = text;
    const qsizetype dash = value.indexOf(QLatin1Char('-'));
    if (dash >= 0) value.truncate(dash);
    value = value.trimmed();
    TMinSec t = 0;
    if (format == 0 || value.count(QLatin1Char('.')) == 1) {
        t = StrToMinSec(value);
    } else {
        const qsizetype dot = value.indexOf(QLatin1Char('.'));
        const double hours = StrToReal(dot < 0 ? value : value.left(dot));
        const TMinSec rest = dot < 0 ? 0 : StrToMinSec(value.mid(dot + 1));
        t = AddMinSec(hours * 60, rest);
    }
    // A time the record's minutes or seconds cannot hold is no time either.
    return t == 0 || t >= NoTimeValue || !SecondsFitMinute(t) ? NoTimeValue : t;
}

namespace {

// A class the import gave runners without a course in the stage gets one of its split count,
// the last split being the finish: the list names no codes, but the analysis then lays out
// every split and the finish instead of one column that holds the first split.
void givePositionsCourses(const QHash<int32_t, int> &splitsOfClass)
{
    const int stage = CurrentStage;
    for (auto it = splitsOfClass.cbegin(); it != splitsOfClass.cend(); ++it) {
        const int32_t classId = it.key();
        if (it.value() < 1 || !ReadRecordById(rkClass, classId) || ClassBuf.Course[stage] > 0)
            continue;
        const QString name = ClassBuf.Name.left(10);
        int32_t courseId = FindCourse(stage, name);
        if (courseId <= 0) {
            const int n = std::min(it.value() - 1, SequenceLastPosition);
            InitCourseBuffer();
            TCourseRecord &course = CourseBuf;
            course.Name = name;
            for (int p = 1; p <= n + 1; ++p) {
                course.Code[size_t(p)][1] = 0;
                course.CommonPoint[size_t(p)] = 0;
                course.ControlNo[size_t(p)][1] = uint8_t(p);
            }
            course.Code[size_t(n) + 1][1] = 21;
            course.ControlNo[size_t(n) + 1][1] = 0;
            course.CommonPoint[size_t(n) + 1] = 1;
            course.LastPosition = int16_t(n);
            course.Controls = int16_t(n);
            if (!AppendCurrentRecord(rkCourse)) continue;
            courseId = GetBufferId(rkCourse);
        }
        if (GetRecordById(rkClass, classId)) {
            ClassBuf.Course[stage] = int16_t(courseId);
            WriteRecord(rkClass);
        }
    }
}

// One competitor of a fixed-column list as read, before anything is written.
struct TListRunner
{
    int Line = 0;
    int32_t ClassId = 0;
    QString Name;
    QString ResultText;
    TMinSec Result = NoTimeValue;
    // Split k at index k - 1; a column beyond its line is null and stores nothing.
    QStringList Splits;
    bool SplitsRead = false;
    bool HasClubLine = false;
    QString ClubName;
};

// A column that holds a time and nothing else: in a file of another layout the columns catch
// pieces of other fields ("26.00;"), which the lenient reading of times would take.
bool holdsTime(const QString &text, int format)
{
    if (text.isNull()) return false;
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            return false;
    }
    return hasTime(ParseImportTime(RemoveSpaces(text), format));
}

bool hasAnyTime(const TListRunner &r, const TImportTextLayout &layout)
{
    if (holdsTime(r.ResultText, layout.FormatResults)) return true;
    return std::any_of(r.Splits.cbegin(), r.Splits.cend(),
        [&layout](const QString &text) { return holdsTime(text, layout.FormatSplitTimes); });
}

} // namespace

bool ImportTextResults(const QString &fileName, int32_t classId, const TImportTextLayout &layout)
{
    if (layout.RowComp < 1) {
        MyMessageDlg(QString(),
            LangText("Nejsou vyplněny všechny údaje", "All fields are not filled"), mtWarning, mbOK,
            0);
        return false;
    }
    QStringList lines;
    if (!readTextLines(fileName, lines)) return false;

    const int stage = CurrentStage;
    QHash<QString, int32_t> classIds; // lower-case name of a class of the stage
    QHash<int32_t, QString> classNames;
    QHash<int32_t, bool> classTenths;
    for (int32_t id : LiveRecordIds(rkClass, [stage] {
             return IsWordBitSet(ClassBuf.StageSet, stage) && !ClassBuf.Name.isEmpty();
         })) {
        ReadRecordById(rkClass, id);
        classIds.insert(ClassBuf.Name.toLower(), id);
        classNames.insert(id, ClassBuf.Name);
        classTenths.insert(id, ClassBuf.Tenths[stage] == 1);
    }
    if (!classNames.contains(classId) && ReadRecordById(rkClass, classId))
        classNames.insert(classId, ClassBuf.Name);

    // The list as runners first: a file in which no runner has a time is no list of this
    // layout, and one whose runners are here already is imported again only on request.
    QList<TListRunner> runners;
    {
        qsizetype current = -1;
        int h = 0;
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QString &line = lines[n];
            ++h;
            const QString firstWord = line.left(line.indexOf(QLatin1Char(' '))).toLower();
            const auto title = classIds.constFind(firstWord);
            if (!firstWord.isEmpty() && title != classIds.constEnd()) {
                classId = *title;
                h = 1 - layout.NextClass;
            }
            if (h > 0 && (h - 1) % layout.RowComp == 0) {
                current = -1;
                const QString name = columns(line, layout.NameBegin, 20).trimmed();
                // A blank line between classes or at the end of the file is nobody.
                if (name.isEmpty()) continue;
                const int width
                    = (layout.FormatResults == 0 ? 6 : 8) + (classTenths.value(classId) ? 2 : 0);
                TListRunner r;
                r.Line = int(n + 1);
                r.ClassId = classId;
                r.Name = name;
                r.ResultText = columns(line, layout.Result, width);
                r.Result = ParseImportTime(r.ResultText, layout.FormatResults);
                runners.append(r);
                current = runners.size() - 1;
            }
            if (current < 0) continue;
            TListRunner &r = runners[current];
            const int fromSplits = h - 1 - layout.RowSplits;
            if (h > 0 && fromSplits % layout.RowComp == 0 && !r.SplitsRead) {
                for (int k = 1; k <= MaxImportSplits; ++k) {
                    const int column = (k - 1) * layout.SplitNext + layout.SplitStart;
                    r.Splits.append(column < 1 || column > line.size()
                            ? QString()
                            : columns(line, column, layout.SplitWidth));
                }
                // Blanks after the last split are no splits: a line padded to its width does
                // not make the runner miss fifty controls.
                while (!r.Splits.isEmpty()
                    && (r.Splits.last().isNull() || r.Splits.last().trimmed().isEmpty()))
                    r.Splits.removeLast();
                r.SplitsRead = true;
            }
            // In a layout of two lines per competitor the line after the splits is the next
            // competitor's first line: its name is no club.
            if (fromSplits % layout.RowComp == 1 && (h - 1) % layout.RowComp != 0) {
                r.HasClubLine = true;
                r.ClubName = columns(line, 16, 30).trimmed();
            }
        }
    }
    if (std::none_of(runners.cbegin(), runners.cend(),
            [&layout](const TListRunner &r) { return hasAnyTime(r, layout); })) {
        ReportNothingFits(fileName);
        return false;
    }
    QList<QPair<QString, QString>> names;
    for (const TListRunner &r : std::as_const(runners))
        names.append({r.Name, classNames.value(r.ClassId)});
    if (!ConfirmImportAgain(fileName, names)) return false;

    const QList<QPair<QString, QString>> countries = readCountries();
    TImportCounts added;
    QHash<int32_t, int> splitsOfClass;
    {
        TTableBatch batch({rkClub, rkPerson, rkRun, rkSplit, rkPunch});
        GaugeStart(LangText("Import výsledků z mezičasy", "Import results with splittimes"), 1000);
        TClubsByName clubs;
        int32_t courseClass = -1;
        for (const TListRunner &r : std::as_const(runners)) {
            GaugeStep(r.Line % 1000);
            if (r.ClassId != courseClass) {
                courseClass = r.ClassId;
                loadClassCourse(courseClass);
            }
            TImportedRunner runner;
            runner.ClubId = clubs.findOrAdd(QString(), QString());
            runner.PersonId
                = AppendCompetitor(0, 0, std::max(runner.ClubId, 0), r.ClassId, 2, r.Name);
            runner.RunId = currentStageRun(runner.PersonId);
            if (runner.RunId > 0
                && !giveImportCard(runner.PersonId, runner.CardNo, runner.CardUse)) {
                DeleteCompetitor(runner.PersonId);
                WarnCardUsesTaken(runner.CardNo, r.Line, fileName);
                continue;
            }
            if (runner.RunId <= 0 || !GetRecordById(rkRun, runner.RunId)) continue;
            writeRunTimes(RunBuf, r.Result);
            RunBuf.ChipNo = runner.CardNo;
            RunBuf.ChipUse = uint8_t(runner.CardUse);
            WriteRecord(rkRun);
            ++added.Runners;
            if (r.SplitsRead) {
                TSplitStore splits(runner);
                for (int k = 1; k <= r.Splits.size(); ++k) {
                    if (!r.Splits.at(k - 1).isNull())
                        splits.store(k, r.Splits.at(k - 1), layout.FormatSplitTimes);
                }
                if (GetRecordById(rkRun, runner.RunId)) {
                    RunBuf.PunchesNo = uint8_t(std::clamp(splits.stored() - 1, 0, 255));
                    WriteRecord(rkRun);
                }
                int &most = splitsOfClass[r.ClassId];
                most = std::max(most, int(r.Splits.size()));
            }
            if (r.HasClubLine) {
                const int32_t clubId
                    = clubs.findOrAdd(r.ClubName, countryCode(countries, r.ClubName));
                if (clubId > 0 && clubId != runner.ClubId
                    && LoadCompetitor(runner.PersonId, false)) {
                    PersonBuf.Id_Club = uint16_t(clubId);
                    WriteCurrentRecord(rkPerson);
                    TransferClubFees(clubId, runner.ClubId, ZjistiVklad(runner.PersonId), 0);
                    runner.ClubId = clubId;
                }
            }
        }
        givePositionsCourses(splitsOfClass);
        GaugeStop();
        added.Clubs = clubs.added();
        // The user has been told the writes were lost: there is nothing to place.
        if (!batch.Commit()) return false;
    }
    CalculateSplitPlaces();
    ReportImportCounts(added);
    return true;
}

namespace {

// A course holds 70 controls and the finish: more splits are no run's, and their records would
// take the places of the next run's.
constexpr qsizetype SweMostSplits = SequenceLastPosition + 1;

// One line of an SWE file as read.
struct TSweLine
{
    QString ClassName;
    bool Runner = false; // field 7 is a number other than 0
    QString Name;
    QList<TMinSec> Splits; // from the start, NoTimeValue for none
    qsizetype SplitCount = 0; // as the line gives them, before any is read
};

TSweLine readSweLine(const QString &line)
{
    TSweLine r;
    const QStringList fields = line.split(QLatin1Char(';'));
    // A line not ending with ";" counts its end as one more separator.
    const qsizetype separators
        = line.endsWith(QLatin1Char(';')) ? fields.size() - 1 : fields.size();
    const auto field = [&fields](int i) { return i <= fields.size() ? fields[i - 1] : QString(); };
    r.ClassName = field(2).trimmed();
    r.Runner = StrToIntRound(field(7).trimmed()) != 0;
    if (!r.Runner) return r;
    r.Name = field(6).trimmed();
    r.SplitCount = std::max<qsizetype>(0, (separators - 7) / 2);
    // The caller refuses the line.
    if (r.SplitCount > SweMostSplits) return r;
    for (int k = 1; k <= r.SplitCount; ++k) {
        const int seconds = StrToIntRound(field(2 * k + 7).trimmed());
        TMinSec t = seconds > 0 ? seconds / 60 + (seconds % 60) / 100.0 : NoTimeValue;
        if (t >= NoTimeValue) t = NoTimeValue;
        r.Splits.append(t);
    }
    return r;
}

} // namespace

bool ImportSWEFile(const QString &fileName)
{
    QStringList lines;
    if (!readTextLines(fileName, lines)) return false;
    QList<TSweLine> read;
    QList<QPair<QString, QString>> names;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines.at(n).trimmed().isEmpty()) continue;
        const TSweLine r = readSweLine(lines.at(n));
        if (r.Runner && r.SplitCount > SweMostSplits) {
            ReportWrongValue(fileName, int(n + 1), LangText("počet mezičasů", "number of splits"),
                QString::number(r.SplitCount));
            return false;
        }
        read.append(r);
        if (r.Runner) names.append({r.Name, r.ClassName});
    }
    // A file of another layout gives no runner: its lines would only make classes of junk.
    if (names.isEmpty()) {
        ReportNothingFits(fileName);
        return false;
    }
    if (!ConfirmImportAgain(fileName, names)) return false;
    TImportCounts added;
    {
        TTableBatch batch({rkPerson, rkRun, rkSplit});
        GaugeStart(LangText("Import mezičasů", "Import of splittimes"), 15000);
        QHash<QString, int32_t> classIds;
        QHash<int32_t, int> splitsOfClass;
        int n = 0;
        for (const TSweLine &r : std::as_const(read)) {
            GaugeStep(++n % 15000);
            int32_t classId = classIds.value(r.ClassName);
            if (classId <= 0 && !r.ClassName.isEmpty()) {
                classId = FindClassId(r.ClassName);
                if (classId <= 0) {
                    InitClassBuffer();
                    ClassBuf.Name = r.ClassName;
                    classId = AppendCurrentRecord(rkClass) ? GetBufferId(rkClass) : 0;
                    if (classId > 0) ++added.Classes;
                }
                if (classId > 0) classIds.insert(r.ClassName, classId);
            }
            if (!r.Runner) continue;
            const int32_t personId = AppendCompetitor(0, 0, 0, std::max(classId, 0), 2, r.Name);
            const int32_t runId = currentStageRun(personId);
            if (runId <= 0) continue;
            ++added.Runners;
            TMinSec previous = NoTimeValue;
            TMinSec last = NoTimeValue;
            for (int k = 1; k <= r.Splits.size(); ++k) {
                const TMinSec t = r.Splits.at(k - 1);
                if (hasTime(t)) {
                    const TMinSec leg
                        = k == 1 ? t : (hasTime(previous) ? SubMinSec(t, previous) : NoTimeValue);
                    StoreSplit(CurrentStage, runId, k, t, leg);
                }
                previous = t;
                last = t;
            }
            if (GetRecordById(rkRun, runId)) {
                writeRunTimes(RunBuf, last);
                WriteRecord(rkRun);
            }
            if (classId > 0) {
                int &most = splitsOfClass[classId];
                most = std::max(most, int(r.Splits.size()));
            }
        }
        givePositionsCourses(splitsOfClass);
        GaugeStop();
        // The user has been told the writes were lost: there is nothing to place.
        if (!batch.Commit()) return false;
    }
    CalculateSplitPlaces();
    ReportImportCounts(added);
    return true;
}

void ImportSWESplitTimes()
{
    QString fileName = LangText("TXT soubory", "Text files") + QStringLiteral("|*.TXT");
    if (!ChooseFileIn(LangText("Import mezičasů", "Import of splittimes"), fileName,
            GetImportFolder(), false))
        return;
    RememberExportFolder(fileName);
    ImportSWEFile(fileName);
}
