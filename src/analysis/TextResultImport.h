#pragma once
// Results of a race run with another timing system, imported for the analysis from text: printed
// result lists read by fixed columns (the layout in "import-txt.ini") and the semicolon files of
// the SWE split-time layout. Each import reads its whole file first (a file that cannot be read
// writes nothing), then adds competitors with their current-stage runs, split records and, for
// the fixed columns, punches and clubs inside one table batch, and ranks the split places.
//
// A run takes its person id as card number, under the use after the highest one a run of the
// stage holds; its punches go under that use, so the animation finds them by the run's card. A
// runner whose card has all ten uses taken is left out, and the user is told its line.

#include "data/Times.h"

#include <QtCore/QString>

// Where the columns and lines of a fixed-column list lie; columns count from 1.
struct TImportTextLayout
{
    int NameBegin = 0;
    int Result = 0;
    int SplitStart = 0;
    int SplitWidth = 0;
    int SplitNext = 0;
    int RowComp = 0; // lines per competitor
    int RowSplits = 0; // lines from a competitor's first line to its split line
    int NextClass = 3; // lines from a class title to the class's first competitor
    int FormatResults = 0; // 0 minutes.seconds, 1 hours.minutes.seconds
    int FormatSplitTimes = 0;
    friend bool operator==(const TImportTextLayout &, const TImportTextLayout &) = default;
};

// The known list layouts, in the order the dialog offers them.
enum TImportTextPreset {
    itSelfDefined = 0,
    itN3Sport = 1,
    itORingen1999 = 2,
    itORingen2000 = 3,
    itOE2000 = 4,
};

// Fills the layout values of a known list; self defined (and any other item) changes nothing.
void ApplyImportTextPreset(int preset, TImportTextLayout &layout);

// "import-txt.ini" in the settings folder, section ImportTXT.
QString ImportTextIniFileName();
void LoadImportTextSettings(QString &fileName, TImportTextLayout &layout);
// False when the file could not be written.
bool SaveImportTextSettings(const QString &fileName, const TImportTextLayout &layout);

// A time text of a list: everything from the first "-" on is dropped; format 0 reads
// minutes.seconds, format 1 hours.minutes.seconds (a text with exactly one "." is
// minutes.seconds there too). 0 stands for no time: 32000.
TMinSec ParseImportTime(const QString &text, int format);

// The fixed-column import of the file into the current stage, starting in the class. False,
// with the user told and nothing written, when the file cannot be read or the layout has no
// lines per competitor.
bool ImportTextResults(const QString &fileName, int32_t classId, const TImportTextLayout &layout);

// The SWE import of the file into the current stage; false as ImportTextResults, and when a
// runner's line gives more splits than a course holds (70 controls and the finish), which
// refuses the file naming the line.
bool ImportSWEFile(const QString &fileName);
// The file menu's command: the open dialog, then ImportSWEFile.
void ImportSWESplitTimes();
