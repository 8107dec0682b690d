// The IOF description symbol files: opening with the file sum, lookups, the lists, the current
// symbol, colours, and the symbol set that the program ships.

#include "courses/SymbolCodes.h"
#include "courses/SymbolFiles.h"
#include "platform/Folders.h"
#include "platform/RecordCodec.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

namespace {

// A symbol record as the file holds it: the bitmap scrambled, the column byte, the code.
QByteArray symbolRecord(const QString &code, uint8_t column, const TSymbolBitmap &bitmap = {})
{
    // The zero fill matters: bytes that no write below reaches stay 0, so the file sum depends
    // only on the bitmap, the column and the code.
    QByteArray record(SymbolRecordSize, '\0');
    for (int band = 1; band <= 6; ++band)
        for (int j = 1; j <= 48; ++j) {
            // Bands are 8 rows high and 48 bytes wide, so band 2, j 1 lands on byte 48 and band 6,
            // j 48 on byte 287, the last one before the column byte.
            const int at = (band - 1) * 48 + (j - 1);
            // This is the inverse of UnscrambleSymbolBitmap, which applies the key first and then
            // subtracts 3. A blank byte in band 1, j 1 is stored as 3 ^ 81 = 82, so an empty
            // drawing is not stored as zeros. The inner cast keeps the addition in 8 bits: 254 + 3
            // becomes 1.
            record[at] = char(uint8_t(uint8_t(bitmap[size_t(at)] + 3) ^ uint8_t(j + 77 + 3 * band)));
        }
    // The writes go through this view into the record itself, which is then returned.
    auto bytes = RecordCodec::bytesOf(record);
    RecordCodec::writeU8(bytes, 288, column);
    RecordCodec::writeShortString(bytes, 289, 13, code);
    return record;
}

// Each text field is a length byte followed by its capacity, which fixes the offsets: the key
// takes bytes 0 to 3, the name 4 to 26, and the code starts at 27. The key defaults to empty, as
// in the shipped name files.
QByteArray nameRecord(const QString &code, const QString &name, const QString &key = {})
{
    QByteArray record(SymbolNameRecordSize, '\0');
    auto bytes = RecordCodec::bytesOf(record);
    RecordCodec::writeShortString(bytes, 0, 3, key);
    RecordCodec::writeShortString(bytes, 4, 22, name);
    RecordCodec::writeShortString(bytes, 27, 13, code);
    return record;
}

// The cast to uint8_t is needed because char may be signed, and a byte such as 0x80 would then be
// subtracted instead of added. The result is in the range 0 to 255.
int byteSum(const QByteArray &data)
{
    unsigned sum = 0;
    for (char b : data)
        sum += uint8_t(b);
    return int(sum % 256);
}

// Appends a record with an empty code whose first byte brings the file sum to `sum`.
QByteArray withSum(QByteArray symbols, int sum)
{
    // All other bytes stay zero, so the code is empty and the record adds nothing to the sum but
    // its first byte. It still counts as a record, which the tests on SymbolRecordCount must allow
    // for.
    QByteArray closing(SymbolRecordSize, '\0');
    // Adding 256 keeps the difference from going negative for any sum from 0 to 255. With a wanted
    // sum of 75 and a present one of 200 the byte is 131, and 200 + 131 = 331 leaves 75.
    closing[0] = char(uint8_t((sum - byteSum(symbols) + 256) % 256));
    return symbols + closing;
}

// WriteOnly truncates a file that exists, so a second call replaces the content completely. A
// short write counts as a failure, and so does the -1 that write returns on an error.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart has to check for existence itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both macros must expand to string literals; the tests decode them as UTF-8. The first folder
// also serves as ProgramFolder when the shipped set is opened.
const char *const ShareDir = TRELKIN_SHARE_DIR;
const char *const GeneratedDir = TRELKIN_GENERATED_SYMBOLS;
const QStringList ShippedFiles = {QStringLiteral("SYMBOLS.DAT"), QStringLiteral("SYM_NAME.ENG"),
    QStringLiteral("SYM_NAME.CZE"), QStringLiteral("SYM_NAME.SVK"), QStringLiteral("FONT.DAT"),
    QStringLiteral("PIKT_DEF.CFG")};

// The old numbering that opening an old event converts, and the sheet's own symbols.
const QStringList OldCodes = {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("1.3"),
    QStringLiteral("1.4"), QStringLiteral("1.5"), QStringLiteral("1.6"), QStringLiteral("1.7"),
    QStringLiteral("1.8"), QStringLiteral("1.9"), QStringLiteral("1.10"), QStringLiteral("1.11"),
    QStringLiteral("1.12"), QStringLiteral("1.13"), QStringLiteral("1.14"), QStringLiteral("1.15"),
    QStringLiteral("2.1"), QStringLiteral("2.2"), QStringLiteral("2.3"), QStringLiteral("2.4"),
    QStringLiteral("2.5"), QStringLiteral("2.6"), QStringLiteral("2.7"), QStringLiteral("2.8"),
    QStringLiteral("3.1"), QStringLiteral("3.2"), QStringLiteral("3.3"), QStringLiteral("3.4"),
    QStringLiteral("3.5"), QStringLiteral("3.6"), QStringLiteral("3.7"), QStringLiteral("3.8"),
    QStringLiteral("3.9"), QStringLiteral("3.10"), QStringLiteral("3.11"), QStringLiteral("3.12"),
    QStringLiteral("4.1"), QStringLiteral("4.2"), QStringLiteral("4.3"), QStringLiteral("4.4"),
    QStringLiteral("4.5"), QStringLiteral("4.6"), QStringLiteral("4.7"), QStringLiteral("4.8"),
    QStringLiteral("4.9"), QStringLiteral("4.10"), QStringLiteral("5.1"), QStringLiteral("5.2"),
    QStringLiteral("5.3"), QStringLiteral("5.4"), QStringLiteral("5.5"), QStringLiteral("5.6"),
    QStringLiteral("5.7"), QStringLiteral("5.8"), QStringLiteral("5.9"), QStringLiteral("5.10"),
    QStringLiteral("5.11"), QStringLiteral("6.1"), QStringLiteral("6.2"), QStringLiteral("6.3"),
    QStringLiteral("6.4"), QStringLiteral("6.5"), QStringLiteral("6.6"), QStringLiteral("6.7"),
    QStringLiteral("6.8"), QStringLiteral("6.9"), QStringLiteral("6.10"), QStringLiteral("6.11"),
    QStringLiteral("6.12"), QStringLiteral("7.1"), QStringLiteral("7.2"), QStringLiteral("7.3"),
    QStringLiteral("7.4"), QStringLiteral("7.5"), QStringLiteral("7.6"), QStringLiteral("7.7"),
    QStringLiteral("7.8"), QStringLiteral("7.9"), QStringLiteral("7.10"), QStringLiteral("7.11"),
    QStringLiteral("7.12"), QStringLiteral("7.13"), QStringLiteral("7.14"), QStringLiteral("8.1"),
    QStringLiteral("8.2"), QStringLiteral("8.3"), QStringLiteral("8.4"), QStringLiteral("8.5"),
    QStringLiteral("8.6"), QStringLiteral("8.7L"), QStringLiteral("8.7U"), QStringLiteral("8.8"),
    QStringLiteral("8.9"), QStringLiteral("8.10"), QStringLiteral("8.11"), QStringLiteral("8.12"),
    QStringLiteral("9.1"), QStringLiteral("9.2"), QStringLiteral("9.3"), QStringLiteral("9.4"),
    QStringLiteral("9.1a")};
// The old locations that carry a direction: side, edge, inside and outside corner, tip, part,
// foot, end and bend.
const QStringList OldDirectedCodes = {QStringLiteral("8.1"), QStringLiteral("8.2"),
    QStringLiteral("8.3"), QStringLiteral("8.4"), QStringLiteral("8.5"), QStringLiteral("8.6"),
    QStringLiteral("8.9"), QStringLiteral("8.10"), QStringLiteral("8.12")};
// Appended to an old code as a suffix, so 8.1 and SW are converted as 8.1SW.
const QStringList Directions = {QStringLiteral("N"), QStringLiteral("NE"), QStringLiteral("E"),
    QStringLiteral("SE"), QStringLiteral("S"), QStringLiteral("SW"), QStringLiteral("W"),
    QStringLiteral("NW")};
// These go into the wanted codes as they stand, without ConvertOldSymbolCode, and all belong to
// column 0.
const QStringList SheetCodes = {QStringLiteral("601.1"), QStringLiteral("601.2"),
    QStringLiteral("602"), QStringLiteral("603"), QStringLiteral("603.1"), QStringLiteral("603.2"),
    QStringLiteral("603.3"), QStringLiteral("603.4"), QStringLiteral("604"), QStringLiteral("606.1"),
    QStringLiteral("606.2"), QStringLiteral("606.3"), QStringLiteral("606.4"),
    QStringLiteral("606.5")};

// The column byte a shipped code belongs to, by its group.
int expectedColumn(const QString &code)
{
    // The number before the first dot decides, so 11.14NE gives group 11 and column 7. Text that
    // is no number gives 0 from toInt and falls in with group 0.
    const int group = code.section(QLatin1Char('.'), 0, 0).toInt();
    if (group >= 600) return 0;
    if (group == 0) return 1;
    if (group <= 7) return 2;
    if (group == 8) return 3;
    if (group == 10) return 4;
    if (group == 11) return 7;
    if (group == 12) return 8;
    // Group 9 and the groups from 13 to 599 have no column. No column byte equals -1, so a shipped
    // code from one of them fails the comparison.
    return -1;
}

} // namespace

