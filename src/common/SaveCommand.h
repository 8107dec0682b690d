#pragma once
// The main window's File Save, for the windows that offer it too (Ctrl+S in a grid, a save
// button of a window). The main window installs it while it lives.

#include <functional>

using TSaveEventCommand = std::function<void()>;
// An empty command removes it.
void SetSaveEventCommand(TSaveEventCommand command);
// False when none is installed.
bool RunSaveEventCommand();
