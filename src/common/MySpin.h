#pragma once
// Rules of the decimal spin edit, apart from its window. The edit keeps its value as an integer
// in the smallest unit (the shown number times the divider), so that the rest of the program
// computes with integers while the box shows the decimal form.

#include <QtCore/QChar>
#include <QtCore/QString>

// The number in a text: the first "," counts as ".", surrounding blanks are ignored, and a text
// that is not a number reads as 0.
double ParseSpinText(const QString &text);
// Decimals actually shown for a `Decimal` setting: 1 stays 1, 2 and 3 show two, any other shows
// itself (0 a whole number).
int SpinDecimals(int decimal);
QString FormatSpinValue(double x, int decimal);
// Whether a typed character may go into a box whose text, without the part the character will
// replace, is `text`. Enter is never accepted.
bool IsValidSpinChar(QChar c, const QString &text, bool editorEnabled, QChar systemDecimal);
// The least height of the box for its font.
int SpinMinHeight(int borderHeight, int systemFontHeight, int fontHeight);

// The value settings of one spin edit.
class TSpinRules
{
public:
    int Increment = 1;
    int Devider = 1;
    int Decimal = 1;
    // Equal limits mean no limits.
    int MinValue = 0;
    int MaxValue = 0;

    int CheckValue(int v) const;
    // The value a text stands for; `MinValue` when it does not fit an integer.
    int ValueOfText(const QString &text) const;
    // The text that shows `v` after `CheckValue`.
    QString TextOfValue(int v) const;
    // `v` moved by `Increment` up (direction 1) or down (-1), saturating instead of wrapping.
    int Stepped(int v, int direction) const;
};
