/*
 * Supplies the columns and cell texts of the classes grid and of six page grids, and puts typed or
 * chosen values into the class records. Nearly everything passes through the global ClassBuf: a
 * class is read into it, a field is changed and the record is written back, so the right class
 * must be in the buffer at the write. Row 0 is the heading and column 0 the row number; classes
 * start at row 1. TClassRows finds a class through its own list of ids, the page grids through the
 * position of the record.
 */
#include "entries/ClassEdit.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "entries/VariantDraw.h"

#include <QtCore/QFileInfo>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Both limits belong to the omitted legs: a list holds at most seven numbers, kept at indexes 1 to
// 7, and a leg number may not be above 69.
constexpr int MaxOmitLegs = 7;
constexpr int MaxOmitLegNumber = 69;

// The result indexes the per-stage arrays of the class and event records, so an invalid
// CurrentStage falls back to 1 instead of reaching outside them.
int stage()
{
    return IsValidStage(CurrentStage) ? CurrentStage : 1;
}

bool relayStage()
{
    return EventSettingsBuf.TeamStage[stage()] != 0;
}

void refuse(const QString &message)
{
    MyMessageDlg(QString(), message, mtError, mbOK, 0);
}

// The class with that id in ClassBuf with the position on it, so WriteRecord rewrites it.
bool readClassForWriting(int32_t id)
{
    return id > 0 && GetRecordById(rkClass, id);
}

// Rewrites the record that the position stands on. Call it only after readClassForWriting or
// readNthClass has succeeded for the same class, with no other class read in between.
void writeClass()
{
    WriteRecord(rkClass);
}

// The class of row r of a page grid, positioned for writing.
bool readNthClass(int row)
{
    const int32_t id = GotoNthRecord(rkClass, row);
    if (id > 0 && GetRecordById(rkClass, id)) return true;
    // The buffer is reset on failure so that the class read before it is not taken for this row.
    InitClassBuffer();
    return false;
}

int intOf(const QString &text)
{
    return StrToIntRound(text.trimmed());
}

// Limits a value to the range of a narrower field. For uint8_t, 300 becomes 255 and -5 becomes 0,
// where a plain cast would wrap 300 round to 44. The limits themselves pass through int, so T must
// not have a larger range than int.
template<class T> T clampTo(int value)
{
    return T(qBound(int(std::numeric_limits<T>::min()), value, int(std::numeric_limits<T>::max())));
}

// Reads the course into CourseBuf and so replaces whatever course was there. No course, or one
// that cannot be read, gives an empty text.
QString courseName(int courseId)
{
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return QString();
    return CourseBuf.Name;
}

QString numberText(int n)
{
    return QString::number(n);
}

QString feeText(double x)
{
    return RealToStrF(8, 2, x);
}

QString checkText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

TClassColumn column(
    const QString &heading, TEditColKind kind, int width, int maxLength = 0, bool editable = true)
{
    return {heading, kind, width, maxLength, editable};
}

TClassColumn fixedColumn(const QString &heading, int width)
{
    return column(heading, ekText, width, 0, false);
}

TClassColumn nameColumn(bool editable)
{
    return column(LangText("Název", "Name"), ekText, 90, 0, editable);
}

// The fee slot of the current stage.
int feeSlot()
{
    const uint8_t mode = EventSettingsBuf.EntryFeeStages;
    // Modes 2 and 3 keep separate fees for the stages, the others share slot 1. In stage 4, mode 2
    // gives slot 4 and mode 1 gives slot 1.
    return mode == 2 || mode == 3 ? stage() : 1;
}

} // namespace

// ---- Times

TMinSec ClassLastStart(TMinSec firstStart, TMinSec interval, int count)
{
    const int64_t first = MinSecToHundredths(firstStart);
    const int64_t last = first + MinSecToHundredths(interval) * int64_t(count - 1);
    return HundredthsToMinSec(qMax(first, last));
}

TMinSec ClassTimeOfText(const QString &text)
{
    const double typed = StrToReal(text.trimmed());
    // Text that gives no finite number, or one beyond 30000 either way, is stored as 0. The test
    // has to come before the conversion to hundredths.
    if (!std::isfinite(typed) || std::fabs(typed) > 30000) return 0;
    return HundredthsToMinSec(MinSecToHundredths(typed));
}

