/*
 * Keeps the symbol data files in memory as raw bytes and decodes fixed-size records from them on
 * request, by record numbers that start at 1. OpenSymbolFiles has to run first; until then the
 * record counts are 0 and the look-ups answer with -1 or an empty value. A symbol is reached
 * through its code: LoadCurrentSymbolByCode finds the name record, then the symbol record with the
 * same code, and unscrambles the bitmap into the shared CurrentSymbol.
 */
#include "courses/SymbolFiles.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/FormatS.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/RecordCodec.h"

#include <QtCore/QFile>

QString SymbolNameFile = QStringLiteral("SYM_NAME.ENG");
bool SymbolFilesOpen = false;

namespace {

// The bitmap takes the first 288 bytes, 6 bands of 48, so the column byte follows it directly and
// the code's length byte comes next.
constexpr int ColumnByteAt = 288;
constexpr int SymbolCodeAtOffset = 289;
// Each string is a length byte plus its full capacity: the key takes 1 + 3 bytes from 0, the name
// 1 + 22 bytes from 4, which puts the code at 27.
constexpr int NameKeyAt = 0;
constexpr int NameTextAt = 4;
constexpr int NameCodeAt = 27;
constexpr int CodeCapacity = 13;
constexpr int ChecksumWanted = 75;

struct TSymbolFiles
{
    QByteArray Symbols;
    QByteArray Names;
    QByteArray Font;
    QStringList FontMap;
    QStringList CodeList;
    QStringList NameList;
};

TSymbolFiles &files()
{
    static TSymbolFiles state;
    return state;
}

QString programFile(const QString &name)
{
    return ResolveNoCase(ProgramFolder + QLatin1Char('/') + name);
}

// The whole file, or a null array when it cannot be read.
QByteArray readWhole(const QString &name)
{
    QFile file(programFile(name));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray data = file.readAll();
    // An empty file that exists must not look like a missing one, so a null result becomes an
    // empty array that is not null.
    if (data.isNull()) data = QByteArray("");
    return data;
}

// A trailing part shorter than a record is not a record.
int recordCount(const QByteArray &data, int size)
{
    return int(data.size() / size);
}

// The number is not checked here: it has to lie between 1 and recordCount, or the span would reach
// outside the data. Record 3 starts at 2 * size.
RecordCodec::ConstBytes recordOf(const QByteArray &data, int size, int number)
{
    const auto all = RecordCodec::bytesOf(data);
    return all.subspan(size_t(number - 1) * size_t(size), size_t(size));
}

QString symbolCode(int number)
{
    return RecordCodec::readShortString(
        recordOf(files().Symbols, SymbolRecordSize, number), SymbolCodeAtOffset, CodeCapacity);
}

QString nameCode(int number)
{
    return RecordCodec::readShortString(
        recordOf(files().Names, SymbolNameRecordSize, number), NameCodeAt, CodeCapacity);
}

// Builds 12 characters, the code padded to 7 and the number right-aligned in 5: "5.11" with number
// 42 gives "5.11", three spaces, three spaces and "42". The number keeps its columns as long as
// the code has at most 7 characters.
QString listEntry(const QString &code, int number)
{
    return (code.leftJustified(7) + QString::number(number).rightJustified(5)).left(12);
}

void reportMissing(const QString &name)
{
    MyMessageDlg(QString(), FormatS(LangText("Soubor %s nebyl nalezen", "File %s not found"), {name}),
        mtError, mbOK, 0);
}

} // namespace

TCurrentSymbol &CurrentSymbol()
{
    static TCurrentSymbol symbol;
    return symbol;
}

