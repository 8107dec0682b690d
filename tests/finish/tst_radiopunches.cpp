#include "common/ProgramIni.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/ECardRecord.h"
#include "finish/RadioPunches.h"
#include "finish/SIDefs.h"
#include "finish/SISimulator.h"
#include "finish/SplitSender.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

namespace {

constexpr int32_t Card = 12345;

QString timeText(const TPackedTime &t)
{
    return t == NoTime ? QStringLiteral("-") : QString::number(PackedToMinSec(t), 'f', 2);
}

// "abs/split" of positions 1..3, "none" where there is no split.
QStringList splitsOf(int32_t runId)
{
    QStringList splits;
    for (int q = 1; q <= 3; ++q) {
        if (!FindSplit(CurrentStage, runId, q))
            splits.append(QStringLiteral("none"));
        else
            splits.append(
                timeText(SplitBuf.AbsTime) + QLatin1Char('/') + timeText(SplitBuf.SplitTime));
    }
    return splits;
}

// A firmware-5 record of the card at the control, its CRC right unless `spoil`.
QByteArray firmware5Record(int code, int32_t card, int32_t seconds, bool spoil = false)
{
    QByteArray r = QByteArray::fromHex("02D30D");
    r += char(code >> 8);
    r += char(code);
    r += char(0);
    r += char(card >> 16);
    r += char(card >> 8);
    r += char(card);
    r += char(seconds >= 43200 ? 1 : 0);
    const int s = seconds % 43200;
    r += char(s >> 8);
    r += char(s);
    r += QByteArray(4, '\0');
    uint16_t crc = SICrc(r, 2, 15);
    if (spoil) crc ^= 1;
    r += char(crc >> 8);
    r += char(crc);
    r += char(3);
    return r;
}

// A firmware-2 record; the sum is the low byte of the five data bytes.
QByteArray firmware2Record(int code, int32_t card, int32_t seconds, int sumDelta = 0)
{
    QByteArray r = QByteArray::fromHex("0253");
    QByteArray data;
    for (int v : {code, card >> 8, card, seconds >> 8, seconds})
        data += char(v);
    int sum = 0;
    for (char c : data)
        sum += uint8_t(c);
    r += data;
    r += char(sum + sumDelta);
    r += char(3);
    return r;
}

struct Sent
{
    int32_t run;
    int order;
    int code;
};

} // namespace

// Radio records decoded, stored as splits and relayed; the radio system's file read line by line.
class TestRadioPunches : public QObject
{
    Q_OBJECT

    EventStore event;
    int32_t runId = 0;
    int32_t noStartRun = 0;
    QList<Sent> sent;

