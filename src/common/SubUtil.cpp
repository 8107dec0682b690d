/*
 * Supplies plain functions for splitting lines, converting numbers, laying out text columns,
 * handling clock times and files, framing bytes with a checksum and picking elements out of XML
 * text. The state kept between calls is the SplitFields array, which SplitLineQuoted refills, and
 * the run log: its level, one file and a queue of bytes the file has not yet taken. OpenRunLog has
 * to succeed before WriteLog has any effect, and CloseRunLog ends the log. Text positions and bit
 * numbers passed in and out count from 1, with 0 meaning "not found", whereas ReadLineAt counts
 * file bytes from 0. Bad number text yields 0 instead of an exception, and the XML attribute
 * readers also report it through a flag.
 */
#include "common/SubUtil.h"

#include "common/SubLan.h"
#include "common/SubWin.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTime>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

// Result of the last SplitLine or SplitLineQuoted: the first field is at index 1, and index 0
// stays empty after a split. The next split overwrites it, so copy out what must survive.
QString SplitFields[MaxSplitFields + 1];
// 0 turns the run log off; otherwise a line is written when its own level is not above this value.
int LogLevel = 2;

namespace {

constexpr double Pi = 3.14159265358979323846;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number with "." as the only decimal point: leading blanks, an optional sign,
// digits with an optional fraction, an optional exponent, and nothing after it.
bool parseReal(const QString &text, double &value)
{
    // Set before any check, so every failure leaves 0; StrToReal relies on this and ignores the
    // result flag.
    value = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
    // "-" fail.
    if (digits == 0) return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(text.at(i))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    bool ok = false;
    // The loops above have already fixed the syntax, so the conversion only computes the value. It
    // can still fail on size: "1e999" does not fit a double and is refused.
    const double v = text.mid(begin).toLatin1().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Leading blanks, an optional sign and decimal digits that fit an int.
bool parseInt(const QString &text, int &value)
{
    value = 0;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool ok = false;
    const QString number = text.mid(i);
    // Only a minus is taken as a sign: "-5" passes, and "+5" is refused and leaves 0.
    if (number.isEmpty() || number.startsWith(QLatin1Char('+'))) return false;
    // Each character is checked here because toInt alone is more lenient, for example about blanks
    // after the number. A lone "-" passes this loop and is then refused by toInt.
    for (qsizetype k = number.startsWith(QLatin1Char('-')) ? 1 : 0; k < number.size(); ++k) {
        if (!isAsciiDigit(number.at(k))) return false;
    }
    const int v = number.toInt(&ok, 10);
    if (!ok) return false;
    value = v;
    return true;
}

// Round half to even of a non-negative value held as a quotient and a remainder of 10.
int roundTenthHalfEven(int value)
{
    // 25 gives 2 and 35 gives 4, since a remainder of exactly 5 goes to the even neighbour; 995
    // gives 100.
    int q = value / 10;
    const int r = value % 10;
    if (r > 5 || (r == 5 && (q % 2) != 0)) ++q;
    return q;
}

void padTo(QString &line, qsizetype length)
{
    if (line.size() < length) line.append(QString(length - line.size(), QLatin1Char(' ')));
}

qsizetype lastSlash(const QString &name)
{
    return name.lastIndexOf(QLatin1Char('/'));
}

// The dot that starts the extension: only the last path component is looked at.
qsizetype extensionDot(const QString &name)
{
    // The dot must lie behind the last slash, so "a.b/c" has no extension. With neither dot nor
    // slash both searches give -1, and the result is -1 too.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > lastSlash(name) ? dot : -1;
}

QByteArray chopLineEnd(QByteArray line)
{
    // The order matters: the line feed has to go first to uncover the carriage return before it.
    // At most one of each is removed.
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// A receive buffer that grew too big without a complete frame keeps only its last frame
// start, or nothing when even that is too long.
QByteArray capFrameBuffer(const QByteArray &buffer, const QByteArray &startMark)
{
    if (buffer.size() <= MaxFrameBuffer) return buffer;
    // The last start mark is the one whose frame may still be completed by bytes to come; anything
    // before it is given up.
    const qsizetype last = buffer.lastIndexOf(startMark);
    if (last >= 0 && buffer.size() - last <= MaxFrameBuffer) return buffer.mid(last);
    return QByteArray();
}

QFile &runLogFile()
{
    // Created on first use and shared by the log functions, so there is one log file at a time.
    static QFile file;
    return file;
}

// Lines the disk refused: they go out before the next line, so a full disk loses none of them.
QByteArray &runLogWaiting()
{
    static QByteArray waiting;
    return waiting;
}

// Writes what waits; true when all of it is in the file.
bool writeRunLogWaiting()
{
    QFile &file = runLogFile();
    QByteArray &waiting = runLogWaiting();
    // A short write is tried again, so that the second attempt gives the system's reason.
    while (file.isOpen() && !waiting.isEmpty()) {
        const qint64 written = file.write(waiting);
        if (written <= 0) break;
        // Only the part the file accepted leaves the queue, so the next attempt continues at the
        // exact byte where this one stopped.
        waiting.remove(0, written);
    }
    return waiting.isEmpty();
}

} // namespace

// ---- Field splitting

QStringList SplitQuotedFields(const QString &line, QChar separator, QChar quote)
{
    // A blank as the quote character means "no quoting"; SplitLine passes it for that reason.
    const bool quoting = quote != QLatin1Char(' ');
    bool quoted = false;
    QStringList fields;
    QString current;
    for (QChar c : line) {
        if (c == separator && !quoted) {
            fields.append(current);
            current.clear();
        } else if (quoting && c == quote) {
            // Quote characters only switch the state and are not copied. Inside quotes a separator
            // is ordinary text: a;"b;c" splits at ; into a and b;c.
            quoted = !quoted;
        } else {
            current.append(c);
        }
    }
    // An empty field at the end is not reported: "a;b;" gives two fields, while "a;;b" gives three
    // with an empty one in the middle. An empty line gives none.
    if (!current.isEmpty()) fields.append(current);
    return fields;
}

int SplitLineQuoted(const QString &line, QChar separator, QChar quote)
{
    // Cleared first, so that a short line does not show fields left over from a longer one before
    // it.
    for (QString &field : SplitFields)
        field.clear();
    const QStringList fields = SplitQuotedFields(line, separator, quote);
    for (qsizetype i = 0; i < fields.size() && i < MaxSplitFields; ++i)
        SplitFields[i + 1] = fields.at(i);
    // This is the full number of fields found and can exceed MaxSplitFields, while the array holds
    // only the first MaxSplitFields. Limit the index before looping up to this count.
    return int(fields.size());
}

int SplitLine(const QString &line, QChar separator)
{
    return SplitLineQuoted(line, separator, QLatin1Char(' '));
}

// ---- Numbers and text

QString RealToStr(double x)
{
    QString s = QString::number(x, 'f', 0);
    // Small negative values such as -0.3 round to "-0", which must not appear as a text.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString RealToStrF(int width, int decimals, double x)
{
    // Width is a minimum: a longer number is kept whole and not cut. Both arguments are held to
    // 0..255.
    return QString::number(x, 'f', qBound(0, decimals, 255)).rightJustified(qBound(0, width, 255));
}

QString RealToStrNZ(double x)
{
    return x == 0 ? QString() : RealToStr(x);
}

QString RealToStrPadNZ(int width, double x)
{
    // Only an exact zero becomes blanks; 0.3 is not zero and prints as a right-aligned "0".
    if (x == 0) return Spaces(width);
    return RealToStr(x).rightJustified(qBound(0, width, 255));
}

double StrToReal(const QString &text)
{
    double value = 0;
    // The flag is dropped, so the caller cannot tell bad text from a real zero.
    parseReal(text, value);
    return value;
}

int StrToIntRound(const QString &text)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The limits are tested while the value is still a double, because casting one outside the int
    // range is undefined.
    const double rounded = std::nearbyint(StrToReal(text));
    if (rounded >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(rounded);
}

double StrToRealSep(const QString &text, QChar separator)
{
    const qsizetype sep = text.indexOf(separator);
    if (sep < 0) return StrToReal(text);
    double value = StrToReal(text.left(sep));
    // Only the single character after the separator is read, and it counts as thousandths: with
    // ":" as separator, "12:5" gives 12.005.
    if (sep + 1 < text.size()) value += double(text.at(sep + 1).unicode() - '0') / 1000.0;
    return value;
}

QString IntToStr2(int n)
{
    // The value is taken as 16 unsigned bits, and two digits are a minimum: 7 gives "07" and 123
    // stays "123".
    return QString::number(uint16_t(n)).rightJustified(2, QLatin1Char('0'));
}

QString HexDigit(int nibble)
{
    static const char digits[] = "0123456789ABCDEF";
    // The mask keeps the index within the 16 digits whatever the argument is.
    return QString(QLatin1Char(digits[nibble & 15]));
}

QString ByteToHex(uint8_t value)
{
    return HexDigit(value >> 4) + HexDigit(value & 15);
}

int BoolToInt(bool b)
{
    return b ? 1 : 0;
}

QString BoolToDigit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

bool DigitToBool(const QString &text)
{
    // Only the exact text "1" is true; "01", " 1" and an empty text are false.
    return text == QLatin1String("1");
}

int64_t PowerOf2(int n)
{
    if (n <= 0) return 1;
    // 2 to the power 63 no longer fits a signed 64-bit number, so the result stays at the maximum
    // from here on.
    if (n >= 63) return std::numeric_limits<int64_t>::max();
    return int64_t(1) << n;
}

int64_t Factorial(int n)
{
    int64_t result = 1;
    for (int i = 2; i <= n; ++i) {
        // Dividing the limit tests for overflow before the multiplication can cause it. 20! still
        // fits, and from 21 on the maximum is returned. For n below 2 the loop does not run and
        // the result is 1.
        if (result > std::numeric_limits<int64_t>::max() / i)
            return std::numeric_limits<int64_t>::max();
        result *= i;
    }
    return result;
}

// ---- Comparisons and geometry

bool IsInRange(double value, double low, double high)
{
    return low <= value && value <= high;
}

bool IsBetween(double value, double a, double b)
{
    // The two limits may come in either order, and both belong to the range.
    return a <= b ? IsInRange(value, a, b) : IsInRange(value, b, a);
}

double MinReal(double a, double b)
{
    return a < b ? a : b;
}

double MaxReal(double a, double b)
{
    return a > b ? a : b;
}

void ClampInt(int &n, int low, int high)
{
    // The upper limit is applied last, so it wins should low be greater than high.
    if (n < low) n = low;
    if (n > high) n = high;
}

void SetRealRect(TRealRect &rect, double left, double top, double right, double bottom)
{
    rect.Left = left;
    rect.Top = top;
    rect.Right = right;
    rect.Bottom = bottom;
}

bool PointInRealRect(const TRealRect &rect, double x, double y)
{
    // Top is the larger y value here, as on a map with y pointing up. A rectangle whose Top is
    // below its Bottom contains no point. Points on the edges are inside.
    return rect.Left <= x && x <= rect.Right && rect.Bottom <= y && y <= rect.Top;
}

// Returns the direction in radians from 0 up to but not including 2 pi, counted from the positive
// x axis towards positive y. The zero vector gives pi / 2 through the dx == 0 branch.
double VectorAngle(double dx, double dy)
{
    double angle;
    if (dx == 0) {
        angle = dy >= 0 ? Pi / 2 : 3 * Pi / 2;
    } else {
        // atan covers only the half plane with dx > 0, so the other quadrants are shifted: (-1,
        // -1) gives pi/4 + pi = 5 pi/4, and (1, -1) gives -pi/4 + 2 pi = 7 pi/4.
        angle = std::atan(dy / dx);
        if (dx < 0)
            angle += Pi;
        else if (dy < 0)
            angle += 2 * Pi;
    }
    // A tiny negative angle plus 2 pi can round up to 2 pi itself.
    if (angle >= 2 * Pi) angle -= 2 * Pi;
    return angle;
}

// ---- Bit sets

namespace {
// Bit 1 is the lowest, so n = 3 uses mask 4. A number outside 1..width changes nothing, and any
// value other than 1 clears the bit. The work is done in the unsigned type so that the top bit of
// a signed set can be handled without overflow.
template<typename T> void setBit(T &bits, int n, int value, int width)
{
    if (n < 1 || n > width) return;
    using U = std::make_unsigned_t<T>;
    const U mask = U(U(1) << (n - 1));
    bits = T(value == 1 ? U(U(bits) | mask) : U(U(bits) & U(~mask)));
}
} // namespace

void SetWordBit(uint16_t &bits, int n, int value)
{
    setBit(bits, n, value, 16);
}

void SetSmallBit(int16_t &bits, int n, int value)
{
    setBit(bits, n, value, 16);
}

void SetByteBit(uint8_t &bits, int n, int value)
{
    setBit(bits, n, value, 8);
}

void SetLongBit(int32_t &bits, int n, int value)
{
    setBit(bits, n, value, 32);
}

bool IsWordBitSet(uint16_t bits, int n)
{
    // The range tests stand first because they keep the shift count from being negative or too
    // large; a number outside the set reads as not set.
    return n >= 1 && n <= 16 && (bits >> (n - 1)) & 1u;
}

bool IsLongBitSet(int32_t bits, int n)
{
    // Converted to unsigned so that bit 32, the sign bit, is shifted like the others.
    return n >= 1 && n <= 32 && (uint32_t(bits) >> (n - 1)) & 1u;
}

// ---- Text

QString CopyFrom(const QString &text, int pos)
{
    // A position below 1 counts as 1, and one past the end gives an empty text.
    return text.mid(qMax(pos, 1) - 1);
}

int PosFrom(const QString &part, const QString &text, int start)
{
    start = qMax(start, 1);
    // The last place where part can still fit is size - part size + 1. For "bc" in "abcabc" that
    // is 5, and a search from 3 returns 5. An empty part is found at start itself as long as this
    // test lets it through.
    if (start > text.size() - part.size() + 1) return 0;
    if (part.isEmpty()) return start;
    const qsizetype at = text.indexOf(part, start - 1);
    return at < 0 ? 0 : int(at) + 1;
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    // An empty search text would otherwise match between the characters and insert newText there.
    if (oldText.isEmpty()) return text;
    QString out = text;
    return out.replace(oldText, newText);
}

QString SpacesToUrl(const QString &text)
{
    return ReplaceAll(text, QStringLiteral(" "), QStringLiteral("%20"));
}

void OverwriteAt(QString &text, const QString &part, int pos)
{
    // The text keeps its length: what would reach past the end is dropped, so "XY" put at 5 into
    // "abcde" gives "abcdX".
    if (pos < 1) return;
    for (qsizetype i = 0; i < part.size() && pos - 1 + i < text.size(); ++i)
        text[pos - 1 + i] = part.at(i);
}

QString TrimRightSpaces(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString RemoveSpaces(const QString &text)
{
    QString out = text;
    return out.remove(QLatin1Char(' '));
}

QString UpperCaseAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Only a to z are changed; accented letters stay as they are.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    }
    return out;
}

QString Spaces(int n)
{
    if (n <= 0) return QString();
    // The cap of 255 carries over to CenterText, PadLeft and PadRight, which add at most that many
    // blanks.
    return QString(qMin(n, 255), QLatin1Char(' '));
}

QString RepeatChar(uint8_t n, QChar c)
{
    return QString(n, c);
}

QString CenterText(const QString &text, int width)
{
    // Only the left side is filled. An odd remainder is rounded down: 3 characters in width 10 get
    // 3 blanks. Text wider than the field gets none.
    return Spaces((width - int(text.size())) / 2) + text;
}

QString PadRight(const QString &text, int width)
{
    // Text longer than width is returned whole, unlike FitWidth, which cuts it.
    return text + Spaces(width - int(text.size()));
}

QString PadLeft(const QString &text, int width)
{
    return Spaces(width - int(text.size())) + text;
}

QString FitWidth(const QString &text, int width)
{
    // The last argument lets the text be cut, so the result has exactly width characters.
    return text.leftJustified(qMax(width, 0), QLatin1Char(' '), true);
}

QString FixWidth(const QString &text, int width)
{
    return FitWidth(text, width);
}

QString FitWidthRight(const QString &text, int width)
{
    // Text that is too long keeps its left part, although shorter text is aligned to the right.
    if (text.size() > width) return text.left(qMax(width, 0));
    return text.rightJustified(width);
}

void PlaceTextRight(QString &line, int unused, int to, const QString &text)
{
    Q_UNUSED(unused);
    // The line is extended before the length test, so it grows even when the text turns out too
    // long to be placed.
    if (line.size() < to) padTo(line, qsizetype(to) + 1);
    if (text.size() > to) return;
    // Column `to` holds the last character: "abc" with to = 10 fills columns 8 to 10, which are
    // indexes 7 to 9. The columns before it are left alone.
    line.replace(to - text.size(), text.size(), text);
}

void PlaceTextLeft(QString &line, int from, int to, const QString &text)
{
    if (line.size() < to) padTo(line, qsizetype(to) + 1);
    // The whole field from..to is rewritten: "ab" in 3..6 fills columns 3 and 4 and blanks 5 and
    // 6, and text beyond `to` is cut. With `from` below 1, the characters that would fall before
    // column 1 are skipped.
    for (int column = qMax(from, 1); column <= to; ++column) {
        const qsizetype i = column - from;
        line[column - 1] = i < text.size() ? text.at(i) : QLatin1Char(' ');
    }
}

// ---- Time and dates

TPackedClockTime PackTime(int hour, int minute, int second, int millisecond)
{
    TPackedClockTime t;
    t.Hour = uint8_t(hour);
    t.Minute = uint8_t(minute);
    t.Second = uint8_t(second);
    // Milliseconds are rounded, not cut, and a result of 100 is not carried into Second; readers
    // of the packed time must allow for it.
    t.Hundredths = uint8_t(roundTenthHalfEven(qMax(millisecond, 0)));
    return t;
}

TPackedClockTime PackedTimeNow()
{
    const QTime now = QTime::currentTime();
    return PackTime(now.hour(), now.minute(), now.second(), now.msec());
}

double NowSecondsOfHour()
{
    const TPackedClockTime t = PackedTimeNow();
    // Because Hundredths can be 100, the last 5 ms of an hour give 59 * 60 + 59 + 1 = 3600.
    return t.Minute * 60 + t.Second + t.Hundredths / 100.0;
}

QString PackedClockToStr(const TPackedClockTime &time, bool withSeconds, bool withHundredths)
{
    QString s = IntToStr2(time.Hour) + QLatin1Char(':') + IntToStr2(time.Minute);
    if (withSeconds) s += QLatin1Char(':') + IntToStr2(time.Second);
    // 995 ms and more pack as 100 hundredths; a clock text never shows three digits there.
    if (withHundredths) s += QLatin1Char('.') + IntToStr2(qMin<int>(time.Hundredths, 99));
    return s;
}

QString TimeNowToStr(bool withSeconds, bool withHundredths)
{
    return PackedClockToStr(PackedTimeNow(), withSeconds, withHundredths);
}

QString DateTodayToStr()
{
    const QDate today = QDate::currentDate();
    // Year first with two-digit month and day, such as 2024.03.07, so these texts sort by date.
    // DateRecToStr puts the day first and does not pad.
    return QString::number(today.year()) + QLatin1Char('.') + IntToStr2(today.month())
        + QLatin1Char('.') + IntToStr2(today.day());
}

QString DateRecToStr(const TDateRec &date)
{
    return QString::number(date.Day) + QLatin1Char('.') + QString::number(date.Month)
        + QLatin1Char('.') + QString::number(date.Year);
}

QString DateTimeToStr(const QDateTime &when)
{
    return when.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

QString DayNameLong(const QDate &date)
{
    switch (date.dayOfWeek()) {
    case 1:
        return LangText("Pondělí", "Monday");
    case 2:
        return LangText("Úterý", "Tuesday");
    case 3:
        return LangText("Středa", "Wednesday");
    case 4:
        return LangText("Čtvrtek", "Thursday");
    case 5:
        return LangText("Pátek", "Friday");
    case 6:
        return LangText("Sobota", "Saturday");
    case 7:
        return LangText("Neděle", "Sunday");
    }
    // An invalid date has day number 0 and ends up here.
    return QString();
}

QString DayNameShort(const QDate &date)
{
    QString name;
    QString english;
    switch (date.dayOfWeek()) {
    case 1:
        // These calls pass a key beginning with an underscore in place of a Czech text, which lets
        // the test at the end tell a returned key from a real name. A translated short name
        // therefore must not begin with an underscore.
        name = LangText("_Mon_Monday", "Mon");
        english = QStringLiteral("Mon");
        break;
    case 2:
        name = LangText("_Tue_Tuesday", "Tue");
        english = QStringLiteral("Tue");
        break;
    case 3:
        name = LangText("_Wen_Wednesday", "Wed");
        english = QStringLiteral("Wed");
        break;
    case 4:
        name = LangText("_Thu_Thursday", "Thu");
        english = QStringLiteral("Thu");
        break;
    case 5:
        name = LangText("_Fri_Friday", "Fri");
        english = QStringLiteral("Fri");
        break;
    case 6:
        name = LangText("_Sat_Saturday", "Sat");
        english = QStringLiteral("Sat");
        break;
    case 7:
        name = LangText("_Sun_Sunday", "Sun");
        english = QStringLiteral("Sun");
        break;
    default:
        return QString();
    }
    // A table line without a text for the language gives the key back.
    return name.startsWith(QLatin1Char('_')) ? english : name;
}

double StageRunningMinutesAt(
    const QTime &clock, bool withMilliseconds, int zeroHour, int zeroMinute)
{
    const int clockMinutes = clock.hour() * 60 + clock.minute();
    const int zeroMinutes = zeroHour * 60 + zeroMinute;
    int minutes = clockMinutes - zeroMinutes;
    // A clock before the zero time is taken to be on the next day: zero 23:50 and clock 0:10 give
    // 10 - 1430 + 1440 = 20 minutes.
    if (clockMinutes < zeroMinutes) minutes += 1440;
    // The fraction is not decimal minutes: seconds fill the first two decimals and milliseconds
    // the next three. 20 minutes 30.250 seconds become 20.30250.
    double result = minutes + clock.second() / 100.0;
    if (withMilliseconds) result += clock.msec() / 100000.0;
    return result;
}

double StageRunningMinutes(bool withMilliseconds, int zeroHour, int zeroMinute)
{
    return StageRunningMinutesAt(QTime::currentTime(), withMilliseconds, zeroHour, zeroMinute);
}

// ---- Paths and files

QString StripPath(const QString &name)
{
    // Without a slash the search gives -1, so the copy starts at 0 and returns the whole name.
    return name.mid(lastSlash(name) + 1);
}

QString StripFileName(const QString &name)
{
    const qsizetype slash = lastSlash(name);
    // The slash itself is dropped, and a name without one comes back unchanged rather than empty.
    return slash < 0 ? name : name.left(slash);
}

QString StripExtension(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString GetExtNoDot(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    // A name without an extension is returned whole, so ask NameHasExtension when the difference
    // matters.
    return dot < 0 ? name : name.mid(dot + 1);
}

bool NameHasExtension(const QString &name)
{
    return extensionDot(name) >= 0;
}

bool MyFileExists(const QString &name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isDir();
}

bool DirExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString DirWithSlash(const QString &folder)
{
    // An empty result tells the caller that the folder does not exist.
    if (!DirExists(folder)) return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void DeleteFileIfExists(const QString &name)
{
    if (MyFileExists(name)) QFile::remove(name);
}

void RenameFileReplace(const QString &oldName, const QString &newName)
{
    QFile target(newName);
    // The target goes first because QFile::rename does not overwrite an existing file. A missing
    // oldName raises no error, and newName has been removed by then all the same.
    if (MyFileExists(newName) && !target.remove()) throw EInOutError(newName, target.errorString());
    QFile source(oldName);
    if (MyFileExists(oldName) && !source.rename(newName))
        throw EInOutError(oldName, source.errorString());
}

void ReadFirstLine(const QString &name, QString &text)
{
    QFile file(name);
    // If the file cannot be read, text keeps what the caller put in it.
    if (!MyFileExists(name) || !file.open(QIODevice::ReadOnly)) return;
    text = FromAnsi(chopLineEnd(file.readLine()));
}

void AppendFileText(const QString &name, QString &text)
{
    QFile file(name);
    if (!MyFileExists(name) || !file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd())
        text += FromAnsi(chopLineEnd(file.readLine()));
}

void SaveStringToFile(const QString &text, const QString &name)
{
    WriteWholeFile(name, ToAnsi(text) + "\r\n");
}

qint64 CountFileBytes(const QString &name, bool shared)
{
    Q_UNUSED(shared); // reading never locks a file here
    QFile file(name);
    // 0 stands for a missing or unreadable file as well as for an empty one.
    if (!MyFileExists(name) || !file.open(QIODevice::ReadOnly)) return 0;
    return file.size();
}

QString ReadLineAt(const QString &name, qint64 offset, qint64 *consumed, bool *complete)
{
    QFile file(name);
    // Only a failed open throws; a bad offset returns an empty text with *consumed 0 and *complete
    // false.
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(name, file.errorString());
    QByteArray line;
    bool ended = false;
    if (consumed) *consumed = 0;
    if (complete) *complete = false;
    if (offset < 0 || !file.seek(offset)) return QString();
    char c = 0;
    bool afterCr = false;
    while (file.getChar(&c)) {
        // A carriage return alone ends a line too: the byte after it starts the next one.
        if (afterCr && c != '\n') {
            // The byte just read belongs to the next line, so it is neither appended nor counted:
            // "ab\rcd" consumes 3 bytes.
            ended = true;
            break;
        }
        line.append(c);
        if (c == '\n') {
            ended = true;
            break;
        }
        afterCr = c == '\r';
    }
    // The line end is included, so offset + *consumed is where the next call continues. For
    // "ab\r\ncd" the first call consumes 4 bytes and is complete; the second consumes 2 and is
    // not.
    if (consumed) *consumed = line.size();
    // Stays false when the file ends before the line does, also right after a carriage return,
    // since a line feed may still follow.
    if (complete) *complete = ended;
    return FromAnsi(chopLineEnd(line));
}

int EstimateLineCount(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // The added 2 stands for the line end and also keeps the divisor above zero. A file of 1000
    // bytes whose first line has 18 characters is estimated at 1000 / 20 = 50 lines.
    const qint64 lineLength = chopLineEnd(file.readLine()).size() + 2;
    return int(std::nearbyint(double(file.size()) / double(lineLength)));
}

bool IsFolderWritable(const QString &folder)
{
    // The answer comes from really creating a file, which is removed again; a file of this name
    // already in the folder would be lost.
    QFile probe(folder + QStringLiteral("/WriteTest.dat"));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.close();
    probe.remove();
    return true;
}

// ---- Run log

void OpenRunLog(const QString &basePath)
{
    if (LogLevel == 0) return;
    QFile &file = runLogFile();
    // Lines still queued for the previous file get a last attempt before it closes. What remains
    // is then dropped so that it cannot land in the new log. Call this while no other thread logs,
    // because the lock is local to WriteLog.
    writeRunLogWaiting();
    runLogWaiting().clear();
    file.close();
    file.setFileName(basePath + QStringLiteral(".LOG"));
    // Unbuffered, so that write reports at once what the disk refused; the queue of waiting lines
    // depends on that.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qWarning("run log %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return;
    }
    WriteLog(QStringLiteral("START"), 0);
}

void WriteLog(const QString &text, int level)
{
    // Index builds and table loads run on threads of their own and log what they find.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    QFile &file = runLogFile();
    // START and END use level 0, so they pass at every positive LogLevel.
    if (LogLevel == 0 || level > LogLevel || !file.isOpen()) return;
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    QByteArray &waiting = runLogWaiting();
    // A queue that was not empty means the failure has been reported already. The warning thus
    // appears once per stretch of trouble, and again only after the queue has been emptied in
    // between.
    const bool told = !waiting.isEmpty();
    // The new line joins the end of the queue, which keeps the log in order, and it carries the
    // time of the call, not of the write.
    waiting += ToAnsi(stamp + QLatin1Char(' ') + text) + "\r\n";
    if (!writeRunLogWaiting() && !told)
        qWarning("run log %s: %s (its lines are kept until it can be written)",
            qPrintable(file.fileName()), qPrintable(file.errorString()));
}

void CloseRunLog()
{
    // Logging END also tries the waiting lines once more, so it must come before they are cleared.
    if (LogLevel != 0) WriteLog(QStringLiteral("END"), 0);
    runLogWaiting().clear();
    runLogFile().close();
}

// ---- Checksum frames

uint8_t SumBytes(const QByteArray &bytes, qsizetype n)
{
    n = qBound<qsizetype>(0, n, bytes.size());
    uint8_t sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum = uint8_t(sum + uint8_t(bytes.at(i)));
    return sum;
}

bool CheckByteSum(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return false;
    // The last byte must equal the sum of those before it: 1, 2, 3 is good. A single zero byte
    // passes too, as the sum of nothing is 0, which is why ExtractChecksumFrame asks for at least
    // two bytes.
    return SumBytes(bytes, bytes.size() - 1) == uint8_t(bytes.back());
}

void BuildChecksumFrame(const QByteArray &payload, bool withSum, const QByteArray &startMark,
    const QByteArray &endMark, QByteArray &frame)
{
    frame = startMark + payload;
    // The sum covers the payload only, not the marks, and sits between payload and end mark, where
    // ExtractChecksumFrame looks for it.
    if (withSum) frame.append(char(SumBytes(payload, payload.size())));
    frame.append(endMark);
}

bool ExtractChecksumFrame(const QByteArray &buffer, QByteArray &payload, QByteArray &rest,
    bool withSum, const QByteArray &startMark, const QByteArray &endMark)
{
    payload.clear();
    // rest is what the caller should keep and put in front of the next received bytes. Without a
    // complete frame it holds the unfinished start, or nothing when no start mark is there.
    rest = buffer;
    if (startMark.isEmpty() || endMark.isEmpty()) return false;
    qsizetype s = buffer.indexOf(startMark);
    qsizetype e = buffer.indexOf(endMark);
    if (s < 0) {
        rest.clear();
        return false;
    }
    if (e < 0) {
        rest = capFrameBuffer(buffer, startMark);
        return false;
    }
    QByteArray work = buffer;
    if (e < s) {
        // The tail of a frame whose start was lost: drop it and look once more.
        work = buffer.mid(e + endMark.size());
        s = work.indexOf(startMark);
        e = work.indexOf(endMark);
        if (s < 0) {
            rest.clear();
            return false;
        }
        if (e < 0) {
            rest = capFrameBuffer(work.mid(s), startMark);
            return false;
        }
    }
    const qsizetype payloadStart = s + startMark.size();
    if (e > payloadStart) payload = work.mid(payloadStart, e - payloadStart);
    // Set before the sum is checked, so a frame with a wrong sum is consumed as well and cannot
    // block those behind it.
    rest = work.mid(e + endMark.size());
    if (!withSum) return true;
    // A sum byte alone, or not even that, is no frame any station sends.
    const bool good = payload.size() >= 2 && CheckByteSum(payload);
    // The sum byte is removed in the failing case too, so payload may hold data although the
    // result is false.
    if (!payload.isEmpty()) payload.chop(1);
    return good;
}

qsizetype StrToBuffer(const QByteArray &bytes, char *buffer, qsizetype capacity)
{
    // Bytes beyond the capacity are cut and no terminating zero is added; the returned count is
    // the only record of the length.
    const qsizetype n = qBound<qsizetype>(0, bytes.size(), capacity);
    if (n > 0) std::memcpy(buffer, bytes.constData(), size_t(n));
    return n;
}

QByteArray BytesToStr(const char *buffer, qsizetype n)
{
    if (buffer == nullptr || n <= 0) return QByteArray();
    // The length comes from n, so zero bytes inside the data are kept.
    return QByteArray(buffer, n);
}

// ---- XML text look-ups

QString GetXmlAttr(const QString &xml, const QString &name)
{
    // This is a text search for the name directly followed by =" and takes the first match in xml,
    // whichever element it stands in. Entities in the value are returned undecoded.
    const QString key = name + QStringLiteral("=\"");
    const qsizetype at = xml.indexOf(key);
    if (at < 0) return QString();
    const qsizetype begin = at + key.size();
    const qsizetype end = xml.indexOf(QLatin1Char('"'), begin);
    return end < 0 ? QString() : xml.mid(begin, end - begin);
}

int GetXmlAttrInt(const QString &xml, const QString &name, bool *ok)
{
    QString value = GetXmlAttr(xml, name);
    // A missing or empty attribute counts as 0 with *ok true; only text that is not an integer
    // sets *ok to false.
    if (value.isEmpty()) value = QStringLiteral("0");
    int result = 0;
    const bool good = parseInt(value, result);
    if (ok) *ok = good;
    return result;
}

double GetXmlAttrReal(const QString &xml, const QString &name, bool *ok)
{
    const QString value = GetXmlAttr(xml, name);
    double result = 0;
    // An absent value is good and leaves 0, as in GetXmlAttrInt.
    const bool good = value.isEmpty() || parseReal(value, result);
    if (ok) *ok = good;
    return result;
}

int GetXmlElementFrom(const QString &xml, const QString &tag, QString &content, int from)
{
    content.clear();
    const qsizetype start = qMax(from, 1) - 1;
    // Whichever form comes first: an element with attributes is not passed over for a plain
    // one of the same name further on. Attributes follow any white space XML allows.
    const QString opening = QLatin1Char('<') + tag;
    qsizetype at = xml.indexOf(opening, start);
    bool attributes = false;
    for (; at >= 0; at = xml.indexOf(opening, at + 1)) {
        const qsizetype next = at + opening.size();
        if (next >= xml.size()) return 0;
        const QChar c = xml.at(next);
        // The name must be followed by ">" or white space, so a search for "a" does not stop at
        // <ab>.
        if (c == QLatin1Char('>')) break;
        attributes = c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
        if (attributes) break;
    }
    if (at < 0) return 0;
    // Starts behind the ">" or the white space found above. With attributes the content therefore
    // includes them: <a id="1">x</a> gives id="1">x, and GetXmlAttr can read from it.
    const qsizetype contentStart = at + opening.size() + 1;
    if (attributes) {
        // "/>" ends the element only where it closes this element's own opening tag: in a
        // cut-off file the first empty element inside must not pass for its end.
        bool quoted = false;
        qsizetype tagEnd = -1;
        for (qsizetype i = contentStart; i < xml.size() && tagEnd < 0; ++i) {
            // A ">" inside a quoted attribute value does not end the tag.
            if (xml.at(i) == QLatin1Char('"'))
                quoted = !quoted;
            else if (xml.at(i) == QLatin1Char('>') && !quoted)
                tagEnd = i;
        }
        if (tagEnd < 0) return 0;
        if (tagEnd > contentStart && xml.at(tagEnd - 1) == QLatin1Char('/')) {
            content = xml.mid(contentStart, tagEnd - 1 - contentStart);
            // The position right after the ">" of the empty element, counted from 1.
            return int(tagEnd) + 2;
        }
    }
    const qsizetype closing
        = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), contentStart);
    // An element without its closing tag counts as not found, and content stays empty.
    if (closing < 0) return 0;
    if (closing > contentStart) content = xml.mid(contentStart, closing - contentStart);
    // Counted from 1, this is the tag name inside the closing tag, so a search from there cannot
    // meet the same element again. In <a>x</a><a>y</a> the first call returns 7, and a call from 7
    // finds the second element.
    return int(closing) + 3;
}

int GetXmlElement(const QString &xml, const QString &tag, QString &content)
{
    return GetXmlElementFrom(xml, tag, content, 1);
}

int GetNextXmlElement(const QString &xml, QString &name, QString &content, int from)
{
    name.clear();
    content.clear();
    const qsizetype lt = xml.indexOf(QLatin1Char('<'), qMax(from, 1) - 1);
    if (lt < 0) return 0;
    const qsizetype space = xml.indexOf(QLatin1Char(' '), lt + 1);
    if (space >= 0) name = xml.mid(lt + 1, space - lt - 1);
    // lt counts from 0, so lt + 1 is the position of the "<" itself and the search begins with
    // this very element.
    return GetXmlElementFrom(xml, name, content, int(lt) + 1);
}

int XmlTagEnd(const QString &xml)
{
    bool begun = false;
    bool quoted = false;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const QChar c = xml.at(i);
        if (!begun) {
            begun = c == QLatin1Char('<');
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('>') && !quoted) {
            // The position after the ">", counted from 1: for <a b="x>y">z it is 12, where z
            // stands, as the quoted ">" is passed over.
            return int(i) + 2;
        }
    }
    // Without a complete tag the result lies past the end, so a search started there finds
    // nothing.
    return int(xml.size()) + 1;
}

int GetFirstXmlChild(const QString &xml, QString &name, QString &content)
{
    // XmlTagEnd is already the position after the opening tag: a child that follows the tag
    // without a blank is the first one too.
    return GetNextXmlElement(xml, name, content, XmlTagEnd(xml));
}
