/*
 * Builds the finish tickets of runners in two forms: from a template whose items are placed one by
 * one, or in a fixed layout that fills one column of a page. Both take run, person, class, club
 * and course from the shared buffers, so LoadTicketRun has to come first for each runner. Both
 * check the stored punches against the course again and make their split rows from PunchWorkspace.
 * While those rows are made, the loss percentages are collected by punch number, and the
 * template's bars are drawn from them afterwards, so this order must stay. Template values out of
 * range are replaced, and the user gets one dialog for each such message until the warnings are
 * reset.
 */
#include "finish/FinishTicketsPrint.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ControlLabel.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "finish/CardToResult.h"
#include "finish/PlaceLists.h"
#include "finish/PunchCheck.h"
#include "platform/FileCase.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>

// Holds the tickets of a batch side by side: ticket n begins at column (n - 1) * CharsPerColumn +
// 1.
QStringList TicketLines;
// Bold switches as "row|column|<b>" and "row|column|</b>". Filled only without a canvas, since
// drawing takes the bold flag directly.
QStringList TicketBoldMarks;
// Indexed by the number of the punch on the card, from 1, and not by the course position. Belongs
// to the ticket laid out last.
TTicketLossTable TicketLossPercent {};

namespace {

// Calculations must test for this value first: subtracting from it would give an ordinary-looking
// but meaningless time.
constexpr TMinSec NoMinSec = NoTime.Minutes;

bool isNone(TMinSec x)
{
    return x == NoMinSec;
}

TMinSec diffOrNone(TMinSec a, TMinSec b)
{
    // A gap is passed on instead of being calculated with: without a start time the splits, and so
    // the legs, all come out as none.
    return isNone(a) || isNone(b) ? NoMinSec : SubMinSec(a, b);
}

QString fit(const QString &text, int width)
{
    // Pads or cuts to exactly the width, which keeps the columns behind the text in place.
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString blanks(int n)
{
    return QString(qMax(n, 0), QLatin1Char(' '));
}

QString width(int n, int w)
{
    // Pads but does not cut: a number with more digits than w pushes the rest of the row to the
    // right.
    return QString::number(n).rightJustified(w);
}

QString lossNumber(TMinSec loss)
{
    // Prints the size alone; the sign is put in front by the callers, which keeps it in a column
    // of its own.
    return QString::number(std::fabs(loss), 'f', 2).rightJustified(5);
}

bool isRelayRun()
{
    return RunBuf.Id_Team > 0;
}

bool freeSequence()
{
    return WorkCourse.FreeSequence != 0;
}

int courseControls()
{
    // The result bounds loops over arrays indexed by position, so it is held to the last position
    // they have.
    return std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
}

bool finishMissing()
{
    // Finish processing stores a card without a finish punch as no finish time.
    return EventSettingsBuf.ReadFinishTime != 0 && RunBuf.FinishTime.Minutes == NoTime.Minutes;
}

bool checkMissing()
{
    return RunBuf.CheckTime.Minutes == NoTime.Minutes;
}

QString missingWord()
{
    return LangText("Chybí", "Missing");
}

// Loss as a percentage of the best time, kept in the range of the table.
uint16_t lossPercent(TMinSec leg, TMinSec best)
{
    // Both times are turned into plain minutes first, since a ratio needs a decimal scale. A leg
    // of 6 minutes against a best of 4 gives (6 / 4 - 1) * 100 = 50. A leg faster than the best
    // would be negative and becomes 0. The caller must make sure that best is above 0.
    const double pct = (MinSecToMinutes(leg) / MinSecToMinutes(best) - 1) * 100;
    return uint16_t(std::clamp<int64_t>(Round(pct), 0, 65535));
}

TMinSec bestSplit(int controlNumber)
{
    return BestSplitTime(RunBuf.Id_Categ, controlNumber);
}

// Punches and the course check for the run in the buffers, as the finish left them.
int checkStoredPunches()
{
    // The workspace is shared by all tickets: without clearing it, marks and hits of the runner
    // before could show up on this ticket.
    ClearPunchWorkspace();
    const int punches = ReadStoredPunches(RunBuf.ChipNo, RunBuf.ChipUse);
    int missing = 0;
    int shortfall = 0;
    const int stage = CurrentStage;
    // RunBuf is kept over the check and put back after it, as the rest of the ticket goes on
    // reading this run from there.
    const TRunRecord run = RunBuf;
    CheckPunchesAgainstCourse(punches, ClassBuf.EarlyEnd[stage], ClassBuf.OmitLegs[stage], missing,
        shortfall, false, run.Id_Team == 0);
    RunBuf = run;
    return punches;
}

// Label, mark, control and blank, split and leg of punch i: 2 + 2 + 4 + 6 + 6 characters.
QString punchRowHead(int i, TMinSec start, TMinSec &previous)
{
    const TPunchWorkspace &w = PunchWorkspace;
    QString row = ControlLabelText(w.MatchedPositions[size_t(i)]);
    switch (w.PunchMarks[size_t(i)]) {
    case pmOrderBehind:
        row += QStringLiteral("x ");
        break;
    // A punch ahead of its order gets a star, except on a course of free sequence, where the order
    // has no meaning.
    case pmOrderAhead:
        row += freeSequence() ? QStringLiteral("  ") : QStringLiteral("* ");
        break;
    case pmNotOnCourse:
        row += WorkCourse.FreeOrderPresent ? QStringLiteral("x ") : QStringLiteral("  ");
        break;
    default:
        row += QStringLiteral("  ");
    }
    const int control = w.PunchControls[size_t(i)];
    // Code 0 leaves blanks of the same width, so the times stay in their columns.
    row += (control == 0 ? blanks(3) : width(control, 3)) + QLatin1Char(' ');
    const TMinSec split = diffOrNone(w.PunchTimes[size_t(i)], start);
    // The first row has no previous split and so shows no leg; its split from the start already
    // says the same.
    const TMinSec leg = diffOrNone(split, previous);
    row += MinSecToStr(split) + MinSecToStr(leg);
    // A punch without a time makes this none, and the row after it then has no leg either.
    previous = split;
    return row;
}

// The finish leg: label and the two times, or "Missing"; `leg` none when there is none.
QString finishRowHead(TMinSec start, TMinSec previous, TMinSec &leg)
{
    const QString label = fit(LangText("Cíl", "Finish:"), 8);
    // Set before the early return, so the caller does not work out a loss from an old value when
    // the finish is missing.
    leg = NoMinSec;
    if (finishMissing()) return label + missingWord();
    // The packed form of no time is tested before the conversion, so that it reaches diffOrNone as
    // the value isNone knows.
    const TMinSec finish = RunBuf.FinishTime.Minutes == NoTime.Minutes
        ? NoMinSec
        : PackedToMinSec(RunBuf.FinishTime);
    const TMinSec split = diffOrNone(finish, start);
    leg = diffOrNone(split, previous);
    return label + MinSecToStr(split) + MinSecToStr(leg);
}

QString placeText(int place, int count)
{
    return FormatS(LangText("%s místo z %s", "%s place out of %s"),
               {OrdinalText(place), QString::number(count)})
        + QLatin1Char(' ');
}

// The place row: ordinal place and total loss, or the status; empty for a relay run.
QString placeRow(TMinSec totalLoss, int &classCount)
{
    // Zero tells the caller that no place was looked up, which is the case for relay runs and for
    // runs with a status.
    classCount = 0;
    if (isRelayRun()) return QString();
    // A run time from rsWrongPunch upwards is a status and not a time, so its text stands in place
    // of the place.
    if (RunBuf.RunTime.Minutes >= rsWrongPunch)
        return fit(ResultStatusText(RunBuf, ClassBuf, CurrentStage, false), 21);
    int place = 0;
    GetPlaceInClass(RunBuf.Id_Categ, RunBuf.Id_Comp, place, classCount);
    // The width of 21 puts the plus sign below the signs of the split rows: their head has 2 + 2 +
    // 4 + 6 + 6 = 20 characters, and LossText begins with one blank.
    QString row = place >= 1 ? fit(placeText(place, classCount), 21) : blanks(21);
    // With a missed control the sum would lack a leg, so the total is printed only for a placed
    // run without mistakes.
    if (place > 0 && RunBuf.Mistakes == 0 && !freeSequence())
        row += QLatin1Char('+') + lossNumber(totalLoss);
    return row;
}

QStringList missingControlRows()
{
    const TPunchWorkspace &w = PunchWorkspace;
    // The flags divide the positions between the two passes: fixed ones are judged by PositionHits
    // and listed with their number, free ones by FreeOrderHits and listed with a star and the code
    // alone.
    TFreeOrderFlags freeOrder {};
    GetFreeOrderFlags(freeOrder);
    const QString code = LangText("kód", "code");
    QStringList rows;
    const int n = courseControls();
    for (int k = 1; k <= n; ++k) {
        if (freeOrder[size_t(k)] != 0 || w.PositionHits[size_t(k)] != 0) continue;
        rows << missingWord() + QStringLiteral(": ") + width(k, 2) + QLatin1Char(' ') + code
                + QLatin1Char(' ') + width(w.ExpectedCodes[size_t(k)], 3);
    }
    if (WorkCourse.FreeOrderPresent && !isRelayRun()) {
        for (int k = 1; k <= n; ++k) {
            if (freeOrder[size_t(k)] == 0 || w.FreeOrderHits[size_t(k)] != 0) continue;
            rows << missingWord() + QStringLiteral("* ") + code + QLatin1Char(' ')
                    + width(w.ExpectedCodes[size_t(k)], 3);
        }
    }
    return rows;
}

// The split-time table of the template fields, one item a row.
QStringList splitTimeRows(bool windowsPrinter, int charsPerColumn, bool navigation)
{
    // Must come before the rows, because it fills PunchWorkspace, from which each of them is made.
    // The punches are then numbered from 1 to the returned count.
    const int punches = checkStoredPunches();
    const TMinSec start
        = RunBuf.StartTime.Minutes == NoTime.Minutes ? NoMinSec : PackedToMinSec(RunBuf.StartTime);
    // Relay runs and free sequences get no losses, as their legs are not compared with a best time
    // of the class.
    const bool losses = !isRelayRun() && !freeSequence();
    const int controls = courseControls();
    QStringList rows;
    TMinSec previous = NoMinSec;
    TMinSec totalLoss = 0;
    double largest = 0;
    double smallest = 10000;
    double average = 0;
    int counted = 0;
    for (int i = 1; i <= punches; ++i) {
        QString row = punchRowHead(i, start, previous);
        const int position = PunchWorkspace.MatchedPositions[size_t(i)];
        // A loss needs a punch in its right order and a stored split for that position. Other
        // punches still get their row, but without a loss, and do not enter the figures below.
        if (losses && PunchWorkspace.PunchMarks[size_t(i)] == pmOk
            && FindSplit(CurrentStage, RunBuf.Header.Id, position)) {
            // Besides returning the loss, this call writes the percentage for punch i into
            // TicketLossPercent, which is read a few lines on. The two must stay in this order.
            const TMinSec loss = ComputeLegLoss(position, i, PackedToMinSec(SplitBuf.SplitTime));
            row += LossText(loss);
            totalLoss = AddMinSec(totalLoss, loss);
            const int pct = TicketLossPercent[size_t(i)];
            if (!windowsPrinter) row += QLatin1Char(' ') + LossBarText(pct);
            largest = qMax(largest, double(pct));
            smallest = qMin(smallest, double(pct));
            // Divided by the controls of the course and not by the legs counted, so a leg without
            // a percentage counts as 0: with 10 controls, legs of 20 and 40 percent alone give 2 +
            // 4 = 6.
            if (controls > 0) average += double(pct) / controls;
            ++counted;
        }
        rows << row;
    }

    TMinSec leg = NoMinSec;
    QString finish = finishRowHead(start, previous, leg);
    if (!finishMissing() && losses && RunBuf.Mistakes == 0) {
        // The finish is position controls + 1 on the course but punch number punches + 1 on the
        // card, and the two differ as soon as there is an extra or a missing punch. Its loss goes
        // into the total, but not into the smallest, average and biggest loss.
        const TMinSec loss = ComputeLegLoss(controls + 1, punches + 1, leg);
        finish += LossText(loss);
        totalLoss = AddMinSec(totalLoss, loss);
    }
    rows << finish;

    int classCount = 0;
    rows << placeRow(totalLoss, classCount);

    // Explains the signs of LossBarText, so it is printed only where the bars are made of
    // characters.
    if (!windowsPrinter && !freeSequence()) {
        const QString word = LangText("ztráta", "loss");
        // The shorter the word, the longer the pad, so both languages end in the same column: for
        // "loss" 23 blanks, 12 characters of legend and 4 of the word make 39.
        const QString pad = blanks(27 - int(word.size()));
        rows << pad + QStringLiteral("\"-\" ... 10% ") + word;
        rows << pad + QStringLiteral("\"=\" ... 50% ") + word;
    }

    if (RunBuf.RunTime.Minutes < rsWrongPunch && losses) {
        // Without a single measured leg there is nothing smallest.
        if (counted == 0) smallest = 0;
        const QString labels[] = {LangText("Nejmenší ztráta", "The smallest loss"),
            LangText("Průměrná ztráta", "Average loss"),
            LangText("Největší ztráta", "The biggest loss")};
        // The widest label sets the column of the colons, whatever the language.
        int w = 0;
        for (const QString &l : labels)
            w = qMax(w, int(l.size()));
        const double values[] = {smallest, average, largest};
        for (int k = 0; k < 3; ++k)
            rows << labels[k].leftJustified(w) + QStringLiteral(": +")
                    + QString::number(values[k], 'f', 0).rightJustified(3) + QLatin1Char('%');
        // The count comes from placeRow. A runner alone in the class gets neither the rating nor
        // the line that closes the block.
        if (classCount > 1) {
            if (navigation)
                rows << LangText("Orientace", "Navigation") + QStringLiteral(": ")
                        + NavigationRatingText(smallest, average, largest, controls);
            rows << QString(qMax(charsPerColumn, 0), QLatin1Char('_'));
        }
    }
    rows << missingControlRows();
    return rows;
}

QString runResultTotal()
{
    // On the first stage or the first leg a total would only repeat the result, so the text stays
    // empty and LayOutTicket leaves the item out.
    const bool stages = CurrentStage > 1 && EventSettingsBuf.MultistageKind == 0;
    const bool laterLeg = isRelayRun() && RunBuf.Leg > 1;
    if (!stages && !laterLeg) return QString();
    return LangText("Celkem", "Total") + QStringLiteral(": ")
        + ResultStatusText(RunBuf, ClassBuf, CurrentStage, true);
}

// Draws the ticket's loss bars beside the split rows that start at `row`.
void drawLossChart(int ticketNo, int row, int punches, const TTicketTemplate &t,
    TTicketCanvas &canvas, const TTicketGeometry &g)
{
    const int w = g.ColumnWidth;
    // The table has a fixed size, and a card may hold more punches than it has places for.
    for (int i = 1; i <= qMin(punches, int(TicketLossPercent.size()) - 1); ++i) {
        const int pct = TicketLossPercent[size_t(i)];
        if (pct == 0) continue;
        // A loss of 100 percent takes 0.76 of the column, and the length is held to 0.95 of it,
        // which is reached at 125 percent. In a column of 500 pixels 50 percent gives 190 pixels
        // and the longest bar has 475.
        const int length = int(qMin(Round(w * 0.8 * 0.95 * pct / 100), Round(w * 0.95)));
        // Bars grow to the left from an edge 5 percent inside the ticket's own column: for ticket
        // 2 at 500 pixels a column the edge is at 500 * 1.95 = 975, plus the left offset.
        const int right = int(Round(w * (ticketNo - 0.05))) + g.LeftOffset;
        // The text of punch i is drawn at line row + i - 1, so its bar starts 0.6 of a line height
        // below that point, moved further by the template's offset.
        const int top = g.LineHeight * row + int(Round((i - 0.4) * g.LineHeight)) + g.ChartOffset;
        canvas.DrawBar(right - length, top, length, g.BarThickness, t.ChartBarFill);
    }
}

// The element text of the template's root, so that a leading declaration or comment is passed.
QString rootElement(const QString &text)
{
    // Without a root element the result is empty, and LayOutTicket then prints nothing.
    const qsizetype at = text.indexOf(QStringLiteral("<trknlabel"));
    return at < 0 ? QString() : text.mid(at);
}

} // namespace

// ---- Templates

QString BuiltInTicketTemplate()
{
    // Used when the template file cannot be opened, so tickets come out even without any file. The
    // split table stands in the lowest row because its length varies with the card, and its rows
    // would overwrite items placed below it.
    return QStringLiteral(
        "<trknlabel version=\"1.0\" charsPerColumn=\"29\" chartOfsetYmm=\"0\" "
        "chartBarWidthmm=\"1\" chartBarFill=\"0\" navigationLevel=\"0\" leftSideOfsetMM=\"0\">"
        "    <field name=\"CompName\"    row=\"3\" col=\"1\" bold=\"1\" />"
        "    <field name=\"ClubName\"    row=\"4\" col=\"1\"/>"
        "    <field name=\"ClubShort\"   row=\"5\" col=\"1\"/>"
        "    <field name=\"CompNatCode\" row=\"5\" col=\"5\"/>"
        "    <field name=\"CompLicence\" row=\"5\" col=\"13\"/>"
        "    <text value=\"ID:\"         row=\"5\" col=\"15\" />"
        "    <field name=\"CompId\"      row=\"5\" col=\"18\"/>"
        "    <field name=\"RunStartNo\"  row=\"6\" col=\"18\"/>"
        "    <field name=\"RunClass\"    row=\"7\" col=\"1\"/>"
        "    <field name=\"RunResult\"   row=\"7\" col=\"12\" />"
        "    <text value=\"SI-Card:\"      row=\"9\" col=\"1\" />"
        "    <field name=\"RunECardRented\" row=\"9\" col=\"19\" />"
        "    <field name=\"RunECard\"    row=\"9\" col=\"10\" />"
        "    <text value=\"Check:\"      row=\"10\" col=\"1\" />"
        "    <field name=\"RunCheckTime\" row=\"10\" col=\"10\" />"
        "    <text value=\"Start:\"      row=\"11\" col=\"1\" />"
        "    <field name=\"RunStartTime\" row=\"11\" col=\"10\" />"
        "    <text value=\"___________________________\" row=\"12\" col=\"1\" />"
        "    <field name=\"SplitTimes\"  row=\"13\" col=\"1\" />"
        "</trknlabel>");
}

// A printer number without a template of its own gets the one for Windows printers.
QString TicketTemplateFileName(int printer)
{
    switch (printer) {
    case 1:
        return QStringLiteral("splits-ticket_TMU200.spf");
    case 2:
        return QStringLiteral("splits-ticket_Citizen.spf");
    case 3:
        return QStringLiteral("splits-ticket_SPORTident.spf");
    default:
        return QStringLiteral("splits-ticket_Windows.spf");
    }
}

namespace {

// What the user was already told about templates in this session.
QSet<QString> &templateWarnings()
{
    // Created at the first use and kept between tickets and batches until it is cleared.
    static QSet<QString> shown;
    return shown;
}

// Tells the user about an attribute of the template outside lowest..highest.
void tellTemplateValue(const QString &source, const QString &xml, const QString &attribute,
    const QString &lowest, const QString &highest, const QString &fallback)
{
    const QString message = FormatS(
        LangText("Šablona lístečku %s: atribut %s = \"%s\" není v rozsahu %s..%s, použije "
                 "se %s.",
            "Ticket template %s: attribute %s = \"%s\" is not within %s..%s, %s is "
            "used."),
        {source, attribute, GetXmlAttr(xml, attribute), lowest, highest, fallback});
    // The template is read again for every batch, on a receipt printer for every ticket: the
    // operator at the finish is stopped once, not at each runner.
    if (!templateWarnings().contains(message)) {
        // The whole message is the key, so another wrong value of the same attribute, or the same
        // one in another template, is shown again. Repeats only go to the log.
        templateWarnings().insert(message);
        MyMessageDlg(QString(), message, mtWarning, mbOK, 0);
    } else {
        WriteLog(message, 2);
    }
}

// A length in millimetres of the template; far beyond any page it would carry the printer's
// pixels past the integers they are counted in.
double ticketTemplateMM(const QString &source, const QString &xml, const QString &attribute)
{
    bool ok = false;
    const double value = GetXmlAttrReal(xml, attribute, &ok);
    // A length that cannot be read or lies out of range becomes 0 and not the nearest limit.
    if (ok && value >= -MaxTicketTemplateMM && value <= MaxTicketTemplateMM) return value;
    tellTemplateValue(source, xml, attribute, QString::number(-MaxTicketTemplateMM),
        QString::number(MaxTicketTemplateMM), QStringLiteral("0"));
    return 0;
}

} // namespace

void ResetTicketTemplateWarnings()
{
    // After this each wrong value is shown in a dialog once more, for example when a corrected
    // template is to be tried.
    templateWarnings().clear();
}

int TicketTemplateInt(const QString &source, const QString &xml, const QString &attribute,
    int lowest, int highest, int fallback)
{
    bool ok = false;
    const int value = GetXmlAttrInt(xml, attribute, &ok);
    // A value outside the range is replaced by the fallback, not moved to the nearer limit: 0 in a
    // range of 1..80 with fallback 29 gives 29.
    if (ok && value >= lowest && value <= highest) return value;
    tellTemplateValue(source, xml, attribute, QString::number(lowest), QString::number(highest),
        QString::number(fallback));
    return fallback;
}

TTicketTemplate ParseTicketTemplate(const QString &text, bool windowsPrinter, const QString &source)
{
    TTicketTemplate t;
    t.Text = text;
    // Every line of a batch is padded to this width for each ticket: a huge value would hold
    // the program for minutes or exhaust memory, 0 or less would lay the tickets over or
    // before one another.
    t.CharsPerColumn = TicketTemplateInt(source, text, QStringLiteral("charsPerColumn"), 1,
        MaxTicketCharsPerColumn, DefaultTicketCharsPerColumn);
    // An item's place is held to the ticket when it is laid out; the user is told here, once
    // per attribute, about the first item that names a place outside it.
    const QString root = rootElement(text);
    // The limit for "col" is the column width read above, so the width has to be settled before
    // the items are checked.
    const struct
    {
        QString attribute;
        int highest;
    } places[] = {{QStringLiteral("row"), MaxTicketRows}, {QStringLiteral("col"), t.CharsPerColumn}};
    for (const auto &place : places) {
        QString element;
        QString content;
        for (int at = GetFirstXmlChild(root, element, content); at > 0;
             at = GetNextXmlElement(root, element, content, at)) {
            // An item that does not name the attribute is no mistake and causes no warning.
            if (GetXmlAttr(content, place.attribute).isEmpty()) continue;
            bool ok = false;
            const int value = GetXmlAttrInt(content, place.attribute, &ok);
            if (ok && value >= 1 && value <= place.highest) continue;
            // Called for its warning alone: the returned value is dropped, and LayOutTicket itself
            // puts such an item at 1.
            TicketTemplateInt(source, content, place.attribute, 1, place.highest, 1);
            break;
        }
    }
    t.ChartOffsetYmm = ticketTemplateMM(source, text, QStringLiteral("chartOfsetYmm"));
    t.ChartBarWidthmm = ticketTemplateMM(source, text, QStringLiteral("chartBarWidthmm"));
    t.ChartBarFill = DigitToBool(GetXmlAttr(text, QStringLiteral("chartBarFill")));
    if (windowsPrinter) {
        t.NavigationLevel = DigitToBool(GetXmlAttr(text, QStringLiteral("navigationLevel")));
        t.LeftSideOffsetMM = ticketTemplateMM(source, text, QStringLiteral("leftSideOffsetMM"));
    }
    return t;
}

TTicketTemplate LoadTicketTemplateFile(int printer, bool windowsPrinter)
{
    QFile file(
        ResolveNoCase(GetReportsFolder() + QLatin1Char('/') + TicketTemplateFileName(printer)));
    // A template file that cannot be opened is not reported; the built-in one takes its place.
    if (!file.open(QIODevice::ReadOnly))
        return ParseTicketTemplate(BuiltInTicketTemplate(), windowsPrinter, QString());
    QString text;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Lines are joined without their ends and with nothing in between, so an element may run
        // over several lines, but attributes on neighbouring lines need a blank of their own to
        // stay apart.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += line;
    }
    return ParseTicketTemplate(text, windowsPrinter, file.fileName());
}

