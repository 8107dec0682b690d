#pragma once
// The report window: the lines of a text report shown page by page in a fixed-pitch grid
// with their marks, printed, and exported to a TXT file or an HTML page. It is the window of
// the report sink's screen and printer modes.

#include "common/ui/View_con.h"

#include <QtCore/QStringList>

class TViewRepo : public TViewControl
{
    Q_OBJECT
public:
    using TViewControl::TViewControl;

    void Init() override;
    int GetNumPages() override;
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;
    // A copy of `lines` with its page breaks laid out, titled `title` ("title|subtitle").
    void LoadLines(const QStringList &lines, const QString &title);

    QStringList Lines;
    // A file export's lines as written: what its window saves.
    bool FileExport = false;
    QStringList ExportLines;
    int CharsPerLine = 80;
    double LineHeightMM = 4;
    int LinesPerPage = 1;
};

class Tfm_repo : public Tfm_view
{
    Q_OBJECT
public:
    explicit Tfm_repo(QWidget *owner);
    TViewRepo *Repo() const { return ViewRepo; }

    TViewButton *btExport = nullptr;
    TViewButton *btExportHtm = nullptr;

private:
    TViewRepo *ViewRepo = nullptr;
};

// Asks for the file and writes the view's lines to it: kind 1 text, kind 2 HTML; a file export's
// window writes the export's lines alone, as the text-file mode does. False when cancelled or not
// written (the user is told).
bool ExportReport(TViewRepo *view, int kind, const QString &caption);

// Makes report windows the report sink's screen and printer modes; called once by main().
void InstallReportWindow();
