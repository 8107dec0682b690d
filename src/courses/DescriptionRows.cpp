#include "courses/DescriptionRows.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "courses/PrintListItem.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/ControlLabel.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Keeps tiny float errors from losing a whole row or sheet (a 6 mm box in 60 mm is 10 rows).
constexpr double LayoutEpsilon = 1e-9;
constexpr double SheetWidthInBoxes = 8.65;
constexpr double SheetSpacing = 1.1;

bool isControlCode(int code)
{
    return code >= 31 && code <= 599;
}

bool isMapExchange(int code)
{
    return code >= 11 && code <= 20;
}

bool isStartCode(int code)
{
    return code >= 1 && code <= 10;
}

// Route type of the row that ends a course whose last control has no route of its own: the
// runner finds the way to the finish without tapes.
constexpr int16_t UntapedRouteToFinish = 3;

int sheetsAcross(const TPikRows &view)
{
    return std::min(view.SheetsAcross, MaxSheetsAcross);
}

int16_t thickIf(bool thick)
{
    return thick ? plThick : plThin;
}

// What a sheet needs of a control record.
struct TSheetControl
{
    int Number = 0;
    int Group = 0;
    int RouteType = 0;
    int RouteLength = 0;
};

TSheetControl sheetControlOf(const TControlRecord &rec)
{
    return {rec.Number, rec.Group, rec.RouteType, rec.RouteLength};
}

// The map points in key order (stage, then number) of one stage, or of all (stage 0); read
// first, so nothing a builder does moves the walk.
QList<TSheetControl> pointsInKeyOrder(int stage)
{
    QList<TSheetControl> points;
    const int active = GetActiveIndex(rkControl);
    SetActiveIndex(rkControl, 1);
    for (int32_t id = FirstRecord(rkControl); id > 0 && !RecordsEof(rkControl);
         id = NextRecord(rkControl)) {
        ReadCurrentRecord(rkControl);
        if (IsRecordDeleted(rkControl)) continue;
        if (stage != 0 && ControlBuf.Stage != stage) continue;
        points.append(sheetControlOf(ControlBuf));
    }
    SetActiveIndex(rkControl, active);
    return points;
}

// The control of that number in the current stage, when there is one.
bool stageControl(int number, TSheetControl &control)
{
    if (!IsValidStage(CurrentStage) || !SeekControl(CurrentStage, number)) return false;
    control = sheetControlOf(ControlBuf);
    return true;
}

// Whether the control of that number in the current stage has a finish route of its own.
bool hasFinishRoute(int number)
{
    TSheetControl control;
    return stageControl(number, control) && control.RouteType != 0;
}

void putBlankRow(TPikRows &view, int r, int c, const QString &title)
{
    view.PutSheetCellPlain(r, c, pkHeadingRow, phBlank, title, 0, 0, plNone, plThick, 0);
}

void putEventHeader(TPikRows &view, int r, int c)
{
    view.PutSheetCellPlain(r, c, pkHeadingRow, phEventHeader, QString(), 0, 0, plThick, plThick, 0);
}

void putTitleRow(TPikRows &view, int r, int c, const QString &text)
{
    view.PutSheetCellPlain(r, c, pkHeadingRow, phTitle, text, 0, 0, plThick, plThick, 0);
}

void putCourseTitle(TPikRows &view, int r, int c, const QString &name, int teamNo, int leg)
{
    view.PutSheetCellPlain(
        r, c, pkHeadingRow, phCourseTitle, name, teamNo, leg, plThick, plThick, 0);
}

void putClosingRow(TPikRows &view, int r, int c)
{
    view.PutSheetCellPlain(r, c, pkHeadingRow, phBlank, QString(), 0, 0, plThick, plNone, 0);
}

// The route row after a control with a finish route; true when it was put.
bool putRouteRow(TPikRows &view, int r, int c, const TSheetControl &control, int asText)
{
    if (control.RouteType == 0) return false;
    view.PutSheetCellPlain(r, c, pkFinishRouteRow, int16_t(control.RouteType),
        QString::number(control.RouteLength), 0, 0, plThick, plThick, asText);
    return true;
}

