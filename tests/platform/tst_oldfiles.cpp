#include "platform/OldFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

// A big file an opening replaces is gone from its name at once and from the folder once the
// removals are waited for; a small or missing file is left to the caller.
class TestOldFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const char *name, qint64 size)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, 'x')) != size) return {};
        return path;
    }

private Q_SLOTS:
    void bigFilesGoBesideSmallOnesStay_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("a megabyte") << (qint64(1) << 20) << true;
        QTest::newRow("tens of megabytes") << (qint64(24) << 20) << true;
        QTest::newRow("a byte under a megabyte") << (qint64(1) << 20) - 1 << false;
        QTest::newRow("empty") << qint64(0) << false;
    }
    void bigFilesGoBesideSmallOnesStay()
    {
        QFETCH(qint64, size);
        QFETCH(bool, setAside);
        QVERIFY(dir.isValid());
        const QString path = write("PUNCH.DB", size);
        QVERIFY(!path.isEmpty());
        QCOMPARE(SetBigFileAside(path), setAside);
        QCOMPARE(QFile::exists(path), !setAside);
        // A new file under the name is the caller's at once.
        QVERIFY(!write("PUNCH.DB", 10).isEmpty());
        WaitForFilesSetAside();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("PUNCH.DB")});
        QCOMPARE(QFileInfo(path).size(), qint64(10));
        QVERIFY(QFile::remove(path));
    }

    void missingFileIsNotSetAside()
    {
        QVERIFY(!SetBigFileAside(dir.filePath(QStringLiteral("missing.iox"))));
        QVERIFY(!SetBigFileAside(dir.path()));
        WaitForFilesSetAside();
    }
};

QTEST_GUILESS_MAIN(TestOldFiles)
#include "tst_oldfiles.moc"
