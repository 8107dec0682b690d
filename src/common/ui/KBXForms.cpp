/*
 * Gives dialogs their common steps for start, show, hide and close, and keeps geometry and grid
 * widths in the per-user store. DesignText first registers texts in one table shared by all
 * windows; FormCreate then translates the finished controls and restores the geometry. Showing
 * limits what Enter may press and loads the grid widths, hiding saves them, and done saves the
 * geometry before the window goes away. The free functions do the actual work, so they also serve
 * windows of other classes. The last two convert between font settings and QFont.
 */
#include "common/ui/KBXForms.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "platform/UserRegistry.h"

#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace {

// Czech design text to English text. The table is created on first use, so DesignText may run at
// any moment, even while static objects are being set up. Entries are added or replaced but not
// removed.
QHash<QString, QString> &designEnglish()
{
    static QHash<QString, QString> texts;
    return texts;
}

// A designed text is the key of the table; an empty one is no text at all.
QString translated(const QString &text)
{
    // The key is trimmed exactly as DesignText trims it, so spaces around a caption do not spoil
    // the match. For a text that was not registered, LangText gets an empty English text.
    return text.isEmpty() ? text : LangText(text, designEnglish().value(text.trimmed()));
}

// The button must sit directly in a button box. A custom button there has the kind NoButton, whose
// caption is empty, so it counts as an ordinary button and goes through the translation.
bool isStandardButton(QAbstractButton *button)
{
    const auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
    return box != nullptr && !StandardButtonCaption(box->standardButton(button)).isEmpty();
}

// The first matching type decides; check boxes and radio buttons arrive as QAbstractButton. Line
// edits and memos match none, so their content is left alone.
void translateWidget(QWidget *w)
{
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        // Standard buttons already carry their caption in the current language.
        if (!isStandardButton(button)) button->setText(translated(button->text()));
        button->setToolTip(translated(button->toolTip()));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(translated(label->text()));
        label->setToolTip(translated(label->toolTip()));
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        group->setTitle(translated(group->title()));
        group->setToolTip(translated(group->toolTip()));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, translated(combo->itemText(i)));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, translated(tabs->tabText(i)));
            tabs->setTabToolTip(i, translated(tabs->tabToolTip(i)));
        }
    }
}

QString gridKey(const QString &key)
{
    return GridsRegistryKey + key + QLatin1Char('\\');
}

QString widthName(int col)
{
    return QStringLiteral("width") + QString::number(col);
}

// Any overlap with a screen's usable area is enough. With one area of 1920 x 1040 at 0,0, a window
// 360 wide at left 1900 passes, while one at left 2000 does not.
bool onSomeScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Without screens there is nothing to measure against.
    if (screens.isEmpty()) return true;
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().intersects(rect)) return true;
    }
    return false;
}

// The OK (accept or Yes) button of a button box.
bool isAcceptingBoxButton(QPushButton *button)
{
    const auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
    if (box == nullptr) return false;
    const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
    return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole;
}

// Enter in an edit may press only the window's accepting button: the one the window made its
// default, or the OK of a button box. Every other button of the window stops being a default
// candidate, so that the dialog, once shown, cannot take the first one it finds (a Find, a file
// browser, a draw) as the button for Enter.
void limitEnterToAcceptingButtons(QWidget &form)
{
    const QList<QPushButton *> buttons = form.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        // findChildren also returns buttons of dialogs owned by this form; their window differs,
        // so they keep their setting.
        if (button->window() != &form || button->isDefault() || isAcceptingBoxButton(button))
            continue;
        button->setAutoDefault(false);
    }
}

// TColumnWidthGrid is not a QObject, so dynamic_cast has to cross from the object to that
// interface. Grids with the same class name share one key: on a save the one visited last leaves
// its widths there. A mode other than load or save changes nothing.
void walkGrids(QObject *component, int mode)
{
    for (QObject *child : component->children()) {
        walkGrids(child, mode);
        auto *grid = dynamic_cast<TColumnWidthGrid *>(child);
        if (grid == nullptr || grid->GridClassName().isEmpty()) continue;
        if (mode == GridColumnsLoad)
            LoadGridColumns(*grid, grid->GridClassName());
        else if (mode == GridColumnsSave)
            SaveGridColumns(*grid, grid->GridClassName());
    }
}

} // namespace

