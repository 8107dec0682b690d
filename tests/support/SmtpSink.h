#pragma once
// A real SMTP server on 127.0.0.1 for a test: tests/support/smtp_sink.py under Debian's python3
// (aiosmtpd). With a certificate it requires STARTTLS before anything else and before the login;
// without one it is plain SMTP. It takes one login, refuses the recipients it is given with
// 550 and keeps every message with the summary Python's email package makes of it.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>

class SmtpSink
{
public:
    SmtpSink() = default;
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;
    ~SmtpSink() { stop(); }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    int port = 0;

    // Empty certFile: plain SMTP. False when the server did not come up.
    bool start(const QString &user, const QString &password, const QStringList &refused = {},
        const QString &certFile = QString(), const QString &keyFile = QString())
    {
        if (!dir.isValid()) return false;
        // The server needs its port before it starts: one the system has just given out.
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
            port = probe.serverPort();
        }
        QStringList arguments {QStringLiteral(TRELKIN_SOURCE_DIR "/tests/support/smtp_sink.py"),
            dir.path(), user, password, refused.join(QLatin1Char(',')), QString::number(port)};
        if (!certFile.isEmpty()) arguments << certFile << keyFile;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"), arguments);
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        return out.startsWith("PORT ");
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10000);
    }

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
    QProcess process;
};
