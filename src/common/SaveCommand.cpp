#include "common/SaveCommand.h"

namespace {

TSaveEventCommand &saveCommand()
{
    static TSaveEventCommand command;
    return command;
}

} // namespace

void SetSaveEventCommand(TSaveEventCommand command)
{
    saveCommand() = std::move(command);
}

bool RunSaveEventCommand()
{
    // A copy: saving may replace the command (a window closed on the way).
    const TSaveEventCommand command = saveCommand();
    if (!command) return false;
    command();
    return true;
}