// The language is applied on each call, so captions must be set again after it changes. The empty
// result for other kinds tells TranslateForm to keep the button's own caption.
QString StandardButtonCaption(QDialogButtonBox::StandardButton kind)
{
    switch (kind) {
    case QDialogButtonBox::Ok:
        return LangText("OK", "OK");
    case QDialogButtonBox::Cancel:
        return LangText("Storno", "Cancel");
    case QDialogButtonBox::Help:
        return LangText("Nápověda", "Help");
    case QDialogButtonBox::Close:
        return LangText("Zavřít", "Close");
    case QDialogButtonBox::Yes:
        return LangText("Ano", "Yes");
    case QDialogButtonBox::No:
        return LangText("Ne", "No");
    case QDialogButtonBox::Abort:
        return LangText("Přerušit", "Abort");
    case QDialogButtonBox::Retry:
        return LangText("Opakovat", "Retry");
    case QDialogButtonBox::Ignore:
        return LangText("Ignorovat", "Ignore");
    case QDialogButtonBox::YesToAll:
        return LangText("Ano všem", "Yes to all");
    case QDialogButtonBox::NoToAll:
        return LangText("Ne všem", "No to all");
    default:
        return QString();
    }
}

// Returns the Czech text, not a translation. The control carries it until TranslateForm replaces
// it, and keeps it when TranslateTexts is not set.
QString DesignText(const char *czech, const char *english)
{
    const QString text = QString::fromUtf8(czech);
    designEnglish().insert(text.trimmed(), QString::fromUtf8(english));
    return text;
}

TKBXForm::TKBXForm(QWidget *parent) : QDialog(parent) { }

// The object name is the storage key and must be set before this call; without it the position is
// not loaded. The stored size is applied after the font and texts are in place.
void TKBXForm::FormCreate()
{
    TranslateForm();
    if (RememberPosition && !objectName().isEmpty()) LoadFormPosition(objectName(), *this);
}

void TKBXForm::FormShow()
{
    LoadSaveGridColumns(this, GridColumnsLoad);
}

void TKBXForm::SaveGridsOnHide()
{
    LoadSaveGridColumns(this, GridColumnsSave);
}

void TKBXForm::FormClose()
{
    if (RememberPosition && !objectName().isEmpty()) SaveFormPosition(objectName(), *this);
}

QDialogButtonBox *TKBXForm::CreateOptionButtons(const std::function<void()> &onOk)
{
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("btHelp"));
    buttons->button(QDialogButtonBox::Help)->setText(LangText("Nápověda", "Help"));
    // The callback is copied into the connection, so the caller's object may go away, but it must
    // not be empty. accept runs only after onOk returns; if onOk throws, the window stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, onOk] {
        onOk();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // HelpContext is read when Help is pressed, so it may be set after the buttons are created.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    return buttons;
}

bool TKBXForm::FormHelp(int command, int data, bool &callHelp)
{
    Q_UNUSED(command);
    // The pages are opened here; there is no other help system to hand the request on to.
    callHelp = false;
    if (data == 0) return false;
    ShowHelpTopic(HelpFilePath, 0, data);
    return true;
}

// The leading :: is required: inside the class the plain name finds this method, which takes no
// arguments.
void TKBXForm::TranslateForm()
{
    ::TranslateForm(*this, TranslateTexts);
}

void TranslateForm(QWidget &form, bool translateTexts)
{
    // Child controls inherit this font unless they have set one of their own.
    form.setFont(FontFromSettings(ScreenFont, QApplication::font()));

    const QList<QDialogButtonBox *> boxes = form.findChildren<QDialogButtonBox *>();
    for (QDialogButtonBox *box : boxes) {
        for (QAbstractButton *button : box->buttons()) {
            const QString caption = StandardButtonCaption(box->standardButton(button));
            if (!caption.isEmpty()) button->setText(caption);
        }
    }

    if (!translateTexts) return;
    // findChildren does not return the form itself, so its title needs its own step. Lookup goes
    // by the text a control holds now, so the controls must still carry their Czech design texts
    // here.
    form.setWindowTitle(translated(form.windowTitle()));
    const QList<QWidget *> widgets = form.findChildren<QWidget *>();
    for (QWidget *w : widgets)
        translateWidget(w);
}

void TKBXForm::showEvent(QShowEvent *event)
{
    // Before the dialog chooses its default button, which follows this event.
    limitEnterToAcceptingButtons(*this);
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading then would replace widths the user has dragged since the last save.
    if (!event->spontaneous()) FormShow();
}

void TKBXForm::hideEvent(QHideEvent *event)
{
    // QDialog::done hides the window too, so widths are saved after OK and Cancel alike.
    if (!event->spontaneous()) SaveGridsOnHide();
    QDialog::hideEvent(event);
}

int TKBXForm::exec()
{
    // This must precede the show, since changing the flags of a visible window hides it.
    BringToFront(this);
    return QDialog::exec();
}