TTicketGeometry TicketGeometry(double pixelsPerMmX, double pixelsPerMmY, const TTicketTemplate &t)
{
    TTicketGeometry g;
    // The factors are millimetres for a line and for a character: at 8 pixels per mm a line has
    // 36.88, rounded to 37 pixels, and a character 13.536, rounded to 14.
    g.LineHeight = int(Round(pixelsPerMmY * 4.61));
    g.CharWidth = int(Round(pixelsPerMmX * 1.692));
    // Made from the rounded character width, so that a column begins exactly where its characters
    // do: 14 * 29 = 406 pixels. Rounding the whole column by itself would let the tickets drift
    // apart from their text.
    g.ColumnWidth = g.CharWidth * t.CharsPerColumn;
    g.ChartOffset = int(Round(t.ChartOffsetYmm * pixelsPerMmY));
    g.BarThickness = int(Round(t.ChartBarWidthmm * pixelsPerMmY));
    g.LeftOffset = int(Round(t.LeftSideOffsetMM * pixelsPerMmX));
    return g;
}

// ---- Lines

void ClearTicketLines()
{
    // Cleared together because the bold marks point to rows and columns of these lines.
    TicketLines.clear();
    TicketBoldMarks.clear();
}

// Writes over what is there instead of inserting, and adds whatever lines and blanks are needed,
// so items may come in any order. "AB" at column 5 takes the characters 5 and 6 of a line that is
// then at least 6 long. Lines and columns count from 1; lower ones are ignored.
void PutTicketText(const QString &text, int line, int column)
{
    if (line < 1 || column < 1) return;
    while (TicketLines.size() < line)
        TicketLines.append(QString());
    QString &s = TicketLines[line - 1];
    const int end = column + int(text.size()) - 1;
    if (s.size() < end) s = s.leftJustified(end);
    s.replace(column - 1, text.size(), text);
}

