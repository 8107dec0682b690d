#pragma once
// The decimal spin edit: an edit box with up and down buttons whose value is an integer in the
// smallest unit (fees in hundredths, times in tenths). The value rules live in app/MySpin.h.

#include "common/MySpin.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <functional>

class QTimer;

// Sounds the refusal beep of the spin edits; tests install a counter, nullptr restores the
// system beep.
void SetSpinBeepHandler(std::function<void()> handler);

// A button that, with its repeat option on, clicks again and again while it is held.
class TMyTimerSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int InitRepeatPause = 400;
    static constexpr int RepeatPause = 100;

    explicit TMyTimerSpeedButton(QWidget *parent = nullptr);

    bool Repeating() const { return FRepeating; }
    void SetRepeating(bool on);
    // Drawn by the owning spin button when this half holds its focus.
    void SetFocusMark(bool on);

    // The repeat timer's tick: from the first one on the pace is the fast one, and each tick
    // clicks while the button is still down under the mouse that pressed it.
    void TimerExpired();
    bool RepeatActive() const;
    int RepeatInterval() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *FRepeatTimer;
    bool FRepeating = false;
    bool FMouseHeld = false;
    bool FFocusMark = false;
};

// The up and down button pair.
class TMySpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit TMySpinButton(QWidget *parent = nullptr);

    TMyTimerSpeedButton *UpButton() const { return FUpButton; }
    TMyTimerSpeedButton *DownButton() const { return FDownButton; }
    TMyTimerSpeedButton *FocusedButton() const { return FFocusedButton; }
    void SetFocusBtn(TMyTimerSpeedButton *button);

Q_SIGNALS:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void btnPressed(TMyTimerSpeedButton *button);
    void updateFocusMarks();

    TMyTimerSpeedButton *FUpButton;
    TMyTimerSpeedButton *FDownButton;
    TMyTimerSpeedButton *FFocusedButton;
};

class TMySpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMySpinEdit(QWidget *parent = nullptr);

    int GetValue() const;
    void SetValue(int v);
    int CheckValue(int v) const { return FRules.CheckValue(v); }

    int Increment() const { return FRules.Increment; }
    void SetIncrement(int increment) { FRules.Increment = increment; }
    int Devider() const { return FRules.Devider; }
    // Below 1 is ignored: the text would stand for no number.
    void SetDevider(int devider);
    int Decimal() const { return FRules.Decimal; }
    void SetDecimal(int decimal) { FRules.Decimal = decimal; }
    int MinValue() const { return FRules.MinValue; }
    void SetMinValue(int v) { FRules.MinValue = v; }
    int MaxValue() const { return FRules.MaxValue; }
    void SetMaxValue(int v) { FRules.MaxValue = v; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool on);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool on) { FAutoSelect = on; }
    // The sunken frame; the button sits inside it.
    bool Ctl3D() const { return hasFrame(); }
    void SetCtl3D(bool on);

    TMySpinButton *Button() const { return FButton; }

    virtual bool IsValidChar(QChar c);
    virtual void UpClick();
    virtual void DownClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool mayChangeText() const;
    void setEditRect();
    void updateMinHeight();

    TSpinRules FRules;
    TMySpinButton *FButton;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
};
