#pragma once
// The free functions the whole program shares: field splitting, numbers in the program's
// fixed text formats ("." is the only decimal point, whatever the locale), fixed-width
// column layout, clock and date texts, bit sets, small geometry, files, the run log, the
// checksum frames of the station network and plain-text XML look-ups.
//
// Columns and text positions are 1-based. Text files are read and written in the 8-bit code
// page and lines end with CR LF; readers accept LF too. Paths use "/".

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class QDate;
class QDateTime;
class QTime;

// ---- Field splitting

inline constexpr int MaxSplitFields = 200;
// Fields 1..200 of the line split last; entry 0 is not used. Every split overwrites them.
extern QString SplitFields[MaxSplitFields + 1];

// Every field of the line: the separator outside `quote`s ends a field and the quotes are
// dropped (a space as `quote` means no quoting); an empty last field is not counted.
QStringList SplitQuotedFields(const QString &line, QChar separator, QChar quote);
// The same into SplitFields. Returns the number of fields found, also those beyond the 200 kept.
int SplitLineQuoted(const QString &line, QChar separator, QChar quote);
int SplitLine(const QString &line, QChar separator);

// ---- Numbers and text

QString RealToStr(double x);
QString RealToStrF(int width, int decimals, double x);
QString RealToStrNZ(double x);
QString RealToStrPadNZ(int width, double x);
// 0 for anything that is not a number.
double StrToReal(const QString &text);
// Halves go to the even neighbour; values beyond the int range are clamped.
int StrToIntRound(const QString &text);
double StrToRealSep(const QString &text, QChar separator);
QString IntToStr2(int n);
QString HexDigit(int nibble);
QString ByteToHex(uint8_t value);
int BoolToInt(bool b);
QString BoolToDigit(bool b);
bool DigitToBool(const QString &text);
// Both give 1 for n <= 0 and saturate at the int64 maximum instead of overflowing.
int64_t PowerOf2(int n);
int64_t Factorial(int n);

// ---- Comparisons and geometry

struct TRealRect
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

bool IsInRange(double value, double low, double high);
bool IsBetween(double value, double a, double b);
double MinReal(double a, double b);
double MaxReal(double a, double b);
void ClampInt(int &n, int low, int high);
void SetRealRect(TRealRect &rect, double left, double top, double right, double bottom);
// Map coordinates: y grows upwards, so Top >= Bottom.
bool PointInRealRect(const TRealRect &rect, double x, double y);
// Radians in [0, 2*pi).
double VectorAngle(double dx, double dy);

// ---- Bit sets: bit n counts from 1 for the lowest bit; an n outside the width is ignored.

void SetWordBit(uint16_t &bits, int n, int value);
void SetSmallBit(int16_t &bits, int n, int value);
void SetByteBit(uint8_t &bits, int n, int value);
void SetLongBit(int32_t &bits, int n, int value);
bool IsWordBitSet(uint16_t bits, int n);
bool IsLongBitSet(int32_t bits, int n);

// ---- Text

QString CopyFrom(const QString &text, int pos);
int PosFrom(const QString &part, const QString &text, int start);
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);
QString SpacesToUrl(const QString &text);
void OverwriteAt(QString &text, const QString &part, int pos);
QString TrimRightSpaces(const QString &text);
QString RemoveSpaces(const QString &text);
QString UpperCaseAscii(const QString &text);
QString Spaces(int n);
QString RepeatChar(uint8_t n, QChar c);
QString CenterText(const QString &text, int width);
QString PadRight(const QString &text, int width);
QString PadLeft(const QString &text, int width);
QString FitWidth(const QString &text, int width);
QString FixWidth(const QString &text, int width);
QString FitWidthRight(const QString &text, int width);
void PlaceTextRight(QString &line, int unused, int to, const QString &text);
void PlaceTextLeft(QString &line, int from, int to, const QString &text);

// ---- Time and dates

struct TPackedClockTime
{
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Hundredths = 0;
};

// The date of a stage in the event settings.
struct TDateRec
{
    uint16_t Day = 0;
    uint16_t Month = 0;
    uint16_t Year = 0;
};