// The functions under test keep their state in globals such as ProgramFolder, SymbolNameFile and
// SymbolFilesOpen. Each test therefore starts from a reset and an empty temporary program folder,
// writes the files it needs and only then opens them. The tests of the shipped set point
// ProgramFolder at the share folder instead.
class TestSymbolFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program;
    QString savedProgramFolder;

    // Only writes the two files; the test still has to call OpenSymbolFiles. Called again in the
    // same test, it replaces both files, and an empty names array leaves a name file of zero
    // length.
    void install(const QByteArray &symbols, const QByteArray &names)
    {
        QVERIFY(writeFile(program->filePath(QStringLiteral("SYMBOLS.DAT")), symbols));
        QVERIFY(writeFile(program->filePath(QStringLiteral("SYM_NAME.ENG")), names));
    }

    // Both globals have to be set before the open, which uses them to find the files. The cleanup
    // after the test puts the program folder back.
    void useShippedFiles(const QString &nameFile)
    {
        ProgramFolder = QString::fromUtf8(ShareDir);
        SymbolNameFile = nameFile;
        OpenSymbolFiles();
        QVERIFY(SymbolFilesOpen);
    }

private Q_SLOTS:
    // Runs once before the first init, while ProgramFolder still has the value from before the
    // tests.
    void initTestCase() { savedProgramFolder = ProgramFolder; }

    void init()
    {
        // Resetting comes first because the assignment below destroys the previous QTemporaryDir,
        // which removes that folder with its files.
        ResetSymbolFiles();
        program = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid());
        ProgramFolder = program->path();
    }

    // Qt Test calls this after each test function and data row, failed ones included, so no open
    // file or changed folder carries over to the next.
    void cleanup()
    {
        ResetSymbolFiles();
        ProgramFolder = savedProgramFolder;
    }

    // The sum 75 is the one accepted value. Its two neighbours and 0 each bring exactly one error
    // box.
    void fileSumDecidesTheBox_data()
    {
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("boxes");
        QTest::newRow("75") << 75 << 0;
        QTest::newRow("76") << 76 << 1;
        QTest::newRow("74") << 74 << 1;
        QTest::newRow("0") << 0 << 1;
    }

    void fileSumDecidesTheBox()
    {
        QFETCH(int, sum);
        QFETCH(int, boxes);
        QByteArray symbols = symbolRecord(QStringLiteral("1.3"), 2);
        // The byte total passes 256 many times; only its rest counts.
        for (int i = 0; i < 6; ++i)
            symbols += symbolRecord(QStringLiteral("2.%1").arg(i), 2);
        // The closing record must be added last, since its first byte is worked out from
        // everything before it.
        symbols = withSum(symbols, sum);
        install(symbols, nameRecord(QStringLiteral("1.3"), QStringLiteral("Re-entrant")));

        ScriptedDialogs dialogs;
        OpenSymbolFiles();
        OpenSymbolFiles(); // already open: nothing again
        // Two opens still give at most one box, which shows that the second call does not check
        // the sum again.
        QCOMPARE(dialogs.boxes.size(), boxes);
        if (boxes) {
            QCOMPARE(dialogs.boxes.first().message, QStringLiteral("IOF description file is corrupted"));
            QCOMPARE(dialogs.boxes.first().type, mtError);
        }
        // Opened and usable either way.
        QVERIFY(SymbolFilesOpen);
        QCOMPARE(FindSymbolRecord(QStringLiteral("1.3")), 1);
        QCOMPARE(SymbolNameOfCode(QStringLiteral("1.3")), QStringLiteral("Re-entrant"));

        // The second close must do no harm. Afterwards lookups miss with -1 and the code list is
        // empty, so nothing is answered from the closed files.
        CloseSymbolFiles();
        CloseSymbolFiles();
        QVERIFY(!SymbolFilesOpen);
        QCOMPARE(FindSymbolRecord(QStringLiteral("1.3")), -1);
        QVERIFY(SymbolCodeList().isEmpty());
    }

    void listsSkipEmptyCodesButCountThem()
    {
        install(withSum(symbolRecord(QStringLiteral("1.3"), 2) + symbolRecord(QString(), 2)
                        + symbolRecord(QStringLiteral("11.14NE"), 7),
                    75),
            nameRecord(QString(), QStringLiteral("nothing")) + nameRecord(QStringLiteral("1.3"), QStringLiteral("Re-entrant")));
        ScriptedDialogs dialogs;
        OpenSymbolFiles();
        QVERIFY(dialogs.boxes.isEmpty());
        // The closing record of the file sum has no code either.
        QCOMPARE(SymbolRecordCount(), 4);
        // Each entry is the code padded to 11 characters and then the record number. The number is
        // the position in the file, so 11.14NE shows 3 and not 2, although record 2 is left out of
        // the list.
        QCOMPARE(SymbolCodeList(),
            QStringList({QStringLiteral("1.3        1"), QStringLiteral("11.14NE    3")}));
        QCOMPARE(SymbolNameCount(), 2);
        // The name record without a code takes number 1, so the one listed entry carries number 2.
        QCOMPARE(SymbolNameList(), QStringList({QStringLiteral("1.3        2")}));
        // Access by number works for a record without a code too; only the lists and the lookups
        // by code pass over it.
        QCOMPARE(SymbolNameAt(1), QStringLiteral("nothing"));
        // An empty code is never looked up, though records carry one.
        QCOMPARE(FindSymbolRecord(QString()), -1);
        QCOMPARE(FindSymbolNameByCode(QString()), -1);

        // The lists can be emptied and built again while the files stay open.
        FreeSymbolNameLists();
        QVERIFY(SymbolCodeList().isEmpty() && SymbolNameList().isEmpty());
        LoadSymbolNameLists();
        QCOMPARE(SymbolCodeList().size(), 2);
    }

    // Both files hold 5.1 twice, with different columns, drawings, names and keys, so each
    // comparison below shows which record was taken. Lookups must give the lower number, and the
    // current symbol must be put together from the first record of each file.
    void duplicateCodeFirstWins()
    {
        TSymbolBitmap first {}, second {};
        first[0] = 0x01;
        second[0] = 0x80;
        install(withSum(symbolRecord(QStringLiteral("5.1"), 2, first)
                        + symbolRecord(QStringLiteral("5.1"), 3, second),
                    75),
            nameRecord(QStringLiteral("5.1"), QStringLiteral("Road"), QStringLiteral("k"))
                + nameRecord(QStringLiteral("5.1"), QStringLiteral("Other road")));
        OpenSymbolFiles();
        QCOMPARE(FindSymbolRecord(QStringLiteral("5.1")), 1);
        QCOMPARE(FindSymbolNameByCode(QStringLiteral("5.1")), 1);
        QCOMPARE(SymbolNameOfCode(QStringLiteral("5.1")), QStringLiteral("Road"));
        LoadCurrentSymbolByCode(QStringLiteral("5.1"));
        QCOMPARE(CurrentSymbol().Name, QStringLiteral("Road"));
        QCOMPARE(CurrentSymbol().Key, QStringLiteral("k"));
        QCOMPARE(CurrentSymbol().Column, uint8_t(2));
        // Bit 0 of a byte is the top row of its band, so 0x01 from the first record sets row 1,
        // while 0x80 from the second would set row 8.
        QVERIFY(SymbolPixel(1, 1, CurrentSymbol().Bitmap));
        QVERIFY(!SymbolPixel(1, 8, CurrentSymbol().Bitmap));
        // Lookups are exact.
        QCOMPARE(FindSymbolRecord(QStringLiteral("5.10")), -1);
        QCOMPARE(FindSymbolRecord(QStringLiteral("5.")), -1);
    }

    void currentSymbolFollowsTheNameRecord()
    {
        // SymbolPixel takes the column and then the row, both from 1. The pixel is bit (row - 1) %
        // 8 of byte (row - 1) / 8 * 48 + column - 1. For column 3, row 11 that is bit 2 of byte
        // 50, hence the 0x04 below.
        TSymbolBitmap bitmap {};
        bitmap[0] = 0x01; // column 1, row 1
        bitmap[5 * 48 + 47] = 0x80; // column 48, row 48
        bitmap[48 + 2] = 0x04; // column 3, row 11
        install(withSum(symbolRecord(QStringLiteral("11.14NE"), 7, bitmap), 75),
            nameRecord(QStringLiteral("11.14NE"), QStringLiteral("NE foot"))
                + nameRecord(QStringLiteral("9.9"), QStringLiteral("Drawn nowhere")));
        OpenSymbolFiles();

        LoadCurrentSymbolByCode(QStringLiteral("11.14NE"));
        QCOMPARE(CurrentSymbol().Code, QStringLiteral("11.14NE"));
        QCOMPARE(CurrentSymbol().Column, uint8_t(7));
        QVERIFY(SymbolPixel(1, 1, CurrentSymbol().Bitmap));
        QVERIFY(SymbolPixel(48, 48, CurrentSymbol().Bitmap));
        QVERIFY(SymbolPixel(3, 11, CurrentSymbol().Bitmap));
        // The neighbours to the left and above are clear, which a mix-up of the axes or a shift by
        // one bit would not leave so.
        QVERIFY(!SymbolPixel(2, 11, CurrentSymbol().Bitmap));
        QVERIFY(!SymbolPixel(3, 10, CurrentSymbol().Bitmap));
        // Outside the bitmap nothing is set.
        QVERIFY(!SymbolPixel(0, 1, CurrentSymbol().Bitmap));
        // Row 49 would lead to byte 6 * 48 = 288, one past the end of the bitmap, and column 0
        // above to byte -1, so the range has to be checked before the access.
        QVERIFY(!SymbolPixel(1, 49, CurrentSymbol().Bitmap));

        // A name without a drawing: the name, a blank bitmap.
        LoadCurrentSymbolByCode(QStringLiteral("9.9"));
        QCOMPARE(CurrentSymbol().Name, QStringLiteral("Drawn nowhere"));
        // The drawing and column of 11.14NE, loaded just before, must not remain under the new
        // name.
        QVERIFY(CurrentSymbol().Bitmap == TSymbolBitmap {});
        QCOMPARE(CurrentSymbol().Column, uint8_t(0));

        // A drawing without a name record is not loaded.
        install(withSum(symbolRecord(QStringLiteral("2.4"), 2, bitmap), 75), QByteArray());
        // An open call does nothing while the files are open, so the new content is read only
        // after a close.
        CloseSymbolFiles();
        OpenSymbolFiles();
        LoadCurrentSymbolByCode(QStringLiteral("2.4"));
        // The current symbol comes out empty even though SYMBOLS.DAT has a record for 2.4, because
        // the name record is looked for first.
        QVERIFY(CurrentSymbol().Code.isEmpty());
        QVERIFY(CurrentSymbol().Name.isEmpty());
        QVERIFY(CurrentSymbol().Bitmap == TSymbolBitmap {});
    }

    void unscrambleKeysEveryByte()
    {
        // With zeros as input, each bitmap byte comes out as its key minus 3, so the results below
        // show the key directly.
        QByteArray record(SymbolRecordSize, '\0');
        // A mark behind the bitmap, which must come through unchanged: only the first 288 bytes
        // are scrambled.
        record[300] = char(0x55);
        UnscrambleSymbolBitmap(record);
        QCOMPARE(uint8_t(record[0]), uint8_t(78)); // (1 + 77 + 3) - 3
        QCOMPARE(uint8_t(record[47]), uint8_t(48 + 77 + 3 - 3));
        QCOMPARE(uint8_t(record[48]), uint8_t(1 + 77 + 6 - 3)); // band 2
        QCOMPARE(uint8_t(record[287]), uint8_t(uint8_t(48 + 77 + 18) - 3));
        QCOMPARE(uint8_t(record[288]), uint8_t(0));
        QCOMPARE(uint8_t(record[300]), uint8_t(0x55));

        // The key and the subtraction wrap in 8 bits.
        TSymbolBitmap bitmap {};
        // As 37 is odd, 256 steps in a row give every byte value once, and the 288 bytes cover
        // them all. That includes 253 to 255, where adding 3 wraps: 253 becomes 0 and must come
        // back as 0 - 3 = 253.
        for (int i = 0; i < SymbolBitmapSize; ++i)
            bitmap[size_t(i)] = uint8_t(i * 37 + 250);
        QByteArray stored = symbolRecord(QStringLiteral("1.1"), 2, bitmap);
        UnscrambleSymbolBitmap(stored);
        for (int i = 0; i < SymbolBitmapSize; ++i)
            QCOMPARE(uint8_t(stored[i]), bitmap[size_t(i)]);
    }

    // The group before the dot picks the colour, except in group 8, where the number after the dot
    // decides as well. Codes that match no rule are black.
    void symbolColor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QColor>("colour");
        const QColor brown(128, 0, 0), blue(0, 0, 255), green(0, 128, 0), black(0, 0, 0);
        QTest::newRow("1.3") << "1.3" << brown;
        QTest::newRow("1.16") << "1.16" << brown;
        QTest::newRow("3.7") << "3.7" << blue;
        QTest::newRow("4.10") << "4.10" << green;
        QTest::newRow("7.1") << "7.1" << QColor(255, 0, 255);
        QTest::newRow("9.1") << "9.1" << QColor(255, 0, 0);
        QTest::newRow("8.2") << "8.2" << brown;
        QTest::newRow("8.8") << "8.8" << brown;
        QTest::newRow("8.4") << "8.4" << green;
        QTest::newRow("8.9") << "8.9" << green;
        // Green here and black for 8.1 means that the part after the dot is compared as a whole
        // and not by its first digit.
        QTest::newRow("8.10") << "8.10" << green;
        QTest::newRow("8.11") << "8.11" << black;
        QTest::newRow("8.1") << "8.1" << black;
        QTest::newRow("8.7") << "8.7" << blue;
        // Begins with a 1 but is not brown like group 1, so the group has to be read up to the
        // dot.
        QTest::newRow("10.1") << "10.1" << black;
        QTest::newRow("11.14N") << "11.14N" << black;
        QTest::newRow("2.4") << "2.4" << black;
        QTest::newRow("5.11") << "5.11" << black;
        QTest::newRow("6.1") << "6.1" << black;
        // A group number without a dot gets no group colour, although 1.3 is brown.
        QTest::newRow("1 alone") << "1" << black;
        QTest::newRow("8 alone") << "8" << black;
        QTest::newRow("empty") << "" << black;
    }

    void symbolColor()
    {
        QFETCH(QString, code);
        QFETCH(QColor, colour);
        QCOMPARE(SymbolColor(code), colour);
    }

    void missingFilesReadAsEmpty()
    {
        install(withSum(symbolRecord(QStringLiteral("1.3"), 2), 75), QByteArray());
        // The name file is removed after install has written it, so that only SYMBOLS.DAT is
        // there.
        QVERIFY(QFile::remove(program->filePath(QStringLiteral("SYM_NAME.ENG"))));
        ScriptedDialogs dialogs;
        OpenSymbolFiles();
        // One box, for the name file alone: FONT.DAT and PIKT_DEF.CFG are absent as well but bring
        // no message.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("File SYM_NAME.ENG not found"));
        QVERIFY(SymbolFilesOpen);
        QCOMPARE(SymbolNameCount(), 0);
        QCOMPARE(SymbolNameOfCode(QStringLiteral("1.3")), QString());
        QCOMPARE(FindSymbolRecord(QStringLiteral("1.3")), 1);
        QVERIFY(SymbolFontMap().isEmpty());
        // Nothing was created in the program folder.
        QVERIFY(!QFile::exists(program->filePath(QStringLiteral("SYM_NAME.ENG"))));
        QVERIFY(!QFile::exists(program->filePath(QStringLiteral("FONT.DAT"))));

        // Without SYMBOLS.DAT (removed while running) the files stay closed.
        CloseSymbolFiles();
        QVERIFY(QFile::remove(program->filePath(QStringLiteral("SYMBOLS.DAT"))));
        // Drops the box of the first open, so the count below belongs to the second one.
        dialogs.boxes.clear();
        OpenSymbolFiles();
        QVERIFY(!SymbolFilesOpen);
        // The name file is still absent too, yet only SYMBOLS.DAT is reported: without it the open
        // ends there.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("File SYMBOLS.DAT not found"));
    }

    void fontMapAndNameFileFollowTheLanguage()
    {
        install(withSum(symbolRecord(QStringLiteral("1.3"), 2), 75),
            nameRecord(QStringLiteral("1.3"), QStringLiteral("Re-entrant")));
        // Letter case of the file names on disk does not matter.
        QVERIFY(writeFile(program->filePath(QStringLiteral("sym_name.cze")),
            nameRecord(QStringLiteral("1.3"), QStringLiteral("Údolí"))));
        // The two lines end differently on purpose, and neither a CR nor an empty last entry may
        // show up in the map.
        QVERIFY(writeFile(program->filePath(QStringLiteral("Pikt_Def.cfg")),
            QByteArray("1.3    65\r\n11.14N 66\n")));
        OpenSymbolFiles();
        QCOMPARE(SymbolNameOfCode(QStringLiteral("1.3")), QStringLiteral("Re-entrant"));
        QCOMPARE(SymbolFontMap(),
            QStringList({QStringLiteral("1.3    65"), QStringLiteral("11.14N 66")}));

        // The language switch: another name file, then close, open and the lists again.
        SymbolNameFile = QStringLiteral("SYM_NAME.CZE");
        CloseSymbolFiles();
        OpenSymbolFiles();
        FreeSymbolNameLists();
        LoadSymbolNameLists();
        // The accented letters have to survive both the writing of the record and the reading
        // back.
        QCOMPARE(SymbolNameOfCode(QStringLiteral("1.3")), QStringLiteral("Údolí"));
        QCOMPARE(SymbolNameList(), QStringList({QStringLiteral("1.3        1")}));
    }

    // The symbol-font map holds the same lines whatever line ends it was saved with.
    void fontMapLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("1.3    65\r\n11.14N 66\r\n");
        QTest::newRow("LF, none at the end") << QByteArray("1.3    65\n11.14N 66");
        QTest::newRow("CR only") << QByteArray("1.3    65\r11.14N 66\r");
    }
    // A line end after the last line must not add an empty entry, and a missing one must not lose
    // that line.
    void fontMapLineEnds()
    {
        QFETCH(QByteArray, bytes);
        install(withSum(symbolRecord(QStringLiteral("1.3"), 2), 75), QByteArray());
        QVERIFY(writeFile(program->filePath(QStringLiteral("PIKT_DEF.CFG")), bytes));
        OpenSymbolFiles();
        QCOMPARE(SymbolFontMap(),
            QStringList({QStringLiteral("1.3    65"), QStringLiteral("11.14N 66")}));
    }

    // ---- The symbol set the program ships

    void shippedFilesAreTheGeneratorOutput()
    {
        for (const QString &name : ShippedFiles) {
            const QString shipped = QString::fromUtf8(ShareDir) + QLatin1Char('/') + name;
            const QString generated = QString::fromUtf8(GeneratedDir) + QLatin1Char('/') + name;
            // Needed before the comparison, because a missing file reads as empty and would pass
            // for one that is meant to be empty.
            QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
            QVERIFY2(readFile(shipped) == readFile(generated),
                qPrintable(name + QStringLiteral(" differs from the generator's output: build "
                                                 "the target update_symbol_files")));
        }
        QVERIFY(readFile(QString::fromUtf8(ShareDir) + QStringLiteral("/FONT.DAT")).isEmpty());
        QVERIFY(readFile(QString::fromUtf8(ShareDir) + QStringLiteral("/PIKT_DEF.CFG")).isEmpty());
    }

    void shippedSetHoldsEveryConvertedCode()
    {
        ScriptedDialogs dialogs;
        useShippedFiles(QStringLiteral("SYM_NAME.ENG"));
        QVERIFY(dialogs.boxes.isEmpty()); // the file sum is right
        // Collects the codes that must have a drawing: the sheet's own, every converted old code,
        // and the 9 directed codes in each of the 8 directions, which makes 72 more.
        QStringList wanted = SheetCodes;
        for (const QString &old : OldCodes)
            wanted.append(ConvertOldSymbolCode(old));
        for (const QString &old : OldDirectedCodes)
            for (const QString &direction : Directions)
                wanted.append(ConvertOldSymbolCode(old + direction));
        // Guards the list itself: the direction has to come through the conversion as a suffix of
        // the new code.
        QVERIFY(wanted.contains(QStringLiteral("11.14SW")));
        for (const QString &code : wanted)
            QVERIFY2(FindSymbolRecord(code) > 0, qPrintable(code));
        // Only with a direction, because the conversion never yields it bare.
        QCOMPARE(FindSymbolRecord(QStringLiteral("11.14")), -1);
    }

    void shippedSymbolsAreDrawnAndPlaced()
    {
        useShippedFiles(QStringLiteral("SYM_NAME.ENG"));
        // Keeps the loop below from passing on a set with few or no codes.
        QVERIFY(SymbolCodeList().size() > 150);
        for (int number = 1; number <= SymbolRecordCount(); ++number) {
            const QString code = SymbolCodeAt(number);
            if (code.isEmpty()) {
                QCOMPARE(number, SymbolRecordCount()); // only the closing record
                continue;
            }
            QVERIFY2(code.size() <= 7, qPrintable(code));
            // A lookup returns the first record with the code, so a different number means that an
            // earlier record already has it.
            QVERIFY2(FindSymbolRecord(code) == number, qPrintable(code + QStringLiteral(" twice")));
            QCOMPARE(int(SymbolColumnAt(number)), expectedColumn(code));
            QByteArray record = SymbolRecordAt(number);
            // Must come before the blank test, because the stored bytes of an empty drawing are
            // not zero.
            UnscrambleSymbolBitmap(record);
            // Only the bitmap part is counted. The code behind it is never zero throughout and
            // would hide a blank drawing.
            QVERIFY2(record.left(SymbolBitmapSize).count('\0') < SymbolBitmapSize,
                qPrintable(code + QStringLiteral(" is blank")));
        }
        for (const QString &code : SheetCodes)
            QCOMPARE(int(SymbolColumnAt(FindSymbolRecord(code))), 0);
    }

    void shippedNamesInEveryLanguage_data()
    {
        QTest::addColumn<QString>("nameFile");
        QTest::addColumn<QString>("boulder");
        QTest::newRow("English") << "SYM_NAME.ENG" << "Boulder";
        QTest::newRow("Czech") << "SYM_NAME.CZE" << QStringLiteral("Kámen");
        QTest::newRow("Slovak") << "SYM_NAME.SVK" << "Balvan";
    }

    void shippedNamesInEveryLanguage()
    {
        QFETCH(QString, nameFile);
        QFETCH(QString, boulder);
        useShippedFiles(nameFile);
        QCOMPARE(SymbolNameOfCode(QStringLiteral("2.4")), boulder);
        const QByteArray raw = readFile(QString::fromUtf8(ShareDir) + QLatin1Char('/') + nameFile);
        // The file is an exact run of whole records, which the offsets into raw below rely on.
        QCOMPARE(raw.size(), SymbolNameCount() * SymbolNameRecordSize);
        QCOMPARE(SymbolNameList().size(), SymbolCodeList().size());
        // Stops before the last record, the closing one, which has no code and so no name to find.
        for (int number = 1; number < SymbolRecordCount(); ++number) {
            const QString code = SymbolCodeAt(number);
            const int nameNumber = FindSymbolNameByCode(code);
            QVERIFY2(nameNumber > 0, qPrintable(code));
            QVERIFY2(!SymbolNameAt(nameNumber).trimmed().isEmpty(), qPrintable(code));
            // Record numbers start at 1, hence the - 1, and the length byte of the name is at
            // offset 4. Without the cast, a length above 127 could turn negative and pass the
            // limit.
            const int length = uint8_t(raw[(nameNumber - 1) * SymbolNameRecordSize + 4]);
            QVERIFY2(length <= 22, qPrintable(code));
            // The key is empty.
            QCOMPARE(uint8_t(raw[(nameNumber - 1) * SymbolNameRecordSize]), uint8_t(0));
        }
    }
};

// A core application is enough, since QColor is a plain value and no test opens a window.
QTEST_GUILESS_MAIN(TestSymbolFiles)
#include "tst_symbolfiles.moc"
