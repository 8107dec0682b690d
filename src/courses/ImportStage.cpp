#include "courses/ImportStage.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventTables.h"
#include "data/FormatS.h"
#include "data/LineRecord.h"
#include "data/TableBatch.h"
#include "data/TeamRecords.h"
#include "platform/InOutError.h"
#include "platform/TableEngine.h"
#include "platform/WholeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <vector>

namespace {

uint16_t stageBit(int stage)
{
    return uint16_t(1u << (stage - 1));
}

// The current stage for a while, restored however the work ends.
class StageScope
{
public:
    explicit StageScope(int stage) : saved(CurrentStage) { CurrentStage = stage; }
    ~StageScope() { CurrentStage = saved; }
    StageScope(const StageScope &) = delete;
    StageScope &operator=(const StageScope &) = delete;

private:
    int32_t saved;
};

// A record that could not be added (its id would exceed the kind's limit; the user was told):
// the import stops there.
struct RecordRefused
{
};

// The ids of the live records of an own record file that `take` accepts, the record in the
// kind's buffer; collected first, so that the caller may rewrite or delete them.
QList<int32_t> ownRecordIds(TRecordKind kind, const std::function<bool()> &take)
{
    QList<int32_t> ids;
    ScanRecordFile(kind, [&](int32_t id, const QByteArray &bytes) {
        DecodeBuffer(kind, bytes);
        if (!IsRecordDeleted(kind) && take()) ids.append(id);
    });
    return ids;
}

// The same for a kind in either store mode.
QList<int32_t> recordIds(TRecordKind kind, const std::function<bool()> &take)
{
    if (!KindUsesTable[kind])
        return RecordFileOpen(kind) ? ownRecordIds(kind, take) : QList<int32_t>();
    QList<int32_t> ids;
    const bool read = ScanTableRows(kind, [&] {
        if (!IsRecordDeleted(kind) && take()) ids.append(GetBufferId(kind));
    });
    TDbTable *table = TableOfKind(kind);
    if (!read && table && table->Active())
        throw EInOutError(
            table->TableName(), LangText("Tabulku nelze přečíst", "The table cannot be read"));
    return ids;
}

// Stores `record` over the record `id` (keeping that id), or appends it when id is 0 or less;
// the id it is stored under.
template<class R> int32_t storeRecord(TRecordKind kind, R &buffer, const R &record, int32_t id)
{
    buffer = record;
    buffer.Header.Deleted = 0;
    if (id > 0) {
        buffer.Header.Id = id;
        GotoRecord(kind, id);
        WriteCurrentRecord(kind);
        return id;
    }
    if (!AppendCurrentRecord(kind)) throw RecordRefused();
    return GetBufferId(kind);
}

// Every line reference of a course (the marked-route line and the route of each cell; the
// route kinds "no connection" and "crossing" are negative and are no reference).
void forEachLineRef(TCourseRecord &course, const std::function<void(uint16_t &ref)> &visit)
{
    if (int16_t(course.MarkedRouteLine) > 0) visit(course.MarkedRouteLine);
    for (auto &position : course.Route) {
        for (int branch = 1; branch <= CourseBranches; ++branch) {
            if (int16_t(position[branch]) > 0) visit(position[branch]);
        }
    }
}

// ---- The other event

template<class R> struct SourceRecord
{
    int32_t Id = 0; // the record's position in its file
    R Rec;
};
template<class R> using SourceRecords = QList<SourceRecord<R>>;

// Why a record of the other event cannot be brought over: a number beyond the width it has
// in its kind's key would look up, and overwrite, a record of another stage, line or point.
QString numberFault(int record, const QString &what, int number, int highest)
{
    if (number >= 1 && number <= highest) return QString();
    return FormatS(LangText("Záznam %s: %s %s není v rozsahu 1 až %s.",
                       "Record %s: the %s %s is not within 1 to %s."),
        {QString::number(record), what, QString::number(number), QString::number(highest)});
}

QString pointNumberText()
{
    return LangText("číslo kontroly", "point number");
}

// Point numbers end at 1000, the points of a line at MaxLinePoints, line numbers at 9999, the
// teams of a class's variants at 999 (a key holds a thousand places a class).
template<class R> QString recordFault(int, const R &)
{
    return QString();
}
QString recordFault(int record, const TControlRecord &rec)
{
    return numberFault(record, pointNumberText(), rec.Number, 1000);
}
QString recordFault(int record, const TLegClimbRecord &rec)
{
    const QString from = numberFault(record, pointNumberText(), rec.From, 1000);
    return from.isEmpty() ? numberFault(record, pointNumberText(), rec.To, 1000) : from;
}
QString recordFault(int record, const TTeamVariantRecord &rec)
{
    return numberFault(record, LangText("číslo družstva", "team number"), rec.TeamNo, 999);
}
QString recordFault(int record, const TLineRecord &rec)
{
    return numberFault(record, LangText("číslo linie", "line number"), rec.LineNo, 9999);
}
QString recordFault(int record, const TLinePointRecord &rec)
{
    return numberFault(
        record, LangText("číslo bodu linie", "line point number"), rec.PointNo, MaxLinePoints);
}

// The live records of a working file of the other event; ids are the positions, as the
// records of these kinds are numbered.
template<class R> SourceRecords<R> readSourceFile(const QString &base, TRecordKind kind)
{
    const QString name = WorkingFileName(base, kind);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(name, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw EInOutError(name, file.errorString());
    SourceRecords<R> records;
    const qsizetype count = bytes.size() / R::RecordSize;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        SourceRecord<R> record;
        record.Id = int32_t(i + 1);
        if (!record.Rec.decode(bytes.mid(i * R::RecordSize, R::RecordSize)))
            throw EInOutError(name, LangText("Záznam nelze přečíst", "A record cannot be read"));
        if (record.Rec.Header.Deleted == 1) continue;
        const QString fault = recordFault(record.Id, record.Rec);
        if (!fault.isEmpty()) throw EInOutError(name, fault);
        records.append(record);
    }
    return records;
}

struct SourceEvent
{
    explicit SourceEvent(const QString &base)
        : Controls(readSourceFile<TControlRecord>(base, rkControl)),
          Courses(readSourceFile<TCourseRecord>(base, rkCourse)),
          Classes(readSourceFile<TClassRecord>(base, rkClass)),
          Variants(readSourceFile<TTeamVariantRecord>(base, rkTeamVariant)),
          Climbs(readSourceFile<TLegClimbRecord>(base, rkLegClimb)),
          Lines(readSourceFile<TLineRecord>(base, rkLine)),
          Points(readSourceFile<TLinePointRecord>(base, rkLinePoint))
    {
    }
    SourceRecords<TControlRecord> Controls;
    SourceRecords<TCourseRecord> Courses;
    SourceRecords<TClassRecord> Classes;
    SourceRecords<TTeamVariantRecord> Variants;
    SourceRecords<TLegClimbRecord> Climbs;
    SourceRecords<TLineRecord> Lines;
    SourceRecords<TLinePointRecord> Points;
};

// ---- The import, part by part (S the other event's stage, T the current stage)

class StageImporter
{
public:
    StageImporter(const TImportStageChoice &choice, const SourceEvent &source)
        : c(choice), src(source), S(choice.StageFrom), T(CurrentStage)
    {
    }

