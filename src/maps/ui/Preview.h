#pragma once
// The print preview: the print window as one page of a viewer window, the map template under
// it when asked, and over it the chosen print entries drawn by the print loop on the preview
// device of the output layer. Every paint draws the whole list.
//
// The output layer has one state, and a plotter run lets the program paint while it waits: a
// paint that comes while any run holds the layer draws nothing and asks for one repaint when
// that run ends, so the preview never starts a second drawing on top of a running output.

#include "common/ui/View_con.h"

#include <QtCore/QStringList>

#include <functional>

// Draws the entries on the preview page in place of the print loop (tests). When it is called
// the layer is the preview's: a run of the preview type holds it, its device paints on the
// view, drawing is clipped to the print window at print zoom 1.
using TPreviewDrawEntries = std::function<void(const QStringList &entries)>;
void SetPreviewDrawEntries(TPreviewDrawEntries draw);

class TPreview : public TViewControl
{
    Q_OBJECT
public:
    using TViewControl::TViewControl;

    void SetZoom(double zoom) override;
    void Init() override;
    int GetNumPages() override;
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;

    // Handed over before CreateView, which copies them in Init.
    QStringList HandedEntries;
    bool HandedWithTemplate = false;

    QStringList Entries;
    bool WithTemplate = false;
    // A repaint waits for the end of another output run.
    bool RepaintPending = false;
    // Paints that drew the entries (for tests).
    int DrawnPaints = 0;

private:
    void copyTemplate(double x0, double y0, double x1, double y1);
};

class Tfm_Preview : public Tfm_view
{
    Q_OBJECT
public:
    Tfm_Preview(QWidget *owner, const QStringList &entries, bool withTemplate);

    TPreview *Preview = nullptr;
};

// A new preview window of the entries; returns at once, the window stays open until closed.
Tfm_Preview *ShowPrintPreview(const QStringList &entries, bool withTemplate);
