#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "finish/FinishTicketsPrint.h"
#include "finish/PlaceLists.h"
#include "support/EventStore.h"
#include "support/TicketEvent.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

using Punches = TicketEvent::Punches;

// Right-trimmed lines, so that the expectations read as the ticket does.
QStringList trimmedRight(const QStringList &lines)
{
    QStringList out;
    for (QString line : lines) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line;
    }
    return out;
}

// What the template layout draws on a Windows printer.
class RecordingCanvas : public TTicketCanvas
{
public:
    QStringList calls;
    void DrawText(int x, int y, const QString &text, bool bold) override
    {
        calls << QStringLiteral("text %1,%2%3 %4").arg(x).arg(y).arg(bold ? " bold" : "", text);
    }
    void DrawBar(int left, int top, int width, int height, bool filled) override
    {
        calls << QStringLiteral("bar %1,%2 %3x%4%5")
                     .arg(left)
                     .arg(top)
                     .arg(width)
                     .arg(height)
                     .arg(filled ? " filled" : "");
    }
};

} // namespace

class TestFinishTicketsPrint : public QObject
{
    Q_OBJECT

    TicketEvent ticketEvent;
    QTemporaryDir &reports = ticketEvent.reports;
    int &classId = ticketEvent.classId;
    int32_t &janRun = ticketEvent.janRun;
    int32_t &courseA = ticketEvent.courseA;

    int32_t addRunner(const QString &name, int32_t card, TMinSec start, const Punches &punches,
        TMinSec finish, TMinSec check = 8.00, int team = 0, int leg = 0)
    {
        return ticketEvent.addRunner(name, card, start, punches, finish, check, team, leg);
    }

    static void writeTemplate(const QString &folder, const QString &name, const QString &text)
    {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

private Q_SLOTS:
    void init() { QVERIFY(ticketEvent.open()); }
    void cleanup() { ticketEvent.close(); }

    // Byte 2030 is written as 1 on every open: 1 keeps the numbers, letters only at 0.
    void controlLabelsAreNumbersUnlessTheEventAsksForLetters()
    {
        EventSettingsBuf.ControlLetters = 1;
        QCOMPARE(ControlLabelText(1), QStringLiteral(" 1"));
        QCOMPARE(ControlLabelText(27), QStringLiteral("27"));
        EventSettingsBuf.ControlLetters = 0;
        QCOMPARE(ControlLabelText(1), QStringLiteral(" A"));
        QCOMPARE(ControlLabelText(26), QStringLiteral(" Z"));
        QCOMPARE(ControlLabelText(27), QStringLiteral("27"));
        QCOMPARE(ControlLabelText(0), QStringLiteral("  "));
        EventSettingsBuf.ControlLetters = 1;
    }

    // Without a template file the built-in one lays out the ticket of a receipt printer: the
    // split table with losses and bars, the finish leg, the place, the legend and the losses.
    void builtInTemplateOnReceiptPrinter()
    {
        QVERIFY(LoadTicketRun(janRun));
        const TTicketTemplate t = LoadTicketTemplateFile(1, false);
        QCOMPARE(t.CharsPerColumn, 29);
        QVERIFY(!t.NavigationLevel);
        ClearTicketLines();
        LayOutTicket(1, t);
        QCOMPARE(trimmedRight(TicketLines),
            (QStringList {
                QString(),
                QString(),
                "Jan Novak",
                "Alpha Club",
                "ABC           ID:2",
                QString(),
                "H21             19.40",
                QString(),
                "SI-Card: 200",
                "Check:     8.00",
                "Start:    20.00",
                "___________________________",
                " 1   31   2.40       + 0.40 ---",
                " 2   32   8.40  6.00 + 3.00 ==--------",
                " 3   33  12.40  4.00   0.00",
                " 4   34  17.40  5.00   0.00",
                "Finish:  19.40  2.00   0.00",
                "2nd place out of 2   + 3.40",
                "                       \"-\" ... 10% loss",
                "                       \"=\" ... 50% loss",
                "The smallest loss: +  0%",
                "Average loss     : + 33%",
                "The biggest loss : +100%",
                "_____________________________",
            }));
        QCOMPARE(TicketBoldMarks, (QStringList {"3|1|<b>", "3|10|</b>"}));
        QCOMPARE(int(TicketLossPercent[1]), 33);
        QCOMPARE(int(TicketLossPercent[2]), 100);
    }

    // A user template: an unknown field prints "WrongItem", rows past 100 and columns past the
    // width fall back to 1, the second ticket starts after the first one's width, and with split
    // times off the table is left out while every other item prints.
    void userTemplate()
    {
        writeTemplate(reports.path(), QStringLiteral("splits-ticket_Citizen.spf"),
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<trknlabel version=\"1.0\" "
                           "charsPerColumn=\"20\">\r\n"
                           "  <field name=\"Nickname\" row=\"150\" col=\"3\"/>\r\n"
                           "  <field name=\"CompName\" row=\"2\" col=\"25\"/>\r\n"
                           "  <text value=\"Hi\" row=\"2\" col=\"12\"/>\r\n"
                           "  <field name=\"SplitTimes\" row=\"3\" col=\"1\"/>\r\n"
                           "</trknlabel>\r\n"));
        const TTicketTemplate t = LoadTicketTemplateFile(2, false);
        QCOMPARE(t.CharsPerColumn, 20);
        EventSettingsBuf.PrintSplitTimes = 0;
        ClearTicketLines();
        QVERIFY(LoadTicketRun(janRun));
        LayOutTicket(1, t);
        LayOutTicket(2, t);
        QCOMPARE(trimmedRight(TicketLines),
            (QStringList {"  WrongItem           WrongItem",
                "Jan Novak  Hi       Jan Novak  Hi"}));
    }

