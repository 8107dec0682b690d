/*
 * Gathers keystrokes in FTyped while FTyping is set, bypassing the base class's field editing.
 * keyPressEvent starts and feeds this state; another key or loss of focus runs finishTyping, which
 * sets the parsed date or restores FBefore, before the base class handles the event.
 */
#include "common/ui/DateEdit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("d.M.yyyy"));
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit *edit = lineEdit();
    const QString text = event->text();
    const bool dateChar = text.size() == 1 && (text.at(0).isDigit() || text.at(0) == u'.');
    if (dateChar && !FTyping && !edit->text().isEmpty() && edit->selectedText() == edit->text()) {
        FTyping = true;
        FTyped.clear();
        FBefore = date();
    }
    if (FTyping && (dateChar || event->key() == Qt::Key_Backspace)) {
        // Each part may be empty or short, so every prefix of 18.4.2026 passes; a key that breaks
        // the pattern, such as a third digit in the day, leaves FTyped unchanged.
        static const QRegularExpression partial(
            QStringLiteral("^\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?$"));
        QString next = FTyped;
        if (dateChar)
            next += text;
        else
            next.chop(1);
        if (partial.match(next).hasMatch()) FTyped = next;
        // Shown as typed; the box's own field logic must not see it half-way.
        const QSignalBlocker blocker(edit);
        edit->setText(FTyped);
        edit->setCursorPosition(int(FTyped.size()));
        event->accept();
        return;
    }
    if (FTyping) finishTyping();
    QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    if (FTyping) finishTyping();
    QDateEdit::focusOutEvent(event);
}

void TDateEdit::finishTyping()
{
    FTyping = false;
    // The pattern lets 18.4.26 through, but yyyy needs four digits, so that text is refused here.
    const QDate typed = QDate::fromString(FTyped, QStringLiteral("d.M.yyyy"));
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate()) {
        setDate(typed);
    } else {
        // The box's own field logic may have taken part of the text meanwhile.
        setDate(FBefore);
        QApplication::beep();
    }
    // Rewrites the text from the date now held, so a refused 31.2.2026 does not stay on show.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}
