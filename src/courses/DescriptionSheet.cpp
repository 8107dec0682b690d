/*
 * Draws control-description sheets with a QPainter from the rows of a TPikRows, working in
 * millimetres that a TDescrSurface turns into device pixels. DrawRows passes each row to DrawRow,
 * which places every cell and hands it to the drawing method of its kind; those build on the
 * helpers for fonts, clipped text, lines and symbols. The helpers share the painter's members: box
 * sizes, text height T, Colour, the current font and the marks of the row, so a method that
 * changes one for a moment puts it back. TakeEventSettings has to fill the sizes before anything
 * is drawn. The records behind controls and titles are read while drawing, for CurrentStage.
 * DrawDescriptionsOnMap runs the whole path for the work course on the map's canvas.
 */
#include "courses/DescriptionSheet.h"

#include "common/Product.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"

#include <QtCore/QDate>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

// -1 until a kind is set; DrawDescriptionsOnMap sets dsOnMap before it has its rows built.
int DescrSheetKind = -1;

namespace {

// Rounds to the nearest integer, halves to the even one in the default rounding mode: 2.5 gives 2
// and 3.5 gives 4. The clamp keeps the conversion to int within range when a tiny scale makes a
// huge pixel value.
int roundInt(double x)
{
    return int(std::nearbyint(std::clamp(x, -1e9, 1e9)));
}

// Cuts toward zero, so 0.9 of a pixel becomes 0; callers that need at least one pixel take the
// maximum with 1 themselves.
int truncInt(double x)
{
    return int(std::trunc(std::clamp(x, -1e9, 1e9)));
}

// Line slots and boundaries in box widths.
constexpr double ThickSlot = 0.1;
constexpr double ThinSlot = 0.05;
// Eight boxes, four thick slots and five thin ones: 8 + 0.4 + 0.25 = 8.65, the same as ColumnX(9,
// 1) for a box width of 1.
constexpr double SheetWidthInBoxes = 8.65;
// Sheets side by side start 1.1 sheet widths apart, which leaves a tenth of a sheet between them.
constexpr double SheetSpacing = 1.1;
// The control text's columns C to H.
constexpr double ControlTextWidth = 5.7;

bool isThickLine(int k)
{
    return k == 1 || k == 4 || k == 7 || k == 9;
}

// Red is in the lowest byte and blue in the third, as in a Windows COLORREF: 0x0000FF gives pure
// red.
QColor windowsColour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The part of the description strings a column shows (C 1, D 2, E 3, G 7, H 8).
int descriptionStringOfColumn(int k)
{
    // Column F (6) has no entry, because DrawControlRow puts it together from strings 4 to 6
    // itself.
    switch (k) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 7:
        return 7;
    case 8:
        return 8;
    default:
        return 0;
    }
}

} // namespace

// ---- Geometry

double BigCodesFactor()
{
    // The share of a box by which column B grows at the cost of column A; 0 leaves the two equal.
    return EventSettingsBuf.BigCodes != 0 ? 0.2 : 0;
}

// Millimetres from the sheet's left edge to line k: with start 0 the left side of the line's slot,
// otherwise its right side, where the column's content may begin. For k = 7 and start 1 that is 6w
// + 2P + 4Q + P = 6.5w. A k outside 1 to 9 gives 0.
double ColumnX(int k, int start, double w, double g)
{
    if (k < 1 || k > 9) return 0;
    const double P = ThickSlot * w;
    const double Q = ThinSlot * w;
    // For each line, how many thick and how many thin slots lie to its left.
    static constexpr std::array<std::array<int, 2>, 9> slots {
        {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 4}, {3, 4}, {3, 5}}};
    double x = (k - 1) * w + slots[size_t(k - 1)][0] * P + slots[size_t(k - 1)][1] * Q;
    if (k == 2) x -= g * w;
    if (start != 0) x += isThickLine(k) ? P : Q;
    return x;
}

// The results match plThick and plThin.
int LineKindAt(int k)
{
    return isThickLine(k) ? 2 : 1;
}

// The version is rounded, not cut: 1260 would give 13.
QString SheetMark()
{
    return QStringLiteral("TRKN ") + QString::number(roundInt(Product::ProgramVersion / 100.0));
}

QColor DefaultSymbolColor()
{
    if (EventSettingsBuf.DescColour == 1) return windowsColour(EventSettingsBuf.OverprintColour);
    return Qt::black;
}

// Joins the event name with the parts the settings switch on, in a fixed order. Without a valid
// stage the name stands alone, since the stage number indexes the dates and picks the place.
QString DescEventHeaderText()
{
    const TEventSettings &s = EventSettingsBuf;
    QString text = s.DescEventName;
    if (!IsValidStage(CurrentStage)) return text;
    const TDateRec &date = s.StageDates[CurrentStage];
    const QDate day(date.Year, date.Month, date.Day);
    // An invalid date loses only its day name; day, month and year are written below as stored.
    if (day.isValid() && s.DescDayOfWeekMode == 1) text += QLatin1Char(' ') + DayNameShort(day);
    if (day.isValid() && s.DescDayOfWeekMode == 2) text += QLatin1Char(' ') + DayNameLong(day);
    if (s.DescAddDate != 0) text += QStringLiteral(" %1.%2.").arg(date.Day).arg(date.Month);
    // The date part already ends in a dot, so the year joins it directly: 7.5. and 2024 give
    // 7.5.2024.
    if (s.DescAddYear != 0)
        text += (s.DescAddDate != 0 ? QString() : QStringLiteral(".")) + QString::number(date.Year);
    // Stages count from 1 and the list from 0. A stage without an entry gets an empty place,
    // because value() does not fail past the end.
    if (s.DescAddPlace != 0)
        text += QLatin1Char(' ') + SplitPipeList(s.StagePlaces).value(CurrentStage - 1);
    if (s.DescAddStageNo != 0)
        text += QLatin1Char(' ') + QString::number(CurrentStage) + s.StageTitle;
    return text;
}

