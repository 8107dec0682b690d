// Pin-punch patterns: the records of PUNCHES.DAT byte for byte, look-ups, the mirrored drawing,
// the editor's save, overwrite and delete on a real file with its backup, and the pattern names
// of the controls written over every stage and read into the current one.

#include "common/ProgramIni.h"
#include "courses/PunchPattern.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

namespace {

using Pins = std::array<uint8_t, TPunchPattern::PinCount>;

// Pins from a picture of the pattern as the editor shows it: five rows split by "|", "#" a pin.
Pins pinsOf(const char *rows)
{
    Pins pins {};
    size_t i = 0;
    for (const char *c = rows; *c != 0 && i < pins.size(); ++c) {
        if (*c != '|') pins[i++] = *c == '#' ? 1 : 0;
    }
    return pins;
}

TPunchPattern pattern(const QString &name, const char *rows)
{
    TPunchPattern p;
    p.Name = name;
    p.Pins = pinsOf(rows);
    return p;
}

QByteArray fileOf(std::initializer_list<TPunchPattern> patterns)
{
    QByteArray bytes;
    for (const TPunchPattern &p : patterns)
        bytes += p.encode();
    return bytes;
}

QStringList namesIn(const QByteArray &bytes)
{
    QStringList names;
    for (qsizetype at = 0; at + TPunchPattern::RecordSize <= bytes.size();
         at += TPunchPattern::RecordSize) {
        TPunchPattern p;
        p.decode(bytes.mid(at, TPunchPattern::RecordSize));
        names << p.Name;
    }
    return names;
}

const TPunchPattern A = pattern(QStringLiteral("A"), "#....|.....|.....|.....|.....");
const TPunchPattern B = pattern(QStringLiteral("B"), ".#...|.#...|.#...|.#...|.#...");
const TPunchPattern A2 = pattern(QStringLiteral("A"), "....#|....#|....#|....#|....#");
const TPunchPattern C = pattern(QStringLiteral("CD"), "#####|.....|#####|.....|#####");

void setPattern(int stage, int number, const QString &name)
{
    QVERIFY(SeekControl(stage, number));
    ControlBuf.PunchPattern = name;
    WriteCurrentRecord(rkControl);
}

QString patternOf(int stage, int number)
{
    return SeekControl(stage, number) ? ControlBuf.PunchPattern : QStringLiteral("<none>");
}

} // namespace

Q_DECLARE_METATYPE(Pins)

