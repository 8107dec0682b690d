/*
 * Exercises a card station simulator from the reader's side: command bytes go into SimulatorStep,
 * and the replies are taken apart by the block receiver, the checksum test and the card decoder.
 * The round trip goes furthest: a card-log line is written to a data file, turned into card blocks
 * by the simulator, read back by readCard and compared with the same line as parsed. Other slots
 * pin down exact bytes of images, times and frames. init gives each test a fresh folder and
 * settings, and a data file has to lie in that folder before OpenDataFile is called.
 */
#include "common/ProgramIni.h"
#include "finish/CardReadout.h"
#include "finish/SISimulator.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct Punch
{
    int code;
    // Minutes before the decimal point and seconds after it, so 5.12 is 5 minutes 12 seconds and
    // 123.45 is 7425 seconds.
    TMinSec time;
};

// Overwrites the line from a column counted from 1, padding with blanks when the line is still too
// short. Six characters put at column 20 fill the string indexes 19 to 24; text already there is
// replaced, not shifted, so later columns keep their place.
void put(QString &line, int from, const QString &text)
{
    const int end = from - 1 + int(text.size());
    if (line.size() < end) line = line.leftJustified(end);
    line.replace(from - 1, text.size(), text);
}

// Pads on the left only and never cuts: a text longer than the width would run into the next
// column. Two decimals fit up to 9999.99 in width 7 and up to 999.99 in width 6.
QString timeText(TMinSec t, int width)
{
    return QString::number(t, 'f', 2).rightJustified(width);
}

// A line of the older card-log layout.
QString dataLine(
    int cardNo, TMinSec check, TMinSec start, TMinSec finish, const QList<Punch> &punches)
{
    // The date and time fill exactly 19 columns, so the card number follows at column 20 without a
    // gap.
    QString line = QStringLiteral("2026.05.17 10:00:00");
    put(line, 20, QString::number(cardNo).rightJustified(6));
    put(line, 27, timeText(check, 7));
    put(line, 34, timeText(start, 7));
    put(line, 41, timeText(finish, 7));
    for (int p = 1; p <= punches.size(); ++p) {
        // Each punch takes 11 columns. Punch 1 has its code in columns 48-50 and its time in
        // 52-57, punch 2 starts at column 59, and the columns in between stay blank.
        put(line, 11 * p + 37, QString::number(punches.at(p - 1).code).rightJustified(3));
        put(line, 11 * p + 41, timeText(punches.at(p - 1).time, 6));
    }
    return line;
}

// Replaces an existing file of that name. Latin-1 gives one byte per character, which keeps the
// columns intact, and the QFile closes on return, so the simulator finds the complete text.
void writeFile(const QString &name, const QStringList &lines)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString &line : lines)
        file.write(line.toLatin1() + "\r\n");
}

// Reads one card from the simulator as a legacy reader does: each block by its command, each
// reply through the receipt and its checksum.
bool readCard(TSISimulator &sim, int family, TCardData &data)
{
    data = TCardData();
    data.DataOffset = FrameDataOffset(spLegacy, family);
    // The number of steps for a card 6 is unknown at first: one step is allowed, and the count is
    // then taken from byte 0x12 of slot 1 once a block has been stored. A card 5 stays at its
    // single block.
    int steps = 1;
    for (int step = 1; step <= steps; ++step) {
        const int slot = family == 5 ? 1 : Card6BlockForStep(step);
        // Slots count from 1 and the blocks in the command from 0, hence the minus one.
        QByteArray pending = ReadBlockCommand(spLegacy, family, slot - 1);
        const TSimulatorAnswer answer = sim.SimulatorStep(pending);
        // The simulator has to consume the command. Bytes left over here would be read again
        // together with the next command.
        if (!pending.isEmpty()) return false;
        TLegacyBlockReceiver receiver(family);
        if (receiver.Feed(answer.Bytes) != TLegacyBlockReceiver::Received) return false;
        if (!LegacyBlockChecksumOK(receiver.Stored(), receiver.Length(), family)) return false;
        data.StoreBlock(slot, receiver.Stored());
        if (family == 6) steps = Card6StepCount(data.CardByte(1, 0x12));
    }
    return true;
}

