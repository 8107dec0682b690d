#pragma once
// Everything start-up reads or sets, back to what a new process has, so that a test can run
// start-up again.

#include "app/MyApp.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "courses/SymbolFiles.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "finish/ECardRecord.h"
#include "finish/ElPunObj.h"

inline void ResetProgramState()
{
    ResetStartup();
    ResetStartupSettings();
    ResetProgramOptions();
    ResetLangTable();
    ResetRecordStore();
    ResetEventFiles();
    ResetCardLogSettings();
    ResetStationReaderSettings();
    ResetSymbolFiles();
}
