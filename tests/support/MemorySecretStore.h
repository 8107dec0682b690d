#pragma once
// A secret store in memory, installed in place of the desktop's, so a test sees every password
// that the program keeps, can make the store unreachable or refuse writes.

#include "platform/SecretStore.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <memory>

class MemoryStore final : public TSecretStore
{
public:
    QHash<QString, QString> secrets;
    bool available = true;
    bool failWrites = false;

    bool IsAvailable() override { return available; }
    std::optional<QString> ReadSecret(const QString &key) override
    {
        if (!available || !secrets.contains(key)) return std::nullopt;
        return secrets.value(key);
    }
    bool WriteSecret(const QString &key, const QString &secret) override
    {
        if (!available || failWrites) return false;
        secrets.insert(key, secret);
        return true;
    }
    bool DeleteSecret(const QString &key) override
    {
        if (!available) return false;
        secrets.remove(key);
        return true;
    }
};

// Installs a new store and answers it; the installed store owns it.
inline MemoryStore *installMemoryStore()
{
    auto store = std::make_unique<MemoryStore>();
    MemoryStore *raw = store.get();
    SetSecretStore(std::move(store));
    return raw;
}
