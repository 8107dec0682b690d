#include "platform/WholeFile.h"

#include "platform/InOutError.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <cerrno>
#include <cstring>
#include <unistd.h>

WholeFile::WholeFile(const QString &name) : QSaveFile(name) { }

WholeFile::~WholeFile()
{
    if (isOpen()) discard();
}

bool WholeFile::open(OpenMode mode)
{
    failure.clear();
    if (QSaveFile::open(mode)) return true;
    fail(errorString());
    return false;
}

qint64 WholeFile::writeData(const char *data, qint64 length)
{
    if (!failure.isEmpty()) return -1;
    // A short write is retried, so that a second attempt names the system's reason.
    qint64 done = 0;
    while (done < length) {
        const qint64 written = QSaveFile::writeData(data + done, length - done);
        if (written <= 0) break;
        done += written;
    }
    if (done < length) {
        fail(error() != NoError
                ? errorString()
                : QStringLiteral("only %1 of %2 bytes could be written").arg(done).arg(length));
        return -1;
    }
    return length;
}

void WholeFile::fail(const QString &reason)
{
    if (failure.isEmpty()) failure = reason.isEmpty() ? QStringLiteral("write error") : reason;
    setErrorString(failure);
}

bool WholeFile::prepare()
{
    if (!isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    // The block still in the buffer is written here, where its failure is seen.
    if (failure.isEmpty() && !flush()) fail(errorString());
    if (failure.isEmpty() && ::fsync(handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (failure.isEmpty()) return true;
    discard();
    setErrorString(failure);
    return false;
}

bool WholeFile::finish()
{
    if (!prepare()) return false;
    if (!commit()) {
        fail(errorString());
        return false;
    }
    return true;
}

void WholeFile::finishOrThrow()
{
    if (!finish()) throw EInOutError(fileName(), errorString());
}

void WholeFile::discard()
{
    if (!isOpen()) return;
    cancelWriting();
    commit(); // with writing cancelled this only removes the temporary file
}

namespace {

QMutex &appendLock()
{
    static QMutex lock;
    return lock;
}

// The bytes each file refused, in the order they were appended.
QHash<QString, QByteArray> &pendingAppends()
{
    static QHash<QString, QByteArray> pending;
    return pending;
}

} // namespace

TAppendResult AppendToFile(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    // Logs are written from worker threads too.
    const QMutexLocker locked(&appendLock());
    QHash<QString, QByteArray> &pending = pendingAppends();
    const auto waiting = pending.constFind(fileName);
    const bool failing = waiting != pending.cend();
    const QByteArray all = failing ? *waiting + bytes : bytes;
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const qint64 before = file.size();
        qint64 done = 0;
        while (done < all.size()) {
            const qint64 written = file.write(all.constData() + done, all.size() - done);
            if (written <= 0) break;
            done += written;
        }
        if (done == all.size()) {
            pending.remove(fileName);
            return TAppendResult::Written;
        }
        if (reason) *reason = file.errorString();
        // A cut line would read as another one (a shorter number, a card's first punches).
        file.resize(before);
    } else if (reason) {
        *reason = file.errorString();
    }
    pending.insert(fileName, all);
    return failing ? TAppendResult::StillFailing : TAppendResult::Failed;
}

void ResetPendingAppends()
{
    const QMutexLocker locked(&appendLock());
    pendingAppends().clear();
}
