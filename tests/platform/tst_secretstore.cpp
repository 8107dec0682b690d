/*
 * Checks that the system secret store fails fast and cleanly when no session bus can be reached,
 * and that the program-wide store can be installed and taken out again.
 */
#include "platform/SecretStore.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A session without a bus (CI, a bare console) must not wait for one.
    void withoutASessionBusThereIsNoStore()
    {
        QTemporaryDir runtime;
        // Both variables matter: with no address set, D-Bus clients may look for a socket named
        // bus in the runtime folder, and this one is empty. Neither is restored afterwards.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<TSecretStore> store
            = CreateSystemSecretStore(QStringLiteral("Trelkin test"));
        QVERIFY(!store->IsAvailable());
        QCOMPARE(store->ReadSecret(QStringLiteral("SMTPPasX")), std::nullopt);
        QVERIFY(!store->WriteSecret(QStringLiteral("SMTPPasX"), QStringLiteral("x")));
        QVERIFY(!store->DeleteSecret(QStringLiteral("SMTPPasX")));
        QVERIFY(clock.elapsed() < 1000);
    }

    void installedStore()
    {
        // Holds only while nothing has installed a store earlier in the process.
        QCOMPARE(SecretStore(), nullptr);
        SetSecretStore(CreateSystemSecretStore(QStringLiteral("Trelkin test")));
        QVERIFY(SecretStore() != nullptr);
        SetSecretStore(nullptr);
        QCOMPARE(SecretStore(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
