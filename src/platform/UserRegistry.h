#pragma once
// The per-user store of window positions and grid column widths, laid out as registry keys:
// "Software\Trelkin\Windows\<form>" and "Software\Trelkin\Grids\<grid class>". Each such key is
// a section of "UserRegistry.ini" in the settings folder, named with its key path, and holds the
// value names ("left", "width0", ...). Key paths compare without regard to letter case, as
// registry keys do.
//
// Writes are lazy, as the registry's are: they reach the file when the object goes away.

#include <QtCore/QString>
#include <memory>
#include <optional>

class TMyIniFile;

inline const QString UserRegistryFileName = QStringLiteral("UserRegistry.ini");
inline const QString WindowsRegistryKey = QStringLiteral("Software\\Trelkin\\Windows\\");
inline const QString GridsRegistryKey = QStringLiteral("Software\\Trelkin\\Grids\\");

class TUserRegistry
{
public:
    // The store in the settings folder.
    TUserRegistry();
    explicit TUserRegistry(const QString &fileName);
    ~TUserRegistry();
    TUserRegistry(const TUserRegistry &) = delete;
    TUserRegistry &operator=(const TUserRegistry &) = delete;

    // Makes `key` (for example WindowsRegistryKey + "FInformDlg\") the current key. Without
    // `canCreate` it fails when the key does not exist.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    bool KeyExists(const QString &key) const;

    bool ValueExists(const QString &name) const;
    // The value of the current key; nothing when there is no key open, no such value, or the
    // value is not an integer.
    std::optional<int> ReadInteger(const QString &name) const;
    // Ignored when no key is open.
    void WriteInteger(const QString &name, int value);

private:
    std::unique_ptr<TMyIniFile> ini;
    QString current;
};
