// The readers of control coordinates: TXT lines, DXF text entities and OCAD 4 text objects from
// small files built here, and OCAD 4 files that are cut short, oversized in their counts and
// positions, or scrambled at random, which must be refused without reading outside the file.

#include "courses/CoordinateFiles.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

namespace {

// Ten significant digits keep a seven-digit metre value such as 5678901 out of exponent form,
// which the default six would not. An empty list gives an empty string, so rows that expect no
// record compare with "".
QString describe(const QList<TCoordinateRecord> &records)
{
    QStringList parts;
    for (const TCoordinateRecord &r : records)
        parts << QStringLiteral("%1@%2,%3")
                     .arg(r.Number)
                     .arg(QString::number(r.X, 'g', 10), QString::number(r.Y, 'g', 10));
    return parts.join(QLatin1Char(' '));
}

// An error wins over whatever the list holds, so a plain record string, even an empty one, means
// the reader reported neither of these two errors.
QString read(TCoordinateFileType type, const QByteArray &bytes)
{
    QList<TCoordinateRecord> records;
    const TCoordinateFileError error = ReadCoordinateRecords(type, bytes, records);
    if (error == TCoordinateFileError::NotOcad4) return QStringLiteral("not OCAD 4");
    if (error == TCoordinateFileError::Damaged) return QStringLiteral("damaged");
    return describe(records);
}

// The buffer grows with zero bytes when the field lies past its end, so a new object can begin
// right at the current size. The wide parameter lets a row pass 0xFFFFFFFF as well as a negative
// coordinate; the cast keeps the low 32 bits, so -720 is stored in two's complement.
void put32(QByteArray &bytes, qsizetype at, int64_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    qToLittleEndian(uint32_t(value), bytes.data() + at);
}

// Works like put32 for two bytes, leaving the neighbouring field alone.
void put16(QByteArray &bytes, qsizetype at, int value)
{
    if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
    qToLittleEndian(uint16_t(value), bytes.data() + at);
}

// One object of an OCAD 4 file: its type, its first point (1/1440 inch) and its text.
struct OcadObject
{
    int type = 4;
    int x = 0;
    int y = 0;
    QByteArray text;
    // Symbol 0 marks a deleted object, which gives no record whatever its text.
    int symbol = 1;
};

// A block is the 4-byte position of the next block followed by 256 entries of 24 bytes, 6148 bytes
// in all.
constexpr qsizetype BlockSize = 4 + 256 * 24;

// The header, the index blocks (as many as the objects need, chained) and the objects.
QByteArray ocadFile(const QList<OcadObject> &objects)
{
    QByteArray bytes;
    put32(bytes, 0, 3245);
    put32(bytes, 4, 238);
    put32(bytes, 8, 4);
    // Rounds up and keeps at least one block: 7 objects need 1, 300 need 2.
    const qsizetype blocks = qMax<qsizetype>(1, (objects.size() + 255) / 256);
    put32(bytes, 12, 16);
    // With two blocks the first, at 16, links to 16 + 6148 = 6164, and the second holds 0, which
    // ends the chain.
    for (qsizetype b = 0; b < blocks; ++b)
        put32(bytes, 16 + b * BlockSize, b + 1 < blocks ? 16 + (b + 1) * BlockSize : 0);
    // Room for the whole index has to exist before the first object, because objects are appended
    // at the current end of the buffer and would otherwise land among the entries. Entries that
    // stay zero are unused.
    bytes.resize(16 + blocks * BlockSize, '\0');
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const OcadObject &o = objects[i];
        const qsizetype at = bytes.size();
        // A text takes 16 points plus one per character, so "31" has 18 points and a length of 22
        // + 8 * 18 = 166 bytes.
        const int points = o.text.isEmpty() ? 1 : 16 + int(o.text.size());
        const int length = 22 + 8 * points;
        put32(bytes, at, o.symbol);
        put32(bytes, at + 4, o.type);
        put32(bytes, at + 8, points);
        bytes.resize(at + length, '\0');
        put32(bytes, at + 22, o.x);
        put32(bytes, at + 26, o.y);
        // One character goes into the first byte of each 8-byte point from the seventeenth on. For
        // "31" these are offsets 150 and 158, the last point ending exactly at 166.
        for (int k = 0; k < o.text.size(); ++k)
            bytes[at + 14 + 8 * (17 + k)] = o.text[k];
        // Picks the block, steps over its link, then counts entries inside it. Object 299 is entry
        // 43 of the second block: 6164 + 4 + 43 * 24 = 7200.
        const qsizetype entry = 16 + (i / 256) * BlockSize + 4 + (i % 256) * 24;
        put32(bytes, entry + 16, at);
        put16(bytes, entry + 20, length);
        put16(bytes, entry + 22, o.symbol);
    }
    return bytes;
}