// Finds the texts of a course title row. A teamNo of -1 means that name is a course; any other
// value means a class, whose course for the leg is looked up. When no course is found the name is
// returned as the title, with length and climb empty.
TCourseTitleTexts CourseTitleTexts(const QString &name, int teamNo, int leg)
{
    TCourseTitleTexts texts;
    texts.Title = name;
    if (!IsValidStage(CurrentStage)) return texts;
    std::unique_ptr<TKategorie> cls(TKategorie::FindName(name));
    bool found = false;
    if (teamNo != -1) {
        if (cls) found = ReadRecordById(rkCourse, cls->CourseOfLeg(CurrentStage, leg));
    } else {
        found = SeekCourse(name);
    }
    if (!found) return texts;
    // Both ways of finding the course leave it in the shared CourseBuf; the copy does not change
    // with later reads.
    const TCourseRecord course = CourseBuf;
    if (course.Legs <= 1) {
        // A class title carries the start number: with a first number of 101, teamNo 3 gives 103.
        // With teamNo 0 the class name stays alone.
        if (teamNo > 0 && cls) {
            texts.Title += QLatin1Char(' ')
                + QString::number(cls->Rec.FirstStartNo[CurrentStage] + teamNo - 1);
        } else if (teamNo == -1) {
            texts.Title = course.Name;
        }
        texts.Title += PartSuffix(CurrentPartNumber);
        texts.Length = RoundedToStr(course.Length);
        // Padded on the left to four characters, so 85 becomes two spaces and 85.
        texts.Climb = QStringLiteral("%1").arg(course.Climb, 4);
        return texts;
    }
    // The title of a forked course is the one of the team's variant: loading it replaces the
    // work course, which the sheet's caller may still be reading.
    const TCourseSequence saved = WorkCourse;
    // Saved along with the work course and passed on to both loads, so the variant is loaded for
    // the same part.
    const int32_t savedPart = CurrentPartNumber;
    if (teamNo != -1)
        LoadWorkCourseByName(true, false, name, teamNo, leg, savedPart, 0, 1);
    else
        LoadWorkCourseByName(false, true, name, -1, leg, savedPart, 0, 1);
    texts.Title = WorkCourse.Name;
    texts.Length = RoundedToStr(WorkCourse.Length);
    texts.Climb = QStringLiteral("%1").arg(WorkCourse.Climb, 4);
    texts.SeveralLegs = true;
    // Put back only after the texts have been copied out. A return added between the load and this
    // point would leave the caller reading the variant's course.
    WorkCourse = saved;
    CurrentPartNumber = savedPart;
    return texts;
}

// Lists the symbols of a finish-route row as column, code, shift in millimetres, and whether the
// position counts from the left side of the column's line slot instead of the right. Each type
// gets symbols in columns 1, 2 and 7; the type decides their codes and what stands in columns 3 to
// 6 and 8. Type 0 gives 602, five times 603, then 603.2 and 604.
QList<TRouteSymbol> FinishRouteSymbols(int t)
{
    QList<TRouteSymbol> symbols;
    symbols.append({1, QStringLiteral("602"), -1, false});
    QString second = QStringLiteral("603");
    if (t == 2) second = QStringLiteral("603.1");
    if (t == 3 || t == 7 || t == 8) second = QStringLiteral("603.3");
    symbols.append({2, second, -1, false});
    switch (t) {
    // Type 3 leaves columns 3 to 6 without symbols.
    case 3:
        break;
    case 7:
        symbols.append({4, QStringLiteral("606.1"), 0, false});
        symbols.append({5, QStringLiteral("606.2"), -1, true});
        break;
    case 8:
        symbols.append({3, QStringLiteral("606.3"), 2, false});
        symbols.append({4, QStringLiteral("606.4"), 0, false});
        symbols.append({5, QStringLiteral("606.4"), -1, false});
        symbols.append({6, QStringLiteral("606.5"), -2, false});
        break;
    default:
        for (int k = 3; k <= 6; ++k)
            symbols.append({k, QStringLiteral("603"), -1, false});
        break;
    }
    symbols.append({7,
        t == 3 || t == 7 || t == 8 ? QStringLiteral("603.4") : QStringLiteral("603.2"), -1, false});
    QString last = QStringLiteral("604");
    if (t == 5) last = QStringLiteral("601.2");
    if (t == 6 || t == 7 || t == 8) last = QStringLiteral("602");
    // Type 4 leaves column 8 empty.
    if (t != 4) symbols.append({8, last, -1, false});
    return symbols;
}

// Types 7 and 8 have symbols of their own in the middle columns, where the length would be
// written.
bool FinishRouteShowsLength(int routeType)
{
    return routeType != 7 && routeType != 8;
}

// Rounds to a multiple of five: 143 / 5 = 28.6 becomes 29 and gives 145, while 142 gives 140. Text
// that is no number counts as 0, so the caller tests for an empty length first.
QString FinishRouteLengthText(const QString &length)
{
    return QString::number(roundInt(length.trimmed().toDouble() / 5) * 5);
}

