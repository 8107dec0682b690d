// The developer self-tests run whole on a headless event frame: the decoder tests on their
// stored card images, the formatting cases and the finish-queue run of "TeamGerman" through
// the real finish-queue window, compared with the shipped expected files. A script the test
// writes stands in for the compare program and records what it was given.

#include "app/MainData.h"
#include "common/Development.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "finish/CardLogTailer.h"
#include "finish/CardReadout.h"
#include "finish/ECardRecord.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/FinishQueue.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "reports/ReportSink.h"
#include "selftest/SelfTestCards.h"
#include "selftest/SelfTests.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

namespace {

class HeadlessHost : public TMainData, public TSelfTestHost
{
public:
    QPointer<QWidget> queue;
    bool openQueue = true;
    bool saveFails = false;
    std::function<void()> onNewEvent;
    void ShowCaption() override { }
    bool QuerySaveData() override { return TMainData::QuerySaveData(); }
    bool NewEvent(const QString &name, bool askSave) override
    {
        if (onNewEvent) onNewEvent();
        return TMainData::NewEvent(name, askSave);
    }
    void OpenEvent(const QString &name, bool askSave, bool checkData, bool emergency) override
    {
        TMainData::OpenEvent(name, askSave, checkData, emergency);
    }
    bool SaveEvent(const QString &name, int mode) override
    {
        if (saveFails) throw EInOutError(name, QStringLiteral("No space left on device"));
        return TMainData::SaveEvent(name, mode);
    }
    void ShowFinishQueueWindow() override
    {
        if (openQueue) queue = ::ShowFinishQueueWindow(nullptr);
    }
    void CloseFinishQueueWindow() override
    {
        if (queue) queue->close();
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestSelfTests : public QObject
{
    Q_OBJECT

    EventStore store;
    QTemporaryDir dir;
    HeadlessHost *host = nullptr;
    QString testFolder;
    QString cases;
    QString argsFile;

    // The settings of a run: the test folder, the test cases given and the recording script.
    void useCases(const QString &caseFolder, int stallMs = 60000)
    {
        TSelfTestSettings s;
        s.CardLogStallMs = stallMs;
        s.TestFolder = testFolder;
        s.TestCases = caseFolder;
        s.CompareProgram = dir.filePath(QStringLiteral("compare.sh"));
        SetSelfTestSettings(s);
    }

    // A copy of the shipped test cases that a test may change.
    QString copiedCases()
    {
        const QString from = QStringLiteral(TRELKIN_SHARE_DIR "/Test/TestCases/TeamGerman");
        const QString to = dir.filePath(QStringLiteral("cases/TeamGerman"));
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            QFile::remove(to + QLatin1Char('/') + name);
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
            QFile::setPermissions(
                to + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
        }
        return dir.filePath(QStringLiteral("cases"));
    }

    // The arguments the compare program was started with, once it has written them.
    QStringList compareArguments()
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(argsFile); }, 5000)) return {};
        QTest::qWait(100);
        return QString::fromUtf8(readAll(argsFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QVERIFY(store.open(StoreMode::Tables));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        LanguageIndex = 2;
        MainFormReady = true;
        FinishQueueSettings.Interval = 300;
        host = new HeadlessHost;
        host->DataOpen = true;
        testFolder = dir.filePath(QStringLiteral("work"));
        argsFile = dir.filePath(QStringLiteral("args.txt"));
        QFile::remove(argsFile);
        const QString script = dir.filePath(QStringLiteral("compare.sh"));
        writeAll(
            script, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > ") + argsFile.toUtf8() + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        useCases(QStringLiteral(TRELKIN_SHARE_DIR "/Test/TestCases"));
    }
    void cleanup()
    {
        host->DoneData(false);
        delete host;
        host = nullptr;
        store.close();
        ResetSelfTestSettings();
        ResetSelfTestCardFrames();
        ResetFinishQueueSettings();
        ResetCardLogSettings();
        MainFormReady = false;
        AutoAnswerDialogs = false;
        ProgramFolder.clear();
        QDir(testFolder).removeRecursively();
    }

    // A machine that reads radio controls through the fixed card log runs the tests as any
    // other, and keeps its choice.
    void everyTestPassesAndTheTestEventStaysOpen_data()
    {
        QTest::addColumn<bool>("fixedLog");
        QTest::newRow("card logs") << false;
        QTest::newRow("the radio system's fixed log") << true;
    }
    void everyTestPassesAndTheTestEventStaysOpen()
    {
        QFETCH(bool, fixedLog);
        CardLogSettings.RacomEPL = fixedLog;
        CardLogSettings.RacomEPLFile = dir.filePath(QStringLiteral("radio.txt"));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 0);
        QCOMPARE(SelfTestReports(), QStringList {QStringLiteral("6 tests, 0 failed")});
        QCOMPARE(dialogs.boxes.last().message, QStringLiteral("6 tests, 0 failed"));
        QCOMPARE(CurrentEventName, testFolder + QStringLiteral("/TeamGerman"));
        QVERIFY(!AutoAnswerDialogs && !SelfTestRun);
        QCOMPARE(CardLogSettings.RacomEPL, fixedLog);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(argsFile));
    }

