#pragma once
// What the analysis table shows and exports, read from the analysis data set (AnalysisCore.h):
// the text of each kind of row at a control, the colour of a runner's leg, and the exports of
// every class of the stage as CSV files or statistics web pages. The window (ui/AnalTabl.h) and
// the web export of the animation call these; nothing here writes to the event.
//
// Exports load the classes one after another, so the data set holds the last class afterwards.
// Every file is written whole or not at all (QSaveFile); a file that cannot be written stops
// the export with a message naming it, and the files written before stay.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <optional>

// The kinds of row, in the order the table shows them.
enum TAnalysisKind : uint8_t {
    akAccTime, // accumulated time
    akAccMinutes, // accumulated loss in minutes
    akAccPercent, // accumulated loss in per cent
    akLegTime, // leg time
    akLegMinutes, // leg loss in minutes
    akLegPercent, // leg loss in per cent
    akAverage, // average per kilometre of the leg
};
inline constexpr int AnalysisKindCount = 7;

// What the check boxes of the table ask for.
struct TAnalysisView
{
    std::array<bool, AnalysisKindCount> Kinds {}; // by TAnalysisKind
    bool Places = false; // places after the times
    bool Hours = false; // times as clock times

    // The checked kinds in table order; each runner has one row for each.
    QList<TAnalysisKind> Checked() const;
};

// Where a text goes: the grid, a web page or a CSV file differ in the minute losses.
enum TAnalysisTarget : uint8_t { atGrid, atWeb, atCsv };

// The text of kind `kind` for runner r at position k (1..AnalysisControlCount + 1) of the data
// set; `tenths` is the class's time precision in the stage. CSV texts carry their ";" (two
// values with places). A runner's or best time that is missing gives an empty text, and so do
// the losses of a runner without a valid result (a status or no time); a loss below the best
// is written with "-" in place of "+".
QString AnalysisCellText(const TAnalysisView &view, TAnalysisKind kind, int r, int k, bool tenths,
    TAnalysisTarget target);

// The colour (0x00BBGGRR) of a loss of that many per cent on a leg by the analysis options:
// best, good, small mistake, mistake, big mistake; none between good and small mistake.
std::optional<int32_t> AnalysisLegPercentColour(double percent);
// The colour of runner r's leg ending at position k: none when his or the best leg time is
// missing or he has no valid result.
std::optional<int32_t> AnalysisLegColour(int r, int k);

// The five colours of the options (best, good, small mistake, mistake, big mistake) as the
// pages write them: "RRGGBB" in upper-case hexadecimal. Made anew by every web export.
extern std::array<QString, 5> AnalysisHtmlColors;
void MakeAnalysisHtmlColors();

// One CSV file per class of the stage into the folder: per runner his place, name, finish
// time, club short name, club name and country, then per position the checked kinds' values.
// False after a message when a file could not be written.
bool ExportAnalysisCsv(const QString &folder, const TAnalysisView &view);

// index.htm and one page per class of the stage into the folder; with statistics each page
// carries the table of the checked kinds. False after a message when nothing or not everything
// could be written (two classes with one web name write nothing).
bool ExportAnalysisHtml(const QString &folder, const TAnalysisView &view, bool withApplet,
    bool withStatistics, bool withFlags, bool withPhotos);

// Whether each class of the stage has a page file of its own; else the user is told which two
// classes share one.
bool AnalysisWebNamesDistinct();
// Whether the statistics pages are written as PHP pages (the installation asks for them and has
// their template): only a web server with PHP shows those.
bool AnalysisPagesArePhp();

// The pages of the web export of the animation: the kinds the table opens with (accumulated
// and leg times with places) plus the leg losses asked for, with or without hours.
bool ExportAnalysisStatistics(const QString &folder, bool withApplet, bool withStatistics,
    bool hours, bool legMinutes, bool legPercent, bool withFlags, bool withPhotos);

// Whether the marker file of that name ("setApplet.sts", ...) lies in the settings folder.
bool AnalysisMarkerExists(const QString &name);

// Appends the lines of the template text file (windows-1250) to `page`, each "%s" replaced by
// `replacement`. False, with `page` unchanged, when the file cannot be read.
bool CopyTemplateLines(const QString &templateFile, const QString &replacement, QStringList &page);
