#pragma once
// The map window: the template of the current stage with the course overprint, the editing
// state and the selection. This is a stand-in with the map window's interface and no drawing,
// so that the course-setting bar can be built and tested beside it.

#include "maps/ui/BMPViewForm.h"

#include <QtCore/QString>
#include <functional>

class TTrate;

class TMapForm : public TBMPViewForm
{
    Q_OBJECT
public:
    explicit TMapForm(QWidget *parent = nullptr);
    ~TMapForm() override;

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

    std::function<void(const TTrate &)> CourseInfoSink;
    std::function<bool(const QString &buttonName)> ToolButtonDown;

Q_SIGNALS:
    void MapRedrawn();
};

extern TMapForm *MapForm;