// Nothing is stored until SYMBOLS.DAT has been read, so a failure leaves the state closed and a
// later call tries again. A missing name file is reported but only leaves the names empty.
void OpenSymbolFiles()
{
    if (SymbolFilesOpen) return;
    TSymbolFiles &f = files();
    const QByteArray symbols = readWhole(QStringLiteral("SYMBOLS.DAT"));
    // Start-up has checked that it exists; one removed while the program runs leaves the
    // symbols closed rather than ending the program.
    if (symbols.isNull()) {
        reportMissing(QStringLiteral("SYMBOLS.DAT"));
        return;
    }
    // The sum may wrap around without harm, as only its value modulo 256 counts. A mismatch is
    // reported and loading goes on.
    unsigned sum = 0;
    for (char byte : symbols)
        sum += uint8_t(byte);
    if (sum % 256 != ChecksumWanted)
        MyMessageDlg(QString(),
            LangText("Soubor piktogramů je poškozen", "IOF description file is corrupted"), mtError,
            mbOK, 0);

    QByteArray names = readWhole(SymbolNameFile);
    if (names.isNull()) {
        reportMissing(SymbolNameFile);
        names = QByteArray("");
    }
    const QByteArray font = readWhole(QStringLiteral("FONT.DAT"));
    const QByteArray fontMap = readWhole(QStringLiteral("PIKT_DEF.CFG"));

    f.Symbols = symbols;
    f.Names = names;
    f.Font = font;
    // Lines end at CR LF, LF or a CR alone, whichever the file was saved with.
    f.FontMap = SplitTextLines(FromAnsi(fontMap));
    // The flag has to be set before the lists are built, because LoadSymbolNameLists leaves them
    // empty while the files count as closed.
    SymbolFilesOpen = true;
    LoadSymbolNameLists();
}

void CloseSymbolFiles()
{
    if (!SymbolFilesOpen) return;
    TSymbolFiles &f = files();
    f.Symbols.clear();
    f.Names.clear();
    f.Font.clear();
    f.FontMap.clear();
    SymbolFilesOpen = false;
    FreeSymbolNameLists();
}

void LoadSymbolNameLists()
{
    TSymbolFiles &f = files();
    f.CodeList.clear();
    f.NameList.clear();
    if (!SymbolFilesOpen) return;
    for (int number = 1; number <= SymbolRecordCount(); ++number) {
        const QString code = symbolCode(number);
        // Records without a code are left out, so a row of the list is not a record number; the
        // number has to be taken from the entry itself.
        if (!code.isEmpty()) f.CodeList.append(listEntry(code, number));
    }
    for (int number = 1; number <= SymbolNameCount(); ++number) {
        const QString code = nameCode(number);
        if (!code.isEmpty()) f.NameList.append(listEntry(code, number));
    }
}

void FreeSymbolNameLists()
{
    TSymbolFiles &f = files();
    f.CodeList.clear();
    f.NameList.clear();
}

const QStringList &SymbolCodeList()
{
    return files().CodeList;
}

const QStringList &SymbolNameList()
{
    return files().NameList;
}

const QStringList &SymbolFontMap()
{
    return files().FontMap;
}

int SymbolRecordCount()
{
    return recordCount(files().Symbols, SymbolRecordSize);
}

int SymbolNameCount()
{
    return recordCount(files().Names, SymbolNameRecordSize);
}

int FindSymbolRecord(const QString &code)
{
    // Without this test an empty code would match the first record whose code is blank.
    if (code.isEmpty()) return -1;
    for (int number = 1; number <= SymbolRecordCount(); ++number)
        if (symbolCode(number) == code) return number;
    return -1;
}

int FindSymbolNameByCode(const QString &code)
{
    if (code.isEmpty()) return -1;
    for (int number = 1; number <= SymbolNameCount(); ++number)
        if (nameCode(number) == code) return number;
    return -1;
}

// Returns a copy of the record with its bitmap still scrambled; callers that want pixels pass it
// to UnscrambleSymbolBitmap.
QByteArray SymbolRecordAt(int number)
{
    if (number < 1 || number > SymbolRecordCount()) return QByteArray();
    return files().Symbols.mid(qsizetype(number - 1) * SymbolRecordSize, SymbolRecordSize);
}

QString SymbolCodeAt(int number)
{
    if (number < 1 || number > SymbolRecordCount()) return QString();
    return symbolCode(number);
}

uint8_t SymbolColumnAt(int number)
{
    if (number < 1 || number > SymbolRecordCount()) return 0;
    return RecordCodec::readU8(recordOf(files().Symbols, SymbolRecordSize, number), ColumnByteAt);
}

QString SymbolNameAt(int number)
{
    if (number < 1 || number > SymbolNameCount()) return QString();
    return RecordCodec::readShortString(
        recordOf(files().Names, SymbolNameRecordSize, number), NameTextAt, 22);
}

QString SymbolNameOfCode(const QString &code)
{
    const int number = FindSymbolNameByCode(code);
    return number < 0 ? QString() : SymbolNameAt(number);
}

void ClearCurrentSymbol()
{
    CurrentSymbol() = TCurrentSymbol();
}

