#pragma once
// The menus of the main window as data: every item's name, its menu, its caption in the
// current language and whether it starts hidden, in menu order; the hints of the tool buttons;
// and which items the event and mode enable. The window builds itself from these, so the
// captions and the rules can be checked without a display.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

struct TMenuCaption
{
    const char *Name;
    const char *Parent; // "" for a menu of the menu bar
    QString Caption;
    bool Hidden;
};

// In menu order; a parent always comes before its items.
QList<TMenuCaption> MainMenuCaptions();

struct TToolHint
{
    const char *Name;
    QString Hint;
};
QList<TToolHint> ToolButtonHints();

// What the enabling depends on.
struct TMenuState
{
    bool NetworkMode = false;
    bool UseDBTables = true;
    bool Relay = false; // the current stage holds relays
    int Stages = 1;
};

// The items the rules govern, with whether they are enabled.
QHash<QString, bool> MenuEnablingRules(const TMenuState &state);
// Whether the command behind an item works in this build; the others stay disabled whatever
// the rules say. Menus that hold items are not commands.
bool MenuCommandBuilt(const QString &name);

// ---- Language-dependent files

// Chooses the symbol-name file (SymbolNameFile of the course setting), loads the language table
// and sets HelpFilePath.
void SetupLanguageFiles();