// Maps output column i to a column of the 48-wide symbol, both counted from 1. At 24 pixels wide,
// column 1 reads source column 2 and column 24 reads 48. At 96 wide, column 1 rounds to 0, which
// the clamp lifts to 1.
int SymbolSourceColumn(int i, int outWidth)
{
    if (outWidth <= 0) return 1;
    return std::clamp(roundInt(double(i) * 48 / outWidth), 1, 48);
}

// Rows are mapped differently for enlarging and shrinking. At 96 pixels high (s = 2) rows 1 and 2
// read source row 1 and row 3 reads row 2; row 96 comes to 49 and is clamped to 48. At 24 high (s
// = 0.5) row 1 reads source row 2.
int SymbolSourceRow(int j, int outHeight)
{
    if (outHeight <= 0) return 1;
    const double s = outHeight / 48.0;
    const int row = s >= 1 ? roundInt((j - 1) / s) + 1 : roundInt(j / s);
    return std::clamp(row, 1, 48);
}

QImage ScaledSymbolImage(const TSymbolBitmap &bitmap, int outWidth, int outHeight, QColor colour)
{
    if (outWidth <= 0 || outHeight <= 0) return QImage();
    QImage image(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    // Pixels without ink stay transparent, so a symbol covers neither the lines nor the ground
    // under it.
    image.fill(Qt::transparent);
    const QRgb ink = colour.rgba();
    // The row mapping is the same for every column, so it is worked out once before the loops.
    std::vector<int> rows(static_cast<size_t>(outHeight));
    for (int j = 1; j <= outHeight; ++j)
        rows[size_t(j - 1)] = SymbolSourceRow(j, outHeight);
    for (int i = 1; i <= outWidth; ++i) {
        const int column = SymbolSourceColumn(i, outWidth);
        for (int j = 1; j <= outHeight; ++j) {
            if (SymbolPixel(column, rows[size_t(j - 1)], bitmap)) image.setPixel(i - 1, j - 1, ink);
        }
    }
    return image;
}

// Finds the symbol font's character for a code, or -1. In a map line the first six characters hold
// the code, padded with spaces, the seventh is skipped and the number follows. The first line with
// the code decides: if its number is unusable, later lines are not tried.
int PiktoFontChar(const QString &code, const QStringList &mapLines)
{
    for (const QString &line : mapLines) {
        QString key = line.left(6);
        while (key.endsWith(QLatin1Char(' ')))
            key.chop(1);
        if (key != code) continue;
        bool ok = false;
        const int number = line.mid(7).trimmed().toInt(&ok);
        // Drawn as one 16-bit character: a number beyond one, or half of a pair, draws nothing.
        if (!ok || number < 0 || number > 0xFFFF || QChar::isSurrogate(char32_t(number))) return -1;
        return number;
    }
    return -1;
}

// Chooses size and line breaks for a control's text by trying, in turn, one line at h / 1.5, two
// lines at h / 2 and one line at h / 4. The width callback measures a text at a given font height,
// which keeps this function free of any canvas. LineY is the top of each line below the row's top.
TControlTextLayout LayoutControlText(const QString &text, double w, double h,
    const std::function<double(const QString &, double)> &width)
{
    TControlTextLayout layout;
    // Columns C to H offer 6.35w and the text starts 0.1w inside, so a text at this limit still
    // ends 0.55w before the right line.
    const double limit = ControlTextWidth * w;
    layout.FontHeight = h / 1.5;
    if (width(text, layout.FontHeight) < limit) {
        layout.Lines = {text};
        layout.LineY = {0.2 * h};
        return layout;
    }
    layout.FontHeight = h / 2;
    int split = -1;
    // Searched from the right, so the first line takes as many words as fit.
    for (int i = int(text.size()) - 2; i >= 0; --i) {
        if (text.at(i) != QLatin1Char(' ')) continue;
        if (width(text.left(i), layout.FontHeight) <= limit) {
            split = i;
            break;
        }
    }
    if (split >= 0) {
        layout.Lines = {text.left(split), text.mid(split + 1, text.size() - split - 2)};
        layout.LineY = {0, 0.5 * h};
        return layout;
    }
    // Reached when the text has no space to break at, or when even the part before its first space
    // is too wide.
    layout.FontHeight = h / 4;
    layout.Lines = {text};
    layout.LineY = {h / 3};
    return layout;
}

bool ControlUsesText(const TControlRecord &control)
{
    return control.UseText != 0;
}

// ---- TDescrSheetPainter

void TDescrSheetPainter::SetLineWidths()
{
    // P and Q, the slots in the sheet's width, follow the box width; VP and VQ, the thickness of
    // vertical lines, follow its height. For a box of 6 by 5 mm P is 0.6 and VP 0.5. Call this
    // again whenever W or H changes.
    P = ThickSlot * W;
    Q = ThinSlot * W;
    VP = 0.1 * H;
    VQ = 0.05 * H;
}

// Call before drawing: it sets every size from the event's settings. A caller that wants another T
// must set it afterwards, as DrawDescriptionsOnMap does.
void TDescrSheetPainter::TakeEventSettings()
{
    W = EventSettingsBuf.DescBoxWidth;
    H = EventSettingsBuf.DescBoxHeight;
    T = 0.65 * H;
    G = BigCodesFactor();
    Colour = DefaultSymbolColor();
    SetLineWidths();
}

double TDescrSheetPainter::ColumnX(int k, int start) const
{
    // A finish-route row has no control code, so the wider column B is not applied to it and its
    // symbols keep their even spacing.
    return ::ColumnX(k, start, W, routeRow ? 0 : G);
}

// Row r counts over all pages. With 20 rows to a page, row 21 has remainder 0 and page index 1, so
// it lies 0.2 mm below the top of the second page. The lower bound of 1 prevents a division by
// zero before the layout is set.
double TDescrSheetPainter::PagedRowY(int r) const
{
    const int R = std::max(1, RowsPerPage);
    return ((r - 1) % R) * H + 0.2 + ((r - 1) / R) * PageTextHeight;
}

// The step is rounded to whole millimetres before the offset is added: for W = 6 the second sheet
// starts at 57.09, taken as 57.
double TDescrSheetPainter::PagedCellX(int c) const
{
    return roundInt(SheetWidthInBoxes * W * (c - 1) * SheetSpacing) + LeftOffset;
}

int TDescrSheetPainter::penPixels(double widthMM) const
{
    // At least one pixel, or thin lines would vanish at a small zoom.
    return std::max(1, roundInt(widthMM / surface.DescrMMPerPixelX()));
}

// Height and weight are remembered even without a canvas, because callers save and restore the
// font through these two members.
void TDescrSheetPainter::setFont(double heightMM, bool bold)
{
    fontHeight = heightMM;
    fontBold = bold;
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    QFont font(FontName);
    // Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(1, truncInt(heightMM / surface.DescrMMPerPixelY())));
    font.setBold(bold);
    canvas->setFont(font);
}

// Measures in the font now set on the canvas, so setFont has to come first.
double TDescrSheetPainter::textWidth(const QString &text) const
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return 0;
    return QFontMetricsF(canvas->font(), canvas->device()).horizontalAdvance(text)
        * surface.DescrMMPerPixelX();
}

