/*
 * Fills the result boxes of a run and hands back the text of the editable ones. The pointers in
 * the struct start as null and are used unchecked, so a window must set them before the first
 * call.
 */
#include "finish/ui/RunResultFields.h"

#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ResultStatus.h"
#include "data/Times.h"
#include "finish/PlaceLists.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

void TRunResultFields::Show(
    const TRunRecord &run, const TClassRecord &cls, int stage, const QColor &plain) const
{
    // The stage is checked first, because it indexes the Tenths array of the class.
    const bool tenths = IsValidStage(stage) && cls.Tenths[stage] != 0;
    Status->setText(ResultStatusText(run, cls, stage, false).trimmed());
    Finish->setText(PackedTimeToStrTenths(run.FinishTime, tenths).trimmed());
    Start->setText(PackedTimeToStrTenths(run.StartTime, tenths).trimmed());
    Check->setText(PackedTimeToStr(run.CheckTime).trimmed());
    Mistakes->setText(QString::number(run.Mistakes));
    Points->setText(QString::number(double(run.Points)));

    int place = 0;
    int count = 0;
    GetRunPlaceInClass(run, cls, stage, place, count);
    // Both branches below set the background, since the label is reused and would otherwise keep
    // the colour of the run before. Place 2 of 15 gives "(2/15)" on yellow.
    QPalette palette = Place->palette();
    if (place > 0) {
        Place->setText(QStringLiteral("(%1/%2)").arg(place).arg(count));
        palette.setColor(QPalette::Window,
            place == 1       ? QColor(Qt::red)
                : place <= 3 ? QColor(Qt::yellow)
                             : plain);
    } else {
        Place->clear();
        palette.setColor(QPalette::Window, plain);
    }
    Place->setPalette(palette);
}

TCompetitorResultTexts TRunResultFields::Texts() const
{
    return {Check->text(), Start->text(), Finish->text(), Mistakes->text(), Points->text()};
}
