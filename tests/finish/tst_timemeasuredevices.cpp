#include "common/MyMessageDlg.h"
#include "finish/CardLogRereading.h"
#include "finish/ECardRecord.h"
#include "finish/TimeMeasureDevices.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QTime>
#include <QtTest/QTest>

namespace {

// The COMET line "A   10:23:45.67": channel 1 (1), hours 5 (2), minutes 8 (2), seconds 11 (2),
// fraction 14.
TDeviceLayout cometLayout()
{
    TDeviceLayout layout;
    layout.ChannelBegin = 1;
    layout.ChannelLength = 1;
    layout.HoursBegin = 5;
    layout.HoursLength = 2;
    layout.MinutesBegin = 8;
    layout.MinutesLength = 2;
    layout.SecondsBegin = 11;
    layout.SecondsLength = 2;
    layout.SecondsPartBegin = 14;
    return layout;
}

QStringList described(const QList<TDeviceTime> &times)
{
    QStringList list;
    for (const TDeviceTime &t : times)
        list << t.Channel + QLatin1Char('|') + QString::number(t.Time, 'f', 4);
    return list;
}

} // namespace

// The line layouts of finish-time devices, the cutting of their bytes into times, the time files
// beside the event and the rounding of the times-reading window.
class TestTimeMeasureDevices : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup()
    {
        SetDeviceClock({});
        event.close();
    }

    // Keys as the file gives them, defaults where it is silent, and the line end built from the
    // two flags (LF before CR when both are on).
    void layoutFromDefinitionFile()
    {
        const QString name = QDir(SettingsFolder).filePath(QStringLiteral("devices.cfg"));
        WriteFileBytes(name,
            "; a comment line\r\n[COMET]\r\nHoursBegin=5\r\nHoursLength=2\r\nMinutesBegin=8\r\n"
            "SecondsPartMaxLength=3\r\nChannelLength=1\r\nDayTime=1\r\nEndLineLF=0\r\n"
            "[Empty]\r\n[LF only]\r\nEndLineCR=0\r\n");
        const TMyIniFile ini(name);
        QCOMPARE(ini.ReadSections(), (QStringList {"COMET", "Empty", "LF only"}));
        TDeviceLayout layout;
        LoadDeviceLayout(ini, QStringLiteral("COMET"), layout);
        QCOMPARE(layout.HoursBegin, 5);
        QCOMPARE(layout.HoursLength, 2);
        QCOMPARE(layout.MinutesBegin, 8);
        QCOMPARE(layout.MinutesLength, 0);
        QCOMPARE(layout.SecondsLength, 2);
        QCOMPARE(layout.SecondsPartMaxLength, 3);
        QCOMPARE(layout.ChannelLength, 1);
        QVERIFY(layout.DayTime);
        QCOMPARE(layout.LineEnd, QByteArray("\r"));
        LoadDeviceLayout(ini, QStringLiteral("Empty"), layout);
        QCOMPARE(layout.HoursBegin, 0);
        QCOMPARE(layout.SecondsLength, 2);
        QCOMPARE(layout.SecondsPartMaxLength, 2);
        QVERIFY(!layout.DayTime);
        QCOMPARE(layout.LineEnd, QByteArray("\n\r"));
        LoadDeviceLayout(ini, QStringLiteral("LF only"), layout);
        QCOMPARE(layout.LineEnd, QByteArray("\n"));
    }

    void lineFields_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("maxFraction");
        QTest::addColumn<int>("channelLength");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<double>("time");
        QTest::newRow("COMET line") << QByteArray("A   10:23:45.67") << 2 << 1 << "A" << 623.4567;
        // Only two fraction characters whatever the file says.
        QTest::newRow("three fraction digits")
            << QByteArray("A   10:23:45.678") << 3 << 1 << "A" << 623.4567;
        QTest::newRow("non-numeric fields")
            << QByteArray("B   xx:23:4y.67") << 2 << 1 << "B" << 23.0067;
        QTest::newRow("line shorter than the fields")
            << QByteArray("C   10") << 2 << 1 << "C" << 600.0;
        QTest::newRow("channel cut to ten, trimmed")
            << QByteArray("ABCDEFGHIJKLMNOPQRST") << 2 << 20 << "ABCDEFGHIJ" << 0.0;
        QTest::newRow("empty line") << QByteArray() << 2 << 1 << "" << 0.0;
    }
    void lineFields()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, maxFraction);
        QFETCH(int, channelLength);
        QFETCH(QString, channel);
        QFETCH(double, time);
        TDeviceLayout layout = cometLayout();
        layout.SecondsPartMaxLength = uint8_t(maxFraction);
        layout.ChannelLength = uint8_t(channelLength);
        const TDeviceTime t = ParseDeviceLine(line, layout);
        QCOMPARE(t.Channel, channel);
        QCOMPARE(t.Time, time);
        QCOMPARE(t.Text, QString::fromLatin1(line));
    }

    // A device counts up from its zero: a field with a minus is a damaged line, not a time.
    void negativeFieldsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("timesFile");
        QTest::addColumn<bool>("valid");
        QTest::newRow("device line") << QByteArray("A   10:23:45.67") << false << true;
        QTest::newRow("every field negative") << QByteArray("B   -5:-3:-1.-9") << false << false;
        QTest::newRow("minutes negative") << QByteArray("A   10:-3:45.67") << false << false;
        QTest::newRow("fraction negative") << QByteArray("A   10:23:45.-6") << false << false;
        QTest::newRow("times file line") << QByteArray("    12.30,50") << true << true;
        QTest::newRow("times file line negative") << QByteArray("   -12.30,50") << true << false;
        // The file writes minutes.seconds,hundredths: any other line is damaged.
        for (const char *damaged :
            {"device-times-negative-fraction.tdl", "device-times-letters-for-minutes.tdl"})
            QTest::newRow(damaged)
                << ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/") + damaged) << true
                << false;
    }
    void negativeFieldsAreRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, timesFile);
        QFETCH(bool, valid);
        if (timesFile) {
            bool ok = !valid;
            DeviceTimeLineTime(QString::fromLatin1(line), &ok);
            QCOMPARE(ok, valid);
        } else {
            QCOMPARE(ParseDeviceLine(line, cometLayout()).Valid, valid);
        }
    }

    // Bytes come in pieces: a line is taken once its end is complete, every line a piece
    // completes is taken (a burst's last time does not wait), and the rest waits.
    void linesCutAtTheLineEnd_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QStringList>>("taken");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("LF CR, line end split over two chunks")
            << QByteArray("\n\r") << QList<QByteArray> {"A   10:23:45.67\n", "\r"}
            << QList<QStringList> {{}, {"A|623.4567"}} << QByteArray();
        QTest::newRow("LF CR, two lines in one chunk")
            << QByteArray("\n\r")
            << QList<QByteArray> {"A   10:23:45.67\n\rB   10:23:46.01\n\rC   1"}
            << QList<QStringList> {{"A|623.4567", "B|623.4601"}} << QByteArray("C   1");
        QTest::newRow("CR only: the next line begins after the one character")
            << QByteArray("\r") << QList<QByteArray> {"A   10:23:45.67\rB   10:23:46.01\r"}
            << QList<QStringList> {{"A|623.4567", "B|623.4601"}} << QByteArray();
        // A device that ends its lines CR LF is described with LF alone (the CR stays at the end
        // of the text, after the fields); under "LF CR" its lines never end.
        QTest::newRow("CR LF device, LF only")
            << QByteArray("\n") << QList<QByteArray> {"A   10:23:45.67\r\nB   10:23:46.01\r\n"}
            << QList<QStringList> {{"A|623.4567", "B|623.4601"}} << QByteArray();
        QTest::newRow("CR LF device under LF CR")
            << QByteArray("\n\r")
            << QList<QByteArray> {"A   10:23:45.67\r\n", "A   10:23:46.01\r\n"}
            << QList<QStringList> {{}, {}} << QByteArray("A   10:23:45.67\r\nA   10:23:46.01\r\n");
    }
    void linesCutAtTheLineEnd()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QStringList>, taken);
        QFETCH(QByteArray, left);
        TDeviceLineReader reader;
        reader.Layout = cometLayout();
        reader.Layout.LineEnd = lineEnd;
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(described(reader.Feed(chunks.at(i))), taken.at(i));
        QCOMPARE(reader.Pending(), left);
    }

    // Without a line end the layout knows, the received text stays bounded.
    void pendingTextIsBounded()
    {
        TDeviceLineReader reader;
        reader.Layout.LineEnd.clear();
        for (int i = 0; i < 100; ++i)
            QVERIFY(reader.Feed(QByteArray(100, 'x')).isEmpty());
        QCOMPARE(reader.Pending().size(), MaxPendingDeviceText);
        reader.Layout.LineEnd = "\n\r";
        reader.Clear();
        QVERIFY(reader.Feed(QByteArray(5000, 'y')).isEmpty());
        QCOMPARE(reader.Pending().size(), MaxPendingDeviceText);
        QCOMPARE(reader.Feed("\n\r").size(), 1);
        QVERIFY(reader.Pending().isEmpty());
    }

    void rounding_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("tenths");
        QTest::newRow("cut hundredths") << 12.3456 << 0 << 12.345 << "12.34,5";
        QTest::newRow("round hundredths") << 12.3456 << 1 << 12.346 << "12.34,6";
        QTest::newRow("cut tenths") << 12.3456 << 2 << 12.34 << "12.34,0";
        QTest::newRow("round tenths") << 12.3456 << 3 << 12.35 << "12.35,0";
        QTest::newRow("round hundredths, half to even down") << 12.3445 << 1 << 12.344 << "12.34,4";
        QTest::newRow("round hundredths, half to even up") << 12.3455 << 1 << 12.346 << "12.34,6";
        QTest::newRow("hundredths 100 add a second") << 12.3596 << 1 << 12.36 << "12.36,0";
        // The carry goes on into the minutes: never "12.60".
        QTest::newRow("round hundredths into the minutes") << 12.5996 << 1 << 13.0 << "13.00,0";
        QTest::newRow("round tenths into the minutes") << 12.5950 << 3 << 13.0 << "13.00,0";
        QTest::newRow("cut keeps the minute") << 12.5999 << 2 << 12.59 << "12.59,0";
        QTest::newRow("an hour on") << 59.5996 << 1 << 60.0 << "60.00,0";
    }
    void rounding()
    {
        QFETCH(double, time);
        QFETCH(int, rounding);
        QFETCH(double, rounded);
        QFETCH(QString, tenths);
        const TMinSec result = RoundFinishTime(time, rounding);
        QCOMPARE(MinSecToHundredths(result), MinSecToHundredths(rounded));
        QCOMPARE(MinSecToStrPrec(1, result).trimmed(), tenths);
    }

    // The time files lie beside the event; a channel from a device cannot leave that folder.
    void timeFileNames()
    {
        const QString folder = QFileInfo(CurrentEventName).absolutePath();
        QCOMPARE(DeviceTimeFileName(QStringLiteral("A"), true), folder + "/EVENT_A.tdl");
        QCOMPARE(DeviceTimeFileName(QStringLiteral("A"), false), folder + "/EVENT_A.tdc");
        const QString unsafe = DeviceTimeFileName(QStringLiteral("../x\\y\t"), true);
        QCOMPARE(unsafe, folder + "/EVENT_.._x_y_.tdl");
        QCOMPARE(QFileInfo(unsafe).absolutePath(), folder);
    }

    // Times appended to a channel's file are read back one line at a time from the kept offset;
    // a line still being written waits, and the offset survives in the ".tdc" file.
    void timeFileFollowed()
    {
        QCOMPARE(ReadDeviceTimeOffset(QStringLiteral("A")), 0);
        QVERIFY(AppendDeviceTime(QStringLiteral("A"), 623.4567));
        QVERIFY(AppendDeviceTime(QStringLiteral("A"), 5.0701));
        const QString tdl = DeviceTimeFileName(QStringLiteral("A"), true);
        QCOMPARE(ReadFileBytes(tdl), QByteArray(" 623.45,67\r\n   5.07,01\r\n"));

        qint64 offset = 0;
        QString line;
        QVERIFY(ReadDeviceTimeLine(QStringLiteral("A"), offset, line));
        QCOMPARE(line, QStringLiteral(" 623.45,67"));
        QCOMPARE(offset, 12);
        QCOMPARE(DeviceTimeLineTime(line), 623.4567);
        SaveDeviceTimeOffset(QStringLiteral("A"), offset);
        QCOMPARE(ReadDeviceTimeOffset(QStringLiteral("A")), 12);
        QVERIFY(ReadDeviceTimeLine(QStringLiteral("A"), offset, line));
        QCOMPARE(DeviceTimeLineTime(line), 5.0701);
        QCOMPARE(offset, 24);
        QVERIFY(!ReadDeviceTimeLine(QStringLiteral("A"), offset, line));

        WriteFileBytes(tdl, ReadFileBytes(tdl) + "     12.3");
        QVERIFY(!ReadDeviceTimeLine(QStringLiteral("A"), offset, line));
        QCOMPARE(offset, 24);
        WriteFileBytes(tdl, ReadFileBytes(tdl) + "4,56\r\n");
        QVERIFY(ReadDeviceTimeLine(QStringLiteral("A"), offset, line));
        QCOMPARE(DeviceTimeLineTime(line), 12.3456);

        QVERIFY(!ReadDeviceTimeLine(QStringLiteral("B"), offset = 0, line));
        WriteFileBytes(DeviceTimeFileName(QStringLiteral("B"), false), "rubbish\r\n");
        QCOMPARE(ReadDeviceTimeOffset(QStringLiteral("B")), 0);
    }

    // The finish-times file gets the lane's line, which the re-reading of that file takes back.
    void finishTimesFileLine()
    {
        QVERIFY(AppendFinishTimesFile(1, 623.456));
        QVERIFY(AppendFinishTimesFile(1, 13.0));
        const QString name = QFileInfo(CurrentEventName).absolutePath() + QLatin1Char('/')
            + FinishTimesFileName(CurrentEventName, 1);
        QCOMPARE(ReadFileBytes(name), QByteArray("   0   623.45,6\r\n   0    13.00,0\r\n"));
        QCOMPARE(FinishTimesLineTime(QStringLiteral("   0   623.45,6")), 623.456);
    }

    // The definition file is the user's, in the settings folder; an installation's copy seeds it,
    // and without either the user is told where it belongs.
    void definitionFile()
    {
        ScriptedDialogs dialogs;
        const QString saved = ProgramFolder;
        QTemporaryDir program;
        ProgramFolder = program.path();
        const QString user
            = QDir(SettingsFolder).filePath(QStringLiteral("TimeMeasureDevices.cfg"));
        QCOMPARE(DeviceDefinitionFileName(), user);
        QVERIFY(!CheckDeviceDefinitionFile());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Definition file %1 was not found.").arg(user));
        QCOMPARE(dialogs.boxes.at(0).type, mtError);

        WriteFileBytes(program.filePath(QStringLiteral("TimeMeasureDevices.cfg")), "[COMET]\r\n");
        QVERIFY(CheckDeviceDefinitionFile());
        QCOMPARE(ReadFileBytes(user), QByteArray("[COMET]\r\n"));
        QCOMPARE(dialogs.boxes.size(), 1);
        ProgramFolder = saved;
    }

    // The shipped sample reads as the layouts its comments describe.
    void shippedSample()
    {
        const TMyIniFile ini(QStringLiteral(TRELKIN_SHARE_DIR "/TimeMeasureDevices.sample.cfg"));
        QVERIFY(ini.SectionExists(QStringLiteral("COMET")));
        TDeviceLineReader reader;
        LoadDeviceLayout(ini, QStringLiteral("COMET"), reader.Layout);
        QCOMPARE(described(reader.Feed("A   10:23:45.67\n\r")), QStringList {"A|623.4567"});
    }

    // The running time of the stage by the devices' clock: 10:15:30.25 after a 10:00 zero time.
    void raceTime()
    {
        EventSettingsBuf.StageTimes[1][1].Hour = 10;
        EventSettingsBuf.StageTimes[1][1].Minute = 0;
        CurrentStage = 1;
        SetDeviceClock([] { return QTime(10, 15, 30, 250); });
        QCOMPARE(MinSecToHundredths(DeviceRaceTime(true)), MinSecToHundredths(15.3025));
        QCOMPARE(DeviceRaceTime(false), 15.30);
    }
};

QTEST_GUILESS_MAIN(TestTimeMeasureDevices)
#include "tst_timemeasuredevices.moc"