// Measures at another height without touching the canvas font, which lets LayoutControlText try
// several sizes.
double TDescrSheetPainter::textWidthAt(const QString &text, double heightMM) const
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return 0;
    QFont font(FontName);
    font.setPixelSize(std::max(1, truncInt(heightMM / surface.DescrMMPerPixelY())));
    return QFontMetricsF(font, canvas->device()).horizontalAdvance(text)
        * surface.DescrMMPerPixelX();
}

// y is the top of the text, while drawText expects the baseline; the ascent makes up the
// difference.
void TDescrSheetPainter::textOut(const QString &text, double x, double y)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas || text.isEmpty()) return;
    canvas->setPen(Colour);
    canvas->drawText(surface.DescrX(x), surface.DescrY(y) + canvas->fontMetrics().ascent(), text);
}

void TDescrSheetPainter::textOutCentred(const QString &text, double x, double top, double band)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas || text.isEmpty()) return;
    // The font's whole height, descent included, is centred in the band, so no letter reaches
    // the line under it at any zoom; a font's em size alone says nothing of where its glyphs end.
    const QFontMetricsF metrics(canvas->font(), canvas->device());
    // The band's edges are rounded to pixels the same way as the lines are. For a band from 0 to
    // 20 with ascent 12 and descent 4 the baseline is (20 - 16) / 2 + 12 = 14.
    const int y0 = surface.DescrY(top);
    const int y1 = surface.DescrY(top + band);
    const double baseline
        = y0 + (y1 - y0 - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    canvas->setPen(Colour);
    canvas->drawText(QPointF(surface.DescrX(x), baseline), text);
}

QRectF TDescrSheetPainter::rowCell(double left, double right, double y) const
{
    return QRectF(QPointF(left, y), QPointF(right, y + H));
}

void TDescrSheetPainter::textOutInCell(
    const QString &text, double x, double top, double band, const QRectF &cell)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas || text.isEmpty()) return;
    const int x0 = surface.DescrX(cell.left());
    const int y0 = surface.DescrY(cell.top());
    // The clip must end with this text; without save and restore it would cut everything drawn
    // later.
    canvas->save();
    // An existing clip is narrowed, not replaced, so the text also stays inside the area set by
    // the caller.
    canvas->setClipRect(QRect(x0, y0, std::max(0, surface.DescrX(cell.right()) - x0),
                            std::max(0, surface.DescrY(cell.bottom()) - y0)),
        canvas->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // A band of 0 means that top is the text's upper edge and nothing is centred.
    if (band > 0)
        textOutCentred(text, x, top, band);
    else
        textOut(text, x, top);
    canvas->restore();
}

void TDescrSheetPainter::verticalLine(int k, double y, double x)
{
    // A line fills the slot left of the column it opens.
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    const double left = x + ColumnX(k, 0);
    const int x0 = surface.DescrX(left);
    const int width = penPixels(LineKindAt(k) == 2 ? VP : VQ);
    const int y0 = surface.DescrY(y);
    // The bottom is computed as the next row's top, so the pieces of a line in adjoining rows meet
    // without a gap.
    const int y1 = surface.DescrY(y + H);
    canvas->fillRect(QRect(x0, y0, width, std::max(1, y1 - y0)), Colour);
}

void TDescrSheetPainter::horizontalLine(double x0, double x1, double y, double width)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    // The pen is centred on y, so half the thickness falls into each neighbouring row. Flat caps
    // keep the ends at x0 and x1.
    QPen pen(Colour, penPixels(width), Qt::SolidLine, Qt::FlatCap);
    canvas->setPen(pen);
    canvas->drawLine(surface.DescrX(x0), surface.DescrY(y), surface.DescrX(x1), surface.DescrY(y));
}