TPackedClockTime PackTime(int hour, int minute, int second, int millisecond);
TPackedClockTime PackedTimeNow();
double NowSecondsOfHour();
QString TimeNowToStr(bool withSeconds, bool withHundredths);
QString PackedClockToStr(const TPackedClockTime &time, bool withSeconds, bool withHundredths);
QString DateTodayToStr();
QString DateRecToStr(const TDateRec &date);
// The date and time of printed pages and exported reports: "d.M.yyyy H:mm:ss".
QString DateTimeToStr(const QDateTime &when);
QString DayNameLong(const QDate &date);
QString DayNameShort(const QDate &date);
// The running time since the stage's zero time as minutes.secondshundredths; a clock before
// the zero time counts as past midnight.
double StageRunningMinutes(bool withMilliseconds, int zeroHour, int zeroMinute);
double StageRunningMinutesAt(
    const QTime &clock, bool withMilliseconds, int zeroHour, int zeroMinute);

// ---- Paths and files

QString StripPath(const QString &name);
QString StripFileName(const QString &name);
// The extension is looked for in the last path component only.
QString StripExtension(const QString &name);
QString GetExtNoDot(const QString &name);
bool NameHasExtension(const QString &name);
bool MyFileExists(const QString &name);
bool DirExists(const QString &path);
QString DirWithSlash(const QString &folder);
void DeleteFileIfExists(const QString &name);
// Throws EInOutError when the rename or the erasing fails.
void RenameFileReplace(const QString &oldName, const QString &newName);
// Leaves `text` unchanged when the file does not exist.
void ReadFirstLine(const QString &name, QString &text);
void AppendFileText(const QString &name, QString &text);
// Throws EInOutError when the file cannot be written.
void SaveStringToFile(const QString &text, const QString &name);
qint64 CountFileBytes(const QString &name, bool shared);
// The line from `offset` up to its end (CR LF, LF, or a CR alone), without that end.
// `consumed` gets the bytes it took in the file, its end included; `complete` whether it had an
// end, so that a follower of a growing file can leave a line another program is still writing
// for later. Throws EInOutError when the file cannot be opened.
QString ReadLineAt(
    const QString &name, qint64 offset, qint64 *consumed = nullptr, bool *complete = nullptr);
int EstimateLineCount(const QString &name);
bool IsFolderWritable(const QString &folder);

// ---- Run log: one dated line per event, flushed at once so it survives a crash. A failure
// to write it never reaches the caller.

// 0 switches the log off; a line is written when its level is at most this.
extern int LogLevel;
void OpenRunLog(const QString &basePath);
void WriteLog(const QString &text, int level);
void CloseRunLog();

// ---- Checksum frames: start mark, payload, optional sum byte (payload bytes modulo 256),
// end mark; 8-bit data handled byte for byte.

// A receive buffer holding more than this without a complete frame is cut back.
inline constexpr qsizetype MaxFrameBuffer = 4096;

uint8_t SumBytes(const QByteArray &bytes, qsizetype n);
bool CheckByteSum(const QByteArray &bytes);
void BuildChecksumFrame(const QByteArray &payload, bool withSum, const QByteArray &startMark,
    const QByteArray &endMark, QByteArray &frame);
bool ExtractChecksumFrame(const QByteArray &buffer, QByteArray &payload, QByteArray &rest,
    bool withSum, const QByteArray &startMark, const QByteArray &endMark);
// Copies at most `capacity` bytes; returns how many were copied.
qsizetype StrToBuffer(const QByteArray &bytes, char *buffer, qsizetype capacity);
QByteArray BytesToStr(const char *buffer, qsizetype n);

// ---- XML text look-ups for the program's own small files (exact, case-sensitive search)

QString GetXmlAttr(const QString &xml, const QString &name);
// `ok` is false when the value is not a number; the result is then 0.
int GetXmlAttrInt(const QString &xml, const QString &name, bool *ok = nullptr);
double GetXmlAttrReal(const QString &xml, const QString &name, bool *ok = nullptr);
int GetXmlElementFrom(const QString &xml, const QString &tag, QString &content, int from);
int GetXmlElement(const QString &xml, const QString &tag, QString &content);
int GetNextXmlElement(const QString &xml, QString &name, QString &content, int from);
int XmlTagEnd(const QString &xml);
int GetFirstXmlChild(const QString &xml, QString &name, QString &content);