// The route row after a control of a course: its own when it has one; the last control of the
// course without one gets a route to the finish without tapes, with the control's distance to
// the finish when it is above 0. True when a row was put.
bool putCourseRouteRow(TPikRows &view, int r, int c, int code, bool last, int asText)
{
    TSheetControl control;
    if (stageControl(code, control) && putRouteRow(view, r, c, control, asText)) return true;
    if (!last) return false;
    const QString length
        = control.RouteLength > 0 ? QString::number(control.RouteLength) : QString();
    view.PutSheetCellPlain(
        r, c, pkFinishRouteRow, UntapedRouteToFinish, length, 0, 0, plThick, plThick, asText);
    return true;
}

// The position of the control a course ends with, the last one before the finish; 0 when the
// course ends otherwise or its last control may be punched in any order. `codeAt` and
// `freeOrderAt` read the course's positions, from `last` down to 1.
template<class CodeAt, class FreeOrderAt>
int lastControlPosition(int last, bool freeSequence, CodeAt codeAt, FreeOrderAt freeOrderAt)
{
    if (freeSequence) return 0;
    for (int pos = last; pos >= 1; --pos) {
        const int code = codeAt(pos);
        if (code == 0 || PointKindOfNumber(code) == pkFinish) continue;
        return isControlCode(code) && !freeOrderAt(pos) ? pos : 0;
    }
    return 0;
}

int lastControlPosition(const TCourseSequence &w)
{
    return lastControlPosition(
        SequenceLastPosition, w.FreeSequence != 0,
        [&w](int pos) { return int(w.Codes[size_t(pos)]); },
        [&w](int pos) { return w.FreeOrderMarks[size_t(pos)] != 0; });
}

// Whether the sheet of the work course gets a route row to the finish that no control of it
// holds.
bool addsFinishRow(const TCourseSequence &w)
{
    const int pos = lastControlPosition(w);
    return pos > 0 && !hasFinishRoute(w.Codes[size_t(pos)]);
}

// Blank rows in column 1 until the rows reach `last`.
void padRowsTo(TPikRows &view, int last)
{
    for (int r = view.RowCount() + 1; r <= last; ++r)
        putBlankRow(view, r, 1, QString());
}

void tooLargeMessage(const QString &text)
{
    MyMessageDlg(QString(), text, mtWarning, mbOK, 0);
}

QString controlLetterOrNumber(int q)
{
    return q >= 1 ? ControlNumberLabel(q) : QString::number(q);
}

bool loadSelected(bool byCourse, int position)
{
    return LoadWorkCourseByIndex(
        false, byCourse, position, SelOrderInClass, SelLeg, SelPart, SelVariant, 1);
}

// Rows of the sheet of the loaded work course, before its closing row.
int workCourseSheetRows()
{
    return WorkCourse.PunchCount + 4 + (addsFinishRow(WorkCourse) ? 1 : 0);
}

// The position of a class in key order over all classes, as the loaders count; -1 when none.
int classPositionOfId(int32_t id)
{
    const int count = RecordCount(rkClass);
    for (int n = 1; n <= count; ++n) {
        if (ClassIdNth(n) == id) return n;
    }
    return -1;
}

// The free-row state of the print list: sheets go across the columns first, then down.
class TSheetPlacer
{
public:
    explicit TSheetPlacer(TPikRows &view) : view(view), across(sheetsAcross(view)) { used.fill(1); }

    // The first row and column of a sheet of r rows.
    void FindSheetPlace(int r, int &row, int &column)
    {
        const int R = view.RowsPerPage;
        if (r > R) {
            // Taller than a page: it starts a page of its own in column 1, after everything.
            const int pagesWritten = (view.RowCount() + R - 1) / R;
            row = pagesWritten * R + 1;
            column = 1;
            page = pagesWritten + (r - 1) / R + 1;
            // The next sheet of column 1 starts on the closing row, as below any sheet; one
            // row less would put it on this sheet's last control.
            used[0] = (r - 1) % R + 2;
            c = 1;
            return;
        }
        bool placed = false;
        while (!placed) {
            int &u = used[size_t(c - 1)];
            if (u + r <= R) {
                row = (page - 1) * R + u;
                column = c;
                u += r;
                placed = true;
            }
            ++c;
            if (c > across) {
                c = 1;
                if (!placed) {
                    if (view.RowCount() % R != 0 && view.RowCount() < page * R)
                        padRowsTo(view, page * R);
                    used.fill(1);
                    row = page * R + 1;
                    column = 1;
                    ++page;
                    used[0] = r + 1;
                    // One sheet across: the next one goes below this one.
                    c = across >= 2 ? 2 : 1;
                    placed = true;
                }
            }
        }
    }

private:
    TPikRows &view;
    const int across;
    int c = 1;
    int page = 1;
    std::array<int, MaxSheetsAcross> used {};
};

