/*
 * Works out what control cards to print and where each one and its boxes lie, without drawing
 * anything. Event settings become card sizes, and these with the page size become a grid of cells
 * from which the position of any card number follows. Separately, a print list is expanded into
 * fixed-column card texts, one per card. Such a text has to be parsed and loaded before the
 * controls are collected, because they come from the shared work course that loading fills. The
 * lookups also go through the shared class and course buffers, so values needed later are copied
 * out first.
 */
#include "maps/PunchCards.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"

#include <cmath>

TClassTeamLegChoice LastClassTeamLeg;

namespace {

// Half to the even neighbour, as every rounding of the layout.
int roundEven(double x)
{
    // The clamp keeps the value inside the range of int, as converting a larger double would be
    // undefined. Under the default rounding mode 8.5 gives 8 and 9.5 gives 10.
    return int(std::nearbyint(qBound(-1e9, x, 1e9)));
}

// Text and Parse both count from this width, so the team number starts at column 2 + 10 = 12 in
// either direction.
constexpr int NameWidth = 10;

} // namespace

// ---- Settings

TPunchCardSettings TPunchCardSettings::FromEvent(const TEventSettings &s)
{
    TPunchCardSettings c;
    c.Fields = s.CardFields;
    c.FieldsInRow = qMax(1, int(s.CardFieldsInRow));
    c.Width = s.CardWidth == 0 ? 20 : s.CardWidth;
    c.Height = s.CardHeight == 0 ? 10 : s.CardHeight;
    c.ShowNumbers = IsWordBitSet(uint16_t(s.F2007), 1);
    c.ShowCodes = IsWordBitSet(uint16_t(s.F2007), 2);
    c.Pages = s.CardPages;
    c.Horizontal = s.CardHorizontal;
    c.Vertical = s.CardVertical;
    return c;
}

int TPunchCardSettings::BoxesInRow() const
{
    return qMax(1, FieldsInRow);
}

int TPunchCardSettings::Rows() const
{
    // Rounds up: 12 boxes at 5 in a row give 11 / 5 + 1 = 3 rows. The lower bound keeps BoxHeight
    // from dividing by zero when there are no boxes.
    return qMax(1, (Fields - 1) / BoxesInRow() + 1);
}

double TPunchCardSettings::BoxWidth() const
{
    return double(Width) / BoxesInRow();
}

double TPunchCardSettings::BoxHeight() const
{
    return double(Height) / Rows();
}

// ---- Layout

bool PunchCardsAcrossEven(double pageWidth, int cardWidth)
{
    if (cardWidth <= 0) return false;
    return roundEven(pageWidth / (1.1 * cardWidth)) % 2 == 0;
}

// With both sides shown, a cell holds front and back, so one direction is doubled along with its
// 10% gap. A 20 x 10 mm card on a 210 x 297 mm page gives 210 / 22 = 9.5, rounded to 10, which is
// even: the sides stand next to each other in a 44 mm cell, with 4 cells across and 27 down.
TPunchCardLayout PunchCardLayout(
    const TPunchCardSettings &settings, double pageWidth, double pageHeight)
{
    TPunchCardLayout layout;
    layout.CardsAcrossEven = PunchCardsAcrossEven(pageWidth, settings.Width);
    layout.CellWidth = settings.Width;
    layout.CellHeight = settings.Height;
    if (settings.Pages == 0) {
        if (layout.CardsAcrossEven)
            layout.CellWidth = 2 * settings.Width * 1.1;
        else
            layout.CellHeight = 2 * settings.Height * 1.1;
    }
    // A cell without size leaves Across and Down at 0, so Fits is false and the methods below
    // return 0 instead of dividing by zero.
    if (layout.CellWidth > 0 && layout.CellHeight > 0) {
        layout.Across = roundEven(pageWidth / (1.1 * layout.CellWidth));
        layout.Down = roundEven(pageHeight / (1.1 * layout.CellHeight));
    }
    return layout;
}

int TPunchCardLayout::Pages(int cards) const
{
    if (!Fits()) return 0;
    // With 4 x 27 = 108 cells, 108 cards take one page and 109 take two.
    return (cards - 1) / (Across * Down) + 1;
}

double TPunchCardLayout::CardTop(int number, double pageHeight) const
{
    if (!Fits()) return 0;
    const int perPage = Across * Down;
    const int page = (number - 1) / perPage + 1;
    // Cards fill a row before going down. With 4 across and 108 on a page, card 6 is in row 5 / 4
    // + 1 = 2, and card 109 starts again at row 1 of page 2.
    const int row = (number - 1) % perPage / Across + 1;
    return (page - 1) * pageHeight + 0.1 * CellHeight + (row - 1) * 1.1 * CellHeight;
}

double TPunchCardLayout::CardLeft(int number) const
{
    if (!Fits()) return 0;
    const int column = (number - 1) % Across + 1;
    return (column - 1) * 1.1 * CellWidth + 0.05 * CellWidth;
}

