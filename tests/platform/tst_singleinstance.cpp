// One running copy per settings folder: the lock, its stale holders and the request to come
// to the front.

#include "platform/SingleInstance.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Both copies live in this one process and thread, so a request from one reaches the other only
// while the event loop runs; the QTRY macros run it.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir runtime;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        // Set before any instance exists; the folder is a member, so it outlasts every test.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    void secondCopyAsksTheFirst()
    {
        QTemporaryDir folder;
        TSingleInstance first(folder.path());
        QCOMPARE(first.Acquire(), TSingleInstance::arRunningCopy);
        QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);

        TSingleInstance second(folder.path());
        QCOMPARE(second.Acquire(), TSingleInstance::arOtherCopy);
        QVERIFY(!second.IsRunningCopy());
        // Acquire has already returned by now; the signal arrives once the first copy's events are
        // handled.
        QTRY_COMPARE(activations.size(), 1);

        // Another settings folder is another user's program.
        QTemporaryDir other;
        TSingleInstance elsewhere(other.path());
        QCOMPARE(elsewhere.Acquire(), TSingleInstance::arRunningCopy);
        QVERIFY(elsewhere.ServerName() != first.ServerName());

        // The same object may ask again after being turned away, and succeeds once the holder has
        // let go.
        first.Release();
        QCOMPARE(second.Acquire(), TSingleInstance::arRunningCopy);
    }

    void lockOfAnEndedCopyIsTakenOver()
    {
        QTemporaryDir folder;
        TSingleInstance instance(folder.path());
        // What a copy that crashed leaves behind: its process id, its name and this machine.
        QFile lock(instance.LockFileName());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The process id is far above the largest that Linux gives out, 4194304, so no live
        // process can match it. The host name has to be this machine's, as only a local process
        // can be looked up.
        lock.write("2147483600\ntrelkin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QCOMPARE(instance.Acquire(), TSingleInstance::arRunningCopy);
    }

    void foreignRequestIsIgnored()
    {
        QTemporaryDir folder;
        TSingleInstance first(folder.path());
        QCOMPARE(first.Acquire(), TSingleInstance::arRunningCopy);
        QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);
        QLocalSocket socket;
        socket.connectToServer(first.ServerName());
        QVERIFY(socket.waitForConnected(1000));
        socket.write("SHUTDOWN!\n");
        QVERIFY(socket.waitForBytesWritten(1000));
        // Waiting until the first copy has closed the connection gives the zero count below its
        // meaning; checked sooner, it could just mean that the request was still unread.
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activations.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
