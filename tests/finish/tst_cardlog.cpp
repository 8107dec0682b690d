/*
 * Checks how card readouts are logged: the file names, the text line made from a card, the reading
 * of that line and of two other layouts, and the writing to disk with a backup copy. Most tests
 * build a card with cardWith(), turn it into a line with ReadoutLogLine() and compare what
 * ParseReadOutLogLine() gets back. The code under test depends on the globals CardLogSettings,
 * EventSettingsBuf, CurrentStage and DocumentsFolder, so init() sets them anew before each test.
 * RacomEPL matters most, as it decides which layout the parser expects. Raw frames and finish
 * times have their own line formats, tested at the end.
 */
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "finish/ECardRecord.h"
#include "platform/Folders.h"

#include "support/FileSizeLimit.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

namespace {

// Packs a clock with the hours in the lowest byte, the minutes in the next and the seconds in the
// third. 10:01:02 becomes 10 + 1 * 256 + 2 * 65536 = 131338.
TCardClock clockOf(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return hours | minutes << 8 | seconds << 16;
}

// A fixed moment, so that whole lines can be compared. The 129 ms matter for raw frames, which
// must show .12: the hundredths are cut, not rounded.
const QDateTime Written(QDate(2026, 5, 17), QTime(9, 5, 7, 129));

// Fills in the clocks but not the times since zero, so a time found after parsing was worked out
// by the parser. Codes and clocks differ from punch to punch, which exposes a shifted field: punch
// index 191 has code 31 + 191 = 222 and clock 10:19:11. The count must not exceed the size of the
// punch arrays, as nothing here checks it.
TECardRecord cardWith(int punches, int mode)
{
    TECardRecord card;
    card.CardNo = mode == 12 ? 312345 : 2001234;
    card.ClockMode = mode;
    card.CheckClock = clockOf(10, 1, 2);
    card.StartClock = clockOf(10, 15, 0);
    card.FinishClock = clockOf(11, 20, 33);
    card.PunchCount = punches;
    for (int p = 0; p < punches; ++p) {
        card.Punches[p].Code = 31 + p % 200;
        card.PunchClocks[p] = clockOf(10, 16 + p / 60, p % 60);
    }
    return card;
}

// Writes `text` into columns from.. of `line`, widening it with blanks.
void put(QString &line, int from, const QString &text)
{
    // Columns count from 1, so `end` is the last column written: six characters from column 20 end
    // at 25. The replaced stretch is as long as the text, so fields further right keep their
    // columns.
    const int end = from - 1 + int(text.size());
    if (line.size() < end) line = line.leftJustified(end);
    line.replace(from - 1, text.size(), text);
}

} // namespace

// Qt Test calls init() before every row of a test, so each row starts with an empty folder and
// fresh settings. A slot ending in _data supplies the rows of the test it is named after.
class TestCardLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Path of the event without stage, reader or extension; the log names are formed by adding to
    // it. Its "ev" folder is not made by init(), so a successful write shows that the writer
    // creates it.
    QString event;
    RunLogCapture runLog;

