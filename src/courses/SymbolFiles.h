#pragma once
// The IOF description symbols (the pictograms of columns C to H) and their names, read from the
// installation files in the program folder: "SYMBOLS.DAT" (303-byte records: a scrambled
// 48 x 48 one-bit bitmap, the column byte, the code), the name file of the language (41-byte
// records: key, name, code), "FONT.DAT" and the symbol-font map "PIKT_DEF.CFG".
//
// The program folder is read-only, so the files are read whole when they are opened and never
// written; a missing name file is reported and reads as empty, a missing "FONT.DAT" or
// "PIKT_DEF.CFG" reads as empty. Records are numbered from 1 in file order; a lookup finds the
// first record whose code equals the code exactly.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <array>
#include <cstdint>

constexpr int SymbolRecordSize = 303;
constexpr int SymbolNameRecordSize = 41;
constexpr int SymbolBitmapSize = 288;

using TSymbolBitmap = std::array<uint8_t, SymbolBitmapSize>;

// The one loaded symbol: what the sheets and the textual descriptions read.
struct TCurrentSymbol
{
    QString Code; // up to 7 characters
    QString Key; // up to 3
    QString Name; // up to 22
    TSymbolBitmap Bitmap {}; // unscrambled, in the band layout of the file
    uint8_t Column = 0; // the description string the symbol belongs to
};

// The name file of the current language ("SYM_NAME.ENG", "SYM_NAME.CZE", "SYM_NAME.SVK"),
// chosen by the language switch.
extern QString SymbolNameFile;

extern bool SymbolFilesOpen;
TCurrentSymbol &CurrentSymbol();

void OpenSymbolFiles();
void CloseSymbolFiles();
void LoadSymbolNameLists();
void FreeSymbolNameLists();

// One entry per record with a code: the code padded to 7, then the record number
// right-aligned in 5, cut to 12. Empty while the lists are not loaded.
const QStringList &SymbolCodeList();
const QStringList &SymbolNameList();

// 1-based record numbers; -1 when there is none (always for an empty code).
int FindSymbolRecord(const QString &code);
int FindSymbolNameByCode(const QString &code);
int SymbolRecordCount();
int SymbolNameCount();
// The raw 303 bytes of a symbol record (still scrambled); empty outside 1..count.
QByteArray SymbolRecordAt(int number);
QString SymbolCodeAt(int number);
uint8_t SymbolColumnAt(int number);
QString SymbolNameAt(int number);
QString SymbolNameOfCode(const QString &code);
// The lines of the symbol-font map, as the file holds them.
const QStringList &SymbolFontMap();

void LoadCurrentSymbolByCode(const QString &code);
void ClearCurrentSymbol();

// Unscrambles the first 288 bytes of a record buffer in place; shorter buffers are left alone.
void UnscrambleSymbolBitmap(QByteArray &record);
// A pixel of a bitmap, column x and row y 1..48; false outside the bitmap.
bool SymbolPixel(int x, int y, const TSymbolBitmap &bitmap);
QColor SymbolColor(const QString &code);

// Closes the files and forgets everything, the current symbol included (tests).
void ResetSymbolFiles();