// Sheets of a class: one per entry unless the course has at most one variant; legs of the
// class in the stage.
void classSheetCopies(const TClassRecord &cls, int &copies, int &legs)
{
    legs = std::max(1, ClassRecordLegCount(cls, CurrentStage));
    int variants = 0;
    if (IsValidStage(CurrentStage) && cls.Course[CurrentStage] > 0
        && ReadRecordById(rkCourse, cls.Course[CurrentStage]))
        variants = CourseBuf.Variants;
    copies = variants <= 1 ? 1 : cls.EntryCount;
}

} // namespace

// ---- Print list entries

TPrintListClassItem ParsePrintListClassItem(const QString &item)
{
    // The one reader of the entries; a class entry's numbers as the print loop takes them.
    const PrintListItem parsed = PrintListItem::Parse(item);
    return TPrintListClassItem {parsed.Name, parsed.Team, parsed.Leg, parsed.Part};
}

// ---- Rows

QList<TPikRadek> TPikRows::Row(int r) const
{
    if (r < 1 || r > rows.size()) return {};
    return rows[r - 1];
}

const TPikRadek *TPikRows::Cell(int r, int c) const
{
    if (r < 1 || r > rows.size() || c < 1 || c > rows[r - 1].size()) return nullptr;
    return &rows[r - 1][c - 1];
}

void TPikRows::PutSheetCell(int r, int c, int kind, int number, const QString &text, int teamNo,
    int leg, int topLine, int bottomLine, int asText, int marks)
{
    if (r < 1 || c < 1) return;
    while (rows.size() < r)
        rows.append(QList<TPikRadek>());
    QList<TPikRadek> &row = rows[r - 1];
    while (row.size() < c)
        row.append(TPikRadek());
    TPikRadek &cell = row[c - 1];
    cell.Kind = int16_t(kind);
    cell.Number = int16_t(number);
    cell.Text = text;
    cell.TeamNo = int16_t(teamNo);
    cell.Leg = int16_t(leg);
    cell.TopLine = int16_t(topLine);
    cell.BottomLine = int16_t(bottomLine);
    cell.AsText = uint8_t(asText);
    cell.Marks = uint8_t(marks);
}

void TPikRows::PutSheetCellPlain(int r, int c, int kind, int number, const QString &text,
    int teamNo, int leg, int topLine, int bottomLine, int asText)
{
    PutSheetCell(r, c, kind, number, text, teamNo, leg, topLine, bottomLine, asText, 0);
}

void SetSheetLayout(
    TPikRows &view, double textWidth, double textHeight, double boxWidth, double boxHeight)
{
    view.RowsPerPage = boxHeight > 0 ? int(std::trunc(textHeight / boxHeight + LayoutEpsilon)) : 0;
    const double sheet = SheetWidthInBoxes * boxWidth * SheetSpacing;
    view.SheetsAcross = sheet > 0 ? int(std::trunc(textWidth / sheet + LayoutEpsilon)) : 0;
    view.RowsPerPage = std::max(view.RowsPerPage, 0);
    view.SheetsAcross = std::clamp(view.SheetsAcross, 0, MaxSheetsAcross);
}

bool SheetLayoutFits(const TPikRows &view)
{
    if (view.RowsPerPage >= 1 && view.SheetsAcross >= 1) return true;
    MyMessageDlg(QString(),
        LangText("Políčko piktogramů je pro stránku příliš velké, na stránku se nevejde ani "
                 "jeden řádek nebo jeden list.",
            "The description box is too large for the page: not one row or one sheet fits "
            "on a page."),
        mtWarning, mbOK, 0);
    return false;
}

// ---- Sheets

