#pragma once
// The menus of the main window as data: every item's name, its menu, its caption in the
// current language and whether it starts hidden, in menu order; the hints of the tool buttons;
// and which items the event and mode enable. The window builds itself from these, so the
// captions and the rules can be checked without a display.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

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
    bool PictureLoaded = false; // the map window shows a template
    bool MapWindow = false; // there is a map window to show the template
};

// The items the rules govern, with whether they are enabled.
QHash<QString, bool> MenuEnablingRules(const TMenuState &state);
// Whether the command behind an item works in this build; the others stay disabled whatever
// the rules say. Menus that hold items are not commands.
bool MenuCommandBuilt(const QString &name);

struct TMenuShortcut
{
    const char *Name;
    const char *Keys; // as QKeySequence reads it, "Shift+F2"
};
// The keys of the items. F8 is "Zoom out" alone: the refresh of the network buffers would claim
// it too, and a key that two items claim fires neither.
QList<TMenuShortcut> MenuShortcuts();

// ---- The zoom items of the View menu and the recent events of the File menu

// The zoom items, from the smallest zoom.
QStringList ZoomMenuItems();
// The item to check for a zoom `factor`: "Entire1" when it is the zoom of the whole sheet
// (`fitZoom`, to three decimals; 0 when unknown), the item of a zoom the menu lists, else "Other1".
QString ZoomMenuItem(double factor, double fitZoom);
// The zoom of a zoom item; 0 for any other name.
double ZoomMenuFactor(const QString &item);
// The captions of the recent-event items in order: "&" + number + " " + path, the open event
// and empty entries left out.
QStringList RecentFileCaptions(const QStringList &files, const QString &current);
// The event path of a recent-event item's caption.
QString RecentFileOfCaption(const QString &caption);

// ---- Language-dependent files

// Chooses the symbol-name file (SymbolNameFile of the course setting), loads the language table
// and sets HelpFilePath.
void SetupLanguageFiles();
