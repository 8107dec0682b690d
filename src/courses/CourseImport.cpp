#include "courses/CourseImport.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ValueRange.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Times.h"
#include "data/WorkCourse.h"
#include "platform/CodePage.h"
#include "platform/WholeFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The finish stands at position 71 at the latest, so a course holds at most 70 controls.
constexpr int LastCoursePosition = CoursePositions - 1;
constexpr int MaxImportedControls = CoursePositions - 2;
// The start and finish points an IOF XML file can name.
constexpr int MaxXmlEndPoints = 10;
constexpr int MaxXmlCourses = 99;

int16_t toInt16(int64_t value)
{
    return int16_t(std::clamp<int64_t>(
        value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool isControlNumber(int n)
{
    return PointKindOfNumber(n) == pkControl;
}

bool isStartNumber(int n)
{
    return n >= 1 && n <= 10;
}

bool isFinishNumber(int n)
{
    return n >= 21 && n <= 30;
}

void showReadError()
{
    MyMessageDlg(QString(), LangText("Chyba při čtení XML souboru", "Error reading XML file"),
        mtError, mbOK, 0);
}

void showNotImported(const QString &code)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Kontrola \"%s\" nebyla importována",
                    "Control point \"%s\" has not been imported"),
            {code}),
        mtError, mbOK, 0);
}

// One box for every course left out, grouped by the code that kept it out.
void showCoursesNotImported(const QMap<QString, QStringList> &namesByCode)
{
    QStringList lines;
    for (auto it = namesByCode.cbegin(); it != namesByCode.cend(); ++it)
        lines << it.value().join(QStringLiteral(", ")) + QStringLiteral(": ") + it.key();
    MyMessageDlg(QString(),
        LangText("Tratě s neplatným kódem kontroly nebyly importovány",
            "Courses with an invalid control code have not been imported")
            + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
        mtError, mbOK, 0);
}

QString importTitle()
{
    return LangText("Import tratí", "Import of courses");
}

// A point the courses use, added where the stage lacks it: the last digit of the number gives
// the column and the tens give the row of a grid 10 mm apart.
void ensureImportedPoint(int n)
{
    if (SeekControl(CurrentStage, n)) return;
    AddControl(n, PointKindOfNumber(n), QString(), (n % 10) * 10 + 50, (n / 10) * 10 + 20);
}

// A single course built position by position: its start and finish are its common points,
// as the course editor leaves them.
void setCourseEnds(TCourseRecord &course)
{
    course.CommonPoint = {};
    course.CommonPoint[0] = 1;
    course.CommonPoint[size_t(course.LastPosition) + 1] = 1;
}

// The course in CourseBuf becomes the course of that name in the current stage: the existing
// one keeps its id and settings and takes the imported points, or a new one is appended.
void storeImportedCourse(const QString &name)
{
    const TCourseRecord imported = CourseBuf;
    const int32_t id = FindCourse(CurrentStage, name);
    if (id > 0 && GetRecordById(rkCourse, id)) {
        CourseBuf.Legs = 1;
        CourseBuf.Branches = 1;
        CourseBuf.Code = imported.Code;
        CourseBuf.Route = imported.Route;
        CourseBuf.LabelOffsetX = imported.LabelOffsetX;
        CourseBuf.LabelOffsetY = imported.LabelOffsetY;
        CourseBuf.CommonPoint = imported.CommonPoint;
        CourseBuf.Length = imported.Length;
        CourseBuf.Climb = imported.Climb;
        CourseBuf.Controls = imported.Controls;
        CourseBuf.LastPosition = imported.LastPosition;
        // The control numbers belong to the positions, which have all changed.
        NumberCourseControls(CourseBuf);
        GotoRecord(rkCourse, id);
        WriteRecord(rkCourse);
    } else {
        CourseBuf = imported;
        CourseBuf.Name = name;
        CourseBuf.ShownOnMap = 0;
        NumberCourseControls(CourseBuf);
        AppendCurrentRecord(rkCourse);
    }
    DataChanged = true;
}

