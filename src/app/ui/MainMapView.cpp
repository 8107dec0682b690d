// The main window's map template view: the view in the work area, the frame's template
// loading served through it, and the template and zoom commands of the File and View menus.
#include "analysis/LegSplitTimes.h"
#include "app/MainMenus.h"
#include "app/MenuTargets.h"
#include "app/ui/BMPTemplateView.h"
#include "app/ui/Main.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "courses/SingleCourse.h"
#include "courses/ui/Fm_PikEdi.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapEditState.h"
#include "maps/PrintOutput.h"
#include "maps/ui/BMPViewForm.h"
#include "maps/ui/MapPopupMenus.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/ToolMap.h"
#include "platform/InOutError.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The bare view tells the main window of the zooms it makes itself, so the check mark follows.
class TTemplateViewForm : public TBMPViewForm
{
public:
    using TBMPViewForm::TBMPViewForm;
    std::function<void()> OnZoomChanged;

protected:
    void ZoomChanged() override
    {
        if (OnZoomChanged) OnZoomChanged();
    }
};

// The editors' leg and controls stand out in red from the magenta overprint.
constexpr uint32_t EditorMarkColor = 0x0000FF;

// A control of the editors' marks: where the course selected in the bar has it, its number and
// label offsets come along.
struct TEditorControlMark
{
    int Code = 0;
    double Circle = 0;
    int Label = 0;
    int Position = 0;
    double OffsetX = 0;
    double OffsetY = 0;
};

struct TEditorMarks
{
    int From = 0;
    int To = 0;
    int16_t Route = 0;
    QList<TEditorControlMark> Controls;
};

// The course selected in the course-setting bar, read into `course`; false without one.
bool selectedCourse(TCourseRecord &course)
{
    if (!ToolMap) return false;
    const int32_t id = FindCourse(CurrentStage, ToolMap->GetSelectedCourseName());
    if (id <= 0 || !ReadRecordById(rkCourse, id)) return false;
    course = CourseBuf;
    return true;
}

TMapForm *asMapForm(TBMPViewForm *view)
{
    return qobject_cast<TMapForm *>(view);
}

} // namespace

TMainForm::~TMainForm()
{
    // The map window's view points into this window; it goes while everything is still here.
    if (TMapForm *form = asMapForm(TemplateView)) {
        MapView = nullptr;
        templateViewServer.reset();
        TemplateView = nullptr;
        delete form;
        if (lbCoor) lbCoor->hide();
    }
}

void TMainForm::CreateMapForm()
{
    if (asMapForm(TemplateView)) return;
    auto *form = new TMapForm(Panel1);
    form->OnZoomChanged = [this] {
        if (MapView) CheckZoomMenu(MapView->Zoom());
    };
    form->PopupMenus()->ShowDescriptionEditor = [](int number) { ShowDescriptionEditor(number); };
    form->CoordinatesSink = [this](const QString &text) {
        if (lbCoor) lbCoor->setText(text);
    };
    TBMPViewForm *bare = TemplateView;
    if (QLayout *layout = Panel1->layout()) {
        // The layout hands back the bare view's item, which is ours to free.
        QLayoutItem *replaced = bare ? layout->replaceWidget(bare, form) : nullptr;
        delete replaced;
        if (!replaced) {
            if (auto *box = qobject_cast<QBoxLayout *>(layout))
                box->insertWidget(0, form, 1);
            else
                layout->addWidget(form);
        }
    }
    TemplateView = form;
    templateViewServer = std::make_unique<TBMPTemplateView>(form);
    MapView = templateViewServer.get();
    SetPrintTemplateSource(
        [shown = QPointer<TBMPViewForm>(form)]() -> const TBMPViewState * { return shown.data(); });
    delete bare;
    // The point found on the map stays marked until the selection changes.
    HighlightControl = [this](int number) {
        TMapForm *map = asMapForm(TemplateView);
        if (!map || !SeekControl(CurrentStage, number)) return;
        map->SetSelection(skPoint, number, 0, 0, 0, 0, GetBufferId(rkControl));
        map->RedrawMap();
    };
    if (ToolMap) ToolMap->JoinMapWindow();
    if (lbCoor) lbCoor->setVisible(TrknConfig.ShowCoordinates);
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    LoadMapTemplate(EventSettingsBuf.MapFileName[stage], true, EventSettingsBuf.DimmedMap != 0);
    ShowCaption();
    ApplyMenuCaptions();
}

void TMainForm::SetMapDrawing(bool on)
{
    if (TMapForm *form = asMapForm(TemplateView)) form->MapPaintEnabled = on;
    TMainData::SetMapDrawing(on);
}

void TMainForm::StoreMapView()
{
    if (TMapForm *form = asMapForm(TemplateView))
        form->StoreMapView();
    else
        TMainData::StoreMapView();
}