void TDescrSheetPainter::clearRow(double y, double x)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    const int x0 = surface.DescrX(x);
    const int y0 = surface.DescrY(y);
    // A QRect built from two points includes both, so one pixel is taken off to spare the next row
    // and the right line's slot.
    canvas->fillRect(
        QRect(QPoint(x0, y0),
            QPoint(surface.DescrX(x + ColumnX(9, 0)), surface.DescrY(y + H)) - QPoint(1, 1)),
        Qt::white);
}

// The range is cut to the rows that exist, and an empty one draws nothing. y and x count only in
// map mode; on pages each cell finds its own position.
void TDescrSheetPainter::DrawRows(const TPikRows &rows, int first, int last, double y, double x)
{
    first = std::max(first, 1);
    last = std::min(last, rows.RowCount());
    if (last < first || !surface.DescrCanvas()) return;
    QPainter *canvas = surface.DescrCanvas();
    canvas->save();
    for (int r = first; r <= last; ++r)
        DrawRow(rows, r, y, x);
    canvas->restore();
}

void TDescrSheetPainter::DrawRow(const TPikRows &rows, int r, double y0, double x0)
{
    const QList<TPikRadek> cells = rows.Row(r);
    for (int c = 1; c <= cells.size(); ++c) {
        const TPikRadek &cell = cells[c - 1];
        double x = x0;
        double y = y0;
        // On the map the rows run on without page breaks and the sheet stays at x0. On pages row
        // and column give the position and the passed one is dropped.
        if (MapMode) {
            y = (r - 1) * H + y0;
        } else {
            y = PagedRowY(r);
            x = PagedCellX(c);
        }
        switch (cell.Kind) {
        case pkControlRow:
            DrawControlRow(cell.Number, cell.Text, cell.Marks, cell.AsText, true,
                EventSettingsBuf.DescColourSymbols != 0, y, x);
            break;
        case pkHeadingRow:
            switch (cell.Number) {
            case phBlank:
                DrawTextRow(cell.Text, false, y, x);
                break;
            case phTitle:
                DrawTextRow(cell.Text, true, y, x);
                break;
            case phEventHeader:
                DrawEventHeaderRow(y, x);
                break;
            case phCourseTitle:
                DrawCourseTitleRow(cell.Text, cell.TeamNo, cell.Leg, y, x);
                break;
            default:
                break;
            }
            break;
        case pkFinishRouteRow:
            DrawFinishRouteRow(cell.Number, cell.Text, y, x);
            break;
        default:
            break;
        }
        // The horizontal lines come after the content, since clearing the row would wipe the half
        // that lies inside it. An empty cell can still have lines.
        const double right = x + ColumnX(9, 0);
        if (cell.TopLine != plNone) horizontalLine(x, right, y, cell.TopLine == plThin ? Q : P);
        if (cell.BottomLine != plNone)
            horizontalLine(x, right, y + H, cell.BottomLine == plThin ? Q : P);
    }
}

void TDescrSheetPainter::DrawControlRow(int n, const QString &sequence, int marks, int asText,
    bool textAllowed, bool colourFlag, double y, double x)
{
    // An unknown control leaves the row untouched, without even clearing it. SeekControl puts the
    // record found into ControlBuf.
    if (!IsValidStage(CurrentStage) || !SeekControl(CurrentStage, n)) return;
    // Copied because column B may call SeekControl again, which would replace the buffer while the
    // later columns still need this control.
    const TControlRecord control = ControlBuf;
    // Read by drawCellText for the group brackets and by drawCellSymbol for the colour, so it must
    // be set before the first column.
    row = {marks, colourFlag};
    clearRow(y, x);
    // Any one of the cell, the event setting or the control itself is enough; textAllowed rules
    // out only the cell's wish.
    const bool shownAsText = (textAllowed && asText != 0) || EventSettingsBuf.DescAsText != 0
        || ControlUsesText(control);
    const int lastColumn = shownAsText ? 2 : 8;
    for (int k = 1; k <= lastColumn; ++k) {
        switch (k) {
        case 1:
            if (n >= 1 && n <= 20)
                drawCellSymbol(QStringLiteral("601.1"), 1, y, x);
            else if (n >= 21 && n <= 30)
                drawCellSymbol(QStringLiteral("604"), 1, y, x);
            else if (!sequence.isEmpty())
                drawCellText(sequence, 1, true, false, y, x);
            break;
        case 2: {
            bool shown = n >= 31 && n <= 599;
            // Numbers 1 to 10 are shown only when the stage also has a control 2; 11 to 30 show
            // none here.
            if (n >= 1 && n <= 10) shown = SeekControl(CurrentStage, 2);
            if (shown) drawCellText(QString::number(n), 2, true, true, y, x);
            break;
        }
        case 6: {
            const QString &value = control.Descriptions[4];
            if (value.isEmpty()) break;
            const QString &second = control.Descriptions[5];
            const QString kind = control.Descriptions[6];
            // The first character of string 6 says how strings 4 and 5 are shown: 4 and 5 with
            // kind 1 become 4x5, kind 2 sets one above the other, kind 3 adds a stroke, kind 0
            // writes the first alone and kind 4 takes it as a symbol code. An empty kind shows
            // nothing.
            switch (kind.isEmpty() ? '\0' : kind.at(0).toLatin1()) {
            case '4':
                drawCellSymbol(value, 6, y, x);
                break;
            case '0':
                drawCellText(value, 6, false, false, y, x);
                break;
            case '1':
                drawCellText(value + QLatin1Char('x') + second, 6, true, false, y, x);
                break;
            case '2':
                drawDimensionPair(value, second, false, y, x);
                break;
            case '3':
                drawDimensionPair(value, second, true, y, x);
                break;
            default:
                break;
            }
            break;
        }
        default:
            drawCellSymbol(control.Descriptions[descriptionStringOfColumn(k)], k, y, x);
            break;
        }
        // Drawn after the cell's content, because a bitmap begins 0.05W into the slot and so
        // overlaps a thick line.
        verticalLine(k, y, x);
    }
    if (shownAsText) {
        verticalLine(3, y, x);
        drawControlText(control.Text.left(40), y, x);
    }
    verticalLine(9, y, x);
    // The bars reach 0.1H past the sheet on both sides, to meet the upright bars that drawCellText
    // draws for a group.
    const double left = x - 0.1 * H;
    const double right = x + ColumnX(9, 0) + 0.1 * H;
    if (marks & pmBarAbove) horizontalLine(left, right, y - Q, 0.1 * H);
    if (marks & pmBarTop) horizontalLine(left, right, y + Q, 0.1 * H);
}

