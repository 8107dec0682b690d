#include "common/ui/MessageBoxes.h"

#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/InformDlg.h"
#include "common/ui/KBXForms.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <tuple>

namespace {

QString titleOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return LangText("Varování", "Warning");
    case mtError:
        return LangText("Chyba", "Error");
    case mtInformation:
        return LangText("Informace", "Information");
    case mtConfirmation:
        return LangText("Potvrzení", "Confirm");
    case mtCustom:
        break;
    }
    return Product::Title;
}

// The platform's captions are English whatever the program's language: the box takes the
// captions of the windows' buttons.
QAbstractButton *addStandardButton(QMessageBox &box, QMessageBox::StandardButton kind)
{
    QAbstractButton *button = box.addButton(kind);
    const QString caption = StandardButtonCaption(QDialogButtonBox::StandardButton(int(kind)));
    if (button != nullptr && !caption.isEmpty()) button->setText(caption);
    return button;
}

// Alt with a letter answers the box: each button takes the first letter of its caption that
// no button before it has taken ("&No", "N&o to all").
void giveMnemonics(const QList<QAbstractButton *> &buttons)
{
    QSet<QChar> taken;
    for (QAbstractButton *button : buttons) {
        QString text = button->text();
        const qsizetype marked = text.indexOf(QLatin1Char('&'));
        if (marked >= 0 && marked + 1 < text.size()) {
            taken.insert(text.at(marked + 1).toLower());
            continue;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar letter = text.at(i).toLower();
            if (!letter.isLetter() || taken.contains(letter)) continue;
            taken.insert(letter);
            button->setText(text.insert(i, QLatin1Char('&')));
            break;
        }
    }
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Holds back keys typed before a question showed: the box takes no key until it has been shown
// for a moment (events already waiting go by), and then answers only to Enter, Escape, Alt with
// a button's letter or a click; a plain letter never answers it, so a name typed on in the grid
// cannot answer a question that pops up mid-word. Tab and the arrows still move between buttons
// until the user is seen typing on. What was typed on into a field or grid is not lost: once
// the question is answered it goes to the field that has the keys then.
class TTypedAheadGuard : public QObject
{
public:
    explicit TTypedAheadGuard(QMessageBox *box) : QObject(box), FBox(box)
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus != nullptr && typedInto(focus)) FWindow = focus->window();
        qApp->installEventFilter(this);
    }
    ~TTypedAheadGuard() override
    {
        qApp->removeEventFilter(this);
        if (FWindow.isNull() || FKeys.isEmpty()) return;
        // After the code that asked has gone on, the field of the window the user typed into
        // that has the keys then takes them.
        QTimer::singleShot(0, qApp, [window = FWindow, keys = FKeys] {
            for (const TKey &key : keys) {
                QWidget *focus = window.isNull() ? nullptr : window->focusWidget();
                if (focus == nullptr) return;
                QKeyEvent event(key.Type, key.Key, key.Modifiers, key.Text, key.AutoRepeat);
                QApplication::sendEvent(focus, &event);
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FBox && event->type() == QEvent::Show && !FOpening) {
            FOpening = true;
            QTimer::singleShot(SettleMs, this, [this] { FOpen = true; });
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease
            && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr || (widget != FBox && !FBox->isAncestorOf(widget))) return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!FOpen) {
            // Taken as the box's own key, so no shortcut of its buttons answers it either.
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            else
                hold(key);
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride || (key->modifiers() & Qt::AltModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!FKeys.isEmpty()) break;
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;
        default:
            break;
        }
        hold(key);
        return true;
    }

private:
    struct TKey
    {
        QEvent::Type Type;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool AutoRepeat;
    };

    static bool typedInto(const QWidget *widget)
    {
        return qobject_cast<const QLineEdit *>(widget) != nullptr
            || qobject_cast<const QAbstractItemView *>(widget) != nullptr
            || qobject_cast<const QAbstractSpinBox *>(widget) != nullptr
            || qobject_cast<const QPlainTextEdit *>(widget) != nullptr
            || qobject_cast<const QTextEdit *>(widget) != nullptr
            || qobject_cast<const QComboBox *>(widget) != nullptr;
    }

    void hold(const QKeyEvent *key)
    {
        if (FWindow.isNull()) return;
        // A release whose press went elsewhere (to the window before the box, or answered the
        // box) is not typed text.
        if (key->type() == QEvent::KeyRelease && !FPressed.remove(key->key())) return;
        if (key->type() == QEvent::KeyPress) FPressed.insert(key->key());
        FKeys.append({key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat()});
    }

    // Longer than any wait between keys of a typist, shorter than a reader's reaction.
    static constexpr int SettleMs = 300;
    QMessageBox *FBox;
    QPointer<QWidget> FWindow;
    QList<TKey> FKeys;
    QSet<int> FPressed;
    bool FOpening = false;
    bool FOpen = false;
};

// Raises the window above its parent and gives it the keys as soon as it shows.
class TFrontOnShow : public QObject
{
public:
    explicit TFrontOnShow(QWidget *window) : QObject(window) { setObjectName(Name); }
    static constexpr const char *Name = "trelkinFrontOnShow";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->raise();
            window->activateWindow();
        }
        return false;
    }
};

} // namespace

