#pragma once
// A real SMTP server on 127.0.0.1 for a test: tests/support/smtp_sink.py under Debian's python3
// (aiosmtpd). With a certificate it requires STARTTLS before anything else and before the login;
// without one it is plain SMTP. It takes one login, refuses the recipients it is given with
// 550 and keeps every message with the summary Python's email package makes of it.

#include "support/FreePort.h"
#include "support/PythonServer.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

class SmtpSink
{
public:
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    int port = 0;

    // Empty certFile: plain SMTP. False when the server did not come up.
    bool start(const QString &user, const QString &password, const QStringList &refused = {},
        const QString &certFile = QString(), const QString &keyFile = QString())
    {
        if (!dir.isValid()) return false;
        // The server is told its port: one probed free, again on a new one should another test
        // take it first.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = FreePort();
            QStringList arguments {
                dir.path(), user, password, refused.join(QLatin1Char(',')), QString::number(port)};
            if (!certFile.isEmpty()) arguments << certFile << keyFile;
            if (port > 0 && server.start("smtp_sink.py", arguments) > 0) return true;
        }
        return false;
    }
    void stop() { server.stop(); }

    // The summaries of the messages taken, in order.
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> list;
        for (int n = 1;; ++n) {
            QFile f(dir.filePath(QStringLiteral("%1.json").arg(n)));
            if (!f.open(QIODevice::ReadOnly)) return list;
            list << QJsonDocument::fromJson(f.readAll()).object();
        }
    }
    // "EHLO <name>", "AUTH ok", "AUTH refused", "REFUSED <address>", "MESSAGE <n> <recipients>".
    QStringList log() const
    {
        QFile f(dir.filePath(QStringLiteral("log.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // How many log lines begin with `verb`.
    int count(const QString &verb) const
    {
        int n = 0;
        for (const QString &line : log())
            if (line == verb || line.startsWith(verb + QLatin1Char(' '))) ++n;
        return n;
    }

private:
    QTemporaryDir dir;
    PythonServer server;
};