class TestPunchPattern : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString datFile() const { return dir.filePath(QStringLiteral("PUNCHES.DAT")); }
    QString backupFile() const { return dir.filePath(QStringLiteral("PUNCHES.~DA")); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        SettingsFolder = dir.path();
        ProgramFolder.clear();
    }
    void cleanup()
    {
        SettingsFolder.clear();
        ProgramFolder.clear();
        DocumentsFolder.clear();
    }

    void recordIsTwentyNineBytes()
    {
        const QByteArray bytes
            = pattern(QStringLiteral("K1"), "#...#|.....|..#..|.....|....#").encode();
        QCOMPARE(bytes.toHex(),
            QByteArray("024b3100"
                       "0100000001"
                       "0000000000"
                       "0000010000"
                       "0000000000"
                       "0000000001"));
        // Any byte but 0 is a pin; a length byte beyond 3 reads as 3.
        QByteArray foreign = QByteArray::fromHex("0958595a"
                                                 "ff00000000"
                                                 "0000000000"
                                                 "0000000000"
                                                 "0000000000"
                                                 "0000000007");
        TPunchPattern p;
        p.decode(foreign);
        QCOMPARE(p.Name, QStringLiteral("XYZ"));
        QVERIFY(p.Pin(1, 1));
        QVERIFY(p.Pin(5, 5));
        QVERIFY(!p.Pin(1, 2));
    }

    void lookUpByNumberOrName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("found");
        QTest::addColumn<Pins>("pins");
        QTest::newRow("number 1") << "1" << false << true << A.Pins;
        QTest::newRow("number 3") << "3" << false << true << A2.Pins;
        QTest::newRow("number 0") << "0" << false << false << Pins {};
        QTest::newRow("one beyond the last") << "5" << false << false << Pins {};
        QTest::newRow("not a number") << "A" << false << false << Pins {};
        QTest::newRow("first of two alike") << "A" << true << true << A.Pins;
        QTest::newRow("other case") << "cd" << true << false << Pins {};
        QTest::newRow("name exactly") << "CD" << true << true << C.Pins;
        QTest::newRow("name with a space") << "CD " << true << false << Pins {};
    }
    void lookUpByNumberOrName()
    {
        QFETCH(QString, id);
        QFETCH(bool, byName);
        QFETCH(bool, found);
        QFETCH(Pins, pins);
        WriteFileBytes(datFile(), fileOf({A, B, A2, C}));
        TPunchPattern p;
        QCOMPARE(FindPunchPattern(id, byName, p), found);
        QCOMPARE(p.Pins, pins);
    }

    // Pin k of row r lands at x = step * (1 + 2 * (5 - k)), y = step * (1 + 2 * (r - 1)).
    void drawingIsMirrored()
    {
        WriteFileBytes(datFile(),
            fileOf({pattern(QStringLiteral("T"), "#....|.....|.....|.....|....."),
                pattern(QStringLiteral("L"), ".....|.....|....#|.....|#....")}));
        bool brushKept = true;
        const auto draw = [&brushKept](const QString &id, bool byName, int left = 0, int top = 0) {
            QImage image(120, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setBrush(Qt::red);
            DrawPunchPattern(left, top, id, 110, 110, byName, painter);
            brushKept = brushKept && painter.brush().color() == QColor(Qt::red);
            painter.end();
            return image;
        };
        const auto black = [](const QImage &image, int x, int y) {
            return image.pixelColor(x, y) == QColor(Qt::black);
        };

        // Through a PNG file, as it would go to a page.
        const QString png = dir.filePath(QStringLiteral("pins.png"));
        QVERIFY(draw(QStringLiteral("T"), true).save(png));
        const QImage top(png);
        QVERIFY(black(top, 95, 15)); // the first pin of the top row is drawn at the right
        QVERIFY(!black(top, 15, 15));
        int dots = 0;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x)
                dots += black(top, x, y) ? 1 : 0;
        QVERIFY(dots > 20 && dots < 120); // one dot of about 10 x 10 pixels
        // The dot stays inside its box of 10 pixels from (90, 10).
        QVERIFY(!black(top, 89, 15));
        QVERIFY(!black(top, 100, 15));
        QVERIFY(!black(top, 95, 20));

        const QImage byNumber = draw(QStringLiteral("2"), false, 5, 3);
        QVERIFY(black(byNumber, 5 + 15, 3 + 55)); // row 3, fifth pin: left
        QVERIFY(black(byNumber, 5 + 95, 3 + 95)); // row 5, first pin: right
        QVERIFY(!black(byNumber, 5 + 95, 3 + 55));

        for (const QString &id : {QStringLiteral("  "), QStringLiteral("X")}) {
            const QImage none = draw(id, true);
            QVERIFY(!black(none, 95, 15));
        }
        QFile::remove(datFile());
        QVERIFY(!black(draw(QStringLiteral("T"), true), 95, 15));
        QVERIFY(brushKept); // the caller's brush survives the drawing
    }

    // The user's copy is begun from the program folder's once and then left alone.
    void userCopyIsSeededFromTheProgramFolder()
    {
        QTemporaryDir program;
        ProgramFolder = program.path();
        WriteFileBytes(program.filePath(QStringLiteral("PUNCHES.DAT")), fileOf({A}));
        QCOMPARE(PunchPatternFileName(), datFile());
        QCOMPARE(ReadFileBytes(datFile()), fileOf({A}));
        WriteFileBytes(datFile(), fileOf({B}));
        QCOMPARE(PunchPatternFileName(), datFile());
        QCOMPARE(ReadFileBytes(datFile()), fileOf({B}));
        // A name in another letter case is the user's file.
        QFile::remove(datFile());
        WriteFileBytes(dir.filePath(QStringLiteral("punches.dat")), fileOf({C}));
        QCOMPARE(PunchPatternFileName(), dir.filePath(QStringLiteral("punches.dat")));
        SettingsFolder.clear();
        QVERIFY(PunchPatternFileName().isEmpty());
    }

    void editorCreatesTheFileAndBrowses()
    {
        TPunchEditor editor;
        QVERIFY(editor.Open());
        QVERIFY(QFile::exists(datFile()));
        QCOMPARE(editor.Pattern, TPunchPattern());
        QVERIFY(!editor.CanNext() && !editor.CanPrevious());
        editor.Close();

        WriteFileBytes(datFile(), fileOf({A, B, C}) + QByteArray(5, '\x01'));
        QVERIFY(editor.Open());
        QCOMPARE(editor.Pattern, A);
        QVERIFY(!editor.CanPrevious());
        QVERIFY(editor.Next());
        QVERIFY(editor.Next());
        QCOMPARE(editor.Pattern, C);
        QVERIFY(!editor.CanNext()); // the piece after the last record is no record
        QVERIFY(!editor.Next());
        QVERIFY(editor.Previous());
        QCOMPARE(editor.Pattern, B);
        QVERIFY(editor.Previous());
        QCOMPARE(editor.Pattern, A);
        QVERIFY(!editor.Previous());
    }

    void editorSavesAndOverwritesOnlyWhenAsked()
    {
        ScriptedDialogs dialogs;
        WriteFileBytes(datFile(), fileOf({A, B}));
        TPunchEditor editor;
        QVERIFY(editor.Open());

        QVERIFY(!editor.Save(QString(), C.Pins));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Name was not entered"));
        QCOMPARE(dialogs.boxes.at(0).type, mtWarning);

        // A new name goes to the end and stays shown.
        QVERIFY(editor.Save(QStringLiteral("CD"), C.Pins));
        QCOMPARE(ReadFileBytes(datFile()), fileOf({A, B, C}));
        QCOMPARE(editor.Pattern, C);
        QVERIFY(!editor.CanNext());
        QVERIFY(editor.CanPrevious());

        // An existing name asks once; No leaves the file as it was.
        dialogs.answers = {mrNo};
        QVERIFY(!editor.Save(QStringLiteral("B"), A2.Pins));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(
            dialogs.boxes.at(1).message, QStringLiteral("Pattern B already exist. Overwrite it?"));
        QCOMPARE(dialogs.boxes.at(1).buttons, TMsgDlgButtons(mbYesNo));
        QCOMPARE(ReadFileBytes(datFile()), fileOf({A, B, C}));

        dialogs.answers = {mrYes};
        QVERIFY(editor.Save(QStringLiteral("B"), A2.Pins));
        TPunchPattern b2 = A2;
        b2.Name = QStringLiteral("B");
        QCOMPARE(ReadFileBytes(datFile()), fileOf({A, b2, C}));
        QCOMPARE(dialogs.boxes.size(), 3);
        QVERIFY(editor.CanNext()); // shows the second record
        QVERIFY(editor.Next());
        QCOMPARE(editor.Pattern, C);

        // A name of more than 3 characters matches none: it is added cut, beside "CD".
        QVERIFY(editor.Save(QStringLiteral("CDEF"), A.Pins));
        QCOMPARE(namesIn(ReadFileBytes(datFile())),
            QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("CD"),
                QStringLiteral("CDE")}));
        QCOMPARE(dialogs.boxes.size(), 3);
    }

    void deleteKeepsTheFormerFileAsBackup()
    {
        ScriptedDialogs dialogs;
        const QByteArray before = fileOf({A, B, A2, C});
        WriteFileBytes(datFile(), before);
        WriteFileBytes(backupFile(), "older backup");
        WriteFileBytes(dir.filePath(QStringLiteral("$$$PUNC.TMP")), "left over");
        TPunchEditor editor;
        QVERIFY(editor.Open());
        QVERIFY(editor.Next());

        // Every record of the name goes; the editor shows the first one left.
        QVERIFY(editor.Delete(QStringLiteral("A")));
        QCOMPARE(ReadFileBytes(datFile()), fileOf({B, C}));
        QCOMPARE(ReadFileBytes(backupFile()), before);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("$$$PUNC.TMP"))));
        QCOMPARE(editor.Pattern, B);
        QVERIFY(editor.CanNext() && !editor.CanPrevious());

        // A name that no record has, or a longer one, rewrites the file unchanged.
        for (const QString &name : {QStringLiteral("Q"), QStringLiteral("CDX")}) {
            QVERIFY(editor.Delete(name));
            QCOMPARE(ReadFileBytes(datFile()), fileOf({B, C}));
            QCOMPARE(ReadFileBytes(backupFile()), fileOf({B, C}));
        }

        // The editor still writes to the new file.
        QVERIFY(editor.Save(QStringLiteral("E"), A.Pins));
        QCOMPARE(namesIn(ReadFileBytes(datFile())),
            QStringList({QStringLiteral("B"), QStringLiteral("CD"), QStringLiteral("E")}));

        QVERIFY(editor.Delete(QStringLiteral("B")));
        QVERIFY(editor.Delete(QStringLiteral("CD")));
        QVERIFY(editor.Delete(QStringLiteral("E")));
        QCOMPARE(QFileInfo(datFile()).size(), 0);
        QCOMPARE(editor.Pattern, TPunchPattern());
        QVERIFY(!editor.CanNext() && !editor.CanPrevious());
        // An empty file has nothing to delete: the backup stays.
        QVERIFY(!editor.Delete(QStringLiteral("E")));
        QCOMPARE(namesIn(ReadFileBytes(backupFile())), QStringList({QStringLiteral("E")}));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // When the new file cannot take the name, the patterns stay in the backup and the editor
    // does not create an empty file over them.
    void failedDeleteLosesNoPatterns()
    {
        ScriptedDialogs dialogs;
        WriteFileBytes(datFile(), fileOf({A, B}));
        TPunchEditor editor;
        QVERIFY(editor.Open());
        // A folder named like the backup cannot be erased.
        QDir().mkpath(dir.filePath(QStringLiteral("PUNCHES.~DA/x")));
        QVERIFY(editor.Delete(QStringLiteral("A")));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).type, mtError);
        QCOMPARE(ReadFileBytes(datFile()), fileOf({A, B}));
        QCOMPARE(editor.Pattern, A);
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("$$$PUNC.TMP"))), fileOf({B}));
    }

    void controlPatternsAsText()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        EventStore store;
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        DocumentsFolder = dir.path();
        CurrentStage = 2;
        for (int number : {50, 31, 1})
            QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), 0, 0));
        CurrentStage = 1;
        for (int number : {45, 31, 599, 21})
            QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), 0, 0));
        setPattern(1, 31, QStringLiteral("A"));
        setPattern(1, 599, QStringLiteral("XYZ"));
        setPattern(2, 31, QStringLiteral("B"));
        setPattern(2, 50, QStringLiteral("Č"));

        // Every control of every stage in stage and number order; starts and finishes left out.
        const QString exported = dir.filePath(QStringLiteral("controls.PUN"));
        files.answers = {exported};
        QVERIFY(ExportControlPunches());
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.at(0).Title, QStringLiteral("Export punches of controls"));
        QCOMPARE(files.requests.at(0).InitialFolder, DocumentsFolder);
        QCOMPARE(ReadFileBytes(exported),
            QByteArray(" 31 A  \r\n 45    \r\n599 XYZ\r\n 31 B  \r\n 50 \xc8  \r\n"));

        // Writing over the file asks; No writes nothing.
        WriteFileBytes(exported, "keep");
        files.answers = {exported};
        dialogs.answers = {mrNo};
        QVERIFY(!ExportControlPunches());
        QCOMPARE(ReadFileBytes(exported), QByteArray("keep"));
        files.answers = {QString()};
        QVERIFY(!ExportControlPunches());

        // Import sets the controls of the current stage only.
        const QString imported = dir.filePath(QStringLiteral("in.pun"));
        WriteFileBytes(imported,
            " 31 Q  \r\n"
            "50\r\n" // no pattern part: cleared
            " 45 W\n" // no control 45 in this stage
            "  1 S  \r\n" // a start
            "600 R  \r\n"
            "abc XX \r\n"
            " 50 LONGER\r\n"
            "\r\n");
        CurrentStage = 2;
        files.answers = {imported};
        QVERIFY(ImportControlPunches());
        QCOMPARE(files.requests.last().Title, QStringLiteral("Import punches of controls"));
        QCOMPARE(patternOf(2, 31), QStringLiteral("Q"));
        QCOMPARE(patternOf(2, 50), QStringLiteral("LON"));
        QCOMPARE(patternOf(2, 1), QString());
        QCOMPARE(patternOf(1, 31), QStringLiteral("A"));
        QCOMPARE(patternOf(1, 45), QString());

        WriteFileBytes(imported, "50\r\n");
        files.answers = {imported};
        QVERIFY(ImportControlPunches());
        QCOMPARE(patternOf(2, 50), QString());

        // A file that cannot be read is reported.
        const int shown = dialogs.boxes.size();
        files.answers = {dir.filePath(QStringLiteral("missing.pun"))};
        QVERIFY(!ImportControlPunches());
        QCOMPARE(dialogs.boxes.size(), shown + 1);
        QCOMPARE(dialogs.boxes.last().type, mtError);
    }

    // A pattern text saved elsewhere is read as it was saved: in the code page or as UTF-8
    // (with or without the mark), with any line ends.
    void importReadsTheTextAsSaved_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("code page, CR LF")
            << QByteArray(" 31 \xc8  \r\n 32 B  \r\n") << QStringLiteral("Č") << "B";
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf 31 A  \r\n 32 B  \r\n") << "A"
                                    << "B";
        QTest::newRow("UTF-8 letter")
            << QByteArray(" 31 \xc4\x8c\n 32 B\n") << QStringLiteral("Č") << "B";
        QTest::newRow("CR only") << QByteArray(" 31 A\r 32 B\r") << "A"
                                 << "B";
    }
    void importReadsTheTextAsSaved()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, first);
        QFETCH(QString, second);
        EventStore store;
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        for (int number : {31, 32})
            QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), 0, 0));
        const QString text = dir.filePath(QStringLiteral("in.pun"));
        WriteFileBytes(text, bytes);
        ReadControlPunches(text);
        QCOMPARE(patternOf(1, 31), first);
        QCOMPARE(patternOf(1, 32), second);
    }
};

QTEST_GUILESS_MAIN(TestPunchPattern)
#include "tst_punchpattern.moc"