void TDescrSheetPainter::drawControlText(const QString &text, double y, double x)
{
    const TControlTextLayout layout = LayoutControlText(
        text, W, H, [this](const QString &t, double height) { return textWidthAt(t, height); });
    setFont(layout.FontHeight);
    // Neither the small line nor the second one is measured: what does not fit is cut at the
    // sheet's right line, and descenders at the row's bottom.
    const QRectF cell = rowCell(x + ColumnX(3, 1), x + ColumnX(9, 0), y);
    for (int i = 0; i < layout.Lines.size(); ++i)
        textOutInCell(layout.Lines[i], x + ColumnX(3, 1) + 0.1 * W, y + layout.LineY[i], 0, cell);
}

// Writes a text into column k and, in a grouped row, draws the brackets. Number style centres the
// text and shrinks a long one; otherwise the position depends on the number of characters. The
// font in use before is set again after the text.
void TDescrSheetPainter::drawCellText(
    const QString &text, int k, bool numberStyle, bool bold, double y, double x)
{
    const double savedHeight = fontHeight;
    const bool savedBold = fontBold;
    double height = T;
    double offset = 0;
    setFont(height, bold);
    if (numberStyle) {
        double box = W;
        if (k == 1) box = W * (1 - G);
        if (k == 2) {
            box = W * (1 + G);
            height = T * (1 + G);
        }
        // One or two characters keep the full height; three get 2 / 2.5 = 0.8 of it and four 2 /
        // 3.5, about 0.57.
        height *= 2 / std::max(double(text.size()) - 0.5, 2.0);
        setFont(height, bold);
        // Measured only after the font has been reduced, or the text would sit off centre.
        offset = (box - Q - textWidth(text)) / 2;
    } else if (text.size() == 1) {
        offset = textWidth(QStringLiteral("0"));
    } else if (text.size() == 2) {
        offset = roundInt((W - textWidth(QStringLiteral("00"))) / 2);
    } else {
        height *= 0.9;
        setFont(height, bold);
        offset = Q;
    }
    textOutInCell(text, x + ColumnX(k, 1) + offset, y, H,
        rowCell(x + ColumnX(k, 1), x + ColumnX(k + 1, 0), y));
    setFont(savedHeight, savedBold);

    // The brackets are placed from the row's left edge and not from k, so several text cells in
    // one row repeat the same strokes.
    if ((row.Marks & pmInGroup) == 0) return;
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    canvas->setPen(QPen(Colour, penPixels(Q / 2)));
    const auto polyline = [&](std::initializer_list<QPointF> mm) {
        QPolygon points;
        for (const QPointF &p : mm)
            points << QPoint(surface.DescrX(p.x()), surface.DescrY(p.y()));
        canvas->drawPolyline(points);
    };
    polyline({{x + 1, y + 1}, {x + 0.5, y + 1}, {x + 0.5, y + H - 0.5}, {x + 1, y + H - 0.5}});
    polyline({{x + W - 1.5, y + 1}, {x + W - 1, y + 1}, {x + W - 1, y + H - 0.5},
        {x + W - 1.5, y + H - 0.5}});
    canvas->setPen(QPen(Colour, penPixels(0.1 * H), Qt::SolidLine, Qt::FlatCap));
    for (const double bar : {x - 0.1 * H, x + ColumnX(9, 0) + 0.1 * H})
        canvas->drawLine(
            surface.DescrX(bar), surface.DescrY(y), surface.DescrX(bar), surface.DescrY(y + H));
}

// Writes a in the upper half of column F, left of the middle, and b in the lower half, to the
// right. With W and H of 6 mm their centres lie 1.65 and 4.05 mm into the column. The stroke runs
// between them from bottom left to top right.
void TDescrSheetPainter::drawDimensionPair(
    const QString &a, const QString &b, bool stroke, double y, double x)
{
    const double savedHeight = fontHeight;
    const bool savedBold = fontBold;
    const double height = H / 2.5;
    setFont(height);
    const double column = x + ColumnX(6, 1);
    // Both values are centred: a long one would run into column E as well as G.
    const QRectF cell = rowCell(column, x + ColumnX(7, 0), y);
    textOutInCell(a, column + 0.55 * W / 2 - textWidth(a) / 2, y, H / 2, cell);
    textOutInCell(b, column + 0.35 * H + 0.65 * H / 2 - textWidth(b) / 2, y + H / 2, H / 2, cell);
    if (stroke) {
        QPainter *canvas = surface.DescrCanvas();
        if (canvas) {
            canvas->setPen(QPen(Colour, penPixels(Q)));
            const double left = x + ColumnX(6, 0);
            canvas->drawLine(surface.DescrX(left), surface.DescrY(y + H), surface.DescrX(left + W),
                surface.DescrY(y));
        }
    }
    setFont(savedHeight, savedBold);
}

