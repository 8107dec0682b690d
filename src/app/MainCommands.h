#pragma once
// The work behind the main window's commands that needs no window: marking rented e-cards,
// clearing start times for a relay mass start, the stage input, the print-window check, the
// swap of the event file with its backup and the rebuild of the course-setting indexes.

#include <QtCore/QString>

// Every run whose e-card the rental-card list holds gets the rented flag and is written back,
// also when it had the flag already. The number of runs marked.
int MarkRentedCards();
// Every run of every stage starts at 00:00 with the hundredths it had.
void SetRelayStartsToZero();
// The stage a typed text names (1..10); 0 for any other text.
int StageOfInput(const QString &text);
// Whether the event's print window has been set: all four values 0 means it has not.
bool PrintWindowIsSet();
// Controls, courses and classes get their index files built anew, the same ones as before.
void RebuildCourseSettingIndexes();
// The buffers of the seven shared tables are read again from the database, in the order CLUB,
// PERSON, RUN, SPLIT, PUNCH, FINISH, TEAM.
void RefreshAllTables();