namespace {

// The window system raises a window when it is shown or activated, so the order of those events
// is the order of the program's windows from the bottom up.
class TWindowOrder : public QObject
{
public:
    static void Install()
    {
        static TWindowOrder *order = nullptr;
        if (order != nullptr || qApp == nullptr) return;
        order = new TWindowOrder(qApp);
        qApp->installEventFilter(order);
    }
    static quint64 RaisedAt(const QWidget *window) { return window->property(Key).toULongLong(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget != nullptr && widget->isWindow()) widget->setProperty(Key, ++FCounter);
        }
        return false;
    }

private:
    using QObject::QObject;
    static constexpr const char *Key = "trelkinRaisedAt";
    quint64 FCounter = 0;
};

// A window stays above the ordinary ones when it or a window it belongs to stays on top.
bool StaysOnTop(const QWidget *window)
{
    for (const QWidget *w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        if (w->windowFlags() & Qt::WindowStaysOnTopHint) return true;
    }
    return false;
}

bool CanOwnDialogs(const QWidget *window)
{
    if (!window->isVisible() || window->isMinimized()) return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

} // namespace

int TitleRoomWidth(const QWidget &window)
{
    // The frame draws the title in a bold face and puts its icon and buttons beside it.
    QFont title = window.font();
    title.setBold(true);
    constexpr int frameRoom = 120;
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + frameRoom;
}

QWidget *DialogParent()
{
    TWindowOrder::Install();
    // The top-most visible window: the stay-on-top ones lie above the others, the active one
    // above its layer, and the one raised last above the rest.
    QWidget *best = nullptr;
    auto rank = [](const QWidget *w) {
        return std::tuple(StaysOnTop(w), w->isActiveWindow(), TWindowOrder::RaisedAt(w));
    };
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!CanOwnDialogs(window)) continue;
        if (best == nullptr || rank(window) > rank(best)) best = window;
    }
    return best;
}

void BringToFront(QWidget *dialog)
{
    // A stay-on-top window stays above ordinary ones, its own boxes included, unless they stay
    // on top too; so does a dialog that opens while one is shown, whoever its parent.
    QWidget *parent = dialog->parentWidget();
    QWidget *top = DialogParent();
    if ((parent != nullptr && StaysOnTop(parent->window()))
        || (top != nullptr && top != dialog && StaysOnTop(top)))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (dialog->findChild<QObject *>(TFrontOnShow::Name, Qt::FindDirectChildrenOnly) == nullptr)
        dialog->installEventFilter(new TFrontOnShow(dialog));
}

TModalResult TQtDialogUi::ShowMessageBox(
    const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    QMessageBox box(iconOf(type), titleOf(type), message, QMessageBox::NoButton, DialogParent());
    // A short message would leave the box narrower than its title, which the window frame
    // then cuts ("Info…ion"): a spacer as wide as the title with room for the frame's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(
            new QSpacerItem(TitleRoomWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    BringToFront(&box);
    new TTypedAheadGuard(&box);
    struct Entry
    {
        TMsgDlgBtn button;
        QMessageBox::StandardButton standard;
        TModalResult answer;
    };
    static constexpr Entry entries[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbAll, QMessageBox::NoButton, mrAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbClose, QMessageBox::Close, mrCancel},
    };
    QList<QPair<QAbstractButton *, TModalResult>> answers;
    for (const Entry &entry : entries) {
        if (!(buttons & entry.button)) continue;
        QAbstractButton *button = entry.standard == QMessageBox::NoButton
            ? box.addButton(LangText("Vše", "All"), QMessageBox::AcceptRole)
            : addStandardButton(box, entry.standard);
        answers.append({button, entry.answer});
    }
    QAbstractButton *help = nullptr;
    if (buttons & mbHelp) help = addStandardButton(box, QMessageBox::Help);
    // A set without an answer button still needs a way to close the box.
    if (answers.isEmpty()) answers.append({addStandardButton(box, QMessageBox::Ok), mrNone});
    QList<QAbstractButton *> shown;
    for (const auto &answer : std::as_const(answers))
        shown.append(answer.first);
    if (help != nullptr) shown.append(help);
    giveMnemonics(shown);

    for (;;) {
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        // The Help button opens the topic and leaves the question open.
        if (clicked != nullptr && clicked == help) {
            if (helpContext != 0) ShowHelpTopic(HelpFilePath, 0, helpContext);
            continue;
        }
        for (const auto &[button, answer] : answers) {
            if (button == clicked) return answer;
        }
        // Closed without a button: the box was cancelled.
        return mrCancel;
    }
}

bool TQtDialogUi::ShowInputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(StandardButtonCaption(QDialogButtonBox::Ok));
    dialog.setCancelButtonText(StandardButtonCaption(QDialogButtonBox::Cancel));
    // The title of a box with a short prompt is longer than the box ("Enter …course"), and the
    // frame would cut it. The dialog's layout sets its size from its contents, so the prompt
    // keeps the room.
    if (auto *label = dialog.findChild<QLabel *>()) label->setMinimumWidth(TitleRoomWidth(dialog));
    BringToFront(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) value = dialog.textValue();
    return ok;
}

bool TQtDialogUi::ShowInformNotice(const QString &message)
{
    return ExecuteInformDlg(message);
}

void InstallMessageBoxes()
{
    TWindowOrder::Install();
    static TQtDialogUi ui;
    SetDialogUi(&ui);
}
