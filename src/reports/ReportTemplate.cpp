/*
 * Turns a tagged layout file into the shared ReportTemplate and lays the current records out by
 * it. LoadReportTemplate takes a name from ClassBuf, finds a file for it and reads the columns;
 * the Fill functions then write values from the record buffers over a line of fixed length, and
 * WriteTemplateLine cuts that line and passes it to the report sink. The class must therefore be
 * in ClassBuf before loading, and the person, club, run or team in its buffer before filling.
 * Where columns overlap, the field written later covers the earlier one.
 */
#include "reports/ReportTemplate.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

TReportTemplate ReportTemplate;

namespace {

const QString Extension = QStringLiteral(".QER");
// A template wider than this is taken as this wide: the width comes from a file.
constexpr int MaxTemplateWidth = 4096;

// Pairs a tag with the member that receives its column, so one loop can read these fields. A new
// row is enough to have a field read; printing it takes a PutTemplateField call of its own.
struct SingleField
{
    const char *Tag;
    int32_t TReportTemplate::*Column;
};

// In the order they are read.
const SingleField SingleFields[] = {
    {"order", &TReportTemplate::Order},
    {"RunLoss", &TReportTemplate::RunLoss},
    {"NewRankPoints", &TReportTemplate::NewRankPoints},
    {"CompId", &TReportTemplate::CompId},
    {"CompName", &TReportTemplate::CompName},
    {"CompNatCode", &TReportTemplate::CompNatCode},
    {"CompLicence", &TReportTemplate::CompLicence},
    {"CompWRE", &TReportTemplate::CompWRE},
    {"CompUser", &TReportTemplate::CompUser},
    {"CompRankPoints", &TReportTemplate::CompRankPoints},
    {"CompRankPlace", &TReportTemplate::CompRankPlace},
    {"TeamId", &TReportTemplate::TeamId},
    {"TeamName", &TReportTemplate::TeamName},
    {"TeamClubShort", &TReportTemplate::TeamClubShort},
    {"TeamStartNo", &TReportTemplate::TeamStartNo},
    {"ClubShort", &TReportTemplate::ClubShort},
    {"ClubName", &TReportTemplate::ClubName},
    {"ClubCountry", &TReportTemplate::ClubCountry},
};

// The same pairing for fields with a column for each stage or leg; the member pointer leads to the
// whole set of columns.
struct StageField
{
    const char *Tag;
    TTemplateColumns TReportTemplate::*Columns;
};

const StageField StageFields[] = {
    {"TeamMemberName", &TReportTemplate::TeamMemberName},
    {"RunClass", &TReportTemplate::RunClass},
    {"RunCourse", &TReportTemplate::RunCourse},
    {"RunECard", &TReportTemplate::RunECard},
    {"RunStartTime", &TReportTemplate::RunStartTime},
    {"RunStartNo", &TReportTemplate::RunStartNo},
    {"RunResult", &TReportTemplate::RunResult},
    {"RunPoints", &TReportTemplate::RunPoints},
    {"RunResultTotal", &TReportTemplate::RunResultTotal},
    {"RunPlace", &TReportTemplate::RunPlace},
    {"RunPlaceTotal", &TReportTemplate::RunPlaceTotal},
};

// A bare file name: nothing that could lead into another folder.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// An empty answer stands for a missing folder as well as a missing file, which lets
// ReportTemplateFile try one place after another.
QString existingFile(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty()) return QString();
    const QString path = ResolveNoCase(folder + QLatin1Char('/') + fileName);
    return QFile::exists(path) ? path : QString();
}

QString formatsFolder()
{
    return ResolveNoCase(ProgramFolder + QStringLiteral("/Templates/Formats"), true);
}

// The column of a field element; false when col is missing or not a number.
bool readColumn(const QString &content, int32_t &column)
{
    // The attribute has to be written exactly as col=" with a double quote; with a blank before
    // the equals sign it counts as missing.
    if (!content.contains(QStringLiteral("col=\""))) return false;
    bool ok = false;
    column = GetXmlAttrInt(content, QStringLiteral("col"), &ok);
    // The second test refuses an attribute that is there but blank, whatever the number conversion
    // made of it.
    return ok && !GetXmlAttr(content, QStringLiteral("col")).trimmed().isEmpty();
}

