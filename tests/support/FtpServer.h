#pragma once
// A real FTP server on 127.0.0.1 for a test: tests/support/ftp_server.py under Debian's
// python3 (pyftpdlib), serving a temporary folder to one user. With a certificate it speaks
// explicit FTPS and requires TLS on control and data; without one it is plain FTP. Its log
// holds every command it received ("<- CWD results"; the password masked).

#include "support/PythonServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

class FtpServer
{
public:
    QString root() const { return dir.filePath(QStringLiteral("root")); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    int port = 0;

    // Empty certFile: plain FTP. False when the server did not come up.
    bool start(const QString &user, const QString &password, const QString &certFile = QString(),
        const QString &keyFile = QString())
    {
        if (!dir.isValid() || !QDir().mkpath(root())) return false;
        QStringList arguments {root(), user, password, logFile()};
        if (!certFile.isEmpty()) arguments << certFile << keyFile;
        port = server.start("ftp_server.py", arguments);
        return port > 0;
    }
    void stop() { server.stop(); }

    // The commands received so far, in order ("CWD results", "PASS ******").
    QStringList commands() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList received;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("<- ")) received << QString::fromUtf8(line.mid(3)).trimmed();
        return received;
    }
    // How many received commands begin with `verb` ("CWD", "STOR index.htm").
    int count(const QString &verb) const
    {
        int n = 0;
        for (const QString &c : commands())
            if (c == verb || c.startsWith(verb + QLatin1Char(' '))) ++n;
        return n;
    }
    // The server's whole log.
    QByteArray log() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void clearLog() const { QFile(logFile()).resize(0); }

private:
    QString logFile() const { return dir.filePath(QStringLiteral("server.log")); }
    QTemporaryDir dir;
    PythonServer server;
};