void AddGroupSheet(TPikRows &view, int group, int firstRow, int column)
{
    if (group < 0) return;
    const int b = firstRow;
    const int c = column;
    putBlankRow(view, b, c, QString());
    putEventHeader(view, b + 1, c);
    putTitleRow(
        view, b + 2, c, LangText("Skupina", "Group") + QLatin1Char(' ') + QString::number(group));
    const int asText = EventSettingsBuf.DescAsText;
    int r = b + 2;
    int e = 0;
    for (const TSheetControl &control : pointsInKeyOrder(0)) {
        if (control.Group != group) continue;
        ++e;
        view.PutSheetCellPlain(++r, c, pkControlRow, int16_t(control.Number), QString::number(e), 0,
            0, thickIf(e % 3 == 1), thickIf(e % 3 == 0), asText);
        if (putRouteRow(view, r + 1, c, control, 0)) ++r;
    }
    putClosingRow(view, r + 1, c);
}

void AddAllControlsSheet(TPikRows &view)
{
    if (!SheetLayoutFits(view)) return;
    const int A = sheetsAcross(view);
    QList<TSheetControl> controls;
    int routes = 0;
    if (IsValidStage(CurrentStage)) {
        for (const TSheetControl &control : pointsInKeyOrder(CurrentStage)) {
            if (!isControlCode(control.Number) && !isStartCode(control.Number)) continue;
            controls.append(control);
            if (control.RouteType != 0) ++routes;
        }
    }
    const int count = int(controls.size());
    const int n = (count + routes + 3 * A - 1) / A + 1;
    const QString title = LangText("Všechny kontroly", "All controls");
    const int asText = EventSettingsBuf.DescAsText;

    int q = 0; // the last position taken
    auto rowOf = [n](int pos) { return (pos - 1) % n + 1; };
    auto columnOf = [n](int pos) { return (pos - 1) / n + 1; };
    // The three heading rows open every column.
    auto headings = [&]() {
        while (rowOf(q + 1) <= 3) {
            ++q;
            const int r = rowOf(q);
            const int c = columnOf(q);
            if (r == 1)
                putBlankRow(view, r, c, QString());
            else if (r == 2)
                putEventHeader(view, r, c);
            else
                putTitleRow(view, r, c, title);
        }
    };
    for (int i = 0; i < count; ++i) {
        const TSheetControl &control = controls[i];
        headings();
        ++q;
        const int m = rowOf(q);
        const bool bottom = m % 3 == 0 || m == n || i == count - 1;
        view.PutSheetCellPlain(m, columnOf(q), pkControlRow, int16_t(control.Number), QString(), 0,
            0, thickIf(m % 3 == 1), thickIf(bottom), asText);
        if (control.RouteType != 0) {
            headings();
            ++q;
            putRouteRow(view, rowOf(q), columnOf(q), control, 0);
        }
    }
    const int lastUsed = q > 0 ? columnOf(q) : 0;
    for (int c = 1; c <= A - 1; ++c)
        putClosingRow(view, c <= lastUsed ? n + 1 : n, c);
}

void AddCourseSheet(
    TPikRows &view, int position, int firstRow, int column, const QString &title, bool byCourse)
{
    loadSelected(byCourse, position);
    const TCourseSequence &w = WorkCourse;
    const int b = firstRow;
    const int c = column;
    putBlankRow(view, b, c, title);
    putEventHeader(view, b + 1, c);
    // A course's title is no team's: the title row then reads the course by its name.
    putCourseTitle(view, b + 2, c, w.ShortName, byCourse ? -1 : SelOrderInClass, SelLeg);
    const int asText = w.TextDescriptions;
    view.PutSheetCellPlain(
        b + 3, c, pkControlRow, int16_t(w.Codes[0]), QString(), 0, 0, plThick, plThin, asText);

    int r = b + 3;
    int part = 1;
    int q = 0;
    const int lastControl = lastControlPosition(w);
    for (int pos = 1; pos <= SequenceLastPosition; ++pos) {
        const int code = w.Codes[size_t(pos)];
        if (code == 0) continue;
        if (isMapExchange(code)) {
            ++part;
            continue;
        }
        if (!isControlCode(code)) continue;
        ++q;
        if (SelPart != 0 && SelPart != part) continue;
        view.PutSheetCellPlain(++r, c, pkControlRow, int16_t(code), QString::number(q), 0, 0,
            thickIf(q % 3 == 1 && q > 1), thickIf(q % 3 == 0 || q == w.ControlCount), asText);
        if (putCourseRouteRow(view, r + 1, c, code, pos == lastControl, 0)) ++r;
    }
    putClosingRow(view, r + 1, c);
}

