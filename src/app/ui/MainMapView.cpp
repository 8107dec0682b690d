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
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/PrintOutput.h"
#include "maps/ui/BMPViewForm.h"
#include "platform/InOutError.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QAction>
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

} // namespace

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