    // On a Windows printer the table has no text bars and no legend, the navigation rating
    // follows the losses, and the chart draws a bar for each leg with a loss beside its row.
    void windowsPrinterChart()
    {
        writeTemplate(reports.path(), QStringLiteral("splits-ticket_Windows.spf"),
            QStringLiteral("<trknlabel charsPerColumn=\"29\" chartBarWidthmm=\"1\" "
                           "chartBarFill=\"1\" navigationLevel=\"1\" leftSideOffsetMM=\"2\">"
                           "<field name=\"CompName\" row=\"3\" col=\"1\" bold=\"1\"/>"
                           "<field name=\"SplitTimes\" row=\"13\" col=\"1\"/></trknlabel>"));
        const TTicketTemplate t = LoadTicketTemplateFile(0, true);
        QVERIFY(t.NavigationLevel);
        const TTicketGeometry g = TicketGeometry(10, 10, t);
        QCOMPARE(g.LineHeight, 46);
        QCOMPARE(g.ColumnWidth, 17 * 29);
        QCOMPARE(g.LeftOffset, 20);
        QVERIFY(LoadTicketRun(janRun));
        ClearTicketLines();
        RecordingCanvas canvas;
        LayOutTicket(1, t, &canvas, g);
        QCOMPARE(trimmedRight(TicketLines.mid(12)),
            (QStringList {" 1   31   2.40       + 0.40", " 2   32   8.40  6.00 + 3.00",
                " 3   33  12.40  4.00   0.00", " 4   34  17.40  5.00   0.00",
                "Finish:  19.40  2.00   0.00", "2nd place out of 2   + 3.40",
                "The smallest loss: +  0%", "Average loss     : + 33%", "The biggest loss : +100%",
                "Navigation: :):):):)..", "_____________________________"}));
        QVERIFY(TicketBoldMarks.isEmpty());
        QCOMPARE(canvas.calls.first(), QStringLiteral("text 20,138 bold Jan Novak"));
        QCOMPARE(canvas.calls.at(1), QStringLiteral("text 20,598 ") + TicketLines.at(12));
        // 33 % and 100 %: 0.8 x 0.95 of the column width per 100 %, ending 5 % before the
        // column's right edge.
        QCOMPARE(canvas.calls.mid(canvas.calls.size() - 2),
            (QStringList {"bar 364,626 124x10 filled", "bar 113,672 375x10 filled"}));
    }

    // The templates the program ships load with their width and name only known fields.
    void shippedTemplates_data()
    {
        QTest::addColumn<int>("printer");
        QTest::newRow("Windows") << 0;
        QTest::newRow("TM-U200") << 1;
        QTest::newRow("Citizen") << 2;
        QTest::newRow("SPORTident") << 3;
    }
    void shippedTemplates()
    {
        QFETCH(int, printer);
        const QString shipped = QStringLiteral(TRELKIN_FIXTURES "/../../share/Templates/Reports");
        TrknConfig.Reports = shipped;
        const TTicketTemplate t = LoadTicketTemplateFile(printer, printer == 0);
        QVERIFY(t.Text.startsWith(QLatin1String("<trknlabel")));
        QCOMPARE(t.CharsPerColumn, 29);
        QCOMPARE(t.NavigationLevel, printer == 0);
        QVERIFY(LoadTicketRun(janRun));
        ClearTicketLines();
        RecordingCanvas canvas;
        LayOutTicket(1, t, printer == 0 ? &canvas : nullptr, TicketGeometry(10, 10, t));
        QCOMPARE(TicketLines.at(2).trimmed(), QStringLiteral("Jan Novak"));
        QVERIFY(!TicketLines.join(QLatin1Char('\n')).contains(QLatin1String("WrongItem")));
        QVERIFY(TicketLines.size() > 20);
    }