// ---- TRKN TXT

// The text between the keyword's first occurrence and the next ";"; false without either.
bool txtField(const QString &line, const QString &keyword, QString &value)
{
    const qsizetype at = line.indexOf(keyword);
    if (at < 0) return false;
    const qsizetype begin = at + keyword.size();
    const qsizetype end = line.indexOf(QLatin1Char(';'), begin);
    if (end < 0) return false;
    value = line.mid(begin, end - begin);
    return true;
}

// The entries of a "Routes:" or "Positions:" value that hold exactly `numbers` numbers.
QList<QStringList> txtEntries(const QString &value, int numbers)
{
    QList<QStringList> entries;
    for (const QString &entry : value.split(QLatin1Char('/'))) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() == numbers) entries.append(parts);
    }
    return entries;
}

// The points a "Codes:" value may hold: starts, map exchanges, finishes, controls, first aid.
bool isTxtCourseCode(int c)
{
    return (c >= 1 && c <= 599) || (c >= 751 && c <= 800);
}

double txtLength(const QString &value)
{
    return StrToReal(QString(value).replace(QLatin1Char(','), QLatin1Char('.')));
}

// Reads one line into CourseBuf; false when it describes no course.
bool parseTxtCourse(const QString &line, QString &name)
{
    InitCourseBuffer();
    TCourseRecord &course = CourseBuf;

    QString value;
    if (!txtField(line, QStringLiteral("Name:"), value)) return false;
    name.clear();
    for (const QChar c : value) {
        if (c != QLatin1Char('/') && c != QLatin1Char('\\')) name += c;
    }
    name = name.trimmed().left(10);
    if (name.isEmpty()) return false;

    if (txtField(line, QStringLiteral("Length:"), value)) course.Length = txtLength(value);
    if (txtField(line, QStringLiteral("Climb:"), value))
        course.Climb = toInt16(StrToIntRound(value));

    if (!txtField(line, QStringLiteral("Codes:"), value)) return false;
    int s = 0;
    int controls = 0;
    for (const QString &item : value.split(QLatin1Char(','))) {
        const int c = StrToIntRound(item);
        if (!isTxtCourseCode(c)) continue;
        if (s == 0) {
            if (isStartNumber(c)) {
                course.Code[0][1] = uint16_t(c);
                ensureImportedPoint(c);
            }
            s = 1;
        }
        if (isStartNumber(c)) continue;
        // Only a finish may take the last position of the record.
        if (s > MaxImportedControls && !(s == LastCoursePosition && isFinishNumber(c))) continue;
        course.Code[size_t(s)][1] = uint16_t(c);
        ++s;
        if (isControlNumber(c)) ++controls;
        ensureImportedPoint(c);
    }
    if (s == 0) {
        s = 2; // start 1 and finish 21 as the buffer came
    } else if (!isFinishNumber(course.Code[size_t(s) - 1][1])) {
        course.Code[size_t(s)][1] = 21;
        ++s;
    }
    course.Controls = int16_t(controls);
    course.LastPosition = int16_t(s - 2);
    setCourseEnds(course);

    if (txtField(line, QStringLiteral("Routes:"), value)) {
        for (const QStringList &entry : txtEntries(value, 2)) {
            const int p = StrToIntRound(entry[0]);
            if (p < 0 || p > LastCoursePosition) continue;
            course.Route[size_t(p)][1] = uint16_t(toInt16(Round(StrToReal(entry[1]))));
        }
    }
    if (txtField(line, QStringLiteral("Positions:"), value)) {
        for (const QStringList &entry : txtEntries(value, 3)) {
            const int p = StrToIntRound(entry[0]);
            if (p < 0 || p > LastCoursePosition) continue;
            course.LabelOffsetX[size_t(p)][1] = toInt16(Round(StrToReal(entry[1]) * 10));
            course.LabelOffsetY[size_t(p)][1] = toInt16(Round(StrToReal(entry[2]) * 10));
        }
    }
    return true;
}

