// Course import and export: TRKN TXT course lines into a real event store, the IOF XML
// CourseData examples of the standard, the export validated against the 2.0.3 DTD and read
// back, the text decoding of old and new files, and the menu commands with their dialogs.

#include "courses/CourseImport.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/CodePage.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

namespace {

// The build supplies the macro as a string literal, so the folder is fixed at compile time. The
// DTD and the example files are looked up below it.
const QString IofDir = QStringLiteral(TRELKIN_IOF_DIR);

// "name|N|controls|codes of positions 0..N+1|km|m" of a stored course.
QString describeCourse(const TCourseRecord &c)
{
    QStringList codes;
    // The finish sits one place after the last position, hence the + 1. The second condition keeps
    // the index inside the array should a stored LastPosition be too large.
    for (int pos = 0; pos <= c.LastPosition + 1 && pos < CoursePositions; ++pos)
        codes << QString::number(c.Code[size_t(pos)][1]);
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(c.Name)
        .arg(c.LastPosition)
        .arg(c.Controls)
        .arg(codes.join(QLatin1Char(' ')))
        .arg(c.Length)
        .arg(c.Climb);
}

// Walks the record numbers from 1, so the courses come in storage order, and records that cannot
// be read or belong to another stage are left out. Each read replaces CourseBuf, so a test that
// wants one particular course in the buffer must call SeekCourse after this.
QStringList stageCourses()
{
    QStringList courses;
    for (int32_t id = 1; id <= LastRecordNo(rkCourse); ++id) {
        if (ReadRecordById(rkCourse, id) && CourseBuf.Stage == CurrentStage)
            courses << describeCourse(CourseBuf);
    }
    return courses;
}

// "number:kind" of the points of the current stage, in storage order.
QStringList stagePoints()
{
    QStringList points;
    for (int32_t id = 1; id <= LastRecordNo(rkControl); ++id) {
        if (ReadRecordById(rkControl, id) && ControlBuf.Stage == CurrentStage)
            points << QStringLiteral("%1:%2").arg(ControlBuf.Number).arg(ControlBuf.Kind);
    }
    return points;
}

QPointF pointAt(int number)
{
    // A point that is not there gives a place far off any sheet, so a comparison fails instead of
    // passing on what an earlier read left in ControlBuf.
    if (!SeekControl(CurrentStage, number)) return QPointF(-1e9, -1e9);
    return QPointF(ControlBuf.X, ControlBuf.Y);
}

// Everything an import may change in the current stage: points with their places, courses, map
// scale and corner.
QStringList stageSnapshot()
{
    QStringList state = stageCourses();
    for (int32_t id = 1; id <= LastRecordNo(rkControl); ++id) {
        if (ReadRecordById(rkControl, id) && ControlBuf.Stage == CurrentStage)
            state << QStringLiteral("%1@%2,%3")
                         .arg(ControlBuf.Number)
                         .arg(ControlBuf.X)
                         .arg(ControlBuf.Y);
    }
    state << QStringLiteral("scale %1 corner %2,%3")
                 .arg(EventSettingsBuf.MapScale[CurrentStage])
                 .arg(EventSettingsBuf.MapCornerX[CurrentStage])
                 .arg(EventSettingsBuf.MapCornerY[CurrentStage]);
    return state;
}

// Tests compare the whole list, so one box too many fails them just as a wrong text does.
QStringList messages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Box &box : dialogs.boxes)
        texts << box.message;
    return texts;
}

QString notImported(const QString &code)
{
    return QStringLiteral("Control point \"%1\" has not been imported").arg(code);
}

} // namespace

// The tests work on the global record buffers, CurrentStage and EventSettingsBuf, over a store
// that init opens and cleanup closes around every test function and data row. A test that needs a
// second, empty store closes the first and calls init itself.
class TestCourseImport : public QObject
{
    Q_OBJECT
    EventStore store;

    QString file(const QString &name) const { return store.dataFolder() + QLatin1Char('/') + name; }

    // The lines written as a TRKN TXT file in the code page and imported.
    bool importTxt(const QStringList &lines)
    {
        // The lines are joined by CR LF with nothing after the last one, so the reader also has to
        // accept a final line without an ending. A second call in the same test overwrites the
        // file.
        const QString name = file(QStringLiteral("courses.txt"));
        WriteFileBytes(name, ToAnsi(lines.join(QStringLiteral("\r\n"))));
        return ReadCoursesTxt(name);
    }

    bool importXml(const QByteArray &bytes)
    {
        const QString name = file(QStringLiteral("courses.xml"));
        WriteFileBytes(name, bytes);
        return ReadCoursesIofXml(name);
    }