    // A free-sequence course of a class with one runner: no order marks, no losses, no legend,
    // no statistics and no rating, but the place.
    void freeSequenceSingleRunner()
    {
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("FREE");
        int pos = 0;
        for (int code : {31, 32, 33})
            InsertCourseControl(course, code, pos++, false, 1);
        course.FreeSequence = 1;
        CourseBuf = course;
        QVERIFY(AppendCurrentRecord(rkCourse));
        classId = EventStore::addClass(QStringLiteral("D10"), {GetBufferId(rkCourse)});
        const int32_t run = addRunner(QStringLiteral("Free Runner"), 600, 10.00,
            {{33, 12.00}, {31, 15.00}, {32, 19.00}}, 21.00);
        BuildPlaceLists();
        QVERIFY(LoadTicketRun(run));
        QVERIFY(WorkCourse.FreeSequence != 0);
        const QStringList rows = trimmedRight(
            FillTicketFields(QStringLiteral("SplitTimes"), false, 29, false).split(QLatin1Char('|')));
        QCOMPARE(rows,
            (QStringList {" 1   33   2.00", " 2   31   5.00  3.00", " 3   32   9.00  4.00",
                "Finish:  11.00  2.00", "1st place out of 1"}));
    }

    // A relay run: no losses and no statistics, an empty place row, the team number and leg as
    // its start number and the team's name on the fixed ticket.
    void relayRun()
    {
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("R");
        ClassBuf.TeamMode[1] = 0;
        ClassBuf.CombinedLegs[1] = 1;
        ClassBuf.LegCourse[1][1] = uint8_t(courseA);
        QVERIFY(AppendCurrentRecord(rkClass));
        classId = GetBufferId(rkClass);
        const int team = EventStore::addTeam(1, classId, 7);
        QVERIFY(GetRecordById(rkTeam, team));
        TeamBuf.TeamName = QStringLiteral("Alpha Relay");
        WriteRecord(rkTeam);
        const int32_t run = addRunner(QStringLiteral("Leg Runner"), 700, 10.00,
            {{31, 12.40}, {32, 18.40}, {33, 22.40}, {34, 27.40}}, 29.40, 8.00, team, 1);
        BuildPlaceLists();

        QVERIFY(LoadTicketRun(run));
        QCOMPARE(FillTicketFields(QStringLiteral("RunStartNo"), false, 29, false),
            QStringLiteral("7-1"));
        const QStringList rows = trimmedRight(
            FillTicketFields(QStringLiteral("SplitTimes"), false, 29, false).split(QLatin1Char('|')));
        QCOMPARE(rows,
            (QStringList {" 1   31   2.40", " 2   32   8.40  6.00", " 3   33  12.40  4.00",
                " 4   34  17.40  5.00", "Finish:  19.40  2.00", QString(),
                "                       \"-\" ... 10% loss",
                "                       \"=\" ... 50% loss"}));
        TFixedTicketPage page;
        BuildFixedTicket(1, page);
        QCOMPARE(page.Lines.at(8).trimmed(), QStringLiteral("Alpha Relay"));
        QCOMPARE(page.Lines.at(11).trimmed(), QStringLiteral("R  7-1"));
        QCOMPARE(page.Lines.at(18).trimmed(), QStringLiteral("1   31   2.40"));
    }

    void navigationRating_data()
    {
        QTest::addColumn<double>("smallest");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("largest");
        QTest::addColumn<QString>("rating");
        // Spread of 40 counts, 39.9 does not; u = average - largest / 4 - smallest.
        QTest::newRow("even") << 0.0 << 0.0 << 0.0 << ":):):):):) ";
        QTest::newRow("spread 39.9, u 25") << 0.0 << 34.975 << 39.9 << ":):):):):) ";
        QTest::newRow("spread 40, u 25") << 0.0 << 35.0 << 40.0 << ":):):):).. ";
        QTest::newRow("spread 80") << 0.0 << 20.0 << 80.0 << ":):):):).. ";
        QTest::newRow("spread 120, u 20") << 10.0 << 62.5 << 130.0 << ":):)...... ";
        QTest::newRow("spread 120, u 60") << 10.0 << 102.5 << 130.0 << ":)........ ";
    }
    void navigationRating()
    {
        QFETCH(double, smallest);
        QFETCH(double, average);
        QFETCH(double, largest);
        QFETCH(QString, rating);
        QCOMPARE(NavigationRatingText(smallest, average, largest, 4), rating);
    }