// ---- IOF XML, read

// The trimmed text of the first element of that name, entities resolved; empty without one.
QString xmlValue(const QString &xml, const QString &tag)
{
    QString content;
    GetXmlElement(xml, tag, content);
    return XmlUnescape(content.trimmed()).trimmed();
}

// Calls `visit` with the content of each element of that name in turn, until it answers false.
template<class Visit> void eachXmlElement(const QString &xml, const QString &tag, Visit visit)
{
    int from = 1;
    QString content;
    for (;;) {
        const int next = GetXmlElementFrom(xml, tag, content, from);
        if (next <= from) return;
        from = next;
        if (!visit(content)) return;
    }
}

struct TXmlCourseImport
{
    QStringList StartCodes; // entry i - 1 is start i
    QStringList FinishCodes; // entry i - 1 is finish 20 + i
    double MinX = 10000;
    double MaxX = -10000;
    double MinY = 10000;
    double MaxY = -10000;
    double OffsetX = 0;
    double OffsetY = 0;

    void ExtendPointBounds(double x, double y)
    {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }

    static void mapPosition(const QString &element, double &x, double &y)
    {
        QString position;
        GetXmlElement(element, QStringLiteral("MapPosition"), position);
        x = GetXmlAttrReal(position, QStringLiteral("x"));
        y = GetXmlAttrReal(position, QStringLiteral("y"));
    }

    // The element as the user finds it in the file: its name, its code and its map position.
    static QString describePoint(const QString &tag, const QString &code, const QString &element)
    {
        QString position;
        GetXmlElement(element, QStringLiteral("MapPosition"), position);
        const QString named = code.isEmpty() ? QString() : QLatin1Char(' ') + code;
        return QStringLiteral("<%1>%2: <MapPosition %3/>").arg(tag, named, position.trimmed());
    }

    // Bounds widens the bounding box, Check finds the first point whose place on the sheet
    // no record can hold, Add adds the points.
    enum TPointPass { Bounds, Check, Add };

    // What Check found, named as the file has it; empty when every place fits.
    QString OutOfRange;

    void visitPoint(TPointPass pass, const QString &tag, const QString &code,
        const QString &element, int number, TPointKind kind)
    {
        double x = 0;
        double y = 0;
        mapPosition(element, x, y);
        switch (pass) {
        case Bounds:
            ExtendPointBounds(x, y);
            break;
        case Check:
            if (OutOfRange.isEmpty() && !(FitsReal48(x + OffsetX) && FitsReal48(y + OffsetY)))
                OutOfRange = describePoint(tag, code, element);
            break;
        case Add:
            AddControl(number, kind, QString(), x + OffsetX, y + OffsetY);
            break;
        }
    }

    void readEndPoints(const QString &points, TPointPass pass, bool finish)
    {
        QStringList &codes = finish ? FinishCodes : StartCodes;
        codes.clear();
        const QString tag = finish ? QStringLiteral("FinishPoint") : QStringLiteral("StartPoint");
        const QString codeTag = tag + QStringLiteral("Code");
        eachXmlElement(points, tag, [&](const QString &element) {
            codes.append(xmlValue(element, codeTag).left(10));
            const int n = int(codes.size()) + (finish ? 20 : 0);
            visitPoint(pass, tag, codes.last(), element, n, finish ? pkFinish : pkStart);
            return codes.size() < MaxXmlEndPoints;
        });
    }

    void ReadXmlCoursePoints(const QString &points, TPointPass pass)
    {
        readEndPoints(points, pass, false);
        readEndPoints(points, pass, true);
        const QString tag = QStringLiteral("Control");
        eachXmlElement(points, tag, [&](const QString &element) {
            const QString code = xmlValue(element, QStringLiteral("ControlCode"));
            const int c = code.toInt();
            // A code no control can have is refused, and the point left off the map.
            if (isControlNumber(c))
                visitPoint(pass, tag, code, element, c, pkControl);
            else if (pass == Add)
                showNotImported(code);
            return true;
        });
    }