// accept, reject and the frame's close button all end here, so a cancelled window keeps its new
// place as well. A plain hide() does not pass through here and saves only the grid widths.
void TKBXForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TKBXForm::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed even when HelpContext is 0 and no page opens. F1 with a modifier goes on to
    // QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        bool callHelp = true;
        FormHelp(0, HelpContext, callHelp);
        event->accept();
        return;
    }
    // A button with the focus that is no default candidate passes Enter on; it still presses
    // that button, not the window's default one.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    if (enter && focused != nullptr && focused->window() == this && focused->isEnabled()
        && focused->isVisible()) {
        // Returning after the click matters: QDialog::keyPressEvent would press the default button
        // as well.
        focused->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoadSaveGridColumns(QObject *component, int mode)
{
    if (component != nullptr) walkGrids(component, mode);
}

// Three columns give width0, width1 and width2. Entries of higher columns from an earlier save are
// not deleted. If the key cannot be opened, the widths are silently not kept.
void SaveGridColumns(const TColumnWidthGrid &grid, const QString &key)
{
    TUserRegistry registry;
    if (!registry.OpenKey(gridKey(key), true)) return;
    for (int col = 0; col < grid.GridColCount(); ++col)
        registry.WriteInteger(widthName(col), grid.GridColWidth(col));
}

void LoadGridColumns(TColumnWidthGrid &grid, const QString &key)
{
    TUserRegistry registry;
    if (!registry.OpenKey(gridKey(key), false)) return;
    for (int col = 0; col < grid.GridColCount(); ++col) {
        const std::optional<int> width = registry.ReadInteger(widthName(col));
        // Zero is a valid stored width; a missing or negative one leaves the column as it is.
        if (width && *width >= 0) grid.SetGridColWidth(col, *width);
    }
}

// x and y include the window frame while width and height do not. move and resize follow the same
// convention, so the four values restore the same place.
void SaveFormPosition(const QString &key, const QWidget &form)
{
    TUserRegistry registry;
    if (!registry.OpenKey(WindowsRegistryKey + key + QLatin1Char('\\'), true)) return;
    registry.WriteInteger(QStringLiteral("left"), form.x());
    registry.WriteInteger(QStringLiteral("top"), form.y());
    registry.WriteInteger(QStringLiteral("width"), form.width());
    registry.WriteInteger(QStringLiteral("height"), form.height());
}

void LoadFormPosition(const QString &key, QWidget &form)
{
    TUserRegistry registry;
    if (!registry.OpenKey(WindowsRegistryKey + key + QLatin1Char('\\'), false)) return;
    const int width = registry.ReadInteger(QStringLiteral("width")).value_or(form.width());
    const int height = registry.ReadInteger(QStringLiteral("height")).value_or(form.height());
    // Size comes before place because the screen test below needs the size the form really took,
    // which its limits may have changed. If only width 500 is stored for a 360 x 200 form, it
    // becomes 500 x 200. A zero or negative value in either direction drops both. The size stays
    // applied even when the place is refused.
    if (width > 0 && height > 0) form.resize(width, height);
    const int left = registry.ReadInteger(QStringLiteral("left")).value_or(form.x());
    const int top = registry.ReadInteger(QStringLiteral("top")).value_or(form.y());
    if (onSomeScreen(QRect(left, top, form.width(), form.height()))) form.move(left, top);
}

QFont FontFromSettings(const TFontSettings &font, const QFont &base)
{
    // Settings nobody has changed name the default window font of Windows: here that is
    // the desktop's own.
    if (font == TFontSettings()) return base;
    QFont result(base);
    if (!font.Name.isEmpty() && QFontDatabase::hasFamily(font.Name)) result.setFamily(font.Name);
    // Height -11 gives 11 pixels and 10 gives 10 points; 0 keeps the size of the base font.
    if (font.Height < 0)
        result.setPixelSize(-font.Height);
    else if (font.Height > 0)
        result.setPointSize(font.Height);
    // Each style is set either way, so a bold base turns regular when the settings do not ask for
    // bold.
    result.setBold((font.Style & fsBold) != 0);
    result.setItalic((font.Style & fsItalic) != 0);
    result.setUnderline((font.Style & fsUnderline) != 0);
    result.setStrikeOut((font.Style & fsStrikeOut) != 0);
    return result;
}

TFontSettings FontSettingsOfFont(const QFont &font, const TFontSettings &base)
{
    TFontSettings result = base;
    result.Name = font.family();
    // QFont reports a pixel size of -1 when its size was given in points, so this test tells the
    // two units apart. 11 pixels become -11, the value FontFromSettings turns back into 11 pixels;
    // 9.75 points are rounded to 10.
    if (font.pixelSize() > 0)
        result.Height = -font.pixelSize();
    else
        result.Height = qRound(font.pointSizeF());
    // The style bits are built anew from the font, so none of those in base survive.
    result.Style = uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
        | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    return result;
}