// Fills all the buffers a ticket reads. It fails only when the run cannot be loaded; a course,
// club or team that is not found leaves its fields empty.
bool LoadTicketRun(int32_t runId)
{
    if (!LoadRun(runId, true, true)) return false;
    // Kept because loading the course and the other records may change RunBuf. It is put back
    // after the course and again at the end.
    const TRunRecord run = RunBuf;
    // Without the reset the course of the runner before would stay, and its controls would be
    // printed as missing on this ticket.
    if (!LoadRunCourse()) ResetWorkCourse();
    RunBuf = run;
    // Emptied for the same reason: a club that is not found must not leave the name of the
    // previous one.
    if (!ReadRecordById(rkClub, PersonBuf.Id_Club)) InitClubBuffer();
    if (run.Id_Team > 0 && !ReadRecordById(rkTeam, run.Id_Team)) InitTeamBuffer();
    RunBuf = run;
    return true;
}

// ---- Fields

QString FillTicketFields(
    const QString &name, bool windowsPrinter, int charsPerColumn, bool navigation)
{
    // The values are taken from the buffers as they stand, so LoadTicketRun must have been called
    // for this very run.
    const TRunRecord &r = RunBuf;
    const TPersonRecord &p = PersonBuf;
    if (name == QLatin1String("CompId")) return QString::number(r.Id_Comp);
    if (name == QLatin1String("CompName")) return p.Name;
    if (name == QLatin1String("CompNatCode")) return p.NatCode;
    if (name == QLatin1String("CompLicence")) return LicNumberToLetter(p.Lic);
    if (name == QLatin1String("CompWRE")) return p.IOF;
    if (name == QLatin1String("CompUser")) return p.user1;
    if (name == QLatin1String("CompRankPoints")) return QString::number(Round(p.RankPoints));
    if (name == QLatin1String("CompRankPlace")) return QString::number(p.Ranking);
    if (name == QLatin1String("ClubShort")) return ClubBuf.ShortName;
    if (name == QLatin1String("ClubName")) return ClubBuf.Name;
    if (name == QLatin1String("ClubCountry")) return ClubBuf.Country;
    if (name == QLatin1String("RunClass")) return ClassBuf.Name;
    if (name == QLatin1String("RunCourse")) return CourseBuf.Name;
    if (name == QLatin1String("RunECard")) return QString::number(r.ChipNo);
    if (name == QLatin1String("RunECardRented"))
        return r.ChipLent ? LangText("Vrátit průkaz", "Return card") : QString();
    if (name == QLatin1String("RunStartTime")) return PackedTimeToStr(r.StartTime);
    if (name == QLatin1String("RunStartNo")) return RunStartNoText();
    if (name == QLatin1String("RunResult"))
        return ResultStatusText(r, ClassBuf, CurrentStage, false);
    if (name == QLatin1String("RunResultTotal")) return runResultTotal();
    if (name == QLatin1String("RunPlace")) return NumToStrBlank(r.Place);
    if (name == QLatin1String("RunPlaceTotal")) return NumToStrBlank(r.TotalPlace);
    if (name == QLatin1String("RunFinishTime")) return PackedTimeToStr(r.FinishTime);
    if (name == QLatin1String("RunCheckTime")) return PackedTimeToStr(r.CheckTime);
    // The table travels as one text with "|" between its rows, and LayOutTicket splits it there
    // again, so no row may contain that character itself.
    if (name == QLatin1String("SplitTimes"))
        return splitTimeRows(windowsPrinter, charsPerColumn, navigation).join(QLatin1Char('|'));
    // Printed on the ticket in place of the value, which makes a misspelt field name visible to
    // whoever edits the template.
    return QStringLiteral("WrongItem");
}

