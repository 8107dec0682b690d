#include "maps/ui/Map_form.h"

TMapForm *MapForm = nullptr;

TMapForm::TMapForm(QWidget *parent) : TBMPViewForm(parent) { }

void TMapForm::SetSelection(
    qint32 kind, qint32 id, qint32 d1, qint32 d2, qint32 d3, qint32 d4, qint32 d5)
{
    SelectionKind = kind;
    SelectionId = id;
    SelectionDetail1 = d1;
    SelectionDetail2 = d2;
    SelectionDetail3 = d3;
    SelectionDetail4 = d4;
    SelectionDetail5 = d5;
}

void TMapForm::ClearSelection(qint32)
{
    SetSelection(0, 0);
}

void TMapForm::SetMapCursor(int) { }

void TMapForm::RedrawMap()
{
    Redraw();
    Q_EMIT MapRedrawn();
}

void TMapForm::ShowCourseInfo(const TTrate &) { }

void TMapForm::RestoreToolMode() { }