// Text 31 at 1 x 2 inches, text 45 at (-0.5, 3) inches, and objects that give no point.
QByteArray sampleOcadFile()
{
    // The usable texts come first and last, so a reader that stopped at a rejected object would
    // lose 45.
    return ocadFile({
        {4, 1440, 2880, "31"},
        {1, 720, 720, {}}, // a point symbol
        {4, 720, 720, "abc"},
        {4, 720, 720, "0"},
        {4, 720, 720, "1001"},
        {4, 720, 720, "77", 0}, // deleted
        {4, -720, 4320, "45"},
    });
}

} // namespace

// Test functions with a _data twin run once per row of it; the rows hold the input and the
// expected text, and the function itself only compares.
class TestCoordinateFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void txtLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("records");
        QTest::newRow("spaces") << QByteArray("31 120.5 88\r\n") << "31@120.5,88";
        QTest::newRow("commas and semicolons, runs and leading separators")
            << QByteArray(" ;31,, 120.5;;88 ignored 7\n32;1;2") << "31@120.5,88 32@1,2";
        QTest::newRow("two fields") << QByteArray("31 120.5\n") << "";
        QTest::newRow("number 0") << QByteArray("0 1 2\n") << "";
        // Y has to be a number to its last character, so "2x" drops the line, while the next row
        // shows that the number and X are read up to the first character that does not fit.
        QTest::newRow("third field no number") << QByteArray("31 1 2x\n31 1 abc") << "";
        QTest::newRow("number and X read as far as they go")
            << QByteArray("31a 12.5mm 7") << "31@12.5,7";
        QTest::newRow("X no number at all reads 0") << QByteArray("31 x 7") << "31@0,7";
        // The three numbers lie outside 1 to 1000, the last one also outside 32 bits.
        QTest::newRow("no point number") << QByteArray("1001 1 2\n-5 1 2\n99999999999 1 2") << "";
        QTest::newRow("UTM metres")
            << QByteArray("631 -512345.5 5678901") << "631@-512345.5,5678901";
        QTest::newRow("lines ending in CR alone")
            << QByteArray("31 120.5 88\r32 1 2\r") << "31@120.5,88 32@1,2";
    }
    void txtLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, records);
        QCOMPARE(read(cftTxt, text), records);
    }

    void dxfTextEntities_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("records");
        // The order of lines counts here: X is the fourth line after TEXT and Y the sixth, then
        // comes group code 1 with the number. The bare TEXT that follows has no coordinates and
        // must add no record.
        const QByteArray entity31
            = "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n120.5\r\n 20\r\n88.25\r\n 30\r\n"
              "0.0\r\n 40\r\n2.5\r\n  1\r\n31\r\n  0\r\nTEXT\r\n  8\r\n";
        QTest::newRow("one entity; the lines after the number are skipped")
            << entity31 + "  0\nEOF\n"
            << "31@120.5,88.25";
        // The replacement works in place, so it is done on a copy of the constant.
        QTest::newRow("lines ending in CR alone")
            << QByteArray(entity31).replace("\r\n", "\r") << "31@120.5,88.25";
        // X is a bare 1 here while the group code before the number keeps its two leading blanks,
        // so the two lines differ.
        QTest::newRow("two entities, LF lines") << QByteArray(
            "0\nTEXT\n8\nL\n10\n1\n20\n2\n  1\n45\n0\nx\ny\nMTEXT\n8\nL\n10\n3\n"
            "20\n4\n  1\n46\n") << "45@1,2 46@3,4";
        // Blank lines stand in for the layer and the group codes, which keeps X and Y on their
        // places and leaves the number line as the one cause of refusal.
        QTest::newRow("number line 0, or no number")
            << QByteArray("TEXT\n\n\n\n1\n\n2\n  1\n0\n\n\n\nTEXT\n\n\n\n1\n\n2\n  1\nA31\n") << "";
        QTest::newRow("entity cut off by the end") << QByteArray("TEXT\n8\n0\n10\n1\n20\n") << "";
        QTest::newRow("no value line after the group code")
            << QByteArray("TEXT\n8\n0\n10\n1\n20\n2\n  1") << "";
    }
    void dxfTextEntities()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, records);
        QCOMPARE(read(cftDxf, text), records);
    }

    void binaryDxfIsRefused()
    {
        // The zero byte is appended on its own because a byte array built from a C string ends at
        // the first zero. TEXT follows so that the file holds an entity name and still has to be
        // reported as damaged.
        QByteArray bytes("AutoCAD Binary DXF\r\n");
        bytes.append('\x1a').append('\0').append("TEXT\n");
        QCOMPARE(read(cftDxf, bytes), QStringLiteral("damaged"));
    }

    void ocadTextObjects()
    {
        // Positions come out in millimetres: 1440 units are one inch, 25.4 mm, and -720 gives
        // -12.7.
        QCOMPARE(read(cftOcad4, sampleOcadFile()), QStringLiteral("31@25.4,50.8 45@-12.7,76.2"));
    }

    void ocadIndexBlocksChained()
    {
        QList<OcadObject> objects;
        // 300 objects fill the first block with 256 and put 44 into the second, so a reader that
        // ignored the link would return 256 records.
        for (int i = 0; i < 300; ++i)
            objects.append({4, 1440 * i, 0, QByteArray::number(31 + i)});
        QList<TCoordinateRecord> records;
        QCOMPARE(ReadCoordinateRecords(cftOcad4, ocadFile(objects), records),
            TCoordinateFileError::None);
        QCOMPARE(records.size(), 300);
        QCOMPARE(records.last().Number, 330);
        QCOMPARE(records.last().X, 299 * 25.4);
    }

    void ocadMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("result");
        QByteArray ocad6 = sampleOcadFile();
        // The header is rewritten as 16-bit fields. Bytes 0 to 3 keep their values, so what
        // changes is the second long, from 238 to 6.
        put16(ocad6, 0, 3245);
        put16(ocad6, 2, 0);
        put16(ocad6, 4, 6);
        QTest::newRow("OCAD 6 header") << ocad6 << "not OCAD 4";
        QByteArray version5 = sampleOcadFile();
        put32(version5, 8, 5);
        QTest::newRow("version 5") << version5 << "not OCAD 4";
        QTest::newRow("empty file") << QByteArray() << "not OCAD 4";
        QTest::newRow("text file") << QByteArray("31 1 2\r\n") << "not OCAD 4";
        // The three marks are whole, so the file counts as OCAD 4, but it ends before the position
        // of the first index block.
        QTest::newRow("marks only") << sampleOcadFile().left(12) << "damaged";
        // A first index position of 0 is an empty chain, which is a valid file without records.
        QByteArray noIndex = sampleOcadFile().left(16);
        put32(noIndex, 12, 0);
        QTest::newRow("no index block") << noIndex << "";
    }
    void ocadMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, result);
        QCOMPARE(read(cftOcad4, bytes), result);
    }

    // Counts and positions pointing beyond the file or looping.
    void ocadOversized_data()
    {
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<qint64>("value");
        const qsizetype firstEntry = 16 + 4;
        const qsizetype firstObject = 16 + BlockSize;
        QTest::newRow("index block beyond the file") << qsizetype(12) << qint64(0x7FFFFFF0);
        // The sample is 7206 bytes long. A block at 6148 starts inside it but would end at 12296.
        QTest::newRow("index block overlapping the end") << qsizetype(12) << qint64(BlockSize);
        QTest::newRow("index block inside the header") << qsizetype(12) << qint64(4);
        // Offset 16 is the link of the first block, so the chain never reaches 0 and the reader
        // has to notice the loop.
        QTest::newRow("index block chained to itself") << qsizetype(16) << qint64(16);
        QTest::newRow("object beyond the file") << firstEntry + 16 << qint64(0xFFFFFFFF);
        QTest::newRow("object inside the header") << firstEntry + 16 << qint64(2);
        QTest::newRow("object length beyond the file") << firstEntry + 20 << qint64(0xFFFF);
        QTest::newRow("object length below its header") << firstEntry + 20 << qint64(4);
        QTest::newRow("points beyond the object") << firstObject + 8 << qint64(0x7FFFFFFF);
        QTest::newRow("negative number of points") << firstObject + 8 << qint64(0x80000000);
    }
    void ocadOversized()
    {
        QFETCH(qsizetype, at);
        QFETCH(qint64, value);
        QByteArray bytes = sampleOcadFile();
        // The length is the one 16-bit field among the rows. Writing 32 bits there would also
        // overwrite the symbol number next to it.
        if (at == firstEntryLength()) {
            put16(bytes, at, int(value));
        } else {
            put32(bytes, at, value);
        }
        QList<TCoordinateRecord> records;
        QCOMPARE(ReadCoordinateRecords(cftOcad4, bytes, records), TCoordinateFileError::Damaged);
        QVERIFY(records.isEmpty());
    }

    void ocadTruncatedAnywhere()
    {
        const QByteArray bytes = sampleOcadFile();
        // The last object ends on the last byte of the sample, so even a file one byte short cuts
        // an object. Which error comes depends on where the cut falls, so the test asks merely for
        // some error and no records.
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            QList<TCoordinateRecord> records;
            const TCoordinateFileError error
                = ReadCoordinateRecords(cftOcad4, bytes.left(size), records);
            QVERIFY2(error != TCoordinateFileError::None, qPrintable(QString::number(size)));
            QVERIFY(records.isEmpty());
        }
    }

    // Random damage must never read outside the file; what is read stays a point number.
    void ocadFuzz()
    {
        const QByteArray sample = sampleOcadFile();
        // The fixed seed repeats the same 3000 files on every run, so a failing round can be
        // reproduced.
        QRandomGenerator random(64);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = sample;
            const int changes = 1 + int(random.bounded(8));
            for (int c = 0; c < changes; ++c) {
                // The header, the used index entries and the objects are where damage tells.
                const qsizetype at = random.bounded(4) == 0
                    ? qsizetype(random.bounded(16 + 4 + 7 * 24))
                    : qsizetype(random.bounded(int(bytes.size())));
                bytes[at] = char(random.bounded(256));
            }
            if (random.bounded(4) == 0) bytes.truncate(random.bounded(int(bytes.size())));
            QList<TCoordinateRecord> records;
            // The result is ignored because a change may hit an unused byte and leave the file
            // readable.
            ReadCoordinateRecords(cftOcad4, bytes, records);
            for (const TCoordinateRecord &r : records)
                QVERIFY(r.Number >= 1 && r.Number <= 1000);
        }
    }

private:
    // Equals firstEntry + 20 in the rows above and has to follow them if the layout changes.
    static qsizetype firstEntryLength() { return 16 + 4 + 20; }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestCoordinateFiles)
#include "tst_coordinatefiles.moc"