    // Without a folder set the run works in a folder of its own in the temporary folder: it is
    // removed when every test passed, with the event of before open again; a failed run keeps
    // it for the developer and says where it is.
    void aFolderOfItsOwnGoesWhenTheRunPasses_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("passed") << false;
        QTest::newRow("failed") << true;
    }
    void aFolderOfItsOwnGoesWhenTheRunPasses()
    {
        QFETCH(bool, fail);
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.toUtf8());
        const auto restore = qScopeGuard([&] {
            if (savedTemp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTemp);
            QDir(temp).removeRecursively();
        });
        TSelfTestSettings s;
        s.TestCases = QStringLiteral(TRELKIN_SHARE_DIR "/Test/TestCases");
        s.CardLogStallMs = fail ? 300 : 60000;
        SetSelfTestSettings(s);
        host->openQueue = !fail;
        const QString before = CurrentEventName;

        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), fail ? 1 : 0);
        const QStringList made = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!fail) {
            QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char(','))));
            QCOMPARE(CurrentEventName, before);
            QCOMPARE(SelfTestReports(), QStringList {QStringLiteral("6 tests, 0 failed")});
            return;
        }
        QCOMPARE(made.size(), 1);
        const QString kept = temp + QLatin1Char('/') + made.first();
        QVERIFY(QFile::exists(kept + QStringLiteral("/TeamGerman.QVR")));
        QVERIFY(SelfTestReports().contains(
            QStringLiteral("The files of the tests are kept in the folder %1.").arg(kept)));
        QCOMPARE(CurrentEventName, kept + QStringLiteral("/TeamGerman"));
    }

    // A changed byte in a punch of each card image makes its decoder test fail.
    void changedPunchByteFailsItsCard_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("test");
        // Frame byte 6 + n is card byte n; the punches begin at card byte 38 (hex).
        QTest::newRow("SI-Card 9 code") << int(TSelfTestCard::SI9) << 6 + 0x39 << "TestSI9Card";
        QTest::newRow("SI-Card 9 time") << int(TSelfTestCard::SI9) << 6 + 0x3B << "TestSI9Card";
        QTest::newRow("tCard 2") << int(TSelfTestCard::TCard2) << 6 + 0x38 << "TestTCard2Controls";
        QTest::newRow("tCard 5") << int(TSelfTestCard::TCard5) << 6 + 0x48 << "TestTCard5Controls";
        QTest::newRow("tCard 25") << int(TSelfTestCard::TCard25) << 6 + 0x38
                                  << "TestTCard25Controls";
    }
    void changedPunchByteFailsItsCard()
    {
        QFETCH(int, card);
        QFETCH(int, byte);
        QFETCH(QString, test);
        QByteArray frame = SelfTestCardFrame(TSelfTestCard(card));
        QCOMPARE(frame.size(), SelfTestFrameBytes);
        frame[byte] = char(frame.at(byte) + 1);
        SetSelfTestCardFrame(TSelfTestCard(card), frame);
        // A folder the harness must refuse keeps the finish-queue test short.
        QDir().mkpath(testFolder);
        writeAll(testFolder + QStringLiteral("/keep.txt"), "mine");

        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 2);
        const QStringList reports = SelfTestReports();
        QCOMPARE(reports.first(), QStringLiteral("Error in ") + test);
        QVERIFY(reports.contains(QStringLiteral("Test TeamGerman failed")));
        QCOMPARE(reports.last(), QStringLiteral("6 tests, 2 failed"));
        QCOMPARE(dialogs.boxes.last().type, mtWarning);
    }

    // The stored images are whole station replies: their CRC holds.
    void cardImagesAreWholeReplies()
    {
        for (TSelfTestCard card : {TSelfTestCard::SI9, TSelfTestCard::TCard2, TSelfTestCard::TCard5,
                 TSelfTestCard::TCard25, TSelfTestCard::TCard25Block1}) {
            const QByteArray frame = SelfTestCardFrame(card);
            QCOMPARE(frame.size(), SelfTestFrameBytes);
            QVERIFY(ExtendedBlockCrcOK(frame.mid(1), 8));
        }
    }

    void aFolderWithoutTheMarkerIsNeverEmptied()
    {
        QDir().mkpath(testFolder);
        writeAll(testFolder + QStringLiteral("/keep.txt"), "mine");
        const QString before = CurrentEventName;
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 1);
        QCOMPARE(readAll(testFolder + QStringLiteral("/keep.txt")), QByteArray("mine"));
        QCOMPARE(QDir(testFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("keep.txt")});
        QVERIFY(SelfTestReports().at(0).contains(testFolder));
        // The user's event was not closed for a test that could not start.
        QCOMPARE(CurrentEventName, before);
    }

    void answeringNoRunsNothing_data()
    {
        QTest::addColumn<QList<TModalResult>>("answers");
        QTest::newRow("not started") << QList<TModalResult> {mrNo};
        QTest::newRow("save question cancelled") << QList<TModalResult> {mrYes, mrCancel};
    }
    void answeringNoRunsNothing()
    {
        QFETCH(QList<TModalResult>, answers);
        DataChanged = true;
        const QString before = CurrentEventName;
        ScriptedDialogs dialogs;
        dialogs.answers = answers;
        QCOMPARE(RunSelfTests(*host), -1);
        QCOMPARE(dialogs.boxes.size(), answers.size());
        QVERIFY(!QFile::exists(testFolder));
        QCOMPARE(CurrentEventName, before);
        DataChanged = false;
    }

    // The test event cannot be saved: the run reports it and leaves the self-test mode.
    void aFailureWhileMakingTheTestEventIsReported()
    {
        host->saveFails = true;
        const QString reportFile = ReportFileName();
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 1);
        const QStringList reports = SelfTestReports();
        QCOMPARE(reports.size(), 3);
        QVERIFY2(reports.at(0).startsWith(QStringLiteral("Error in TeamGerman: "))
                && reports.at(0).contains(QStringLiteral("No space left on device")),
            qPrintable(reports.at(0)));
        QCOMPARE(reports.at(1), QStringLiteral("Test TeamGerman failed"));
        QVERIFY(!AutoAnswerDialogs && !SelfTestRun);
        QCOMPARE(ReportFileName(), reportFile);
    }

    // Nothing reads the card log: the run gives the wait up instead of hanging.
    void aCardLogReadNoFurtherFailsTheQueueTest()
    {
        host->openQueue = false;
        useCases(QStringLiteral(TRELKIN_SHARE_DIR "/Test/TestCases"), 300);
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 1);
        QCOMPARE(SelfTestReports(),
            QStringList({QStringLiteral("The card log is not being read."),
                QStringLiteral("Test TeamGerman failed"), QStringLiteral("6 tests, 1 failed")}));
    }

    // Tickets the user's finish left in the buffer are neither printed with the test's nor lost,
    // and the test leaves none of its own, however the run ends. Tickets a run that never ended
    // left aside come back; they never take the place of tickets waiting in the buffer.
    void theUserTicketBufferIsKept_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("aside");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QByteArray>("bufferAfter");
        QTest::addColumn<QByteArray>("asideAfter");
        const QByteArray waiting("7\r\n9\r\n");
        const QByteArray earlier("3\r\n");
        QTest::newRow("waiting tickets, all pass")
            << waiting << QByteArray() << QString() << 0 << waiting << QByteArray();
        QTest::newRow("waiting tickets, card files differ")
            << waiting << QByteArray() << "card" << 1 << waiting << QByteArray();
        QTest::newRow("waiting tickets, test event not made")
            << waiting << QByteArray() << "save" << 1 << waiting << QByteArray();
        QTest::newRow("no buffer")
            << QByteArray() << QByteArray() << QString() << 0 << QByteArray() << QByteArray();
        QTest::newRow("left aside by a run that never ended")
            << QByteArray() << earlier << QString() << 0 << earlier << QByteArray();
        QTest::newRow("waiting tickets and tickets left aside")
            << waiting << earlier << QString() << 1 << waiting << earlier;
    }
    void theUserTicketBufferIsKept()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, aside);
        QFETCH(QString, fault);
        QFETCH(int, failed);
        QFETCH(QByteArray, bufferAfter);
        QFETCH(QByteArray, asideAfter);
        const QString file = TicketBufferFileName();
        const QString asideFile = file + QStringLiteral(".selftest");
        if (!buffer.isEmpty()) writeAll(file, buffer);
        if (!aside.isEmpty()) writeAll(asideFile, aside);
        TicketBufferCount = CountTicketBuffer();
        if (fault == QLatin1String("card")) {
            const QString card = copiedCases() + QStringLiteral("/TeamGerman/TeamGerman.card");
            QByteArray bytes = readAll(card);
            QVERIFY(bytes.size() > 10);
            bytes[5] = bytes.at(5) == 'x' ? 'y' : 'x';
            writeAll(card, bytes);
            useCases(dir.filePath(QStringLiteral("cases")));
        }
        host->saveFails = fault == QLatin1String("save");
        // While the test runs, the user's tickets wait on disk, not in memory alone.
        QByteArray asideDuringTheRun;
        host->onNewEvent = [&] {
            if (asideDuringTheRun.isEmpty()) asideDuringTheRun = readAll(asideFile);
        };

        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), failed);
        QCOMPARE(QFile::exists(file), !bufferAfter.isEmpty());
        QCOMPARE(readAll(file), bufferAfter);
        QCOMPARE(QFile::exists(asideFile), !asideAfter.isEmpty());
        QCOMPARE(readAll(asideFile), asideAfter);
        QCOMPARE(TicketBufferCount, CountTicketBuffer());
        if (asideAfter.isEmpty()) {
            QCOMPARE(asideDuringTheRun, aside.isEmpty() ? buffer : aside);
        } else {
            QVERIFY2(SelfTestReports().join(QLatin1Char('\n')).contains(asideFile),
                qPrintable(SelfTestReports().join(QLatin1Char('\n'))));
        }
        // The compare program has written its arguments before the next test clears them.
        if (fault == QLatin1String("card")) QVERIFY(!compareArguments().isEmpty());
    }

    // The report or the card file differs from the expected one: the compare program gets the
    // two files, and the card files are compared only after equal reports.
    void differencesStartTheCompareProgram_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("compared");
        QTest::newRow("report one byte longer")
            << "report+"
            << "Files %1/results.txt and %2/TeamGerman_ExpResult1.txt have different sizes"
            << "results.txt";
        // Files of equal size are named too: without a compare program the user learns
        // nothing else.
        QTest::newRow("report byte changed")
            << "report~"
            << "Files %1/results.txt and %2/TeamGerman_ExpResult1.txt differ"
            << "results.txt";
        QTest::newRow("card files differ")
            << "card~"
            << "Files %1/TeamGerman.card and %2/TeamGerman.card differ"
            << "TeamGerman.card";
    }
    void differencesStartTheCompareProgram()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, compared);
        const QString caseFolder = copiedCases() + QStringLiteral("/TeamGerman");
        const QString expected = caseFolder
            + (change.startsWith(QLatin1String("report"))
                    ? QStringLiteral("/TeamGerman_ExpResult1.txt")
                    : QStringLiteral("/TeamGerman.card"));
        QByteArray bytes = readAll(expected);
        QVERIFY(bytes.size() > 10);
        if (change.endsWith(QLatin1Char('+')))
            bytes.append('x');
        else
            bytes[5] = bytes.at(5) == 'x' ? 'y' : 'x';
        writeAll(expected, bytes);
        useCases(dir.filePath(QStringLiteral("cases")));

        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        QCOMPARE(RunSelfTests(*host), 1);
        QStringList wanted;
        if (!message.isEmpty()) wanted << message.arg(testFolder, caseFolder);
        wanted << QStringLiteral("Test TeamGerman failed") << QStringLiteral("6 tests, 1 failed");
        QCOMPARE(SelfTestReports(), wanted);
        const QString name = compared == QLatin1String("results.txt")
            ? QStringLiteral("/TeamGerman_ExpResult1.txt")
            : QStringLiteral("/TeamGerman.card");
        QCOMPARE(compareArguments(),
            QStringList({testFolder + QLatin1Char('/') + compared, caseFolder + name}));
    }
};

QTEST_MAIN(TestSelfTests)
#include "tst_selftests.moc"
