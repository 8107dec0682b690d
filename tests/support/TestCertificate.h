#pragma once
// A self-signed server certificate for 127.0.0.1, made by openssl for one test run, for the
// loopback servers that speak TLS (FTPS, SMTP). Installing it as the authorities' file
// (SetTlsCaFile) makes the program trust it and nothing else.

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QString>

struct TestCertificate
{
    QString certFile;
    QString keyFile;

    // Writes cert.pem and key.pem into `folder` under `name` ("server" gives server-cert.pem,
    // server-key.pem); false when openssl failed.
    bool make(const QString &folder, const QString &name = QStringLiteral("server"))
    {
        certFile = QDir(folder).filePath(name + QStringLiteral("-cert.pem"));
        keyFile = QDir(folder).filePath(name + QStringLiteral("-key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
    }
};