// Rounds to whole seconds and writes minutes, a point and two digits of seconds; whole minutes
// stand alone. So 65 seconds give "1.05" and 120 seconds give "2".
QString ClassTimeText(TMinSec x)
{
    const int64_t hundredths = MinSecToHundredths(x);
    const int64_t seconds = Round(double(hundredths) / 100);
    const int64_t minutes = seconds / 60;
    const int64_t rest = std::abs(seconds % 60);
    if (rest == 0) return QString::number(minutes);
    // Between -59 and -1 seconds the minutes are 0 and carry no sign, so it is added here: -30
    // seconds give "-0.30". For -90 seconds the minutes are already -1 and the text is "-1.30".
    const QString sign = seconds < 0 && minutes == 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1.%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

// ---- Omitted legs

bool ParseOmitLegs(const QString &text, TOmitLegs &legs)
{
    for (QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char(',')) {
            refuse(LangText("Neplatný znak", "Invalid character") + QLatin1Char(' ') + c);
            return false;
        }
    }
    QList<int> taken;
    int previous = 0;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        if (piece.isEmpty()) continue;
        bool ok = false;
        const qlonglong typed = piece.toLongLong(&ok);
        // A number too long for qlonglong, or one from 1000 up, becomes 1000. That fits an int and
        // is still above the highest leg number, so the check below refuses it.
        const int value = ok && typed < 1000 ? int(typed) : 1000;
        bool failed = false;
        // The size is tested before the piece is added, so the seventh number passes and the
        // eighth is refused. The checks do not stop at the first failure: 70 as the eighth number
        // brings up two messages.
        if (taken.size() >= MaxOmitLegs) {
            refuse(LangText("Počet úseků může být max.", "Number of legs can be max.")
                + QLatin1Char(' ') + numberText(MaxOmitLegs));
            failed = true;
        }
        if (value > MaxOmitLegNumber) {
            refuse(LangText("Číslo úseku je větší jak", "Number of leg is higher than")
                + QLatin1Char(' ') + numberText(MaxOmitLegNumber));
            failed = true;
        }
        // Since previous starts at 0, this also refuses leg 0, besides repeated and descending
        // numbers. For "5,3" the message ends with [ 5 >= 3 ].
        if (value <= previous) {
            refuse(LangText("Pořadí úseků musí být rostoucí", "Sequence of legs must be ascending")
                + QStringLiteral(" [ ") + numberText(previous) + QStringLiteral(" >= ") + piece
                + QStringLiteral(" ]"));
            failed = true;
        }
        if (failed) return false;
        taken.append(value);
        previous = value;
    }
    // Starting from a blank list keeps numbers of a longer earlier list from remaining behind the
    // new ones.
    legs = TOmitLegs();
    for (int i = 0; i < taken.size(); ++i)
        legs[i + 1] = uint8_t(taken.at(i));
    return true;
}

// The first 0 ends the list, so numbers have to be stored without gaps from index 1, as
// ParseOmitLegs does.
QString OmitLegsText(const TOmitLegs &legs)
{
    QStringList numbers;
    for (int i = 1; i <= MaxOmitLegs && legs[i] != 0; ++i)
        numbers.append(numberText(legs[i]));
    return numbers.join(QLatin1Char(','));
}

// ---- Report templates

bool ReportTemplateName(const QString &fileName, QString &name)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    if (base.size() > MaxReportNameLength) {
        MyMessageDlg(QString(),
            LangText("Délka názvu souboru sestavy může být max. %d znaků",
                "Length of the report name can be max. %d characters")
                .replace(QLatin1String("%d"), numberText(MaxReportNameLength)),
            mtWarning, mbOK, 0);
        return false;
    }
    name = base;
    return true;
}

// Shows the refusal itself when there is no class. The mode changes only the wording of the first
// line, not the test.
bool ClassesDefinedFor(int mode)
{
    if (RecordCount(rkClass) > 0) return true;
    const QString refusal = mode == 2
        ? LangText("Kategorie nebyly zadány", "No classes")
        : LangText("Není definovaná žádná kategorie", "No class has been defined");
    MyMessageDlg(QString(),
        refusal + QLatin1Char('\n')
            + LangText("Kategorie se zakládají v menu Stavba tratí > Kategorie...",
                "Classes are made in Course setting > Classes..."),
        mtWarning, mbOK, 0);
    return false;
}

// ---- Deleting and renaming

bool ClassInUse(int32_t classId)
{
    if (classId <= 0) return false;
    const QString name = ClassNameById(classId);
    GaugeStart(LangText("Kontroluji závodníky ...", "Check competriors ..."), RecordCount(rkRun));
    int step = 0;
    int32_t user = -1;
    for (int32_t id = FirstRecord(rkRun); id > 0 && !RecordsEof(rkRun); id = NextRecord(rkRun)) {
        ReadCurrentRecord(rkRun);
        GaugeStep(++step);
        if (!IsRecordDeleted(rkRun) && RunBuf.Id_Categ == classId) {
            user = RunBuf.Id_Comp;
            break;
        }
    }
    // Both ends of the loop, a hit or the last record, come through here, so the gauge is closed
    // before the message opens.
    GaugeStop();
    if (user < 0) return false;
    MyMessageDlg(QString(),
        FormatS(
            LangText("Závodník ID %s má používá kategorii %s", "Competitor ID %s uses class %s"),
            {numberText(user), name}),
        mtWarning, mbOK, 0);
    return true;
}