TBoxPlace PinBoxPlace(
    const TPunchCardSettings &settings, int n, int side, double cardLeft, double cardTop)
{
    const int P = settings.BoxesInRow();
    const int R = settings.Rows();
    const double bw = settings.BoxWidth();
    const double bh = settings.BoxHeight();
    // Box 7 at 5 in a row is the second box (o = 2) of the second row (i = 1); o counts from 1 and
    // i from 0.
    const int o = (n - 1) % P + 1;
    const int i = (n - 1) / P;
    // The back runs opposite to the front, so that a box lies behind itself when the card is
    // turned over. With 4 mm boxes, 5 in a row, box 7 is 4 mm from the left on the front and 12 mm
    // on the back.
    const bool fromRight
        = (side == 1 && settings.Horizontal == 0) || (side == 0 && settings.Horizontal == 1);
    TBoxPlace place;
    place.Left = fromRight ? cardLeft + (P - o) * bw : cardLeft + (o - 1) * bw;
    place.Top = settings.Vertical == 0 ? cardTop + i * bh : cardTop + (R - 1 - i) * bh;
    return place;
}

// ---- Card entries

QString TCardEntry::Text() const
{
    const auto number = [](int value, int width) {
        return QString::number(value).leftJustified(width, QLatin1Char(' '));
    };
    // The name is cut to its width, but the numbers are only padded. Each must fit its column, or
    // all that follows shifts and Parse reads it wrongly.
    return QString(Relay ? QLatin1Char('S') : QLatin1Char('J'))
        + (ByCourse ? QLatin1Char('T') : QLatin1Char('K'))
        + Name.leftJustified(NameWidth, QLatin1Char(' '), true) + number(Team, 6) + number(Leg, 2)
        + number(Part, 2) + number(Variant, 10);
}

TCardEntry TCardEntry::Parse(const QString &text)
{
    TCardEntry entry;
    entry.Relay = text.startsWith(QLatin1Char('S'));
    entry.ByCourse = text.mid(1, 1) == QLatin1String("T");
    entry.Name = text.mid(2, NameWidth).trimmed();
    int at = 2 + NameWidth;
    // Each call moves `at` on, so the calls below must keep the order and widths used in Text. A
    // missing or unreadable number becomes 0.
    const auto number = [&text, &at](int width) {
        const int value = text.mid(at, width).trimmed().toInt();
        at += width;
        return value;
    };
    entry.Team = number(6);
    entry.Leg = number(2);
    entry.Part = number(2);
    entry.Variant = number(10);
    return entry;
}

bool TCardEntry::Load() const
{
    return LoadWorkCourseByName(Relay, ByCourse, Name, Team, Leg, Part, Variant, 1);
}

// ---- The card list

bool GetClassTeamsLegs(const QString &name, int &teams, int &legs)
{
    // A class that is found can still leave `legs` at 0, when the stage is not valid or its course
    // cannot be read, so callers must check `legs` and not just the result.
    teams = 0;
    legs = 0;
    const int32_t id = FindClassId(name);
    if (id <= 0 || !ReadRecordById(rkClass, id)) return false;
    const TClassRecord cls = ClassBuf;
    teams = cls.EntryCount;
    if (!IsValidStage(CurrentStage)) return true;
    const int stage = CurrentStage;
    const int firstCourse
        = cls.CombinedLegs[stage] != 0 ? cls.LegCourse[stage][1] : int(cls.Course[stage]);
    int courseLegs = 0;
    int variants = 0;
    if (firstCourse > 0 && ReadRecordById(rkCourse, firstCourse)) {
        courseLegs = CourseBuf.Legs;
        variants = CourseBuf.Variants;
    }
    // With at most one variant the teams' cards would be alike, so one team stands for all. A
    // course that could not be read counts as having none.
    if (variants <= 1) teams = 1;
    legs = cls.CombinedLegs[stage] != 0 ? int(cls.CombinedLegs[stage]) : courseLegs;
    return true;
}