void LayOutTicket(
    int ticketNo, const TTicketTemplate &t, TTicketCanvas *canvas, const TTicketGeometry &g)
{
    const QString root = rootElement(t.Text);
    if (root.isEmpty()) return;
    // The canvas decides the form: without one the ticket consists of text lines and bold marks,
    // with one the same lines are kept and the text and bars are drawn as well.
    const bool windowsPrinter = canvas != nullptr;
    const int perColumn = t.CharsPerColumn;
    QString element;
    QString content;
    for (int at = GetFirstXmlChild(root, element, content); at > 0;
         at = GetNextXmlElement(root, element, content, at)) {
        int row = GetXmlAttrInt(content, QStringLiteral("row"));
        // A place outside the ticket becomes 1, so that no item falls into the neighbouring ticket
        // or far below the page.
        if (row > MaxTicketRows || row < 1) row = 1;
        int col = GetXmlAttrInt(content, QStringLiteral("col"));
        if (col > perColumn || col < 1) col = 1;
        const bool bold = DigitToBool(GetXmlAttr(content, QStringLiteral("bold")));
        QStringList rows;
        bool splitTable = false;
        if (element == QLatin1String("field")) {
            const QString name = GetXmlAttr(content, QStringLiteral("name"));
            splitTable = name == QLatin1String("SplitTimes");
            if (splitTable) {
                // Cleared before the test for printing splits, so the percentages of the ticket
                // before are gone even when this one has no table.
                TicketLossPercent.fill(0);
                if (EventSettingsBuf.PrintSplitTimes == 0) continue;
            }
            const QString value
                = FillTicketFields(name, windowsPrinter, perColumn, t.NavigationLevel);
            // An empty value is left out altogether, so it does not blank an item already standing
            // at that place.
            if (value.isEmpty()) continue;
            rows = splitTable ? value.split(QLatin1Char('|')) : QStringList {value};
        } else if (element == QLatin1String("text")) {
            const QString value = GetXmlAttr(content, QStringLiteral("value"));
            if (value.isEmpty()) continue;
            rows << value;
        } else {
            continue;
        }
        // Tickets stand side by side: with 29 characters a column, column 4 of ticket 3 is 2 * 29
        // + 4 = 62 of the line.
        const int column = (ticketNo - 1) * perColumn + col;
        for (int k = 0; k < rows.size(); ++k) {
            const QString &s = rows.at(k);
            if (!windowsPrinter && bold) {
                // The closing mark stands one column behind the text: 5 characters from column 30
                // give marks at 30 and 35.
                TicketBoldMarks << QStringLiteral("%1|%2|<b>").arg(row).arg(column)
                                << QStringLiteral("%1|%2|</b>").arg(row).arg(column + s.size());
            }
            PutTicketText(s, row + k, column);
            if (canvas)
                canvas->DrawText(
                    (column - 1) * g.CharWidth + g.LeftOffset, (row + k) * g.LineHeight, s, bold);
        }
        // Comes after the rows because making them has filled both the percentages and the punch
        // count that the bars need.
        if (splitTable && canvas)
            drawLossChart(ticketNo, row, PunchWorkspace.PunchCount, t, *canvas, g);
    }
}