void TMainForm::buildMapView()
{
    auto *view = new TTemplateViewForm(nullptr, 1.0);
    view->setObjectName(QStringLiteral("MapView"));
    // The main window's caption names the picture and its resolution.
    view->CaptionMode = 3;
    view->OnZoomChanged = [this] {
        if (MapView) CheckZoomMenu(MapView->Zoom());
    };
    TemplateView = view;
    // The map lies in the work area; with the Window menu on, the child windows' area shares
    // it below the map.
    auto *layout = qobject_cast<QBoxLayout *>(Panel1->layout());
    if (!layout) {
        layout = new QVBoxLayout(Panel1);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->insertWidget(0, view, 1);
    if (MdiArea) layout->setStretchFactor(MdiArea, 1);
    templateViewServer = std::make_unique<TBMPTemplateView>(view);
    MapView = templateViewServer.get();
    // Printed maps copy the template from the view they see; a view gone leaves none.
    SetPrintTemplateSource(
        [shown = QPointer<TBMPViewForm>(view)]() -> const TBMPViewState * { return shown.data(); });

    // The commands of the template and the View menu are wired with the other menu commands;
    // the view brings its own "Undo view".
    connectItem("UndoView1", &TMainForm::UndoView1Click);
}

void TMainForm::UndoView1Click()
{
    if (!MapView) return;
    RunMenuTarget("UndoView", [this] { MapView->UndoView(); });
    CheckZoomMenu(MapView->Zoom());
}

TCourseDisplayHooks TMainForm::courseDisplayHooks()
{
    TCourseDisplayHooks hooks;
    hooks.RepaintMap = [this] {
        if (MapView) MapView->Redraw();
    };
    hooks.ShowCourseInfo = [] {
        if (ToolMap) ToolMap->FillCourseInfo(TTrate(CourseBuf));
    };
    hooks.ShowWorkCourse = [this](bool shown) {
        TMapForm *map = asMapForm(TemplateView);
        if (!map) return;
        if (!shown) {
            map->PaintEditorMarks = nullptr;
            map->Redraw();
            return;
        }
        map->PaintEditorMarks = [work = CourseBuf] {
            const TEventSettings &s = EventSettingsBuf;
            SetOverprintStyle(EditorMarkColor, s.LineWidth, s.CourseFontHeight);
            DrawCourseSection(work, 0, 1, EditorMarkColor);
        };
        map->Redraw();
    };
    hooks.SelectCourse = [](const QString &name) {
        if (ToolMap) ToolMap->SelectCourse(name);
    };
    hooks.ZoomMapToLeg = [this](int from, int to) { ZoomMapToLeg(from, to); };
    // The leg and its controls are one set of marks: a new leg starts a new set.
    auto marks = std::make_shared<TEditorMarks>();
    const auto show = [this, marks] {
        TMapForm *map = asMapForm(TemplateView);
        if (!map) return;
        map->PaintEditorMarks = [shown = *marks] {
            const TEventSettings &s = EventSettingsBuf;
            SetOverprintStyle(EditorMarkColor, s.LineWidth, s.CourseFontHeight);
            if (shown.From > 0 && shown.To > 0)
                DrawLeg(shown.From, shown.To, shown.Route, EditorMarkColor);
            for (const TEditorControlMark &c : shown.Controls)
                DrawCourseControl(c.Code, c.Label, c.Position, c.Circle, 1, c.OffsetX, c.OffsetY,
                    EditorMarkColor);
        };
        map->Redraw();
    };
    hooks.DrawLeg = [marks, show](int from, int to) {
        *marks = TEditorMarks();
        marks->From = from;
        marks->To = to;
        TCourseRecord course;
        if (selectedCourse(course)) {
            for (int cell = 1; cell <= CourseBranches; ++cell) {
                for (int pos = 0; pos <= course.LastPosition && pos < CoursePositions; ++pos) {
                    if (course.Code[size_t(pos)][cell] != from
                        || NextCourseCode(course, pos, course.LastPosition, cell) != to)
                        continue;
                    marks->Route = int16_t(course.Route[size_t(pos)][cell]);
                    cell = CourseBranches;
                    break;
                }
            }
        }
        show();
    };
    hooks.DrawCourseControl = [marks, show](int code, double circle) {
        TEditorControlMark mark;
        mark.Code = code;
        mark.Circle = circle;
        TCourseRecord course;
        if (selectedCourse(course)) {
            for (int cell = 1; cell <= CourseBranches && mark.Label == 0; ++cell) {
                for (int pos = 0; pos <= course.LastPosition + 1 && pos < CoursePositions; ++pos) {
                    if (course.Code[size_t(pos)][cell] != code) continue;
                    mark.Label = course.ControlNo[size_t(pos)][cell];
                    mark.Position = pos;
                    mark.OffsetX = course.LabelOffsetX[size_t(pos)][cell];
                    mark.OffsetY = course.LabelOffsetY[size_t(pos)][cell];
                    break;
                }
            }
        }
        marks->Controls.append(mark);
        show();
    };
    return hooks;
}

void TMainForm::ZoomMapToLeg(int fromCode, int toCode)
{
    if (!TemplateView || !MapView) return;
    ::ZoomMapToLeg(*TemplateView, fromCode, toCode);
    CheckZoomMenu(MapView->Zoom());
}
