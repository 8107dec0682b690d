/*
 * Turns each class into one space-separated text line and writes the lines to a file the user
 * picks. The menu command asks for the name, the writer walks the classes by number, and the line
 * builder combines class fields with figures of the current stage's course. Course data passes
 * through the shared CourseBuf, which SeekCourse fills, so a value must be read or copied after
 * the seek and before anything else loads a course.
 */
#include "entries/ClassExport.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <memory>

namespace {

// The arguments swap places on the way: callers give value, width, decimals, while RealToStrF
// takes width, decimals, value.
QString number(double x, int width, int decimals)
{
    return RealToStrF(width, decimals, x);
}

// The code a course position is punched with: a control's own punching code when it has one.
int punchedCode(int code)
{
    if (code < 31 || code > 599) return code;
    std::unique_ptr<TKontrola> point(TKontrola::FindNumber(code));
    return point ? point->PunchCode() : code;
}

QString courseField(const TKategorie &cls, int stage)
{
    // A class without a course in the stage lists no codes (not those of an empty course).
    if (cls.Rec.Course[stage] <= 0 || !cls.SeekCourse(stage)) return QString();
    // A copy, so the loop does not depend on what the control lookups do with shared buffers.
    const TCourseRecord course = CourseBuf;
    QString field;
    for (size_t position = 0; position < size_t(CoursePositions); ++position) {
        const int code = course.Code[position][1];
        // Judged by the course's own code, not the punched one: control 45 punching 15 is still
        // listed as "15 ", while a plain 15 or an empty position (0) adds nothing.
        const bool control = code >= 31 && code <= 599;
        const int value = punchedCode(code);
        if (value >= 1 && value <= 10)
            field += QString::number(value) + QLatin1Char(' ');
        else if (value >= 21 && value <= 30)
            field += QString::number(value);
        else if (control)
            field += QString::number(value) + QLatin1Char(' ');
    }
    return field;
}

} // namespace

QString ClassExportLine(const TKategorie &cls)
{
    // An invalid current stage falls back to stage 1, as the number indexes the per-stage arrays
    // below.
    const int stage = IsValidStage(CurrentStage) ? CurrentStage : 1;
    const TClassRecord &rec = cls.Rec;
    const bool hasCourse = rec.Course[stage] > 0 && cls.SeekCourse(stage);
    const double length = hasCourse ? CourseBuf.Length : 0;
    const int climb = hasCourse ? CourseBuf.Climb : 0;
    const int controls = hasCourse ? CourseBuf.Controls : 0;
    QStringList fields {PadRight(rec.Name, 10), number(length, 5, 1), number(climb, 4, 0),
        number(controls, 2, 0), number(rec.FirstStart[stage], 3, 0),
        number(rec.StartInterval[stage], 3, 0), number(rec.LastStart[stage], 3, 0),
        number(rec.MapCount[stage], 3, 0)};
    const QString course = courseField(cls, stage);
    // Without codes the line ends after its eight fixed fields, with no separator left hanging.
    if (!course.isEmpty()) fields.append(course);
    return fields.join(QLatin1Char(' '));
}

bool WriteClassesExport(const QString &fileName)
{
    const int count = RecordCount(rkClass);
    GaugeStart(LangText("vytvářím exportní soubor ", "creating the export file"), count);
    QStringList lines;
    for (int n = 1; n <= count; ++n) {
        GaugeStep(n);
        std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(n));
        if (cls) lines << ClassExportLine(*cls);
    }
    bool written = true;
    QString failure;
    try {
        WriteWholeFile(fileName, AnsiLines(lines));
    } catch (const EInOutError &e) {
        // The reason is only kept here, so that the gauge is closed before the message box opens.
        written = false;
        failure = e.Reason;
    }
    GaugeStop();
    if (written) return true;
    MyMessageDlg(QString(),
        FormatS(LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s"),
            {fileName, failure}),
        mtError, mbOK, 0);
    return false;
}

void ExportClassesToText()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Export kategorií", "Export of classes"), fileName,
            LangText("Textový soubor", "Text file") + QStringLiteral("|*.txt"), true,
            GetDataFolder()))
        return;
    // The result can be dropped because a failure has already been reported to the user.
    WriteClassesExport(fileName);
}
