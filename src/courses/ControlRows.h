#pragma once
// The rows of the controls editor: every map point of the current stage in number order, one
// per row, on two pages (general attributes and textual descriptions). A row keeps its
// point's record id, so an edit never lands on another point; a point deleted meanwhile takes
// no edit. Every edit is written at once and carried to the point's copies in the other stages
// of its stage set (PropagateControl).

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// The label of a point in the editors: the number, followed directly by the abbreviation of
// its kind for starts, map exchanges, finishes and the special points; a control, and any
// number outside those ranges, is the number alone ("1Start", "21Fin.", "45").
QString PointKindAbbrev(int number);

class TControlRows
{
public:
    // The general page.
    enum TGeneralColumn {
        ColX = 1,
        ColY = 2,
        ColGroup = 3,
        ColPattern = 4,
        ColSameECode = 5,
        ColCode = 6,
        ColPoints = 7,
        ColOutOfOrder = 8,
        ColRadio = 9,
        GeneralColCount = 10,
    };
    // The page of textual descriptions.
    enum TDescriptionColumn {
        ColText = 1,
        ColUseText = 2,
        DescriptionColCount = 3,
    };
    static constexpr int TextLength = 40;
    static constexpr int PatternLength = 3;

    void Fill();
    int Count() const { return int(FIds.size()); }
    // Row 1 is the first data row; 0 when the row has no point.
    int32_t Id(int row) const;
    // The row's point in ControlBuf; without one a new point and false.
    bool ReadRow(int row);

    static QString GeneralCaption(int col);
    static QString DescriptionCaption(int col);

    QString GeneralCellText(int col, int row);
    // Every column but the pattern's. False when nothing was written (a text that is no number,
    // a row without a point).
    bool SetGeneralCellText(int col, int row, const QString &text);
    // What the pattern picker answered: "-1" (cancelled) keeps the pattern, an empty text
    // clears it, a code becomes the pattern cut to 3 characters.
    bool SetPunchPattern(int row, const QString &picked);

    QString DescriptionCellText(int col, int row);
    bool SetDescriptionCellText(int col, int row, const QString &text);

private:
    QList<int32_t> FIds;
};
