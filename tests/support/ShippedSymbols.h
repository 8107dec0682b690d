#pragma once
// The description symbols and their English names from the share folder this build ships, open
// for a whole test class; the program folder is given back when the class ends.

#include "common/SubLan.h"
#include "courses/SymbolFiles.h"
#include "platform/Folders.h"

class ShippedSymbols
{
public:
    // True when the symbol files opened.
    bool open()
    {
        LanguageIndex = 2;
        FSavedProgramFolder = ProgramFolder;
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        SymbolNameFile = QStringLiteral("SYM_NAME.ENG");
        ResetSymbolFiles();
        OpenSymbolFiles();
        return SymbolFilesOpen;
    }
    void close()
    {
        ResetSymbolFiles();
        ProgramFolder = FSavedProgramFolder;
    }

private:
    QString FSavedProgramFolder;
};