// The zero time must be the one the simulator used when it wrote the card, otherwise the decoded
// times shift. Tests that look only at the card number can pass 0:00.
TECardRecord decode(const TCardData &data, int family, int hours, int minutes)
{
    TCardDecodeContext context;
    context.ZeroHours = hours;
    context.ZeroMinutes = minutes;
    TECardRecord card;
    card.CardNo = DecodeCardNumber(data, family);
    DecodeCardData(data, family, card, context);
    return card;
}

} // namespace

class TestSISimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Usable only between init and cleanup, as the folder does not exist outside them. The _data
    // slots run before init and so cannot call it.
    QString dataFile(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // files of another. The folder is set after the reset, which could otherwise undo it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ResetStartupSettings();
        StartupSettings.DataFolderSetting = m_dir->path();
    }
    // The settings are reset first, so that they no longer name the folder when it is deleted with
    // its files.
    void cleanup()
    {
        ResetStartupSettings();
        m_dir.reset();
    }

    void stuffing()
    {
        // Bytes below 20 hexadecimal get a DLE (10) in front, the DLE itself included: 1F becomes
        // 10 1F and 10 becomes 10 10, while 20 and 7F pass unchanged.
        QCOMPARE(StuffDLE(hex("001F20107F03")),
            hex("1000101F201010"
                "7F1003"));
        QVERIFY(StuffDLE(QByteArray()).isEmpty());
    }

    // The actions travel as int, which spares registering the enum with the meta-type system for
    // QFETCH.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("pending");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("action");
        using A = TSimulatorAction;
        // The 0C in the answer is below 20 hexadecimal and therefore goes out as 10 0C.
        QTest::newRow("query") << hex("027103") << hex("0271100C5303") << int(A::Version);
        QTest::newRow("query after STX")
            << hex("02027103") << hex("0271100C5303") << int(A::Version);
        // The query counts only at the end of the buffer: one byte after its ETX and there is no
        // answer, yet the buffer is emptied all the same.
        QTest::newRow("query among other bytes") << hex("02710300") << QByteArray() << int(A::None);
        // On a card-inserted frame the simulator takes the reader's part and replies with the
        // command that reads the first block. The leading AA shows that noise in front does no
        // harm.
        QTest::newRow("card 5 in") << hex("AA02464903") << hex("023103") << int(A::Card5In);
        QTest::newRow("card 6 in")
            << hex("0266100155AA1000101E854803") << hex("02610003") << int(A::Card6In);
        QTest::newRow("noise") << hex("41424344") << QByteArray() << int(A::None);
    }
    void answers()
    {
        QFETCH(QByteArray, pending);
        QFETCH(QByteArray, answer);
        QFETCH(int, action);
        TSISimulator sim;
        const TSimulatorAnswer a = sim.SimulatorStep(pending);
        QCOMPARE(a.Bytes, answer);
        QCOMPARE(int(a.Action), action);
        QVERIFY(pending.isEmpty());
        // None of these rows sends card data, so the count must stay at zero.
        QCOMPARE(sim.CardCount(), 0);
    }

    void card5DataPassesTheChecksum()
    {
        // Without a data file the template goes out: card 4101, no punches.
        TSISimulator sim;
        QByteArray pending = hex("FF02023103");
        const TSimulatorAnswer answer = sim.SimulatorStep(pending);
        QCOMPARE(int(answer.Action), int(TSimulatorAction::Card5Data));
        QVERIFY(answer.Bytes.startsWith(hex("02311001")));
        TLegacyBlockReceiver receiver(5);
        QCOMPARE(receiver.Feed(answer.Bytes), TLegacyBlockReceiver::Received);
        QCOMPARE(receiver.Length(), 130);
        QVERIFY(LegacyBlockChecksumOK(receiver.Stored(), receiver.Length(), 5));
        QCOMPARE(sim.CardCount(), 1);

        TCardData data;
        data.DataOffset = FrameDataOffset(spLegacy, 5);
        data.StoreBlock(1, receiver.Stored());
        const TECardRecord card = decode(data, 5, 10, 0);
        QCOMPARE(card.CardNo, 4101);
        QCOMPARE(card.PunchCount, 0);
        QCOMPARE(card.StartEntry.Time, ECardNoTime);
    }

    void card6Blocks_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("cardCount");
        QTest::newRow("block 0") << 0 << 1;
        QTest::newRow("block 6") << 6 << 0;
        QTest::newRow("block 7") << 7 << 0;
        QTest::newRow("block 2 is empty") << 2 << 0;
    }
    // Only block 0 counts as a new card; further blocks belong to the card already begun. An
    // unused block is still answered as a full frame, with zeros for data.
    void card6Blocks()
    {
        QFETCH(int, block);
        QFETCH(int, cardCount);
        TSISimulator sim;
        // The block number is below 20 hexadecimal and so needs the DLE before it.
        QByteArray pending = hex("FF02026110") + char(block) + hex("03");
        const TSimulatorAnswer answer = sim.SimulatorStep(pending);
        QCOMPARE(int(answer.Action), int(TSimulatorAction::Card6Data));
        QCOMPARE(answer.Block, block);
        TLegacyBlockReceiver receiver(6);
        QCOMPARE(receiver.Feed(answer.Bytes), TLegacyBlockReceiver::Received);
        // Byte 1 of the stored block repeats the block number and the 128 data bytes start at
        // index 2, which leaves one more byte to make 131.
        QCOMPARE(receiver.Length(), 131);
        QCOMPARE(uint8_t(receiver.Stored().at(1)), uint8_t(block));
        QVERIFY(LegacyBlockChecksumOK(receiver.Stored(), receiver.Length(), 6));
        QCOMPARE(sim.CardCount(), cardCount);
        if (block == 2) QCOMPARE(receiver.Stored().mid(2, 128), QByteArray(128, '\0'));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("withTimes"); // punches the card keeps with their times
        // Start 11:00: 359.26 is the "no time" marker; 75.00 is 12:15, past noon.
        QTest::newRow("card 5") << 5 << 11
                                << dataLine(312345, 359.26, 2.00, 65.30,
                                       {{31, 5.12}, {32, 359.26}, {45, 75.00}, {200, 64.59}})
                                << 4;
        QList<Punch> many;
        for (int p = 1; p <= 33; ++p)
            many.append({30 + p, p + 0.05});
        // A card 5 has room for the times of 30 punches. Punches 31 to 33 come back with their
        // codes, and their times as ECardNoTime.
        QTest::newRow("card 5, 33 punches")
            << 5 << 9 << dataLine(65000, 0.00, 1.00, 50.00, many) << 30;
        QList<Punch> forty;
        for (int p = 1; p <= 40; ++p)
            forty.append({31 + 5 * p, 10 * p + p / 100.0});
        // Noon is crossed at the sixth punch: 60.06 after 11:00 is 12:00:06. The times run on to
        // 400.40, which is 17:40:40, and step over 359.26, so no punch hits the marker by
        // accident.
        QTest::newRow("card 6, 40 punches over noon")
            << 6 << 11 << dataLine(512345, 359.26, 1.00, 404.40, forty) << 40;
        QTest::newRow("card 6 in the afternoon")
            << 6 << 14 << dataLine(654321, 0.30, 2.00, 95.00, {{31, 3.01}, {32, 500.00}}) << 2;
    }
    void roundTrip()
    {
        QFETCH(int, family);
        QFETCH(int, hours);
        QFETCH(QString, line);
        QFETCH(int, withTimes);
        writeFile(dataFile(QStringLiteral("data.epl")), {line});
        TSISimulator sim;
        // The simulator, the decoder and the lambda below need the same zero time; the minutes are
        // left at their default, which the decoding takes as 0.
        sim.Hours = hours;
        QVERIFY(sim.OpenDataFile(false));

        TCardData data;
        QVERIFY(readCard(sim, family, data));
        const TECardRecord card = decode(data, family, hours, 0);
        const TSimulatedCard recorded = ParseSimulatorCardLine(line);
        // A recorded time that falls on the marker cannot be told from a missing one on the card,
        // so it is expected back as ECardNoTime.
        const auto expected
            = [&](TMinSec t) { return IsSimulatorNoTime(t, hours, 0) ? ECardNoTime : t; };
        QCOMPARE(card.CardNo, recorded.CardNo);
        QCOMPARE(card.CheckEntry.Time, expected(recorded.Check));
        QCOMPARE(card.StartEntry.Time, expected(recorded.Start));
        QCOMPARE(card.FinishEntry.Time, expected(recorded.Finish));
        QCOMPARE(card.PunchCount, recorded.PunchCount);
        for (int p = 1; p <= card.PunchCount; ++p) {
            QCOMPARE(card.Punches[p - 1].Code, recorded.Codes[p - 1]);
            QCOMPARE(card.Punches[p - 1].Time,
                p <= withTimes ? expected(recorded.Times[p - 1]) : ECardNoTime);
        }
        // The data line holds no name, yet the decoded card 6 has to carry this one.
        if (family == 6) QCOMPARE(card.LastName, QStringLiteral("Unknown"));
    }

    // A card 5 carries numbers up to 65,535 within a series of 2 to 4 hundred thousands only:
    // sending another number as a card 5 says so beside the data, as the reader would read
    // another number.
    void card5NumbersItCannotCarryAreSaid_data()
    {
        QTest::addColumn<int>("cardNo");
        QTest::addColumn<bool>("carried");
        QTest::newRow("65535") << 65535 << true;
        QTest::newRow("200000") << 200000 << true;
        // Series 4 and the largest 16-bit remainder: 465535 is 4 x 100000 + 65535. One more, as in
        // 365536, leaves 65536, which needs a 17th bit.
        QTest::newRow("465535") << 465535 << true;
        QTest::newRow("70000, 17 bits") << 70000 << false;
        QTest::newRow("150000, series 1") << 150000 << false;
        QTest::newRow("365536") << 365536 << false;
        QTest::newRow("512346, series 5") << 512346 << false;
    }
    void card5NumbersItCannotCarryAreSaid()
    {
        QFETCH(int, cardNo);
        QFETCH(bool, carried);
        QCOMPARE(Card5CarriesNumber(cardNo), carried);
        writeFile(dataFile(QStringLiteral("data.epl")),
            {dataLine(cardNo, 0.00, 1.00, 20.00, {{31, 5.00}})});
        TSISimulator sim;
        QVERIFY(sim.OpenDataFile(false));
        QByteArray pending = ReadBlockCommand(spLegacy, 5, 0);
        const TSimulatorAnswer answer = sim.SimulatorStep(pending);
        // The number is only warned about, not refused: the card 5 data goes out in both cases.
        QCOMPARE(int(answer.Action), int(TSimulatorAction::Card5Data));
        if (carried) {
            QVERIFY(answer.Warning.isEmpty());
        } else {
            QVERIFY2(answer.Warning.contains(QString::number(cardNo))
                    && answer.Warning.contains(QStringLiteral("card 6/7")),
                qPrintable(answer.Warning));
        }
    }

    // The data is used up: the template's card 4101 goes out, and the notes say so.
    void endOfData_data()
    {
        QTest::addColumn<int>("family");
        QTest::newRow("card 5") << 5;
        QTest::newRow("card 6") << 6;
    }
    void endOfData()
    {
        QFETCH(int, family);
        // Written in capitals here and in small letters elsewhere: both spellings must be found,
        // and the note has to give the name as it stands on disk.
        writeFile(dataFile(QStringLiteral("DATA.EPL")), {dataLine(12345, 0, 1, 2, {{31, 1.5}})});
        TSISimulator sim;
        QVERIFY(sim.OpenDataFile(false));
        TCardData data;
        QVERIFY(readCard(sim, family, data));
        QCOMPARE(decode(data, family, 0, 0).CardNo, 12345);
        QVERIFY(sim.TakeNotes().isEmpty());
        QVERIFY(readCard(sim, family, data));
        QCOMPARE(decode(data, family, 0, 0).CardNo, 4101);
        // The template card counts like a card from the file.
        QCOMPARE(sim.CardCount(), 2);
        QCOMPARE(sim.TakeNotes(),
            QStringList {QStringLiteral("File %1 has no further card, sending card 4101 of the "
                                        "template.")
                             .arg(dataFile(QStringLiteral("DATA.EPL")))});
    }

    // Lines whose columns 20-25 hold no card number, or a number running on into column 26, are
    // passed over with a note naming the line; blank lines are passed over silently.
    void linesWithoutACardNumberAreNoted()
    {
        QString sevenDigits = dataLine(1, 0, 1, 2, {{31, 1.5}});
        // Seven characters from index 19 fill columns 20 to 26, so the six columns alone would
        // look like the valid number 123456.
        sevenDigits.replace(19, 7, QStringLiteral("1234567"));
        QString letters = dataLine(1, 0, 1, 2, {{31, 1.5}});
        letters.replace(19, 6, QStringLiteral(" 12a45"));
        writeFile(dataFile(QStringLiteral("data.epl")),
            {QString(), sevenDigits, dataLine(0, 0, 1, 2, {{31, 1.5}}), letters,
                dataLine(123456, 0, 1, 2, {{31, 1.5}})});
        TSISimulator sim;
        QVERIFY(sim.OpenDataFile(false));
        TCardData data;
        QVERIFY(readCard(sim, 6, data));
        QCOMPARE(decode(data, 6, 0, 0).CardNo, 123456);
        const QString reason = QStringLiteral("no card number in columns 20-25 (at most 6 digits)");
        QStringList expected;
        for (int line : {2, 3, 4})
            expected << QStringLiteral("Line %1 of %2 skipped: %3")
                            .arg(QString::number(line), dataFile(QStringLiteral("data.epl")),
                                reason);
        QCOMPARE(sim.TakeNotes(), expected);
        // TakeNotes hands the notes over and clears them, so a second call finds nothing.
        QVERIFY(sim.TakeNotes().isEmpty());
    }

    void dataFiles()
    {
        TSISimulator sim;
        QVERIFY(!sim.OpenDataFile(false));
        QVERIFY(!sim.DataFileOpen());
        // The autosend file holds time, code and card number. The code 031 must be read as decimal
        // 31 despite its leading zero.
        writeFile(dataFile(QStringLiteral("dataauto.txt")),
            {QStringLiteral("123.45 031   4101"), QStringLiteral(" 10.00 200 500000")});
        QVERIFY(sim.OpenDataFile(true));
        QCOMPARE(sim.NextAutosendFrame(), sim.SendAutosendPunch(4101, 31, 123.45));
        QCOMPARE(sim.NextAutosendFrame(), sim.SendAutosendPunch(500000, 200, 10.00));
        QVERIFY(sim.NextAutosendFrame().isEmpty());
        sim.CloseDataFile();
        QVERIFY(!sim.DataFileOpen());
    }

    void card5Bytes()
    {
        TSimulatedCard card;
        card.CardNo = 312345;
        QByteArray image = Card5Template();
        FillCard5Image(image, card, 11, 0);
        // 312345 is series 3 with remainder 12345, which is 3039 hexadecimal; the series byte
        // follows the number.
        QCOMPARE(image.mid(0x04, 3), hex("303903"));
        // No punch was put into this card, and the byte holds 1 rather than 0.
        QCOMPARE(uint8_t(image.at(0x17)), uint8_t(1));
        // Below 200,000 the series byte of the template stays.
        card.CardNo = 65000;
        // A new template is needed, as the old image still holds series 03 from the number above
        // and the filling would leave it there.
        image = Card5Template();
        FillCard5Image(image, card, 11, 0);
        QCOMPARE(image.mid(0x04, 3), hex("FDE801"));
    }

    void times_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("time");
        QTest::addColumn<QByteArray>("card5");
        QTest::addColumn<int>("timeData"); // card 6, from 40
        // The marker is a clock time: 11:00 is 39600 seconds and 359.26 adds 21566, giving 61166,
        // which is EEEE hexadecimal. From 0:00 the same second is reached at 1019.26.
        QTest::newRow("no-time marker at 11:00") << 11 << 0 << 359.26 << hex("EEEE") << 0xEE;
        // Second 61165 is past noon, so 43200 is taken off and 17965 remains, 462D hexadecimal.
        QTest::newRow("a second earlier") << 11 << 0 << 359.25 << hex("462D") << 0x01;
        QTest::newRow("no-time marker at 0:00") << 0 << 0 << 1019.26 << hex("EEEE") << 0xEE;
        QTest::newRow("no time") << 11 << 0 << ECardNoTime << hex("EEEE") << 0xEE;
        QTest::newRow("morning") << 9 << 30 << 5.07 << hex("86CB") << 0x40;
        QTest::newRow("past noon") << 11 << 0 << 90.00 << hex("0708") << 0x01;
        // 23:00 plus 61 minutes is 86460 seconds, 60 more than two half days, hence 003C.
        QTest::newRow("past midnight") << 23 << 0 << 61.00 << hex("003C") << 0x01;
    }
    void times()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(double, time);
        QFETCH(QByteArray, card5);
        QFETCH(int, timeData);
        QByteArray image(8, '\x40');
        PutCard5Time(image, 2, time, hours, minutes);
        QCOMPARE(image.mid(2, 2), card5);
        QCOMPARE(image.at(0), '\x40');
        image = QByteArray(8, '\x40');
        PutCard6Time(image, 2, time, hours, minutes);
        QCOMPARE(image.mid(2, 2), card5);
        // For a card 6 the time data byte lies two before the time, and the byte between them must
        // not change. A card 5 time writes only its own two bytes.
        QCOMPARE(uint8_t(image.at(0)), uint8_t(timeData));
        QCOMPARE(image.at(1), '\x40');
        // Never outside the image.
        QByteArray small(1, '\0');
        // At offset 0 the time data byte would fall at index -2 and the time would run past the
        // single byte.
        PutCard6Time(small, 0, time, hours, minutes);
        QCOMPARE(small.size(), 1);
    }

    void autosend()
    {
        // 00, code, series, number high, low, 00, time high, low, 00, 00, 00; every byte below
        // 20 hexadecimal after a DLE.
        const QByteArray expected = hex("02531000101F1000101010051000101D100110001000100003");
        // Card 4101 is 1005 hexadecimal, and 123.45 is 7425 seconds or 1D01. Each byte between the
        // command 53 and the ETX is small here, so each carries a DLE.
        QCOMPARE(AutosendPunchFrame(4101, 31, 123.45, 0, 0), expected);
        // From 500,000 on the number is split at 65,536: series 7, number A1 20.
        const QByteArray frame = AutosendPunchFrame(500000, 31, 0.00, 10, 0);
        // 500000 is 7 x 65536 + 41248, and 41248 is A120. Neither A1 nor 20 gets a DLE.
        QCOMPARE(frame.mid(2, 8), hex("1000101F1007A120"));
    }

    void insertionFrames()
    {
        TSISimulator sim;
        QCOMPARE(sim.CardInsertionFrame(sctVersion5), hex("02464903"));
        QCOMPARE(sim.CardInsertionFrame(sctVersion67), hex("0266100155AA1000101E854803"));
        // The mixed mode announces a card 6 at first, a card 5 after the card 5 data has gone out,
        // and a card 6 again after block 0 of a card 6.
        QCOMPARE(sim.CardInsertionFrame(sctMix), hex("0266100155AA1000101E854803"));
        QByteArray pending = hex("FF02023103");
        sim.SimulatorStep(pending);
        QCOMPARE(sim.CardInsertionFrame(sctMix), hex("02464903"));
        pending = hex("FF0202611000"
                      "03");
        sim.SimulatorStep(pending);
        QCOMPARE(sim.CardInsertionFrame(sctMix), hex("0266100155AA1000101E854803"));
    }
};

QTEST_APPLESS_MAIN(TestSISimulator)
#include "tst_sisimulator.moc"