void AddWorkCourseSheet(TPikRows &view, int firstRow, int column, int part, const QString &title)
{
    const TCourseSequence &w = WorkCourse;
    const int b = firstRow;
    const int c = column;
    if (w.ByCourse != 0) SelOrderInClass = -1;
    putBlankRow(view, b, c, title);
    putEventHeader(view, b + 1, c);
    putCourseTitle(view, b + 2, c, w.ShortName, SelOrderInClass, SelLeg);
    const int asText = w.TextDescriptions;
    int r = b + 2;
    if (part == 0 || part == 1) {
        view.PutSheetCellPlain(
            ++r, c, pkControlRow, int16_t(w.Codes[0]), QString(), 0, 0, plThick, plThin, asText);
    }

    int j = 1;
    int q = 0;
    bool groupOpen = false;
    bool insidePrevious = false;
    const int last = std::clamp(int(w.PositionCount), 0, SequenceLastPosition);
    const int lastControl = lastControlPosition(w);
    for (int pos = 1; pos <= last; ++pos) {
        const int code = w.Codes[size_t(pos)];
        const bool exchange = isMapExchange(code);
        if (!exchange && !isControlCode(code)) continue;
        if (exchange) ++j;
        if (!exchange) ++q;
        // A group mark closes the open group, or opens one from the next position on; the
        // marked position itself is outside either way.
        bool inside = groupOpen;
        if (w.GroupMarks[size_t(pos)] != 0) {
            groupOpen = !groupOpen;
            inside = false;
        }
        uint8_t marks = 0;
        if (inside)
            marks = insidePrevious ? uint8_t(pmInGroup) : uint8_t(pmInGroup | pmBarAbove);
        else if (insidePrevious)
            marks = pmBarTop;
        insidePrevious = inside;
        if (part != 0 && part != j) continue;

        QString sequence;
        int16_t top = plThin;
        int16_t bottom = plThin;
        if (!exchange) {
            if (w.FreeOrderMarks[size_t(pos)] == 0) sequence = controlLetterOrNumber(q);
            top = thickIf(q % 3 == 1 && q > 1);
            bottom = thickIf(q % 3 == 0 || q == w.ControlCount);
        }
        view.PutSheetCell(
            ++r, c, pkControlRow, int16_t(code), sequence, 0, 0, top, bottom, asText, marks);
        if (putCourseRouteRow(view, r + 1, c, code, pos == lastControl, asText)) ++r;
    }
    putClosingRow(view, r + 1, c);
}

void AddChosenCourseSheet(TPikRows &view)
{
    AddCourseSheet(view, SelCourseIndex, 1, 1, QString(), true);
}

void AddChosenClassSheet(TPikRows &view)
{
    SelOrderInClass = 0;
    // The picker counts only the classes of the stage; the loaders count every class.
    int position = SelClassIndex;
    if (SelClassIndex > 0 && SelClassId > 0) position = classPositionOfId(SelClassId);
    AddCourseSheet(view, position, 1, 1, QString(), false);
}

// ---- Pages

void PlaceClassesOnPages(TPikRows &view)
{
    if (!SheetLayoutFits(view)) return;
    const int R = view.RowsPerPage;
    const int A = sheetsAcross(view);
    struct TEntry
    {
        int Position;
        int Copies;
        QString Name;
    };
    QList<TEntry> entries;
    const int classCount = RecordCount(rkClass);
    GaugeStart(LangText("Rozmísťuji kategorie na stránky", "Placing classes on pages"), classCount);
    if (IsValidStage(CurrentStage)) {
        for (int n = 1; n <= classCount; ++n) {
            if (ClassIdNth(n) <= 0) continue;
            const TClassRecord cls = ClassBuf;
            if (cls.Course[CurrentStage] <= 0 || ClassRecordLegCount(cls, CurrentStage) != 1)
                continue;
            entries.append({n, cls.EntryCount + cls.VacantCount, cls.Name});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry &x, const TEntry &y) { return x.Copies > y.Copies; });

    SelOrderInClass = 0;
    SelPart = 0;
    SelVariant = 0;
    std::array<int, MaxSheetsAcross> used {};
    QList<bool> placed(entries.size(), false);
    int remaining = int(entries.size());
    int done = 0;
    for (int p = 1; remaining > 0; ++p) {
        for (int i = 0; i < entries.size(); ++i) {
            if (placed[i]) continue;
            const TEntry &entry = entries[i];
            const int r = ClassSheetRowCount(entry.Position);
            if (r + 1 > R) {
                placed[i] = true;
                --remaining;
                tooLargeMessage(FormatS(LangText("Kategorie %s se nevejde na stránku",
                                            "Class %s is too large for one page"),
                    {entry.Name}));
                GaugeStep(++done);
                continue;
            }
            for (int k = 1; k <= A; ++k) {
                int &u = used[size_t(k - 1)];
                if (r < p * R - u) {
                    AddCourseSheet(view, entry.Position, u + 2, k,
                        QString::number(entry.Copies) + QLatin1Char('x'), false);
                    u += r + 1;
                    placed[i] = true;
                    --remaining;
                    GaugeStep(++done);
                    break;
                }
            }
        }
        padRowsTo(view, p * R);
        used.fill(p * R);
    }
    GaugeStop();
}

