#pragma once
// A loopback server a test runs as a script of tests/support under Debian's python3. The script
// says "PORT <n>" on its first line once it listens, and ends when the test ends it (or when
// its standard input closes, should the test die first).

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

class PythonServer
{
public:
    PythonServer() = default;
    PythonServer(const PythonServer &) = delete;
    PythonServer &operator=(const PythonServer &) = delete;
    ~PythonServer() { stop(); }

    // Starts tests/support/<script> with `arguments`; the port it listens on, 0 when it did
    // not come up.
    int start(const char *script, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
            QStringList {
                QStringLiteral(TRELKIN_SOURCE_DIR "/tests/support/") + QString::fromLatin1(script)}
                + arguments);
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        if (!out.startsWith("PORT ")) return 0;
        return qMax(0, out.mid(5).trimmed().toInt());
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10000);
    }

private:
    QProcess process;
};