// The name is trimmed and cut to ten characters before the search, so two long names that agree in
// their first ten count as the same. A name held by another class is refused with a message, while
// a class that keeps its name, or cannot be read, reports knUnchanged and nothing is written.
TClassRename RenameClass(int32_t classId, const QString &text)
{
    const QString name = text.trimmed().left(10);
    const int32_t holder = FindClassId(name);
    if (holder == classId) return knUnchanged;
    if (holder > 0) {
        refuse(
            LangText("Tento název již existuje", "Name already exist") + QLatin1Char(' ') + name);
        return knDuplicate;
    }
    if (!readClassForWriting(classId)) return knUnchanged;
    // The old name has to be kept before the buffer is changed, because the index update after the
    // write needs both names.
    const QString oldName = ClassBuf.Name;
    ClassBuf.Name = name;
    writeClass();
    ReindexClassName(oldName, name, classId);
    return knRenamed;
}

// ---- The classes grid

void TClassRows::Fill()
{
    FIds.clear();
    if (RecordCount(rkClass) == 0) {
        InitClassBuffer();
        AppendCurrentRecord(rkClass);
    }
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (!IsRecordDeleted(rkClass)) FIds.append(ClassBuf.Header.Id);
    }
}

// Row 1 is the first entry of the list. The heading row and rows past the end give 0, which the
// reading methods refuse as an id.
int32_t TClassRows::Id(int row) const
{
    return row >= 1 && row <= FIds.size() ? FIds.at(row - 1) : 0;
}

// Leaves ClassBuf with the class of the row, or reset when there is none, so a cell never shows
// the class read before it.
bool TClassRows::ReadRow(int row)
{
    if (readClassForWriting(Id(row))) return true;
    InitClassBuffer();
    return false;
}

// A relay stage has one column more: the combined legs take column 7 and move EMIT to 8. Column,
// CellText and SetCellText repeat this shift and must change together.
int TClassRows::ColumnCount()
{
    return relayStage() ? 9 : 8;
}

TClassColumn TClassRows::Column(int col)
{
    const bool relay = relayStage();
    switch (col) {
    case 0:
        return fixedColumn(QString(), 30);
    case 1: {
        const int length = EventSettingsBuf.ClassNameLength;
        // The length set for the event applies up to 10, the length to which RenameClass cuts. A
        // setting of 6 gives 6; 15 or 0 gives 10.
        return column(LangText("Název", "Name"), ekText, 90, length > 0 ? qMin(length, 10) : 10);
    }
    case 2:
        return column(LangText("Trať", "Course"), ekButton, 90);
    case 3:
        return column(
            relay ? LangText("Štafet", "Teams") : LangText("Závodn.", "Compet."), ekInteger, 50, 4);
    case 4:
        return column(LangText("Prv.číslo", "First NO."), ekInteger, 50, 4);
    case 5:
        return column(LangText("Text.pop.", "Text.des."), ekCheckBox, 50);
    case 6:
        return column(
            LangText("Etapa", "Stage") + QLatin1Char(' ') + numberText(stage()), ekCheckBox, 50);
    case 7:
        if (relay) return column(LangText("Komb.úseků", "Comb.legs"), ekInteger, 70, 2);
        return column(QStringLiteral("EMIT"), ekCheckBox, 50);
    case 8:
        if (relay) return column(QStringLiteral("EMIT"), ekCheckBox, 60);
        break;
    default:
        break;
    }
    return fixedColumn(QString(), 60);
}

// Reads the class again for each data cell, so afterwards ClassBuf holds the class of that row.
// Headings and row numbers are answered before any read.
QString TClassRows::CellText(int col, int row)
{
    if (row == 0) return Column(col).Heading;
    if (col == 0) return numberText(row);
    ReadRow(row);
    const int s = stage();
    const bool relay = relayStage();
    switch (col) {
    case 1:
        return ClassBuf.Name;
    case 2:
        return courseName(ClassBuf.Course[s]);
    case 3:
        return numberText(ClassBuf.EntryCount);
    case 4:
        return numberText(ClassBuf.FirstStartNo[s]);
    case 5:
        return checkText(ClassBuf.TextDescriptions[s] == 1);
    case 6:
        return checkText(IsWordBitSet(ClassBuf.StageSet, s));
    case 7:
        if (relay) return numberText(ClassBuf.CombinedLegs[s]);
        return checkText(ClassBuf.Emit[s] != 0);
    case 8:
        if (relay) return checkText(ClassBuf.Emit[s] != 0);
        break;
    default:
        break;
    }
    return QString();
}