    void Run()
    {
        if (c.Controls.Import) importControls();
        // The classes that ran the other stage and its course there, by name.
        if (c.Courses.Import) {
            for (const auto &cls : src.Classes) {
                if (cls.Rec.StageSet & stageBit(S))
                    courseOfClass.append({cls.Rec.Name, cls.Rec.Course[S]});
            }
        }
        if (c.Classes.Import) importClasses();
        if (c.Courses.Import) importCourses();
        mapRelayLegs();
        if (c.Lines.Import) importLines();
        if (c.Variants.Import) importVariants();
        if (c.Climb.Import) importClimb();
    }

private:
    void importControls()
    {
        if (c.Controls.Erase) EraseStageRecords(rkControl, T);
        for (const auto &source : src.Controls) {
            const TControlRecord &rec = source.Rec;
            if (rec.Stage != S) continue;
            if (!SeekControl(T, rec.Number)) {
                TControlRecord copy = rec;
                copy.Stage = uint16_t(T);
                copy.StageSet = stageBit(T);
                storeRecord(rkControl, ControlBuf, copy, 0);
                continue;
            }
            if (!c.Controls.Overwrite) continue;
            const int32_t id = ControlBuf.Header.Id;
            if (ControlBuf.StageSet == rec.StageSet && ControlBuf.Stage == rec.Stage) {
                if (std::popcount(unsigned(rec.StageSet)) <= 1) {
                    storeRecord(rkControl, ControlBuf, rec, id);
                } else if (c.NewControl) {
                    storeRecord(rkControl, ControlBuf, rec, id);
                    LinkControlToStage(rec.Number, rec.Stage);
                }
            } else {
                UnlinkControlFromStage(rec.Number, T);
                TControlRecord copy = rec;
                copy.Stage = uint16_t(T);
                copy.StageSet = stageBit(T);
                storeRecord(rkControl, ControlBuf, copy, id);
            }
        }
    }

