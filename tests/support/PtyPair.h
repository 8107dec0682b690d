#pragma once
// Two pseudo-terminals joined by socat: what one end writes, the other reads, like two
// computers on a null-modem cable. The ends are the links A() and B() in a temporary folder.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class PtyPair
{
public:
    ~PtyPair() { stop(); }

    // False when socat is missing or the links do not appear within a few seconds.
    bool start()
    {
        if (!dir.isValid()) return false;
        socat.setProcessChannelMode(QProcess::SeparateChannels);
        socat.start(QStringLiteral("socat"),
            {QStringLiteral("-d"), QStringLiteral("-d"), link(A()), link(B())});
        if (!socat.waitForStarted(5000)) return false;
        // socat names both ends before it starts moving bytes.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && socat.state() == QProcess::Running) {
            log += socat.readAllStandardError();
            if (log.contains("starting data transfer loop") && QFileInfo::exists(A())
                && QFileInfo::exists(B()))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // Both ends go away at once, as when a station is unplugged.
    void stop()
    {
        if (socat.state() == QProcess::NotRunning) return;
        socat.terminate();
        if (!socat.waitForFinished(3000)) {
            socat.kill();
            socat.waitForFinished(3000);
        }
    }

    QString A() const { return dir.filePath(QStringLiteral("a")); }
    QString B() const { return dir.filePath(QStringLiteral("b")); }

private:
    static QString link(const QString &path)
    {
        return QStringLiteral("pty,raw,echo=0,link=") + path;
    }

    QTemporaryDir dir;
    QProcess socat;
    QByteArray log;
};