// Most columns change one field of ClassBuf and share the write at the end. The name goes first
// and apart, because RenameClass does its own reading, writing and indexing. Returning from inside
// the switch means that the buffer is not written here.
void TClassRows::SetCellText(int col, int row, const QString &text)
{
    const int32_t id = Id(row);
    const int s = stage();
    const bool relay = relayStage();
    if (col == 1) {
        RenameClass(id, text);
        return;
    }
    if (!readClassForWriting(id)) return;
    switch (col) {
    case 2: {
        // In a relay stage a class with combined legs has no single course to choose, so the
        // request ends with a message.
        if (relay && ClassBuf.CombinedLegs[s] != 0) {
            MyMessageDlg(QString(),
                FormatS(LangText("Štafety v kategori %s jsou kombinované z více tratí",
                            "Teams in the class %s are combined from more courses"),
                    {ClassBuf.Name}),
                mtWarning, mbOK, 0);
            return;
        }
        const QString name = ClassBuf.Name;
        if (!SelectCourseDlg(
                LangText("Trať pro kategorii ", "Course for class") + QLatin1Char(' ') + name))
            return;
        const int32_t courseId = SelCourseId;
        // Read again after the dialog, so that the course goes into this class whatever happened
        // to the buffer or the record position meanwhile. The chosen id was copied from
        // SelCourseId beforehand.
        if (!readClassForWriting(id)) return;
        ClassBuf.Course[s] = clampTo<int16_t>(courseId);
        break;
    }
    case 3: {
        // The bounds also make the later cast to int16_t exact: -3 becomes 0 and 12000 becomes
        // 9999.
        const int count = qBound(0, intOf(text), 9999);
        const int courseId = ClassBuf.Course[s];
        const bool forked = courseId > 0 && ReadRecordById(rkCourse, courseId)
            && (CourseBuf.Legs >= 2 || CourseBuf.Variants >= 2);
        // With a course of two or more legs or variants, the new count goes to SetClassTeamCount
        // on a class object of its own. This path leaves before the common write, so the copy in
        // ClassBuf is not stored over the result.
        if (forked) {
            std::unique_ptr<TKategorie> cls(TKategorie::CreateById(id));
            if (cls) SetClassTeamCount(*cls, count);
            return;
        }
        if (!readClassForWriting(id)) return;
        ClassBuf.EntryCount = int16_t(count);
        break;
    }
    case 4:
        ClassBuf.FirstStartNo[s] = clampTo<uint16_t>(intOf(text));
        break;
    case 5:
        ClassBuf.TextDescriptions[s] = text == QLatin1String("1") ? 1 : 0;
        break;
    case 6:
        // Any text other than "1" counts as unticked, here and in the other check box columns.
        SetWordBit(ClassBuf.StageSet, s, text == QLatin1String("1") ? 1 : 0);
        // A class that does not run in the stage has no course there.
        if (text != QLatin1String("1")) ClassBuf.Course[s] = 0;
        break;
    case 7:
        if (relay) {
            // The window asks for the course of each leg (the leg-course editor).
            ClassBuf.CombinedLegs[s] = clampTo<uint8_t>(intOf(text));
        } else {
            ClassBuf.Emit[s] = text == QLatin1String("1") ? 1 : 0;
        }
        break;
    case 8:
        if (!relay) return;
        ClassBuf.Emit[s] = text == QLatin1String("1") ? 1 : 0;
        break;
    default:
        return;
    }
    writeClass();
}

// Only the name is checked; one made of spaces alone is as invalid as an empty one.
bool TClassRows::CellValid(int col, int row)
{
    if (col != 1) return true;
    ReadRow(row);
    return !ClassBuf.Name.trimmed().isEmpty();
}

void TClassRows::AddRow()
{
    InitClassBuffer();
    // The id joins the list only when the record was really appended, so a failed append leaves no
    // grid row without a class.
    if (AppendCurrentRecord(rkClass)) FIds.append(GetBufferId(rkClass));
}

// Asking is not silent: when a competitor uses the class, ClassInUse shows its warning from here.
bool TClassRows::CanDeleteRow(int row)
{
    return Id(row) > 0 && !ClassInUse(Id(row));
}

// Does not look for competitors in the class; that check belongs to CanDeleteRow.
void TClassRows::DeleteRow(int row)
{
    // The id is taken before the entry is removed, since afterwards the same row number means the
    // next class.
    const int32_t id = Id(row);
    if (id <= 0) return;
    FIds.removeAt(row - 1);
    // The read puts the position on the class, and DeleteRecord, which gets no id, works from
    // there.
    if (GetRecordById(rkClass, id)) DeleteRecord(rkClass);
}

// ---- The page grids