void tellBadColumn(const QString &name, const QString &field)
{
    WriteLog(QStringLiteral("Report template %1: field %2 has no valid col").arg(name, field), 1);
    MyMessageDlg(QString(),
        FormatS(LangText("Šablona sestavy %s: pole %s nemá platný sloupec (col).",
                    "Report template %s: the field %s has no valid column (col)."),
            {name, field}),
        mtError, mbOK, 0);
}

// A line break is a column of the line: 1..255, as far as a template line reaches.
bool lineBreakInRange(const QString &text)
{
    // The value is rounded before the range is tested, so 255.4 becomes 255 and passes while 0.4
    // becomes 0 and is refused.
    const double column = std::nearbyint(StrToReal(text));
    return column >= 1 && column <= MaxTemplateLineBreak;
}

void tellBadLineBreak(const QString &name, const QString &text)
{
    WriteLog(QStringLiteral("Report template %1: line break %2 out of range").arg(name, text), 1);
    MyMessageDlg(QString(),
        FormatS(LangText("Šablona sestavy %s: zalomení řádku %s neleží v rozsahu 1..255.",
                    "Report template %s: the line break %s lies outside 1..255."),
            {name, text}),
        mtError, mbOK, 0);
}

// The variant matters for kinds 0 and 1 alone, and any kind other than 0, 1 and 2 takes the relay
// results name.
QString templateName(int kind, int variant)
{
    switch (kind) {
    case 0:
        return variant == 0 ? ClassBuf.StartListReport : ClassBuf.StartListTotalReport;
    case 1:
        return variant == 0 ? ClassBuf.ResultsReport : ClassBuf.ResultsTotalReport;
    case 2:
        return ClassBuf.StartListRelayReport;
    default:
        return ClassBuf.ResultsRelayReport;
    }
}

// Zero becomes blanks of the full width, so it still covers what the line template has at that
// place. With width 4, 12 gives two blanks and "12"; a number wider than the width is not cut.
QString blankZero(int value, int width)
{
    return value == 0 ? Spaces(width) : QString::number(value).rightJustified(width);
}

// A place of 32000 prints as three blanks; 7 is padded to three characters, and 1234 keeps its
// four digits.
QString placeText(int32_t place)
{
    return place == 32000 ? Spaces(3) : QString::number(place).rightJustified(3);
}

// Indexes the columns without a check of its own; FillTemplateRunFields tests s before the first
// call.
void putStage(QString &line, const TTemplateColumns &columns, int s, const QString &text)
{
    PutTemplateField(line, columns[s], text);
}

QString templateBlankLine()
{
    // This length is final, as later fields never extend the line: text that reaches past the
    // width is lost. A negative width gives an empty line and 10000 is held to 4096.
    QString line(qBound(0, ReportTemplate.Width, MaxTemplateWidth), QLatin1Char(' '));
    OverwriteAt(line, ReportTemplate.LineTemplate, 1);
    return line;
}

} // namespace

void ResetReportTemplate()
{
    ReportTemplate = TReportTemplate();
}

QString ReportTemplateFile(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (plainFileName(trimmed)) {
        // The reports folder is searched first, so a user's file wins over a shipped one of the
        // same name. An empty or refused name skips both lookups and goes straight to DEFAULT.
        const QString own = existingFile(GetReportsFolder(), trimmed + Extension);
        if (!own.isEmpty()) return own;
        const QString shipped = existingFile(formatsFolder(), trimmed + Extension);
        if (!shipped.isEmpty()) return shipped;
    }
    return existingFile(formatsFolder(), QStringLiteral("DEFAULT") + Extension);
}

