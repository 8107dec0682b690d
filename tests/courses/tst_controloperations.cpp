// Operations on the map points of a stage, on a real event store: coordinates imported from
// TXT, DXF and OCAD 4 files through the menu command and its dialog, code changes and
// exchanges in points, courses and leg climbs, ordering the controls by a class's course,
// moving and stretching, and the textual descriptions generated from the IOF symbols.

#include "courses/ControlOperations.h"
#include "courses/SymbolFiles.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/Pickers.h"
#include "data/UTMCalibration.h"
#include "platform/Folders.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedRecordPicker.h"
#include "support/TestFiles.h"

#include <QtCore/QPointF>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <memory>

namespace {

// The coordinate import dialog: answers a type and two offsets, or cancels with -1.
class ScriptedCoorImp : public TCoorImpUi
{
public:
    // Registers this object as the dialog the import command will use, and the destructor clears
    // the registration. The object must therefore outlive the command call, and copying is deleted
    // because the registered pointer names one particular instance.
    ScriptedCoorImp() { SetCoorImpUi(this); }
    ~ScriptedCoorImp() override { SetCoorImpUi(nullptr); }
    ScriptedCoorImp(const ScriptedCoorImp &) = delete;
    ScriptedCoorImp &operator=(const ScriptedCoorImp &) = delete;

    // The value returned as the dialog's answer. The tests here use 0 for TXT, 1 for OCAD 4, 2 for
    // DXF, 10 for UTM coordinates in a text file, and -1 for cancel.
    int type = 0;
    QString offsetX = QStringLiteral("0.00");
    QString offsetY = QStringLiteral("0.00");
    // Both lists gain one entry per dialog call, so a test can check what was offered as well as
    // how often the dialog was shown.
    QList<bool> utmOffered;
    QStringList presets;

    int ShowCoorImpDlg(bool utmEnabled, QString &x, QString &y) override
    {
        utmOffered.append(utmEnabled);
        // The incoming texts have to be recorded before the next two lines overwrite them, since x
        // and y carry values in both directions.
        presets.append(x + QLatin1Char('|') + y);
        x = offsetX;
        y = offsetY;
        return type;
    }
};

// The codes of positions 1..N of one branch.
QList<int> courseCodes(int32_t id, int branch = 1)
{
    QList<int> codes;
    // An id that cannot be read yields an empty list, the same result as for a course with no
    // positions to list.
    if (!ReadRecordById(rkCourse, id)) return codes;
    // Position 0 is left out and the loop ends at LastPosition. A course built from {1, 31, 45,
    // 52, 33, 21} therefore reads back as 31, 45, 52, 33, without its start and finish.
    for (int pos = 1; pos <= CourseBuf.LastPosition; ++pos)
        codes.append(CourseBuf.Code[size_t(pos)][branch]);
    return codes;
}

// Finds the point by record id, so a test can follow one record while its number changes. It
// returns -1 if the record is gone and leaves ControlBuf filled with the record it read.
int numberOf(int32_t id)
{
    return ReadRecordById(rkControl, id) ? ControlBuf.Number : -1;
}

// Looks the point up by number within a stage. A missing point gives a place far outside the map,
// so a comparison with a real position fails instead of passing by chance on (0, 0). ControlBuf is
// overwritten on success.
QPointF pointAt(int number, int stage = 1)
{
    if (!SeekControl(stage, number)) return QPointF(-1e9, -1e9);
    return QPointF(ControlBuf.X, ControlBuf.Y);
}

QStringList messages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Box &box : dialogs.boxes)
        texts << box.message;
    return texts;
}

// Looks in CurrentStage and returns -1 when the leg has no stored climb. The order of the codes
// matters, because from and to together name the leg. For another stage GetLegClimb has to be
// called directly.
int climbOf(int from, int to)
{
    int climb = 0;
    return GetLegClimb(CurrentStage, from, to, climb) ? climb : -1;
}

// Writes the low 32 bits of the value, lowest byte first. The array grows with zero bytes when the
// position lies beyond its end, so fields may be written in any order.
void put32(QByteArray &bytes, qsizetype at, int64_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    qToLittleEndian(uint32_t(value), bytes.data() + at);
}