int ClassPageColumnCount(TClassPage page)
{
    switch (page) {
    case cpIntervals:
        return 8;
    case cpDraw2:
        return 7;
    case cpFees:
        return 9;
    case cpDraw:
        return 10;
    case cpReports:
        return 12;
    case cpResults:
        return 11;
    }
    return 2;
}

int ClassPageDefaultWidth(TClassPage page)
{
    switch (page) {
    case cpDraw:
        return 40;
    case cpReports:
        return 80;
    default:
        return 60;
    }
}

// This is not always the first column that can be changed: cpResults gives 4 although its columns
// 2 and 3 hold a check box and a choice.
int ClassPageFirstColumn(TClassPage page)
{
    switch (page) {
    case cpIntervals:
        return 5;
    case cpReports:
        return 2;
    case cpResults:
        return 4;
    default:
        return 3;
    }
}

int ClassPageRowCount()
{
    return RecordCount(rkClass);
}

TClassColumn ClassPageColumn(TClassPage page, int col)
{
    if (col == 0) return fixedColumn(QString(), 30);
    if (col == 1) return nameColumn(false);
    // Returned for column numbers that the page does not have. It is not editable, so
    // SetClassPageCell refuses such a column.
    const TClassColumn none = fixedColumn(QString(), ClassPageDefaultWidth(page));
    switch (page) {
    case cpIntervals:
        switch (col) {
        case 2:
            return fixedColumn(LangText("Poč.", "No."), 40);
        case 3:
            return fixedColumn(LangText("Trať", "Course"), 90);
        case 4:
            return fixedColumn(LangText("1.Kontr.", "1.Control"), 60);
        case 5:
            return column(QStringLiteral("1.Start"), ekDecimal, 60, 6);
        case 6:
            return column(QStringLiteral("Interval"), ekDecimal, 60, 5);
        case 7:
            return column(LangText("Pos.", "Last"), ekDecimal, 60, 6);
        }
        break;
    case cpFees: {
        // The early, late and in-place fees are open only in TimeFeeMode 2, and the card fee only
        // in CardFeeMode 1. The normal fee can be edited in each mode. The flags also guard the
        // storing, because SetClassPageCell asks for them.
        const bool classTable = EventSettingsBuf.TimeFeeMode == 2;
        switch (col) {
        case 2:
            return fixedColumn(LangText("Počet.", "NO."), 40);
        case 3:
            return column(LangText("Map", "Maps"), ekInteger, 40, 4);
        case 4:
            return column(LangText("Brzká", "Early"), ekDecimal, 60, 8, classTable);
        case 5:
            return column(LangText("Normální", "Normal"), ekDecimal, 60, 8);
        case 6:
            return column(LangText("Pozdní", "Late"), ekDecimal, 60, 8, classTable);
        case 7:
            return column(LangText("Na místě", "In place"), ekDecimal, 60, 8, classTable);
        case 8:
            return column(
                LangText("Průkaz", "Card"), ekDecimal, 60, 8, EventSettingsBuf.CardFeeMode == 1);
        }
        break;
    }
    case cpDraw:
        switch (col) {
        case 2:
            return fixedColumn(LangText("Počet.", "No."), 40);
        case 3:
            return column(QStringLiteral("1.Start"), ekDecimal, 40, 6);
        case 4:
            return column(QStringLiteral("Interval"), ekDecimal, 40, 5);
        case 5:
            return column(LangText("Posl.", "Last"), ekDecimal, 40, 6);
        case 6:
            return column(LangText("Typ losování", "Drawing type"), ekButton, 100);
        case 7:
            return column(LangText("Vakantů", "Vacants"), ekInteger, 40, 4);
        case 8:
            return column(LangText("Umís.vakantů", "Vac.placing"), ekButton, 100);
        case 9:
            return column(LangText("1.st.čís.", "1.st.No"), ekInteger, 40, 5);
        }
        break;
    case cpDraw2:
        switch (col) {
        case 2:
            return column(LangText("Sk.kat.", "Cl.group"), ekText, 40, 3);
        case 3:
            return column(LangText("Poř.ve sk.", "No in gr."), ekDecimal, 60, 3);
        case 4:
            return column(LangText("Poč.post.", "No. comp."), ekInteger, 60, 3);
        case 5:
            return column(LangText("Konec hand", "End chass."), ekInteger, 60, 5);
        case 6:
            return column(LangText("Sk.los.", "Dr.groups"), ekInteger, 60, 5);
        }
        break;
    case cpReports:
        switch (col) {
        case 2:
            return column(LangText("Sk.tisku", "Print gr."), ekInteger, 40, 5);
        case 3:
            return column(LangText("Poř.ve sk.", "No in gr."), ekInteger, 40, 5);
        case 4:
            return column(LangText("Diplomů", "Prizes"), ekInteger, 40, 5);
        case 5:
            return column(LangText("Novin.", "Press"), ekInteger, 40, 5);
        case 6:
            return column(LangText("Startovka", "Start list"), ekButton, 80);
        case 7:
            return column(LangText("Start.celk.", "St.list total"), ekButton, 80);
        case 8:
            return column(LangText("Výsledky", "Results"), ekButton, 80);
        case 9:
            return column(LangText("Výsl. celk.", "Res. total"), ekButton, 80);
        case 10:
            return column(LangText("Start.štafet", "St.list relay"), ekButton, 80);
        case 11:
            return column(LangText("Výsl.štafet", "Res. relay"), ekButton, 80);
        }
        break;
    case cpResults:
        switch (col) {
        case 2:
            return column(LangText("Platná et.", "Valid st."), ekCheckBox, 60);
        case 3:
            return column(LangText("Druh vyhodnocení", "Evaluation type"), ekButton, 90);
        case 4:
            return column(LangText("Přirážka", "Penalty"), ekText, 60, 3);
        case 5:
            return column(QStringLiteral("Limit"), ekText, 40, 5);
        case 6:
            return column(LangText("Ztratit", "Loss"), ekText, 60, 3);
        case 7:
            return column(LangText("Desetiny", "Tens"), ekCheckBox, 60);
        case 8:
            return column(LangText("Předč.konec", "Early end"), ekInteger, 60, 3);
        case 9:
            return column(LangText("Vyn.úsek", "Omit leg"), ekText, 60, 20);
        case 10:
            return column(LangText("Druh týmů", "Team kind"), ekButton, 140);
        }
        break;
    }
    return none;
}