// ---- Losses and labels

TMinSec ComputeLegLoss(int controlNumber, int position, TMinSec legTime)
{
    // Zero leaves the running total unchanged when there is nothing to compare.
    if (isRelayRun() || isNone(legTime)) return 0;
    const TMinSec best = bestSplit(controlNumber);
    const TMinSec loss = SubMinSec(legTime, best);
    // The best time must be above 0 because lossPercent divides by it, and the punch must be in
    // order for its leg to be comparable. Where one of these fails, the table keeps the 0 from the
    // reset and no bar appears.
    if (best > 0 && position >= 1 && position < int(TicketLossPercent.size())
        && PunchWorkspace.PunchMarks[size_t(qMin(position, MaxECardPunches))] == pmOk)
        TicketLossPercent[size_t(position)] = lossPercent(legTime, best);
    return loss;
}

QString LossText(TMinSec loss)
{
    // Only losses between -50 and 100, both excluded, are printed; they fit the five characters of
    // lossNumber, so the text has seven characters: 1.25 gives " + 1.25".
    if (!(loss > -50 && loss < 100)) return QString();
    const QChar sign = loss > 0 ? QLatin1Char('+') : loss < 0 ? QLatin1Char('-') : QLatin1Char(' ');
    return QLatin1Char(' ') + QString(sign) + lossNumber(loss);
}

