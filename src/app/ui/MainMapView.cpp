// The main window's map template view: the view in the work area, the frame's template
// loading served through it, and the template and zoom commands of the File and View menus.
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
#include "courses/ui/Fm_PikEdi.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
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