bool ReadReportTemplateFile(const QString &fileName, const QString &name)
{
    // Starts from defaults so that no column or line break of the previously read template
    // survives into this one.
    ResetReportTemplate();
    TReportTemplate &t = ReportTemplate;
    QFile file(fileName);
    // An unreadable file is not an error: the defaults stay, with all columns 0, and the list goes
    // on without a message.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return true;
    QString xml = FromAnsi(file.readAll());
    // Line ends are taken out before the scan, so an element may run over several lines of the
    // file. A line template wrapped in the file is joined without a blank between its parts.
    xml.remove(QLatin1Char('\r'));
    xml.remove(QLatin1Char('\n'));

    QString root;
    if (GetXmlElement(xml, QStringLiteral("trknreport"), root) == 0) return true;
    t.Width = GetXmlAttrInt(root, QStringLiteral("width"));
    QString header;
    QString text;
    if (GetXmlElement(xml, QStringLiteral("header"), header) != 0
        && GetXmlElement(header, QStringLiteral("text"), text) != 0)
        t.Header = text.left(255);
    QString body;
    // Without a body the reading ends here with success: width and header are kept, but field
    // elements elsewhere in the file are not read.
    if (GetXmlElement(xml, QStringLiteral("body"), body) == 0) return true;
    QString breaks;
    if (GetXmlElement(body, QStringLiteral("lineBreaks"), breaks) != 0) {
        QString lineBreak;
        // The call answers where to go on searching, and 0 when no further element is found; that
        // is why the loop has no step of its own.
        for (int from = 1;
             (from = GetXmlElementFrom(breaks, QStringLiteral("lineBreak"), lineBreak, from))
             != 0;) {
            if (!lineBreakInRange(lineBreak.trimmed())) {
                tellBadLineBreak(name, lineBreak.trimmed().left(40));
                // Drops the width, header and breaks read so far, so a refused break leaves the
                // defaults in ReportTemplate.
                ResetReportTemplate();
                return false;
            }
            t.LineBreaks.append(lineBreak.trimmed());
        }
    }
    QString lineTemplate;
    if (GetXmlElement(body, QStringLiteral("template"), lineTemplate) != 0)
        t.LineTemplate = lineTemplate.left(255);

    QString content;
    // Fields are looked for in the whole text, not just in the body. An absent one keeps column 0
    // and prints nothing, while one that is present must have a valid column.
    for (const SingleField &field : SingleFields) {
        const QString tag = QString::fromLatin1(field.Tag);
        if (GetXmlElement(xml, tag, content) == 0) continue;
        if (!readColumn(content, t.*field.Column)) {
            tellBadColumn(name, tag);
            return false;
        }
    }
    for (const StageField &field : StageFields) {
        const QString tag = QString::fromLatin1(field.Tag);
        // The same tag may occur many times, once for each stage or leg, so the search goes on
        // until none is left.
        for (int from = 1; (from = GetXmlElementFrom(xml, tag, content, from)) != 0;) {
            int32_t column = 0;
            if (!readColumn(content, column)) {
                tellBadColumn(name, tag);
                return false;
            }
            const int stage = GetXmlAttrInt(content, QStringLiteral("stage"));
            int n = stage;
            // The leg counts only when the stage is not positive; with stage="2" and leg="3" the
            // column goes to 2.
            if (stage <= 0 && content.contains(QStringLiteral("leg=\"")))
                n = GetXmlAttrInt(content, QStringLiteral("leg"));
            TTemplateColumns &columns = t.*field.Columns;
            // A number of 0 sets the column for every stage, so order in the file matters: a
            // general column 20 followed by stage 2 at column 40 gives 40 for stage 2 and 20 for
            // the others. The other way round, the general one overwrites stage 2.
            if (n == 0) {
                for (int s = 1; s <= MaxStages; ++s)
                    columns[s] = column;
            } else if (IsValidStage(n)) {
                columns[n] = column;
            }
            // Numbers beyond the ten stages or legs are left out: there is no column for them.
        }
    }
    if (GetXmlElement(xml, QStringLiteral("Punches"), content) != 0
        && !readColumn(content, t.Punches)) {
        tellBadColumn(name, QStringLiteral("Punches"));
        return false;
    }
    return true;
}

bool LoadReportTemplate(int kind, int variant)
{
    const QString name = templateName(kind, variant).trimmed();
    const QString fileName = ReportTemplateFile(name);
    // Messages name the file that was really read, which is DEFAULT.QER when the class's own
    // template was not found. The wanted name is used only when there is no file at all.
    return ReadReportTemplateFile(fileName, fileName.isEmpty() ? name : StripPath(fileName));
}

void PutTemplateField(QString &line, int column, const QString &text)
{
    // Columns come from a file and may be negative; those print nothing, just as 0 does.
    if (column >= 1) OverwriteAt(line, text, column);
}