// An OCAD 4 file with one text object: the number at (x, y) in 1/1440 inch.
QByteArray ocadFileWithText(const QByteArray &number, int x, int y)
{
    QByteArray bytes;
    put32(bytes, 0, 3245);
    put32(bytes, 4, 238);
    put32(bytes, 8, 4);
    put32(bytes, 12, 16);
    // The object starts behind 16 bytes of header, a 4-byte field and 256 index entries of 24
    // bytes each: 16 + 4 + 6144 = 6164.
    const qsizetype object = 16 + 4 + 256 * 24;
    // The object has 16 slots ahead of the text and one per character, each slot 8 bytes, after a
    // 22-byte head. For "45" that makes 18 slots and a length of 22 + 144 = 166 bytes.
    const int points = 16 + int(number.size());
    const int length = 22 + 8 * points;
    bytes.resize(object, '\0');
    // The first index entry begins at byte 20. Its last eight bytes hold the object's position,
    // then the length in two bytes with the low one first, then the symbol. The other 255 entries
    // stay zero.
    put32(bytes, 16 + 4 + 16, object);
    bytes[16 + 4 + 20] = char(length & 0xFF);
    bytes[16 + 4 + 21] = char(length >> 8);
    bytes[16 + 4 + 22] = 1; // symbol
    put32(bytes, object, 1);
    put32(bytes, object + 4, 4);
    put32(bytes, object + 8, points);
    // Extends the file to exactly the length given in the index entry, so the object ends where
    // the file ends and the bytes not written below are zero.
    bytes.resize(object + length, '\0');
    // The place goes into the first slot, directly behind the 22-byte head: x in its first four
    // bytes, y in the next four.
    put32(bytes, object + 22, x);
    put32(bytes, object + 26, y);
    // Character k lands in the first byte of slot 16 + k, because 14 + 8 * 17 equals 22 + 8 * 16.
    // The last character of "45" is in slot 17, the final one of the 18.
    for (int k = 0; k < number.size(); ++k)
        bytes[object + 14 + 8 * (17 + k)] = number[k];
    return bytes;
}

} // namespace

// Each slot works on a two-stage store opened for it alone. The operations under test read and
// write global buffers such as ControlBuf and CourseBuf, so a test has to read a record again
// before it checks its fields.
class TestControlOperations : public QObject
{
    Q_OBJECT
    EventStore store;

    QString file(const QString &name) const { return store.dataFolder() + QLatin1Char('/') + name; }