    void importClasses()
    {
        if (c.Classes.Erase) EraseStageRecords(rkClass, T);
        for (const auto &source : src.Classes) {
            if (SeekIndex(rkClass, TKategorie::MakeKey(source.Rec.Name)) > 0) continue;
            TClassRecord copy = source.Rec;
            for (int s = 1; s <= MaxStages; ++s)
                copy.Course[s] = 0;
            copy.StageSet = stageBit(T);
            const int32_t id = storeRecord(rkClass, ClassBuf, copy, 0);
            newClasses.insert(source.Id, id);
            appendedClasses.append({&source.Rec, id});
        }
    }

    void importCourses()
    {
        if (c.Courses.Erase) EraseStageRecords(rkCourse, T);
        for (const auto &source : src.Courses) {
            if (source.Rec.Stage != S) continue;
            const int32_t found = FindCourse(T, source.Rec.Name);
            if (found > 0 && !c.Courses.Overwrite) continue;
            TCourseRecord copy = source.Rec;
            copy.Stage = uint16_t(T);
            // The name it is filed under stays, trailing blanks and all.
            if (found > 0 && ReadRecordById(rkCourse, found)) copy.Name = CourseBuf.Name;
            if (!c.Lines.Import) forEachLineRef(copy, [](uint16_t &ref) { ref = 0; });
            const int32_t id = storeRecord(rkCourse, CourseBuf, copy, found);
            newCourses.insert(source.Id, id);
            if (c.Lines.Import) awaitingLines.append(id);
            for (const auto &[name, course] : std::as_const(courseOfClass)) {
                if (course != source.Id) continue;
                const int32_t classId = SeekIndex(rkClass, TKategorie::MakeKey(name));
                if (classId <= 0 || !GetRecordById(rkClass, classId)) continue;
                ClassBuf.Course[T] = int16_t(id);
                WriteCurrentRecord(rkClass);
            }
        }
    }

    // The relay legs of an appended class run the courses of the stage it was taken from,
    // which are now courses of this stage under ids of this event. A course that was not
    // brought over leaves its legs without a course, as the class's own courses are.
    void mapRelayLegs()
    {
        for (const auto &[source, id] : std::as_const(appendedClasses)) {
            if (!GetRecordById(rkClass, id)) continue;
            for (int s = 1; s <= MaxStages; ++s) {
                for (int leg = 1; leg <= 10; ++leg)
                    ClassBuf.LegCourse[s][leg] = 0;
            }
            for (int leg = 1; leg <= 10; ++leg) {
                const int32_t course = newCourses.value(source->LegCourse[S][leg], 0);
                ClassBuf.LegCourse[T][leg] = course <= 255 ? uint8_t(course) : 0;
                ClassBuf.LegCourseLeg[T][leg] = source->LegCourseLeg[S][leg];
            }
            ClassBuf.CombinedLegs[T] = source->CombinedLegs[S];
            WriteCurrentRecord(rkClass);
        }
    }

