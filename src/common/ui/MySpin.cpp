/*
 * Lets a user type or step a number in an edit box, with the text itself as the only store of the
 * value. A press on either half of the button pair becomes a click, on release or from the repeat
 * timer, then an UpClick or DownClick signal, and the edit answers by parsing its text, stepping
 * the number and writing new text. Typed keys and input method commits pass IsValidChar before the
 * base class sees them. Leaving the box corrects a value that the rules do not accept.
 */
#include "common/ui/MySpin.h"

#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>
#include <QtWidgets/QStylePainter>

namespace {

std::function<void()> &beepHandler()
{
    // Built on first use, so a handler can be installed at any point of start-up.
    static std::function<void()> handler;
    return handler;
}

void spinBeep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

QChar systemDecimalPoint()
{
    // Only the first character is used, because the validity check compares single characters.
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

// Keys that change the text without typing a character; a box whose editor is off refuses them.
bool isEditingKey(QKeyEvent *event)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
    };
    for (QKeySequence::StandardKey key : editing)
        if (event->matches(key)) return true;
    return false;
}

} // namespace

void SetSpinBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}

// --- TMyTimerSpeedButton ---

TMyTimerSpeedButton::TMyTimerSpeedButton(QWidget *parent)
    : QToolButton(parent), FRepeatTimer(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(FRepeatTimer, &QTimer::timeout, this, &TMyTimerSpeedButton::TimerExpired);
}

void TMyTimerSpeedButton::SetRepeating(bool on)
{
    // Switching on during a press starts nothing, as only mousePressEvent starts the timer;
    // switching off ends a running repeat at once.
    FRepeating = on;
    if (!on) FRepeatTimer->stop();
}

void TMyTimerSpeedButton::SetFocusMark(bool on)
{
    if (FFocusMark == on) return;
    FFocusMark = on;
    update();
}

void TMyTimerSpeedButton::TimerExpired()
{
    // The press started the timer at 400 ms; this first tick resets it to 100 ms. A button held
    // for about 650 ms clicks at 400, 500 and 600, and the release adds a fourth click.
    if (FRepeatTimer->interval() != RepeatPause) FRepeatTimer->setInterval(RepeatPause);
    // Dragging off the button clears isDown() but leaves the timer running, so the clicks pause
    // and go on when the pointer returns.
    if (isDown() && FMouseHeld) Q_EMIT clicked(isChecked());
}

bool TMyTimerSpeedButton::RepeatActive() const
{
    return FRepeatTimer->isActive();
}

int TMyTimerSpeedButton::RepeatInterval() const
{
    // 0 before the first press, 400 from a press to its first tick, 100 after that.
    return FRepeatTimer->interval();
}

void TMyTimerSpeedButton::mousePressEvent(QMouseEvent *event)
{
    // The base class must go first: it sets the down state that is tested next.
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown()) {
        FMouseHeld = true;
        // Passing the pause again brings back the long first wait after an earlier repeat left the
        // interval at 100.
        if (FRepeating) FRepeatTimer->start(InitRepeatPause);
    }
}

void TMyTimerSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        FMouseHeld = false;
        // Stopped before the base class emits the final click, so no tick can fall into a slot
        // that runs an event loop.
        FRepeatTimer->stop();
    }
    QToolButton::mouseReleaseEvent(event);
}

void TMyTimerSpeedButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!FFocusMark) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3);
    if (isDown()) option.rect.translate(1, 1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// --- TMySpinButton ---

TMySpinButton::TMySpinButton(QWidget *parent) : QWidget(parent)
{
    FUpButton = new TMyTimerSpeedButton(this);
    FUpButton->setArrowType(Qt::UpArrow);
    FUpButton->SetRepeating(true);
    FDownButton = new TMyTimerSpeedButton(this);
    FDownButton->setArrowType(Qt::DownArrow);
    FDownButton->SetRepeating(true);
    FFocusedButton = FUpButton;

    connect(FUpButton, &QAbstractButton::clicked, this, &TMySpinButton::UpClick);
    connect(FDownButton, &QAbstractButton::clicked, this, &TMySpinButton::DownClick);
    // pressed comes before clicked, so the focus half is already right when the step is made.
    connect(FUpButton, &QAbstractButton::pressed, this, [this] { btnPressed(FUpButton); });
    connect(FDownButton, &QAbstractButton::pressed, this, [this] { btnPressed(FDownButton); });

    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(15);
    resize(20, 25);
}

void TMySpinButton::SetFocusBtn(TMyTimerSpeedButton *button)
{
    // A null or foreign button is ignored, which keeps FFocusedButton pointing at one of the two
    // halves.
    if (button != FUpButton && button != FDownButton) return;
    FFocusedButton = button;
    updateFocusMarks();
}

void TMySpinButton::btnPressed(TMyTimerSpeedButton *button)
{
    SetFocusBtn(button);
    // Inside TMySpinEdit the policy is NoFocus, so this test fails and the edit keeps the focus.
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
}

void TMySpinButton::updateFocusMarks()
{
    FUpButton->SetFocusMark(hasFocus() && FFocusedButton == FUpButton);
    FDownButton->SetFocusMark(hasFocus() && FFocusedButton == FDownButton);
}

void TMySpinButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // With a height of 25 the upper half gets rows 0 to 11 and the lower one rows 11 to 24.
    const int upHeight = height() / 2;
    FUpButton->setGeometry(0, 0, w, upHeight);
    // The halves share one pixel row, so no gap shows between them.
    FDownButton->setGeometry(0, upHeight - 1, w, height() - upHeight + 1);
}

void TMySpinButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    updateFocusMarks();
}

void TMySpinButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    updateFocusMarks();
}

// --- TMySpinEdit ---

TMySpinEdit::TMySpinEdit(QWidget *parent) : QLineEdit(parent), FButton(new TMySpinButton(this))
{
    FButton->resize(15, 17);
    // The box keeps the focus while its buttons are clicked, so typing can go on.
    FButton->setFocusPolicy(Qt::NoFocus);
    // Without this the button would inherit the text cursor of the edit.
    FButton->setCursor(Qt::ArrowCursor);
    connect(FButton, &TMySpinButton::UpClick, this, &TMySpinEdit::UpClick);
    connect(FButton, &TMySpinButton::DownClick, this, &TMySpinEdit::DownClick);
    setText(QStringLiteral("0"));
    updateMinHeight();
    setEditRect();
}

int TMySpinEdit::GetValue() const
{
    return FRules.ValueOfText(text());
}

void TMySpinEdit::SetValue(int v)
{
    setText(FRules.TextOfValue(v));
}

void TMySpinEdit::SetDevider(int devider)
{
    // The text is not rewritten here, so set the value after the devider.
    if (devider >= 1) FRules.Devider = devider;
}

void TMySpinEdit::SetEditorEnabled(bool on)
{
    FEditorEnabled = on;
    // A drop changes the text without a key press, so it has to be switched along with the editor.
    // The buttons and the arrow keys go on stepping while the editor is off.
    setAcceptDrops(on);
}

void TMySpinEdit::SetCtl3D(bool on)
{
    setFrame(on);
    // The button's place depends on hasFrame(), so it is laid out anew after the change.
    setEditRect();
}

bool TMySpinEdit::IsValidChar(QChar c)
{
    // A mark typed over a selection replaces it, so only the text that stays counts.
    QString rest = text();
    // With "12.5" in the box and ".5" selected, the new character is judged against "12".
    if (hasSelectedText()) rest.remove(selectionStart(), selectedText().size());
    return IsValidSpinChar(c, rest, FEditorEnabled, systemDecimalPoint());
}

void TMySpinEdit::UpClick()
{
    if (isReadOnly())
        spinBeep();
    else
        SetValue(FRules.Stepped(GetValue(), 1));
}

void TMySpinEdit::DownClick()
{
    if (isReadOnly())
        spinBeep();
    else
        SetValue(FRules.Stepped(GetValue(), -1));
}

bool TMySpinEdit::mayChangeText() const
{
    return FEditorEnabled && !isReadOnly();
}

void TMySpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        UpClick();
        event->accept();
        return;
    case Qt::Key_Down:
        DownClick();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Refused here, but left to the window, so that a dialog's default button still works.
        spinBeep();
        event->ignore();
        return;
    case Qt::Key_Backspace:
        if (!IsValidChar(u'\b')) {
            spinBeep();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Swallowed without a beep. Copy and select all are not in the list and still work.
    if (!mayChangeText() && isEditingKey(event)) {
        event->accept();
        return;
    }
    // With Ctrl the key is a command (copy, paste, select all), not a typed character.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Only these exact combinations count. Ctrl with Alt is still checked as typing, since AltGr
    // can arrive that way.
    const bool command = modifiers == Qt::ControlModifier
        || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const QString typed = command ? QString() : event->text();
    // An event can carry several characters; one refused character drops them all.
    for (QChar c : typed) {
        if (!IsValidChar(c)) {
            spinBeep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TMySpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Committed text does not come through keyPressEvent, so it needs the same check here.
    for (QChar c : event->commitString()) {
        if (!IsValidChar(c)) {
            spinBeep();
            event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void TMySpinEdit::focusInEvent(QFocusEvent *event)
{
    // Read before the base class runs, because QLineEdit may select everything itself on Tab.
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Coming back from a popup or another window is no new entry into the box.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    // A mouse click places the cursor, so it must not select all. With auto-select off, a
    // selection that the base class just made is taken back, but one that was there before stays.
    if (FAutoSelect && reason != Qt::MouseFocusReason)
        selectAll();
    else if (!FAutoSelect && !hadSelection && hasSelectedText())
        deselect();
}

void TMySpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    const int v = GetValue();
    // The text is rewritten only when the check changes the value, so an accepted entry stays as
    // it was typed.
    if (CheckValue(v) != v) SetValue(v);
}

void TMySpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    setEditRect();
}

void TMySpinEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // The font decides the minimum height, and the style the frame width that places the button.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateMinHeight();
        setEditRect();
    }
}

void TMySpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The standard menu offers no editing commands for a read-only box; a box whose editor is
    // off is built as one for the moment.
    const bool readOnly = isReadOnly();
    if (!FEditorEnabled) setReadOnly(true);
    QMenu *menu = createStandardContextMenu();
    // Restored before the menu shows; its actions keep the enabled state they were created with.
    setReadOnly(readOnly);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->popup(event->globalPos());
}

void TMySpinEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton && !mayChangeText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TMySpinEdit::setEditRect()
{
    const int w = FButton->width();
    if (hasFrame()) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        // In a box 100 wide and 24 high with a frame of 2, a button 15 wide lands at x 83, y 2 and
        // is 20 high.
        FButton->setGeometry(width() - w - frame, frame, w, height() - 2 * frame);
    } else {
        FButton->setGeometry(width() - w, 0, w, height());
    }
    // The text never runs under the button.
    setTextMargins(0, 0, w, 0);
}

void TMySpinEdit::updateMinHeight()
{
    const int systemHeight = QFontMetrics(QApplication::font()).height();
    setMinimumHeight(SpinMinHeight(1, systemHeight, fontMetrics().height()));
}
