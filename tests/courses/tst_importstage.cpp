// Stage import and data compression on a real event store in both store modes: stage 1 of
// another event file brought into stage 2, the erasing of a stage's records, and the
// compression that renumbers every reference to the ids it changes.

#include "courses/ImportStage.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtTest/QTest>

namespace {

constexpr uint16_t Stage1 = 1;
constexpr uint16_t Stage2 = 2;
constexpr uint16_t Stages12 = 3;
constexpr uint16_t NoConnection = 0xFFFF; // route kind -1

int32_t addPoint(int stage, int number, double x, uint16_t stageSet)
{
    InitControlBuffer();
    ControlBuf.Stage = uint16_t(stage);
    ControlBuf.Number = uint16_t(number);
    ControlBuf.Kind = PointKindOfNumber(number);
    ControlBuf.X = x;
    ControlBuf.StageSet = stageSet;
    if (!AppendCurrentRecord(rkControl)) return -1;
    return GetBufferId(rkControl);
}

int32_t addLine(int stage, int points)
{
    InitLineBuffer();
    LineBuf.Stage = uint16_t(stage);
    LineBuf.LineNo = uint16_t(LastRecordNo(rkLine) + 1);
    if (!AppendCurrentRecord(rkLine)) return -1;
    const int32_t id = GetBufferId(rkLine);
    for (int n = 1; n <= points; ++n) {
        InitLinePointBuffer();
        LinePointBuf.Stage = uint16_t(stage);
        LinePointBuf.LineNo = uint16_t(id);
        LinePointBuf.PointNo = uint16_t(n);
        LinePointBuf.X = 10 * n;
        AppendCurrentRecord(rkLinePoint);
    }
    return id;
}

// A course of the stage with the codes after the start and a marked route along `line` on
// its first leg (0: none).
int32_t addCourse(int stage, const QString &name, std::initializer_list<int> codes, int line = 0)
{
    const int32_t id = EventStore::addCourse(stage, name, 1, codes, int(codes.size()));
    if (id <= 0 || !GetRecordById(rkCourse, id)) return -1;
    CourseBuf.LastPosition = int16_t(codes.size());
    CourseBuf.Route[0][1] = uint16_t(line);
    CourseBuf.Route[1][1] = NoConnection;
    CourseBuf.MarkedRouteLine = uint16_t(line);
    WriteCurrentRecord(rkCourse);
    return id;
}

int32_t addClass(const QString &name, uint16_t stageSet, std::initializer_list<int> courses)
{
    const int32_t id = EventStore::addClass(name, courses);
    if (id <= 0 || !GetRecordById(rkClass, id)) return -1;
    ClassBuf.StageSet = stageSet;
    WriteCurrentRecord(rkClass);
    return id;
}

int32_t addVariant(int stage, int classId, int teamNo, int variant)
{
    InitTeamVariantBuffer();
    TeamVariantBuf.Stage = uint16_t(stage);
    TeamVariantBuf.ClassId = int16_t(classId);
    TeamVariantBuf.TeamNo = int16_t(teamNo);
    TeamVariantBuf.VariantNo = variant;
    if (!AppendCurrentRecord(rkTeamVariant)) return -1;
    return GetBufferId(rkTeamVariant);
}

void deleteRecord(TRecordKind kind, int32_t id)
{
    QVERIFY(GotoRecord(kind, id));
    DeleteRecord(kind);
}

// The seven course-setting working files, by letter.
QHash<char, QByteArray> courseFiles()
{
    QHash<char, QByteArray> files;
    for (TRecordKind kind :
        {rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine, rkLinePoint})
        files.insert(RecordFileLetter(kind), ReadFileBytes(RecordFileName(kind)));
    return files;
}

// Every file below a folder with a digest of its bytes.
QStringList folderState(const QString &folder)
{
    QStringList state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        state << path + QLatin1Char(' ')
                + QString::fromLatin1(
                    QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha1)
                        .toHex());
    }
    state.sort();
    return state;
}

QStringList tempImportFolders()
{
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("trelkin-import-*")}, QDir::Dirs | QDir::Hidden);
}

// "number:stage set" of the points of a stage, in number order.
QStringList stagePoints(int stage)
{
    QMap<int, QString> points;
    for (int32_t id = 1; id <= LastRecordNo(rkControl); ++id) {
        if (ReadRecordById(rkControl, id) && ControlBuf.Stage == stage)
            points.insert(ControlBuf.Number,
                QStringLiteral("%1:%2").arg(ControlBuf.Number).arg(ControlBuf.StageSet));
    }
    return points.values();
}

