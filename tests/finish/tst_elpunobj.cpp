/*
 * Drives TElPunObj, which reads punch cards from a station, over a pseudo-terminal pair and checks
 * its events, the blocks it asks for, its acknowledgements and its log files. A Card holds the
 * expected content; the image builders turn it into station blocks, a scripted or simulated
 * station sends data over the line, and v1Tail gives the card-log text that must come out. The
 * reader finds its port through trkn.ini, so writeSettings has to run before the reader is
 * activated. Folders, options and stage times are globals that init resets before every test.
 * Timers and replies need a running event loop, hence the QTRY waits.
 */
#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "finish/ElPunObj.h"
#include "finish/SIDefs.h"
#include "finish/SISimulator.h"
#include "platform/ComPort.h"
#include "platform/Folders.h"

#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedStation.h"
#include "support/SimulatorStation.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

// Upper bound for a whole card read. The waits end as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int ReadTimeoutMs = 20000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Takes seconds of the day: 37230 gives 10:20:30.
QString clockText(int s)
{
    return QString::asprintf("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

struct Punch
{
    int code;
    int seconds; // of the day
};

// The expected content of a card, with times in seconds of the day. The image builders below cut
// them to what the card type can store, so the same Card serves for input and for the expected log
// line.
struct Card
{
    int cardNo = 0;
    int check = 0;
    int start = 0;
    int finish = 0;
    QList<Punch> punches;
};

// What a "v1" line holds after its date and time.
QString v1Tail(const Card &card, bool clock24)
{
    QString tail
        = QString::asprintf("%10d %s C/%s S/%s F/%s %3d", card.cardNo, clock24 ? "24h" : "12h",
            qPrintable(clockText(card.check)), qPrintable(clockText(card.start)),
            qPrintable(clockText(card.finish)), int(card.punches.size()));
    for (const Punch &p : card.punches)
        tail += QString::asprintf("%4d/%s", p.code, qPrintable(clockText(p.seconds)));
    return tail;
}

// Codes run from 31 to 230 and the times are 17 s apart. The first punch comes 17 s after
// firstSeconds, with code 32; 40 punches from 36100 end at 36780, still before the finish of 37000
// used below.
QList<Punch> punchRun(int count, int firstSeconds)
{
    QList<Punch> punches;
    for (int p = 1; p <= count; ++p)
        punches.append({31 + p % 200, firstSeconds + 17 * p});
    return punches;
}

// Keeps the low byte of value, which lets putWord and the card-number code pass larger numbers
// without masking them.
void put(QByteArray &image, int at, int value)
{
    image[at] = char(value & 0xFF);
}

// High byte first. Bits above the lower 16 are lost, so a longer card number needs its top byte
// stored separately.
void putWord(QByteArray &image, int at, int value)
{
    put(image, at, value >> 8);
    put(image, at + 1, value);
}

// A four-byte record: time-data (afternoon bit), code, time high, time low.
void putRecord(QByteArray &image, int at, int code, int seconds)
{
    put(image, at, seconds >= 43200 ? 1 : 0);
    put(image, at + 1, code);
    putWord(image, at + 2, seconds % 43200);
}

using Blocks = TStationBlocks;

// Each listed block gets 128 zero bytes. The builders write into these by index, so a block has to
// be listed here before a punch can go into it.
Blocks emptyBlocks(const QList<int> &numbers)
{
    Blocks blocks;
    for (int b : numbers)
        blocks[b] = QByteArray(128, '\0');
    return blocks;
}

// A 12-hour card: there is no half-day flag, so 14:00 is stored like 02:00. One block holds
// everything, with room for 30 punches; the caller must not pass more.
Blocks card5Image(const Card &card)
{
    Blocks blocks = emptyBlocks({0});
    QByteArray &image = blocks[0];
    // The number is split in decimal, not by bytes: 312345 becomes the word 12345 and the byte 3.
    putWord(image, 0x04, card.cardNo % 100000);
    put(image, 0x06, card.cardNo / 100000);
    putWord(image, 0x13, card.start % 43200);
    putWord(image, 0x15, card.finish % 43200);
    // The stored count is one more than the number of punches.
    put(image, 0x17, int(card.punches.size()) + 1);
    putWord(image, 0x19, card.check % 43200);
    for (int p = 1; p <= card.punches.size(); ++p) {
        // Five punches of three bytes fill each 16-byte row after its first byte, which is
        // skipped. Punch 6 starts the second row at 0x31, and punch 30 lands on 0x7D and ends with
        // the block.
        const int at = 0x21 + 16 * ((p - 1) / 5) + 3 * ((p - 1) % 5);
        put(image, at, card.punches.at(p - 1).code);
        putWord(image, at + 1, card.punches.at(p - 1).seconds % 43200);
    }
    return blocks;
}

// Six punch blocks of 32 records hold up to 192 punches. Unlike card5Image, the records carry the
// half-day flag, so afternoon times survive.
Blocks card6Image(const Card &card)
{
    Blocks blocks = emptyBlocks({0, 2, 3, 4, 5, 6, 7});
    QByteArray &b0 = blocks[0];
    put(b0, 0x0B, card.cardNo >> 16);
    putWord(b0, 0x0C, card.cardNo);
    put(b0, 0x12, int(card.punches.size()));
    putRecord(b0, 0x14, 0, card.finish);
    putRecord(b0, 0x18, 0, card.start);
    putRecord(b0, 0x1C, 0, card.check);
    b0.replace(0x30, 5, "Novak");
    // Punches fill blocks 6 and 7 before 2 to 5: punch 33 opens block 7 and punch 65 opens block
    // 2. The block lists expected by the tests follow this order.
    static const int order[] = {6, 7, 2, 3, 4, 5};
    for (int p = 1; p <= card.punches.size(); ++p) {
        const Punch &punch = card.punches.at(p - 1);
        putRecord(blocks[order[(p - 1) / 32]], 4 * ((p - 1) % 32), punch.code, punch.seconds);
    }
    return blocks;
}

// The card-8 family: a card 9 (1,000,000-1,999,999) keeps punches 1-18 in block 0 from 38,
// the rest in block 1; cards of 7,000,001 and above keep theirs in blocks 4 to 7.
Blocks card8Image(const Card &card)
{
    Blocks blocks = emptyBlocks({0, 1, 4, 5, 6, 7});
    QByteArray &b0 = blocks[0];
    putRecord(b0, 0x08, 0, card.check);
    putRecord(b0, 0x0C, 0, card.start);
    putRecord(b0, 0x10, 0, card.finish);
    put(b0, 0x16, int(card.punches.size()));
    put(b0, 0x19, card.cardNo >> 16);
    putWord(b0, 0x1A, card.cardNo);
    b0.replace(0x20, 11, "Jan;Novak;x");
    // Any number below 2,000,000 gets the card 9 layout. The rest use blocks 4 to 7, including
    // 2,345,678 in the damaged-card rows.
    const bool card9 = card.cardNo < 2000000;
    for (int p = 1; p <= card.punches.size(); ++p) {
        const Punch &punch = card.punches.at(p - 1);
        if (card9)
            putRecord(p <= 18 ? blocks[0] : blocks[1], p <= 18 ? 0x38 + 4 * (p - 1) : 4 * (p - 19),
                punch.code, punch.seconds);
        else
            putRecord(blocks[4 + (p - 1) / 32], 4 * ((p - 1) % 32), punch.code, punch.seconds);
    }
    return blocks;
}

// A line of the older card-log layout, as the simulator reads its recorded cards.
QString dataLine(const Card &card, int zeroSeconds)
{
    // Columns count from 1. The line is padded with blanks up to the end of the field first, so
    // fields can be placed beyond its present length and gaps stay blank.
    auto put = [](QString &line, int from, const QString &text) {
        const int end = from - 1 + int(text.size());
        if (line.size() < end) line = line.leftJustified(end);
        line.replace(from - 1, text.size(), text);
    };
    // Turns a time of day into minutes.seconds after the zero: 10:12:34 with a zero of 10:00 gives
    // 12.34. The width includes the point and two digits. A time before the zero would give a
    // negative remainder and break the field, so callers keep times at or after it.
    auto minSec = [zeroSeconds](int s, int width) {
        const int after = s - zeroSeconds;
        return QString::asprintf("%*d.%02d", width - 3, after / 60, after % 60);
    };
    QString line = QStringLiteral("2026.05.17 10:00:00");
    put(line, 20, QString::number(card.cardNo).rightJustified(6));
    put(line, 27, minSec(card.check, 7));
    put(line, 34, minSec(card.start, 7));
    put(line, 41, minSec(card.finish, 7));
    // Each punch takes 11 columns: the first has its code at column 48 and its time at 52, the
    // second its code at 59.
    for (int p = 1; p <= card.punches.size(); ++p) {
        put(line, 11 * p + 37, QString::number(card.punches.at(p - 1).code).rightJustified(3));
        put(line, 11 * p + 41, minSec(card.punches.at(p - 1).seconds, 6));
    }
    return line;
}

// A missing file gives the same empty list as an empty one, so a test that cares about the
// difference asks QFile::exists as well. Text not ending in CR LF comes back as a marker line that
// makes the comparison fail. Latin-1 keeps one character per byte.
QStringList fileLines(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    if (!all.isEmpty() && !all.endsWith("\r\n")) return {QStringLiteral("<no CR LF at the end>")};
    return QString::fromLatin1(all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Cuts the first 23 characters, the line's mark and the time of writing, which differ from run to
// run. What remains compares with v1Tail.
QStringList tails(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out.append(line.mid(23));
    return out;
}

} // namespace

// Tests use either the pty and reader members, which cleanup closes, or locals of their own.
// Locals are declared with the pty before the reader, so that the reader goes first and does not
// meet a dead line.
class TestElPunObj : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString event;
    QStringList events; // what the reader told its owner
    // Filled together with the "read" entries of events, so index 0 is the first finished read,
    // whether it succeeded or not.
    QList<qint64> readEndedAt; // steady clock, ms
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<TElPunObj> reader;

    // Replaces the whole trkn.ini, so settings of an earlier call are gone from the file. A failed
    // QVERIFY here leaves this helper but not the test that called it.
    void writeSettings(const QString &device, bool fastReplies, const QString &extra = QString())
    {
        QFile ini(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QByteArray text = "[SerialPorts]\r\nCOM1=" + device.toUtf8() + "\r\n";
        // Shortens the configured reply times for tests in which they are not the point.
        if (fastReplies)
            text += "[SPORTident]\r\nReadTimeOut38400FW4=1\r\nReadTimeOut38400FW5=1\r\n";
        text += extra.toUtf8();
        ini.write(text);
    }

    // Name and handlers are set before the station goes active, so no event can be missed. The
    // handlers write to the fixture's lists, and a failed read shows up as "read -1".
    std::unique_ptr<TElPunObj> makeReader()
    {
        auto reader = std::make_unique<TElPunObj>();
        reader->EventName = event;
        reader->OnCardDetected = [this](TElPunObj *) { events.append(QStringLiteral("detected")); };
        reader->OnCardRead = [this](TElPunObj *sender) {
            events.append(QStringLiteral("read ") + QString::number(sender->ECard.CardNo));
            readEndedAt.append(steadyMs());
        };
        reader->SetStationActive(true, 1, 1);
        return reader;
    }

    QString cardLog() const { return ReadoutLogFileName(event, 1, 1, true, false); }

    // Reads one card from a scripted station: the blocks asked for and the card log's lines.
    void readFromStation(ScriptedStation &station, QStringList &lines, bool fastReplies = true)
    {
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->start());
        writeSettings(pty->A(), fastReplies);
        QVERIFY(station.open(pty->B()));
        reader = makeReader();
        QVERIFY(reader->Port().Active());
        station.insertCard();
        // A read yields two events, detected and read, so the second marks its end, good or bad.
        // The log is not opened before that.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, ReadTimeoutMs);
        QCOMPARE(events.at(0), QStringLiteral("detected"));
        lines = fileLines(cardLog());
        QVERIFY(station.unexpected.isEmpty());
    }

private Q_SLOTS:
    // Gives every test a fresh temporary folder, default options and a 10:00 zero for stage 1. Of
    // the folders below it, just the settings folder is made here, since writeSettings needs it to
    // exist.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        SettingsFolder = dir->filePath(QStringLiteral("settings"));
        DocumentsFolder = dir->filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(SettingsFolder));
        event = dir->filePath(QStringLiteral("ev/Race"));
        ResetProgramOptions();
        ResetStartupSettings();
        CurrentStage = 1;
        EventSettingsBuf = TEventSettings();
        EventSettingsBuf.StageTimes[1][1] = {10, 0, 0, 0};
        events.clear();
        readEndedAt.clear();
    }
    void cleanup()
    {
        // The reader goes before its line: a pty closed under an active reader raises error boxes,
        // as lostLineIsShownAndReopened shows.
        reader.reset();
        pty.reset();
    }
    void cleanupTestCase()
    {
        SettingsFolder.clear();
        DocumentsFolder.clear();
    }

    // Activation opens the device that trkn.ini maps to COM1, at 38400 baud with 8 data bits, no
    // parity and one stop bit. Deactivation closes it, forgets the protocol and leaves the baud
    // rate at 4800.
    void stationActiveOpensTheMappedPort()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        TElPunObj reader;
        QCOMPARE(reader.GetPortName(), QStringLiteral("COM1"));
        QVERIFY(!reader.Port().Active());
        reader.SetStationActive(true, 0, 1);
        QCOMPARE(reader.GetPortName(), QStringLiteral("COM1"));
        QCOMPARE(reader.Port().DeviceName(), pty.A());
        QVERIFY(reader.Port().Active());
        QCOMPARE(reader.Port().BaudRate(), 38400);
        QCOMPARE(reader.Port().DataBits(), 8);
        QCOMPARE(reader.Port().Parity(), TParity::None);
        QCOMPARE(reader.Port().StopBits(), TStopBits::One);
        // Set by hand so that the fall back to spNone below is a real change.
        reader.Protocol = spLegacy;
        reader.SetStationActive(false, 0, 0);
        QVERIFY(!reader.Port().Active());
        QCOMPARE(reader.Protocol, spNone);
        QCOMPARE(reader.Port().BaudRate(), 4800);
    }

    void detectStation()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        // The simulator answers on its 500 ms tick: the query waits longer than that.
        TrknConfig.SITimeSwitchOn = 15;
        auto reader = makeReader();

        // Nothing answers on the far end.
        SimulatorStation station;
        QVERIFY(station.open(pty.B(), false));
        // Silence means no station, unless OldBMS is set; the same silence then counts as an old
        // station. Each of the two calls sends one query, 02 71 03.
        QCOMPARE(reader->DetectStation(), spNone);
        QCOMPARE(reader->Protocol, spNone);
        StationReaderSettings.OldBMS = true;
        QCOMPARE(reader->DetectStation(), spOldStation);
        QCOMPARE(reader->Protocol, spOldStation);
        QCOMPARE(station.received, hex("027103027103"));

        // Emptied so that the later comparison sees the third query alone. From here the timer
        // runs and the station answers.
        station.received.clear();
        station.pending.clear();
        station.timer.start();
        QCOMPARE(reader->DetectStation(), spLegacy);
        QCOMPARE(reader->Protocol, spLegacy);
        QCOMPARE(station.received, hex("027103"));
        // The station's answer has been taken out of the buffer; leftovers would be mistaken for
        // the start of the next frame.
        QVERIFY(reader->RxBuffer.isEmpty());
    }

    // Three cards go through one reader: a 12-hour card, a 24-hour card with 40 punches and one
    // spoilt on the way. The first two must each add a log line and be acknowledged, the third
    // must do neither.
    void simulatorCardsEndToEnd()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        EventSettingsBuf.BackupDrive = QStringLiteral("C");
        CardLogSettings.BackupFolder = dir->filePath(QStringLiteral("usb"));

        // Recorded cards after a start time of 10:00.
        const int zero = 10 * 3600;
        Card card5 {312345, zero, zero + 60, zero + 25 * 60 + 30,
            {{31, zero + 5 * 60 + 10}, {32, zero + 12 * 60 + 34}, {33, zero + 20 * 60 + 5}}};
        Card card6 {500123, zero + 30, zero + 120, zero + 3 * 3600 + 4, punchRun(40, zero + 200)};
        // The afternoon needs the card's half-day bit.
        card6.punches[39].seconds = 13 * 3600 + 3;
        Card spoilt {312346, zero, zero + 60, zero + 70, {{31, zero + 65}}};
        const QString dataFolder = dir->filePath(QStringLiteral("simdata"));
        QVERIFY(QDir().mkpath(dataFolder));
        {
            QFile data(dataFolder + QStringLiteral("/data.epl"));
            QVERIFY(data.open(QIODevice::WriteOnly));
            for (const Card &c : {card5, card6, spoilt})
                data.write(dataLine(c, zero).toLatin1() + "\r\n");
        }

        SimulatorStation station;
        // The data file holds minutes after 10:00 while the log is compared as clock times, so the
        // simulator is given the same hour.
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, dataFolder));
        QVERIFY(station.open(pty.B()));
        auto reader = makeReader();

        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, ReadTimeoutMs);
        QCOMPARE(events, QStringList({"detected", "read 312345"}));
        QCOMPARE(reader->CardFamily, 5);
        QCOMPARE(reader->Protocol, spLegacy);
        QCOMPARE(tails(fileLines(cardLog())), QStringList {v1Tail(card5, false)});
        // The acknowledgement still has to cross the line when the read handler runs, so it is
        // waited for and not just compared.
        QTRY_COMPARE_WITH_TIMEOUT(station.acks(), 1, 5000);

        station.port.Write(station.simulator.CardInsertionFrame(sctVersion67));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, ReadTimeoutMs);
        QCOMPARE(events.at(3), QStringLiteral("read 500123"));
        QCOMPARE(reader->CardFamily, 6);
        QCOMPARE(reader->ECard.LastName, QStringLiteral("Unknown"));
        const QStringList expected {v1Tail(card5, false), v1Tail(card6, true)};
        QCOMPARE(tails(fileLines(cardLog())), expected);
        QTRY_COMPARE_WITH_TIMEOUT(station.acks(), 2, 5000);
        // Blocks 0, 6 and 7 for 40 punches.
        QCOMPARE(station.received.count(hex("FF02026110")), 3);
        // The last byte of the command is the block number; the count above leaves it out and so
        // takes in the commands for all blocks.
        QVERIFY(station.received.contains(hex("FF0202611007")));

        station.corrupt = true;
        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, ReadTimeoutMs);
        QCOMPARE(events.at(5), QStringLiteral("read -1"));
        // A failed read leaves the two earlier lines as they were.
        QCOMPARE(tails(fileLines(cardLog())), expected);
        // Longer than one 500 ms tick of the simulator, so a late acknowledgement would have been
        // counted.
        QTest::qWait(600);
        QCOMPARE(station.acks(), 2);

        // The backup copy keeps the same lines.
        QCOMPARE(
            fileLines(dir->filePath(QStringLiteral("usb/Race11COM1.EPL"))), fileLines(cardLog()));
        // The raw frame log has the frames of all three reads.
        const QStringList raw = fileLines(RawFrameLogFileName(event, 1, 1));
        QVERIFY(!raw.isEmpty());
        QVERIFY(raw.first().startsWith(QStringLiteral("v2 ")));
        QVERIFY(raw.first().contains(QStringLiteral("02 46 49 03")));
        // The decoding's diagnostic text goes to the settings folder.
        QVERIFY(QFile::exists(QDir(SettingsFolder).filePath(QStringLiteral("el_punch1.txt"))));
    }

    void legacyCard6Blocks_data()
    {
        QTest::addColumn<int>("punches");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("0 punches") << 0 << QList<int> {0};
        // One punch more than block 6 holds, so block 7 is needed; 192 punches fill all six.
        QTest::newRow("33 punches") << 33 << QList<int> {0, 6, 7};
        QTest::newRow("192 punches") << 192 << QList<int> {0, 6, 7, 2, 3, 4, 5};
    }
    void legacyCard6Blocks()
    {
        QFETCH(int, punches);
        QFETCH(QList<int>, blocks);
        // Card number, times and codes full of bytes below 20: a DLE before each, and an ETX
        // (03) among them that must not end a block.
        Card card {0x07A203, 9 * 3600 + 3, 9 * 3600 + 0x103, 10 * 3600 + 0x203,
            punchRun(punches, 9 * 3600 + 0x300)};
        // Every seventh code becomes 3. This has to happen before card6Image copies the punches
        // into the blocks.
        for (int p = 0; p < card.punches.size(); p += 7)
            card.punches[p].code = 3;
        ScriptedStation station;
        station.family = 6;
        station.blocks = card6Image(card);
        // With no punches the 03 comes from the card number, 500227 being 07 A2 03, so the row
        // without punches also tests the escaping.
        QVERIFY(station.blocks[0].contains(char(3)));
        QStringList lines;
        readFromStation(station, lines);
        // A failed check in readFromStation ends just that helper; without this line the test
        // would go on with half-filled results.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(events.at(1), QStringLiteral("read 500227"));
        // Block 0 comes first because it holds the punch count, which decides how many further
        // blocks are asked for.
        QCOMPARE(station.requested, blocks);
        QTRY_COMPARE_WITH_TIMEOUT(station.acks, 1, 5000);
        QCOMPARE(tails(lines), QStringList {v1Tail(card, true)});
    }

    // A read that fails halfway must leave no trace on the card's side or in the log. Forty
    // punches would need blocks 0, 6 and 7.
    void legacyBadBlockStopsTheRead()
    {
        Card card {500300, 36000, 36060, 37000, punchRun(40, 36100)};
        ScriptedStation station;
        station.family = 6;
        station.blocks = card6Image(card);
        station.corruptBlock = 6;
        QStringList lines;
        readFromStation(station, lines);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(events.at(1), QStringLiteral("read -1"));
        // Block 7 is never asked for once block 6 has failed.
        QCOMPARE(station.requested, QList<int>({0, 6}));
        QTest::qWait(300);
        QCOMPARE(station.acks, 0);
        QVERIFY(lines.isEmpty());
        // An empty list could also mean an empty file, so the file's absence is checked
        // separately.
        QVERIFY(!QFile::exists(cardLog()));
    }

    void extendedRead_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("cardNo");
        QTest::addColumn<int>("punches");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("E5/B1 card 5") << 5 << 312345 << 30 << QList<int> {0};
        QTest::newRow("E6/E1 card 6, 65 punches") << 6 << 600001 << 65 << QList<int> {0, 6, 7, 2};
        // 18 and 19 punches lie on either side of the end of block 0, so the second row needs
        // block 1 and the first does not.
        QTest::newRow("E8/EF card 9, 18 punches") << 8 << 1500000 << 18 << QList<int> {0};
        QTest::newRow("E8/EF card 9, 19 punches") << 8 << 1500000 << 19 << QList<int> {0, 1};
        QTest::newRow("E8/EF card 7,xxx,xxx, 0 punches") << 8 << 7123456 << 0 << QList<int> {0};
        QTest::newRow("E8/EF card 7,xxx,xxx, 128 punches")
            << 8 << 7123456 << 128 << QList<int> {0, 4, 5, 6, 7};
        // Their card-inserted frames hold 02 66.
        QTest::newRow("E8/EF card 7,996,006") << 8 << 7996006 << 40 << QList<int> {0, 4, 5};
        QTest::newRow("E5/B1 card 5 226,200") << 5 << 226200 << 12 << QList<int> {0};
    }
    void extendedRead()
    {
        QFETCH(int, family);
        QFETCH(int, cardNo);
        QFETCH(int, punches);
        QFETCH(QList<int>, blocks);
        Card card {cardNo, 9 * 3600 + 3, 9 * 3600 + 0x103, 14 * 3600 + 0x203,
            punchRun(punches, 9 * 3600 + 0x300)};
        ScriptedStation station;
        station.family = family;
        station.extended = true;
        station.cardNo = cardNo;
        // The builder has to match both family and number, since card8Image picks its layout from
        // the number.
        station.blocks = family == 5 ? card5Image(card)
            : family == 6            ? card6Image(card)
                                     : card8Image(card);
        // The finish of 14:08:35 comes back from a 12-hour card as 02:08:35. The other times lie
        // before noon and need no change.
        if (family == 5) card.finish = 14 * 3600 + 0x203 - 43200; // a 12-hour card
        QStringList lines;
        readFromStation(station, lines);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(events.at(1), QStringLiteral("read ") + QString::number(cardNo));
        QCOMPARE(station.requested, blocks);
        QTRY_COMPARE_WITH_TIMEOUT(station.acks, 1, 5000);
        QCOMPARE(tails(lines), QStringList {v1Tail(card, family != 5)});
    }

    // A damaged card costs only itself: no acknowledgement, no line in the card log.
    void extendedDamagedCardAppendsNothing_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("frameCardNo");
        QTest::addColumn<int>("cardNo"); // the number in block 0
        QTest::addColumn<int>("corruptBlock"); // -1: none
        QTest::addColumn<QList<int>>("requested");
        // With 19 punches the last one lies in block 1, so the damage sits in a block the read
        // really needs.
        QTest::newRow("bad CRC in block 1") << 8 << 1500000 << 1500000 << 1 << QList<int> {0, 1};
        // The frame's number chose the blocks; the blocks read for it are no card of the other.
        QTest::newRow("frame of card 7,123,456, block 0 of card 2,345,678")
            << 8 << 7123456 << 2345678 << -1 << QList<int> {0};
        QTest::newRow("frame of card 2,345,678, block 0 of card 7,123,456")
            << 8 << 2345678 << 7123456 << -1 << QList<int> {0};
        // Both numbers share one block layout here, so the mismatch of the numbers alone has to
        // stop the read.
        QTest::newRow("frame of card 654,321, block 0 of card 600,001")
            << 6 << 654321 << 600001 << -1 << QList<int> {0};
    }
    void extendedDamagedCardAppendsNothing()
    {
        QFETCH(int, family);
        QFETCH(int, frameCardNo);
        QFETCH(int, cardNo);
        QFETCH(int, corruptBlock);
        QFETCH(QList<int>, requested);
        Card card {cardNo, 36000, 36060, 37000, punchRun(19, 36100)};
        ScriptedStation station;
        station.family = family;
        station.extended = true;
        // The number in the card-inserted frame is set apart from the one in the image, which is
        // what lets the two disagree.
        station.cardNo = frameCardNo;
        station.blocks = family == 6 ? card6Image(card) : card8Image(card);
        station.corruptBlock = corruptBlock;
        QStringList lines;
        readFromStation(station, lines);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(events.at(1), QStringLiteral("read -1"));
        QCOMPARE(station.requested, requested);
        // Leaves time for an acknowledgement that should not come; comparing at once would pass
        // even if one were on its way.
        QTest::qWait(300);
        QCOMPARE(station.acks, 0);
        QVERIFY(lines.isEmpty());
    }

    // A card-inserted frame can begin with 02 66, and these two bytes also occur inside this card
    // number. The reader must take the punch as one frame and not start a read in its middle.
    void radioPunchHolding0266StartsNoRead()
    {
        ScriptedStation station;
        station.family = 6;
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        QVERIFY(station.open(pty.B()));
        auto reader = makeReader();
        // Code 31 punched by card 7,996,006 (7A 02 66).
        QByteArray body = hex("D30D001F007A0266");
        // Completes the 13 bytes announced by the length byte 0D; the checksum and the closing 03
        // are added after them.
        body += hex("01A8C000000000");
        const QByteArray punch
            = char(2) + body + WordToBytesBE(SICrc(body, 1, int(body.size()))) + char(3);
        station.port.Write(punch);
        // Two ticks: the frame is logged as stray bytes and dropped, and nothing is read.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RawFrameLogFileName(event, 1, 1)), 5000);
        QTest::qWait(600);
        QVERIFY(events.isEmpty());
        QVERIFY(station.requested.isEmpty());
        QVERIFY(reader->RxBuffer.isEmpty());
    }

    // The reader has to give up a read as soon as the card goes and then read the same card
    // afresh, whether it returns later or straight away.
    void cardPulledAndPutBack_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("putBackMs");
        QTest::newRow("extended, back after 1.5 s") << true << 1500;
        QTest::newRow("extended, back at once") << true << 0;
        QTest::newRow("legacy, back after 1.5 s") << false << 1500;
        QTest::newRow("legacy, back at once") << false << 0;
    }
    void cardPulledAndPutBack()
    {
        QFETCH(bool, extended);
        QFETCH(int, putBackMs);
        // Forty punches need two blocks after block 0, so a pull at the second request falls in
        // the middle of the read.
        Card card {extended ? 7996006 : 500700, 36000, 36060, 37000, punchRun(40, 36100)};
        ScriptedStation station;
        station.family = extended ? 8 : 6;
        station.extended = extended;
        station.cardNo = card.cardNo;
        station.blocks = extended ? card8Image(card) : card6Image(card);
        // Taken out when the reader asks for its second block.
        station.pullAtRequest = 2;
        station.putBackMs = putBackMs;
        // Done step by step and not through readFromStation, which asks for short reply times;
        // here they have to stay long enough to tell a prompt failure from a timeout.
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->start());
        // The configured reply times (0.4 and 0.5 s) are what a read would have waited out.
        writeSettings(pty->A(), false);
        QVERIFY(station.open(pty->B()));
        reader = makeReader();
        station.insertCard();
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, ReadTimeoutMs);
        const QString read = QStringLiteral("read ") + QString::number(card.cardNo);
        QCOMPARE(events, QStringList({"detected", "read -1", "detected", read}));
        // The failed read ended on the card-removed frame, not on a reply time.
        const qint64 latency = readEndedAt.at(0) - station.pulledAt;
        qInfo("read failed %lld ms after the card-removed frame", latency);
        // Below the shorter reply time of 400 ms, so a read that had waited for its timeout would
        // fail here.
        QVERIFY2(latency < 300, qPrintable(QString::number(latency)));
        const int second = extended ? 4 : 6;
        // The pulled read got as far as its second block. The new one starts again at block 0 and
        // goes on to the third: 0, 4, 5 for the extended card and 0, 6, 7 for the legacy one.
        QCOMPARE(station.requested, QList<int>({0, second, 0, second, 7 - (extended ? 2 : 0)}));
        QTRY_COMPARE_WITH_TIMEOUT(station.acks, 1, 5000);
        QCOMPARE(tails(fileLines(cardLog())), QStringList {v1Tail(card, true)});
        QVERIFY(station.unexpected.isEmpty());
    }

    void rawLogOfAReadIsASetting()
    {
        Card card {500400, 36000, 36060, 37000, {}};
        ScriptedStation station;
        station.family = 6;
        station.blocks = card6Image(card);
        // The option is loaded into memory before the read, because readFromStation writes
        // trkn.ini anew without it. No device is needed for loading, so the port is left empty.
        writeSettings(QString(), false, QStringLiteral("[SPORTident]\r\nNotBinLog=1\r\n"));
        LoadProgramOptions();
        QVERIFY(StationReaderSettings.NotBinLog);
        QStringList lines;
        readFromStation(station, lines);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(lines.size(), 1);
        // Only the card-inserted frame, none of the read's commands and replies.
        const QStringList raw = fileLines(RawFrameLogFileName(event, 1, 1));
        QCOMPARE(raw.size(), 1);
        QVERIFY(raw.at(0).endsWith(QStringLiteral("02 66 10 01 00 00 01 F4 03 ")));
    }

    void leftoverBytes()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        ScriptedStation station;
        QVERIFY(station.open(pty.B()));
        auto reader = makeReader();
        // Set by hand to show which input clears it: stray digits leave it at 6, the frame 02 46
        // 4F 03 sets it to 0.
        reader->CardFamily = 6;
        station.port.Write("0123456789");
        // The log file appears when the reader handles the bytes, so its existence serves as the
        // signal to look at the buffer.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RawFrameLogFileName(event, 1, 1)), 5000);
        QVERIFY(reader->RxBuffer.isEmpty());
        QCOMPARE(reader->CardFamily, 6);
        station.port.Write(hex("02464F03"));
        QTRY_COMPARE_WITH_TIMEOUT(reader->CardFamily, 0, 5000);
        QVERIFY(reader->RxBuffer.isEmpty());
        const QStringList raw = fileLines(RawFrameLogFileName(event, 1, 1));
        QCOMPARE(raw.size(), 2);
        QVERIFY(raw.at(0).endsWith(QStringLiteral("30 31 32 33 34 35 36 37 38 39 ")));
        QVERIFY(raw.at(1).endsWith(QStringLiteral("02 46 4F 03 ")));
        QVERIFY(events.isEmpty());
    }

    // Deleting the reader from within its own wait must end the read quietly: no read event, no
    // request for block 7 and no use of the deleted object afterwards.
    void readerDestroyedDuringARead()
    {
        Card card {500500, 36000, 36060, 37000, punchRun(40, 36100)};
        ScriptedStation station;
        station.family = 6;
        station.blocks = card6Image(card);
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), true);
        QVERIFY(station.open(pty.B()));
        auto reader = makeReader();
        // The owner closes its window while the reader waits for block 6.
        station.onCommand = [&] {
            // The request for block 6 is the second one, so the reader is waiting for that reply
            // when it is destroyed.
            if (station.requested.size() == 2) reader.reset();
        };
        station.insertCard();
        QTRY_VERIFY_WITH_TIMEOUT(!reader, ReadTimeoutMs);
        // Time for a surviving timer or late reply to show itself before the lists are compared.
        QTest::qWait(300);
        QCOMPARE(events, QStringList {QStringLiteral("detected")});
        QCOMPARE(station.requested, QList<int>({0, 6}));
    }

    void detectionDuringAReadIsRefused()
    {
        Card card {500600, 36000, 36060, 37000, punchRun(3, 36100)};
        ScriptedStation station;
        station.family = 6;
        station.blocks = card6Image(card);
        TStationProtocol detected = spNone;
        // An owner's handler asks for the station while the reader waits for block 0.
        station.onCommand = [&] {
            if (station.requested.size() == 1) detected = reader->DetectStation();
        };
        QStringList lines;
        readFromStation(station, lines);
        if (QTest::currentTestFailed()) return;
        // The call returns the protocol already in use. A query sent in the middle of the read
        // would upset the exchange with the station, and readFromStation checks that nothing
        // unexpected arrived there.
        QCOMPARE(detected, spLegacy);
        QCOMPARE(station.requested, QList<int>({0, 6}));
        QCOMPARE(tails(lines), QStringList {v1Tail(card, true)});
    }

    void diagnosticsAtLogLevel3()
    {
        Card card {1500000, 36000, 36060, 37000, punchRun(19, 36100)};
        ScriptedStation station;
        station.family = 8;
        station.extended = true;
        station.cardNo = card.cardNo;
        station.blocks = card8Image(card);
        // LogLevel is global, so it goes back to 2 straight after the read, before any check can
        // leave the test.
        LogLevel = 3;
        QStringList lines;
        readFromStation(station, lines);
        LogLevel = 2;
        if (QTest::currentTestFailed()) return;
        QCOMPARE(lines.size(), 1);
        const QDir settings(SettingsFolder);
        const QStringList cardData
            = fileLines(settings.filePath(QStringLiteral("TRKN-COMPORT1.LOG")));
        QCOMPARE(cardData.size(), 1);
        // Block 0 as stored: EF, the length 83, the station code 00 01, the block number 00.
        QVERIFY2(
            cardData.at(0).mid(19).startsWith(QStringLiteral(" 1:239 2:131 3:0   4:1   5:0   6:")),
            qPrintable(cardData.at(0)));
        const QStringList dump = fileLines(settings.filePath(QStringLiteral("el_punch1-1.log")));
        // A heading and 256 lines for each of the two blocks read, which puts the second heading
        // at index 257.
        QCOMPARE(dump.size(), 2 * 257);
        QCOMPARE(dump.at(0), QStringLiteral("block:1-------------------------------"));
        // The first byte is EF, 239 in decimal, and is also printed as a character; fileLines
        // decodes it as Latin-1, giving U+00EF.
        QCOMPARE(dump.at(1), QStringLiteral("     1  -1   239  \u00EF"));
        QCOMPARE(dump.at(257), QStringLiteral("block:2-------------------------------"));
        QVERIFY(QFile::exists(settings.filePath(QStringLiteral("el_punch2-1.log"))));
        const QStringList punches = fileLines(settings.filePath(QStringLiteral("el_punch1.txt")));
        QCOMPARE(punches.size(), 19);
    }

    void lostLineIsShownAndReopened()
    {
        // Declared first so that it is in place before a box can appear and is destroyed after the
        // reader.
        ScriptedDialogs dialogs;
        PtyPair pty;
        QVERIFY(pty.start());
        writeSettings(pty.A(), false);
        auto reader = makeReader();
        QVERIFY(reader->Port().Active());
        // Closing the pty under an active reader causes the first box; the attempt to open the
        // port again fails and causes the second. The port then stays closed.
        pty.stop();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.boxes.size(), 2, 5000);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("ComPort - IO error Try it again"));
        // The reopening finds no device.
        QVERIFY(dialogs.boxes.at(1).message.startsWith(QStringLiteral("Comport Error 1: ")));
        QVERIFY(!reader->Port().Active());
        // Each error is in ComPortErr.log once.
        QCOMPARE(fileLines(ComPortErrLogFileName()).size(), 2);
    }
};

// Creates a core application without a GUI; the reader, the stations and the QTRY waits depend on
// its event loop.
QTEST_GUILESS_MAIN(TestElPunObj)
#include "tst_elpunobj.moc"