void PlaceTeamsOnPages(TPikRows &view)
{
    if (!SheetLayoutFits(view)) return;
    if (!SelectClassDlg(LangText("Tisk pikt. pro všechny záv. v kategorii",
            "Print IOF desc. for all comp. in the class")))
        return;
    const int position = SelClassId > 0 ? classPositionOfId(SelClassId) : SelClassIndex;
    if (position < 1 || ClassIdNth(position) <= 0) return;
    const TClassRecord cls = ClassBuf;
    const int R = view.RowsPerPage;
    const int A = sheetsAcross(view);
    // A course sheet leaves -1 behind, which numbers no team.
    if (SelOrderInClass < 1) SelOrderInClass = 1;
    SelPart = 0;
    SelVariant = 0;

    int legs = 0;
    if (IsValidStage(CurrentStage) && cls.Course[CurrentStage] > 0
        && ReadRecordById(rkCourse, cls.Course[CurrentStage]))
        legs = CourseBuf.Legs;
    const int N = legs * cls.EntryCount;
    GaugeStart(LangText("Rozmísťuji štafety na stránky", "Placing teams on pages"), N);
    int e = 1;
    int j = 1;
    int f = 1;
    int d = 1;
    for (int i = SelOrderInClass; i <= N;) {
        SelOrderInClass = i;
        SelLeg = 0;
        std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(CurrentStage, cls.Header.Id, i)));
        SelVariant = team->Found ? team->Rec.VariantNo : 1;
        LoadWorkCourse(false, false, cls.Header.Id, i, 0, 0, SelVariant, 1);
        const int r = workCourseSheetRows();
        d = std::max(d, r);
        if (r + 1 > R) {
            tooLargeMessage(
                FormatS(LangText("%s se nevejde na stránku", "%s is too large for one page "),
                    {WorkCourse.Name}));
            GaugeStep(i++);
            continue;
        }
        if (e + d > f * R) {
            padRowsTo(view, f * R);
            e = f * R + 1;
            ++f;
            d = 1;
            continue;
        }
        AddCourseSheet(view, position, e, j, QString(), false);
        if (++j > A) {
            j = 1;
            e += d;
        }
        GaugeStep(i++);
    }
    GaugeStop();
}

