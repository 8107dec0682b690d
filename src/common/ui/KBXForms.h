#pragma once
// The base form of the program's windows. It gives every window the same behaviour: the
// screen font of the settings, captions of the standard buttons in the current language,
// optionally the translation of its designed texts, a position that survives between runs,
// column widths of its grids that survive between runs, F1 help, and Enter that presses only
// the window's accepting button (the one it made its default, or the OK of a button box) or
// the button that has the focus, never another button of the window.
//
// Positions and widths live in the per-user store (platform/UserRegistry.h) under the
// program's own names: a window under its form name (its objectName, "FInformDlg"), a grid
// under the name of its grid class ("TZavGrid"), shared by every grid of that class.
//
// A descendant builds its controls in its constructor, sets TranslateTexts, RememberPosition
// and HelpContext, and then calls FormCreate().

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <functional>

struct TFontSettings;
class QFont;

// A designed text of a window whose texts are translated: the Czech text is the key that
// TranslateForm looks up in the language table; the English text, which scripts/gen-lang-table
// also puts into the shipped table, is kept for a key the table gives several English texts
// (its cell is then blank, and each designed text shows its own).
QString DesignText(const char *czech, const char *english);

// The caption of a standard button in the current language, for the windows' button boxes and
// the message boxes alike; empty for a kind that has none of its own. The message box's kinds
// share these values.
QString StandardButtonCaption(QDialogButtonBox::StandardButton kind);

// A grid whose column widths the base form keeps; the editable grid is one.
class TColumnWidthGrid
{
public:
    virtual ~TColumnWidthGrid() = default;
    // The key of the stored widths: the program's name of the grid's class. Empty: not kept.
    virtual QString GridClassName() const = 0;
    virtual int GridColCount() const = 0;
    virtual int GridColWidth(int col) const = 0;
    virtual void SetGridColWidth(int col, int width) = 0;
};

class TKBXForm : public QDialog
{
    Q_OBJECT
public:
    explicit TKBXForm(QWidget *parent = nullptr);

    // Set by a descendant before FormCreate().
    bool TranslateTexts = false;
    bool RememberPosition = false;
    // The help topic of F1; 0 for none.
    int HelpContext = 0;

    // Translation, then the stored position when RememberPosition is set.
    void FormCreate();
    // Restores the grid widths; runs on every show.
    void FormShow();
    // Saves the position when RememberPosition is set; runs when the window is closed.
    void FormClose();
    // Opens the topic `data` in the help pages; true when there was one to open.
    bool FormHelp(int command, int data, bool &callHelp);
    // The OK, Cancel and Help buttons of an options window (OK "BitBtn1"): OK runs `onOk` and
    // closes the window accepted, Cancel closes it, Help opens HelpContext.
    QDialogButtonBox *CreateOptionButtons(const std::function<void()> &onOk);
    void TranslateForm();
    // Saves the grid widths; runs on every hide.
    void SaveGridsOnHide();
    // A modal window comes above every window of the program, stay-on-top ones included.
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The translation pass of a window: the screen font and the captions of the standard buttons
// always, its designed texts when `translateTexts` is set. Windows that are no TKBXForm (the
// main window) use it too.
void TranslateForm(QWidget &form, bool translateTexts);

inline constexpr int GridColumnsLoad = 1;
inline constexpr int GridColumnsSave = 2;
// Walks the objects owned by `component`, each one's own children first, and loads or saves
// the widths of every TColumnWidthGrid among them.
void LoadSaveGridColumns(QObject *component, int mode);
void SaveGridColumns(const TColumnWidthGrid &grid, const QString &key);
// Columns without a stored width keep theirs; stored widths beyond the grid's columns are
// ignored.
void LoadGridColumns(TColumnWidthGrid &grid, const QString &key);
void SaveFormPosition(const QString &key, const QWidget &form);
// Sets each of left, top, width and height that is stored. A stored place that no screen
// shows any more is not used, so the window cannot open out of reach.
void LoadFormPosition(const QString &key, QWidget &form);

// The font of a settings font object on top of `base`. The default settings (the Windows
// program's 8-point window font) give `base` itself. A face that is not installed leaves the
// base face. A negative height is the character height in pixels; a positive one is taken as
// points, as the default shows it was meant.
QFont FontFromSettings(const TFontSettings &font, const QFont &base);
// The other way: `font`'s face, size and styles over `base`, whose character set and colour
// stay. A size in pixels becomes a negative height, one in points a positive height.
TFontSettings FontSettingsOfFont(const QFont &font, const TFontSettings &base);
