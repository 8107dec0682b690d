#include "common/MySpin.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A zero or negative divider would divide by zero; such a box counts in whole units.
int usableDivider(int devider)
{
    return devider < 1 ? 1 : devider;
}

// Halves go to the even neighbour, so that a column of rounded amounts does not drift upwards.
double roundHalfEven(double x)
{
    const double below = std::floor(x);
    const double rest = x - below;
    if (rest > 0.5) return below + 1;
    if (rest < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

double ParseSpinText(const QString &text)
{
    QString t = text.trimmed();
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) t[comma] = u'.';
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch()) return 0;
    // An overflow comes back as an infinity, which the caller treats as a failed conversion.
    return t.toDouble();
}

int SpinDecimals(int decimal)
{
    if (decimal == 2 || decimal == 3) return 2;
    return std::max(decimal, 0);
}

QString FormatSpinValue(double x, int decimal)
{
    QString s = QString::number(x, 'f', SpinDecimals(decimal));
    s.remove(u' ');
    // A small negative amount rounded to nothing shows as plain zero, not "-0.00".
    if (s.startsWith(u'-') && !s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        s.remove(0, 1);
    return s;
}

bool IsValidSpinChar(QChar c, const QString &text, bool editorEnabled, QChar systemDecimal)
{
    if (c == u'\r' || c == u'\n') return false;
    const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
    const bool isMark = c == u',' || c == u'.';
    bool accepted = control || isMark || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9')
        || c == systemDecimal;
    if (accepted && isMark && (text.contains(u',') || text.contains(u'.'))) accepted = false;
    if (accepted && !editorEnabled && (!control || c == u'\b')) accepted = false;
    return accepted;
}

int SpinMinHeight(int borderHeight, int systemFontHeight, int fontHeight)
{
    return 4 * borderHeight + std::min(systemFontHeight, fontHeight) / 4 + fontHeight + 2;
}

int TSpinRules::CheckValue(int v) const
{
    if (MinValue == MaxValue) return v;
    if (v < MinValue) v = MinValue;
    if (v > MaxValue) v = MaxValue;
    return v;
}

int TSpinRules::ValueOfText(const QString &text) const
{
    const double x = roundHalfEven(ParseSpinText(text) * usableDivider(Devider));
    if (!std::isfinite(x) || x < std::numeric_limits<int>::min()
        || x > std::numeric_limits<int>::max())
        return MinValue;
    return static_cast<int>(x);
}

QString TSpinRules::TextOfValue(int v) const
{
    return FormatSpinValue(static_cast<double>(CheckValue(v)) / usableDivider(Devider), Decimal);
}

int TSpinRules::Stepped(int v, int direction) const
{
    const qint64 moved = qint64(v) + qint64(direction) * Increment;
    return static_cast<int>(std::clamp<qint64>(
        moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