QString LossBarText(int percent)
{
    // One character stands for 10 percent, ten at most, and from 100 percent on "=" replaces "-"
    // from the left, one for each full 50. So 70 percent gives seven "-", 120 percent gives
    // "==--------", and 500 or more gives ten "=".
    const double pct = percent;
    const int b = int(Round(qMin(pct / 10, 10.0)));
    const int e = int(Trunc(qMin(pct / 50, 10.0)));
    QString bar(qMax(b, 0), QLatin1Char('-'));
    if (e > 1)
        for (int k = 0; k < qMin(e, b); ++k)
            bar[k] = QLatin1Char('=');
    return bar;
}

QString ControlLabelText(int controlNumber)
{
    // A punch that matches no position still takes up its two characters, so the row keeps its
    // columns.
    if (controlNumber <= 0) return blanks(2);
    // A letter stands right-aligned in the two places of a number.
    const QString label = ControlNumberLabel(controlNumber);
    return label.size() == 1 && label.at(0).isLetter() ? QLatin1Char(' ') + label
                                                       : width(controlNumber, 2);
}

QString NavigationRatingText(double smallest, double average, double largest, int controls)
{
    int t = 0;
    // The spread between the worst and the best leg gives 0 to 3 points, and the average below up
    // to 3 more; the more points, the fewer smiles.
    const double d = largest - smallest;
    if (d >= 40 && d <= 79.999)
        t = 1;
    else if (d >= 80 && d <= 119.999)
        t = 2;
    else if (d >= 120)
        t = 3;
    if (d > 0) {
        // Takes the share of the worst leg out of the average, so that a single big loss does not
        // count in both parts. With smallest 10, average 40, largest 100 and 10 controls the
        // spread of 90 gives 2 points, u = 40 - 10 - 10 = 20 adds 1, and the rating is ":):):)....
        // ". qMax avoids dividing by 0 on a course without controls.
        const double u = average - largest / qMax(controls, 1) - smallest;
        if (u >= 20 && u <= 39.99)
            t += 1;
        else if (u >= 40 && u <= 59.999)
            t += 2;
        else if (u >= 60)
            t += 3;
    }
    // Indexed by the points: 0 and 1 share the best rating, 5 and 6 the lowest.
    static const char *const ratings[] = {":):):):):) ", ":):):):):) ", ":):):):).. ",
        ":):):).... ", ":):)...... ", ":)........ ", ":)........ "};
    return QString::fromLatin1(ratings[std::clamp(t, 0, 6)]);
}

