#pragma once
// Report templates: the user's layout of the lines of class and relay lists, a small tagged text
// file (".QER") named per class and kind of list. The file is scanned for tags rather than
// parsed as strict XML, so files that other tools wrote loosely still read; what is missing
// keeps its default, and a field whose column is not a number stops the list with a message.
//
// A template name from the class record is only ever a bare file name: one that names a folder
// is not looked up, and the default template is used.

#include "data/RecordFields.h"
#include "reports/ReportSink.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// Columns count from 1; 0 prints nothing. Per-stage columns are indexed by stage or leg 1..10.
using TTemplateColumns = TPerStage<int32_t>;

// Line breaks lie in columns 1..255; a template with any other break is refused.
inline constexpr int MaxTemplateLineBreak = 255;

struct TReportTemplate
{
    int32_t Width = 100;
    QString Header;
    QString LineTemplate;
    QStringList LineBreaks;
    int32_t CompId = 0;
    int32_t CompName = 0;
    int32_t CompNatCode = 0;
    int32_t CompLicence = 0;
    int32_t CompWRE = 0;
    int32_t CompUser = 0;
    int32_t CompRankPoints = 0;
    int32_t CompRankPlace = 0;
    int32_t ClubShort = 0;
    int32_t ClubName = 0;
    int32_t ClubCountry = 0;
    TTemplateColumns RunClass;
    TTemplateColumns RunCourse;
    TTemplateColumns RunECard;
    TTemplateColumns RunStartTime;
    TTemplateColumns RunStartNo;
    TTemplateColumns RunResult;
    TTemplateColumns RunPoints;
    TTemplateColumns RunResultTotal;
    int32_t Order = 0;
    TTemplateColumns RunPlace;
    TTemplateColumns RunPlaceTotal;
    int32_t RunLoss = 0;
    int32_t NewRankPoints = 0;
    int32_t Punches = 0;
    int32_t TeamId = 0;
    int32_t TeamName = 0;
    int32_t TeamClubShort = 0;
    int32_t TeamStartNo = 0;
    TTemplateColumns TeamMemberName;
};
extern TReportTemplate ReportTemplate;

// The template's file for a template name: the name + ".QER" in the reports folder, else in the
// program's Templates/Formats, else DEFAULT.QER there; empty when none exists.
QString ReportTemplateFile(const QString &name);

// Reads the template the class in ClassBuf names for the kind (0 class start list, 1 class
// results, 2 relay start list, 3 relay and team lists; variant 0 stage, 1 total for kinds 0
// and 1) into ReportTemplate. False, after telling the user which template and field, when a
// field's column is missing or not a number or a line break lies outside 1..255: the list
// being built ends there.
bool LoadReportTemplate(int kind, int variant);
// Reads a template file; `name` is what the message names.
bool ReadReportTemplateFile(const QString &fileName, const QString &name);

// The current person (PersonBuf) and club (ClubBuf) over the line at their columns; with
// `fromTemplate` the line is first the template's width of blanks under its line template.
void FillTemplatePersonFields(QString &line, bool fromTemplate);
// The current run (RunBuf) with its person, class and course at the columns of stage or leg s.
void FillTemplateRunFields(QString &line, int s);
// A team line from the template: the current team (TeamBuf) and its club (ClubBuf).
void FillTemplateTeamLine(QString &line);
// Text over the line from a column; the line never grows, and column 0 writes nothing.
void PutTemplateField(QString &line, int column, const QString &text);
// The line written as report lines cut at the template's break columns; the character at a
// break column ends one line and begins the next.
void WriteTemplateLine(TReportLines &lines, const QString &line, int32_t &count);

// Back to a new template (tests).
void ResetReportTemplate();