void PlaceDescriptionsOnPages(TPikRows &view, const QStringList &items, bool oneForClass)
{
    // The placing always works as with one sheet for a class whose course has one variant.
    Q_UNUSED(oneForClass);
    if (!SheetLayoutFits(view)) return;
    if (SelOrderInClass == 0) SelOrderInClass = 1;
    SelPart = 0;
    SelVariant = 0;
    TSheetPlacer placer(view);
    int controlRow = 1;
    GaugeStart(LangText("Rozmísťuji piktogramy na stránky", "Placing descriptions on pages"),
        int(items.size()));
    int row = 0;
    int column = 0;
    for (int index = 0; index < items.size(); ++index) {
        const QString &item = items[index];
        const PrintListItem parsed = PrintListItem::Parse(item);
        if (parsed.Kind == PrintListItem::AllControls) {
            AddAllControlsSheet(view);
        } else if (parsed.Kind == PrintListItem::OptimClasses) {
            PlaceClassesOnPages(view);
        } else if (parsed.Kind == PrintListItem::Group) {
            const int group = parsed.Number;
            placer.FindSheetPlace(GroupSheetRowCount(group), row, column);
            AddGroupSheet(view, group, row, column);
        } else if (parsed.Kind == PrintListItem::Control) {
            TSheetControl control;
            if (stageControl(parsed.Number, control)) {
                view.PutSheetCellPlain(controlRow++, 1, pkControlRow, int16_t(control.Number),
                    QString::number(index + 1), 0, 0, plThin, plThin, EventSettingsBuf.DescAsText);
                if (putRouteRow(view, controlRow, 1, control, 0)) ++controlRow;
            }
        } else if (parsed.Kind == PrintListItem::Course) {
            const QString &name = parsed.Name;
            const int32_t id = IsValidStage(CurrentStage) ? FindCourse(CurrentStage, name) : 0;
            int legs = 1;
            if (id > 0 && ReadRecordById(rkCourse, id)) legs = std::max(1, int(CourseBuf.Legs));
            for (int f = 1; f <= legs; ++f) {
                // A course is no team: variant 1 stands for it.
                if (legs == 1)
                    LoadWorkCourseByName(false, true, name, 0, 0, 0, std::max(SelVariant, 1), 1);
                else
                    LoadWorkCourseByName(true, true, name, 0, f, 0, std::max(SelVariant, 1), 1);
                placer.FindSheetPlace(workCourseSheetRows(), row, column);
                SelOrderInClass = -1;
                SelLeg = f;
                AddWorkCourseSheet(view, row, column, 0, QString());
            }
        } else {
            if (parsed.Part != 0) SelPart = parsed.Part;
            const int32_t classId = FindClassId(parsed.Name);
            TClassRecord cls;
            InitClassBuffer(cls);
            if (classId > 0 && ReadRecordById(rkClass, classId)) cls = ClassBuf;
            int copies = 1;
            int legs = 1;
            if (classId > 0) classSheetCopies(cls, copies, legs);
            auto sheet = [&](int order, int leg, bool forked, int shownOrder) {
                LoadWorkCourseByName(
                    forked, false, parsed.Name, order, leg, parsed.Part, SelVariant, 1);
                placer.FindSheetPlace(workCourseSheetRows(), row, column);
                SelOrderInClass = shownOrder;
                SelLeg = leg;
                AddWorkCourseSheet(view, row, column, parsed.Part, QString());
            };
            if (parsed.Team == 0) {
                for (int l = 1; l <= std::max(1, copies); ++l) {
                    for (int t = 1; t <= legs; ++t)
                        sheet(l, t, legs > 1, copies <= 1 ? 0 : l);
                }
            } else if (parsed.Leg == 0) {
                const int shown = cls.EntryCount == 0 ? 0 : parsed.Team;
                for (int t = 1; t <= legs; ++t)
                    sheet(parsed.Team, t, legs > 1, shown);
            } else {
                sheet(parsed.Team, parsed.Leg, true, cls.EntryCount == 0 ? 0 : parsed.Team);
            }
        }
        GaugeStep(index + 1);
    }
    GaugeStop();
    SelPart = 0;
}

int GroupSheetRowCount(int group)
{
    int rows = 4;
    // Route rows count too: a group sheet shows them, and the next sheet placed below must
    // not write over them.
    for (const TSheetControl &control : pointsInKeyOrder(0)) {
        if (control.Group != group) continue;
        ++rows;
        if (control.RouteType != 0) ++rows;
    }
    return rows;
}

int ClassSheetRowCount(int classPosition)
{
    std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(classPosition));
    if (!cls || !IsValidStage(CurrentStage) || !cls->SeekCourse(CurrentStage)) return 4;
    const TCourseRecord course = CourseBuf;
    // The control the course ends with gets a route row to the finish, as on its sheet.
    const int lastControl = lastControlPosition(
        CoursePositions - 1, course.FreeSequence != 0,
        [&course](int pos) { return int(course.Code[size_t(pos)][1]); },
        [&course](int pos) { return IsFreeOrderControl(course.PositionFlags, pos); });
    int rows = 4;
    for (int pos = 0; pos < CoursePositions; ++pos) {
        const int code = course.Code[size_t(pos)][1];
        if (!isControlCode(code)) continue;
        ++rows;
        if (hasFinishRoute(code) || pos == lastControl) ++rows;
    }
    return rows;
}
