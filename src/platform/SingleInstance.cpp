#include "platform/SingleInstance.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("ACTIVATE\n");
// A copy that has only just taken the lock may not listen yet; the later copy keeps trying
// for about this long.
constexpr int ConnectAttempts = 20;
constexpr int ConnectWaitMs = 100;

} // namespace

TSingleInstance::TSingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
}

TSingleInstance::~TSingleInstance()
{
    Release();
}

QString TSingleInstance::LockFileName() const
{
    // One lock per computer, as a settings folder in a home shared over the network serves
    // copies on several computers (whose sockets never reach each other).
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return folder + QStringLiteral("/OneCopyMutex-") + host + QStringLiteral(".lock");
}

QString TSingleInstance::ServerName() const
{
    // A socket path is short (about 100 bytes), so the settings folder is named by its hash.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    const QByteArray hash
        = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return runtime + QStringLiteral("/trelkin-") + QString::fromLatin1(hash);
}

TSingleInstance::TAcquireResult TSingleInstance::Acquire()
{
    if (holding) return arRunningCopy;
    lock = std::make_unique<QLockFile>(LockFileName());
    // Only a holder that no longer runs makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        const QLockFile::LockError error = lock->error();
        lock.reset();
        if (error == QLockFile::LockFailedError) {
            signalRunningCopy();
            return arOtherCopy;
        }
        lockError = error == QLockFile::PermissionError ? QStringLiteral("no permission")
                                                        : QStringLiteral("unknown error");
        return arNoLock;
    }
    holding = true;

    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket of that name was left by a copy that ended abnormally.
    QLocalServer::removeServer(ServerName());
    if (server->listen(ServerName()))
        connect(server, &QLocalServer::newConnection, this, &TSingleInstance::acceptPeers);
    return arRunningCopy;
}

void TSingleInstance::Release()
{
    if (server != nullptr) {
        server->close();
        delete server;
        server = nullptr;
    }
    if (lock) {
        lock->unlock();
        lock.reset();
    }
    holding = false;
}

void TSingleInstance::acceptPeers()
{
    while (QLocalSocket *peer = server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
        readRequest(peer);
    }
}

void TSingleInstance::readRequest(QLocalSocket *peer)
{
    if (peer->bytesAvailable() < ActivateRequest.size()) return;
    const QByteArray request = peer->read(ActivateRequest.size());
    peer->disconnectFromServer();
    if (request == ActivateRequest) Q_EMIT ActivationRequested();
}

bool TSingleInstance::signalRunningCopy() const
{
    const QString name = ServerName();
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(ConnectWaitMs)) {
            socket.write(ActivateRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(ConnectWaitMs);
    }
    return false;
}