namespace {

// Gives the address of the field inside ClassBuf, so what it points to belongs to the class last
// read. A null result also serves as the test for a column that holds no report.
QString *reportField(int col)
{
    switch (col) {
    case 6:
        return &ClassBuf.StartListReport;
    case 7:
        return &ClassBuf.StartListTotalReport;
    case 8:
        return &ClassBuf.ResultsReport;
    case 9:
        return &ClassBuf.ResultsTotalReport;
    case 10:
        return &ClassBuf.StartListRelayReport;
    case 11:
        return &ClassBuf.ResultsRelayReport;
    default:
        return nullptr;
    }
}

// Expects the class of the row in ClassBuf already; ClassPageCellText reads it first.
QString pageText(TClassPage page, int col)
{
    const int s = stage();
    const int b = feeSlot();
    switch (page) {
    case cpIntervals:
        switch (col) {
        case 2:
            return numberText(ClassBuf.EntryCount);
        case 3:
            return courseName(ClassBuf.Course[s]);
        case 4: {
            if (ClassBuf.Course[s] <= 0) return QString();
            // A new record object resets the class buffer: keep the class.
            const TClassRecord cls = ClassBuf;
            TKategorie object;
            object.Rec = cls;
            // The copy goes back into the buffer as well as into the object, so that the class of
            // the row is in place again before the control is looked up.
            ClassBuf = cls;
            const int code = object.NthControlCode(s, 1);
            return code > 0 ? numberText(code) : QString();
        }
        case 5:
            return ClassTimeText(ClassBuf.FirstStart[s]);
        case 6:
            return ClassTimeText(ClassBuf.StartInterval[s]);
        case 7:
            return ClassTimeText(ClassBuf.LastStart[s]);
        }
        break;
    case cpFees:
        switch (col) {
        case 2:
            return numberText(ClassBuf.EntryCount);
        case 3:
            return numberText(ClassBuf.MapCount[s]);
        case 4:
        case 5:
        case 6:
        case 7:
            // Columns 4 to 7 are the fee kinds 1 to 4, hence col - 3: the normal fee in column 5
            // is kind 2. storePageText uses the same shift.
            return feeText(ClassBuf.EntryFees[col - 3][b]);
        case 8:
            return feeText(ClassBuf.ClassCardFee);
        }
        break;
    case cpDraw:
        switch (col) {
        case 2:
            return numberText(ClassBuf.EntryCount);
        case 3:
            return ClassTimeText(ClassBuf.FirstStart[s]);
        case 4:
            return ClassTimeText(ClassBuf.StartInterval[s]);
        case 5:
            return ClassTimeText(ClassBuf.LastStart[s]);
        case 6:
            return DrawMethodText(ClassBuf.DrawMethod[s]).left(15);
        case 7:
            return numberText(ClassBuf.VacantCount);
        case 8:
            return DrawPositionText(ClassBuf.VacantPlacing).left(15);
        case 9:
            return numberText(ClassBuf.FirstStartNo[s]);
        }
        break;
    case cpDraw2:
        switch (col) {
        case 2:
            return numberText(ClassBuf.ClassGroup);
        case 3:
            return numberText(ClassBuf.OrderInGroup);
        case 4:
            return numberText(ClassBuf.AdvanceCount[s]);
        case 5:
            return numberText(ClassBuf.ChaseEnd);
        case 6:
            return numberText(ClassBuf.DrawGroups);
        }
        break;
    case cpReports:
        switch (col) {
        case 2:
            return numberText(ClassBuf.PrintGroup);
        case 3:
            return numberText(ClassBuf.PrintOrder);
        case 4:
            return numberText(ClassBuf.PrizeCount);
        case 5:
            return numberText(ClassBuf.PressCount);
        default:
            // The remaining columns, 6 to 11, are the report names; another number finds no field
            // and gives an empty text.
            if (QString *field = reportField(col)) return *field;
        }
        break;
    case cpResults:
        switch (col) {
        case 2:
            return checkText(ClassBuf.ValidStage[s] != 0);
        case 3:
            return ScoringModeText(ClassBuf.ScoringMode[s]).left(10);
        case 4:
            return numberText(ClassBuf.Penalty);
        case 5:
            return numberText(ClassBuf.TimeLimit[s]);
        case 6:
            return numberText(ClassBuf.Loss[s]);
        case 7:
            return checkText(ClassBuf.Tenths[s] != 0);
        case 8:
            // No early end is shown as an empty cell instead of 0.
            return ClassBuf.EarlyEnd[s] != 0 ? numberText(ClassBuf.EarlyEnd[s]) : QString();
        case 9:
            return OmitLegsText(ClassBuf.OmitLegs[s]);
        case 10:
            return TeamModeText(ClassBuf.TeamMode[s]).left(30);
        }
        break;
    }
    return QString();
}

// Stores a typed value into ClassBuf; false when nothing is to be written.
bool storePageText(TClassPage page, int col, const QString &text)
{
    const int s = stage();
    const int b = feeSlot();
    const int n = intOf(text);
    const bool on = text == QLatin1String("1");
    switch (page) {
    case cpIntervals:
    case cpDraw: {
        // The first start, interval and last start lie side by side on both pages, in columns 5 to
        // 7 of cpIntervals and 3 to 5 of cpDraw, so one offset serves both.
        const int first = page == cpIntervals ? 5 : 3;
        if (col < first || col > first + 2) return false;
        const TMinSec time = ClassTimeOfText(text);
        if (col == first) ClassBuf.FirstStart[s] = time;
        if (col == first + 1) ClassBuf.StartInterval[s] = time;
        if (col == first + 2) ClassBuf.LastStart[s] = time;
        // Only the start-intervals window works the last start out.
        if (page == cpIntervals && col != first + 2)
            ClassBuf.LastStart[s] = ClassLastStart(
                ClassBuf.FirstStart[s], ClassBuf.StartInterval[s], ClassBuf.EntryCount);
        return true;
    }
    default:
        break;
    }
    switch (page) {
    case cpFees:
        switch (col) {
        case 3:
            ClassBuf.MapCount[s] = clampTo<uint16_t>(n);
            return true;
        case 4:
        case 5:
        case 6:
        case 7:
            ClassBuf.EntryFees[col - 3][b] = float(StrToReal(text.trimmed()));
            return true;
        case 8:
            ClassBuf.ClassCardFee = float(StrToReal(text.trimmed()));
            return true;
        }
        return false;
    case cpDraw:
        switch (col) {
        case 7:
            ClassBuf.VacantCount = clampTo<int16_t>(n);
            return true;
        case 9:
            ClassBuf.FirstStartNo[s] = clampTo<uint16_t>(n);
            return true;
        }
        return false;
    case cpDraw2:
        switch (col) {
        case 2:
            ClassBuf.ClassGroup = clampTo<uint8_t>(n);
            return true;
        case 3:
            ClassBuf.OrderInGroup = clampTo<uint8_t>(n);
            return true;
        case 4:
            ClassBuf.AdvanceCount[s] = clampTo<uint8_t>(n);
            return true;
        case 5:
            ClassBuf.ChaseEnd = clampTo<uint16_t>(n);
            return true;
        case 6:
            ClassBuf.DrawGroups = clampTo<int16_t>(n);
            return true;
        }
        return false;
    case cpReports:
        switch (col) {
        case 2:
            ClassBuf.PrintGroup = clampTo<uint16_t>(n);
            return true;
        case 3:
            ClassBuf.PrintOrder = clampTo<uint16_t>(n);
            return true;
        case 4:
            ClassBuf.PrizeCount = clampTo<uint16_t>(n);
            return true;
        case 5:
            ClassBuf.PressCount = clampTo<uint16_t>(n);
            return true;
        }
        return false;
    case cpResults:
        switch (col) {
        case 2:
            ClassBuf.ValidStage[s] = on ? 1 : 0;
            return true;
        case 4:
            ClassBuf.Penalty = clampTo<uint8_t>(n);
            return true;
        case 5:
            ClassBuf.TimeLimit[s] = clampTo<uint16_t>(n);
            return true;
        case 6:
            ClassBuf.Loss[s] = clampTo<uint8_t>(n);
            return true;
        case 7:
            ClassBuf.Tenths[s] = on ? 1 : 0;
            return true;
        case 8:
            ClassBuf.EarlyEnd[s] = clampTo<uint8_t>(n);
            return true;
        case 9: {
            // Parsed into a copy, so a refused list leaves the stored one alone, and false keeps
            // the caller from writing the record.
            TOmitLegs legs = ClassBuf.OmitLegs[s];
            if (!ParseOmitLegs(text.trimmed(), legs)) return false;
            ClassBuf.OmitLegs[s] = legs;
            return true;
        }
        }
        return false;
    default:
        return false;
    }
}

} // namespace