QString OrdinalText(int n)
{
    QString suffix;
    switch (n) {
    case 1:
        suffix = LangText("_1st", "st");
        break;
    case 2:
        suffix = LangText("_2nd", "nd");
        break;
    case 3:
        suffix = LangText("_3rd", "rd");
        break;
    default:
        suffix = LangText("_4th", "th");
    }
    return QString::number(n) + suffix;
}

// ---- Fixed layout

TFixedTicketPage::TFixedTicketPage()
{
    Clear();
}

void TFixedTicketPage::Clear()
{
    // Replaces the lines by a full page of empty ones, so later code can index every line of the
    // page without adding any.
    Lines = QStringList(FixedPageLines, QString());
    for (TTicketLossTable &t : Percent)
        t.fill(0);
}

int FixedTicketLineCount()
{
    // 18 is the number of rows fixedTicketRows returns without split times: seven blank ones and
    // eleven from the name to the dashes. It has to change together with that head.
    return EventSettingsBuf.PrintSplitTimes != 0 ? 62 : 18;
}

QString FixedTimesRow()
{
    QString row = blanks(FixedTicketWidth);
    // Places the text so that it ends at the given column: "10:15" with end 8 takes the characters
    // 4 to 8. Text too long for its place grows to the left over what stands there.
    const auto put = [&row](int endColumn, const QString &text) {
        const int from = endColumn - int(text.size());
        row.replace(qMax(from, 0), text.size(), text);
    };
    const auto time = [](const TPackedTime &t) { return PackedTimeToStr(t).trimmed(); };
    put(2, LangText("_F_Finish", "F") + QLatin1Char(':'));
    put(8, time(RunBuf.FinishTime));
    put(12, LangText("_S_Start", "S") + QLatin1Char(':'));
    put(18, time(RunBuf.StartTime));
    if (EventSettingsBuf.ElectronicPunching == 1) {
        put(22, LangText("_C_Check", "C") + QLatin1Char(':'));
        // Six characters are what lies between the label, which ends at 22, and column 28.
        put(28, checkMissing() ? missingWord().left(6) : time(RunBuf.CheckTime));
    }
    return row.left(FixedTicketWidth);
}

// Unlike ComputeLegLoss it returns the text and adds to the total itself, and it writes to the
// table it is given, because each ticket on a page keeps its own percentages.
QString ComputeFixedLegLoss(
    int controlNumber, int position, TMinSec legTime, TMinSec &totalLoss, TTicketLossTable &pct)
{
    if (isRelayRun() || isNone(legTime)) return QString();
    const TMinSec best = bestSplit(controlNumber);
    const TMinSec loss = SubMinSec(legTime, best);
    // Leaves before the total and the percentage are touched: a loss that is not printed does not
    // count in the sum either.
    if (!(loss > -50 && loss < 100)) return QString();
    totalLoss = AddMinSec(totalLoss, loss);
    if (best > 0 && position >= 1 && position < int(pct.size())
        && PunchWorkspace.PunchMarks[size_t(qMin(position, MaxECardPunches))] == pmOk)
        pct[size_t(position)] = lossPercent(legTime, best);
    return LossText(loss);
}