    static QString iofFile(const QString &name)
    {
        return IofDir + QStringLiteral("/2.0.3/") + name;
    }

private Q_SLOTS:
    // Stage 1 is the one whose settings the tests read and write by index. TeamStage is cleared
    // because a relay stage makes the export show a box, which menuCommandsAskInDataFolder brings
    // about on purpose.
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        EventSettingsBuf.TeamStage[1] = 0;
    }
    void cleanup() { store.close(); }

    void txtLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("course");
        // The slash is dropped from the name, a decimal comma is read as a point, and start 1 and
        // finish 21 are added because the codes name neither.
        QTest::newRow("name, length, climb, codes")
            << "Name:A/1;Length:4,5;Climb:120;Codes:31,32,33;"
            << "A1|3|3|1 31 32 33 21|4.5|120";
        // A leading 2 and a closing 22 become start and finish. The map exchange 11 takes a
        // position but is not counted as a control, hence 3 positions and 2 controls.
        QTest::newRow("own start and finish, map exchange") << "Name:B;Codes:2,45,11,46,22;"
                                                            << "B|3|2|2 45 11 46 22|0|0";
        QTest::newRow("start after the first code ignored") << "Name:C;Codes:45,3,46;"
                                                            << "C|2|2|1 45 46 21|0|0";
        // Both codes are refused without a box, and the course is still stored with its start and
        // finish alone.
        QTest::newRow("no code accepted") << "Name:D;Codes:700,900;"
                                          << "D|0|0|1 21|0|0";
        // "31 " is dropped as 0 while " 32" is kept, so the course begins with 32.
        QTest::newRow("space after digits reads 0, before is allowed") << "Name:E;Codes:31 , 32,33;"
                                                                       << "E|2|2|1 32 33 21|0|0";
        // The name keeps ten characters, and the climb of 7.5 is stored as the whole number 8.
        QTest::newRow("long name cut, fields in any order")
            << "Codes:31;Climb: 7.5;Name:ABCDEFGHIJKL;"
            << "ABCDEFGHIJ|1|1|1 31 21|0|8";
        // 760 takes a position like the map exchange above but does not count as a control, so
        // there is 1 position and no control.
        QTest::newRow("first aid and finish inside") << "Name:F;Codes:1,760,21;"
                                                     << "F|1|0|1 760 21|0|0";
    }
    void txtLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, course);
        ScriptedDialogs dialogs;
        QVERIFY(importTxt({line}));
        // Comparing the whole list also shows that the line gave exactly one course.
        QCOMPARE(stageCourses(), QStringList {course});
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void txtLinesWithoutCourse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no name") << "Codes:31;";
        QTest::newRow("empty name") << "Name:;Codes:31;";
        // A field counts once its semicolon is there, so this name is not read.
        QTest::newRow("name without its semicolon") << "Codes:31;Name:X";
        QTest::newRow("no codes") << "Name:X;Length:3;";
        // A CR alone ends a line here as well, which leaves the name on one line and the codes on
        // another, neither enough for a course.
        QTest::newRow("name and codes on lines ended by a CR alone") << "Name:X;\rCodes:31;\r";
    }
    void txtLinesWithoutCourse()
    {
        QFETCH(QString, line);
        // A file without a usable course still counts as imported. Code 31 in these lines creates
        // no point, as the list of points below shows.
        QVERIFY(importTxt({line}));
        QVERIFY(stageCourses().isEmpty());
        // Start 1 and finish 21 are there for the courses to come.
        QCOMPARE(stagePoints(), (QStringList {"1:2", "21:3"}));
    }

    void txtCreatesMissingPointsInGrid()
    {
        // Point 32 exists before the import and has to keep its place, while the others are
        // created at places in the grid.
        QVERIFY(CourseFixture::addPointId(32, 5, 5) > 0);
        ScriptedDialogs dialogs;
        QVERIFY(importTxt({"Name:A;Codes:31,32;"}));
        QVERIFY(dialogs.boxes.isEmpty());
        // Storage order shows the order of creation: 31 with the course line, then the start and
        // the finish.
        QCOMPARE(stagePoints(), (QStringList {"32:1", "31:1", "1:2", "21:3"}));
        QCOMPARE(pointAt(31), QPointF(60, 50));
        QCOMPARE(pointAt(32), QPointF(5, 5));
        QCOMPARE(pointAt(1), QPointF(60, 20));
        QCOMPARE(pointAt(21), QPointF(60, 40));
    }

    void txtRoutesAndLabelPositions()
    {
        // Entries are parted by slashes and begin with the position they belong to. Position 80
        // lies beyond the course, and the entry for 0 must leave the start untouched; neither may
        // disturb the entries around it.
        QVERIFY(importTxt({"Name:R;Codes:31,32;Routes:1,3/2,-1/80,5/0,1,2/3,2.5;"
                           "Positions:1,1.25,-2/2,0.75,1/90,1,1/3,1;"}));
        QVERIFY(SeekCourse(QStringLiteral("R")));
        QCOMPARE(int(CourseBuf.Route[1][1]), 3);
        // Both sides are cast to 16 bits so that -1 compares equal whatever the signedness of the
        // stored field.
        QCOMPARE(int16_t(CourseBuf.Route[2][1]), int16_t(-1));
        QCOMPARE(int(CourseBuf.Route[3][1]), 2); // 2.5 to the even neighbour
        QCOMPARE(int(CourseBuf.Route[0][1]), 0);
        // Offsets are stored in tenths: 1.25 becomes 12.5 and is rounded to the even 12, and -2
        // becomes -20.
        QCOMPARE(int(CourseBuf.LabelOffsetX[1][1]), 12);
        QCOMPARE(int(CourseBuf.LabelOffsetY[1][1]), -20);
        QCOMPARE(int(CourseBuf.LabelOffsetX[2][1]), 8); // 7.5 to the even neighbour
        QCOMPARE(int(CourseBuf.LabelOffsetY[2][1]), 10);
        // The entry "3,1" lacks its second value, so neither offset is taken.
        QCOMPARE(int(CourseBuf.LabelOffsetX[3][1]), 0);
    }

    void txtCourseBeyondRecordKeepsSeventyControls()
    {
        QStringList codes;
        // 75 codes from 31 to 105 are written. The 70 kept end with 100 at position 70, the finish
        // moves to 71, and 101 must not even be created as a point.
        for (int c = 31; c < 31 + 75; ++c)
            codes << QString::number(c);
        QVERIFY(importTxt({"Name:LONG;Codes:" + codes.join(',') + ";Routes:71,4/72,4;"}));
        QVERIFY(SeekCourse(QStringLiteral("LONG")));
        QCOMPARE(int(CourseBuf.LastPosition), 70);
        QCOMPARE(int(CourseBuf.Controls), 70);
        QCOMPARE(int(CourseBuf.Code[70][1]), 100);
        QCOMPARE(int(CourseBuf.Code[71][1]), 21);
        // Position 71 is the finish of the shortened course, so the route to it is still stored.
        QCOMPARE(int(CourseBuf.Route[71][1]), 4);
        QVERIFY(!SeekControl(1, 101));
    }

    void importReplacesCourseOfSameName()
    {
        const int32_t id = CourseFixture::addStoredCourse(QStringLiteral("A"), {2, 40, 41, 42, 22});
        // SeekCourse loads the record into CourseBuf, where the two flags are set before
        // WriteRecord puts it back. Without the seek the buffer need not hold this course.
        QVERIFY(SeekCourse(QStringLiteral("A")));
        CourseBuf.ShownOnMap = 1;
        CourseBuf.Locked = 1;
        WriteRecord(rkCourse);

        QVERIFY(importTxt({"Name:A;Length:2;Codes:31;", "Name:New;Codes:32;"}));
        QCOMPARE(stageCourses(), (QStringList {"A|1|1|1 31 21|2|0", "New|1|1|1 32 21|0|0"}));
        // The replaced course keeps its record number, so whatever refers to that number still
        // finds it. The two flags, which a TXT line does not carry, survive as well.
        QVERIFY(ReadRecordById(rkCourse, id));
        QCOMPARE(int(CourseBuf.ShownOnMap), 1);
        QCOMPARE(int(CourseBuf.Locked), 1);
        QCOMPARE(int(CourseBuf.ControlNo[1][1]), 1);
        // Position 1 is the control and position 2 the finish; only the finish is marked as a
        // common point.
        QCOMPARE(int(CourseBuf.CommonPoint[1]), 0);
        QCOMPARE(int(CourseBuf.CommonPoint[2]), 1);
        QVERIFY(SeekCourse(QStringLiteral("New")));
        // A course new to the stage starts with the flag off, so the value seen above came from
        // the old record and not from the import.
        QCOMPARE(int(CourseBuf.ShownOnMap), 0);
    }

    void txtLengthBeyondTheRecordChangesNothing()
    {
        ScriptedDialogs dialogs;
        // The bad length stands on the second line. The good first line must not be stored either,
        // so the values have to be checked before anything is written, the start and finish points
        // included.
        QVERIFY(!importTxt({"Name:A;Length:1;Codes:31;", "Name:B;Length:1e40;Codes:32;"}));
        QCOMPARE(messages(dialogs),
            QStringList {"Value out of range: courses.txt, line 2: Length:1e40"});
        QVERIFY(stagePoints().isEmpty());
        QVERIFY(stageCourses().isEmpty());
    }

    void unreadableTxtFileIsPassedOver()
    {
        ScriptedDialogs dialogs;
        // A TXT file that cannot be opened gives false without a box, and not even the start and
        // finish are created.
        QVERIFY(!ReadCoursesTxt(file(QStringLiteral("missing.txt"))));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(stagePoints().isEmpty());
    }

    void iofExample1ReportsUndefinedControl()
    {
        ScriptedDialogs dialogs;
        const QString example = iofFile(QStringLiteral("examples/CourseData_example1.xml"));
        QVERIFY(ReadCoursesIofXml(example));
        // Both courses run through 999, which no control can be: neither is imported, and one
        // box names both.
        QCOMPARE(messages(dialogs),
            QStringList {"Courses with an invalid control code have not been imported\n"
                         "\"Bane 01\", \"Bane 02\": 999"});
        QVERIFY(stageCourses().isEmpty());
        const QStringList points = stagePoints();
        // The starts and the finish are stored ahead of the 115 controls.
        QCOMPARE(points.mid(0, 4), (QStringList {"1:2", "2:2", "3:2", "21:3"}));
        QCOMPARE(points.size(), 4 + 115);
        // The scale is kept in thousands, so 15.0 is 1:15000.
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);
        // The points are centred on the 600 mm sheet; the map corner moves with them.
        const double offsetX = 300 - (66.9 + 225.2) / 2;
        const double offsetY = 300 - (-100.9 + 158.0) / 2;
        QCOMPARE(pointAt(31), QPointF(172.8 + offsetX, 54.2 + offsetY));
        QCOMPARE(EventSettingsBuf.MapCornerX[1], -10.5 + offsetX);
        // No template height is given here, and the corner then lies 300 mm lower: 277 + 271.45 -
        // 300 = 248.45.
        QCOMPARE(EventSettingsBuf.MapCornerY[1], 277.0 + offsetY - 300);
    }

    // A cut-off file is refused whole: the map corner and scale stay too.
    void iofExample1WithoutItsLastLineChangesNothing()
    {
        const QString example = iofFile(QStringLiteral("examples/CourseData_example1.xml"));
        if (example.isEmpty()) QSKIP("The IOF example files are not beside the checkout");
        // Trimming comes first because a line break at the end of the file would be the one found
        // next, and the closing tag would stay in. The check that follows makes sure it is gone.
        QByteArray bytes = ReadFileBytes(example).trimmed();
        bytes.truncate(bytes.lastIndexOf('\n'));
        QVERIFY(!bytes.contains("</CourseData>"));
        // Point 31 is in the example too, so an import that began to write would move it and show
        // in the snapshot.
        QVERIFY(CourseFixture::addPointId(31, 10, 10) > 0);
        const QStringList before = stageSnapshot();
        ScriptedDialogs dialogs;
        QVERIFY(!importXml(bytes));
        QCOMPARE(messages(dialogs), QStringList {"Error reading XML file"});
        QCOMPARE(stageSnapshot(), before);
    }

    void courseThroughRefusedCodeIsNamedOthersImport()
    {
        ScriptedDialogs dialogs;
        QVERIFY(importXml("<CourseData><Control><ControlCode>31</ControlCode>"
                          "<MapPosition x=\"0\" y=\"0\"/></Control>"
                          "<Course><CourseName>A</CourseName><CourseVariation><CourseControl>"
                          "<ControlCode>31</ControlCode></CourseControl><CourseControl>"
                          "<ControlCode>999</ControlCode></CourseControl></CourseVariation>"
                          "</Course><Course><CourseName>B</CourseName><CourseVariation>"
                          "<CourseControl><ControlCode>31</ControlCode></CourseControl>"
                          "</CourseVariation></Course><Course><CourseName>C</CourseName>"
                          "<CourseVariation><CourseControl><ControlCode>X</ControlCode>"
                          "</CourseControl></CourseVariation></Course></CourseData>"));
        // Both courses are named in one box, one line each with the code that stopped it. The
        // number 999 and the text X are treated alike.
        QCOMPARE(messages(dialogs),
            QStringList {"Courses with an invalid control code have not been imported\n"
                         "\"A\": 999\n\"C\": X"});
        QCOMPARE(stageCourses().size(), 1);
        // The comparison ends with the codes, because the length after them is worked out from the
        // places of the points and is not given by the file.
        QCOMPARE(stageCourses()[0].section('|', 0, 3), QStringLiteral("B|1|1|1 31 21"));
    }

    // An element with attributes before a plain one of the same name is read, not passed over,
    // whatever white space parts the name from the attribute.
    void markedRouteControlIsKept_data()
    {
        QTest::addColumn<QByteArray>("blank");
        QTest::newRow("space") << QByteArray(" ");
        QTest::newRow("tab") << QByteArray("\t");
        QTest::newRow("line break") << QByteArray("\n");
        QTest::newRow("CR LF and indent") << QByteArray("\r\n    ");
    }
    void markedRouteControlIsKept()
    {
        QFETCH(QByteArray, blank);
        ScriptedDialogs dialogs;
        // Were the marked element passed over, the course would read 31 33 with two controls. The
        // codes have no places of their own here, which must not raise a box.
        QVERIFY(importXml("<CourseData><Course><CourseName>M</CourseName><CourseVariation>"
                          "<CourseControl><Sequence>1</Sequence><ControlCode>31</ControlCode>"
                          "</CourseControl><CourseControl"
            + blank
            + "markedRoute=\"Y\"><Sequence>2</Sequence>"
              "<ControlCode>32</ControlCode></CourseControl><CourseControl>"
              "<Sequence>3</Sequence><ControlCode>33</ControlCode></CourseControl>"
              "</CourseVariation></Course></CourseData>"));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(stageCourses().size(), 1);
        QCOMPARE(stageCourses()[0].section('|', 0, 3), QStringLiteral("M|3|3|1 31 32 33 21"));
    }

    // Places no record can hold are refused before the first write, naming the element.
    void outOfRangePlacesChangeNothing_data()
    {
        // Once the import would have to create the points, once it would move points already
        // stored. Both ways must stop before the first write.
        QTest::addColumn<bool>("existing");
        QTest::newRow("new codes") << false;
        QTest::newRow("codes already there") << true;
    }
    void outOfRangePlacesChangeNothing()
    {
        QFETCH(bool, existing);
        if (existing) {
            QVERIFY(CourseFixture::addPointId(31, 10, 10) > 0);
            QVERIFY(CourseFixture::addPointId(32, 20, 20) > 0);
        }
        const QString first = existing ? QStringLiteral("31") : QStringLiteral("99");
        const QString second = existing ? QStringLiteral("32") : QStringLiteral("98");
        const QStringList before = stageSnapshot();
        ScriptedDialogs dialogs;
        // The map, the second control and the course are in order, so the snapshot would show a
        // scale, a corner, a place or a course written ahead of the bad one. %1 occurs twice and
        // both are filled by the first argument.
        QVERIFY(!importXml(QStringLiteral(
            "<CourseData><Map><Scale>10000</Scale><MapPosition x=\"0\" y=\"0\"/></Map>"
            "<Control><ControlCode>%1</ControlCode><MapPosition x=\"1e40\" y=\"0\"/></Control>"
            "<Control><ControlCode>%2</ControlCode><MapPosition x=\"0\" y=\"0\"/></Control>"
            "<Course><CourseName>K</CourseName><CourseVariation><CourseControl>"
            "<ControlCode>%1</ControlCode></CourseControl></CourseVariation></Course>"
            "</CourseData>")
                               .arg(first, second)
                               .toUtf8()));
        // The box quotes the element as it stands in the file, with the code before it, so that
        // the user can find it.
        QCOMPARE(messages(dialogs),
            QStringList {QStringLiteral(
                "Value out of range: <Control> %1: <MapPosition x=\"1e40\" y=\"0\"/>")
                             .arg(first)});
        QCOMPARE(stageSnapshot(), before);
    }

    void iofExample2ReadsFirstVariation()
    {
        ScriptedDialogs dialogs;
        const QString example = iofFile(QStringLiteral("examples/CourseData_example2.xml"));
        QVERIFY(ReadCoursesIofXml(example));
        // Each code that is no number gets a box of its own, upper and lower case apart, and the
        // import goes on.
        QCOMPARE(messages(dialogs), (QStringList {notImported("XX"), notImported("xx")}));
        QCOMPARE(stageCourses().size(), 1);
        // Loads the course into CourseBuf for the two checks that follow.
        QVERIFY(SeekCourse(QStringLiteral("Herre 3. t")));
        QCOMPARE(describeCourse(CourseBuf).section('|', 0, 3),
            QStringLiteral("Herre 3. t|15|15|1 205 209 158 153 152 108 159 154 155 55 151 202 201 "
                           "160 200 21"));
        // Its length is worked out from the map; the file's 6625 m is not read.
        QVERIFY(CourseBuf.Length > 0);
    }

    void xmlEndPointsAndEmptyFile()
    {
        QByteArray xml = "<?xml version=\"1.0\"?><CourseData><Map><Scale>10000</Scale>"
                         "<MapPosition x=\"5\" y=\"7\"/></Map>";
        // Starts S1 to S11 lie at X 1 to 11. Ten can be stored, so S11 is left out without a box.
        for (int i = 1; i <= 11; ++i)
            xml += QStringLiteral("<StartPoint><StartPointCode>S%1</StartPointCode>"
                                  "<MapPosition x=\"%1\" y=\"0\"/></StartPoint>")
                       .arg(i)
                       .toUtf8();
        xml += "<Control><ControlCode>31</ControlCode><MapPosition x=\"10\" y=\"4\"/></Control>"
               "<Course><CourseName>  K  </CourseName><CourseVariation>"
               "<StartPointCode>S11</StartPointCode><CourseControl><ControlCode>31</ControlCode>"
               "</CourseControl><FinishPointCode>F9</FinishPointCode></CourseVariation></Course>"
               "<Course><CourseName>L</CourseName><CourseVariation>"
               "<StartPointCode>S3</StartPointCode><CourseControl><ControlCode>31</ControlCode>"
               "</CourseControl></CourseVariation></Course></CourseData>";
        ScriptedDialogs dialogs;
        QVERIFY(importXml(xml));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(stagePoints(),
            (QStringList {
                "1:2", "2:2", "3:2", "4:2", "5:2", "6:2", "7:2", "8:2", "9:2", "10:2", "31:1"}));
        QCOMPARE(stageCourses().size(), 2);
        // S11 was not stored and F9 is defined nowhere, so the course falls back to start 1 and
        // finish 21. Course L refers to a stored start and keeps its 3.
        QCOMPARE(stageCourses()[0].section('|', 0, 3), QStringLiteral("K|1|1|1 31 21"));
        QCOMPARE(stageCourses()[1].section('|', 0, 3), QStringLiteral("L|1|1|3 31 21"));
        QCOMPARE(EventSettingsBuf.MapScale[1], 10.0);
        // The middle of X is 5.5, from 1 to 10, so the refused S11 at 11 does not count towards
        // it. The middle of Y, from 0 to 4, is 2, which puts point 1 at 295.5, 298.
        QCOMPARE(pointAt(1), QPointF(1 + 300 - 5.5, 0 + 300 - 2));

        // No points: the offsets stay at 300 mm; no CourseData: an error, nothing changed.
        store.close();
        init();
        // A scale of 0 is not taken over and 15 stands instead. The corner is 1 + 300 = 301 and 2
        // + 300 - 300 = 2.
        QVERIFY(importXml("<CourseData><Map><Scale>0</Scale><MapPosition x=\"1\" y=\"2\"/>"
                          "</Map></CourseData>"));
        QCOMPARE(EventSettingsBuf.MapScale[1], 15.0);
        QCOMPARE(EventSettingsBuf.MapCornerX[1], 301.0);
        QCOMPARE(EventSettingsBuf.MapCornerY[1], 2.0);
        QVERIFY(!importXml("<ResultList></ResultList>"));
        QCOMPARE(messages(dialogs), QStringList {"Error reading XML file"});
    }

    void xmlDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString czech = QStringLiteral("Žluťoučký kůň");
        QTest::newRow("UTF-8 declared")
            << ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + czech.toUtf8() + "</a>")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + czech + "</a>";
        // A declaration in single quotes has to be recognised as well.
        QTest::newRow("code page declared")
            << ("<?xml version='1.0' encoding='windows-1250'?>" + ToAnsi(czech))
            << "<?xml version='1.0' encoding='windows-1250'?>" + czech;
        // Byte F8 is ø in ISO-8859-1 but ř in windows-1250, so the row shows that the declared
        // encoding is used and not the code page.
        QTest::newRow("ISO-8859-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>B\xf8")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>Bø");
        QTest::newRow("none declared, UTF-8") << czech.toUtf8() << czech;
        // Bytes that are not valid UTF-8 are taken as text in the code page; so are those of a
        // file declaring an encoding nobody knows, two rows on.
        QTest::newRow("none declared, not UTF-8") << ToAnsi(czech) << czech;
        QTest::newRow("unknown encoding")
            << ("<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + ToAnsi(czech))
            << "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + czech;
        // The mark itself must not appear in the text.
        QTest::newRow("byte-order mark") << ("\xef\xbb\xbf" + czech.toUtf8()) << czech;
    }
    void xmlDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeXmlBytes(bytes), text);
    }

    void xmlEntities_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"
                               << "a & b <c> \"d\" 'e'";
        // Decimal and hexadecimal references are both read. The capital X is accepted too,
        // although XML itself allows only the small one.
        QTest::newRow("references") << "&#381;&#x165;&#X41;"
                                    << "ŽťA";
        QTest::newRow("old unescaped ampersand") << "R&D; Tom & Jerry"
                                                 << "R&D; Tom & Jerry";
        // Zero, a lone surrogate, a value above 10FFFF, a reference without digits and a name XML
        // does not define stay as written instead of being dropped.
        QTest::newRow("not a character") << "&#0;&#xD800;&#x110000;&#;&nbsp;"
                                         << "&#0;&#xD800;&#x110000;&#;&nbsp;";
        // The semicolon is looked for up to 12 characters after the ampersand. Ten digits put it
        // at 12 and give A, eleven put it at 13 and the text is left alone.
        QTest::newRow("semicolon 12 and 13 characters on") << "&#0000000065;&#00000000065;"
                                                           << "A&#00000000065;";
    }
    void xmlEntities()
    {
        QFETCH(QString, raw);
        QFETCH(QString, text);
        QCOMPARE(XmlUnescape(raw), text);
    }

    void xmlCommentsAreNoData()
    {
        ScriptedDialogs dialogs;
        // Code 33 stands inside a comment and must not become a point. The empty comment must end
        // at its own closing mark, or it would swallow control 32. The comment left open at the
        // end comes after the closing tag and hides nothing that matters.
        QVERIFY(importXml("<CourseData><!-- <Control><ControlCode>33</ControlCode></Control> -->"
                          "<Control><ControlCode>31</ControlCode><MapPosition x=\"1\" y=\"2\"/>"
                          "</Control><!----><Control><ControlCode>32</ControlCode>"
                          "<MapPosition x=\"3\" y=\"4\"/></Control></CourseData><!-- cut off"));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(stagePoints(), (QStringList {"31:1", "32:1"}));
        // A comment left open hides the rest of the file, its closing tags too.
        QVERIFY(!importXml("<CourseData><!-- <Control><ControlCode>34</ControlCode></Control>"
                           "</CourseData>"));
        QCOMPARE(messages(dialogs), QStringList {"Error reading XML file"});
        QCOMPARE(stagePoints(), (QStringList {"31:1", "32:1"}));
    }

    void oldUnescapedFileStillReads()
    {
        // As older versions wrote it: declared ISO-8859-1, names as they stood.
        ScriptedDialogs dialogs;
        // The bare ampersand and the < in the name are kept, so the name has to run to its closing
        // tag and not to the next <. S1 is not defined as a start point in this file, and the
        // course still gets start 1.
        QVERIFY(importXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<CourseData>\r\n"
                          "<Control>\r\n  <ControlCode>31</ControlCode>\r\n"
                          "  <MapPosition x=\"1.00\" y=\"2.00\"/>\r\n</Control>\r\n"
                          "<Course>\r\n  <CourseName>A&B<C \xe9</CourseName>\r\n"
                          "  <CourseVariation>\r\n    <StartPointCode>S1</StartPointCode>\r\n"
                          "    <CourseControl>\r\n      <ControlCode>31</ControlCode>\r\n"
                          "    </CourseControl>\r\n  </CourseVariation>\r\n</Course>\r\n"
                          "</CourseData>\r\n"));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(stageCourses().size(), 1);
        QCOMPARE(stageCourses()[0].section('|', 0, 3), QStringLiteral("A&B<C é|1|1|1 31 21"));
    }

    void exportValidatesAndReadsBack()
    {
        EventSettingsBuf.MapScale[1] = 10;
        EventSettingsBuf.MapCornerX[1] = -12.5;
        EventSettingsBuf.MapCornerY[1] = 250;
        // The points are added out of order on purpose: the list read back at the end runs through
        // starts, finishes and controls by number, whatever the order of storage.
        QVERIFY(CourseFixture::addPointId(31, 100, 100) > 0);
        QVERIFY(CourseFixture::addPointId(21, 150, 40) > 0);
        QVERIFY(CourseFixture::addPointId(1, 100, 50) > 0);
        QVERIFY(CourseFixture::addPointId(32, 120, 130.5) > 0);
        QVERIFY(CourseFixture::addPointId(2, 90, 40) > 0);
        QVERIFY(CourseFixture::addPointId(33, 80, 110) > 0);
        QVERIFY(CourseFixture::addPointId(22, 160, 60) > 0);
        QVERIFY(CourseFixture::addPointId(801, 10, 10) > 0); // a text: not exported
        // The record is loaded first so that only its route length changes. Point 33 is the last
        // control of the first course, which is why the 120 is expected as the distance to the
        // finish further down.
        QVERIFY(SeekControl(1, 33));
        ControlBuf.RouteLength = 120;
        WriteCurrentRecord(rkControl);
        const QString yellow = QStringLiteral("Žluťoučký");
        const int32_t first = CourseFixture::addStoredCourse(yellow, {1, 31, 32, 33, 21});
        // The name holds the characters that need escaping in XML text or attributes. The
        // apostrophe is expected to stay as it is.
        CourseFixture::addStoredCourse(QStringLiteral("A&B<C\"D'"), {2, 33, 31, 22});
        // A course without controls has to pass the DTD and come back too.
        CourseFixture::addStoredCourse(QStringLiteral("Prázdná"), {1, 21});
        // Two classes run the first course, so it carries more than one class name in the file.
        QVERIFY(EventStore::addClass(QStringLiteral("Ženy"), {first}) > 0);
        QVERIFY(EventStore::addClass(QStringLiteral("M&K"), {first}) > 0);

        const QString name = file(QStringLiteral("export.xml"));
        QVERIFY(WriteCoursesIofXml(name));
        const QByteArray document = ReadFileBytes(name);
        QVERIFY(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"));
        QVERIFY(document.endsWith("</CourseData>\r\n\r\n"));
        QVERIFY(document.contains("<CourseName>" + yellow.toUtf8() + "</CourseName>"));
        QVERIFY(document.contains("<CourseName>A&amp;B&lt;C&quot;D'</CourseName>"));
        QVERIFY(document.contains("<ClassShortName>M&amp;K</ClassShortName>"));
        QVERIFY(document.contains("<MapPosition x=\"-12.50\" y=\"250.00\"/>"));
        QVERIFY(document.contains("<FinishPointCode>F1</FinishPointCode>\r\n"
                                  "    <DistanceToFinish>120</DistanceToFinish>"));
        QVERIFY(!document.contains("801"));
        // The DTD lets a control say that a marked route leads to it; the reader keeps it.
        const qsizetype second
            = document.indexOf("<CourseControl>", document.indexOf("<CourseControl>") + 1);
        QVERIFY(second > 0);
        // "<CourseControl" has 14 characters, so the attribute is inserted just before the closing
        // bracket.
        const QByteArray marked = QByteArray(document).insert(second + 14, " markedRoute=\"Y\"");
        WriteFileBytes(name, marked);

        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // Without the tool the test fails instead of being skipped, so the check against the DTD
        // cannot drop out unnoticed.
        QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is needed");
        QProcess lint;
        // The DTD is given as a local file, and xmllint is told not to fetch anything over the
        // network. The file it checks is the one with the attribute added.
        lint.start(xmllint,
            {"--noout", "--nonet", "--dtdvalid", iofFile(QStringLiteral("IOFdata.dtd")), name});
        QVERIFY(lint.waitForFinished(60000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());

        // What the store holds has to be read now, because the next lines close it and open an
        // empty one for the import.
        const QStringList courses = stageCourses();
        const QPointF start = pointAt(1);
        const QPointF control = pointAt(32);
        store.close();
        init();
        ScriptedDialogs dialogs;
        QVERIFY(importXml(marked));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(
            stagePoints(), (QStringList {"1:2", "2:2", "21:3", "22:3", "31:1", "32:1", "33:1"}));
        // The import centres the points anew, so their places change but the distance between two
        // of them does not: from start 1 to control 32 it stays 20, 80.5.
        QCOMPARE(pointAt(32) - pointAt(1), control - start);
        QCOMPARE(EventSettingsBuf.MapScale[1], 10.0);
        QStringList read = stageCourses();
        QCOMPARE(read.size(), courses.size());
        // Length and climb are left out of the comparison; name, positions, controls and codes
        // have to agree in the same order.
        for (qsizetype i = 0; i < read.size(); ++i)
            QCOMPARE(read[i].section('|', 0, 3), courses[i].section('|', 0, 3));
    }

    void menuCommandsAskInDataFolder()
    {
        ScriptedFileDialog files;
        ScriptedDialogs dialogs;
        QVERIFY(CourseFixture::addPointId(31, 1, 1) > 0);
        CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 31, 21});
        // Marks the stage as a relay. The box says so, yet the command still succeeds and the file
        // is written.
        EventSettingsBuf.TeamStage[1] = 1;
        // The answer ends in a bare point, and the command has to complete it to out.xml.
        files.answers = {file(QStringLiteral("out."))};
        QVERIFY(ExportCoursesIofXml());
        QCOMPARE(messages(dialogs), QStringList {"Relay export is not supported"});
        QVERIFY(QFile::exists(file(QStringLiteral("out.xml"))));
        QCOMPARE(files.requests.last().Title, QStringLiteral("Courses export"));
        QCOMPARE(files.requests.last().InitialFolder, store.dataFolder());
        QVERIFY(files.requests.last().Save);

        WriteFileBytes(file(QStringLiteral("c.txt")), "Name:T;Codes:31;\r\n");
        bool refreshed = false;
        TCourseMapHooks hooks;
        hooks.RefreshCourseList = [&refreshed] { refreshed = true; };
        // The first answer serves the TXT import. The empty one stands for a cancelled dialog,
        // which makes the second command return false.
        files.answers = {file(QStringLiteral("c.txt")), QString()};
        QVERIFY(ImportCoursesTxt(hooks));
        QVERIFY(refreshed);
        QCOMPARE(files.requests.last().Title, QStringLiteral("Import of courses"));
        QVERIFY(!ImportCoursesIofXml(hooks)); // cancelled
        // The course from the first import is still there after the cancelled one.
        QVERIFY(SeekCourse(QStringLiteral("T")));
    }

    void templateHeightPlacesMapCorner()
    {
        EventSettingsBuf.MapFileName[1] = QStringLiteral("map.bmp");
        TCourseMapHooks hooks;
        int redrawn = 0;
        // With a map file name set, the import asks this hook for the height of the template and
        // places the corner with it: -20 + 300 + 420 = 700, where the tests without the hook
        // subtract 300.
        hooks.TemplateHeight = [] { return 420.0; };
        hooks.RedrawMap = [&redrawn] { ++redrawn; };
        WriteFileBytes(file(QStringLiteral("m.xml")),
            "<CourseData><Map><Scale>15000</Scale><MapPosition x=\"0\" y=\"-20\"/></Map>"
            "</CourseData>");
        QVERIFY(ReadCoursesIofXml(file(QStringLiteral("m.xml")), hooks));
        QCOMPARE(EventSettingsBuf.MapCornerY[1], -20 + 300 + 420.0);
        // One import redraws the map once, however many settings it changed.
        QCOMPARE(redrawn, 1);
    }
};

// Creates an application object without a window system. The dialogs are answered by the scripted
// classes, so no display is needed.
QTEST_GUILESS_MAIN(TestCourseImport)
#include "tst_courseimport.moc"