    static int endPointNumber(const QStringList &codes, const QString &code)
    {
        const qsizetype at = codes.indexOf(code.left(10));
        return at < 0 ? 1 : int(at) + 1;
    }

    // The course in the element into CourseBuf; false when it has no name or when one of its
    // controls has a code no control can have: `refused` is then set and `code` holds it.
    bool parseCourse(const QString &element, QString &name, bool &refused, QString &code)
    {
        InitCourseBuffer();
        name = xmlValue(element, QStringLiteral("CourseName")).left(10);
        QString variation;
        GetXmlElement(element, QStringLiteral("CourseVariation"), variation);
        CourseBuf.Code[0][1] = uint16_t(
            endPointNumber(StartCodes, xmlValue(variation, QStringLiteral("StartPointCode"))));
        int j = 0;
        refused = false;
        eachXmlElement(variation, QStringLiteral("CourseControl"), [&](const QString &control) {
            code = xmlValue(control, QStringLiteral("ControlCode"));
            const int c = code.toInt();
            if (!isControlNumber(c)) {
                refused = true;
                return false;
            }
            if (j < MaxImportedControls) CourseBuf.Code[size_t(++j)][1] = uint16_t(c);
            return true;
        });
        if (refused) return false;
        CourseBuf.Code[size_t(j) + 1][1] = uint16_t(20
            + endPointNumber(FinishCodes, xmlValue(variation, QStringLiteral("FinishPointCode"))));
        CourseBuf.Controls = int16_t(j);
        CourseBuf.LastPosition = int16_t(j);
        setCourseEnds(CourseBuf);
        return !name.isEmpty();
    }
};

// Comments may hold tags; they are no part of the data. The text between them is copied once,
// so a file of many comments reads in one pass.
QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1String("<!--")); at >= 0;
         at = text.indexOf(QLatin1String("<!--"), from)) {
        out += QStringView(text).mid(from, at - from);
        const qsizetype end = text.indexOf(QLatin1String("-->"), at + 4);
        if (end < 0) return out;
        from = end + 3;
    }
    out += QStringView(text).mid(from);
    return out;
}

// Every element the reader looks up is closed, in order: a cut-off or damaged file is refused
// before anything of it is used. Other tags are passed over, as older versions wrote names with
// "<" as they stood.
bool xmlElementsClosed(const QString &text)
{
    static const QStringList read {QStringLiteral("CourseData"), QStringLiteral("Map"),
        QStringLiteral("Scale"), QStringLiteral("MapPosition"), QStringLiteral("StartPoint"),
        QStringLiteral("StartPointCode"), QStringLiteral("FinishPoint"),
        QStringLiteral("FinishPointCode"), QStringLiteral("Control"), QStringLiteral("ControlCode"),
        QStringLiteral("Course"), QStringLiteral("CourseName"), QStringLiteral("CourseVariation"),
        QStringLiteral("CourseControl")};
    QStringList open;
    qsizetype at = text.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        QChar quote;
        qsizetype end = -1;
        qsizetype next = -1;
        for (qsizetype i = at + 1; i < text.size() && end < 0 && next < 0; ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                end = i;
            } else if (c == QLatin1Char('<')) {
                next = i; // the first "<" was text
            }
        }
        if (next >= 0) {
            at = next;
            continue;
        }
        if (end < 0) return false;
        const QString tag = text.mid(at + 1, end - at - 1);
        at = text.indexOf(QLatin1Char('<'), end);
        if (tag.endsWith(QLatin1Char('/'))) continue;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        qsizetype nameEnd = closing ? 1 : 0;
        while (nameEnd < tag.size() && !tag.at(nameEnd).isSpace())
            ++nameEnd;
        const QString name = tag.mid(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
        if (!read.contains(name)) continue;
        if (!closing)
            open.append(name);
        else if (open.isEmpty() || open.takeLast() != name)
            return false;
    }
    return open.isEmpty();
}