    void importLines()
    {
        if (c.Lines.Erase) EraseStageRecords(rkLine, T);
        QHash<int32_t, int32_t> newLines;
        QHash<int32_t, int32_t> keptLines;
        QSet<int32_t> overwritten;
        for (const auto &source : src.Lines) {
            if (source.Rec.Stage != S) continue;
            const int32_t found = SeekIndex(rkLine, TLinie::MakeKey(T, source.Rec.LineNo));
            if (found > 0 && !c.Lines.Overwrite) {
                keptLines.insert(source.Id, found);
                continue;
            }
            TLineRecord copy = source.Rec;
            copy.Stage = uint16_t(T);
            if (found <= 0) copy.LineNo = uint16_t(LastRecordNo(rkLine) + 1);
            const int32_t id = storeRecord(rkLine, LineBuf, copy, found);
            if (found > 0) overwritten.insert(id);
            newLines.insert(source.Id, id);
        }
        // An overwritten line takes the imported points in place of its own.
        if (!overwritten.isEmpty()) {
            const QList<int32_t> ids = ownRecordIds(
                rkLinePoint, [&] { return overwritten.contains(LinePointBuf.LineNo); });
            for (int32_t id : ids) {
                GotoRecord(rkLinePoint, id);
                DeleteRecord(rkLinePoint);
            }
        }
        for (const auto &source : src.Points) {
            const int32_t line = newLines.value(source.Rec.LineNo, 0);
            if (line <= 0) continue;
            TLinePointRecord copy = source.Rec;
            copy.Stage = uint16_t(T);
            copy.LineNo = uint16_t(line);
            storeRecord(rkLinePoint, LinePointBuf, copy, 0);
        }
        // The imported courses follow their lines: to the line brought over, or to the line of
        // the same number kept in this stage; a line of neither kind is no line here.
        for (int32_t id : std::as_const(awaitingLines)) {
            if (!GetRecordById(rkCourse, id)) continue;
            forEachLineRef(CourseBuf, [&](uint16_t &ref) {
                ref = uint16_t(newLines.value(ref, keptLines.value(ref, 0)));
            });
            WriteCurrentRecord(rkCourse);
        }
    }

    void importVariants()
    {
        if (c.Variants.Erase) EraseStageRecords(rkTeamVariant, T);
        for (const auto &source : src.Variants) {
            if (source.Rec.Stage != S) continue;
            const int32_t cls = newClasses.value(source.Rec.ClassId, 0);
            if (cls <= 0) continue;
            const int32_t found
                = SeekIndex(rkTeamVariant, int64_t(TeamKey(T, cls, source.Rec.TeamNo)));
            if (found > 0 && !c.Variants.Overwrite) continue;
            TTeamVariantRecord copy = source.Rec;
            copy.Stage = uint16_t(T);
            copy.ClassId = int16_t(cls);
            storeRecord(rkTeamVariant, TeamVariantBuf, copy, found);
        }
    }

    void importClimb()
    {
        if (c.Climb.Erase) EraseStageRecords(rkLegClimb, T);
        for (const auto &source : src.Climbs) {
            if (source.Rec.Stage != S) continue;
            const int32_t found = SeekClimbTable(T, source.Rec.From, source.Rec.To);
            if (found > 0 && !c.Climb.Overwrite) continue;
            TLegClimbRecord copy = source.Rec;
            copy.Stage = uint16_t(T);
            storeRecord(rkLegClimb, LegClimbBuf, copy, found);
        }
    }

