/*
 * Keeps secrets in the desktop's keychain through QtKeychain and holds the one store the program
 * has installed. Each read, write or delete starts a keychain job and waits in run() on a nested
 * event loop until the job ends or the time-out passes, so callers see a plain blocking call. The
 * operations share one state: it is found out at the first question, and a store failure turns it
 * to unavailable, after which no further job is started.
 */
#include "platform/SecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <qt6keychain/keychain.h>

namespace {

// A static inside the function is made at the first call, so code that runs while other statics
// are being set up finds the holder ready.
std::unique_ptr<TSecretStore> &installed()
{
    static std::unique_ptr<TSecretStore> store;
    return store;
}

// A desktop store may ask the user to unlock it, so a job gets time for that; a store that
// does not answer at all is given up for the rest of the run.
constexpr int JobTimeoutMs = 30000;

bool sessionBusLikely()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

class KeychainStore final : public TSecretStore
{
public:
    explicit KeychainStore(QString service) : service(std::move(service)) { }

    bool IsAvailable() override
    {
        if (state == State::Unknown) {
            const bool usable = QCoreApplication::instance() && sessionBusLikely()
                && QDBusConnection::sessionBus().isConnected();
            state = usable ? State::Available : State::Unavailable;
        }
        return state == State::Available;
    }

    std::optional<QString> ReadSecret(const QString &key) override
    {
        if (!IsAvailable()) return std::nullopt;
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        QString text;
        const QKeychain::Error error = run(job, [&] { text = job->textData(); });
        if (error == QKeychain::NoError) return text;
        // A missing entry is a normal answer. Any other error gives the store up, so the next call
        // returns at once instead of waiting out another 30 seconds.
        if (error != QKeychain::EntryNotFound) state = State::Unavailable;
        return std::nullopt;
    }

    bool WriteSecret(const QString &key, const QString &secret) override
    {
        if (!IsAvailable()) return false;
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(secret);
        const QKeychain::Error error = run(job, [] {});
        if (error != QKeychain::NoError) state = State::Unavailable;
        return error == QKeychain::NoError;
    }

    bool DeleteSecret(const QString &key) override
    {
        if (!IsAvailable()) return false;
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        const QKeychain::Error error = run(job, [] {});
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
            state = State::Unavailable;
        // An entry that was not there counts as deleted.
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }

private:
    enum class State { Unknown, Available, Unavailable };

    // Runs one job to its end (or the time-out) while the application keeps processing events.
    template<typename Done> QKeychain::Error run(QKeychain::Job *job, Done done)
    {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        QEventLoop loop;
        bool finished = false;
        QKeychain::Error error = QKeychain::OtherError;
        // The loop is the connection's context: a job that ends after the time-out, when the loop
        // is gone, no longer reaches the lambda and its dead references.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *j) {
            finished = true;
            error = j->error();
            if (error == QKeychain::NoError) done();
            loop.quit();
        });
        QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
        job->start();
        // The job may end inside start(). A quit() before exec() has no effect, so the loop would
        // then run on until the timer.
        if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!finished) state = State::Unavailable;
        return error;
    }

    QString service;
    State state = State::Unknown;
};

} // namespace

TSecretStore *SecretStore()
{
    return installed().get();
}

void SetSecretStore(std::unique_ptr<TSecretStore> store)
{
    installed() = std::move(store);
}

std::unique_ptr<TSecretStore> CreateSystemSecretStore(const QString &service)
{
    return std::make_unique<KeychainStore>(service);
}