    // A follower without a stored offset, on a radio file in the event's folder made empty.
    bool followNewFile(TRadioFilePoll &poll, QFile &file)
    {
        poll.FileName = event.dataFolder() + QStringLiteral("/racom.txt");
        poll.OffsetFile = RadioOffsetFileName();
        QFile::remove(poll.OffsetFile);
        poll.LoadOffset();
        file.setFileName(poll.FileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        EventSettingsBuf.StageTimes[1][1].Hour = 10;
        EventSettingsBuf.StageTimes[1][1].Minute = 0;
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("A");
        int pos = 0;
        for (int code : {31, 32, 33})
            InsertCourseControl(course, code, pos++, false, 1);
        CourseBuf = course;
        QVERIFY(AppendCurrentRecord(rkCourse));
        const int courseId = GetBufferId(rkCourse);
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("H21");
        ClassBuf.Course[1] = int16_t(courseId);
        QVERIFY(AppendCurrentRecord(rkClass));
        const int classId = GetBufferId(rkClass);
        const auto addRunner = [&](int32_t card, TPackedTime start) {
            const int person = EventStore::addPerson(QStringLiteral("Runner %1").arg(card));
            return EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
                r.ChipNo = card;
                r.ChipUse = 0;
                r.StartTime = start;
            });
        };
        runId = addRunner(Card, MinSecToPacked(5.00));
        noStartRun = addRunner(777, NoTime);
        sent.clear();
        SetSplitSender([this](int32_t run, int order, int code) {
            sent.append({run, order, code});
        });
    }
    void cleanup()
    {
        SetSplitSender({});
        event.close();
    }

    // The running time goes to AbsTime; the leg time only when the previous split is known.
    void storesRunningAndLegTimes()
    {
        QVERIFY(StoreRadioPunch(Card, 32, 25.30));
        QCOMPARE(splitsOf(runId), (QStringList {"none", "20.30/-", "none"}));
        QVERIFY(StoreRadioPunch(Card, 31, 15.10));
        QVERIFY(StoreRadioPunch(Card, 33, 31.00));
        QCOMPARE(splitsOf(runId), (QStringList {"10.10/10.10", "20.30/-", "26.00/5.30"}));
        // A second punch of the same control rewrites its split.
        QVERIFY(StoreRadioPunch(Card, 32, 25.40));
        QCOMPARE(splitsOf(runId).at(1), QStringLiteral("20.40/10.30"));
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.at(0).run, runId);
        QCOMPARE(sent.at(0).order, 2);
        QCOMPARE(sent.at(0).code, 32);
    }

    void dropsPunchesItCannotPlace_data()
    {
        QTest::addColumn<int32_t>("card");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("time");
        QTest::newRow("card without a run") << int32_t(999) << 31 << 15.0;
        QTest::newRow("code not on the course") << Card << 45 << 15.0;
        QTest::newRow("before the start") << Card << 31 << 4.0;
        QTest::newRow("no time") << Card << 31 << 32000.0;
    }
    void dropsPunchesItCannotPlace()
    {
        QFETCH(int32_t, card);
        QFETCH(int, code);
        QFETCH(double, time);
        QVERIFY(!StoreRadioPunch(card, code, time));
        QCOMPARE(splitsOf(runId), (QStringList {"none", "none", "none"}));
        QVERIFY(sent.isEmpty());
    }

    // Without a start time there is no running time to store (rather than one from 32000).
    void runWithoutStartStoresNothing()
    {
        QVERIFY(!StoreRadioPunch(777, 31, 15.0));
        QCOMPARE(splitsOf(noStartRun), (QStringList {"none", "none", "none"}));
        QVERIFY(sent.isEmpty());
    }

    void decodesRecords_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("splits");
        const int32_t at1025 = 10 * 3600 + 25 * 60 + 30;
        const QStringList stored {"none", "20.30/-", "none"};
        const QStringList none {"none", "none", "none"};
        QTest::newRow("firmware 2")
            << 1 << firmware2Record(32, Card, at1025) << 2 << " 32    12345  25.30 0" << stored;
        QTest::newRow("firmware 2 wrong sum") << 1 << firmware2Record(32, Card, at1025, 1) << 2
                                              << "CS Error  32    12345  25.30" << none;
        // The simulator's frame escapes every byte below 20: code 31 goes as DLE 1F.
        QTest::newRow("firmware 4, escaped code")
            << 2 << AutosendPunchFrame(Card, 31, 15.10, 10, 0) << 4 << " 31    12345  15.10 0"
            << QStringList {"10.10/10.10", "none", "none"};
        QTest::newRow("automatic, not 02 D3: firmware 4")
            << 0 << AutosendPunchFrame(Card, 32, 25.30, 10, 0) << 4 << " 32    12345  25.30 0"
            << stored;
        QTest::newRow("automatic, 02 D3: firmware 5")
            << 0 << firmware5Record(32, Card, at1025) << 5 << " 32    12345  25.30 0" << stored;
        QTest::newRow("firmware 5 bad CRC") << 3 << firmware5Record(32, Card, at1025, true) << 5
                                            << "CS Error  32    12345  25.30" << none;
        QByteArray errorRecord = firmware2Record(32, Card, 0xFE00);
        QTest::newRow("error record")
            << 1 << errorRecord << 2 << "Err  32    12345 483.44 0" << none;
        QTest::newRow("500 minutes after zero")
            << 3 << firmware5Record(32, Card, 18 * 3600 + 20 * 60 + 10) << 5
            << " 32    12345 500.10 0" << none;
    }
    void decodesRecords()
    {
        QFETCH(int, setting);
        QFETCH(QByteArray, bytes);
        QFETCH(int, firmware);
        QFETCH(QString, line);
        QFETCH(QStringList, splits);
        TRadioFramer framer;
        framer.Setting = setting;
        // Split in two so that a record may arrive over two receive events.
        QList<TRadioFrame> frames = framer.Feed(bytes.left(3));
        frames += framer.Feed(bytes.mid(3));
        QCOMPARE(framer.Firmware, firmware);
        QCOMPARE(frames.size(), 1);
        QVERIFY(!frames.at(0).Overflow);
        QCOMPARE(HandleRadioRecord(DecodeRadioRecord(framer.Firmware, frames.at(0).Bytes)), line);
        QCOMPARE(splitsOf(runId), splits);
    }

    // The received bytes are emptied every 20, and a station may send noise before its first
    // record: automatic mode decides at each record start, never once for the session.
    void automaticModeDecidesAtEachRecord()
    {
        TRadioFramer framer;
        const QByteArray record = firmware5Record(32, Card, 37530);
        QCOMPARE(record.toHex(' '),
            QByteArray("02 d3 0d 00 20 00 00 30 39 00 92 9a 00 00 00 00 4f 20 03"));
        const QByteArray stream = QByteArray(1, '\0') + record + record + record;
        QStringList lines;
        for (const QByteArray &chunk :
            {stream.left(1), stream.mid(1, 19), stream.mid(20, 3), stream.mid(23)}) {
            for (const TRadioFrame &frame : framer.Feed(chunk)) {
                QCOMPARE(frame.Firmware, 5);
                lines.append(HandleRadioRecord(DecodeRadioRecord(frame.Firmware, frame.Bytes)));
            }
        }
        QCOMPARE(framer.Firmware, 5);
        QCOMPARE(lines, QStringList(3, QStringLiteral(" 32    12345  25.30 0")));
        QCOMPARE(splitsOf(runId), (QStringList {"none", "20.30/-", "none"}));

        // A station of the older layout on the same port is taken as such from its first record.
        const QList<TRadioFrame> older = framer.Feed(AutosendPunchFrame(Card, 31, 15.10, 10, 0));
        QCOMPARE(older.size(), 1);
        QCOMPARE(older.at(0).Firmware, 4);
        QCOMPARE(HandleRadioRecord(DecodeRadioRecord(older.at(0).Firmware, older.at(0).Bytes)),
            QStringLiteral(" 31    12345  15.10 0"));
    }

    void overflowingRecordIsDropped()
    {
        TRadioFramer framer;
        framer.Setting = 2;
        const QList<TRadioFrame> frames = framer.Feed(QByteArray(1, '\x02') + QByteArray(45, 'x'));
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames.at(0).Overflow);
    }

    // A damaged radio-system line must not become a punch at midnight or of card or control 0.
    void radioFileLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("splits");
        const QStringList none {"none", "none", "none"};
        QTest::newRow("clock") << "   12345   33 10:25:30"
                               << "33 12345 10:25:30" << QStringList {"none", "none", "20.30/-"};
        QTest::newRow("letters for a time") << "   12345   33 ab:cd:ef"
                                            << "Err 33 12345 ab:cd:ef" << none;
        QTest::newRow("no time") << "   12345   33"
                                 << "Err 33 12345 " << none;
        QTest::newRow("beyond a clock") << "   12345   33 99:99:99"
                                        << "Err 33 12345 99:99:99" << none;
        QTest::newRow("hour 24") << "   12345   33 24:00:00"
                                 << "Err 33 12345 24:00:00" << none;
        QTest::newRow("no card") << "    abcd   33 10:25:30"
                                 << "Err 33 abcd 10:25:30" << none;
        QTest::newRow("code 0") << "   12345    0 10:25:30"
                                << "Err 0 12345 10:25:30" << none;
        // A number cut short at a NUL would be another card's punch.
        const QString nulInCard = QString::fromLatin1(
            ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/radio-nul-in-card.txt")));
        QTest::newRow("NUL inside the card")
            << nulInCard << "Err 33 " + nulInCard.mid(1, 7) + " 10:25:30" << none;
        // Zero time 10:00: the port refuses these punches, and so does the file.
        QTest::newRow("a second before the zero time") << "   12345   33 09:59:59"
                                                       << "Err 33 12345 09:59:59" << none;
        QTest::newRow("hours before the zero time") << "   12345   33 06:00:00"
                                                    << "Err 33 12345 06:00:00" << none;
        QTest::newRow("500 minutes after") << "   12345   33 18:20:00"
                                           << "Err 33 12345 18:20:00" << none;
        QTest::newRow("just under 500 minutes")
            << "   12345   33 18:19:59"
            << "33 12345 18:19:59" << QStringList {"none", "none", "494.59/-"};
        QTest::newRow("afternoon")
            << "   12345   33 14:59:00"
            << "33 12345 14:59:00" << QStringList {"none", "none", "294.00/-"};
    }
    void radioFileLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, listed);
        QFETCH(QStringList, splits);
        QCOMPARE(HandleRadioFileLine(line), listed);
        QCOMPARE(splitsOf(runId), splits);
    }

    // Three lines added between ticks go one a tick; the offset file then holds the size. A
    // line still without its end waits for the next tick.
    void readsTheRadioSystemFileLineByLine()
    {
        const QString name = event.dataFolder() + QStringLiteral("/racom.txt");
        TRadioFilePoll poll;
        poll.FileName = name;
        poll.OffsetFile = RadioOffsetFileName();
        QVERIFY(poll.OffsetFile.endsWith(QStringLiteral(".ESC"), Qt::CaseInsensitive));
        CardLogSettings.RacomEPL = true;
        QVERIFY(RadioOffsetFileName().endsWith(QStringLiteral(".RSC"), Qt::CaseInsensitive));
        CardLogSettings.RacomEPL = false;
        QFile::remove(poll.OffsetFile);
        poll.LoadOffset();
        bool missing = false;
        QVERIFY(poll.Tick(&missing).isEmpty());
        QVERIFY(missing);

        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "   12345   31 10:15:10\r\n   12345   32 10:25:30\r\n   12345   33 10:31:00\r\n");
        file.flush();
        QStringList lines;
        for (int tick = 0; tick < 4; ++tick) {
            const QString line = poll.Tick(&missing);
            if (!line.isEmpty()) lines.append(HandleRadioFileLine(line));
        }
        QCOMPARE(
            lines, (QStringList {"31 12345 10:15:10", "32 12345 10:25:30", "33 12345 10:31:00"}));
        QCOMPARE(poll.Offset, file.size());
        QFile offsetFile(poll.OffsetFile);
        QVERIFY(offsetFile.open(QIODevice::ReadOnly));
        QCOMPARE(offsetFile.readAll().toLongLong(), file.size());
        QCOMPARE(splitsOf(runId), (QStringList {"10.10/10.10", "20.30/10.20", "26.00/5.30"}));

        file.write("   12345   31 10:1");
        file.flush();
        const qint64 before = poll.Offset;
        QVERIFY(poll.Tick().isEmpty());
        QCOMPARE(poll.Offset, before);
        file.write("6:00\n");
        file.flush();
        QCOMPARE(poll.Tick(), QStringLiteral("   12345   31 10:16:00"));

        // A window opened later goes on from the saved offset.
        TRadioFilePoll again;
        again.OffsetFile = poll.OffsetFile;
        again.LoadOffset();
        QCOMPARE(again.Offset, file.size());
    }

    // The last line is taken once the file has not grown for a tick, whatever its line ends,
    // and an LF written after a CR that ended the file closes that line, not a new one.
    void lastLineTakenOnceTheFileStopsGrowing_data()
    {
        QTest::addColumn<QByteArray>("eol");
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("CR alone") << QByteArray("\r") << QByteArray("\r");
        QTest::newRow("LF, last without end") << QByteArray("\n") << QByteArray();
        QTest::newRow("CR LF, last without end") << QByteArray("\r\n") << QByteArray();
        QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("\r\n");
    }
    void lastLineTakenOnceTheFileStopsGrowing()
    {
        QFETCH(QByteArray, eol);
        QFETCH(QByteArray, last);
        TRadioFilePoll poll;
        QFile file;
        QVERIFY(followNewFile(poll, file));
        file.write("   12345   31 10:15:10" + eol + "   12345   32 10:25:30" + eol
            + "   12345   33 10:31:00" + last);
        file.flush();
        QStringList lines;
        for (int tick = 0; tick < 5; ++tick) {
            const QString line = poll.Tick();
            if (!line.isEmpty()) lines.append(HandleRadioFileLine(line));
        }
        QCOMPARE(
            lines, (QStringList {"31 12345 10:15:10", "32 12345 10:25:30", "33 12345 10:31:00"}));
        QCOMPARE(splitsOf(runId), (QStringList {"10.10/10.10", "20.30/10.20", "26.00/5.30"}));

        // The writer goes on after a pause: the next line comes whole and alone.
        const QByteArray endOfLast = last.isEmpty() ? eol : last == "\r" ? "\n" : QByteArray();
        file.write(endOfLast + "   12345   31 10:16:00\n");
        file.flush();
        lines.clear();
        for (int tick = 0; tick < 3; ++tick) {
            const QString line = poll.Tick();
            if (!line.isEmpty()) lines.append(line);
        }
        QCOMPARE(lines, QStringList {"   12345   31 10:16:00"});
        QCOMPARE(poll.Offset, file.size());
    }

    // A long line still being written, a few bytes a tick: each tick reads on from where the
    // last one stopped. A line end slipped into the bytes already looked at shows it: a tick
    // that read the file again from the start would end the line there.
    void aTickReadsOnlyTheBytesAdded()
    {
        TRadioFilePoll poll;
        QFile file;
        QVERIFY(followNewFile(poll, file));
        file.write(QByteArray(4 << 20, 'x'));
        file.flush();
        QVERIFY(poll.Tick().isEmpty());
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(file.seek(100 + tick));
            file.putChar('\n');
            QVERIFY(file.seek(file.size()));
            file.write("yyyy");
            file.flush();
            QVERIFY(poll.Tick().isEmpty());
            QCOMPARE(poll.Offset, 0);
        }

        // A line end among the added bytes ends the line, which holds everything before it.
        file.write("zz\n   12345   31 10:16:00\n");
        file.flush();
        const qint64 lineEnd = (4 << 20) + 3 * 4 + 2;
        const QString line = poll.Tick();
        QCOMPARE(line.size(), lineEnd);
        QVERIFY(line.endsWith(QStringLiteral("xyyyyyyyyyyyyzz")));
        QCOMPARE(line.count(QLatin1Char('\n')), 3);
        QCOMPARE(poll.Offset, lineEnd + 1);
        QCOMPARE(poll.Tick(), QStringLiteral("   12345   31 10:16:00"));
    }
};

QTEST_GUILESS_MAIN(TestRadioPunches)
#include "tst_radiopunches.moc"