// "line:point" of the live points of a stage, in storage order.
QStringList stageLinePoints(int stage)
{
    QStringList points;
    for (int32_t id = 1; id <= LastRecordNo(rkLinePoint); ++id) {
        if (ReadRecordById(rkLinePoint, id) && LinePointBuf.Stage == stage)
            points << QStringLiteral("%1:%2").arg(LinePointBuf.LineNo).arg(LinePointBuf.PointNo);
    }
    return points;
}

// "class/team:variant" of the live team variants of a stage.
QStringList stageVariants(int stage)
{
    QStringList variants;
    for (int32_t id = 1; id <= LastRecordNo(rkTeamVariant); ++id) {
        if (ReadRecordById(rkTeamVariant, id) && TeamVariantBuf.Stage == stage)
            variants << QStringLiteral("%1/%2:%3")
                            .arg(TeamVariantBuf.ClassId)
                            .arg(TeamVariantBuf.TeamNo)
                            .arg(TeamVariantBuf.VariantNo);
    }
    return variants;
}

TClassRecord classNamed(const QString &name)
{
    const int32_t id = SeekIndex(rkClass, TKategorie::MakeKey(name));
    if (id <= 0 || !ReadRecordById(rkClass, id)) return TClassRecord();
    return ClassBuf;
}

TImportStageChoice choiceAsTheDialogStarts(const QString &fileName)
{
    TImportStageChoice choice;
    choice.FileName = fileName;
    choice.StageFrom = 1;
    for (TImportStagePart *part : {&choice.Controls, &choice.Classes, &choice.Courses,
             &choice.Climb, &choice.Lines, &choice.Variants}) {
        part->Import = true;
        part->Erase = true;
    }
    choice.Classes.Erase = false;
    return choice;
}

} // namespace

class TestImportStage : public QObject
{
    Q_OBJECT

    EventStore store;
    QTemporaryDir otherDir;

    QString otherBase() const { return otherDir.filePath(QStringLiteral("OTHER")); }
    QString otherFile() const { return otherBase() + QStringLiteral(".QVR"); }

