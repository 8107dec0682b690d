#pragma once
// What goes on a finish ticket: the ticket templates (".spf", one per printer kind), the fields
// they name, the split-time table with the losses against the class's best legs, and the fixed
// 29-character layout that prints without a template.
//
// Both layouts fill text lines (TicketLines, or the page of the fixed layout) that the printing
// sends to a receipt printer; on a Windows printer the template layout also draws through a
// TTicketCanvas that the printing installs, so the layout itself stays headless.
//
// The fields read the run in RunBuf with PersonBuf, ClubBuf, ClassBuf, CourseBuf, TeamBuf and
// WorkCourse as LoadTicketRun leaves them, and the current stage.

#include "data/Times.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

// Loss percentages by punch position 1..193 (the position after the last punch is the finish
// leg); index 0 is not used.
using TTicketLossTable = std::array<uint16_t, 194>;

struct TTicketTemplate
{
    QString Text; // the whole template, its lines joined without breaks
    int CharsPerColumn = 0;
    double ChartOffsetYmm = 0;
    double ChartBarWidthmm = 0;
    bool ChartBarFill = false;
    bool NavigationLevel = false; // read for a Windows printer only
    double LeftSideOffsetMM = 0; // read for a Windows printer only
};

// The template used when the printer kind's file is missing.
QString BuiltInTicketTemplate();
// "splits-ticket_Windows.spf" for 0, TMU200 1, Citizen 2, SPORTident 3.
QString TicketTemplateFileName(int printer);
constexpr int DefaultTicketCharsPerColumn = 29;
constexpr int MaxTicketCharsPerColumn = 255;
// The rows an item of a template may start on.
constexpr int MaxTicketRows = 100;
// The lengths of a template (chart offset, bar width, left offset) lie within -this..this mm.
constexpr double MaxTicketTemplateMM = 1000;
// A whole-number attribute of a template (`xml` the template or one of its items) within
// lowest..highest; any other value, or none, is reported in a box naming the template's file
// (`source`) and the attribute, once a session for each file, attribute and value, and
// `fallback` is used.
int TicketTemplateInt(const QString &source, const QString &xml, const QString &attribute,
    int lowest, int highest, int fallback);
// Forgets the template warnings shown, so that each is shown again.
void ResetTicketTemplateWarnings();
// `source` names the template's file in what the user is told about it.
TTicketTemplate ParseTicketTemplate(
    const QString &text, bool windowsPrinter, const QString &source = QString());
// The printer kind's template from the reports folder, else the built-in one.
TTicketTemplate LoadTicketTemplateFile(int printer, bool windowsPrinter);

// Printer pixels of the Windows-printer layout.
struct TTicketGeometry
{
    int LineHeight = 0;
    int CharWidth = 0;
    int ColumnWidth = 0;
    int ChartOffset = 0;
    int BarThickness = 0;
    int LeftOffset = 0;
};
TTicketGeometry TicketGeometry(double pixelsPerMmX, double pixelsPerMmY, const TTicketTemplate &t);

// Where the template layout draws on a Windows printer.
class TTicketCanvas
{
public:
    virtual ~TTicketCanvas() = default;
    virtual void DrawText(int x, int y, const QString &text, bool bold) = 0;
    // A loss bar; outlined unless filled.
    virtual void DrawBar(int left, int top, int width, int height, bool filled) = 0;
};

// The lines of the batch being laid out; ticket n writes into its own column block.
extern QStringList TicketLines;
// "row|column|<b>" and "row|column|</b>": where bold starts and ends on a receipt printer.
extern QStringList TicketBoldMarks;
extern TTicketLossTable TicketLossPercent;

void ClearTicketLines();
// Overwrites line `line` (1-based) from `column` (1-based) with the text, adding empty lines
// and blanks as needed.
void PutTicketText(const QString &text, int line, int column);

// The run, its person, class, course, club and (relay run) team into the buffers and its course
// into WorkCourse; false when the run does not exist.
bool LoadTicketRun(int32_t runId);

// The text of one template field for the run in the buffers; "WrongItem" for a name the
// program does not know.
QString FillTicketFields(
    const QString &name, bool windowsPrinter, int charsPerColumn, bool navigation);
// Lays out the template's items for ticket column `ticketNo` (1-based) into TicketLines and
// TicketBoldMarks; with a canvas (Windows printer) also draws them and the loss chart.
void LayOutTicket(int ticketNo, const TTicketTemplate &t, TTicketCanvas *canvas = nullptr,
    const TTicketGeometry &geometry = TTicketGeometry());

// The loss of a leg against the class's best time to that control; stores the leg's loss
// percentage in TicketLossPercent when there is a best time and the punch was in order.
TMinSec ComputeLegLoss(int controlNumber, int position, TMinSec legTime);
// " +  1.23" for a loss of 1 min 23 s; empty outside -50 < loss < 100.
QString LossText(TMinSec loss);
// The receipt printers' bar: one "-" per 10 % (at most 10), the first ones "=" per 50 % from
// 100 % on.
QString LossBarText(int percent);
QString ControlLabelText(int controlNumber);
QString OrdinalText(int n);
// The rating of the navigation from the smallest, average and largest loss percentages: from
// ":):):):):) " for an even race to ":)........ ".
QString NavigationRatingText(double smallest, double average, double largest, int controls);

// ---- Fixed layout: tickets 29 characters wide on a page of numbered lines

inline constexpr int FixedTicketWidth = 29;
inline constexpr int FixedPageLines = 68;
inline constexpr int FixedMaxTickets = 5;

struct TFixedTicketPage
{
    QStringList Lines; // FixedPageLines lines
    std::array<TTicketLossTable, FixedMaxTickets + 1> Percent {}; // by ticket column 1..5
    TFixedTicketPage();
    void Clear();
};

// 62 with split times, 18 without.
int FixedTicketLineCount();
// Appends ticket column `ticketNo` (1..5) for the run in the buffers to the page's lines.
// Rows that would pass the page are dropped and the last line says so.
void BuildFixedTicket(int ticketNo, TFixedTicketPage &page);
QString FixedTimesRow();
// The loss text of a leg, adding it to the ticket's total loss and, for an in-order punch, its
// percentage to the ticket column's table.
QString ComputeFixedLegLoss(
    int controlNumber, int position, TMinSec legTime, TMinSec &totalLoss, TTicketLossTable &pct);
