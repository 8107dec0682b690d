#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "entries/ClassEdit.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedRecordPicker.h"

#include <QtTest/QTest>

namespace {

// Reads the record into the shared ClassBuf and returns a copy. A caller can keep the copy across
// later reads, but anything it had pending in ClassBuf is overwritten.
TClassRecord classRecord(int32_t id)
{
    ReadRecordById(rkClass, id);
    return ClassBuf;
}

} // namespace

class TestClassEdit : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // classesGrid moves to stage 2 and picks courses, so the stage and the selection are put back
    // for the cases after it.
    void cleanup()
    {
        event.close();
        CurrentStage = 1;
        ResetPickerSelection();
    }

    void emptyEventGetsOneRow_data() { EventStore::modeRows(); }
    void emptyEventGetsOneRow()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        TClassRows rows;
        // Filling from an event without classes appends a record, so the grid has a row to type
        // into. That row is not valid yet, and a second Fill finds it and adds no other.
        rows.Fill();
        QCOMPARE(rows.Count(), 1);
        QCOMPARE(RecordCount(rkClass), 1);
        QVERIFY(!rows.CellValid(1, 1));
        rows.Fill();
        QCOMPARE(RecordCount(rkClass), 1);
    }

    void rename()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        const int32_t m21 = EventStore::addClass(QStringLiteral("M21"));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
        // The lower-case name finds the class itself: nothing changes, nothing is said.
        QCOMPARE(RenameClass(m21, QStringLiteral("m21")), knUnchanged);
        QCOMPARE(classRecord(m21).Name, QStringLiteral("M21"));
        QVERIFY(dialogs.boxes.isEmpty());

        // The blanks around the name are cut before the search, so " M21 " collides with M21, and
        // the message shows the trimmed name. D21 keeps its own.
        QCOMPARE(RenameClass(d21, QStringLiteral(" M21 ")), knDuplicate);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Name already exist M21"));
        QCOMPARE(classRecord(d21).Name, QStringLiteral("D21"));

        QCOMPARE(RenameClass(d21, QStringLiteral("W21")), knRenamed);
        QCOMPARE(FindClassId(QStringLiteral("W21")), d21);
        QCOMPARE(FindClassId(QStringLiteral("D21")), -1);
    }

    // Times are written as minutes, a point and two digits of seconds, so 1.30 is a minute and a
    // half. The last start is the first plus one interval fewer than there are entries.
    void lastStart_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // 30 entries have 29 gaps: 10 + 29 * 2 = 68.
        QTest::newRow("30 at 2") << 10.0 << 2.0 << 30 << QStringLiteral("68");
        // Without entries the last start equals the first; it does not go one interval back to 8.
        QTest::newRow("none entered") << 10.0 << 2.0 << 0 << QStringLiteral("10");
        // 25 gaps of 90 seconds are 2250 seconds, or 37.30; added to 10 that gives 47.30.
        QTest::newRow("minute and a half") << 10.0 << 1.30 << 26 << QStringLiteral("47.30");
        // 45 + 3 * 20 = 105 seconds, which has to come out as 1.45 and not as 1.05.
        QTest::newRow("seconds carry") << 0.45 << 0.20 << 4 << QStringLiteral("1.45");
    }
    void lastStart()
    {
        QFETCH(double, first);
        QFETCH(double, interval);
        QFETCH(int, count);
        QFETCH(QString, last);
        QCOMPARE(ClassTimeText(ClassLastStart(first, interval, count)), last);

        // Typed into the start-intervals window, the last start follows; the draw page leaves it.
        QVERIFY(event.open(StoreMode::OwnFiles));
        const int32_t id = EventStore::addClass(QStringLiteral("H21"));
        ReadRecordById(rkClass, id);
        // The entry count is set directly in the buffer. WriteCurrentRecord takes no id, so
        // GotoRecord has to make this class the current record before the write.
        ClassBuf.EntryCount = int16_t(count);
        GotoRecord(rkClass, id);
        WriteCurrentRecord(rkClass);
        SetClassPageCell(cpDraw, 3, 1, ClassTimeText(first));
        SetClassPageCell(cpDraw, 4, 1, ClassTimeText(interval));
        QCOMPARE(ClassPageCellText(cpDraw, 5, 1), QStringLiteral("0"));
        // The interval is the one the draw page has already stored, so it is the edit on this
        // page, not a changed value, that computes the last start. Both pages then show it.
        SetClassPageCell(cpIntervals, 6, 1, ClassTimeText(interval));
        QCOMPARE(ClassPageCellText(cpIntervals, 7, 1), last);
        QCOMPARE(ClassPageCellText(cpDraw, 5, 1), last);
    }

    void classesGrid_data() { EventStore::modeRows(); }
    void classesGrid()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        ScriptedDialogs dialogs;
        ScriptedRecordPicker picker;
        const int32_t course = EventStore::addCourse(2, QStringLiteral("A"));
        CurrentStage = 2;
        const int32_t id = EventStore::addClass(QStringLiteral("H21"), {0, 0});
        TClassRows rows;
        rows.Fill();
        // Cells are addressed by column and then row. Row 0 holds the headings, so the first class
        // is row 1.
        QCOMPARE(rows.CellText(6, 0), QStringLiteral("Stage 2"));

        // Setting the course cell opens the record picker, whatever text is passed; the scripted
        // picker answers with this id.
        picker.pick = course;
        rows.SetCellText(2, 1, QString());
        QCOMPARE(picker.captions, QStringList {QStringLiteral("Course for class H21")});
        QCOMPARE(rows.CellText(2, 1), QStringLiteral("A"));
        QCOMPARE(int(classRecord(id).Course[2]), course);

        // Leaving the stage leaves its course too.
        QCOMPARE(rows.CellText(6, 1), QStringLiteral("1"));
        rows.SetCellText(6, 1, QStringLiteral("0"));
        QCOMPARE(rows.CellText(6, 1), QStringLiteral("0"));
        QCOMPARE(int(classRecord(id).Course[2]), 0);
        // Stage n has the bit 1 << (n - 1), so stage 2 is the value 2. Clearing it in a full
        // 16-bit set leaves 0xFFFD.
        QCOMPARE(int(classRecord(id).StageSet), 0xFFFF & ~2);

        // A forked course: the team count brings the team-variant records along.
        InitCourseBuffer();
        CourseBuf.Name = QStringLiteral("RELAY");
        CourseBuf.Stage = 2;
        CourseBuf.Legs = 3;
        QVERIFY(AppendCurrentRecord(rkCourse));
        const int32_t relay = GetBufferId(rkCourse);
        picker.pick = relay;
        rows.SetCellText(2, 1, QString());
        // With a course of three legs, 4 teams give the class an entry count of 4 and create one
        // team-variant record for each team.
        rows.SetCellText(3, 1, QStringLiteral("4"));
        QCOMPARE(int(classRecord(id).EntryCount), 4);
        QCOMPARE(RecordCount(rkTeamVariant), 4);
    }

    // Refused texts are expected to leave "1,2,3", the value the test enters first, so a refusal
    // can be told from a cleared cell.
    void omitLegs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("ascending")
            << QStringLiteral("2,4,7") << true << QStringLiteral("2,4,7") << QString();
        QTest::newRow("replaced") << QStringLiteral("5") << true << QStringLiteral("5")
                                  << QString();
        QTest::newRow("empty clears") << QString() << true << QString() << QString();
        // Meets both limits at once: seven legs, the last of them the highest number allowed.
        QTest::newRow("seven") << QStringLiteral("1,2,3,4,5,6,69") << true
                               << QStringLiteral("1,2,3,4,5,6,69") << QString();
        QTest::newRow("descending")
            << QStringLiteral("4,2") << false << QStringLiteral("1,2,3")
            << QStringLiteral("Sequence of legs must be ascending [ 4 >= 2 ]");
        QTest::newRow("letter") << QStringLiteral("1,a") << false << QStringLiteral("1,2,3")
                                << QStringLiteral("Invalid character a");
        // Ascending and within range, so only the count is at fault.
        QTest::newRow("eight") << QStringLiteral("1,2,3,4,5,6,7,8") << false
                               << QStringLiteral("1,2,3")
                               << QStringLiteral("Number of legs can be max. 7");
        QTest::newRow("too high") << QStringLiteral("70") << false << QStringLiteral("1,2,3")
                                  << QStringLiteral("Number of leg is higher than 69");
        // The first leg is compared with a starting value of 0, so 0 fails the ascending test and
        // the lowest leg is 1.
        QTest::newRow("zero") << QStringLiteral("0") << false << QStringLiteral("1,2,3")
                              << QStringLiteral("Sequence of legs must be ascending [ 0 >= 0 ]");
    }
    void omitLegs()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        const int32_t id = EventStore::addClass(QStringLiteral("H21"));
        SetClassPageCell(cpResults, 9, 1, QStringLiteral("1,2,3"));
        SetClassPageCell(cpResults, 9, 1, text);
        QCOMPARE(ClassPageCellText(cpResults, 9, 1), shown);
        // A message box appears exactly when the text is refused.
        QCOMPARE(dialogs.boxes.isEmpty(), taken);
        if (!taken) QCOMPARE(dialogs.boxes.at(0).message, message);
        const TClassRecord cls = classRecord(id);
        if (text == QLatin1String("2,4,7")) {
            // The positions in the second index count from 1, so "2,4,7" fills 1 to 3, and the
            // place after the last leg holds 0.
            QCOMPARE(int(cls.OmitLegs[1][1]), 2);
            QCOMPARE(int(cls.OmitLegs[1][3]), 7);
            QCOMPARE(int(cls.OmitLegs[1][4]), 0);
        }
    }

    // The folder and the extension, in either case, do not count towards the 20 characters. A name
    // that is too long and a cancelled dialog both keep "Results", which a new class starts with.
    void reportTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stored");
        QTest::newRow("26 characters")
            << QStringLiteral("/r/ABCDEFGHIJKLMNOPQRSTUVWXYZ.qer") << QStringLiteral("Results");
        QTest::newRow("20 characters") << QStringLiteral("/r/ABCDEFGHIJKLMNOPQRST.QER")
                                       << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        QTest::newRow("cancelled") << QString() << QStringLiteral("Results");
    }
    void reportTemplate()
    {
        QFETCH(QString, file);
        QFETCH(QString, stored);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.answers << file;
        const int32_t id = EventStore::addClass(QStringLiteral("H21"));
        // The return value tells whether a template was taken, so it must be true only for the 20
        // character name.
        QCOMPARE(ChooseClassReport(8, 1), stored != QLatin1String("Results"));
        QCOMPARE(classRecord(id).ResultsReport, stored);
        // Full path lengths tell the rows apart: 3 + 26 + 4 = 33 for the refused file, 27 for the
        // accepted one and 0 for a cancel, which raises no message.
        QCOMPARE(dialogs.boxes.size(), file.size() > 30 ? 1 : 0);
        if (!dialogs.boxes.isEmpty())
            QCOMPARE(dialogs.boxes.at(0).message,
                QStringLiteral("Length of the report name can be max. 20 characters"));
    }

    void choices()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        const int32_t id = EventStore::addClass(QStringLiteral("H21"));
        QCOMPARE(ClassPageChoices(cpResults, 10).size(), 5);
        // A position in the list is not always the stored value: here choice 2 stores team mode 1
        // and is read back as 2, while in the draw list below choice 9 is stored as 9.
        SetClassPageChoice(cpResults, 10, 1, 2);
        QCOMPARE(int(classRecord(id).TeamMode[1]), 1);
        QCOMPARE(ClassPageChoice(cpResults, 10, 1), 2);
        SetClassPageChoice(cpDraw, 6, 1, 9);
        QCOMPARE(int(classRecord(id).DrawMethod[1]), 9);
        SetClassPageChoice(cpDraw, 6, 1, 10); // not in the list
        // A choice outside the list is ignored and the earlier 9 stays.
        QCOMPARE(int(classRecord(id).DrawMethod[1]), 9);
    }

    void deleteInUse_data() { EventStore::modeRows(); }
    void deleteInUse()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        ScriptedDialogs dialogs;
        const int32_t used = EventStore::addClass(QStringLiteral("A"));
        EventStore::addClass(QStringLiteral("B"));
        const int32_t person = EventStore::addPerson(QStringLiteral("Novak"));
        // A single run is enough to keep class A from being deleted; the message names the
        // competitor by id.
        EventStore::addRun(2, 0, 0, person, used);
        TClassRows rows;
        rows.Fill();
        QVERIFY(!rows.CanDeleteRow(1));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Competitor ID %1 uses class A").arg(person));
        // CanDeleteRow only answers and warns; the record goes with DeleteRow. Class B has no
        // runs, so it may go, and A remains as the one record.
        QVERIFY(rows.CanDeleteRow(2));
        rows.DeleteRow(2);
        QCOMPARE(RecordCount(rkClass), 1);
    }
};

QTEST_GUILESS_MAIN(TestClassEdit)
#include "tst_classedit.moc"
