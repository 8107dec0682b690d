/*
 * Draws the print window as one page at print zoom 1, the map picture first and the chosen entries
 * over it. ShowPrintPreview opens a Tfm_Preview, whose constructor hands the entries to a TPreview
 * and creates the view; Init then sizes the page and PaintRectMM does the painting. The output
 * layer is shared with other output, so PaintRectMM saves its fields, draws inside a run of its
 * own and puts them back, or postpones itself while another run is active.
 */
#include "maps/ui/Preview.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/MapPrint.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "maps/PrintPreview.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <algorithm>

namespace {

TPreviewDrawEntries &drawEntries()
{
    static TPreviewDrawEntries installed;
    return installed;
}

} // namespace

// An empty function brings back DrawPrintListOnPage, since PaintRectMM tests the function before
// calling it.
void SetPreviewDrawEntries(TPreviewDrawEntries draw)
{
    drawEntries() = std::move(draw);
}

void TPreview::SetZoom(double zoom)
{
    TViewControl::SetZoom(zoom);
}

void TPreview::Init()
{
    DriveScrollBars = true;
    PageFrames = true;
    Entries = HandedEntries;
    ClearMargins();
    // Map y grows upward, so Top is the larger value: a window from Bottom 20 to Top 200 gives a
    // page 180 high.
    const TRealRect &p = EventSettingsBuf.PrintWindowRect;
    // A print window of no size still makes a page the view can scale.
    TextW = std::max(0.1, p.Right - p.Left);
    TextH = std::max(0.1, p.Top - p.Bottom);
    WithTemplate = HandedWithTemplate;
}

int TPreview::GetNumPages()
{
    return 1;
}

void TPreview::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
    int outerFirst, int outerLast)
{
    Q_UNUSED(firstPage);
    Q_UNUSED(lastPage);
    Q_UNUSED(outerFirst);
    Q_UNUSED(outerLast);
    if (OutputRunActive()) {
        // Several paints may come during one run; the flag lets only the first of them queue a
        // callback. The guarded pointer covers a view destroyed before the run ends.
        if (!RepaintPending) {
            RepaintPending = true;
            CallAfterOutputRun([view = QPointer<TPreview>(this)] {
                if (!view) return;
                view->RepaintPending = false;
                view->update();
            });
        }
        return;
    }
    copyTemplate(x0, y0, x1, y1);

    TOutputLayerState &layer = OutputLayer();
    const double savedZoom = layer.PrintZoom;
    const double savedOffsetX = layer.OutputOffsetX;
    const double savedOffsetY = layer.OutputOffsetY;
    const TRealRect savedClip = layer.ClipRect;
    TPainterDevice device(Canvas());
    TOutputDevice *savedDevice = layer.Devices[otPreview];
    {
        TOutputRun run(otPreview);
        layer.ClipRect = EventSettingsBuf.PrintWindowRect;
        layer.PrintZoom = 1.0;
        SetPreviewGeometry(VisibleX0, VisibleY0, MMPerPixX, MMPerPixY);
        InstallOutputDevice(otPreview, &device);
        ++DrawnPaints;
        if (drawEntries())
            drawEntries()(Entries);
        else
            DrawPrintListOnPage(Entries);
        // The device lives on this stack frame, so the layer must get its former pointer back
        // before the method returns.
        InstallOutputDevice(otPreview, savedDevice);
    }
    layer.PrintZoom = savedZoom;
    layer.OutputOffsetX = savedOffsetX;
    layer.OutputOffsetY = savedOffsetY;
    layer.ClipRect = savedClip;
}

void TPreview::copyTemplate(double x0, double y0, double x1, double y1)
{
    // Keeps the index into MapFileName within 1 to MaxStages whatever CurrentStage holds.
    const int stage = std::clamp(int(CurrentStage), 1, int(MaxStages));
    if (!WithTemplate || EventSettingsBuf.MapFileName[stage].isEmpty()) return;
    TPrintTemplate picture;
    // No picture in the map window copies nothing, as an empty bitmap would.
    if (!CurrentPrintTemplate(picture)) return;
    const TRealRect &p = EventSettingsBuf.PrintWindowRect;
    // Page y counts down from the top of the print window, map y counts up. With Left 100 and Top
    // 200, an area of x 10 to 60 and y 20 to 50 becomes Left 110, Right 160, Top 180, Bottom 150.
    TRealRect r {p.Left + x0, p.Top - y0, 0, 0};
    r.Right = r.Left + (x1 - x0);
    r.Bottom = r.Top - (y1 - y0);
    if (!IntersectRects(r, p, r)) return;
    QRect source;
    QPointF target;
    QSize size;
    if (!ComputePreviewTemplateBlit(r, MMPerPixX, MMPerPixY, picture, x0, y0, source, target, size))
        return;
    Canvas()->drawImage(
        QRect(QPoint(MMToX(target.x()), MMToY(target.y())), size), picture.Picture, source);
}

Tfm_Preview::Tfm_Preview(QWidget *owner, const QStringList &entries, bool withTemplate)
    : Tfm_view(owner)
{
    setObjectName(QStringLiteral("fm_Preview"));
    setWindowTitle(LangText("Náhled", "Preview"));
    btPrint->hide();
    Preview = new TPreview(this);
    Preview->HandedEntries = entries;
    Preview->HandedWithTemplate = withTemplate;
    Preview->CreateView(true);
    SetView(Preview);
}

Tfm_Preview *ShowPrintPreview(const QStringList &entries, bool withTemplate)
{
    WarnIfPrintWindowCutsCourses(entries);
    QWidget *owner = nullptr;
    // The first visible main window becomes the owner; if there is none, the preview opens without
    // one.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            owner = top;
            break;
        }
    }
    auto *window = new Tfm_Preview(owner, entries, withTemplate);
    window->show();
    window->raise();
    return window;
}
