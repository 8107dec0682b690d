#pragma once
// A date box that takes a whole date typed over its selected text as typed. The platform's
// date box edits day, month and year as separate fields, so "18.04.2026" typed over a selected
// "14.4.2026" lands digit by digit in the wrong fields and another date is kept without a word.
// Here the typed text is collected as it stands and read as day.month.year when the typing ends
// (Enter, leaving the box, any other key); a text that is no date is refused with a beep and
// the date before stays.

#include <QtWidgets/QDateEdit>

class TDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void finishTyping();

    bool FTyping = false;
    QString FTyped;
    QDate FBefore;
};
