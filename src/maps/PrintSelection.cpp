/*
 * Turns the class, course and control records of the current stage into indented text lines for
 * two trees, and the path of a tree node into its print-list entry. Records are read into the
 * shared buffers ClassBuf, CourseBuf and ControlBuf, so a value is good only until the next read
 * of that kind. Order comes from fixed-width text keys, which are built in a pass over the
 * records, sorted as text and cut apart again by position. The code that builds a key and the code
 * that reads it must therefore agree on the widths.
 */
#include "maps/PrintSelection.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "courses/PrintListItem.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"

#include <algorithm>

namespace {

// Padding with spaces makes text order equal number order: " 9" sorts before "10" because a space
// comes before the digits. A value wider than the field is not cut, so it must fit for the key to
// be split correctly.
QString rightAligned(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

QString indented(int depth, const QString &text)
{
    return QString(depth, QLatin1Char(' ')) + text;
}

bool caseInsensitiveLess(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// "<group:3><number:4>" of every control and start of the stage, sorted.
QStringList controlKeys()
{
    QStringList keys;
    for (int32_t id = FirstRecord(rkControl); id > 0; id = NextRecord(rkControl)) {
        if (!ReadRecordById(rkControl, id) || ControlBuf.Stage != CurrentStage) continue;
        if (ControlBuf.Kind != pkControl && ControlBuf.Kind != pkStart) continue;
        keys << rightAligned(ControlBuf.Group, 3) + rightAligned(ControlBuf.Number, 4);
    }
    std::sort(keys.begin(), keys.end(), caseInsensitiveLess);
    return keys;
}

} // namespace

QStringList PrintCourseTreeLines()
{
    QStringList lines;
    const int stage = CurrentStage;
    if (!IsValidStage(stage)) return lines;
    const int classes = RecordCount(rkClass);
    GaugeStart(LangText("Vytvářím seznam...", "Creating list..."),
        RecordCount(rkCourse) + classes + RecordCount(rkControl));
    int step = 0;

    // Classes by course, and within a course by their names aligned right, so that shorter
    // names come first.
    QStringList classKeys;
    for (int32_t id = FirstRecord(rkClass); id > 0; id = NextRecord(rkClass)) {
        GaugeStep(++step);
        if (!ReadRecordById(rkClass, id)) continue;
        const int course = ClassBuf.CombinedLegs[stage] != 0 ? ClassBuf.LegCourse[stage][1]
                                                             : ClassBuf.Course[stage];
        // Course 5 with class "H21" of id 12 gives "  5", "       H21" and " 12". A name longer
        // than ten characters is kept whole, so the id is later taken from the right end of the
        // key and not from a fixed position.
        classKeys << rightAligned(course, 3) + TrimRightSpaces(ClassBuf.Name).rightJustified(10)
                + rightAligned(id, 3);
    }
    std::sort(classKeys.begin(), classKeys.end(), caseInsensitiveLess);

    QList<int32_t> courses;
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse))
        courses << id;
    for (const int32_t courseId : std::as_const(courses)) {
        GaugeStep(++step);
        if (!ReadRecordById(rkCourse, courseId) || CourseBuf.Stage != stage) continue;
        // The copy holds the course's values through the whole class loop, whatever is read into
        // the shared buffer meanwhile.
        const TCourseRecord course = CourseBuf;
        lines << TrimRightSpaces(course.Name);
        const int parts = std::max<int>(1, course.MapParts);
        auto addParts = [&](int depth) {
            for (int n = 1; n <= parts; ++n)
                lines << indented(depth, QLatin1Char('/') + QString::number(n));
        };
        for (const QString &key : std::as_const(classKeys)) {
            if (key.left(3).trimmed().toInt() != courseId) continue;
            if (!ReadRecordById(rkClass, key.right(3).trimmed().toInt())) continue;
            const TClassRecord cls = ClassBuf;
            lines << indented(1, TrimRightSpaces(cls.Name));
            // Team lines need both entries in the class and variants in the course; any other
            // class gets at most the map part lines. A class with combined legs brings its own leg
            // count, which goes before the course's.
            if (cls.EntryCount >= 1 && course.Variants >= 1) {
                const int legs
                    = cls.CombinedLegs[stage] != 0 ? cls.CombinedLegs[stage] : course.Legs;
                for (int team = 1; team <= cls.EntryCount; ++team) {
                    lines << indented(2, QString::number(team));
                    if (parts <= 1) {
                        for (int leg = 1; leg <= legs; ++leg)
                            lines << indented(3, QString::number(leg));
                    } else {
                        // The part lines sit below the team, once for every leg.
                        for (int leg = 1; leg <= legs; ++leg)
                            addParts(4);
                    }
                }
            } else if (parts > 1) {
                addParts(2);
            }
        }
    }
    GaugeStop();
    return lines;
}

QStringList PrintControlTreeLines()
{
    QStringList lines;
    QString previous;
    bool first = true;
    for (const QString &key : controlKeys()) {
        // The key " 12  34" splits into group "12" and number "34". As the keys are sorted, a
        // group's line is needed only where the group text changes.
        const QString group = key.left(3).trimmed();
        if (first || group != previous) lines << group;
        first = false;
        previous = group;
        lines << indented(1, key.mid(3).trimmed());
    }
    return lines;
}

bool PrintControlsInOneGroup()
{
    const QStringList keys = controlKeys();
    // In sorted keys an equal first and last group means that every key between has it too.
    // Without controls the answer is false.
    return !keys.isEmpty() && keys.first().left(3) == keys.last().left(3);
}

QString PrintEntryOfPath(const QString &path, bool controlsTree)
{
    // With no separator the index is -1, so mid(separator + 1) takes the whole path: "2" becomes
    // group 2, while "2\31" becomes control 31.
    const qsizetype separator = path.indexOf(QLatin1Char('\\'));
    PrintListItem item;
    if (controlsTree) {
        item.Kind = separator < 0 ? PrintListItem::Group : PrintListItem::Control;
        item.Number = path.mid(separator + 1).trimmed().toInt();
        return item.Format();
    }
    if (separator >= 0) return path.mid(separator + 1);
    // A course that no longer exists reads as an empty buffer: no legs.
    SeekCourse(path);
    item.Kind = PrintListItem::Course;
    item.Name = path;
    item.Relay = CourseBuf.Legs >= 2;
    return item.Format();
}
