/*
 * Calls the waiting, printer, bitmap, file, text, sound, shell and drawing helpers of SubWin.h and
 * compares what they return or leave on disk with literal values. Printer, sound and program start
 * are reached through replaceable hooks, so a test installs a lambda or a recorder, calls the
 * helper and inspects what arrived. These hooks are shared by the whole process and have to be
 * taken out again, which cleanup() and the recorder's destructor do. A function ending in _data
 * fills a table, and Qt Test runs the test of the same name once for each row. Files are written
 * only below temporary directories.
 */
#include "common/SubWin.h"
#include "platform/InOutError.h"
#include "support/RunLogCapture.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

namespace {

// Records what would have been played instead of playing it.
class RecordingPlayer : public TSoundPlayer
{
public:
    // The object is the active player from here until its destructor runs. A test therefore needs
    // only a local variable, and a failed check, which returns early, still unregisters it.
    RecordingPlayer() { SetSoundPlayer(this); }
    ~RecordingPlayer() override { SetSoundPlayer(nullptr); }
    // A copy would not be the registered player, yet its destructor would unregister the original.
    RecordingPlayer(const RecordingPlayer &) = delete;
    RecordingPlayer &operator=(const RecordingPlayer &) = delete;

    QStringList played; // file name + " wait" or " async"
    void Play(const QString &file, bool wait) override
    {
        // The folder is dropped because it lies in a temporary directory whose name changes with
        // each run.
        played.append(QFileInfo(file).fileName()
            + (wait ? QStringLiteral(" wait") : QStringLiteral(" async")));
    }
};

// TRELKIN_FIXTURES has to be a macro for a string literal, since it is joined to the next literal
// at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/bitmaps/") + name;
}

// Reduces paths to file names but keeps their order, so a comparison with the result also checks
// the order.
QStringList names(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out.append(QFileInfo(p).fileName());
    return out;
}

} // namespace

class TestSubWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even a failed one. Handlers
    // may hold references to locals of the finished test, such as the list in
    // shellCallsNeverGoThroughAShell(), and must not stay installed.
    void cleanup()
    {
        SetPrinterPageSource(nullptr);
        SetShellHandler(nullptr);
    }

    void waitZeroReturnsAtOnce()
    {
        bool fired = false;
        // A zero timer fires on the first pass through the event loop, so it reveals whether a
        // wait processed any events.
        QTimer::singleShot(0, this, [&] { fired = true; });
        WaitSeconds(0);
        WaitSeconds(-1);
        // Nothing was waited for, so nothing ran.
        QVERIFY(!fired);
        // Proves that the timer was armed all along; without this step the check above could pass
        // for a timer that never works.
        QCoreApplication::processEvents();
        QVERIFY(fired);
    }

    void waitKeepsEventsRunning()
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        WaitSeconds(0.25);
        // Only the lower limit is checked, because a busy machine may return late but the wait
        // must not end early.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        // About 25 ticks of 10 ms fit into 250 ms. Three are enough to show that the event loop
        // ran, and leave room for a slow machine.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    void waitInsideAWait()
    {
        // A handler that waits itself while the outer wait runs.
        bool innerDone = false;
        QTimer::singleShot(20, this, [&] {
            // The inner wait starts about 20 ms in and lasts 50 ms, so it ends near 70 ms, inside
            // the outer 100 ms.
            WaitSeconds(0.05);
            innerDone = true;
        });
        WaitSeconds(0.1);
        QVERIFY(innerDone);
    }

    // The expected size is dots / dpi * 25.4 for each axis: 4800 / 600 is 8 inches or 203.2 mm,
    // and 6600 / 600 is 11 inches or 279.4 mm.
    void printerPage_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<double>("widthMM");
        QTest::addColumn<double>("heightMM");
        // A page of zeros still yields a usable size: 203.2 x 304.8 mm equals 2400 x 3600 dots at
        // 300 dpi.
        QTest::newRow("nothing reported") << 0 << 0 << 0 << 0 << 203.2 << 304.8;
        QTest::newRow("600 dpi A4 area") << 4800 << 6600 << 600 << 600 << 203.2 << 279.4;
        // Catches the use of one resolution for both axes: 3600 / 600 is 6 inches or 152.4 mm,
        // where 300 dpi would give 304.8.
        QTest::newRow("axes differ") << 2400 << 3600 << 300 << 600 << 203.2 << 152.4;
        // The replacement by 300 dpi works per axis. The width becomes 1200 / 300 * 25.4 = 101.6,
        // while the height keeps its own 150 dpi and becomes 304.8.
        QTest::newRow("negative resolution") << 1200 << 1800 << -1 << 150 << 101.6 << 304.8;
    }
    void printerPage()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(double, widthMM);
        QFETCH(double, heightMM);
        // Captured by value, because the source stays installed until cleanup(), when the locals
        // of this function are gone.
        SetPrinterPageSource([=] { return TPrinterPage {pageWidth, pageHeight, dpiX, dpiY}; });
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        // Both sides are doubles and the helper's result comes from a division, so a tiny
        // tolerance replaces exact equality.
        QVERIFY2(qAbs(width - widthMM) < 1e-9, qPrintable(QString::number(width)));
        QVERIFY2(qAbs(height - heightMM) < 1e-9, qPrintable(QString::number(height)));
    }

    // A driver that reports 0 dpi: the page is computed at 300 dpi and the log shows both.
    void printerZeroDpiIsLogged()
    {
        RunLogCapture log;
        log.start(2);
        SetPrinterPageSource([] { return TPrinterPage {2400, 3600, 0, 0}; });
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        log.stop();
        QStringList tails;
        // Each line is cut at the function name, so whatever the log puts in front does not
        // matter. The search text also matches GetpPrinterSizeMM, and lines from other sources are
        // left out.
        for (const QString &line : log.lines()) {
            const qsizetype at = line.indexOf(QLatin1String("GetpPrinterSize"));
            if (at >= 0) tails.append(line.mid(at));
        }
        // Compares order and number of lines as well: first the reported 0.00 for both axes, then
        // the 300.00 used instead, then the size in millimetres.
        QCOMPARE(tails,
            QStringList({"GetpPrinterSizeMM", "GetpPrinterSize 2x1  0.00",
                "GetpPrinterSize 2x2  0.00", "GetpPrinterSize 2x3 300.00",
                "GetpPrinterSize 2x4 300.00", "GetpPrinterSize 4x2 203.20 304.80"}));
    }

    void setBmpDpiPatchesOnlyTheResolution_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("bitCount");
        QTest::newRow("24-bit, 40-byte header") << "rgb24.bmp" << 24;
        QTest::newRow("8-bit with colours, 124-byte header") << "pal8-v5header.bmp" << 8;
    }
    void setBmpDpiPatchesOnlyTheResolution()
    {
        QFETCH(QString, file);
        QFETCH(int, bitCount);
        QTemporaryDir dir;
        const QString copy = dir.filePath(file);
        // Works on a copy because SetBmpDpi() changes the file in place and the fixture is shared
        // with other tests.
        QVERIFY(QFile::copy(fixture(file), copy));
        const QByteArray before = ReadFileBytes(copy);

        SetBmpDpi(copy, 300);
        const QByteArray after = ReadFileBytes(copy);
        QCOMPARE(after.size(), before.size());
        // In a BMP file the horizontal and vertical resolution are little-endian 32-bit numbers at
        // offsets 38 and 42, in dots per metre. 300 / 0.0254 is 11811.02, stored as 11811.
        QCOMPARE(qFromLittleEndian<qint32>(after.constData() + 38), 11811);
        QCOMPARE(qFromLittleEndian<qint32>(after.constData() + 42), 11811);
        // Together with the equal size, these two comparisons allow only bytes 38 to 45 to differ.
        QCOMPARE(after.left(38), before.left(38));
        QCOMPARE(after.mid(46), before.mid(46));

        int x = 0;
        int y = 0;
        // The way back needs rounding: 11811 * 0.0254 is 299.9994, which would become 299 if it
        // were cut off.
        GetBmpDpi(copy, x, y);
        QCOMPARE(x, 300);
        QCOMPARE(y, 300);
        QCOMPARE(GetBmpBitCount(copy), bitCount);
    }

    void getBmpDpiReadsEachAxis()
    {
        // Start values that no row of results expects, so an output that is not written shows up.
        // 2835 * 0.0254 is 72.009 and 3780 * 0.0254 is 96.012.
        int x = -1;
        int y = -1;
        GetBmpDpi(fixture(QStringLiteral("rgb24.bmp")), x, y); // 2835 and 3780 per metre
        QCOMPARE(x, 72);
        QCOMPARE(y, 96);
        GetBmpDpi(fixture(QStringLiteral("pal8-v5header.bmp")), x, y);
        // x and y still held 72 and 96, so the zeros show that a file without a resolution
        // overwrites both outputs.
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
    }

    void bitmapFunctionsRefuseOtherFiles()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.bmp"));
        // 64 bytes are more than the 54 of the file header and the 40-byte header together, so the
        // file is not simply too short.
        const QByteArray content(64, 'x');
        WriteFileBytes(text, content);
        QVERIFY_THROWS_EXCEPTION(EInOutError, SetBmpDpi(text, 300));
        // A refused file must keep its bytes; the check for a bitmap has to come before the first
        // write.
        QCOMPARE(ReadFileBytes(text), content);
        int x = 0;
        int y = 0;
        QVERIFY_THROWS_EXCEPTION(EInOutError, GetBmpDpi(text, x, y));
        QVERIFY_THROWS_EXCEPTION(EInOutError, GetBmpBitCount(text));
        QVERIFY_THROWS_EXCEPTION(
            EInOutError, GetBmpBitCount(dir.filePath(QStringLiteral("none.bmp"))));
    }

    void copyFileDataCopiesEveryBlock_data()
    {
        QTest::addColumn<int>("size");
        // The sizes sit around the ends of 4096-byte blocks: 8192 leaves no rest, and 10000 is two
        // blocks and 1808 bytes.
        QTest::newRow("empty") << 0;
        QTest::newRow("one short block") << 100;
        QTest::newRow("exactly two blocks") << 8192;
        QTest::newRow("blocks and a rest") << 10000;
    }
    void copyFileDataCopiesEveryBlock()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        QByteArray data(size, Qt::Uninitialized);
        // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each such run by one, so a
        // block that is repeated or misplaced changes the result.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + i / 256);
        WriteFileBytes(dir.filePath(QStringLiteral("a")), data);
        WriteFileBytes(
            dir.filePath(QStringLiteral("b")), QByteArray(20000, 'o')); // longer: truncated
        CopyFileData(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("b"))), data);
    }

    // A copy that cannot be written completely is an error, never a success.
    void copyFileDataShortCopyIsAnError()
    {
        // /dev/full can be opened for writing, but writes to it fail as on a full disk. Without
        // that device the whole function is skipped, including the checks further down.
        if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("a")), QByteArray(10000, 'a'));
        QVERIFY_THROWS_EXCEPTION(EInOutError,
            CopyFileData(dir.filePath(QStringLiteral("a")), QStringLiteral("/dev/full")));
        // Removing a partial target after a failure must not reach a device.
        QVERIFY(QFile::exists(QStringLiteral("/dev/full")));

        QVERIFY_THROWS_EXCEPTION(EInOutError,
            CopyFileData(
                dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("b"))));
        // A missing source may not leave an empty target behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b"))));
        // Folders missing from the target path are not created here, unlike in CopyFolderFiles().
        QVERIFY_THROWS_EXCEPTION(EInOutError,
            CopyFileData(
                dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("no/such/b"))));
        // Onto itself would empty the source.
        QVERIFY_THROWS_EXCEPTION(EInOutError,
            CopyFileData(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a"))));
        // The full length shows that the target was not truncated before the two paths were
        // compared.
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("a"))).size(), 10000);
    }

    void copyFolderFilesLeavesExactlyTheSourceFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        const QString destination = dir.filePath(QStringLiteral("dst"));
        QDir().mkpath(source + QStringLiteral("/sub"));
        QDir().mkpath(destination + QStringLiteral("/keep"));
        WriteFileBytes(source + QStringLiteral("/one.txt"), "1");
        WriteFileBytes(source + QStringLiteral("/two.dat"), "22");
        WriteFileBytes(source + QStringLiteral("/.hidden"), "h");
        WriteFileBytes(source + QStringLiteral("/sub/deep.txt"), "d");
        // The destination starts with one file to be removed, one to be overwritten, and a hidden
        // file and a folder that must survive.
        WriteFileBytes(destination + QStringLiteral("/old.txt"), "old");
        WriteFileBytes(destination + QStringLiteral("/one.txt"), "stale");
        WriteFileBytes(destination + QStringLiteral("/.config"), "mine");

        CopyFolderFiles(source, destination);
        QStringList copied;
        ListFolderFiles(destination, copied);
        // old.txt is gone from the list, so the visible files of the destination were cleared and
        // not just added to.
        QCOMPARE(names(copied), QStringList({"one.txt", "two.dat"}));
        // The list holds paths that begin with the folder as it was passed in, not bare names.
        QCOMPARE(copied.first(), destination + QStringLiteral("/one.txt"));
        QCOMPARE(ReadFileBytes(destination + QStringLiteral("/one.txt")), QByteArray("1"));
        QCOMPARE(ReadFileBytes(destination + QStringLiteral("/two.dat")), QByteArray("22"));
        // Hidden files and folders are nobody's business here, on either side.
        QVERIFY(!QFile::exists(destination + QStringLiteral("/.hidden")));
        QVERIFY(!QFile::exists(destination + QStringLiteral("/sub")));
        QCOMPARE(ReadFileBytes(destination + QStringLiteral("/.config")), QByteArray("mine"));
        QVERIFY(QFileInfo(destination + QStringLiteral("/keep")).isDir());
    }

    void copyFolderFilesCreatesTheDestination()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QDir().mkpath(source);
        WriteFileBytes(source + QStringLiteral("/a"), "a");
        // Neither the folder nor its two parents exist, so the whole path has to be created.
        const QString destination = dir.filePath(QStringLiteral("x/y/z"));
        CopyFolderFiles(source, destination);
        QCOMPARE(ReadFileBytes(destination + QStringLiteral("/a")), QByteArray("a"));
        // A missing source changes nothing.
        CopyFolderFiles(dir.filePath(QStringLiteral("none")), destination);
        // A missing source must not be treated as an empty one, or the destination would be
        // cleared.
        QVERIFY(QFile::exists(destination + QStringLiteral("/a")));
    }

    // Here empty means without visible plain files. A missing folder, a subfolder and a hidden
    // file do not count against it, which is a weaker condition than the one DeleteFolder() needs.
    void folderEmptiness()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("f"));
        QVERIFY(IsFolderEmpty(folder)); // missing
        QDir().mkpath(folder + QStringLiteral("/sub"));
        WriteFileBytes(folder + QStringLiteral("/.hidden"), "h");
        QVERIFY(IsFolderEmpty(folder));
        WriteFileBytes(folder + QStringLiteral("/plain"), "p");
        QVERIFY(!IsFolderEmpty(folder));
        DeleteFilesInFolder(folder);
        QVERIFY(IsFolderEmpty(folder));
        QVERIFY(QFile::exists(folder + QStringLiteral("/.hidden")));
        // IsFolderEmpty() has just returned true, yet the hidden file and the subfolder still keep
        // the folder from being removed.
        DeleteFolder(folder); // not empty: stays
        QVERIFY(QFileInfo(folder).isDir());
        DeleteFolder(folder + QStringLiteral("/sub"));
        QVERIFY(!QFileInfo(folder + QStringLiteral("/sub")).exists());
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<QStringList>("newList");
        // The two functions differ at the end of the text: for "a;b;" SplitToList() adds a and b,
        // while SplitToNewList() also returns the empty piece after the last separator.
        QTest::newRow("trailing separator")
            << "a;b;" << QStringList {"a", "b"} << QStringList {"a", "b", ""};
        QTest::newRow("empty inside")
            << "a;;b" << QStringList {"a", "", "b"} << QStringList {"a", "", "b"};
        QTest::newRow("leading separator")
            << ";a" << QStringList {"", "a"} << QStringList {"", "a"};
        QTest::newRow("no separator") << "abc" << QStringList {"abc"} << QStringList {"abc"};
        // The same difference for no text at all: nothing is appended, but the new list has one
        // empty entry.
        QTest::newRow("empty text") << "" << QStringList {} << QStringList {""};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, appended);
        QFETCH(QStringList, newList);
        // An existing entry shows that SplitToList() appends and does not clear the list.
        QStringList list {"before"};
        SplitToList(text, list, QLatin1Char(';'));
        QCOMPARE(list, QStringList {"before"} + appended);
        QCOMPARE(SplitToNewList(text, QLatin1Char(';')), newList);
    }

    void sayNumberPlaysEachDigit()
    {
        QTemporaryDir dir;
        // The files only have to exist. Their content is never played, since the recorder takes
        // the calls.
        for (int d = 0; d <= 9; ++d)
            WriteFileBytes(dir.filePath(QString::number(d) + QStringLiteral(".wav")), "RIFF");
        RecordingPlayer player;
        SayNumber(105, dir.path());
        // 105 is spoken as 1, 0, 5, with the zero in the middle kept. Each digit is played with
        // waiting, so the next does not cut it off.
        QCOMPARE(player.played, QStringList({"1.wav wait", "0.wav wait", "5.wav wait"}));

        player.played.clear();
        PlayWav(dir.filePath(QStringLiteral("7.wav")), SndAsync);
        PlayWav(dir.filePath(QStringLiteral("missing.wav")), SndSync);
        SayNumber(42, dir.filePath(QStringLiteral("nowhere")));
        // Only the existing file reaches the player; a missing file or folder is skipped without
        // an error.
        QCOMPARE(player.played, QStringList({"7.wav async"}));
    }

    void shellCallsNeverGoThroughAShell()
    {
        QStringList calls;
        SetShellHandler([&](const QString &program, const QStringList &arguments) {
            // The bar marks where one argument ends, so an argument split at its spaces would be
            // visible in the recorded text.
            calls.append(program + QLatin1Char('|') + arguments.join(QLatin1Char('|')));
            return true;
        });
        ShellOpenFile(QStringLiteral("/data/report 1.htm"));
        // The name notepad is dropped and the file is opened like a document, which is recorded
        // with an empty program.
        ShellRunProgram(QStringLiteral("notepad"), QStringLiteral("/data/rental cards.txt"));
        // The text stays one argument: splitting it would give "viewer|a|b;|rm|-rf|x".
        ShellRunProgram(QStringLiteral("viewer"), QStringLiteral("a b; rm -rf x"));
        QCOMPARE(calls,
            QStringList(
                {"|/data/report 1.htm", "|/data/rental cards.txt", "viewer|a b; rm -rf x"}));
    }

    // The desktop's opener (xdg-open) that gives up or cannot start is reported once, after it
    // ended; one that took the file is not. The opener here is a script that ends as told.
    void openerThatGivesUpIsReported_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("failed");
        // The script stores its first argument beside itself and ends with 0, so the test can see
        // which page it was given.
        QTest::newRow("taken") << QByteArray("#!/bin/sh\necho \"$1\" > \"$0.arg\"\n") << false;
        QTest::newRow("no program for it") << QByteArray("#!/bin/sh\nexit 3\n") << true;
        // The file exists and is executable, but its interpreter does not, so the start itself
        // fails.
        QTest::newRow("cannot start") << QByteArray("#!/nonexistent/sh\n") << true;
    }
    void openerThatGivesUpIsReported()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, failed);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        WriteFileBytes(script, opener);
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // PATH is replaced and not extended, so the desktop's real opener cannot be found. The
        // scripts manage with this because they name their shell in full and use only its built-in
        // commands.
        qputenv("PATH", bin.path().toUtf8());
        // Restores PATH on every way out, including the early return of a failed check.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        const QString page = bin.filePath(QStringLiteral("index.htm"));
        WriteFileBytes(page, QByteArray());

        int reports = 0;
        ShellOpenFileChecked(page, [&reports] { ++reports; });
        if (failed) {
            QTRY_COMPARE(reports, 1);
        } else {
            QTRY_VERIFY(QFile::exists(script + QStringLiteral(".arg")));
            QFile arg(script + QStringLiteral(".arg"));
            QVERIFY(arg.open(QIODevice::ReadOnly));
            QCOMPARE(arg.readAll().trimmed(), page.toUtf8());
        }
        // Gives a second report, or a wrong one for the page that was taken, time to arrive before
        // the count is compared.
        QTest::qWait(100);
        QCOMPARE(reports, failed ? 1 : 0);
    }

    void shellFolders()
    {
        QString path = QStringLiteral("unchanged");
        // An unknown name leaves the variable alone, so a caller can put a default there first.
        GetShellFolder(QStringLiteral("Favorites"), path);
        QCOMPARE(path, QStringLiteral("unchanged"));
        GetShellFolder(QStringLiteral("AppData"), path);
        // AppData maps to the general configuration folder, without the application's own
        // subfolder.
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        GetShellFolder(QStringLiteral("Personal"), path);
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    void rectOutlineDrawsOnlyTheSides()
    {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The block ends the painter, and with it the drawing, before pixels are read.
            QPainter painter(&image);
            painter.setPen(Qt::black);
            DrawRectOutline(painter, 2, 3, 9, 8); // left, top, bottom, right
        }
        const auto black
            = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
        // The bounds are inclusive: columns 2 to 8 and rows 3 to 9 belong to the outline, corners
        // too.
        for (int x = 2; x <= 8; ++x)
            QVERIFY(black(x, 3) && black(x, 9));
        for (int y = 3; y <= 9; ++y)
            QVERIFY(black(2, y) && black(8, y));
        QVERIFY(!black(5, 6));
        // One point just outside each side, to catch a line that is too thick or shifted by one.
        QVERIFY(!black(1, 3) && !black(9, 9) && !black(5, 2) && !black(5, 10));
    }
};

// The timers, waits and child processes need an application object with an event loop, but
// painting goes to a QImage and needs no display.
QTEST_GUILESS_MAIN(TestSubWin)
#include "tst_subwin.moc"
