// The main window's map template view: the view in the work area, the frame's template
// loading served through it, and the template and zoom commands of the File and View menus.
#include "app/MainMenus.h"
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
#include "maps/ui/BMPViewForm.h"
#include "platform/InOutError.h"

#include <QtCore/QFileInfo>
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

int currentStageIndex()
{
    return qBound(1, int(CurrentStage), MaxStages);
}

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

    connectItem("Opentemplate1", &TMainForm::Opentemplate1Click);
    connectItem("Closetemplate1", &TMainForm::Closetemplate1Click);
    connectItem("TemplateDPI1", &TMainForm::TemplateDPI1Click);
    connectItem("Refresh1", &TMainForm::Refresh1Click);
    connectItem("Move1", &TMainForm::Move1Click);
    connectItem("Entire1", &TMainForm::Entire1Click);
    connectItem("UndoView1", &TMainForm::UndoView1Click);
    connectItem("Dimmedmap1", &TMainForm::Dimmedmap1Click);
    connectItem("Other1", &TMainForm::Other1Click);
    connect(MenuItem(QStringLiteral("Zoomin1")), &QAction::triggered, this, [this] {
        if (MapView) ZoomTo(MapView->Zoom() * 2);
    });
    connect(MenuItem(QStringLiteral("Zoomout1")), &QAction::triggered, this, [this] {
        if (MapView) ZoomTo(MapView->Zoom() / 2);
    });
    for (const QString &name : ZoomMenuItems()) {
        const double factor = ZoomMenuFactor(name);
        connect(MenuItem(name), &QAction::triggered, this, [this, factor] { ZoomTo(factor); });
    }
}

void TMainForm::Opentemplate1Click()
{
    QString file = QStringLiteral("Bitmap file |*.BMP");
    if (!ChooseFileIn(LangText("Otevři mapu", "Open map template"), file, GetMapsFolder(), false))
        return;
    LoadMapTemplate(file, false, EventSettingsBuf.DimmedMap != 0);
    // The stage's template is part of the event: closing asks to save it.
    DataChanged = true;
}

void TMainForm::Closetemplate1Click()
{
    EventSettingsBuf.MapFileName[currentStageIndex()].clear();
    if (MapView) {
        MapView->ClearPicture();
        MapView->Redraw();
    }
    EnableEntireMap(false);
    ShowCaption();
    DataChanged = true;
}

void TMainForm::TemplateDPI1Click()
{
    const QString name = EventSettingsBuf.MapFileName[currentStageIndex()];
    if (name.isEmpty()) return;
    const QString file
        = name.contains(QLatin1Char('/')) ? name : GetMapsFolder() + QLatin1Char('/') + name;
    int x = 0;
    int y = 0;
    try {
        GetBmpDpi(file, x, y);
    } catch (const EInOutError &e) {
        MyMessageDlg(QString(), e.FileName + QStringLiteral(": ") + e.Reason, mtError, mbOK, 0);
        return;
    }
    QString value = QString::number(x);
    if (!MyInputQuery(StripPath(file), LangText("Nové DPI", "New DPI"), value)) return;
    const int dpi = StrToIntRound(RemoveSpaces(value));
    // No resolution can be written from nothing: the picture stays as it is.
    if (dpi < 1) return;
    try {
        SetBmpDpi(file, dpi);
    } catch (const EInOutError &e) {
        MyMessageDlg(QString(), e.FileName + QStringLiteral(": ") + e.Reason, mtError, mbOK, 0);
        return;
    }
    Closetemplate1Click();
    LoadMapTemplate(file, true, EventSettingsBuf.DimmedMap != 0);
}

void TMainForm::Refresh1Click()
{
    if (MapView) MapView->Redraw();
}

void TMainForm::Move1Click()
{
    if (MapView) MapView->BeginZoomFrame(MapView->Zoom());
}

void TMainForm::Entire1Click()
{
    if (!MapView) return;
    MapView->ZoomEntire();
    CheckZoomMenu(MapView->Zoom());
}

void TMainForm::UndoView1Click()
{
    if (!MapView) return;
    MapView->UndoView();
    CheckZoomMenu(MapView->Zoom());
}

void TMainForm::Dimmedmap1Click()
{
    if (!MapView || dimmedSwitching) return;
    dimmedSwitching = true;
    EventSettingsBuf.DimmedMap = EventSettingsBuf.DimmedMap != 0 ? 0 : 1;
    MapView->SetDimmed(EventSettingsBuf.DimmedMap != 0);
    MapView->Redraw();
    UpdateMapToggles();
    dimmedSwitching = false;
}

void TMainForm::Other1Click()
{
    if (!MapView) return;
    const QString caption = LangText("Jiné měřítko", "Other scale");
    QString value = QString::number(MapView->Zoom(), 'f', 2);
    if (!MyInputQuery(caption, caption, value)) return;
    const double factor = StrToReal(value);
    if (factor > 0) ZoomTo(factor);
}
