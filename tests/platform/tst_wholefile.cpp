/*
 * Checks that a file written through WholeFile ends up either complete or as it was before, and
 * that appends refused by the disk are kept and written later in order. Disk trouble is produced
 * by running a callback under a file size limit; the string it returns, or the error it throws,
 * comes back as the run's report. Each test works in its own temporary folder, so none depends on
 * another.
 */
#include "platform/InOutError.h"
#include "platform/WholeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TestWholeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row counts as written only if the limit reaches the full size. The last row sets both to
    // 100000, so a file of exactly the limit must succeed.
    void writesWholeOrNothingUnderSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("written");
        // Below the write buffer the whole file goes to disk only when it is closed.
        QTest::newRow("small, earlier file") << qint64(3000) << 1000 << true << false;
        QTest::newRow("small, no earlier file") << qint64(3000) << 1000 << false << false;
        QTest::newRow("nothing fits") << qint64(3000) << 0 << true << false;
        QTest::newRow("large, earlier file") << qint64(100000) << 40000 << true << false;
        QTest::newRow("large, no earlier file") << qint64(100000) << 65536 << false << false;
        QTest::newRow("fits") << qint64(100000) << 100000 << true << true;
    }
    void writesWholeOrNothingUnderSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(int, limit);
        QFETCH(bool, earlier);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("RESULTS.TXT"));
        const QByteArray old("the earlier content\r\n");
        // Written before the limit applies, since with a limit of 0 even these bytes would be
        // refused.
        if (earlier) WriteFileBytes(path, old);
        QByteArray bytes(size, 'x');
        // Line ends every 61 bytes do not line up with the 700-byte pieces, so a lost or swapped
        // piece shows in the comparison.
        for (qint64 i = 0; i < size; i += 61)
            bytes[i] = '\n';

        const LimitedRun run = RunWithFileSizeLimit(rlim_t(limit), [&] {
            WholeFile file(path);
            if (!file.open()) return QStringLiteral("not opened");
            // In pieces, as a text stream hands them over.
            for (qint64 at = 0; at < size; at += 700)
                file.write(bytes.mid(at, 700));
            // The results of the writes are not looked at, so this call must report a failure from
            // any piece as well as from the closing.
            file.finishOrThrow();
            return QString();
        });

        QVERIFY(run.Exited);
        if (written) {
            QCOMPARE(run.Status, 0);
            QCOMPARE(ReadFileBytes(path), bytes);
        } else {
            QCOMPARE(run.Status, 1);
            QVERIFY2(run.Report.startsWith(path + QStringLiteral(": ")), qPrintable(run.Report));
            // The 2 is the length of ": ", so some reason must follow the path.
            QVERIFY2(run.Report.size() > path.size() + 2, qPrintable(run.Report));
            QCOMPARE(QFileInfo::exists(path), earlier);
            if (earlier) QCOMPARE(ReadFileBytes(path), old);
        }
        // No temporary file is left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left,
            QFileInfo::exists(path) ? QStringList {QStringLiteral("RESULTS.TXT")} : QStringList());
    }

    // Appends the disk refuses leave the file as it was, wait in memory, and go out in order
    // once the disk takes them again; only the first failure after a success asks to be told.
    void refusedAppendsWaitAndGoOutInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CARDS.LOG"));
        WriteFileBytes(path, "old\r\n");
        const LimitedRun run = RunWithFileSizeLimit(12, [&] {
            QStringList steps;
            const auto append = [&](const QByteArray &bytes) {
                const TAppendResult result = AppendToFile(path, bytes);
                steps << QString::number(int(result)) + QLatin1Char(':')
                        + QString::number(QFileInfo(path).size());
            };
            append("first line\r\n"); // 5 + 12 bytes: beyond the limit
            // 5 + 8 bytes also exceed 12, and the first line is still waiting, hence StillFailing.
            append("second\r\n");
            SetFileSizeLimit(RLIM_INFINITY);
            // This append carries the waiting lines with it: 5 + 12 + 8 + 7 = 32 bytes.
            append("third\r\n");
            SetFileSizeLimit(40);
            // 32 + 31 bytes exceed 40. It is Failed again, because a success came between, and no
            // part of the line may reach the file.
            append("fourth and a much longer line\r\n");
            return steps.join(QLatin1Char(' '));
        });
        QVERIFY(run.Exited);
        QCOMPARE(run.Status, 0);
        // Written 0, Failed 1, StillFailing 2, each with the file's size after it.
        QCOMPARE(run.Report, QStringLiteral("1:5 2:5 0:32 1:32"));
        QCOMPARE(ReadFileBytes(path), QByteArray("old\r\nfirst line\r\nsecond\r\nthird\r\n"));
    }

    void discardKeepsEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        WriteFileBytes(path, "old");
        {
            WholeFile file(path);
            QVERIFY(file.open());
            file.write("new");
            // Going out of scope unfinished is the same as discarding.
        }
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
        // A single entry means the temporary file went away with the object.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void unwritableFolderNamesFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/a.csv"));
        WholeFile file(path);
        QVERIFY(!file.open());
        try {
            // A failed open only returns false; the exception with the file's name comes from
            // here.
            file.finishOrThrow();
            QFAIL("no exception");
        } catch (const EInOutError &e) {
            QCOMPARE(e.FileName, path);
        }
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
