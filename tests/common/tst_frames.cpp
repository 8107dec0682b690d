// Run log, checksum frames and the XML text look-ups.
#include "common/SubUtil.h"
#include "support/FileSizeLimit.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Both marks end in FINISH, yet neither contains the other, so a search for the end mark cannot
// hit inside a start mark. They take 11 and 9 bytes, which the frame sizes worked out further down
// build on.
const QByteArray Start = "STARTFINISH";
const QByteArray End = "ENDFINISH";

// Makes test input with BuildChecksumFrame itself. sumByte compares its output with literal bytes,
// so a builder and an extractor that merely agree with each other on a wrong layout would still be
// noticed.
QByteArray frame(const QByteArray &payload, bool withSum = true)
{
    QByteArray f;
    BuildChecksumFrame(payload, withSum, Start, End, f);
    return f;
}

// A file that cannot be opened and an empty one both give no lines. Text that stops short of its
// last CR LF gives a single marker line, which fails the counts of 2, 3 and 4 the callers expect.
// Latin-1 turns every byte into one character, so the size of a line is its length in bytes.
QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    if (!all.isEmpty() && !all.endsWith("\r\n")) return {QStringLiteral("<no CR LF at end>")};
    return QString::fromLatin1(all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, also after one that stopped at a failed check.
    // The log and LogLevel are global: without the reset, level 0 from runLogOff would carry over
    // into later tests.
    void cleanup()
    {
        CloseRunLog();
        LogLevel = 2;
    }

    // With LogLevel 2 the line of level 3 is dropped and the one of level 2 is kept. Together with
    // the START and END lines that opening and closing add, the file holds three lines.
    void runLogLevels()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("TRKNTEAM"));
        LogLevel = 2;
        OpenRunLog(base);
        WriteLog(QStringLiteral("detail"), 3);
        WriteLog(QStringLiteral("Žluťoučký step"), 2);
        CloseRunLog();
        const QStringList lines = logLines(base + QStringLiteral(".LOG"));
        QCOMPARE(lines.size(), 3);
        // Takes a date and a time of fixed width, then one space. The capture holds just the
        // message, so the texts can be compared whatever the clock says.
        const QRegularExpression stamp(
            QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d (.*)$"));
        QStringList texts;
        for (const QString &line : lines) {
            const auto m = stamp.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            texts.append(m.captured(1));
        }
        // Latin-1 view of the 8-bit file: the Czech text went through the code page.
        QCOMPARE(texts.at(0), QStringLiteral("START"));
        // The text has 14 characters: nine in the Czech word, the space and four in "step". A size
        // of 14 shows one byte per character; in UTF-8 the four accented letters would take two
        // bytes each and make it 18.
        QVERIFY(texts.at(1).endsWith(QStringLiteral(" step")) && texts.at(1).size() == 14);
        QCOMPARE(texts.at(2), QStringLiteral("END"));

        // Each start rewrites the log; lines are on disk before the log is closed.
        OpenRunLog(base);
        WriteLog(QStringLiteral("one"), 1);
        // The lines are START and "one". Had the second opening appended to the three lines of the
        // first, there would be five.
        QCOMPARE(logLines(base + QStringLiteral(".LOG")).size(), 2);
    }

    // Level 0 turns the log off altogether. Even a message of level 0, which is not above
    // LogLevel, must not create the file.
    void runLogOff()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("TRKNTEAM"));
        LogLevel = 0;
        OpenRunLog(base);
        WriteLog(QStringLiteral("x"), 0);
        CloseRunLog();
        QVERIFY(!QFile::exists(base + QStringLiteral(".LOG")));
    }

    // Lines the disk refuses wait and reach the log in their order once it takes them again.
    void runLogKeepsLinesOnFullDisk()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("TRKNTEAM"));
        const LimitedRun run = RunWithFileSizeLimit(RLIM_INFINITY, [&] {
            LogLevel = 2;
            OpenRunLog(base);
            // Leaves room for 10 more bytes after the START line. The date, time and space before
            // a message already take 20, so not even the shortest line fits until the limit is
            // lifted.
            SetFileSizeLimit(QFileInfo(base + QStringLiteral(".LOG")).size() + 10);
            WriteLog(QStringLiteral("first of the waiting lines"), 1);
            WriteLog(QStringLiteral("second"), 1);
            SetFileSizeLimit(RLIM_INFINITY);
            // This write is what brings the waiting lines out: the disk takes data again, so the
            // two earlier lines have to go first and "third" after them.
            WriteLog(QStringLiteral("third"), 1);
            return QString();
        });
        QVERIFY(run.Exited);
        QCOMPARE(run.Status, 0);
        const QStringList lines = logLines(base + QStringLiteral(".LOG"));
        // START and the three messages. There is no END line because the log is not closed inside
        // the limited run.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith(QStringLiteral(" START")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" first of the waiting lines")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" second")));
        QVERIFY(lines[3].endsWith(QStringLiteral(" third")));
    }

    // The folder does not exist, so the log cannot be opened. Nothing is compared here: the test
    // passes when opening, writing and closing all return normally in spite of that.
    void runLogUnwritable()
    {
        LogLevel = 3;
        OpenRunLog(QStringLiteral("/nonexistent/folder/TRKNTEAM"));
        WriteLog(QStringLiteral("nothing reaches the caller"), 1);
        CloseRunLog();
    }

    // The sum is kept in one byte and wraps: 97 + 98 + 99 = 294, and 294 - 256 = 38. It stands
    // between the payload and the end mark, and without a sum the end mark follows the payload
    // directly.
    void sumByte()
    {
        QCOMPARE(frame("abc"), QByteArray("STARTFINISHabc") + char(38) + "ENDFINISH");
        QCOMPARE(frame("abc", false), QByteArray("STARTFINISHabcENDFINISH"));
        // The second argument limits how many bytes are added: two give 97 + 98 = 195. A count
        // beyond the data stops at its end, so 99 gives the sum of all three.
        QCOMPARE(SumBytes("abc", 2), uint8_t(195));
        QCOMPARE(SumBytes("abc", 99), uint8_t(38));
        QVERIFY(CheckByteSum(QByteArray("abc") + char(38)));
        // Empty data has no sum byte to compare, so it counts as a mismatch.
        QVERIFY(!CheckByteSum(QByteArray()));
    }

    void extractSequence()
    {
        // Two frames and half of a third, taken the way a receiver does.
        const QByteArray third = frame("   77  3 31");
        // The frame has 11 + 11 + 1 + 9 = 32 bytes, so the half is the start mark and the first
        // five payload bytes, "   77". It holds no end mark.
        const QByteArray half = third.left(third.size() / 2);
        QByteArray buffer = frame("    12 10 21") + frame("  4711  2 45") + half;
        QByteArray payload;
        QByteArray rest;
        QVERIFY(ExtractChecksumFrame(buffer, payload, rest, true, Start, End));
        QCOMPARE(payload, QByteArray("    12 10 21"));
        buffer = rest;
        QVERIFY(ExtractChecksumFrame(buffer, payload, rest, true, Start, End));
        QCOMPARE(payload, QByteArray("  4711  2 45"));
        buffer = rest;
        // An unfinished frame gives false and comes back whole in rest. The receiver has to keep
        // rest as its buffer and append the next data to it, or the first half is lost.
        QVERIFY(!ExtractChecksumFrame(buffer, payload, rest, true, Start, End));
        QCOMPARE(rest, half);
        buffer = rest + third.mid(half.size());
        QVERIFY(ExtractChecksumFrame(buffer, payload, rest, true, Start, End));
        QCOMPARE(payload, QByteArray("   77  3 31"));
        QCOMPARE(rest, QByteArray());
    }

    // Each row gives the buffer and what one call must return, including what stays for the next
    // call. False does not mean that nothing was taken: a bad frame and a stale tail are removed
    // as well.
    void extractCases_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("withSum");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("rest");
        const QByteArray good = frame("123");
        QTest::newRow("stale tail dropped") << QByteArray("1 2 3ENDFINISH") + good + "x" << true
                                            << true << QByteArray("123") << QByteArray("x");
        QTest::newRow("noise emptied")
            << QByteArray("noise without marks") << true << false << QByteArray() << QByteArray();
        // Without an end mark nothing is cut, not even the "abc" before the start mark. In the
        // next row an end mark comes first, and there everything up to the start mark goes, "yy"
        // included.
        QTest::newRow("noise before start kept while waiting")
            << QByteArray("abcSTARTFINISH12") << true << false << QByteArray()
            << QByteArray("abcSTARTFINISH12");
        QTest::newRow("tail and unfinished frame")
            << QByteArray("zzENDFINISHyySTARTFINISH12") << true << false << QByteArray()
            << QByteArray("STARTFINISH12");
        QTest::newRow("empty frame then a start")
            << QByteArray("STARTFINISHENDFINISHSTARTFINISH") << true << false << QByteArray()
            << QByteArray("STARTFINISH");
        // The byte before the end mark is X, 88, where the sum of "abc" is 38. The frame is still
        // removed and its payload handed out, so a caller may use the payload only when the result
        // is true.
        QTest::newRow("bad sum") << QByteArray("STARTFINISHabcXENDFINISHnext") << true << false
                                 << QByteArray("abc") << QByteArray("next");
        QTest::newRow("empty payload with sum") << QByteArray("STARTFINISHENDFINISHr") << true
                                                << false << QByteArray() << QByteArray("r");
        // A sum of no bytes is 0, so this sum byte matches, and yet the frame is refused. With a
        // sum, a good frame has at least one payload byte; without a sum, an empty payload is
        // accepted.
        QTest::newRow("sum byte alone") << QByteArray("STARTFINISH") + char(0) + "ENDFINISH" << true
                                        << false << QByteArray() << QByteArray();
        QTest::newRow("without sum") << QByteArray("STARTFINISHabcENDFINISH") << false << true
                                     << QByteArray("abc") << QByteArray();
        QTest::newRow("empty payload without sum")
            << QByteArray("STARTFINISHENDFINISH") << false << true << QByteArray() << QByteArray();
        // The tail is dropped once per call; a second stale end mark costs one more call.
        QTest::newRow("two stale end marks")
            << QByteArray("aENDFINISHbENDFINISH") + good << true << false << QByteArray() << good;
        QTest::newRow("marks in the wrong order only")
            << QByteArray("ENDFINISHSTARTFINISH") << true << false << QByteArray()
            << QByteArray("STARTFINISH");
        // The length 3 is given because a QByteArray made from a plain literal stops at the first
        // nul. The row shows that the payload is handled by length and not as a terminated string.
        QTest::newRow("nul bytes in payload") << frame(QByteArray("a\0b", 3)) << true << true
                                              << QByteArray("a\0b", 3) << QByteArray();
    }
    void extractCases()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, withSum);
        QFETCH(bool, result);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, rest);
        // Filled beforehand so that the rows expecting an empty payload prove that the extractor
        // clears it, also when it returns false.
        QByteArray gotPayload = "stale";
        QByteArray gotRest;
        QCOMPARE(ExtractChecksumFrame(buffer, gotPayload, gotRest, withSum, Start, End), result);
        QCOMPARE(gotPayload, payload);
        QCOMPARE(gotRest, rest);
    }

    // Data that never brings an end mark must not make the buffer grow without limit. Beyond the
    // cap the old start mark is given up, and what follows a later start mark is all that is kept.
    void receiveBufferIsCapped()
    {
        QByteArray payload;
        QByteArray rest;
        // A start mark followed by endless data without an end mark.
        const QByteArray flood = Start + QByteArray(MaxFrameBuffer + 10, '7');
        QVERIFY(!ExtractChecksumFrame(flood, payload, rest, true, Start, End));
        // After the cut no start mark is left, only sevens, and those can never become a frame. So
        // rest is empty and not a block as long as the cap.
        QCOMPARE(rest, QByteArray());
        // A fresh start mark near the end survives the cut.
        QVERIFY(!ExtractChecksumFrame(flood + "STARTFINISH12", payload, rest, true, Start, End));
        QCOMPARE(rest, QByteArray("STARTFINISH12"));
        // Below the cap the buffer waits whole.
        const QByteArray waiting = Start + QByteArray(100, '7');
        QVERIFY(!ExtractChecksumFrame(waiting, payload, rest, true, Start, End));
        QCOMPARE(rest, waiting);
    }

    void buffers()
    {
        char area[128];
        const QByteArray big(200, 'x');
        // The copy stops at the size of the area and the return value is the number of bytes
        // copied, 128 of 200. No terminator is added to a full area, so reading back needs the
        // explicit length.
        QCOMPARE(StrToBuffer(big, area, sizeof area), qsizetype(128));
        QCOMPARE(BytesToStr(area, 128), QByteArray(128, 'x'));
        QCOMPARE(StrToBuffer("ab", area, sizeof area), qsizetype(2));
        QCOMPARE(BytesToStr(area, 2), QByteArray("ab"));
        // A negative length gives empty data instead of being taken as a size.
        QCOMPARE(BytesToStr(area, -1), QByteArray());
    }

    // Random network data: never a crash, the receive buffer stays bounded, and every frame
    // reported good really was in the data.
    void extractFuzz()
    {
        // The fixed seed makes every run replay the same data, so a failure can be repeated.
        QRandomGenerator rng(20110507);
        // Halves of the marks are mixed with whole marks and finished frames, so that marks also
        // form across two pieces or two chunks, as they can on a network.
        const QByteArray pieces[] = {Start, End, "START", "FINISH", "END", frame("  1234 5 67"),
            frame("x"), QByteArray(1, '\0'), "\xff\xfe", "0123456789"};
        QByteArray buffer;
        QByteArray all;
        int good = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray chunk;
            const int parts = int(rng.bounded(1, 8));
            for (int p = 0; p < parts; ++p) {
                if (rng.bounded(3) == 0) {
                    QByteArray noise(int(rng.bounded(1, 40)), Qt::Uninitialized);
                    for (char &c : noise)
                        c = char(rng.bounded(256));
                    chunk += noise;
                } else {
                    chunk += pieces[rng.bounded(int(std::size(pieces)))];
                }
            }
            // In about one round of 200 an unfinished frame of several thousand bytes is added,
            // which puts pressure on the limit checked at the end of the round.
            if (rng.bounded(200) == 0)
                chunk += Start + QByteArray(int(rng.bounded(5000, 9000)), 'q');
            buffer += chunk;
            all += chunk;
            // Keeps the last 65536 bytes once more than 1048576 have gathered. What is kept must
            // be longer than the buffer can be at this point, or a frame still waiting there would
            // be missing from the history and fail the check below.
            if (all.size() > 1 << 20) all = all.right(1 << 16);
            const bool withSum = rng.bounded(4) != 0;
            QByteArray payload;
            QByteArray rest;
            // As a receiver does: go on while the extractor consumes something.
            for (;;) {
                if (ExtractChecksumFrame(buffer, payload, rest, withSum, Start, End)) {
                    if (withSum) {
                        // Checked for frames with a sum only: without one an empty payload is a
                        // valid result, as extractCases shows.
                        QVERIFY(!payload.isEmpty());
                        // Builds the frame again from the payload and looks for it in the received
                        // data. A payload joined from separate places, or one accepted with a
                        // wrong sum, would not be found.
                        QVERIFY(all.contains(frame(payload)));
                    }
                    ++good;
                }
                QVERIFY(rest.size() <= buffer.size());
                // The return value cannot steer the loop, because a frame with a bad sum gives
                // false and still shortens the buffer, with perhaps a good frame behind it. The
                // loop ends because every further turn starts with a shorter buffer.
                const bool consumed = rest.size() < buffer.size();
                buffer = rest;
                if (!consumed) break;
            }
            QVERIFY2(buffer.size() <= MaxFrameBuffer, qPrintable(QString::number(buffer.size())));
        }
        // Without this the test would also pass with an extractor that rejects everything.
        QVERIFY(good > 1000);
    }

    void xmlAttr_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("first") << "<a id=\"12\" y=\"b\">"
                               << "id"
                               << "12";
        QTest::newRow("second") << "<a id=\"12\" y=\"b\">"
                                << "y"
                                << "b";
        // The name is matched as text followed by an equals sign and a quote, with no look at what
        // stands before it. "id" is therefore found inside "myid" and gives 5, not 6. Attributes
        // whose names end alike depend on their order.
        QTest::newRow("longer name ending in name") << "<a myid=\"5\" id=\"6\">"
                                                    << "id"
                                                    << "5";
        // A value without its closing quote reads as empty, just like an absent attribute and an
        // empty value. A caller cannot tell the three apart by the result.
        QTest::newRow("unterminated") << "<a id=\"5"
                                      << "id"
                                      << "";
        QTest::newRow("absent") << "<a id=\"5\">"
                                << "x"
                                << "";
        QTest::newRow("case sensitive") << "<a ID=\"5\">"
                                        << "id"
                                        << "";
        QTest::newRow("empty value") << "<a id=\"\">"
                                     << "id"
                                     << "";
    }
    void xmlAttr()
    {
        QFETCH(QString, xml);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(GetXmlAttr(xml, name), value);
    }

    // An absent attribute is a valid 0 and sets ok to true, while a value that is not a number
    // gives 0 with ok false. Callers that need the attribute to be there have to look for it
    // separately.
    void xmlAttrNumbers()
    {
        const QString xml = QStringLiteral(
            "<t n=\"42\" m=\"-3\" r=\"1.25\" bad=\"1,5\" word=\"x\" big=\"99999999999\">");
        bool ok = false;
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("n"), &ok), 42);
        QVERIFY(ok);
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("m"), &ok), -3);
        QVERIFY(ok);
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("missing"), &ok), 0);
        QVERIFY(ok);
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("word"), &ok), 0);
        QVERIFY(!ok);
        // A fraction is refused as an integer, not cut to 1.
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("r"), &ok), 0);
        QVERIFY(!ok);
        // 99999999999 is above 2147483647, the largest 32-bit int, and is reported as an error
        // instead of wrapping.
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("big"), &ok), 0);
        QVERIFY(!ok);
        // The ok pointer may be left out; the result is then a plain 0.
        QCOMPARE(GetXmlAttrInt(xml, QStringLiteral("word")), 0);

        QCOMPARE(GetXmlAttrReal(xml, QStringLiteral("r"), &ok), 1.25);
        QVERIFY(ok);
        QCOMPARE(GetXmlAttrReal(xml, QStringLiteral("missing"), &ok), 0.0);
        QVERIFY(ok);
        // The decimal separator is the point, so "1,5" is an error and does not read as 1.
        QCOMPARE(GetXmlAttrReal(xml, QStringLiteral("bad"), &ok), 0.0);
        QVERIFY(!ok);
    }

    // Positions count from 1, and 0 means not found. For an element with a closing tag the
    // position is that of the name in this closing tag: in the first row "</Name>" starts at 18,
    // so the name is at 20. The content starts right after the name and one separator, which
    // leaves the attributes in it.
    void xmlElement_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("pos");
        const QString named = QStringLiteral("<Name id=\"1\">Text</Name>");
        QTest::newRow("attributes kept in content")
            << named << "Name" << 1 << "id=\"1\">Text" << 20;
        QTest::newRow("plain element") << "<a><B>x y</B></a>"
                                       << "B" << 1 << "x y" << 12;
        // Here the position is the one just after "/>": the slash is at 12, the bracket at 13 and
        // the result 14. The content is the attributes without the slash.
        QTest::newRow("self closing") << "<a><B k=\"2\"/><c/></a>"
                                      << "B" << 1 << "k=\"2\"" << 14;
        QTest::newRow("absent") << named << "Other" << 1 << "" << 0;
        QTest::newRow("unclosed") << "<B>abc"
                                  << "B" << 1 << "" << 0;
        // Position 2 is already behind the opening bracket of the first element, so the search
        // finds the one that starts at 9, with its closing name at 15.
        QTest::newRow("from skips the first") << "<B>1</B><B>2</B>"
                                              << "B" << 2 << "2" << 15;
        QTest::newRow("from beyond all") << "<B>1</B>"
                                         << "B" << 50 << "" << 0;
        // Content is empty here as it is for a missing element, but the position 6 tells that the
        // element exists.
        QTest::newRow("no content") << "<B></B>"
                                    << "B" << 1 << "" << 6;
        QTest::newRow("attributes before a plain one") << "<B m=\"Y\">1</B><B>2</B>"
                                                       << "B" << 1 << "m=\"Y\">1" << 13;
        // The "/>" belongs to the inner element and must not end the outer one, which has no
        // closing tag and so counts as not found.
        QTest::newRow("unclosed, an empty element inside") << "<B><C x=\"1\"/>"
                                                           << "B" << 1 << "" << 0;
        QTest::newRow("unclosed with attributes") << "<B k=\"1\"><C/>"
                                                  << "B" << 1 << "" << 0;
        QTest::newRow("longer name ending in the tag") << "<B>x</AB></B>"
                                                       << "B" << 1 << "x</AB>" << 12;
        QTest::newRow("a tab before the attribute") << "<B>1</B><B\tm=\"Y\">2</B>"
                                                    << "B" << 2 << "m=\"Y\">2" << 21;
        QTest::newRow("a line break before the attribute") << "<B\nm=\"Y\">1</B><B>2</B>"
                                                           << "B" << 1 << "m=\"Y\">1" << 13;
        QTest::newRow("a longer name beginning with the tag") << "<BC>1</BC><B>2</B>"
                                                              << "B" << 1 << "2" << 17;
    }
    void xmlElement()
    {
        QFETCH(QString, xml);
        QFETCH(QString, tag);
        QFETCH(int, from);
        QFETCH(QString, content);
        QFETCH(int, pos);
        // Filled beforehand so that the rows without a match prove that the content is cleared.
        QString got = QStringLiteral("stale");
        QCOMPARE(GetXmlElementFrom(xml, tag, got, from), pos);
        QCOMPARE(got, content);
        // GetXmlElement must give the same as a search from position 1, so those rows serve both
        // functions.
        if (from == 1) {
            QCOMPARE(GetXmlElement(xml, tag, got), pos);
            QCOMPARE(got, content);
        }
    }

    void xmlChildren()
    {
        const QString xml = QStringLiteral(
            "<ticket ver=\"2\" a=\">\"> <line x=\"1\" y=\"2\"/> <line x=\"3\"/> </ticket>");
        // The result is the position just after the bracket that ends the tag. The bracket at 20
        // is inside quotes and is skipped; the real one is at 22, which gives 23.
        QCOMPARE(XmlTagEnd(xml), 23);
        QString name;
        QString content;
        int pos = GetFirstXmlChild(xml, name, content);
        QCOMPARE(name, QStringLiteral("line"));
        QCOMPARE(content, QStringLiteral("x=\"1\" y=\"2\""));
        QCOMPARE(GetXmlAttrInt(content, QStringLiteral("y")), 2);
        // The position returned for one child is where the search for the next one starts, so a
        // caller walks the children by passing it on until it gets 0.
        pos = GetNextXmlElement(xml, name, content, pos);
        QCOMPARE(name, QStringLiteral("line"));
        QCOMPARE(GetXmlAttrInt(content, QStringLiteral("x")), 3);
        // Next comes the closing tag of the root, which names no element.
        QCOMPARE(GetNextXmlElement(xml, name, content, pos), 0);
        QCOMPARE(GetNextXmlElement(xml, name, content, xml.size() + 5), 0);

        QCOMPARE(XmlTagEnd(QString()), 1);
        // The text has 13 characters and opens no tag, so its bracket does not count and the
        // result is one past the end. Empty text gives 1 by the same rule.
        QCOMPARE(XmlTagEnd(QStringLiteral("no tag > here")), 14);
        QCOMPARE(GetFirstXmlChild(QString(), name, content), 0);
        // A child right after the opening tag.
        GetFirstXmlChild(QStringLiteral("<t a=\"1\"><b c=\"2\"/></t>"), name, content);
        QCOMPARE(name, QStringLiteral("b"));
        QCOMPARE(content, QStringLiteral("c=\"2\""));
    }

    // Random text: the look-ups never crash and every position stays within the text.
    void xmlFuzz()
    {
        QRandomGenerator rng(7052011);
        // Few characters, and half of them markup, so that short random texts often contain tags,
        // quotes and slashes that are almost right.
        const QString alphabet = QStringLiteral("<>/\"= aNbme\x1\xe9");
        const QString names[] = {QString(), QStringLiteral("a"), QStringLiteral("Name"),
            QStringLiteral(" "), QStringLiteral("<")};
        for (int round = 0; round < 20000; ++round) {
            QString xml;
            const int length = int(rng.bounded(0, 60));
            for (int i = 0; i < length; ++i)
                xml.append(alphabet.at(rng.bounded(int(alphabet.size()))));
            const QString &tag = names[rng.bounded(int(std::size(names)))];
            // Runs from -2 to length + 3, so starts before the text and beyond its end are tried
            // too.
            const int from = int(rng.bounded(-2, length + 4));
            QString name;
            QString content;
            // A returned position may lie just past the last character, as after a closing "/>",
            // so the check allows a small margin over the size.
            const int limit = int(xml.size()) + 3;
            int pos = GetXmlElementFrom(xml, tag, content, from);
            QVERIFY(pos >= 0 && pos <= limit && content.size() <= xml.size());
            pos = GetNextXmlElement(xml, name, content, from);
            QVERIFY(pos >= 0 && pos <= limit && name.size() <= xml.size());
            pos = GetFirstXmlChild(xml, name, content);
            QVERIFY(pos >= 0 && pos <= limit);
            pos = XmlTagEnd(xml);
            QVERIFY(pos >= 1 && pos <= xml.size() + 1);
            bool ok = true;
            // The numbers are not compared, since random text has no expected value; it is enough
            // that the calls return.
            GetXmlAttrInt(xml, tag, &ok);
            GetXmlAttrReal(xml, tag, &ok);
            QVERIFY(GetXmlAttr(xml, tag).size() <= xml.size());
        }
    }
};

QTEST_APPLESS_MAIN(TestFrames)
#include "tst_frames.moc"