void TDescrSheetPainter::drawCellSymbol(const QString &code, int k, double y, double x)
{
    if (code.isEmpty()) return;
    // These two codes keep the sheet's colour even when symbols are coloured.
    const bool sheetSymbol = code == QLatin1String("601.1") || code == QLatin1String("604");
    const QColor colour = row.ColourFlag && !sheetSymbol ? SymbolColor(code) : Colour;
    if (TrknConfig.PictoUseFont) {
        const int character = PiktoFontChar(code, SymbolFontMap());
        QPainter *canvas = surface.DescrCanvas();
        // Leaves before the members below are changed, so there is nothing to restore.
        if (character < 0 || !canvas) return;
        const QString savedName = FontName;
        const double savedHeight = fontHeight;
        const bool savedBold = fontBold;
        const QColor savedColour = Colour;
        // setFont and textOut read the name and colour from these members, hence the exchange;
        // both must be restored before returning, or the following texts would use the symbol
        // font.
        FontName = TrknConfig.PictoFontName;
        Colour = colour;
        setFont(0.9 * H);
        const QString text = QString(QChar(char16_t(character)));
        // A font's character may be wider than the box, or taller than the row.
        textOutInCell(text, x + ColumnX(k, 1) + (W - textWidth(text)) / 2, y, H,
            rowCell(x + ColumnX(k, 1), x + ColumnX(k + 1, 0), y));
        Colour = savedColour;
        FontName = savedName;
        setFont(savedHeight, savedBold);
        return;
    }
    const int record = FindSymbolRecord(code);
    if (record < 0) return;
    QByteArray bytes = SymbolRecordAt(record);
    UnscrambleSymbolBitmap(bytes);
    // The copy below reads exactly SymbolBitmapSize bytes, so a shorter record is not drawn.
    if (bytes.size() < SymbolBitmapSize) return;
    TSymbolBitmap bitmap {};
    std::copy_n(
        reinterpret_cast<const uint8_t *>(bytes.constData()), SymbolBitmapSize, bitmap.begin());
    CurrentSymbol().Bitmap = bitmap;
    DrawSymbolBitmap(bitmap, colour, x + ColumnX(k, 0), y);
}

void TDescrSheetPainter::DrawSymbolBitmap(
    const TSymbolBitmap &bitmap, QColor colour, double x, double y)
{
    QPainter *canvas = surface.DescrCanvas();
    if (!canvas) return;
    // Nine tenths of the box, with the other tenth split into equal margins at both sides. W = 5
    // at 0.125 mm a pixel gives 36 pixels. At a very small zoom this becomes 0, the image is null
    // and nothing is drawn.
    const int width = truncInt(0.9 * W / surface.DescrMMPerPixelX());
    const int height = truncInt(0.9 * H / surface.DescrMMPerPixelY());
    const QImage image = ScaledSymbolImage(bitmap, width, height, colour);
    if (image.isNull()) return;
    canvas->drawImage(QPoint(surface.DescrX(x + 0.05 * W), surface.DescrY(y + 0.05 * H)), image);
}

void TDescrSheetPainter::DrawTextRow(const QString &text, bool sideLines, double y, double x)
{
    drawTextRowUpTo(text, sideLines, y, x, x + ColumnX(9, 0));
}

// Draws in height T and does not clear the row, so the ground shows through; a caller that needs a
// white row clears it first.
void TDescrSheetPainter::drawTextRowUpTo(
    const QString &text, bool sideLines, double y, double x, double right)
{
    setFont(T);
    // A text longer than the row is cut where the row ends, not drawn beside the sheet.
    textOutInCell(text, x + 0.2 * W, y, H, rowCell(x + ColumnX(1, 1), right, y));
    if (sideLines) {
        verticalLine(1, y, x);
        verticalLine(9, y, x);
    }
}

void TDescrSheetPainter::DrawEventHeaderRow(double y, double x)
{
    clearRow(y, x);
    // The mark's font comes first, because the mark's width decides where the header text has to
    // end.
    setFont(0.35 * H);
    const double markX = x + ColumnX(9, 1) - P - 1.05 * textWidth(Mark);
    const double savedT = T;
    // drawTextRowUpTo takes its size from T, so T is lowered for that call only.
    T = 0.8 * savedT;
    // A long header ends before the mark instead of running under it.
    drawTextRowUpTo(DescEventHeaderText(), true, y, x, Mark.isEmpty() ? x + ColumnX(9, 0) : markX);
    T = savedT;
    // The header text has changed the font, so the mark's font is set again.
    setFont(0.35 * H);
    // Below the half of the frame line that lies inside the row, and a twentieth of the row
    // further down: rounded to whole millimetres the gap was none, and the mark sat on the line.
    textOut(Mark, markX, y + P / 2 + 0.05 * H);
    setFont(T);
}