// ---- IOF XML, written

QString xmlEscape(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    // Control characters other than the tab cannot stand in an XML 1.0 document at all.
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) clean += c;
    }
    return clean.toHtmlEscaped();
}

QString mm(double value)
{
    return QString::number(value, 'f', 2);
}

QString mapPositionLine(const QString &indent, double x, double y)
{
    return indent + QStringLiteral("<MapPosition x=\"%1\" y=\"%2\"/>").arg(mm(x), mm(y));
}

void writeXmlMap(QStringList &lines)
{
    const int stage = CurrentStage;
    lines
        << QStringLiteral("<Map>")
        << QStringLiteral("  <Scale>%1</Scale>").arg(Round(EventSettingsBuf.MapScale[stage] * 1000))
        << mapPositionLine(QStringLiteral("  "), EventSettingsBuf.MapCornerX[stage],
               EventSettingsBuf.MapCornerY[stage])
        << QStringLiteral("</Map>");
}

void writeXmlPoint(QStringList &lines, const TControlRecord &point)
{
    QString tag;
    QString code;
    switch (point.Kind) {
    case pkStart:
        tag = QStringLiteral("StartPoint");
        code = QStringLiteral("S%1").arg(point.Number);
        break;
    case pkFinish:
        tag = QStringLiteral("FinishPoint");
        code = QStringLiteral("F%1").arg(int(point.Number) - 20);
        break;
    default:
        tag = QStringLiteral("Control");
        code = QString::number(point.Number);
        break;
    }
    lines << QStringLiteral("<%1>").arg(tag)
          << QStringLiteral("  <%1Code>%2</%1Code>").arg(tag, code)
          << mapPositionLine(QStringLiteral("  "), point.X, point.Y)
          << QStringLiteral("</%1>").arg(tag);
}

// The course as WorkCourse holds it, with the record for its name, id, length and climb.
void writeXmlCourse(
    QStringList &lines, const TCourseRecord &course, int32_t id, const QStringList &classNames)
{
    lines << QStringLiteral("<Course>")
          << QStringLiteral("  <CourseName>%1</CourseName>").arg(xmlEscape(course.Name))
          << QStringLiteral("  <CourseId>%1</CourseId>").arg(id);
    for (const QString &name : classNames)
        lines << QStringLiteral("  <ClassShortName>%1</ClassShortName>").arg(xmlEscape(name));
    const int controls = std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
    // A variation holds at least one control.
    if (controls > 0) {
        lines << QStringLiteral("  <CourseVariation>")
              << QStringLiteral("    <CourseVariationId>0</CourseVariationId>")
              << QStringLiteral("    <CourseLength>%1</CourseLength>")
                     .arg(Round(course.Length * 1000))
              << QStringLiteral("    <CourseClimb>%1</CourseClimb>").arg(course.Climb)
              << QStringLiteral("    <StartPointCode>S%1</StartPointCode>").arg(course.Code[0][1]);
        for (int i = 1; i <= controls; ++i) {
            lines << QStringLiteral("    <CourseControl>")
                  << QStringLiteral("      <Sequence>%1</Sequence>").arg(i)
                  << QStringLiteral("      <ControlCode>%1</ControlCode>")
                         .arg(WorkCourse.CodesByNumber[size_t(i)])
                  << QStringLiteral("    </CourseControl>");
        }
        const int finish = WorkCourse.CodesByNumber[size_t(controls) + 1];
        const int last = WorkCourse.CodesByNumber[size_t(controls)];
        const int distance = SeekControl(CurrentStage, last) ? ControlBuf.RouteLength : 0;
        lines << QStringLiteral("    <FinishPointCode>F%1</FinishPointCode>").arg(finish - 20)
              << QStringLiteral("    <DistanceToFinish>%1</DistanceToFinish>").arg(distance)
              << QStringLiteral("  </CourseVariation>");
    }
    lines << QStringLiteral("</Course>");
}

