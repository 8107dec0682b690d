#pragma once
// Finish data of the current stage rebuilt from the files written during the race: a card log
// read again from its first line, every card (or every line of one card) going through finish
// processing once more, optionally after the stage's punches, splits and results were cleared;
// and a lane's finish-times file taken into the finish queue.

#include "data/Times.h"

#include <QtCore/QString>

// Asks which cards, the port, whether to clear the stage first and (where it matters) the lane,
// then reads the card log.
void ReadCompetitorsFromLog();
// The work without the questions: `cardNo` 0 reads every card. False when the log is missing
// (told to the user, nothing changed).
bool RereadCardLog(int cardNo, int port, bool deleteFirst, int lane);

// Asks the lane in network mode and loads its finish-times file.
void LoadFinishTimesFile();
// The times of the lane's file into the finish-queue entries (status 0) of the lane in turn,
// appending entries for lines beyond the last. False when the file is missing (told to the
// user).
bool LoadFinishTimes(int lane);
// The time of a finish-times file line: from column 6, minutes.seconds with the tenths after ","
// or "."; 32000 for none or 0. A time outside the range of race times is refused: `valid`
// becomes false and 32000 is given.
TMinSec FinishTimesLineTime(const QString &line, bool *valid = nullptr);