    const TImportStageChoice &c;
    const SourceEvent &src;
    const int S;
    const int T;
    QList<QPair<QString, int32_t>> courseOfClass;
    QHash<int32_t, int32_t> newClasses; // the other event's class id -> the appended class
    QList<QPair<const TClassRecord *, int32_t>> appendedClasses; // with the id appended under
    QHash<int32_t, int32_t> newCourses; // the other event's course id -> the course stored
    QList<int32_t> awaitingLines; // imported courses whose line references are the other event's
};

// What was written stays written; the user learns where the work stopped.
void reportIoError(const EInOutError &e, const QString &stopped)
{
    WriteLog(stopped + QLatin1Char(' ') + e.FileName + QStringLiteral(": ") + e.Reason, 1);
    MyMessageDlg(QString(),
        stopped + QLatin1Char('\n') + e.FileName + QStringLiteral(": ") + e.Reason, mtError, mbOK,
        0);
}

// ---- Compression

// The new id of every old id of a kind, 0 for a deleted record; index 0 is not used.
using IdMap = std::vector<int32_t>;
using IdMaps = std::array<IdMap, MaxRecordKind + 1>;

// A reference to a record of the map's kind renumbered: a deleted record's becomes 0, a value
// that names no record of the file (0, a negative code, beyond the end) stays as it is.
template<class T> T mapRef(const IdMap &map, T value)
{
    const int64_t v = int64_t(value);
    if (v < 1 || v >= int64_t(map.size())) return value;
    return T(map[size_t(v)]);
}

// The order lets every kind find the new ids of the kinds it refers to.
constexpr TRecordKind CompressOrder[]
    = {rkControl, rkLine, rkLinePoint, rkCourse, rkClass, rkLegClimb, rkTeamVariant};

// The references of the record in the kind's buffer, renumbered by the kinds done before.
void renumberBuffer(TRecordKind kind, int32_t newId, const IdMaps &maps)
{
    switch (kind) {
    case rkLine:
        LineBuf.LineNo = uint16_t(newId);
        break;
    case rkLinePoint:
        LinePointBuf.LineNo = mapRef(maps[rkLine], LinePointBuf.LineNo);
        break;
    case rkCourse:
        CourseBuf.MarkedRouteLine = mapRef(maps[rkLine], CourseBuf.MarkedRouteLine);
        for (auto &position : CourseBuf.Route) {
            for (int branch = 1; branch <= CourseBranches; ++branch)
                position[branch] = mapRef(maps[rkLine], position[branch]);
        }
        break;
    case rkClass:
        for (int s = 1; s <= MaxStages; ++s) {
            ClassBuf.Course[s] = mapRef(maps[rkCourse], ClassBuf.Course[s]);
            for (int leg = 1; leg <= 10; ++leg)
                ClassBuf.LegCourse[s][leg] = mapRef(maps[rkCourse], ClassBuf.LegCourse[s][leg]);
        }
        break;
    case rkTeamVariant:
        TeamVariantBuf.ClassId = mapRef(maps[rkClass], TeamVariantBuf.ClassId);
        break;
    default:
        break;
    }
}

void writeBlock(WholeFile &file, QByteArray &block)
{
    if (block.isEmpty()) return;
    if (file.write(block) != block.size()) throw EInOutError(file.fileName(), file.errorString());
    block.clear();
}

// The kind's live records, renumbered, into a new file beside its working file.
std::unique_ptr<WholeFile> writeCompressed(TRecordKind kind, IdMaps &maps)
{
    auto file = std::make_unique<WholeFile>(RecordFileName(kind));
    if (!file->open(QIODevice::WriteOnly)) throw EInOutError(file->fileName(), file->errorString());
    IdMap &map = maps[kind];
    map.assign(size_t(LastRecordNo(kind)) + 1, 0);
    int32_t next = 0;
    QByteArray block;
    QByteArray record;
    ScanRecordFile(kind, [&](int32_t id, const QByteArray &bytes) {
        DecodeBuffer(kind, bytes);
        if (IsRecordDeleted(kind)) return;
        map[size_t(id)] = ++next;
        SetBufferId(kind, next);
        renumberBuffer(kind, next, maps);
        if (!EncodeBuffer(kind, record))
            throw EInOutError(file->fileName(),
                LangText("Údaj záznamu nelze uložit", "A value of the record cannot be stored"));
        block += record;
        if (block.size() >= (1 << 16)) writeBlock(*file, block);
    });
    writeBlock(*file, block);
    return file;
}

// Runs and teams refer to classes, runs to lines too; in either store mode.
void renumberCompetitors(const IdMaps &maps)
{
    const IdMap &classes = maps[rkClass];
    const IdMap &lines = maps[rkLine];
    TTableBatch batch({rkRun, rkTeam});
    const QList<int32_t> runs = recordIds(rkRun, [&] {
        return mapRef(classes, RunBuf.Id_Categ) != RunBuf.Id_Categ
            || mapRef(lines, RunBuf.Id_Line) != RunBuf.Id_Line;
    });
    for (int32_t id : runs) {
        if (!GetRecordById(rkRun, id)) continue;
        RunBuf.Id_Categ = mapRef(classes, RunBuf.Id_Categ);
        RunBuf.Id_Line = mapRef(lines, RunBuf.Id_Line);
        WriteCurrentRecord(rkRun);
    }
    GaugeStep(8);
    const QList<int32_t> teams
        = recordIds(rkTeam, [&] { return mapRef(classes, TeamBuf.Id_Categ) != TeamBuf.Id_Categ; });
    for (int32_t id : teams) {
        if (!GetRecordById(rkTeam, id)) continue;
        TeamBuf.Id_Categ = mapRef(classes, TeamBuf.Id_Categ);
        WriteCurrentRecord(rkTeam);
    }
    if (!batch.Commit()) throw EInOutError(RecordFileName(rkRun), TableBatchFailureText());
    GaugeStep(9);
}

bool sameEvent(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(
               QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive)
        == 0;
}

} // namespace