    void lossTexts_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("bar");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("33 %") << 33 << "---";
        QTest::newRow("100 %") << 100 << "==--------";
        QTest::newRow("149 %") << 149 << "==--------";
        QTest::newRow("250 %") << 250 << "=====-----";
        QTest::newRow("1000 %") << 1000 << "==========";
    }
    void lossTexts()
    {
        QFETCH(int, percent);
        QFETCH(QString, bar);
        QCOMPARE(LossBarText(percent), bar);
    }

    void lossAmounts_data()
    {
        QTest::addColumn<double>("loss");
        QTest::addColumn<QString>("text");
        QTest::newRow("behind") << 1.23 << " + 1.23";
        QTest::newRow("even") << 0.0 << "   0.00";
        QTest::newRow("ahead") << -0.05 << " - 0.05";
        QTest::newRow("long behind") << 99.59 << " +99.59";
        QTest::newRow("100 minutes") << 100.0 << "";
        QTest::newRow("-50 minutes") << -50.0 << "";
    }
    void lossAmounts()
    {
        QFETCH(double, loss);
        QFETCH(QString, text);
        QCOMPARE(LossText(loss), text);
    }

    // Missing finish read from the card: the finish row says so and no finish loss is counted.
    void missingFinish()
    {
        const int32_t run = addRunner(QStringLiteral("No Finish"), 300, 30.00,
            {{31, 32.00}, {32, 35.00}, {33, 39.00}, {34, 44.00}}, -1);
        QVERIFY(LoadTicketRun(run));
        const QStringList rows = FillTicketFields(QStringLiteral("SplitTimes"), true, 29, false)
                                     .split(QLatin1Char('|'));
        QCOMPARE(rows.at(4), QStringLiteral("Finish: Missing"));
        QCOMPARE(rows.at(5).trimmed(), QStringLiteral("DNF"));
    }

    // The fixed layout without split times: 18 lines, the check shown as missing.
    void fixedLayoutWithoutSplits()
    {
        EventSettingsBuf.PrintSplitTimes = 0;
        QCOMPARE(FixedTicketLineCount(), 18);
        const int32_t run = addRunner(QStringLiteral("Eva Svobodova"), 400, 40.00,
            {{31, 42.00}, {32, 45.00}, {33, 49.00}, {34, 54.00}}, 57.05, -1);
        QVERIFY(LoadTicketRun(run));
        PersonBuf.Lic = 2;
        PersonBuf.NatCode = QStringLiteral("ABC7501");
        TFixedTicketPage page;
        BuildFixedTicket(1, page);
        QCOMPARE(page.Lines.size(), FixedPageLines);
        for (const QString &line : page.Lines)
            QCOMPARE(line.size(), FixedTicketWidth);
        QCOMPARE(trimmedRight(page.Lines.mid(0, 18)),
            (QStringList {QString(), QString(), QString(), QString(), QString(), QString(),
                QString(), "Eva Svobodova", "Alpha Club", "ABCABC7 A             ID:3",
                QString(), " H21", QString(), "         17.05", QString(),
                "F: 57.05  S: 40.00  C:Missin", QString(),
                "----------------------------"}));
        QCOMPARE(trimmedRight(page.Lines.mid(18)), QStringList(FixedPageLines - 18, QString()));
    }

    // A card of 60 punches with every control missed runs past the page: the ticket is cut to
    // the page with a closing line, and the ticket beside it keeps its own column.
    void fixedLayoutClipsLongCard()
    {
        Punches punches;
        for (int i = 0; i < 60; ++i)
            punches.append({100 + i, 50.30 + i});
        const int32_t run = addRunner(QStringLiteral("Long Card"), 500, 50.00, punches, 111.00);
        TFixedTicketPage page;
        QVERIFY(LoadTicketRun(janRun));
        BuildFixedTicket(1, page);
        QVERIFY(LoadTicketRun(run));
        BuildFixedTicket(2, page);
        QCOMPARE(page.Lines.size(), FixedPageLines);
        for (const QString &line : page.Lines)
            QCOMPARE(line.size(), 2 * FixedTicketWidth);
        // A code off the course: no label; the first punch has a split and no leg.
        QCOMPARE(page.Lines.at(18).mid(FixedTicketWidth), QStringLiteral("    100   0.30").leftJustified(29));
        QCOMPARE(page.Lines.last().mid(FixedTicketWidth).trimmed(),
            QStringLiteral("... Ticket cut short"));
        // Jan's ticket beside it: his splits with losses, then his place.
        QCOMPARE(page.Lines.at(18).left(FixedTicketWidth),
            QStringLiteral(" 1   31   2.40       + 0.40  "));
        QCOMPARE(page.Lines.at(23).left(FixedTicketWidth).trimmed(),
            QStringLiteral("2nd place out of 2   + 3.40"));
        QCOMPARE(int(page.Percent[1][2]), 100);
        QCOMPARE(int(page.Percent[2][60]), 0);
    }
};

QTEST_GUILESS_MAIN(TestFinishTicketsPrint)
#include "tst_finishticketsprint.moc"