// Answers headings and row numbers without touching the records. Each other cell reads its class
// again and leaves it in ClassBuf.
QString ClassPageCellText(TClassPage page, int col, int row)
{
    if (row == 0) return ClassPageColumn(page, col).Heading;
    if (col == 0) return numberText(row);
    if (!readNthClass(row)) return QString();
    if (col == 1) return ClassBuf.Name;
    return pageText(page, col);
}

// The column's own definition decides whether it may change, before any record is read. Button
// columns pass that test, but storePageText has no case for them and nothing is written; their
// values come through SetClassPageChoice and ChooseClassReport.
void SetClassPageCell(TClassPage page, int col, int row, const QString &text)
{
    if (col <= 1 || !ClassPageColumn(page, col).Editable) return;
    if (!readNthClass(row)) return;
    if (storePageText(page, col, text)) writeClass();
}

// Columns without a choice give an empty list, and SetClassPageChoice then refuses each item for
// them.
QStringList ClassPageChoices(TClassPage page, int col)
{
    QStringList list;
    if (page == cpDraw && col == 6) FillDrawMethodList(list);
    if (page == cpDraw && col == 8) FillDrawPositionList(list);
    if (page == cpResults && col == 3) FillScoringModeList(list);
    if (page == cpResults && col == 10) FillTeamModeList(list);
    return list;
}