void FillTemplatePersonFields(QString &line, bool fromTemplate)
{
    const TReportTemplate &t = ReportTemplate;
    // Without this step the person's fields are laid over whatever the line already holds, so
    // fields put there earlier stay wherever no column covers them.
    if (fromTemplate) line = templateBlankLine();
    PutTemplateField(line, t.CompName, PersonBuf.Name);
    PutTemplateField(line, t.CompId, QString::number(PersonBuf.Header.Id).rightJustified(5));
    PutTemplateField(line, t.CompRankPlace, blankZero(PersonBuf.Ranking, 4));
    // Rounding comes before the test for zero, so 0.3 points print as blanks and not as 0.
    PutTemplateField(line, t.CompRankPoints, blankZero(int(Round(PersonBuf.RankPoints)), 5));
    PutTemplateField(line, t.ClubName, ClubBuf.Name);
    PutTemplateField(line, t.ClubShort, ClubBuf.ShortName);
    PutTemplateField(line, t.ClubCountry, ClubBuf.Country);
    PutTemplateField(line, t.CompNatCode, PersonBuf.NatCode.left(EventSettingsBuf.NatCodeLength));
    PutTemplateField(line, t.CompLicence, LicNumberToLetter(PersonBuf.Lic));
    PutTemplateField(line, t.CompWRE, PersonBuf.IOF);
    PutTemplateField(line, t.CompUser, PersonBuf.user1);
}

void FillTemplateRunFields(QString &line, int s)
{
    // Guards the column lookups below: for a number that is no valid stage the line stays as it
    // was.
    if (!IsValidStage(s)) return;
    const TReportTemplate &t = ReportTemplate;
    // The stage or leg picks the column but loads no record. For a line with several legs, the
    // caller must put each leg's person and run into the buffers before the call for that leg.
    putStage(line, t.TeamMemberName, s, PersonBuf.Name);
    putStage(line, t.RunClass, s, ClassBuf.Name);
    putStage(line, t.RunCourse, s, CourseBuf.Name);
    putStage(line, t.RunECard, s, blankZero(RunBuf.ChipNo, 7));
    putStage(line, t.RunStartNo, s, StartNoText());
    putStage(line, t.RunStartTime, s, PackedTimeToStr(RunBuf.StartTime));
    // The last argument separates the two results: false gives that of the stage, true further
    // down gives the total.
    putStage(line, t.RunResult, s, ResultStatusText(RunBuf, ClassBuf, s, false));
    putStage(line, t.RunPoints, s, RealToStrF(4, 0, RunBuf.Points));
    putStage(line, t.RunResultTotal, s, ResultStatusText(RunBuf, ClassBuf, s, true));
    putStage(line, t.RunPlace, s, placeText(RunBuf.Place));
    putStage(line, t.RunPlaceTotal, s, placeText(RunBuf.TotalPlace));
}

void FillTemplateTeamLine(QString &line)
{
    const TReportTemplate &t = ReportTemplate;
    line = templateBlankLine();
    PutTemplateField(line, t.TeamId, QString::number(TeamBuf.Header.Id).rightJustified(4));
    PutTemplateField(line, t.TeamName, TeamBuf.TeamName);
    PutTemplateField(line, t.TeamClubShort, ClubBuf.ShortName);
    // Shares its column with FillTemplatePersonFields, which also prints from ClubBuf; ClubBuf
    // must hold the team's club at this point.
    PutTemplateField(line, t.ClubName, ClubBuf.Name);
    PutTemplateField(line, t.TeamStartNo, blankZero(TeamBuf.TeamNo, 5));
}

// With breaks 40 and 80, a line of 100 characters becomes three report lines: columns 1 to 40, 40
// to 80 and 80 to 100. Without breaks the line is written whole.
void WriteTemplateLine(TReportLines &lines, const QString &line, int32_t &count)
{
    QString rest = line;
    int previous = 0;
    for (int i = 0; i < ReportTemplate.LineBreaks.size(); ++i) {
        // The reader holds breaks to 1..255; a template set up otherwise is held there too.
        const int at
            = qBound(1, StrToIntRound(ReportTemplate.LineBreaks.at(i)), int(MaxTemplateLineBreak));
        // Later pieces are one longer than the distance between breaks because they repeat the
        // character at the previous one: 80 - 40 + 1 = 41. A break smaller than the one before
        // makes this negative, and the piece is then written as an empty line.
        const int length = i == 0 ? at : at - previous + 1;
        const QString piece = rest.left(std::max(0, length));
        // The mode given here has no effect, since the sink sends the line wherever the open
        // report goes.
        WriteReportLine(lines, piece, count, rmScreen);
        // Steps back by one so the last character of this piece opens the next. An empty piece has
        // no such character, and the rest stays as it is.
        if (!piece.isEmpty()) rest = rest.mid(piece.size() - 1);
        previous = at;
    }
    WriteReportLine(lines, rest, count, rmScreen);
}
