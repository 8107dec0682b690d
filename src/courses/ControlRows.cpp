/*
 * Presents the points of the current stage as rows of two grids, one for general data and one for
 * descriptions. Fill must run first: it fixes which record each row stands for, and the rows
 * follow later additions, removals or renumberings only after another Fill. Row 0 holds the
 * captions. Reading or editing a cell loads its point afresh into the shared ControlBuf through
 * ReadRow, and an accepted edit is passed on by PropagateControl.
 */
#include "courses/ControlRows.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "courses/TypedNumber.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"

#include <algorithm>
#include <limits>

namespace {

// The abbreviation of the kind of the points with special numbers; empty for the others.
QString kindLabel(int number)
{
    // The ranges do not overlap, so the order of the tests is free. Numbers in the gaps, such as
    // 31 to 600 or 602 to 604, get no label.
    if (number >= 1 && number <= 10) return LangText("Start", "Start");
    if (number >= 11 && number <= 20) return LangText("Vým.", "Exch.");
    if (number >= 21 && number <= 30) return LangText("Cíl", "Fin.");
    if (number == 601) return LangText("Tit.", "Tit.");
    if (number == 605) return LangText("Pikt.", "Desc.");
    if (number == 620) return LangText("Pero", "Pen");
    if (number >= 621 && number <= 630) return LangText("Líc.", "Reg.");
    if (number >= 651 && number <= 700) return LangText("Prů.", "Cros.");
    if (number >= 701 && number <= 750) return LangText("Obč.", "Ref.");
    if (number >= 751 && number <= 800) return LangText("Pr.P.", "F.Aid");
    if (number >= 801 && number <= 850) return LangText("Text", "Text");
    if (number >= 901 && number <= 1000) return LangText("Bod", "Point");
    return QString();
}

} // namespace

// Number and label are joined without a space: in English 605 gives "605Desc.", while 45 stays
// "45".
QString PointKindAbbrev(int number)
{
    return QString::number(number) + kindLabel(number);
}

void TControlRows::Fill()
{
    FIds.clear();
    QList<std::pair<int, int32_t>> points;
    // The list of ids is complete before the points are read one by one for their numbers; a point
    // that cannot be read gets no row.
    for (int32_t id : LiveRecordIds(rkControl, [] { return ControlBuf.Stage == CurrentStage; })) {
        if (ReadRecordById(rkControl, id)) points.append({ControlBuf.Number, id});
    }
    // Pairs compare by number first and by record id second, so points sharing a number still come
    // out in a fixed order.
    std::sort(points.begin(), points.end());
    for (const auto &point : std::as_const(points))
        FIds.append(point.second);
}

int32_t TControlRows::Id(int row) const
{
    // Rows count from 1 and the list from 0, so row 1 is FIds[0]. The answer 0 stands for no point
    // and covers row 0, negative rows and rows past the end.
    return row >= 1 && row <= FIds.size() ? FIds[row - 1] : 0;
}

bool TControlRows::ReadRow(int row)
{
    const int32_t id = Id(row);
    if (id > 0 && ReadRecordById(rkControl, id)) return true;
    // The buffer is reset on failure so that the values of a previously read point cannot pass for
    // this row's.
    InitControlBuffer();
    return false;
}

QString TControlRows::GeneralCaption(int col)
{
    switch (col) {
    case ColX:
        // The leading spaces are for display; SetGeneralCellText trims them off when it hands the
        // caption on.
        return QStringLiteral("  X");
    case ColY:
        return QStringLiteral("  Y");
    case ColGroup:
        return LangText("Skupina", "Group");
    case ColPattern:
        return LangText("Vzor ražení", "Punch pattern");
    case ColSameECode:
        return LangText("Stejný e-kód", "Same e-code");
    case ColCode:
        return LangText("Kód", "Code");
    case ColPoints:
        return LangText("Bodů", "Points");
    case ColOutOfOrder:
        return LangText("Nepracuje", "Out of order");
    case ColRadio:
        return LangText("Rádio", "Radio");
    default:
        return QString();
    }
}