    // The other event, saved in the store mode of the test and closed. Stage 1 holds:
    //   points S1, 31, 32, 33, F21 (stage 2 has its own 31);
    //   line 2 with three points (line 1 is a line of stage 2 with two);
    //   courses A (31 32 33, route along line 2) and B (33 31); Z is a course of stage 2, C a
    //   deleted one;
    //   classes H21 (every stage, A), D21 (stage 1 B, stage 2 Z), R (stage 1, a relay of A and
    //   B), X (stage 2 only, Z);
    //   team variants of R (teams 1 and 2; team 1 also in stage 2) and of H21;
    //   the climb 31-32 (10 m; 99 m in stage 2).
    void saveOtherEvent(StoreMode mode)
    {
        QVERIFY(otherDir.isValid());
        ResetRecordStore();
        ResetEventFiles();
        CloseEventDatabase();
        const bool tables = mode == StoreMode::Tables;
        UseDBTables = tables;
        for (int kind = rkClub; kind <= rkTeam; ++kind)
            KindUsesTable[kind] = tables;
        if (tables) InstallEventTables();
        CurrentEventName = otherBase();
        AssignWorkingFiles();
        CreateWorkingFiles();
        CreateAllIndexes();
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2024, 5, 1), TNewEventOptions());
        EventSettingsBuf.StageCount = 2;
        SaveEventSettings();

        for (int number : {1, 31, 32, 33, 21})
            addPoint(1, number, number, Stage1);
        addPoint(2, 31, 99, Stage2);
        QCOMPARE(addLine(2, 2), 1);
        QCOMPARE(addLine(1, 3), 2);
        QCOMPARE(addCourse(2, QStringLiteral("Z"), {31}), 1);
        QCOMPARE(addCourse(1, QStringLiteral("A"), {31, 32, 33}, 2), 2);
        QCOMPARE(addCourse(1, QStringLiteral("B"), {33, 31}), 3);
        QCOMPARE(addCourse(1, QStringLiteral("C"), {32}), 4);
        deleteRecord(rkCourse, 4);
        QCOMPARE(addClass(QStringLiteral("H21"), 0xFFFF, {2}), 1);
        QCOMPARE(addClass(QStringLiteral("D21"), Stage1, {3, 1}), 2);
        QCOMPARE(addClass(QStringLiteral("R"), Stage1, {2}), 3);
        QVERIFY(GetRecordById(rkClass, 3));
        ClassBuf.LegCourse[1][1] = 2;
        ClassBuf.LegCourse[1][2] = 3;
        ClassBuf.LegCourseLeg[1][1] = 1;
        ClassBuf.LegCourseLeg[1][2] = 1;
        ClassBuf.CombinedLegs[1] = 2;
        WriteCurrentRecord(rkClass);
        QCOMPARE(addClass(QStringLiteral("X"), Stage2, {0, 1}), 4);
        addVariant(1, 3, 1, 2);
        addVariant(1, 3, 2, 3);
        addVariant(2, 3, 1, 5);
        addVariant(1, 1, 1, 4);
        SetLegClimb(1, 31, 32, 10);
        SetLegClimb(2, 31, 32, 99);
        QVERIFY(PackEventFile(otherBase()));
        DeleteWorkingFiles(otherBase());
        ResetRecordStore();
        ResetEventFiles();
        CloseEventDatabase();
        UseDBTables = true;
    }

    // The open event of two stages: in stage 1 point 31, `lines` lines (the first with a point)
    // and course T1; in stage 2 point 40, course OLD and class H21 (7 entries, T1 in stage 1).
    void openTargetEvent(StoreMode mode, int lines)
    {
        QVERIFY(store.open(mode, 2));
        addPoint(1, 31, 5, Stage1);
        QCOMPARE(addLine(1, 1), 1);
        for (int n = 2; n <= lines; ++n)
            addLine(1, 0);
        const int32_t t1 = addCourse(1, QStringLiteral("T1"), {31});
        addPoint(2, 40, 40, Stage2);
        addCourse(2, QStringLiteral("OLD"), {40});
        QCOMPARE(addClass(QStringLiteral("H21"), 0xFFFF, {t1}), 1);
        QVERIFY(GetRecordById(rkClass, 1));
        ClassBuf.EntryCount = 7;
        WriteCurrentRecord(rkClass);
        LoadLinePointKeys();
        CurrentStage = 2;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(otherDir.isValid()); }
    void cleanup()
    {
        store.close();
        ResetEventFiles();
        CurrentStage = 1;
    }

    // Stage 1 of the other event into stage 2, as the dialog starts: every part imported, the
    // stage's old records erased (classes kept). The other event's folder is left as it was.
    void importsStageOneIntoStageTwo_data() { EventStore::modeRows(); }
    void importsStageOneIntoStageTwo()
    {
        QFETCH(StoreMode, mode);
        saveOtherEvent(mode);
        const QStringList otherBefore = folderState(otherDir.path());
        const QStringList tempBefore = tempImportFolders();
        openTargetEvent(mode, 2);
        ScriptedDialogs dialogs;

        QVERIFY(ImportStage(choiceAsTheDialogStarts(otherFile())));
        QCOMPARE(CurrentStage, 2);
        QVERIFY(dialogs.boxes.isEmpty());

        // Points: the other stage's, each in stage 2 alone; point 40 erased; stage 1 untouched.
        QCOMPARE(stagePoints(2),
            QStringList({QStringLiteral("1:2"), QStringLiteral("21:2"), QStringLiteral("31:2"),
                QStringLiteral("32:2"), QStringLiteral("33:2")}));
        QVERIFY(SeekControl(1, 31));
        QCOMPARE(ControlBuf.X, 5.0);
        QCOMPARE(ControlBuf.StageSet, Stage1);

        // Line 2 of the other event became line 3 here, with its points.
        const int32_t line = SeekIndex(rkLine, TLinie::MakeKey(2, 3));
        QCOMPARE(line, 3);
        QVERIFY(ReadRecordById(rkLine, line));
        QCOMPARE(int(LineBuf.LineNo), 3);
        QCOMPARE(stageLinePoints(2),
            QStringList({QStringLiteral("3:1"), QStringLiteral("3:2"), QStringLiteral("3:3")}));
        QCOMPARE(stageLinePoints(1), QStringList({QStringLiteral("1:1")}));
        QCOMPARE(LinePointKeys().size(), 4);
        QVERIFY(SeekLinePoint(TBodL::MakeKey(3, 3)) > 0);

        // Courses A and B in stage 2, A on the new line; OLD erased, Z and C not brought.
        QVERIFY(FindCourse(2, QStringLiteral("OLD")) <= 0);
        QVERIFY(FindCourse(2, QStringLiteral("Z")) <= 0);
        QVERIFY(FindCourse(2, QStringLiteral("C")) <= 0);
        const int32_t a = FindCourse(2, QStringLiteral("A"));
        const int32_t b = FindCourse(2, QStringLiteral("B"));
        QVERIFY(a > 0 && b > 0);
        QVERIFY(ReadRecordById(rkCourse, a));
        QCOMPARE(int(CourseBuf.Stage), 2);
        QCOMPARE(int(CourseBuf.Code[3][1]), 33);
        QCOMPARE(int(CourseBuf.Route[0][1]), line);
        QCOMPARE(int(CourseBuf.MarkedRouteLine), line);
        QCOMPARE(CourseBuf.Route[1][1], NoConnection);

        // H21 keeps its own data and gets A in stage 2; the new classes run stage 2 only.
        const TClassRecord h21 = classNamed(QStringLiteral("H21"));
        QCOMPARE(int(h21.Header.Id), 1);
        QCOMPARE(int(h21.EntryCount), 7);
        QCOMPARE(int(h21.Course[2]), int(a));
        QVERIFY(h21.Course[1] > 0);
        const TClassRecord d21 = classNamed(QStringLiteral("D21"));
        QCOMPARE(d21.StageSet, Stage2);
        QCOMPARE(int(d21.Course[2]), int(b));
        QCOMPARE(int(d21.Course[1]), 0);
        const TClassRecord x = classNamed(QStringLiteral("X"));
        QCOMPARE(x.StageSet, Stage2);
        QCOMPARE(int(x.Course[2]), 0);
        // The relay legs run this event's A and B in stage 2.
        const TClassRecord r = classNamed(QStringLiteral("R"));
        QCOMPARE(int(r.Course[2]), int(a));
        QCOMPARE(int(r.LegCourse[2][1]), int(a));
        QCOMPARE(int(r.LegCourse[2][2]), int(b));
        QCOMPARE(int(r.LegCourseLeg[2][2]), 1);
        QCOMPARE(int(r.CombinedLegs[2]), 2);
        QCOMPARE(int(r.LegCourse[1][1]), 0);

        // Variants of the new class R only.
        QCOMPARE(stageVariants(2),
            QStringList({QStringLiteral("%1/1:2").arg(r.Header.Id),
                QStringLiteral("%1/2:3").arg(r.Header.Id)}));
        int climb = 0;
        QVERIFY(GetLegClimb(2, 31, 32, climb));
        QCOMPARE(climb, 10);

        QCOMPARE(folderState(otherDir.path()), otherBefore);
        QCOMPARE(tempImportFolders(), tempBefore);
    }

    // With everything already there, neither erased nor overwritten: only the classes that are
    // new (R, deleted here meanwhile) come again, with their team variants.
    void importOverExistingRecordsAddsOnlyNewClasses_data() { EventStore::modeRows(); }
    void importOverExistingRecordsAddsOnlyNewClasses()
    {
        QFETCH(StoreMode, mode);
        saveOtherEvent(mode);
        // Line 2 of the other event becomes line 2 here, so the second import finds it.
        openTargetEvent(mode, 1);
        ScriptedDialogs dialogs;
        QVERIFY(ImportStage(choiceAsTheDialogStarts(otherFile())));
        const int32_t r = SeekIndex(rkClass, TKategorie::MakeKey(QStringLiteral("R")));
        deleteRecord(rkClass, r);
        const QHash<char, QByteArray> before = courseFiles();
        const int variantsBefore = LastRecordNo(rkTeamVariant);

        TImportStageChoice again = choiceAsTheDialogStarts(otherFile());
        for (TImportStagePart *part :
            {&again.Controls, &again.Courses, &again.Climb, &again.Lines, &again.Variants})
            part->Erase = false;
        QVERIFY(ImportStage(again));

        const QHash<char, QByteArray> after = courseFiles();
        for (char letter : {'N', 'T', 'U', 'L', 'B'})
            QVERIFY2(
                after.value(letter) == before.value(letter), QByteArray(1, letter).constData());
        const TClassRecord newR = classNamed(QStringLiteral("R"));
        QVERIFY(newR.Header.Id > r);
        QCOMPARE(int(newR.Course[2]), 0);
        QCOMPARE(LastRecordNo(rkTeamVariant), variantsBefore + 2);
        QCOMPARE(stageVariants(2).mid(2),
            QStringList({QStringLiteral("%1/1:2").arg(newR.Header.Id),
                QStringLiteral("%1/2:3").arg(newR.Header.Id)}));
    }

    // Overwrite old replaces in place: a point keeps its record, and one shared with stage 1
    // is unshared first; a course keeps its id; a line keeps its id and takes the imported
    // points in place of its own.
    void overwriteReplacesInPlace()
    {
        saveOtherEvent(StoreMode::OwnFiles);
        openTargetEvent(StoreMode::OwnFiles, 2);
        const int32_t p31 = addPoint(2, 31, 77, Stage2);
        const int32_t p32one = addPoint(1, 32, 32, Stages12);
        const int32_t p32two = addPoint(2, 32, 32, Stages12);
        const int32_t oldA = addCourse(2, QStringLiteral("A"), {40});
        InitLineBuffer();
        LineBuf.Stage = 2;
        LineBuf.LineNo = 2;
        QVERIFY(AppendCurrentRecord(rkLine));
        const int32_t oldLine = GetBufferId(rkLine);
        InitLinePointBuffer();
        LinePointBuf.Stage = 2;
        LinePointBuf.LineNo = uint16_t(oldLine);
        LinePointBuf.PointNo = 1;
        LinePointBuf.X = 555;
        AppendCurrentRecord(rkLinePoint);
        LoadLinePointKeys();

        TImportStageChoice choice = choiceAsTheDialogStarts(otherFile());
        for (TImportStagePart *part :
            {&choice.Controls, &choice.Courses, &choice.Climb, &choice.Lines, &choice.Variants}) {
            part->Erase = false;
            part->Overwrite = true;
        }
        ScriptedDialogs dialogs;
        QVERIFY(ImportStage(choice));

        QVERIFY(SeekControl(2, 31));
        QCOMPARE(ControlBuf.Header.Id, p31);
        QCOMPARE(ControlBuf.X, 31.0);
        QVERIFY(SeekControl(2, 32));
        QCOMPARE(ControlBuf.Header.Id, p32two);
        QCOMPARE(ControlBuf.StageSet, Stage2);
        QVERIFY(ReadRecordById(rkControl, p32one));
        QCOMPARE(ControlBuf.StageSet, Stage1);
        QCOMPARE(FindCourse(2, QStringLiteral("A")), oldA);
        QVERIFY(ReadRecordById(rkCourse, oldA));
        QCOMPARE(int(CourseBuf.Code[1][1]), 31);
        QCOMPARE(int(CourseBuf.MarkedRouteLine), int(oldLine));
        QCOMPARE(SeekIndex(rkLine, TLinie::MakeKey(2, 2)), oldLine);
        QCOMPARE(stageLinePoints(2),
            QStringList({QStringLiteral("%1:1").arg(oldLine), QStringLiteral("%1:2").arg(oldLine),
                QStringLiteral("%1:3").arg(oldLine)}));
    }

    // A class of further stages only leaves the stage; a point shared with stage 1 is
    // unshared before its copy goes; the first line erased takes the stage's points along.
    void eraseStageRecordsLeavesOtherStages()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        const int32_t shared1 = addPoint(1, 31, 1, Stages12);
        addPoint(2, 31, 1, Stages12);
        addPoint(2, 32, 2, Stage2);
        const int32_t both = addClass(QStringLiteral("BOTH"), Stages12, {5, 6});
        const int32_t second = addClass(QStringLiteral("SECOND"), Stage2, {0, 6});
        addLine(1, 2);
        addLine(2, 3);
        addLine(2, 1);
        LoadLinePointKeys();

        for (TRecordKind kind : {rkControl, rkClass, rkLine})
            EraseStageRecords(kind, 2);

        QCOMPARE(CurrentStage, 1);
        QCOMPARE(stagePoints(2), QStringList());
        QVERIFY(ReadRecordById(rkControl, shared1));
        QCOMPARE(ControlBuf.StageSet, Stage1);
        QVERIFY(ReadRecordById(rkClass, both));
        QCOMPARE(ClassBuf.StageSet, Stage1);
        QCOMPARE(int(ClassBuf.Course[1]), 5);
        QCOMPARE(int(ClassBuf.Course[2]), 0);
        QVERIFY(!ReadRecordById(rkClass, second));
        QCOMPARE(stageLinePoints(2), QStringList());
        QCOMPARE(stageLinePoints(1), QStringList({QStringLiteral("1:1"), QStringLiteral("1:2")}));
        QCOMPARE(LinePointKeys().size(), 2);
        QVERIFY(ReadRecordById(rkLine, 1));
        QVERIFY(!ReadRecordById(rkLine, 2));
    }

    // The open event itself and a file that is no event file are refused.
    void refusesTheOpenEventAndForeignFiles()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        ScriptedDialogs dialogs;
        QVERIFY(!AcceptImportFile(CurrentEventName.toLower() + QStringLiteral(".qvr")));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes[0].message, QStringLiteral("Import from current file is not allowed"));
        const QString foreign = store.dataFolder() + QStringLiteral("/FOREIGN.QVR");
        WriteFileBytes(foreign, QByteArrayLiteral("not an event file at all"));
        QVERIFY(!AcceptImportFile(foreign));
        QCOMPARE(dialogs.boxes.size(), 2);
        saveOtherEvent(StoreMode::OwnFiles);
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        EventDataVersion = 1234;
        QVERIFY(AcceptImportFile(otherFile()));
        QCOMPARE(EventDataVersion, 1234);
    }

    // After a class, a course and a line are deleted, every record takes its position as id
    // and every reference follows: each competitor keeps its class, each class its course (a
    // relay leg too), each course its line, each point its line, each variant its class. A
    // reference to a deleted record becomes 0.
    void compressionRenumbersEveryReference_data() { EventStore::modeRows(); }
    void compressionRenumbersEveryReference()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 2));
        addPoint(1, 31, 1, Stage1);
        deleteRecord(rkControl, addPoint(1, 32, 2, Stage1));
        addPoint(1, 33, 3, Stage1);
        addLine(1, 1);
        const int32_t goneLine = addLine(1, 0);
        const int32_t line = addLine(1, 2);
        deleteRecord(rkLine, goneLine);
        const int32_t goneCourse = addCourse(1, QStringLiteral("GONE"), {31});
        const int32_t a = addCourse(1, QStringLiteral("A"), {31, 33}, line);
        QVERIFY(GetRecordById(rkCourse, a));
        CourseBuf.Route[2][1] = uint16_t(goneLine);
        WriteCurrentRecord(rkCourse);
        const int32_t b = addCourse(1, QStringLiteral("B"), {33});
        const int32_t goneClass = addClass(QStringLiteral("GONE"), Stage1, {a});
        const int32_t h21 = addClass(QStringLiteral("H21"), Stages12, {a, goneCourse});
        QVERIFY(GetRecordById(rkClass, h21));
        ClassBuf.LegCourse[1][1] = uint8_t(b);
        WriteCurrentRecord(rkClass);
        const int32_t d21 = addClass(QStringLiteral("D21"), Stage1, {b});
        addVariant(1, h21, 1, 2);
        addVariant(1, goneClass, 1, 3);
        const int32_t club = EventStore::addClub(QStringLiteral("OK"));
        QVERIFY(club > 0);
        const int32_t anna = EventStore::addPerson(QStringLiteral("Anna"));
        const int32_t bob = EventStore::addPerson(QStringLiteral("Bob"));
        const int32_t team = EventStore::addTeam(1, d21, 1);
        const int32_t runAnna = EventStore::addRun(
            1, 0, 0, anna, h21, [&](TRunRecord &run) { run.Id_Line = uint16_t(line); });
        const int32_t runBob = EventStore::addRun(1, team, 1, bob, d21);
        const int32_t runLost = EventStore::addRun(2, 0, 0, anna, goneClass);
        deleteRecord(rkCourse, goneCourse);
        deleteRecord(rkClass, goneClass);
        LoadLinePointKeys();
        const QStringList classOfRun = {ClassNameById(h21), ClassNameById(d21)};

        ScriptedDialogs dialogs;
        QVERIFY(CompressData());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Data has been compressed (not saved)"));

        for (TRecordKind kind : {rkControl, rkCourse, rkClass, rkLine})
            for (int32_t id = 1; id <= LastRecordNo(kind); ++id)
                QVERIFY2(ReadRecordById(kind, id), qPrintable(QString::number(kind)));
        QCOMPARE(LastRecordNo(rkControl), 2);
        QVERIFY(SeekControl(1, 33));
        QCOMPARE(ControlBuf.Header.Id, 2);
        // Lines 1 and 2 (the former 3), numbered by their ids, the points following.
        QCOMPARE(LastRecordNo(rkLine), 2);
        QVERIFY(ReadRecordById(rkLine, 2));
        QCOMPARE(int(LineBuf.LineNo), 2);
        QCOMPARE(stageLinePoints(1),
            QStringList({QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("2:2")}));
        QVERIFY(SeekLinePoint(TBodL::MakeKey(2, 2)) > 0);
        // Courses A 1 and B 2; A's marked route is line 2, the leg along the deleted line none.
        QCOMPARE(FindCourse(1, QStringLiteral("A")), 1);
        QCOMPARE(FindCourse(1, QStringLiteral("B")), 2);
        QVERIFY(ReadRecordById(rkCourse, 1));
        QCOMPARE(int(CourseBuf.MarkedRouteLine), 2);
        QCOMPARE(int(CourseBuf.Route[0][1]), 2);
        QCOMPARE(int(CourseBuf.Route[2][1]), 0);
        QCOMPARE(CourseBuf.Route[1][1], NoConnection);
        // Classes H21 1 and D21 2 with their courses; the deleted course is none.
        const TClassRecord newH21 = classNamed(QStringLiteral("H21"));
        QCOMPARE(newH21.Header.Id, 1);
        QCOMPARE(int(newH21.Course[1]), 1);
        QCOMPARE(int(newH21.Course[2]), 0);
        QCOMPARE(int(newH21.LegCourse[1][1]), 2);
        const TClassRecord newD21 = classNamed(QStringLiteral("D21"));
        QCOMPARE(newD21.Header.Id, 2);
        QCOMPARE(int(newD21.Course[1]), 2);
        QCOMPARE(stageVariants(1), QStringList({QStringLiteral("1/1:2"), QStringLiteral("0/1:3")}));
        // Every competitor keeps its class; the run of the deleted class has none.
        QVERIFY(ReadRecordById(rkRun, runAnna));
        QCOMPARE(ClassNameById(RunBuf.Id_Categ), classOfRun[0]);
        QCOMPARE(int(RunBuf.Id_Line), 2);
        QVERIFY(ReadRecordById(rkRun, runBob));
        QCOMPARE(ClassNameById(RunBuf.Id_Categ), classOfRun[1]);
        QVERIFY(ReadRecordById(rkRun, runLost));
        QCOMPARE(int(RunBuf.Id_Categ), 0);
        QVERIFY(ReadRecordById(rkTeam, team));
        QCOMPARE(int(TeamBuf.Id_Categ), 2);
        QVERIFY(DataChanged);
    }

    // Without deleted records the seven files come out as they were.
    void compressionWithoutDeletedRecordsKeepsTheFiles()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        addPoint(1, 31, 1, Stage1);
        const int32_t line = addLine(1, 2);
        const int32_t a = addCourse(1, QStringLiteral("A"), {31}, line);
        const int32_t h21 = addClass(QStringLiteral("H21"), Stage1, {a});
        addVariant(1, h21, 1, 2);
        SetLegClimb(1, 1, 31, 4);
        const QHash<char, QByteArray> before = courseFiles();
        ScriptedDialogs dialogs;
        QVERIFY(CompressData());
        QCOMPARE(courseFiles(), before);
        QCOMPARE(FindCourse(1, QStringLiteral("A")), a);
    }

    // The command asks without the old warning about classes and competitors, even with runs;
    // No leaves the files alone.
    void commandAsksFirst()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        EventStore::addRun(1, 0, 0, EventStore::addPerson(QStringLiteral("Anna")), 0);
        deleteRecord(rkControl, addPoint(1, 31, 1, Stage1));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo};
        QVERIFY(!ConfirmAndCompressData());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes[0].message, QStringLiteral("Compress data (remove deleted records)? "));
        QCOMPARE(dialogs.boxes[0].buttons, TMsgDlgButtons(mbYesNo));
        QCOMPARE(LastRecordNo(rkControl), 1);
        dialogs.answers = {mrYes};
        QVERIFY(ConfirmAndCompressData());
        QCOMPARE(LastRecordNo(rkControl), 0);
    }
};

QTEST_GUILESS_MAIN(TestImportStage)
#include "tst_importstage.moc"