// ---- Import

bool ImportStage(const TImportStageChoice &choice)
{
    if (!IsValidStage(choice.StageFrom) || !IsValidStage(CurrentStage)) return false;
    const QString base = StripExtension(choice.FileName);
    // Unpacked where nobody else looks, and gone with the folder.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/trelkin-import-XXXXXX"));
    if (!folder.isValid()) {
        MyMessageDlg(QString(),
            LangText("Dočasnou složku nelze vytvořit", "The temporary folder cannot be created")
                + QStringLiteral(": ") + folder.errorString(),
            mtError, mbOK, 0);
        return false;
    }
    const QString unpacked = folder.filePath(QFileInfo(base).fileName());
    if (!UnpackEventFile(base, true, unpacked)) return false;
    WriteLog(QStringLiteral("Import stage %1 of %2 into stage %3")
                 .arg(choice.StageFrom)
                 .arg(base)
                 .arg(CurrentStage),
        2);
    bool imported = false;
    {
        const StageScope stage(CurrentStage);
        try {
            const SourceEvent source(unpacked);
            StageImporter(choice, source).Run();
            imported = true;
        } catch (const EInOutError &e) {
            reportIoError(
                e, LangText("Import etapy byl přerušen.", "The stage import was stopped."));
        } catch (const RecordRefused &) {
            WriteLog(QStringLiteral("Import stage stopped: a record was refused"), 1);
        }
    }
    LoadLinePointKeys();
    DeleteWorkingFiles(unpacked);
    return imported;
}