// The symbol is built in a local and assigned as a whole, so nothing of the previous one remains.
// When the name exists but no symbol record has its code, the bitmap and column keep their initial
// values.
void LoadCurrentSymbolByCode(const QString &code)
{
    const int nameNumber = FindSymbolNameByCode(code);
    if (nameNumber < 0) {
        ClearCurrentSymbol();
        return;
    }
    const auto name = recordOf(files().Names, SymbolNameRecordSize, nameNumber);
    TCurrentSymbol symbol;
    symbol.Name = RecordCodec::readShortString(name, NameTextAt, 22);
    symbol.Key = RecordCodec::readShortString(name, NameKeyAt, 3);
    const QString nameCodeText = RecordCodec::readShortString(name, NameCodeAt, CodeCapacity);
    symbol.Code = nameCodeText.left(7);
    // The search uses the full code, up to 13 characters, and not symbol.Code, which is cut to 7.
    const int symbolNumber = FindSymbolRecord(nameCodeText);
    if (symbolNumber > 0) {
        QByteArray record = SymbolRecordAt(symbolNumber);
        // This changes the copy in place and leaves the loaded file data scrambled. It must run
        // once per copy, as a second pass would garble the bitmap.
        UnscrambleSymbolBitmap(record);
        for (int i = 0; i < SymbolBitmapSize; ++i)
            symbol.Bitmap[size_t(i)] = uint8_t(record[i]);
        symbol.Column = uint8_t(record[ColumnByteAt]);
    }
    CurrentSymbol() = symbol;
}

void UnscrambleSymbolBitmap(QByteArray &record)
{
    if (record.size() < SymbolBitmapSize) return;
    for (int band = 1; band <= 6; ++band)
        for (int j = 1; j <= 48; ++j) {
            const int at = (band - 1) * 48 + (j - 1);
            // The key depends on the position: 1 + 77 + 3 = 81 for the first byte, 48 + 77 + 18 =
            // 143 for the last.
            const uint8_t key = uint8_t(j + 77 + 3 * band);
            // The XOR comes first, then 3 is taken off modulo 256: a first byte of 82 gives 82 ^
            // 81 = 3 and so 0.
            record[at] = char(uint8_t(uint8_t(key ^ uint8_t(record[at])) - 3));
        }
}

// Each byte holds 8 pixels of one column, the lowest bit on top, and each band of 48 bytes covers
// 8 rows. Pixel x 10, y 20 is bit 3 of byte 2 * 48 + 9 = 105. Coordinates outside 1 to 48 read as
// unset.
bool SymbolPixel(int x, int y, const TSymbolBitmap &bitmap)
{
    if (x < 1 || x > 48 || y < 1 || y > 48) return false;
    return (bitmap[size_t((y - 1) / 8 * 48 + (x - 1))] >> ((y - 1) % 8)) & 1;
}

QColor SymbolColor(const QString &code)
{
    // Positions past the end give a null character, so short and empty codes fall through to
    // black.
    const auto at = [&code](int i) { return i < code.size() ? code.at(i) : QChar(); };
    const QChar first = at(0), third = at(2);
    // The dot is required so that codes such as "10.2" and "11.1" are not taken for group 1; they
    // end up black.
    if (first == QLatin1Char('1') && at(1) == QLatin1Char('.')) return QColor(128, 0, 0);
    if (first == QLatin1Char('3')) return QColor(0, 0, 255);
    if (first == QLatin1Char('4')) return QColor(0, 128, 0);
    if (first == QLatin1Char('7')) return QColor(255, 0, 255);
    if (first == QLatin1Char('9')) return QColor(255, 0, 0);
    if (first == QLatin1Char('8')) {
        if (third == QLatin1Char('2') || third == QLatin1Char('3') || third == QLatin1Char('8'))
            return QColor(128, 0, 0);
        // "8.10" needs its fourth character looked at, which tells it from "8.1" and "8.11"; those
        // two stay black.
        if (third == QLatin1Char('4') || third == QLatin1Char('5') || third == QLatin1Char('9')
            || (third == QLatin1Char('1') && at(3) == QLatin1Char('0')))
            return QColor(0, 128, 0);
        if (third == QLatin1Char('7')) return QColor(0, 0, 255);
    }
    return QColor(0, 0, 0);
}

// CloseSymbolFiles returns at once when nothing is open, so the lists are freed here as well. The
// default name file takes effect at the next OpenSymbolFiles.
void ResetSymbolFiles()
{
    CloseSymbolFiles();
    FreeSymbolNameLists();
    ClearCurrentSymbol();
    SymbolNameFile = QStringLiteral("SYM_NAME.ENG");
}
