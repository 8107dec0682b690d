/*
 * Tests the flag first and looks for the file only without it.
 */
#include "common/Development.h"

#include "platform/FileCase.h"
#include "platform/Folders.h"

bool SelfTestRun = false;

bool DevelopmentMachine()
{
    return SelfTestRun || ExistsNoCase(ProgramFolder + QStringLiteral("/trkn.dpr"));
}