private Q_SLOTS:
    void initTestCase() { runLog.start(); }
    void init()
    {
        // Replacing the pointer deletes the former folder with the files in it.
        dir = std::make_unique<QTemporaryDir>();
        // Only named, not created. A test can therefore tell from its existence whether a backup
        // was written below it.
        DocumentsFolder = dir->filePath(QStringLiteral("docs"));
        event = dir->filePath(QStringLiteral("ev/Race"));
        CurrentStage = 1;
        EventSettingsBuf = TEventSettings();
        // Zero time of stage 1 is 10:00:00. Card clocks are turned into times relative to it, so
        // 10:01:02 becomes 1.02, that is 1 minute 2 seconds.
        EventSettingsBuf.StageTimes[1][1] = {10, 0, 0, 0};
        ResetCardLogSettings();
        runLog.clear();
    }
    void cleanupTestCase()
    {
        // The settings and the folder name are globals, so they are put back once the last test is
        // done.
        runLog.stop();
        ResetCardLogSettings();
        EventSettingsBuf = TEventSettings();
        DocumentsFolder.clear();
    }

    // The names join the event, the stage digit, the reader digit and, for some kinds, the port:
    // stage 3, reader 1 and port 4 give Race31COM4.EPL. With the radio system on, the card log has
    // two names: `fixed` asks for the radio system's file, and without it the reader's own log is
    // meant.
    void fileNames_data()
    {
        QTest::addColumn<bool>("racom");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("card log") << false << 3 << "log" << 1 << 4 << true << true
                                  << "/ev/Race31COM4.EPL";
        QTest::newRow("card log without folder")
            << false << 3 << "log" << 1 << 4 << false << false << "Race31COM4.EPL";
        QTest::newRow("card log port 12")
            << false << 1 << "log" << 1 << 12 << true << false << "/ev/Race11COM12.EPL";
        QTest::newRow("fixed file with racom")
            << true << 1 << "log" << 1 << 4 << true << true << "/srv/racom/cards.txt";
        QTest::newRow("reader's own log with racom")
            << true << 1 << "log" << 2 << 4 << true << false << "/ev/Race12COM4.EPL";
        QTest::newRow("pointer with racom")
            << true << 1 << "pointer" << 2 << 3 << true << true << "/ev/Race12.RPC";
        // The radio system's pointer file has no port in its name, and it keeps the folder even
        // when a bare name is asked for.
        QTest::newRow("pointer with racom ignores without-folder")
            << true << 1 << "pointer" << 2 << 3 << false << true << "/ev/Race12.RPC";
        QTest::newRow("pointer") << false << 1 << "pointer" << 2 << 3 << true << true
                                 << "/ev/Race12COM3.EPC";
        QTest::newRow("pointer port 12")
            << false << 1 << "pointer" << 2 << 12 << true << true << "/ev/Race12COM12.EPC";
        QTest::newRow("raw log") << false << 3 << "raw" << 1 << 4 << true << false
                                 << "/ev/Race31COM4.EPLB";
        QTest::newRow("change log")
            << false << 2 << "change" << 1 << 0 << true << false << "/ev/Race21.CNG";
        QTest::newRow("change log without folder")
            << false << 2 << "change" << 0 << 0 << false << false << "Race20.CNG";
        // FinishTimesFileName takes no folder flag, so the bare name is expected although the
        // column says true.
        QTest::newRow("finish times")
            << false << 4 << "times" << 2 << 0 << true << false << "Race42.FTL";
    }
    void fileNames()
    {
        QFETCH(bool, racom);
        QFETCH(int, stage);
        QFETCH(QString, kind);
        QFETCH(int, reader);
        QFETCH(int, port);
        QFETCH(bool, withFolder);
        QFETCH(bool, fixed);
        QFETCH(QString, expected);
        CardLogSettings.RacomEPL = racom;
        // Used as a name only; nothing is opened in this test.
        CardLogSettings.RacomEPLFile = QStringLiteral("/srv/racom/cards.txt");
        CurrentStage = stage;
        const QString ev = QStringLiteral("/ev/Race");
        QString name;
        if (kind == QLatin1String("log"))
            name = ReadoutLogFileName(ev, reader, port, withFolder, fixed);
        else if (kind == QLatin1String("pointer"))
            name = ReadPointerFileName(ev, reader, port, withFolder, fixed);
        else if (kind == QLatin1String("raw"))
            name = RawFrameLogFileName(ev, reader, port);
        else if (kind == QLatin1String("change"))
            name = ChangeLogFileName(ev, reader, withFolder);
        else
            name = FinishTimesFileName(ev, reader);
        QCOMPARE(name, expected);
    }

    // Pins down the fixed part of a v1 line, to which the punches are appended. Its 74 characters
    // end with the punch count in the last three, and readers find the fields by position, so a
    // change of any width would break the reading of existing logs.
    void v1LineWithoutPunches()
    {
        TECardRecord card = cardWith(0, 24);
        card.CardNo = 500000;
        // A missing clock is written as No_Time and padded to the eight characters of a real one,
        // so the finish clock stays in its place.
        card.StartClock = NoCardClock;
        const QString line = ReadoutLogLine(card, Written);
        QCOMPARE(line,
            QStringLiteral("v1 2026.05.17T09:05:07     500000 24h C/10:01:02 S/No_Time  "
                           "F/11:20:33   0"));
        QCOMPARE(line.size(), 74);

        TECardRecord back;
        QVERIFY(ParseReadOutLogLine(line, back, true));
        QCOMPARE(back.CardNo, 500000);
        QCOMPARE(back.ClockMode, 24);
        QCOMPARE(back.PunchCount, 0);
        QCOMPARE(back.CheckClock, clockOf(10, 1, 2));
        QCOMPARE(back.StartClock, NoCardClock);
        QCOMPARE(back.StartEntry.Time, ECardNoTime);
        // Times are minutes with the seconds as decimals. They are compared as whole hundredths,
        // because the computed doubles need not match the literals exactly. Finish 11:20:33 is 80
        // minutes 33 seconds after zero, hence 80.33.
        QCOMPARE(MinSecToHundredths(back.CheckEntry.Time), MinSecToHundredths(1.02));
        QCOMPARE(MinSecToHundredths(back.FinishEntry.Time), MinSecToHundredths(80.33));
    }

    void v1RoundTrip_data()
    {
        QTest::addColumn<int>("punches");
        QTest::addColumn<int>("mode");
        QTest::newRow("2 punches, 24h") << 2 << 24;
        QTest::newRow("20 punches, 12h") << 20 << 12;
        // 192 is the most punches a card record takes.
        QTest::newRow("192 punches, 24h") << 192 << 24;
        QTest::newRow("192 punches, 12h") << 192 << 12;
    }
    void v1RoundTrip()
    {
        QFETCH(int, punches);
        QFETCH(int, mode);
        TECardRecord card = cardWith(punches, mode);
        // Four-digit codes fill the code field completely, with no blank to separate them from
        // what stands before. The first and the last punch get one, as those are the places where
        // an offset error would show.
        card.Punches[0].Code = 1023;
        card.Punches[punches - 1].Code = 1000;
        card.PunchClocks[punches - 1] = NoCardClock;
        const QString line = ReadoutLogLine(card, Written);
        // A punch takes 4 characters of code, a slash and 8 of clock, 13 in all. With 192 punches
        // the line has 74 + 2496 = 2570 characters.
        QCOMPARE(line.size(), 74 + 13 * punches);
        QCOMPARE(line.mid(74, 13), QStringLiteral("1023/10:16:00"));

        TECardRecord back;
        back.ClockMode = 36 - mode; // the line decides, not what the record held before
        QVERIFY(ParseReadOutLogLine(line, back, true));
        QCOMPARE(back.CardNo, card.CardNo);
        QCOMPARE(back.ClockMode, mode);
        QCOMPARE(back.PunchCount, punches);
        QCOMPARE(back.FinishClock, card.FinishClock);
        // The line holds only clocks; the parser must derive the times, and with the clock mode
        // named in the line.
        QCOMPARE(back.StartEntry.Time, CardClockSinceZero(card.StartClock, mode));
        for (int p = 0; p < punches; ++p) {
            QCOMPARE(back.Punches[p].Code, card.Punches[p].Code);
            QCOMPARE(back.PunchClocks[p], card.PunchClocks[p]);
            QCOMPARE(back.Punches[p].Time, CardClockSinceZero(card.PunchClocks[p], mode));
        }
        QCOMPARE(back.Punches[punches - 1].Time, ECardNoTime);
        // Lines that predate four-digit codes hold a blank in the first column.
        QString old = line;
        // Index 74 is the first character of the first punch. Blanking it turns "1023" into "
        // 023", which must read as 23.
        old[74] = QLatin1Char(' ');
        QVERIFY(ParseReadOutLogLine(old, back, true));
        QCOMPARE(back.Punches[0].Code, 23);

        // Only the number when not full.
        TECardRecord number;
        QVERIFY(ParseReadOutLogLine(line, number, false));
        QCOMPARE(number.CardNo, card.CardNo);
        QCOMPARE(number.PunchCount, 0);
        QCOMPARE(number.FinishClock, NoCardClock);
    }

    // The count comes from the line and controls how many array elements are filled, so it has to
    // be brought into 0 to 192. Too large a count is cut to 192 and reported in an error box; a
    // negative or unreadable one becomes 0 without a box.
    void v1CountIsBounded_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("boxes");
        QTest::newRow("200") << "200" << 192 << 1;
        QTest::newRow("192") << "192" << 192 << 0;
        QTest::newRow("negative") << " -5" << 0 << 0;
        QTest::newRow("not a number") << "abc" << 0 << 0;
    }
    void v1CountIsBounded()
    {
        QFETCH(QString, count);
        QFETCH(int, expected);
        QFETCH(int, boxes);
        ScriptedDialogs dialogs;
        // The line really holds 192 punches, so the last one can be checked even when the count
        // claims 200.
        QString line = ReadoutLogLine(cardWith(192, 24), Written);
        // Characters 71 to 73 are the count field. The replacements are three characters long, so
        // the punches behind it do not move.
        line.replace(71, 3, count);
        TECardRecord back;
        QVERIFY(ParseReadOutLogLine(line, back, true));
        QCOMPARE(back.PunchCount, expected);
        QCOMPARE(dialogs.boxes.size(), boxes);
        if (boxes) {
            QCOMPARE(dialogs.boxes[0].type, mtError);
            QVERIFY(dialogs.boxes[0].message.contains(QLatin1String("(200)")));
            QVERIFY(dialogs.boxes[0].message.contains(QLatin1String("(192)")));
        }
        if (expected) QCOMPARE(back.Punches[191].Code, cardWith(192, 24).Punches[191].Code);
    }

    void v1ShortAndBadLines()
    {
        const QString line = ReadoutLogLine(cardWith(3, 24), Written);
        TECardRecord back;
        // A line cut inside the last punch keeps the punches before it.
        QVERIFY(ParseReadOutLogLine(line.left(line.size() - 1), back, true));
        // The count is read from its own field and stays 3. The third punch, one character short,
        // is left empty rather than half read.
        QCOMPARE(back.PunchCount, 3);
        QCOMPARE(back.Punches[1].Code, 32);
        QCOMPARE(back.Punches[2].Code, 0);
        QCOMPARE(back.PunchClocks[2], NoCardClock);
        // A damaged clock makes the line bad instead of a wrong time.
        QString damaged = line;
        // The second punch starts at 74 + 13 = 87; after four characters of code and a slash its
        // clock starts at 92. The hours "10" become "x7".
        damaged.replace(92, 2, QStringLiteral("x7"));
        QVERIFY(!ParseReadOutLogLine(damaged, back, true));
        // With the last argument false the parser goes no further than the card number, so the
        // damage is not noticed.
        QVERIFY(ParseReadOutLogLine(damaged, back, false));
        QCOMPARE(back.CardNo, 2001234);
        // A line cut among the clocks has no finish clock to read.
        QVERIFY(!ParseReadOutLogLine(line.left(60), back, true));
        // No card: nothing else is read, and the line is not bad.
        QString noCard = line;
        // The card number takes ten characters from index 23. Zero means no card, and so does an
        // empty line.
        noCard.replace(23, 10, QStringLiteral("         0"));
        QVERIFY(ParseReadOutLogLine(noCard, back, true));
        QCOMPARE(back.CardNo, 0);
        QCOMPARE(back.PunchCount, 0);
        QVERIFY(ParseReadOutLogLine(QString(), back, true));
        QCOMPARE(back.CardNo, 0);
    }

    // A card number beyond the range of card numbers is no card, never another card's number.
    void cardNumberRange_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("card"); // -1: the line is refused
        // Cut down to 32 bits, 9999999999 would turn into 1410065407, a number that another card
        // could have. The line must be refused instead.
        QTest::newRow("v1 9999999999") << false << 24 << "9999999999" << -1;
        QTest::newRow("v1 -3e9") << false << 24 << "      -3e9" << -1;
        // A value just inside the range, which must come through unchanged.
        QTest::newRow("v1 2147483646") << false << 24 << "2147483646" << 2147483646;
        QTest::newRow("older 9e99") << false << 20 << "  9e99" << -1;
        QTest::newRow("radio 3e9") << true << 1 << "     3e9" << -1;
        // The column shows the layout: the number starts at 24 in a v1 line, at 20 in the older
        // layout and at 1 in the radio system's.
        QTest::newRow("radio 2001234") << true << 1 << " 2001234" << 2001234;
    }
    void cardNumberRange()
    {
        QFETCH(bool, radio);
        QFETCH(int, column);
        QFETCH(QString, number);
        QFETCH(int, card);
        CardLogSettings.RacomEPL = radio;
        QString line = radio ? QString() : ReadoutLogLine(cardWith(3, 24), Written);
        // A date and time at the front, with no "v1" mark, is enough for the older layout.
        if (column == 20) line = QStringLiteral("07.05.2001 10:11:12");
        put(line, column, number);
        TECardRecord back;
        // The range is checked even when only the number is wanted.
        QCOMPARE(ParseReadOutLogLine(line, back, false), card >= 0);
        // A refused number leaves 0 in the record, not a clipped or wrapped value.
        QCOMPARE(back.CardNo, qMax(card, 0));
    }

    // A v1 line holds no name or club. If the parser left those fields alone, a record used again
    // would show the former owner beside the new card number.
    void parsingForgetsTheEarlierOwner()
    {
        TECardRecord card;
        card.LastName = QStringLiteral("Novák");
        card.FirstName = QStringLiteral("Petr");
        card.Club = QStringLiteral("OK Kamenice");
        QVERIFY(ParseReadOutLogLine(ReadoutLogLine(cardWith(2, 24), Written), card, true));
        QVERIFY(card.LastName.isEmpty());
        QVERIFY(card.FirstName.isEmpty());
        QVERIFY(card.Club.isEmpty());
    }

    // This layout has no count field. The count is the number of punches before the first zero
    // code found in the line, and it is 192 when the line ends without one; fields that are simply
    // absent do not count as zero codes.
    void olderLayout_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("count");
        QTest::newRow("5 fields without a zero code")
            << QStringList {"31", "32", "33", "34", "35"} << 192;
        // Two punches count, yet the fields after the zero are still read: the test also checks
        // the time of the last field.
        QTest::newRow("ends at the first zero code")
            << QStringList {"31", "32", "0", "34", "0"} << 2;
        QTest::newRow("blank code reads as zero") << QStringList {"31", "", "33"} << 1;
        QTest::newRow("first code zero") << QStringList {"0", "0", "33"} << 0;
        QTest::newRow("no fields") << QStringList {} << 192;
    }
    void olderLayout()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, count);
        QString line = QStringLiteral("07.05.2001 10:11:12");
        put(line, 20, QStringLiteral("312345"));
        put(line, 27, QStringLiteral("  12.34"));
        put(line, 34, QStringLiteral("  15.00"));
        put(line, 41, QStringLiteral("  75.59"));
        for (int p = 1; p <= codes.size(); ++p) {
            // Punch fields repeat every 11 columns: the first has its code at 48 and its time at
            // 52, the second at 59 and 63.
            put(line, 11 * p + 37, codes[p - 1].rightJustified(3));
            // The times run 17.05, 18.05 and so on, so field n must read as 16.05 + n; with five
            // fields the last is 21.05.
            put(line, 11 * p + 41, QString::number(16 + p) + QStringLiteral(".05 "));
        }
        TECardRecord card;
        QVERIFY(ParseReadOutLogLine(line, card, true));
        QCOMPARE(card.CardNo, 312345);
        // Neither the mode nor any clock stands in such a line, so the mode is 12 and the clocks
        // stay unset. The times are taken as written, without reference to the zero time.
        QCOMPARE(card.ClockMode, 12);
        QCOMPARE(card.CheckEntry.Time, 12.34);
        QCOMPARE(card.StartEntry.Time, 15.0);
        QCOMPARE(card.FinishEntry.Time, 75.59);
        QCOMPARE(card.PunchCount, count);
        if (!codes.isEmpty()) {
            QCOMPARE(card.Punches[0].Code, codes[0].toInt());
            QCOMPARE(card.Punches[0].Time, 17.05);
            QCOMPARE(card.Punches[codes.size() - 1].Time, 16.05 + codes.size());
        }
        // The element after the last field must be empty: no code and no time.
        QCOMPARE(card.Punches[codes.size()].Code, 0);
        QCOMPARE(card.Punches[codes.size()].Time, ECardNoTime);
        QCOMPARE(card.CheckClock, NoCardClock);
    }

    // A time of an older-layout line outside the range of race times refuses the line.
    void olderLayoutTimeRange_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("check time 1e300") << 27 << "  1e300" << false;
        QTest::newRow("finish time -32000") << 41 << " -32000" << false;
        QTest::newRow("punch time 199800") << 52 << "199800" << false;
        QTest::newRow("punch time just in range") << 52 << "31949." << true;
        QTest::newRow("no time") << 41 << "  32000" << true;
    }
    void olderLayoutTimeRange()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, read);
        QString line = QStringLiteral("07.05.2001 10:11:12");
        put(line, 20, QStringLiteral("312345"));
        put(line, 27, QStringLiteral("  12.34"));
        put(line, 34, QStringLiteral("  15.00"));
        put(line, 41, QStringLiteral("  75.59"));
        put(line, 48, QStringLiteral(" 31"));
        put(line, 52, QStringLiteral(" 17.05"));
        // Written last, over a line that is otherwise good, so the result depends on this field
        // alone.
        put(line, column, text);
        TECardRecord card;
        QCOMPARE(ParseReadOutLogLine(line, card, true), read);
        // The card number is kept even when a later field makes the parser refuse the line.
        QCOMPARE(card.CardNo, 312345);
    }

    void radioLayout()
    {
        CardLogSettings.RacomEPL = true;
        // Zero is set to the afternoon to test clocks of a 12-hour card: 01:07:00 must be
        // understood as 13:07 and give 7 minutes.
        EventSettingsBuf.StageTimes[1][1] = {13, 0, 0, 0};
        QString line = QStringLiteral(" 2001234");
        put(line, 13, QStringLiteral("No time "));
        put(line, 24, QStringLiteral("13:00:00"));
        put(line, 35, QStringLiteral("14:10:05"));
        // The third code is zero and ends the count, so two punches are expected.
        const QStringList codes {"31", "131", "0"};
        const QStringList clocks {"13:05:10", "01:07:00", "13:09:00"};
        for (int p = 1; p <= 3; ++p) {
            // Punch fields repeat every 13 columns: the first has its code at 48 and its clock at
            // 52, the second at 61 and 65.
            put(line, 13 * p + 35, codes[p - 1].rightJustified(3));
            put(line, 13 * p + 39, clocks[p - 1]);
        }
        TECardRecord card;
        QVERIFY(ParseReadOutLogLine(line, card, true));
        QCOMPARE(card.CardNo, 2001234);
        QCOMPARE(card.ClockMode, 12);
        QCOMPARE(card.CheckEntry.Time, ECardNoTime);
        QCOMPARE(card.StartEntry.Time, 0.0);
        // 14:10:05 is 70 minutes 5 seconds after 13:00:00.
        QCOMPARE(MinSecToHundredths(card.FinishEntry.Time), MinSecToHundredths(70.05));
        QCOMPARE(card.PunchCount, 2);
        QCOMPARE(card.Punches[1].Code, 131);
        QCOMPARE(MinSecToHundredths(card.Punches[0].Time), MinSecToHundredths(5.10));
        QCOMPARE(MinSecToHundredths(card.Punches[1].Time), MinSecToHundredths(7.0));

        // A "v1" line is not read as one while the radio system's file is in use.
        QVERIFY(ParseReadOutLogLine(ReadoutLogLine(cardWith(1, 24), Written), card, true));
        // The radio layout has its card number at the start of the line, where a v1 line has its
        // mark and date. No number comes out, so this counts as a line without a card and not as a
        // bad one.
        QCOMPARE(card.CardNo, 0);
    }

    // A clock field of the radio system's layout holding more than digits refuses the line.
    void radioClockFields_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<bool>("read");
        // Texts such as "-9", "1e" or "9." could slip through a general number conversion and give
        // a wrong time, so a field may hold digits only, apart from blank padding.
        QTest::newRow("start hours -9") << 24 << "-9:00:00" << false;
        QTest::newRow("finish minutes 1e") << 35 << "14:1e:05" << false;
        QTest::newRow("punch seconds 9.") << 52 << "13:05:9." << false;
        QTest::newRow("one-digit fields") << 52 << " 1: 5: 9" << true;
        QTest::newRow("no time") << 24 << "No time " << true;
    }
    void radioClockFields()
    {
        QFETCH(int, column);
        QFETCH(QString, clock);
        QFETCH(bool, read);
        CardLogSettings.RacomEPL = true;
        QString line = QStringLiteral(" 2001234");
        put(line, 13, QStringLiteral("13:00:00"));
        put(line, 24, QStringLiteral("13:00:00"));
        put(line, 35, QStringLiteral("14:10:05"));
        put(line, 48, QStringLiteral(" 31"));
        put(line, 52, QStringLiteral("13:05:10"));
        put(line, column, clock);
        TECardRecord card;
        QCOMPARE(ParseReadOutLogLine(line, card, true), read);
        // The number comes from the front of the line and is kept when a clock is refused.
        QCOMPARE(card.CardNo, 2001234);
    }

    // Feeds the parser 6000 damaged lines and checks what must hold for any input: it returns, and
    // the punch count stays within the array. Whether a particular line is accepted does not
    // matter.
    void randomLinesNeverBreakTheParser()
    {
        ScriptedDialogs dialogs;
        // A constant seed gives the same lines on every run, so a failure can be repeated.
        QRandomGenerator random(20260517);
        const QString good = ReadoutLogLine(cardWith(30, 24), Written);
        int bad = 0;
        for (int round = 0; round < 6000; ++round) {
            // Every seventh round uses the radio layout. Since 7 and 3 share no factor, each of
            // the three kinds of line meets both settings.
            CardLogSettings.RacomEPL = round % 7 == 0;
            QString line;
            switch (round % 3) {
            case 0: // noise
                // Up to 2999 characters, which is longer than a v1 line with all 192 punches.
                for (int n = int(random.bounded(3000)); n > 0; --n)
                    line += QChar(char16_t(random.bounded(1, 256)));
                break;
            case 1: // a good line with a few characters changed, some lines cut
                line = good;
                for (int n = int(random.bounded(1, 6)); n > 0; --n)
                    line[int(random.bounded(int(line.size())))]
                        = QChar(char16_t(random.bounded(32, 127)));
                // About one line in four is cut, at any length from empty to one short of full.
                if (random.bounded(4) == 0) line.truncate(int(random.bounded(int(line.size()))));
                break;
            default: // the line's frame around noise of digits and separators
                line = QStringLiteral("v1 ");
                // The literal has 22 characters, so the index runs from 0 to 21 and leaves out the
                // closing zero. The bound must follow if the set changes.
                for (int n = int(random.bounded(400)); n > 0; --n)
                    line += QLatin1Char("0123456789 :/-.eN_Time"[random.bounded(22)]);
                break;
            }
            TECardRecord card;
            const bool ok = ParseReadOutLogLine(line, card, true);
            if (!ok) ++bad;
            // Holds for refused lines too, because callers may loop over the punches by this
            // count.
            QVERIFY(card.PunchCount >= 0 && card.PunchCount <= MaxECardPunches);
        }
        // Makes sure that the refusing path was taken at least once.
        QVERIFY(bad > 0);
        // The only message a line may raise is the one about too many punches.
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            QVERIFY(box.message.contains(QLatin1String("(192)")));
    }

    void writerAppendsToTheReaderAndPortLog()
    {
        // An empty drive switches the backup off; the last check confirms that no documents folder
        // appeared.
        EventSettingsBuf.BackupDrive = QString();
        const TECardRecord card = cardWith(5, 24);
        QVERIFY(WriteReadoutLogLine(event, 1, 12, card));
        QVERIFY(WriteReadoutLogLine(event, 1, 12, cardWith(0, 12)));
        const QString name = ReadoutLogFileName(event, 1, 12, true, true);
        QVERIFY(name.endsWith(QLatin1String("/ev/Race11COM12.EPL")));
        const QByteArray bytes = ReadFileBytes(name);
        const QList<QByteArray> lines = bytes.split('\n');
        // Two lines, each closed by CR LF, split into three parts, the last one empty. A second
        // write must append and not replace the first.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].isEmpty());
        QVERIFY(lines[0].endsWith('\r') && lines[1].endsWith('\r'));
        TECardRecord back;
        QVERIFY(ParseReadOutLogLine(QString::fromLatin1(lines[0].chopped(1)), back, true));
        QCOMPARE(back.CardNo, card.CardNo);
        QCOMPARE(back.PunchCount, 5);
        QVERIFY(!QFile::exists(DocumentsFolder));
    }

    // The data slot runs before init() makes the folder for a row, so "@" stands for the temporary
    // folder and is replaced in the test. A relative backup folder is taken below DocumentsFolder.
    void backupCopy_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("copy"); // relative to the temporary folder; empty: none
        QTest::newRow("absolute folder") << "C"
                                         << "@/usb/si"
                                         << "usb/si/Race11COM4.EPL";
        QTest::newRow("under the documents folder") << "E"
                                                    << "Zaloha"
                                                    << "docs/Zaloha/Race11COM4.EPL";
        // A folder is set here, but the blank drive still turns the copy off.
        QTest::newRow("event without backup") << " "
                                              << "@/usb/si"
                                              << "";
        QTest::newRow("no folder set") << "C"
                                       << ""
                                       << "";
    }
    void backupCopy()
    {
        QFETCH(QString, drive);
        QFETCH(QString, folder);
        QFETCH(QString, copy);
        EventSettingsBuf.BackupDrive = drive;
        CardLogSettings.BackupFolder = folder.replace(QLatin1Char('@'), dir->path());
        QVERIFY(WriteReadoutLogLine(event, 1, 4, cardWith(2, 24)));
        // The copy must match the log byte for byte, including the line end.
        const QByteArray log = ReadFileBytes(ReadoutLogFileName(event, 1, 4, true, false));
        QVERIFY(log.endsWith("\r\n"));
        if (copy.isEmpty()) {
            QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("usb"))));
            QVERIFY(!QFile::exists(DocumentsFolder));
        } else {
            QCOMPARE(ReadFileBytes(dir->filePath(copy)), log);
        }
    }

    // On a full disk the cards wait in memory, the user is told once, and they reach the log in
    // their order when the disk takes them again; no card line is ever cut.
    void fullDiskKeepsCardsUntilTheyFit()
    {
        EventSettingsBuf.BackupDrive = QString();
        QVERIFY(WriteReadoutLogLine(event, 1, 5, cardWith(3, 24)));
        const QString name = ReadoutLogFileName(event, 1, 5, true, true);
        // The first line is 74 + 3 * 13 + 2 = 115 bytes long. The limit leaves room for 20 more,
        // while the next line needs 128, so a write may get partly through and must leave no
        // fragment behind.
        const qint64 size = QFileInfo(name).size();
        const LimitedRun run = RunWithFileSizeLimit(rlim_t(size + 20), [&] {
            ScriptedDialogs dialogs;
            QStringList steps;
            for (int punches : {4, 5}) {
                TECardRecord card = cardWith(punches, 24);
                // Numbers 104 to 106 identify the cards, so their order in the file can be checked
                // later.
                card.CardNo = 100 + punches;
                steps << (WriteReadoutLogLine(event, 1, 5, card) ? "written" : "waits");
            }
            // With the limit lifted, the next write has to bring out the two waiting cards before
            // its own.
            SetFileSizeLimit(RLIM_INFINITY);
            TECardRecord card = cardWith(6, 24);
            card.CardNo = 106;
            steps << (WriteReadoutLogLine(event, 1, 5, card) ? "written" : "waits");
            for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
                steps << box.message;
            // The outcome leaves the limited run as one string and is taken apart again below.
            return steps.join(QLatin1Char('|'));
        });
        QVERIFY(run.Exited);
        QCOMPARE(run.Status, 0);
        const QStringList steps = run.Report.split(QLatin1Char('|'));
        QCOMPARE(steps.mid(0, 3), QStringList({"waits", "waits", "written"}));
        // Three results and one message: the second failure must not raise another box.
        QCOMPARE(steps.size(), 4);
        QVERIFY2(steps[3].startsWith(QStringLiteral("File %1 cannot be written: ").arg(name)),
            qPrintable(steps[3]));
        const QList<QByteArray> lines = ReadFileBytes(name).split('\n');
        // Four complete lines and the empty part after the last line end.
        QCOMPARE(lines.size(), 5);
        QList<int> cards;
        for (const QByteArray &line : lines.mid(0, 4)) {
            TECardRecord back;
            QVERIFY(line.endsWith('\r'));
            QVERIFY(ParseReadOutLogLine(QString::fromLatin1(line.chopped(1)), back, true));
            cards << int(back.CardNo);
        }
        QCOMPARE(cards, QList<int>({2001234, 104, 105, 106}));
    }

    void unwritableLogIsReported()
    {
        QFile blocker(dir->filePath(QStringLiteral("ev")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the event folder should be
        blocker.close();
        EventSettingsBuf.BackupDrive = QStringLiteral("C");
        CardLogSettings.BackupFolder = dir->filePath(QStringLiteral("usb"));
        // The result tells about the log itself, so it is false although the backup copy succeeds.
        QVERIFY(!WriteReadoutLogLine(event, 2, 3, cardWith(1, 24)));
        QVERIFY(runLog.lines()
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("Card 2001234 could not be written")));
        // The backup copy still keeps the card.
        QVERIFY(
            ReadFileBytes(dir->filePath(QStringLiteral("usb/Race12COM3.EPL"))).startsWith("v1 "));
    }

    // A raw frame is written as hex bytes behind a 27-character prefix of mark, time and blanks.
    // Long frames are split over several lines, and an empty frame still gives one line with the
    // prefix alone.
    void rawFrameLines()
    {
        const QRegularExpression prefix(QStringLiteral("^v2 2026\\.05\\.17T09:05:07\\.12  $"));
        QStringList lines = RawFrameLogLines(QByteArray(), Written);
        QCOMPARE(lines.size(), 1);
        QVERIFY(prefix.match(lines[0]).hasMatch());
        QCOMPARE(lines[0].size(), 27);

        // A byte takes three characters, two hex digits and a blank, so the line also ends in a
        // blank.
        lines = RawFrameLogLines(QByteArray::fromHex("02460349"), Written);
        QCOMPARE(lines, QStringList {lines[0].left(27) + QStringLiteral("02 46 03 49 ")});

        // 30000 bytes need 90000 characters and therefore a second line. The pattern repeats only
        // after 256 bytes, so a byte lost or doubled at the split would show.
        QByteArray frame(30000, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 7);
        lines = RawFrameLogLines(frame, Written);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].size() > 65530 && lines[0].size() <= 65533);
        // Later lines have blanks in place of the prefix, so the hex starts at the same column and
        // mid(27) works for both.
        QVERIFY(lines[1].startsWith(QString(27, QLatin1Char(' '))));
        QVERIFY(lines[1].at(27) != QLatin1Char(' '));
        QByteArray back;
        for (const QString &line : lines)
            back += QByteArray::fromHex(line.mid(27).toLatin1());
        QCOMPARE(back, frame);

        // A frame that fills the first line exactly leaves no empty second line.
        const int fill = (65531 - 27 + 2) / 3;
        QCOMPARE(RawFrameLogLines(frame.left(fill), Written).size(), 1);
        QCOMPARE(RawFrameLogLines(frame.left(fill + 1), Written).size(), 2);
    }

    void rawFrameLogFiles()
    {
        // fromHex skips the blank, so this frame has four bytes.
        QVERIFY(WriteRawFrameLog(event, 2, 5, QByteArray::fromHex("024649 03")));
        QVERIFY(WriteRawFrameLog(event, 2, 5, QByteArray::fromHex("FF")));
        const QByteArray bytes = ReadFileBytes(event + QStringLiteral("12COM5.EPLB"));
        QCOMPARE(bytes.count("\r\n"), 2);
        // The second entry follows directly on the line end of the first, with its own "v2"
        // prefix.
        QVERIFY(bytes.contains("  02 46 49 03 \r\nv2 "));
        QVERIFY(bytes.endsWith("  FF \r\n"));

        // The line writer accepts any open device, so the split can be checked here without a
        // file.
        QBuffer open;
        QVERIFY(open.open(QIODevice::WriteOnly));
        WriteRawFrameLines(open, QByteArray(30000, 'x'));
        QCOMPARE(open.data().count("\r\n"), 2);
    }

    void finishTimesLine()
    {
        // 12.3456 is 12 minutes 34.56 seconds. The tenth stands behind the comma and is cut, not
        // rounded: 5, not 6. The time is padded on the left, so both lines have the same length.
        QCOMPARE(FinishTimesLine(12.3456), QStringLiteral("   0    12.34,5"));
        QCOMPARE(FinishTimesLine(125.0), QStringLiteral("   0   125.00,0"));
    }
};

// No window is opened here, as the dialogs are scripted, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestCardLog)
#include "tst_cardlog.moc"
