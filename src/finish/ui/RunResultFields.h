#pragma once
// The result boxes that the finish-queue window and the competitor window both show for a run.
// Both fill and read them through here, so that the two windows cannot come to show a run
// differently.

#include "finish/FinishCompetitor.h"

class QColor;
class QLabel;
class QLineEdit;
struct TClassRecord;
struct TRunRecord;

struct TRunResultFields
{
    QLabel *Status = nullptr;
    QLineEdit *Finish = nullptr;
    QLineEdit *Start = nullptr;
    QLineEdit *Check = nullptr;
    QLineEdit *Mistakes = nullptr;
    QLineEdit *Points = nullptr;
    // "(place/count)", on red for the winner and yellow for the next two, else on `plain`.
    QLabel *Place = nullptr;

    void Show(const TRunRecord &run, const TClassRecord &cls, int stage, const QColor &plain) const;
    TCompetitorResultTexts Texts() const;
};
