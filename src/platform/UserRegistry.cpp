/*
 * Keeps integers in an ini file under registry-style key paths, one section per path. OpenKey
 * turns a path into a section name and remembers it as the current section, and the value methods
 * work on that section until CloseKey or another OpenKey.
 */
#include "platform/UserRegistry.h"

#include "platform/Folders.h"
#include "platform/MyIniFile.h"

#include <QtCore/QStringList>

namespace {

// "Software\Trelkin\Windows\Form\" and "\Software\Trelkin\Windows\Form" are one key.
QString sectionOf(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    // Parts that were only blanks are empty after trimming, so they go too; a key of nothing but
    // backslashes and blanks gives an empty name.
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

} // namespace

TUserRegistry::TUserRegistry()
    : TUserRegistry(SettingsFolder + QLatin1Char('/') + UserRegistryFileName)
{
}

TUserRegistry::TUserRegistry(const QString &fileName) : ini(std::make_unique<TMyIniFile>(fileName))
{
}

TUserRegistry::~TUserRegistry() = default;

bool TUserRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString section = sectionOf(key);
    // A refused key leaves the earlier current key in place.
    if (section.isEmpty() || (!canCreate && !ini->SectionExists(section))) return false;
    current = section;
    return true;
}

void TUserRegistry::CloseKey()
{
    current.clear();
}

bool TUserRegistry::KeyExists(const QString &key) const
{
    const QString section = sectionOf(key);
    return !section.isEmpty() && ini->SectionExists(section);
}

bool TUserRegistry::ValueExists(const QString &name) const
{
    return !current.isEmpty() && ini->ValueExists(current, name);
}

std::optional<int> TUserRegistry::ReadInteger(const QString &name) const
{
    int value = 0;
    // ValueExists is also the check for an open key, so no read is made with an empty section.
    if (!ValueExists(name) || !ParseIniInteger(ini->ReadString(current, name, QString()), value))
        return std::nullopt;
    return value;
}

void TUserRegistry::WriteInteger(const QString &name, int value)
{
    if (!current.isEmpty()) ini->WriteInteger(current, name, value);
}