    // Puts the file into the store's own data folder and returns the full path, ready to be passed
    // to an import or queued as the answer of a file dialog.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = file(name);
        WriteFileBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this before each test and before each data row. The stage, the first code and
    // the picker selection are globals, so without resetting them one test would affect the next.
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        CurrentStage = 1;
        // The ordering tests rely on this value: their renumbered points start at 31.
        EventSettingsBuf.FirstControlCode = 31;
        ResetPickerSelection();
    }
    void cleanup() { store.close(); }

    // ---- Coordinate import

    void txtImportMovesOrAddsPoints()
    {
        const int32_t moved = CourseFixture::addPointId(31, 5, 5);
        // SeekControl loads the point into ControlBuf, and the WriteRecord below stores the edited
        // buffer back to it. The symbol and text set here show later whether the import moved the
        // record or replaced it.
        QVERIFY(SeekControl(1, 31));
        ControlBuf.Descriptions[2] = QStringLiteral("1.1");
        ControlBuf.Text = QStringLiteral("kept");
        WriteRecord(rkControl);
        // The same number in stage 2 is there to show that the import touches just the current
        // stage.
        CurrentStage = 2;
        QVERIFY(CourseFixture::addPointId(31, 7, 7) > 0);
        CurrentStage = 1;

        ScriptedDialogs dialogs;
        // The first two lines are good and show space, comma and semicolon as separators. The
        // others have number 0, a missing y and a y that is no number. They are passed over
        // without a message, and the import still succeeds.
        const QString name = writeFile(
            QStringLiteral("points.txt"), "31 120.5 88\r\n32,10;20\r\n0 1 2\r\n33 1\r\n34 1 x\r\n");
        QVERIFY(ImportCoordinateFile(name, 0, 2, -1, false));
        QVERIFY(dialogs.boxes.isEmpty());
        // The offsets 2 and -1 are added to the file's values: 120.5 + 2 = 122.5 and 88 - 1 = 87.
        QCOMPARE(pointAt(31), QPointF(122.5, 87));
        QVERIFY(ReadRecordById(rkControl, moved));
        QCOMPARE(ControlBuf.Text, QStringLiteral("kept"));
        QCOMPARE(ControlBuf.Descriptions[2], QStringLiteral("1.1"));
        QCOMPARE(pointAt(32), QPointF(12, 19));
        QVERIFY(SeekControl(1, 32));
        QCOMPARE(int(ControlBuf.Kind), int(pkControl));
        QVERIFY(!SeekControl(1, 33));
        QVERIFY(!SeekControl(1, 34));
        QCOMPARE(pointAt(31, 2), QPointF(7, 7));
    }

    // A line (or a text of a DXF file) for a start or a finish the stage lacks makes that start
    // or finish.
    void importMakesMissingStartAndFinish_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("TXT") << 0 << QByteArray("1 10 20\r\n21 30 40\r\n35 5 5\r\n");
        QTest::newRow("DXF") << 2
                             << ReadFileBytes(
                                    QStringLiteral(TRELKIN_FIXTURES "/courses/start-finish.DXF"));
    }
    void importMakesMissingStartAndFinish()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        // Stops here if the DXF fixture could not be read, so that a missing file is not mistaken
        // for a fault in the import.
        QVERIFY(!bytes.isEmpty());
        ScriptedDialogs dialogs;
        const QString name
            = writeFile(type == 2 ? QStringLiteral("sf.dxf") : QStringLiteral("sf.txt"), bytes);
        QVERIFY(ImportCoordinateFile(name, type, 0, 0, false));
        QVERIFY(dialogs.boxes.isEmpty());
        // The store starts without these three points, so their kinds come from the import itself:
        // number 1 gives a start, 21 a finish and 35 an ordinary control.
        for (const auto &[number, kind] :
            {std::pair {1, pkStart}, std::pair {21, pkFinish}, std::pair {35, pkControl}}) {
            QVERIFY(SeekControl(1, number));
            QCOMPARE(int(ControlBuf.Kind), int(kind));
        }
        QCOMPARE(pointAt(21), QPointF(30, 40));
    }

    // A place no record can hold refuses the whole file before the first point is stored.
    void placesBeyondTheRecordChangeNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Fifty nines make about 1e50, which a double can still hold. The refusal is thus about
        // the range of the record and not about unreadable text.
        QTest::newRow("TXT") << 0 << "31 1 2\r\n32 5 " + QByteArray(50, '9') + "\r\n"
                             << "Value out of range: p.txt, line 2: 32";
        QTest::newRow("DXF") << 2
                             << "0\r\nTEXT\r\n8\r\n0\r\n10\r\n1\r\n20\r\n2\r\n  1\r\n31\r\n"
                                "0\r\n0\r\n0\r\nTEXT\r\n8\r\n0\r\n10\r\n"
                + QByteArray(400, '7') + "\r\n20\r\n2\r\n  1\r\n32\r\n0\r\nEOF\r\n"
                             << "Value out of range: p.txt, line 14: 32";
    }
    void placesBeyondTheRecordChangeNothing()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QVERIFY(CourseFixture::addPointId(31, 5, 5) > 0);
        ScriptedDialogs dialogs;
        QVERIFY(
            !ImportCoordinateFile(writeFile(QStringLiteral("p.txt"), bytes), type, 0, 0, false));
        QCOMPARE(messages(dialogs), QStringList {message});
        // The first entry of either file is valid and would have moved point 31 to (1, 2). Finding
        // it still at (5, 5) proves that all places are checked before the first write.
        QCOMPARE(pointAt(31), QPointF(5, 5));
        QVERIFY(!SeekControl(1, 32));
    }

    void refusedCodeIsAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no") << int(mrNo) << false;
        QTest::newRow("yes") << int(mrYes) << true;
    }
    void refusedCodeIsAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, stored);
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        // Declining the code skips that point but does not fail the import, so the call succeeds
        // for both answers.
        QVERIFY(
            ImportCoordinateFile(writeFile(QStringLiteral("p.txt"), "66 1 2\r\n"), 0, 0, 0, false));
        QCOMPARE(messages(dialogs), QStringList {"This code is not allowed.\nWrite it?"});
        QCOMPARE(SeekControl(1, 66), stored);
    }

    // The whole command: dialog, offsets rounded to whole millimetres, file, notice.
    void commandRoundsOffsetsAndReports_data()
    {
        // The filter's pattern stands in the first name filter.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("TXT") << 0 << "a.txt" << QByteArray("45 10 20\r\n") << "*.TXT"
                             << QPointF(12, 22);
        // 1440 units are one inch, so the text lies at 25.4 and 50.8 mm. With both offsets rounded
        // to 2 the expected place is (27.4, 52.8).
        QTest::newRow("OCAD 4") << 1 << "a.ocd" << ocadFileWithText("45", 1440, 2880) << "*.OCD"
                                << QPointF(27.4, 52.8);
        QTest::newRow("DXF") << 2 << "a.dxf"
                             << QByteArray("0\r\nTEXT\r\n8\r\n0\r\n10\r\n10\r\n20\r\n20\r\n  1\r\n"
                                           "45\r\n0\r\nEOF\r\n")
                             << "*.DXF" << QPointF(12, 22);
    }
    void commandRoundsOffsetsAndReports()
    {
        QFETCH(int, type);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, filter);
        QFETCH(QPointF, position);
        ScriptedCoorImp dialog;
        dialog.type = type;
        // 1.50 rounds up and 2.49 rounds down, so both become 2. The TXT point (10, 20) then lands
        // on (12, 22), where unrounded offsets would give (11.5, 22.49).
        dialog.offsetX = QStringLiteral("1.50");
        dialog.offsetY = QStringLiteral("2.49");
        ScriptedFileDialog files;
        files.answers = {writeFile(fileName, bytes)};
        ScriptedDialogs dialogs;
        int redraws = 0;
        TCourseMapHooks hooks;
        hooks.RedrawMap = [&] { ++redraws; };

        QVERIFY(ImportControlCoordinates(hooks));
        // No point in this store has UTM coordinates, so there is no calibration and the dialog
        // must not offer the UTM choice.
        QCOMPARE(dialog.utmOffered, QList<bool> {false});
        QCOMPARE(dialog.presets, QStringList {"0.00|0.00"});
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].Title, QStringLiteral("Import of co-ordinates"));
        QVERIFY2(files.requests[0].NameFilters.value(0).contains(filter),
            qPrintable(files.requests[0].NameFilters.join(';')));
        QCOMPARE(pointAt(45), position);
        QCOMPARE(messages(dialogs), QStringList {"Import has finished"});
        QCOMPARE(redraws, 1);
    }

    void commandEndings()
    {
        ScriptedCoorImp dialog;
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        // Cancel in the dialog: nothing at all.
        dialog.type = -1;
        // After a cancel neither the file dialog nor a message may appear. The checks on requests
        // and boxes would catch a command that goes on regardless.
        QVERIFY(!ImportControlCoordinates());
        QVERIFY(files.requests.isEmpty());
        QVERIFY(dialogs.boxes.isEmpty());
        // No file chosen, or one that is not there: the import still finishes.
        dialog.type = 0;
        // The answers are used in order: an empty name stands for a cancelled file dialog, the
        // second names a file that was not written. Both calls return false and yet show the
        // finishing notice.
        files.answers = {QString(), file(QStringLiteral("missing.txt"))};
        QVERIFY(!ImportControlCoordinates());
        QVERIFY(!ImportControlCoordinates());
        QCOMPARE(messages(dialogs), (QStringList {"Import has finished", "Import has finished"}));
        // A file that is no OCAD 4 file is named, and the import does not report finishing.
        dialogs.boxes.clear();
        dialog.type = 1;
        // The content would be a valid TXT line for point 31. The missing point afterwards shows
        // that the chosen type decides how a file is read, not what its text looks like.
        const QString text = writeFile(QStringLiteral("points.ocd"), "31 1 2\r\n");
        files.answers = {text};
        QVERIFY(!ImportControlCoordinates());
        QCOMPARE(messages(dialogs), QStringList {"File " + text + " is not OCAD 4 format"});
        QVERIFY(!SeekControl(1, 31));
        // A damaged one likewise, and nothing of it is stored.
        dialogs.boxes.clear();
        QByteArray damaged = ocadFileWithText("31", 0, 0);
        // Overwrites the object position in the first index entry with one far beyond the end of
        // the file. The header stays intact, so the file passes as OCAD 4 and is refused as
        // damaged instead.
        put32(damaged, 16 + 4 + 16, 0x7FFFFFFF);
        const QString bad = writeFile(QStringLiteral("bad.ocd"), damaged);
        files.answers = {bad};
        QVERIFY(!ImportControlCoordinates());
        QCOMPARE(messages(dialogs), QStringList {"File " + bad + " is damaged"});
        QVERIFY(!SeekControl(1, 31));
    }

    void utmCoordinatesGoThroughCalibration()
    {
        // Two reference points for the calibration: 1000 units of easting correspond to 100 on the
        // map, with equal northings. The scale is therefore 10 to 1 along the x axis.
        QVERIFY(CourseFixture::addPointId(631, 100, 100) > 0);
        QVERIFY(SeekControl(1, 631));
        ControlBuf.UtmEasting = 500000;
        ControlBuf.UtmNorthing = 6000000;
        WriteRecord(rkControl);
        QVERIFY(CourseFixture::addPointId(632, 200, 100) > 0);
        QVERIFY(SeekControl(1, 632));
        ControlBuf.UtmEasting = 501000;
        ControlBuf.UtmNorthing = 6000000;
        WriteRecord(rkControl);
        // Must follow both WriteRecord calls, because the calibration is worked out from the
        // stored points and needs the pair.
        UpdateUTMCalibration();
        QVERIFY(HasUTMCalibration());

        ScriptedCoorImp dialog;
        dialog.type = 10;
        dialog.offsetX = QStringLiteral("1");
        ScriptedFileDialog files;
        files.answers = {writeFile(QStringLiteral("utm.txt"), "40 500500 6000250\r\n")};
        ScriptedDialogs dialogs;
        QVERIFY(ImportControlCoordinates());
        QCOMPARE(dialog.utmOffered, QList<bool> {true});
        double x = 0;
        double y = 0;
        UTMToMap(x, y, 500500, 6000250);
        // 500500 lies halfway between the eastings 500000 and 501000, which gives 150. The
        // northing is 250 above the reference, and 250 / 10 added to 100 gives 125.
        QCOMPARE(x, 150.0);
        QCOMPARE(y, 125.0);
        // The offset is added after the conversion, in map units: x becomes 151. Added to the
        // easting it would have shifted the point by just 0.1.
        QCOMPARE(pointAt(40), QPointF(x + 1, y));
    }

    // ---- Code changes

    void exchangeSwapsPointsCoursesAndClimbs()
    {
        const int32_t p45 = CourseFixture::addPointId(45, 10, 10);
        const int32_t p52 = CourseFixture::addPointId(52, 20, 20);
        QVERIFY(CourseFixture::addPointId(31) > 0 && CourseFixture::addPointId(33) > 0);
        // 45 and 52 are neighbours here, so the exchange has to reverse a leg whose two ends both
        // change.
        const int32_t a
            = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 31, 45, 52, 33, 21});
        const int32_t b = CourseFixture::addStoredCourse(QStringLiteral("B"), {1, 52, 31, 21});
        // A relay course with the two codes in other branches.
        QVERIFY(ReadRecordById(rkCourse, b));
        // The fixture fills one branch, so the second is written by hand into the course buffer.
        // GotoRecord then selects the record before WriteRecord stores the buffer.
        CourseBuf.Legs = 2;
        CourseBuf.Branches = 2;
        CourseBuf.Code[1][2] = 45;
        CourseBuf.Code[2][2] = 33;
        GotoRecord(rkCourse, b);
        WriteRecord(rkCourse);
        SetLegClimb(1, 31, 45, 17);
        SetLegClimb(1, 45, 52, 5);
        SetLegClimb(1, 52, 33, 9);
        // The same leg in the other stage with a different climb. It must still be 40 at the end.
        SetLegClimb(2, 31, 45, 40);
        CurrentStage = 2;
        QVERIFY(CourseFixture::addPointId(45) > 0);
        const int32_t other = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 45, 21});
        CurrentStage = 1;

        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        dialogs.inputs = {QStringLiteral("45"), QStringLiteral("52")};
        int redraws = 0;
        TCourseMapHooks hooks;
        hooks.RedrawMap = [&] { ++redraws; };
        // Codes of 0 make the command ask for both numbers, which are taken from the scripted
        // inputs: first the old code, then the new one.
        QVERIFY(ChangeControlCode(0, 0, hooks));
        QCOMPARE(dialogs.queries,
            (QStringList {
                "Code of control|Code of control|", "New code (control)|Code of control|"}));
        QCOMPARE(messages(dialogs), QStringList {"Control 52 already exists, exchange controls?"});
        QCOMPARE(redraws, 1);

        // The records keep their ids and places and trade numbers. That is why the place (10, 10),
        // first found under 45, is afterwards found under 52.
        QCOMPARE(numberOf(p45), 52);
        QCOMPARE(numberOf(p52), 45);
        QCOMPARE(pointAt(52), QPointF(10, 10));
        QCOMPARE(pointAt(45), QPointF(20, 20));
        QCOMPARE(courseCodes(a), (QList<int> {31, 52, 45, 33}));
        QCOMPARE(courseCodes(b), (QList<int> {45, 31}));
        QCOMPARE(courseCodes(b, 2), (QList<int> {52, 33}));
        // Every leg keeps its climb under its new codes.
        QCOMPARE(climbOf(31, 52), 17);
        // The leg 45 to 52 is now 52 to 45 and keeps its climb of 5. Renaming one code after the
        // other without a temporary value would merge the two codes for a moment and lose this
        // leg.
        QCOMPARE(climbOf(52, 45), 5);
        QCOMPARE(climbOf(45, 33), 9);
        // The leg 31 to 45 held 17 before the exchange. Nothing has been stored for the leg that
        // now has these codes, so a value here would be a leftover of the old entry.
        QCOMPARE(climbOf(31, 45), -1);
        // The other stage is left alone.
        QCOMPARE(courseCodes(other), QList<int> {45});
        QCOMPARE(pointAt(45, 2), QPointF(0, 0));
        // climbOf reads the current stage, which is 1 again, so the climb of stage 2 is fetched
        // directly.
        int climb = 0;
        QVERIFY(GetLegClimb(2, 31, 45, climb));
        QCOMPARE(climb, 40);
    }

    void renameToFreeCode()
    {
        const int32_t p45 = CourseFixture::addPointId(45, 10, 10);
        const int32_t a = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 45, 21});
        SetLegClimb(1, 1, 45, 3);
        ScriptedDialogs dialogs;
        // The last argument decides whether questions are asked. A free code that the rules allow
        // needs none, so no box appears even with true.
        QVERIFY(ChangeControlCodeEx(45, 60, true));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(numberOf(p45), 60);
        QVERIFY(!SeekControl(1, 45));
        QCOMPARE(pointAt(60), QPointF(10, 10));
        QCOMPARE(courseCodes(a), QList<int> {60});
        QCOMPARE(climbOf(1, 60), 3);
        // A code the rules refuse is asked about first.
        dialogs.answers = {mrNo};
        // Answering no to the refused code 66 makes the change fail and leaves the number at 60.
        // The same call with yes goes through.
        QVERIFY(!ChangeControlCodeEx(60, 66, true));
        QCOMPARE(numberOf(p45), 60);
        dialogs.answers = {mrYes};
        QVERIFY(ChangeControlCodeEx(60, 66, true));
        QCOMPARE(numberOf(p45), 66);
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<int>("oldCode");
        QTest::addColumn<int>("newCode");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("message");
        QTest::newRow("old code out of range")
            << 21 << 45 << QList<int> {} << "Only codes from 31 to 599 can be changed";
        // 600 is the first value above the permitted range, and 45 exists, so the range check
        // alone can be the cause.
        QTest::newRow("new code out of range")
            << 45 << 600 << QList<int> {} << "Only codes from 31 to 599 can be changed";
        QTest::newRow("missing point") << 46 << 47 << QList<int> {} << "Control 46 does not exist";
        QTest::newRow("shared point")
            << 50 << 47 << QList<int> {} << "Multistage control 50, first separate stage control";
        // The question about the exchange comes before the check for a shared point. The row
        // therefore needs a yes to get as far as the second message.
        QTest::newRow("shared second point")
            << 45 << 50 << QList<int> {mrYes}
            << "Control 50 already exists, exchange controls?|Multistage control 50, first "
               "separate stage control";
        QTest::newRow("exchange declined")
            << 45 << 52 << QList<int> {mrNo} << "Control 52 already exists, exchange controls?";
    }
    void refusalsChangeNothing()
    {
        QFETCH(int, oldCode);
        QFETCH(int, newCode);
        QFETCH(QList<int>, answers);
        QFETCH(QString, message);
        QVERIFY(CourseFixture::addPointId(45) > 0 && CourseFixture::addPointId(52) > 0
            && CourseFixture::addPointId(50) > 0);
        // Makes 50 a point shared between stages, which two of the rows depend on.
        LinkControlToStage(50, 2);
        const int32_t a = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 45, 52, 50, 21});
        ScriptedDialogs dialogs;
        for (int answer : answers)
            dialogs.answers.append(TModalResult(answer));
        QVERIFY(!ChangeControlCodeEx(oldCode, newCode, true));
        // Joining the texts checks their number and order too: an extra box would add another part
        // after the bar.
        QCOMPARE(messages(dialogs).join(QLatin1Char('|')), message);
        QCOMPARE(courseCodes(a), (QList<int> {45, 52, 50}));
        QVERIFY(SeekControl(1, 45) && SeekControl(1, 52) && SeekControl(1, 50));
    }

    void unattendedChangeExchangesSilently()
    {
        const int32_t p45 = CourseFixture::addPointId(45);
        const int32_t p52 = CourseFixture::addPointId(52);
        ScriptedDialogs dialogs;
        // With false the exchange goes ahead although 52 is taken, and no box is shown. The
        // interactive form would have asked first.
        QVERIFY(ChangeControlCodeEx(45, 52, false));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(numberOf(p45), 52);
        QCOMPARE(numberOf(p52), 45);
    }

    void orderControlsByClass()
    {
        // The points are created out of numerical order, so that the order of creation and the
        // order of numbers can be told apart in the result.
        const int32_t p31 = CourseFixture::addPointId(31);
        const int32_t p40 = CourseFixture::addPointId(40);
        const int32_t p35 = CourseFixture::addPointId(35);
        const int32_t p50 = CourseFixture::addPointId(50);
        const int32_t course = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 50, 31, 21});
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"), {course});
        ScriptedRecordPicker picker;
        picker.pick = cls;
        ScriptedDialogs dialogs;
        QVERIFY(OrderControlsByClass());
        QCOMPARE(picker.captions, QStringList {"Class for sort"});
        QVERIFY(dialogs.boxes.isEmpty());
        // The course visited 50 and then 31. Those points take 31 and 32, and the codes in the
        // course change along with them.
        QCOMPARE(courseCodes(course), (QList<int> {31, 32}));
        QCOMPARE(numberOf(p50), 31);
        QCOMPARE(numberOf(p31), 32);
        // Points outside the course follow behind it. Here the former 40 gets 33 and the former 35
        // gets 34, so ascending old order is not kept among them once course codes have been
        // exchanged.
        QCOMPARE(numberOf(p40), 33);
        QCOMPARE(numberOf(p35), 34);
    }

    void compactionAloneKeepsOldOrder()
    {
        const int32_t p31 = CourseFixture::addPointId(31);
        const int32_t p40 = CourseFixture::addPointId(40);
        const int32_t p35 = CourseFixture::addPointId(35);
        const int32_t p50 = CourseFixture::addPointId(50);
        // A course with just start and finish gives no order of its own, which leaves the closing
        // of gaps as the sole effect.
        const int32_t course = CourseFixture::addStoredCourse(QStringLiteral("A"), {1, 21});
        ScriptedRecordPicker picker;
        picker.pick = EventStore::addClass(QStringLiteral("H21"), {course});
        QVERIFY(OrderControlsByClass());
        // By old number the points are 31, 35, 40, 50 and become 31, 32, 33, 34. The list follows
        // the order of creation, which is why 33 stands before 32.
        QCOMPARE((QList<int> {numberOf(p31), numberOf(p40), numberOf(p35), numberOf(p50)}),
            (QList<int> {31, 33, 32, 34}));
    }

    void orderRefusesRelayClass()
    {
        QVERIFY(CourseFixture::addPointId(40) > 0);
        const int32_t course = CourseFixture::addStoredCourse(QStringLiteral("R"), {1, 40, 21});
        QVERIFY(ReadRecordById(rkCourse, course));
        // More than one leg is what marks the course as a relay course here. The class itself is
        // created like those in the other tests.
        CourseBuf.Legs = 3;
        GotoRecord(rkCourse, course);
        WriteRecord(rkCourse);
        ScriptedRecordPicker picker;
        picker.pick = EventStore::addClass(QStringLiteral("D21"), {course});
        ScriptedDialogs dialogs;
        QVERIFY(!OrderControlsByClass());
        QCOMPARE(messages(dialogs),
            QStringList {"It is not possible to order controls according to relay class"});
        // The point still has its code 40. Had the ordering run, it would have been renumbered to
        // 31.
        QVERIFY(SeekControl(1, 40));
        // No class chosen: nothing happens.
        picker.pick = 0;
        QVERIFY(!OrderControlsByClass());
    }

    // ---- Positions

    void stretchAndMove()
    {
        QVERIFY(CourseFixture::addPointId(31, 310, 250) > 0);
        QVERIFY(CourseFixture::addPointId(1, 300, 300) > 0);
        std::unique_ptr<TLinie> line(new TLinie);
        // The line is stored first and loaded back from the buffer before points are added. Its
        // record id, needed further down, is read from the object after these steps.
        line->StoreToBuffer();
        QVERIFY(AppendCurrentRecord(rkLine));
        line->LoadFromBuffer();
        QVERIFY(line->InsertPoint(1, true, 290, 280));
        QVERIFY(line->InsertPoint(2, true, 320, 310));
        const int32_t lineId = line->Rec.Header.Id;
        // The box of the line's two points.
        QVERIFY(GetRecordById(rkLine, lineId));
        // Top takes the larger y and Bottom the smaller one, since y grows upwards on the map.
        LineBuf.Left = 290;
        LineBuf.Top = 310;
        LineBuf.Right = 320;
        LineBuf.Bottom = 280;
        WriteRecord(rkLine);
        CurrentStage = 2;
        QVERIFY(CourseFixture::addPointId(31, 310, 250) > 0);
        CurrentStage = 1;

        ScriptedDialogs dialogs;
        dialogs.inputs = {QStringLiteral("2"), QStringLiteral("1")};
        QVERIFY(StretchControls());
        QCOMPARE(dialogs.queries,
            (QStringList {"1 = 100%|Zoom X for stretching|1", "1 = 100%|Zoom Y for stretching|1"}));
        // Stretching works from x = 300: 300 + (310 - 300) * 2 = 320. The y factor of 1 leaves 250
        // unchanged, and the point at (300, 300) stays put.
        QCOMPARE(pointAt(31), QPointF(320, 250));
        QCOMPARE(pointAt(1), QPointF(300, 300));
        QCOMPARE(pointAt(31, 2), QPointF(310, 250));
        // LoadLineById hands over a new object that the caller has to delete, hence the
        // unique_ptr.
        std::unique_ptr<TLinie> stored(LoadLineById(lineId));
        QVERIFY(stored);
        double x = 0;
        double y = 0;
        stored->GetPoint(1, x, y);
        QCOMPARE(QPointF(x, y), QPointF(280, 280));
        // The box is stretched together with the points: 290 becomes 280 and 320 becomes 340,
        // while Top and Bottom keep their values.
        QCOMPARE((QList<double> {
                     stored->Rec.Left, stored->Rec.Top, stored->Rec.Right, stored->Rec.Bottom}),
            (QList<double> {280, 310, 340, 280}));

        TransformControls(tmMove, -20, 5);
        QCOMPARE(pointAt(31), QPointF(300, 255));
        // A negative factor mirrors; the line's box still holds its points.
        TransformControls(tmStretch, -1, 1);
        // The transformation works on the stored records, so the line is loaded anew; the object
        // read earlier still shows the old box.
        stored.reset(LoadLineById(lineId));
        // The move took the box to 260 to 320 in x and 285 to 315 in y. Mirroring at x = 300 turns
        // 260 into 340 and 320 into 280, so the two sides must change places to keep Left below
        // Right.
        QCOMPARE((QList<double> {
                     stored->Rec.Left, stored->Rec.Top, stored->Rec.Right, stored->Rec.Bottom}),
            (QList<double> {280, 315, 340, 285}));
        // Mode 3 changes nothing. A move by (5, 5) would have taken the point to (305, 260).
        TransformControls(3, 5, 5);
        QCOMPARE(pointAt(31), QPointF(300, 255));
    }

    void stretchRefusesFactorsThatAreNoNumbers_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("text") << QStringList {"2x", "1"} << QStringList {"Invalid number"};
        // A factor of 0 is readable as a number but would collapse all places onto one line, so it
        // gets the same message as text.
        QTest::newRow("zero") << QStringList {"1", "0"} << QStringList {"Invalid number"};
        // A null string stands for a cancelled second question. The command ends without a
        // message, and the X factor already entered is not applied.
        QTest::newRow("cancelled") << QStringList {"2", QString()} << QStringList {};
        // Factors that are numbers but would take a place beyond what a record holds.
        QTest::newRow("X beyond the record") << QStringList {"1e39", "1"}
                                             << QStringList {"Value out of range: Zoom X for "
                                                             "stretching = 1e39"};
        // The leading blank is accepted when the number is read, and the message shows the factor
        // without it.
        QTest::newRow("Y beyond the record") << QStringList {"1", " 1e39"}
                                             << QStringList {"Value out of range: Zoom Y for "
                                                             "stretching = 1e39"};
    }
    void stretchRefusesFactorsThatAreNoNumbers()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, messages);
        QVERIFY(CourseFixture::addPointId(31, 310, 250) > 0);
        ScriptedDialogs dialogs;
        dialogs.inputs = inputs;
        QVERIFY(!StretchControls());
        // The local variable from QFETCH hides the helper of the same name, so the helper needs
        // the global scope prefix.
        QCOMPARE(::messages(dialogs), messages);
        QCOMPARE(pointAt(31), QPointF(310, 250));
    }

    // ---- Texts

    void textDescriptions_data()
    {
        QTest::addColumn<QStringList>("columns"); // C, D, E, F, F second, separator, G
        QTest::addColumn<QString>("text");
        // Each entry is followed by a blank, which explains the blank at the end of the expected
        // texts. Separator 1 joins the two F values with an x.
        QTest::newRow("D and F with x")
            << QStringList {"", "1.1", "", "5", "3", "1", ""} << "Terrace 5x3 ";
        QTest::newRow("F joined by a comma")
            << QStringList {"", "", "", "5", "3", "2", ""} << "5,3 ";
        QTest::newRow("F joined by a slash")
            << QStringList {"", "", "", "5", "3", "3", ""} << "5/3 ";
        // With separator 0 the second F value is ignored, although one is present.
        QTest::newRow("F alone") << QStringList {"", "", "", "2.5", "3", "0", ""} << "2.5 ";
        QTest::newRow("F as a symbol")
            << QStringList {"", "", "", "1.1", "", "4", ""} << "Terrace ";
        QTest::newRow("F of an unknown separator")
            << QStringList {"", "", "", "5", "3", "7", ""} << " ";
        // The unknown code in E contributes an empty name and still its blank, so two blanks stand
        // between the two words.
        QTest::newRow("C, E and G; an unknown code gives no name")
            << QStringList {"0.1N", "", "9.9", "", "", "0", "0.1S"} << "Northern  Southern ";
        // The first two names take 14 characters each with their blanks. That leaves 12 of the 40,
        // so the third loses its last letter and column G no longer appears.
        QTest::newRow("cut to 40") << QStringList {"0.1NE", "0.1SE", "0.1SW", "", "", "0", "0.1NW"}
                                   << "North-eastern South-eastern South-wester";
        // A second F value without a first one does not count as an entry, so the existing text is
        // not replaced.
        QTest::newRow("no entries: the text stays")
            << QStringList {"", "", "", "", "7", "1", ""} << "old";
    }
    void textDescriptions()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, text);
        // The symbol names are read from the shared program files, so both globals have to be set
        // before the texts are generated.
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        SymbolNameFile = QStringLiteral("SYM_NAME.ENG");
        ResetSymbolFiles();
        const int32_t id = CourseFixture::addPointId(31);
        QVERIFY(ReadRecordById(rkControl, id));
        // Maps the seven data columns C to G to the description slots 1 to 7. Slot 2 is thus
        // column D, the one the other tests set directly.
        const int slots[] = {1, 2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 7; ++i)
            ControlBuf.Descriptions[slots[i]] = columns[i];
        ControlBuf.Text = QStringLiteral("old");
        GotoRecord(rkControl, id);
        WriteRecord(rkControl);
        CurrentStage = 2;
        const int32_t other = CourseFixture::addPointId(31);
        QVERIFY(ReadRecordById(rkControl, other));
        // This point in stage 2 has a symbol that would give a text as well. Its Text staying
        // empty shows that generation is limited to the current stage.
        ControlBuf.Descriptions[2] = QStringLiteral("1.1");
        GotoRecord(rkControl, other);
        WriteRecord(rkControl);
        CurrentStage = 1;

        GenerateTextDescriptions();
        QVERIFY(ReadRecordById(rkControl, id));
        QCOMPARE(ControlBuf.Text, text);
        QVERIFY(ReadRecordById(rkControl, other));
        QCOMPARE(ControlBuf.Text, QString());
        ResetSymbolFiles();
    }
};

// Runs the tests without a GUI application object, so the dialogs have to be answered by the
// scripted classes. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestControlOperations)
#include "tst_controloperations.moc"
