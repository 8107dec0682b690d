#pragma once
// Stand-in for the course setter's map window: only the members the pop-up menus use, with
// trivial bodies, so they compile before the real window lands.

#include "maps/ui/BMPViewForm.h"

#include <QtCore/QtGlobal>

class TTrate;

class TMapForm : public TBMPViewForm
{
    Q_OBJECT
public:
    explicit TMapForm(QWidget *parent = nullptr);

    void SetSelection(qint32 kind, qint32 id, qint32 d1 = 0, qint32 d2 = 0, qint32 d3 = 0,
        qint32 d4 = 0, qint32 d5 = 0);
    void ClearSelection(qint32 except = 0);
    void SetMapCursor(int slot);
    void RedrawMap();
    void ShowCourseInfo(const TTrate &course);
    void RestoreToolMode();

    qint32 SelectionKind = 0;
    qint32 SelectionId = 0;
    qint32 SelectionDetail1 = 0;
    qint32 SelectionDetail2 = 0;
    qint32 SelectionDetail3 = 0;
    qint32 SelectionDetail4 = 0;
    qint32 SelectionDetail5 = 0;
    bool MapPaintEnabled = true;

Q_SIGNALS:
    void MapRedrawn();
};

extern TMapForm *MapForm;