// Items count from 1, and 0 means no choice. The draw method and the vacant placing are stored as
// that number, but the scoring and team modes are stored from 0, so a stored mode 2 is item 3.
int ClassPageChoice(TClassPage page, int col, int row)
{
    if (!readNthClass(row)) return 0;
    const int s = stage();
    if (page == cpDraw && col == 6) return ClassBuf.DrawMethod[s];
    if (page == cpDraw && col == 8) return ClassBuf.VacantPlacing;
    if (page == cpResults && col == 3) return ClassBuf.ScoringMode[s] + 1;
    if (page == cpResults && col == 10) return ClassBuf.TeamMode[s] + 1;
    return 0;
}

// The reverse of ClassPageChoice: item 3 is stored as 3 for a draw method and as 2 for a scoring
// mode. Items outside the list of the column are ignored.
void SetClassPageChoice(TClassPage page, int col, int row, int item)
{
    const int count = int(ClassPageChoices(page, col).size());
    if (item < 1 || item > count || !readNthClass(row)) return;
    const int s = stage();
    if (page == cpDraw && col == 6)
        ClassBuf.DrawMethod[s] = uint8_t(item);
    else if (page == cpDraw && col == 8)
        ClassBuf.VacantPlacing = int16_t(item);
    else if (page == cpResults && col == 3)
        ClassBuf.ScoringMode[s] = uint8_t(item - 1);
    else if (page == cpResults && col == 10)
        ClassBuf.TeamMode[s] = uint8_t(item - 1);
    else
        return;
    writeClass();
}

// Stores the bare name of the chosen template file, without folder or extension, in the report
// field of the column. A column without a report, a cancelled dialog, a name that is too long or
// an unreadable class gives false and writes nothing.
bool ChooseClassReport(int col, int row)
{
    if (reportField(col) == nullptr) return false;
    QString fileName;
    if (!ExecuteFileDialog(LangText("Vyber sestavu", "Select report"), fileName,
            QStringLiteral("TRKN reports (*.qer)|*.QER"), false, GetReportsFolder()))
        return false;
    QString name;
    // The class is read only now, after the dialog has closed and the name has passed, so the
    // buffer is fresh when the field is set and written.
    if (!ReportTemplateName(fileName, name) || !readNthClass(row)) return false;
    *reportField(col) = name;
    writeClass();
    return true;
}
