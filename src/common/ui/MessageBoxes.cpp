#include "common/ui/MessageBoxes.h"

#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/InformDlg.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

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
// cannot answer a question that pops up mid-word. Tab and the arrows still move between buttons.
class TTypedAheadGuard : public QObject
{
public:
    explicit TTypedAheadGuard(QMessageBox *box) : QObject(box), FBox(box)
    {
        qApp->installEventFilter(this);
    }
    ~TTypedAheadGuard() override { qApp->removeEventFilter(this); }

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
        if (!FOpen) {
            // Taken as the box's own key, so no shortcut of its buttons answers it either.
            if (event->type() == QEvent::ShortcutOverride) event->accept();
            return true;
        }
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride || (key->modifiers() & Qt::AltModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;
        default:
            return true;
        }
    }

private:
    // Longer than any wait between keys of a typist, shorter than a reader's reaction.
    static constexpr int SettleMs = 300;
    QMessageBox *FBox;
    bool FOpening = false;
    bool FOpen = false;
};

// Raises the window above its parent and gives it the keys as soon as it shows.
class TFrontOnShow : public QObject
{
public:
    explicit TFrontOnShow(QWidget *window) : QObject(window) { }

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

QWidget *DialogParent()
{
    QWidget *parent = QApplication::activeWindow();
    if (parent == nullptr) parent = QApplication::activeModalWidget();
    return parent;
}

void BringToFront(QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget();
    // A stay-on-top window stays above ordinary ones, its own boxes included, unless they stay
    // on top too.
    if (parent != nullptr && (parent->window()->windowFlags() & Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->installEventFilter(new TFrontOnShow(dialog));
}

TModalResult TQtDialogUi::ShowMessageBox(
    const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    QMessageBox box(iconOf(type), titleOf(type), message, QMessageBox::NoButton, DialogParent());
    // A short message would leave the box narrower than its title, which the window frame
    // then cuts ("Info…ion"): a spacer as wide as the title with room for the frame's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120,
                          0, QSizePolicy::Minimum, QSizePolicy::Fixed),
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
            : box.addButton(entry.standard);
        answers.append({button, entry.answer});
    }
    QAbstractButton *help = nullptr;
    if (buttons & mbHelp) help = box.addButton(QMessageBox::Help);
    // A set without an answer button still needs a way to close the box.
    if (answers.isEmpty()) answers.append({box.addButton(QMessageBox::Ok), mrNone});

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
    static TQtDialogUi ui;
    SetDialogUi(&ui);
}