// The short names of the classes that run the course in the current stage, by course id.
QHash<int32_t, QStringList> classesByCourse()
{
    QHash<int32_t, QStringList> classes;
    const int stage = CurrentStage;
    const int32_t last = LastRecordNo(rkClass);
    for (int32_t id = 1; id <= last; ++id) {
        if (!ReadRecordById(rkClass, id)) continue;
        if (!IsWordBitSet(ClassBuf.StageSet, stage)) continue;
        if (ClassBuf.Course[stage] > 0) classes[ClassBuf.Course[stage]].append(ClassBuf.Name);
    }
    return classes;
}

void showFileError(const QString &fileName, const QString &reason)
{
    MyMessageDlg(QString(),
        LangText("Chyba souboru", "File error") + QStringLiteral(": ") + fileName
            + QStringLiteral("\n") + reason,
        mtError, mbOK, 0);
}

} // namespace

// ---- Text decoding

QString DecodeXmlBytes(const QByteArray &bytes)
{
    std::optional<QStringConverter::Encoding> encoding
        = QStringConverter::encodingForData(bytes, char16_t('<'));
    QStringDecoder decoder;
    if (encoding) {
        decoder = QStringDecoder(*encoding);
    } else {
        static const QRegularExpression declared(
            QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(256)));
        decoder = match.hasMatch() ? QStringDecoder(match.captured(1).toLatin1().constData())
                                   : QStringDecoder(QStringConverter::Utf8);
    }
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (!decoder.hasError()) return text;
    }
    return FromAnsi(bytes);
}

QString XmlUnescape(const QString &text)
{
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Entity names are short; a lone "&" far from any ";" is text of a loosely formed file.
        // Only that far is looked at, so a text of many lone "&" reads in one pass.
        const qsizetype found = c == QLatin1Char('&')
            ? QStringView(text).mid(i + 1, 12).indexOf(QLatin1Char(';'))
            : -1;
        const qsizetype semi = found < 0 ? -1 : i + 1 + found;
        if (semi < 0) {
            out += c;
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        if (name == QLatin1String("amp")) {
            code = '&';
        } else if (name == QLatin1String("lt")) {
            code = '<';
        } else if (name == QLatin1String("gt")) {
            code = '>';
        } else if (name == QLatin1String("quot")) {
            code = '"';
        } else if (name == QLatin1String("apos")) {
            code = '\'';
        } else if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
            bool ok = false;
            const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            const bool valid
                = ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            if (valid) code = char32_t(value);
        }
        if (code == 0) {
            out += c;
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semi;
    }
    return out;
}

// ---- TRKN TXT

bool ReadCoursesTxt(const QString &fileName, const TCourseMapHooks &hooks)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = SplitTextLines(FromAnsi(file.readAll()));
    file.close();

    // A length no course record can hold refuses the file before its first course is stored.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString value;
        if (txtField(lines[i], QStringLiteral("Length:"), value) && !FitsReal48(txtLength(value))) {
            ShowValueOutOfRange(QFileInfo(fileName).fileName() + QStringLiteral(", ")
                + LangText("řádek", "line") + QLatin1Char(' ') + QString::number(i + 1)
                + QStringLiteral(": Length:") + value);
            return false;
        }
    }
    GaugeStart(importTitle(), int(lines.size()));
    int n = 0;
    for (const QString &line : lines) {
        GaugeStep(++n);
        QString name;
        if (parseTxtCourse(line, name)) storeImportedCourse(name);
    }
    ensureImportedPoint(1);
    ensureImportedPoint(21);
    GaugeStop();
    if (hooks.RefreshCourseList) hooks.RefreshCourseList();
    return true;
}