void TDescrSheetPainter::DrawCourseTitleRow(
    const QString &title, int teamNo, int leg, double y, double x)
{
    clearRow(y, x);
    // May read records and load another work course for a while; the work course is back in place
    // on return.
    const TCourseTitleTexts texts = CourseTitleTexts(title, teamNo, leg);
    setFont(T);
    // Each text keeps to its cell: a long name is cut at the line after it, not drawn on.
    const int lengthColumn = texts.SeveralLegs ? 5 : 4;
    textOutInCell(
        texts.Title, x + 3 * P, y, H, rowCell(x + ColumnX(1, 0), x + ColumnX(lengthColumn, 0), y));
    const double lengthLeft = x + ColumnX(lengthColumn, 1);
    textOutInCell(texts.Length, texts.SeveralLegs ? lengthLeft : lengthLeft + 3 * P, y, H,
        rowCell(lengthLeft, x + ColumnX(7, 0), y));
    // Lines follow the texts, so a text cut at its cell's edge does not cover them.
    verticalLine(lengthColumn, y, x);
    textOutInCell(texts.Climb, x + ColumnX(7, 1) + 3 * P, y, H,
        rowCell(x + ColumnX(7, 1), x + ColumnX(9, 0), y));
    for (const int k : {1, 7, 9})
        verticalLine(k, y, x);
}

void TDescrSheetPainter::DrawFinishRouteRow(
    int routeType, const QString &length, double y, double x)
{
    clearRow(y, x);
    // Makes ColumnX ignore the wider column B. It has to be reset at the end, so a return added in
    // between would shift the columns of the rows that follow.
    routeRow = true;
    verticalLine(1, y, x);
    verticalLine(9, y, x);
    for (const TRouteSymbol &symbol : FinishRouteSymbols(routeType)) {
        // These symbols come from the stored bitmaps even when control rows use the symbol font,
        // and they take the sheet's colour.
        LoadCurrentSymbolByCode(symbol.Code);
        DrawSymbolBitmap(CurrentSymbol().Bitmap, Colour,
            ColumnX(symbol.Column, symbol.FromBoundary ? 0 : 1) + x + symbol.Offset, y);
    }
    // A route to the finish of no known length writes none.
    if (FinishRouteShowsLength(routeType) && !length.trimmed().isEmpty()) {
        setFont(T);
        // The length belongs between the route's symbols in columns B and G.
        textOutInCell(FinishRouteLengthText(length), x + ColumnX(4, 1) + W / 2, y, H,
            rowCell(x + ColumnX(3, 1), x + ColumnX(7, 0), y));
    }
    routeRow = false;
}

// ---- The sheet on the map

namespace {

// The map's canvas: sheet mm 0 at a device pixel, a fixed scale.
class TPiktMapa : public TDescrSurface
{
public:
    // Borrowed from the caller and not deleted here.
    QPainter *Canvas = nullptr;
    int OriginX = 0;
    int OriginY = 0;
    double MMPerPixX = 1;
    double MMPerPixY = 1;

    QPainter *DescrCanvas() const override { return Canvas; }
    // The scale is a divisor, so it must not be 0; DrawDescriptionsOnMap refuses such values
    // before it fills this in.
    int DescrX(double x) const override { return roundInt(x / MMPerPixX) + OriginX; }
    int DescrY(double y) const override { return roundInt(y / MMPerPixY) + OriginY; }
    double DescrMMPerPixelX() const override { return MMPerPixX; }
    double DescrMMPerPixelY() const override { return MMPerPixY; }
};

} // namespace

// Draws the work course's sheet, limited to the current map part, with its upper left corner at
// pixel x, y. firstRow and lastRow choose a range of rows; 0 stands for the first and the last
// one.
void DrawDescriptionsOnMap(QPainter *canvas, int x, int y, double zoom, double mmPerPixelX,
    double mmPerPixelY, int firstRow, int lastRow)
{
    if (!canvas || zoom <= 0 || mmPerPixelX <= 0 || mmPerPixelY <= 0) return;
    DescrSheetKind = dsOnMap;
    TPikRows rows;
    rows.SheetsAcross = 1;
    AddWorkCourseSheet(rows, 1, 1, CurrentPartNumber, QString());

    TPiktMapa map;
    map.Canvas = canvas;
    // A larger zoom means fewer millimetres to a pixel: 0.25 at zoom 2 gives 0.125, so a 6 mm box
    // takes 48 pixels.
    map.MMPerPixX = mmPerPixelX / zoom;
    map.MMPerPixY = mmPerPixelY / zoom;
    map.OriginX = x;
    map.OriginY = y;
    TDescrSheetPainter sheet(map);
    sheet.TakeEventSettings();
    // On the map the text height follows the box width; this has to come after TakeEventSettings,
    // which sets it from the height.
    sheet.T = 0.65 * sheet.W;
    sheet.Mark = SheetMark();
    sheet.MapMode = true;
    if (sheet.W <= 0 || sheet.H <= 0) return;

    const int first = firstRow == 0 ? 1 : firstRow;
    const int last = lastRow == 0 || lastRow > rows.RowCount() ? rows.RowCount() : lastRow;
    // DrawRow puts row r at (r - 1) * H + top. For first = 5 top is -3H, so row 5 lands at H: a
    // range that starts later than row 1 leaves one box height free above it, while row 1 itself
    // starts at 0.
    const double top = first >= 2 ? -(first - 2) * sheet.H : 0;
    canvas->save();
    canvas->setBrush(Qt::white);
    // The rows clear their boxes; an opaque text background would only spill over the map
    // below a box where a font's cell is taller than the row.
    canvas->setBackgroundMode(Qt::TransparentMode);
    sheet.DrawRows(rows, first, last, top, 0);
    canvas->restore();
}
