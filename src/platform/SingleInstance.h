#pragma once
// One running copy of the program per settings folder and computer.
//
// The first copy holds a lock file in the settings folder for its whole run and listens on a
// local socket named after that folder. A later copy finds the lock taken, asks the first one
// over the socket to come to the front, and ends. The lock is tied to the holder's process, so
// a copy that crashed never blocks the next start. The socket lies in the user's own runtime
// folder and accepts only the same user; the one request it understands carries no data.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &folder, QObject *parent = nullptr);
    ~TSingleInstance() override;

    enum TAcquireResult {
        // This process is now the running copy.
        arRunningCopy,
        // Another copy runs; it has been asked to come to the front (when it could be reached).
        arOtherCopy,
        // The lock file could not be made (the folder refuses it): nothing guards the run.
        arNoLock,
    };
    TAcquireResult Acquire();
    bool IsRunningCopy() const { return holding; }
    // Why the lock could not be made, for the log.
    QString LockError() const { return lockError; }
    // Gives up the lock and the socket; the destructor does it too.
    void Release();

    QString LockFileName() const;
    QString ServerName() const;

Q_SIGNALS:
    // Another copy was started and asks this one to come to the front.
    void ActivationRequested();

private:
    void acceptPeers();
    void readRequest(QLocalSocket *peer);
    bool signalRunningCopy() const;

    QString folder;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
    bool holding = false;
    QString lockError;
};