bool ImportCoursesTxt(const TCourseMapHooks &hooks)
{
    QString fileName;
    const QString filter = LangText("TXT soubory", "Text files") + QStringLiteral("|*.TXT|")
        + LangText("Všechny druhy", "All types") + QStringLiteral("|*.*");
    if (!ExecuteFileDialog(importTitle(), fileName, filter, false, GetDataFolder())) return false;
    return ReadCoursesTxt(fileName, hooks);
}

// ---- IOF XML

namespace {

// The file's line breaks go; inside a tag, where they part a name from its attributes, they
// and tabs become blanks.
QString withoutLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    for (const QChar c : text) {
        const bool lineBreak = c == QLatin1Char('\r') || c == QLatin1Char('\n');
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        if (inTag && (lineBreak || c == QLatin1Char('\t')))
            out += QLatin1Char(' ');
        else if (!lineBreak)
            out += c;
    }
    return out;
}

} // namespace

bool ReadCoursesIofXml(const QString &fileName, const TCourseMapHooks &hooks)
{
    QFile file(fileName);
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }

    GaugeStart(importTitle(), 100);
    QString data;
    if (read) {
        QString text = withoutComments(DecodeXmlBytes(bytes));
        text = withoutLineBreaks(text);
        read = xmlElementsClosed(text)
            && GetXmlElement(text, QStringLiteral("CourseData"), data) > 0;
        if (read) {
            // The points stand before the first course; a course may hold elements of the
            // same names.
            qsizetype courses = data.indexOf(QLatin1String("<Course>"));
            const qsizetype spaced = data.indexOf(QLatin1String("<Course "));
            if (courses < 0 || (spaced >= 0 && spaced < courses)) courses = spaced;
            const QString points = courses < 0 ? data : data.left(courses);

            TXmlCourseImport import;
            import.ReadXmlCoursePoints(points, TXmlCourseImport::Bounds);

            const int stage = CurrentStage;
            QString map;
            GetXmlElement(text, QStringLiteral("Map"), map);
            const QString scaleText = xmlValue(map, QStringLiteral("Scale"));
            const double scale = StrToReal(scaleText);
            // The centre of the imported points goes to the centre of the 600 mm sheet.
            import.OffsetX = 300 - (import.MinX + import.MaxX) / 2;
            import.OffsetY = 300 - (import.MinY + import.MaxY) / 2;
            double x = 0;
            double y = 0;
            TXmlCourseImport::mapPosition(map, x, y);
            const bool hasTemplate = !EventSettingsBuf.MapFileName[stage].isEmpty();
            const double height
                = hasTemplate ? (hooks.TemplateHeight ? hooks.TemplateHeight() : 0.0) : -300.0;
            const double cornerX = x + import.OffsetX;
            const double cornerY = y + import.OffsetY + height;

            // Nothing is written unless every place fits its record.
            import.ReadXmlCoursePoints(points, TXmlCourseImport::Check);
            QString outOfRange = import.OutOfRange;
            if (outOfRange.isEmpty() && !(FitsReal48(cornerX) && FitsReal48(cornerY)))
                outOfRange = TXmlCourseImport::describePoint(QStringLiteral("Map"), QString(), map);
            if (outOfRange.isEmpty() && scale > 0 && !FitsReal48(scale / 1000))
                outOfRange = QStringLiteral("<Scale>%1</Scale>").arg(scaleText);
            if (!outOfRange.isEmpty()) {
                GaugeStop();
                ShowValueOutOfRange(outOfRange);
                return false;
            }

            if (scale > 0) EventSettingsBuf.MapScale[stage] = scale / 1000;
            EventSettingsBuf.MapCornerX[stage] = cornerX;
            EventSettingsBuf.MapCornerY[stage] = cornerY;
            DataChanged = true;

            import.ReadXmlCoursePoints(points, TXmlCourseImport::Add);
            GaugeStep(50);

            // Courses through a code no control can have are left out and named together.
            QMap<QString, QStringList> refusedByCode;
            int count = 0;
            eachXmlElement(data, QStringLiteral("Course"), [&](const QString &element) {
                ++count;
                QString name;
                bool refused = false;
                QString code;
                if (import.parseCourse(element, name, refused, code))
                    storeImportedCourse(name);
                else if (refused)
                    refusedByCode[code].append(QLatin1Char('"') + name + QLatin1Char('"'));
                GaugeStep(50 + count / 2);
                return count < MaxXmlCourses;
            });
            if (!refusedByCode.isEmpty()) showCoursesNotImported(refusedByCode);
        }
    }
    if (!read) showReadError();
    CalculateCourseLengths(0);
    if (hooks.RefreshCourseList) hooks.RefreshCourseList();
    if (hooks.RedrawMap) hooks.RedrawMap();
    GaugeStop();
    return read;
}

