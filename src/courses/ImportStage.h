#pragma once
// Two maintenance operations on the course-setting records of the open event (controls,
// courses, classes, team variants, leg climb, line objects and their points): bringing the
// course setting of one stage of another event file into the current stage, and compressing
// the record files of those seven kinds.
//
// The import unpacks the other event into a private temporary folder, so nothing is ever
// written beside that event (which may be open in another instance); the folder is gone
// afterwards. It changes the open event in place: an input or output error ends it where it
// stands, with the error shown, and what was written stays written.
//
// The compression writes each of the seven files anew without its deleted records, every
// record's id becoming its new position, and renumbers every reference to a changed id: the
// lines of courses, line points and runs, the courses of classes (relay legs included), the
// classes of team variants, runs and teams (in both store modes). A reference to a deleted
// record becomes 0, never another record. Each file is replaced whole (written beside it and
// renamed over it); the event file itself is written only when the event is saved.

#include "data/Def_Zav.h"

#include <QtCore/QString>

// One row of the dialog's table of parts.
struct TImportStagePart
{
    bool Import = false;
    bool Erase = false; // the target stage's records of the part go first
    bool Overwrite = false; // a record of the same key in the target stage is replaced
};

struct TImportStageChoice
{
    QString FileName; // the other event's file
    int StageFrom = 1;
    TImportStagePart Controls;
    TImportStagePart Classes; // Overwrite is not used: existing classes are always kept
    TImportStagePart Courses;
    TImportStagePart Climb;
    TImportStagePart Lines;
    TImportStagePart Variants;
    // A control of several stages found in the target stage is replaced by the imported one.
    bool NewControl = false;
};

// Imports stage choice.StageFrom of the other event into the current stage. False when the
// stage is not valid or the file could not be unpacked or read (the user has been told).
bool ImportStage(const TImportStageChoice &choice);

// Deletes the records of the kind (rkControl .. rkLinePoint) that belong to the stage; a
// control is unshared from the stage first, a class of further stages only leaves the stage
// (its course there cleared), and the points of the stage go with its first line deleted.
void EraseStageRecords(TRecordKind kind, int stage);

// Rewrites the seven course-setting files without deleted records and renumbers the references
// (see above), then rebuilds the indexes and tells the user. False when a file could not be
// written (the user has been told).
bool CompressData();
// The menu command: asks whether to compress, then compresses. True when it compressed.
bool ConfirmAndCompressData();

// For the dialog: whether the event holds a run record.
bool EventHasRuns();
// Whether a chosen file may be imported: never the open event itself (a warning says so), and
// only a file whose header CheckEventFile accepts. The version of the open event's data is
// left as it was.
bool AcceptImportFile(const QString &fileName);
