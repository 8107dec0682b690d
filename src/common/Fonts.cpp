#include "common/Fonts.h"

#include <QtGui/QFont>

namespace {

struct FontSubstitute {
    const char *windows;
    const char *portable;
};

// Liberation Sans, Serif and Mono share the advance widths of Arial, Times New Roman and
// Courier New. MS Sans Serif was a bitmap screen font with no such twin; the sans family is
// the nearest in look.
constexpr FontSubstitute Substitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"MS Sans Serif", "Liberation Sans"},
};

} // namespace

QString PortableFontFamily(const QString &windowsFamily)
{
    for (const FontSubstitute &s : Substitutes) {
        if (windowsFamily.compare(QLatin1String(s.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.portable);
    }
    return windowsFamily;
}

void InstallFontSubstitutions()
{
    for (const FontSubstitute &s : Substitutes) {
        const QString windows = QString::fromLatin1(s.windows);
        // Substitutes are tried in turn after the family itself: put ours first, so that no
        // alias of the machine's font configuration answers before it.
        QStringList list = QFont::substitutes(windows);
        list.removeAll(QString::fromLatin1(s.portable));
        list.prepend(QString::fromLatin1(s.portable));
        QFont::removeSubstitutions(windows);
        QFont::insertSubstitutions(windows, list);
    }
}