QString TControlRows::DescriptionCaption(int col)
{
    switch (col) {
    case ColText:
        return LangText("Slovní popis", "Textual description");
    case ColUseText:
        return LangText("Použít", "Use text");
    default:
        return QString();
    }
}

QString TControlRows::GeneralCellText(int col, int row)
{
    if (row == 0) return GeneralCaption(col);
    if (!ReadRow(row)) return QString();
    switch (col) {
    case 0:
        return PointKindAbbrev(ControlBuf.Number);
    case ColX:
        return RealToStrF(5, 2, ControlBuf.X);
    case ColY:
        return RealToStrF(0, 2, ControlBuf.Y);
    case ColGroup:
        return QString::number(ControlBuf.Group);
    case ColPattern:
        return ControlBuf.PunchPattern;
    case ColSameECode:
        // Flags appear as digits, and the setter recognises "1" as set, so a displayed cell can be
        // stored back unchanged.
        return BoolToDigit(ControlBuf.SameECode != 0);
    case ColCode:
        return QString::number(ControlBuf.ECode);
    case ColPoints:
        return QString::number(ControlBuf.ScorePoints);
    case ColOutOfOrder:
        return BoolToDigit(ControlBuf.OutOfOrder != 0);
    case ColRadio:
        return BoolToDigit(ControlBuf.Radio != 0);
    default:
        return QString();
    }
}

// The point is read first, so the fields not being edited keep their stored values. Column 0 and
// the punch pattern are not editable here and answer false; the pattern goes through
// SetPunchPattern.
bool TControlRows::SetGeneralCellText(int col, int row, const QString &text)
{
    if (!ReadRow(row)) return false;
    // Only the exact text "1" sets a flag; everything else, an empty cell included, clears it.
    const auto flag = [&text] { return uint8_t(text == QLatin1String("1") ? 1 : 0); };
    bool ok = true;
    switch (col) {
    case ColX:
        ok = ReadTypedNumber(text, ControlBuf.X, GeneralCaption(col).trimmed());
        break;
    case ColY:
        ok = ReadTypedNumber(text, ControlBuf.Y, GeneralCaption(col).trimmed());
        break;
    case ColGroup:
        ok = ReadTypedWhole(text, ControlBuf.Group);
        break;
    case ColSameECode:
        ControlBuf.SameECode = flag();
        break;
    case ColCode:
        ok = ReadTypedWhole(text, ControlBuf.ECode);
        break;
    case ColPoints:
        ok = ReadTypedWhole(text, ControlBuf.ScorePoints);
        break;
    case ColOutOfOrder:
        ControlBuf.OutOfOrder = flag();
        break;
    case ColRadio:
        ControlBuf.Radio = flag();
        break;
    default:
        return false;
    }
    // A number that was not accepted ends here, before PropagateControl. What ControlBuf holds
    // then does not matter to the other cells, which read their point again.
    if (!ok) return false;
    PropagateControl();
    return true;
}

bool TControlRows::SetPunchPattern(int row, const QString &picked)
{
    // The picker may have let other windows move the store: the point is read again.
    if (picked == QLatin1String("-1") || !ReadRow(row)) return false;
    ControlBuf.PunchPattern = picked.left(PatternLength);
    PropagateControl();
    return true;
}

QString TControlRows::DescriptionCellText(int col, int row)
{
    if (row == 0) return DescriptionCaption(col);
    if (!ReadRow(row)) return QString();
    switch (col) {
    case 0:
        return PointKindAbbrev(ControlBuf.Number);
    case ColText:
        return ControlBuf.Text;
    case ColUseText:
        return BoolToDigit(ControlBuf.UseText != 0);
    default:
        return QString();
    }
}

bool TControlRows::SetDescriptionCellText(int col, int row, const QString &text)
{
    if (!ReadRow(row)) return false;
    switch (col) {
    case ColText:
        // Longer input is cut to TextLength without notice.
        ControlBuf.Text = text.left(TextLength);
        break;
    case ColUseText:
        ControlBuf.UseText = text == QLatin1String("1") ? 1 : 0;
        break;
    default:
        return false;
    }
    // Reached only for the two editable columns; the others have already returned false with
    // nothing passed on.
    PropagateControl();
    return true;
}
