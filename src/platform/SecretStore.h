#pragma once
// Where the program keeps passwords: the desktop's secret store, never a file of its own.
// The program installs the system store at start-up; until then, and where no store can be
// reached (no session bus, no secret service), there is none, and callers keep a password for
// the running session only. Tests install a store of their own.

#include <QtCore/QString>
#include <memory>
#include <optional>

class TSecretStore
{
public:
    virtual ~TSecretStore() = default;
    // Whether secrets can be kept in this run; answers quickly and never waits for a bus
    // that is not there.
    virtual bool IsAvailable() = 0;
    // The secret kept under `key`; nothing when there is none or the store failed (a failed
    // store answers false to IsAvailable from then on).
    virtual std::optional<QString> ReadSecret(const QString &key) = 0;
    virtual bool WriteSecret(const QString &key, const QString &secret) = 0;
    virtual bool DeleteSecret(const QString &key) = 0;
};

// The installed store, or nullptr.
TSecretStore *SecretStore();
void SetSecretStore(std::unique_ptr<TSecretStore> store);

// The desktop's secret store (Secret Service or KWallet over the session bus), with the
// entries of `service`. Needs a running QCoreApplication.
std::unique_ptr<TSecretStore> CreateSystemSecretStore(const QString &service);