QStringList CreatePunchList(const QStringList &printList)
{
    QStringList cards;
    GaugeStart(
        LangText("Rozmísťuji průkazy na stránky", "Placing cards on pages"), int(printList.size()));
    int step = 0;
    for (const QString &item : printList) {
        GaugeStep(++step);
        const qsizetype at = item.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            TCardEntry card;
            card.ByCourse = true;
            card.Name = item.left(at).trimmed();
            if (!SeekCourse(card.Name)) continue;
            const int legs = CourseBuf.Legs;
            // A course of 3 legs gives relay cards for legs 1 to 3 with variant 1; one of a single
            // leg gives one non-relay card with variant 0. The team stays 0.
            for (int e = 1; e <= legs; ++e) {
                card.Relay = legs >= 2;
                card.Leg = legs < 2 ? 1 : e;
                card.Variant = legs < 2 ? 0 : 1;
                cards.append(card.Text());
            }
            continue;
        }
        // Groups and controls have no card; the print selection offers none for cards.
        if (item == QLatin1String("All-controls") || item == QLatin1String("Optim-Classes")
            || item.startsWith(QLatin1String("Group "))
            || item.startsWith(QLatin1String("Control ")))
            continue;

        QStringList parts = item.split(QLatin1Char('\\'));
        TCardEntry card;
        card.Name = parts.takeFirst().trimmed();
        QList<int> numbers;
        // The part is known by its slash, wherever it stands; the other numbers count by position.
        // "H21\3\2\/1" gives team 3, leg 2, part 1.
        for (const QString &part : std::as_const(parts)) {
            if (part.startsWith(QLatin1Char('/')))
                card.Part = part.mid(1).trimmed().toInt();
            else
                numbers.append(part.trimmed().toInt());
        }
        int T = 0;
        int L = 0;
        GetClassTeamsLegs(card.Name, T, L);
        if (L <= 0) continue;
        if (numbers.size() >= 2) {
            card.Relay = true;
            card.Team = numbers[0];
            card.Leg = numbers[1];
            cards.append(card.Text());
            continue;
        }
        // A lone number is a team and gives all its legs; no number gives every team. With T = 4
        // and L = 3 that is 12 cards, against 3 for one team.
        const int first = numbers.isEmpty() ? 1 : numbers[0];
        const int last = numbers.isEmpty() ? qMax(1, T) : numbers[0];
        card.Relay = L != 1;
        for (int r = first; r <= last; ++r) {
            for (int e = 1; e <= L; ++e) {
                card.Team = r;
                card.Leg = e;
                cards.append(card.Text());
            }
        }
    }
    GaugeStop();
    return cards;
}

QList<int> WorkCourseCardControls()
{
    QList<int> controls;
    for (int pos = 1; pos <= SequenceLastPosition; ++pos) {
        const int code = WorkCourse.Codes[size_t(pos)];
        if (code >= 31 && code <= 599) controls.append(code);
    }
    return controls;
}

bool ExamplePunchPattern(int number, std::array<uint8_t, 25> &pins)
{
    static const char *const patterns[6][5] = {
        {".....", ".#.#.", ".....", ".#.#.", "....."},
        {"#.#.#", ".....", "#....", ".....", "#.#.#"},
        {"....#", ".....", "..#..", ".....", "#...."},
        {"#....", ".....", "#.#.#", ".....", "....#"},
        {".....", ".....", "..#..", ".....", "....."},
        {"#.#..", ".....", "..#..", ".....", "..#.#"},
    };
    // Cleared before the range check, so a refused number leaves an empty pattern and not the
    // previous one.
    pins.fill(0);
    if (number < 31 || number > 36) return false;
    for (int row = 0; row < 5; ++row) {
        for (int pin = 0; pin < 5; ++pin)
            pins[size_t(row * 5 + pin)] = patterns[number - 31][row][pin] == '#' ? 1 : 0;
    }
    return true;
}

// The code is shifted by c to a running cell number k, whose tens pick the column and units the
// row, from the bottom up. Code 39 has c = 2 and k = 10: row 9, column 13 on the front and 1 on
// the back. The ranges keep k between 1 and 148 with no two codes sharing a cell, so a changed
// range or shift must preserve both. A refused code leaves `column` and `row` untouched.
bool EmitCodeCell(int code, int side, int &column, int &row)
{
    const auto in = [code](int from, int to) { return code >= from && code <= to; };
    int c = 0;
    if (in(31, 38) || code == 67 || code == 87 || code == 88)
        c = 1;
    else if (in(39, 65) || code == 85 || in(95, 97) || in(105, 168))
        c = 2;
    else if (in(69, 84) || in(90, 94) || in(100, 104))
        c = 0;
    else if (in(169, 176))
        c = 3;
    else
        return false;
    const int k = code - 31 + c;
    column = side == 0 ? 14 - k / 10 : k / 10;
    row = 9 - k % 10;
    return true;
}

QString ClassTeamLegAnswer(
    const QString &className, bool withTeam, int teamPosition, bool withLeg, int leg)
{
    QString answer = className.trimmed();
    if (withTeam) {
        answer += QLatin1Char('\\') + QString::number(teamPosition);
        // The leg is added only after a team, since CreatePunchList reads the first number as the
        // team.
        if (withLeg) answer += QLatin1Char('\\') + QString::number(leg);
    }
    return answer;
}

QStringList PunchCardsPrintList(int mode)
{
    QStringList list;
    if (mode == 2) {
        for (int n = 1;; ++n) {
            const QString name = ClassNameNth(n);
            if (name.isEmpty()) break;
            list.append(name.trimmed());
        }
        return list;
    }
    const QString name = ClassNameById(SelClassId).trimmed();
    if (name.isEmpty()) return list;
    // "\1" limits the list to team 1 with all its legs; the bare name lets CreatePunchList go
    // through all teams.
    list.append(mode == 1 ? name + QStringLiteral("\\1") : name);
    return list;
}