void EraseStageRecords(TRecordKind kind, int stage)
{
    if (!IsValidStage(stage) || kind < rkControl || kind > rkLinePoint) return;
    // Unsharing a control works from the stage's own copy.
    const StageScope scope(stage);
    const uint16_t bit = stageBit(stage);
    const QList<int32_t> ids = ownRecordIds(kind, [&] {
        switch (kind) {
        case rkControl:
            return ControlBuf.Stage == stage;
        case rkCourse:
            return CourseBuf.Stage == stage;
        case rkClass:
            return (ClassBuf.StageSet & bit) != 0;
        case rkTeamVariant:
            return TeamVariantBuf.Stage == stage;
        case rkLegClimb:
            return LegClimbBuf.Stage == stage;
        case rkLine:
            return LineBuf.Stage == stage;
        default:
            return LinePointBuf.Stage == stage;
        }
    });
    bool pointsErased = false;
    for (int32_t id : ids) {
        if (!GetRecordById(kind, id)) continue;
        if (kind == rkControl) UnlinkControlFromStage(ControlBuf.Number, stage);
        if (kind == rkClass && ClassBuf.StageSet != bit) {
            ClassBuf.StageSet &= uint16_t(~bit);
            ClassBuf.Course[stage] = 0;
            WriteCurrentRecord(rkClass);
            continue;
        }
        GotoRecord(kind, id);
        DeleteRecord(kind);
        if (kind == rkLine && !pointsErased) {
            EraseStageRecords(rkLinePoint, stage);
            pointsErased = true;
        }
    }
    if (kind == rkLinePoint) LoadLinePointKeys();
}

// ---- Compression

bool CompressData()
{
    for (TRecordKind kind : CompressOrder) {
        if (!RecordFileOpen(kind)) return false;
    }
    CloseAllIndexes();
    GaugeStart(LangText("Komprimuji data...", "Compressing data..."), 9);
    IdMaps maps;
    bool compressed = false;
    try {
        std::vector<std::unique_ptr<WholeFile>> files;
        int step = 0;
        for (TRecordKind kind : CompressOrder) {
            files.push_back(writeCompressed(kind, maps));
            GaugeStep(++step);
        }
        for (const auto &file : files) {
            if (!file->prepare()) throw EInOutError(file->fileName(), file->errorString());
        }
        // Every new file is whole: now each replaces its working file.
        for (size_t i = 0; i < files.size(); ++i) {
            const TRecordKind kind = CompressOrder[i];
            const QString name = RecordFileName(kind);
            CloseRecordFile(kind);
            const bool committed = files[i]->commit();
            const bool reopened = OpenRecordFile(kind, name, false);
            if (!committed) throw EInOutError(name, files[i]->errorString());
            if (!reopened)
                throw EInOutError(
                    name, LangText("Soubor nelze otevřít", "The file cannot be opened"));
        }
        DataChanged = true;
        renumberCompetitors(maps);
        compressed = true;
    } catch (const EInOutError &e) {
        reportIoError(
            e, LangText("Komprese dat byla přerušena.", "The data compression was stopped."));
    }
    GaugeStop();
    CreateAllIndexes();
    LoadLinePointKeys();
    if (compressed)
        MyMessageDlg(QString(),
            LangText("Data byla komprimována (ne však uložena).",
                "Data has been compressed (not saved)"),
            mtInformation, mbOK, 0);
    return compressed;
}

bool ConfirmAndCompressData()
{
    // Every reference follows the records, so the old warning that classes and competitors
    // could come apart is not asked any more.
    if (MyMessageDlg(QString(),
            LangText("Provést kompresi dat (odstranění dříve smazaných záznamů)?",
                "Compress data (remove deleted records)?")
                + QLatin1Char(' '),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return false;
    return CompressData();
}

// ---- For the dialog

bool EventHasRuns()
{
    return RecordCount(rkRun) > 0;
}

bool AcceptImportFile(const QString &fileName)
{
    if (sameEvent(StripExtension(fileName), CurrentEventName)) {
        MyMessageDlg(QString(),
            LangText("Nelze importovat z právě zpracovávaného souboru",
                "Import from current file is not allowed"),
            mtWarning, mbOK, 0);
        return false;
    }
    const int32_t version = EventDataVersion;
    const bool accepted = CheckEventFile(fileName, false);
    EventDataVersion = version;
    return accepted;
}