bool ImportCoursesIofXml(const TCourseMapHooks &hooks)
{
    QString fileName;
    const QString filter = LangText("XML soubory", "XML files") + QStringLiteral("|*.XML|")
        + LangText("Všechny druhy", "All types") + QStringLiteral("|*.*");
    if (!ExecuteFileDialog(importTitle(), fileName, filter, false, GetDataFolder())) return false;
    return ReadCoursesIofXml(fileName, hooks);
}

QByteArray CoursesIofXmlDocument()
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")
          << QStringLiteral("<CourseData>") << QStringLiteral("<IOFVersion version=\"2.0.3\" />");
    writeXmlMap(lines);

    // The DTD wants the starts, then the controls, then the finishes.
    QList<TControlRecord> points[3];
    const int32_t lastPoint = LastRecordNo(rkControl);
    for (int32_t id = 1; id <= lastPoint; ++id) {
        if (!ReadRecordById(rkControl, id) || ControlBuf.Stage != CurrentStage) continue;
        switch (ControlBuf.Kind) {
        case pkStart:
            points[0].append(ControlBuf);
            break;
        case pkControl:
            points[1].append(ControlBuf);
            break;
        case pkFinish:
            points[2].append(ControlBuf);
            break;
        default:
            break;
        }
    }
    for (const QList<TControlRecord> &kind : points) {
        for (const TControlRecord &point : kind)
            writeXmlPoint(lines, point);
    }

    const QHash<int32_t, QStringList> classes = classesByCourse();
    const int32_t lastCourse = LastRecordNo(rkCourse);
    for (int32_t id = 1; id <= lastCourse; ++id) {
        if (!ReadRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) continue;
        const TCourseRecord course = CourseBuf;
        LoadWorkCourse(course.Legs > 1, true, id, 1, 1, 0, 1, 0);
        writeXmlCourse(lines, course, id, classes.value(id));
    }
    lines << QStringLiteral("</CourseData>") << QString() << QString();
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

bool WriteCoursesIofXml(const QString &fileName)
{
    const QByteArray document = CoursesIofXmlDocument();
    WholeFile file(fileName);
    if (!file.open() || file.write(document) != document.size() || !file.finish()) {
        showFileError(fileName, file.errorString());
        return false;
    }
    return true;
}

bool ExportCoursesIofXml()
{
    if (EventSettingsBuf.TeamStage[CurrentStage] != 0)
        MyMessageDlg(QString(),
            LangText("Export štafet není podporován", "Relay export is not supported"),
            mtInformation, mbOK, 0);
    QString fileName;
    if (!ExecuteFileDialog(LangText("Export tratí", "Courses export"), fileName,
            LangText("XML soubory", "XML files") + QStringLiteral("|*.XML"), true, GetDataFolder()))
        return false;
    // A name ending in a dot asks for the extension the filter offers.
    if (fileName.endsWith(QLatin1Char('.'))) {
        fileName += QStringLiteral("xml");
        if (!CanWriteFile(fileName)) return false;
    }
    return WriteCoursesIofXml(fileName);
}