namespace {

// The rows of one fixed ticket from line 1; rows 1..7 are blank.
QStringList fixedTicketRows(TTicketLossTable &pct)
{
    const TRunRecord &r = RunBuf;
    const bool relay = isRelayRun();
    QStringList rows(7, QString());
    const QString name = PersonBuf.Name.trimmed().left(28);
    rows << name;
    rows << (relay ? TeamBuf.TeamName : ClubBuf.Name).left(28);
    {
        QString line = blanks(FixedTicketWidth);
        // Cut to seven characters, so that one blank stays before the licence letter in the ninth
        // place.
        const QString club = (ClubBuf.ShortName + PersonBuf.NatCode.left(4)).left(7);
        line.replace(0, club.size(), club);
        const QString lic = LicNumberToLetter(PersonBuf.Lic);
        // at(0) needs a character, so a person without a licence letter is tested for first.
        if (!lic.isEmpty()) line[8] = lic.at(0);
        const QString id = QStringLiteral("ID:") + QString::number(r.Id_Comp);
        // Right-aligned to column 26: "ID:1234" has seven characters and starts after the first
        // 19.
        line.replace(qMax(26 - int(id.size()), 0), id.size(), id);
        rows << line;
    }
    rows << QString();
    QString classLine = QLatin1Char(' ') + ClassBuf.Name.left(11) + QStringLiteral("  ");
    if (relay) classLine += QStringLiteral("%1-%2").arg(TeamBuf.TeamNo).arg(r.Leg);
    rows << classLine;
    rows << QString();
    rows << blanks(4) + ResultStatusText(r, ClassBuf, CurrentStage, false);
    rows << QString();
    rows << FixedTimesRow();
    const bool total
        = (CurrentStage > 1 && EventSettingsBuf.MultistageKind == 0) || (relay && r.Leg > 1);
    rows << (total ? LangText("Celkem", "Total") + QStringLiteral(": ")
                + ResultStatusText(r, ClassBuf, CurrentStage, true)
                   : QString());
    rows << QString(28, QLatin1Char('-'));
    // The head has 18 rows here, so punch i goes to row 18 + i. A row added or removed above
    // shifts the splits, and both FixedTicketLineCount and the clearing of bars in
    // BuildFixedTicket have to follow.
    if (EventSettingsBuf.PrintSplitTimes == 0) return rows;

    const int punches = checkStoredPunches();
    const TMinSec start
        = r.StartTime.Minutes == NoTime.Minutes ? NoMinSec : PackedToMinSec(r.StartTime);
    // As on the template ticket, relay runs and free sequences show their times without losses.
    const bool losses = !relay && !freeSequence();
    TMinSec previous = NoMinSec;
    TMinSec totalLoss = 0;
    for (int i = 1; i <= punches; ++i) {
        QString row = punchRowHead(i, start, previous);
        const int position = PunchWorkspace.MatchedPositions[size_t(i)];
        if (losses && FindSplit(CurrentStage, r.Header.Id, position))
            row += ComputeFixedLegLoss(
                position, i, PackedToMinSec(SplitBuf.SplitTime), totalLoss, pct);
        rows << row;
    }
    TMinSec leg = NoMinSec;
    QString finish = finishRowHead(start, previous, leg);
    // The percentage goes in behind the last punch, at punches + 1, so it cannot replace that of a
    // control.
    if (!finishMissing() && losses && r.Mistakes == 0)
        finish += ComputeFixedLegLoss(courseControls() + 1, punches + 1, leg, totalLoss, pct);
    rows << fit(finish, 21 + 8);
    int classCount = 0;
    rows << placeRow(totalLoss, classCount);
    rows << missingControlRows();

    rows << QString();
    rows << name;
    if (relay)
        rows << QStringLiteral("ID:%1-%2 %3:%4")
                    .arg(TeamBuf.TeamNo)
                    .arg(r.Leg)
                    .arg(LangText("Průkaz", "Card"))
                    .arg(r.ChipNo);
    else
        rows << QStringLiteral("ID:") + QString::number(r.Id_Comp) + QLatin1Char(' ')
                + LangText("Průkaz", "Card").rightJustified(6) + QLatin1Char(':')
                + QString::number(r.ChipNo);
    QString last = ClassBuf.Name;
    if (relay)
        last += QStringLiteral(" %1-%2").arg(TeamBuf.TeamNo).arg(r.Leg);
    else if (!r.StartNo.trimmed().isEmpty() || !PersonBuf.StartNo.trimmed().isEmpty())
        last += QLatin1Char(' ') + LangText("St.číslo", "St.No.") + QLatin1Char(':')
            + StartNoText().trimmed();
    last += QLatin1Char(' ') + ClubBuf.ShortName + PersonBuf.NatCode;
    rows << last;
    return rows;
}

} // namespace

void BuildFixedTicket(int ticketNo, TFixedTicketPage &page)
{
    // A number outside the page is ignored, and the page stays as it was.
    if (ticketNo < 1 || ticketNo > FixedMaxTickets) return;
    if (page.Lines.size() < FixedPageLines) page.Lines = QStringList(FixedPageLines, QString());
    TTicketLossTable &pct = page.Percent[size_t(ticketNo)];
    // Cleared for this ticket alone, so the bars of its neighbours on the page stay.
    pct.fill(0);
    QStringList rows = fixedTicketRows(pct);
    // Punch p stands in row 18 + p and the notice takes the last row, so the last punch to keep
    // both its row and its bar is number FixedPageLines - 19.
    if (rows.size() > FixedPageLines) {
        // A long card with missing controls has no room on the page: the rows past it are
        // dropped and the last line tells the competitor the ticket is not complete.
        rows = rows.mid(0, FixedPageLines - 1);
        rows << QStringLiteral("... ") + LangText("Lístek zkrácen", "Ticket cut short");
        // Split rows start at line 19: no bar for a position whose row was dropped.
        for (int p = FixedPageLines - 18; p < int(pct.size()); ++p)
            pct[size_t(p)] = 0;
    }
    const int offset = (ticketNo - 1) * FixedTicketWidth;
    for (int p = 0; p < FixedPageLines; ++p) {
        QString &line = page.Lines[p];
        // Cuts the line as well as padding it: everything from this ticket's column to the right
        // is dropped. The tickets of a page therefore have to be built from left to right, and
        // building ticket 1 again removes the text of those after it.
        line = line.leftJustified(offset, QLatin1Char(' '), true);
        // Each ticket adds exactly its full width, even for rows it does not have, so the next one
        // starts at the right column.
        line += fit(p < rows.size() ? rows.at(p) : QString(), FixedTicketWidth);
    }
}
