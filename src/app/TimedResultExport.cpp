#include "app/TimedResultExport.h"

#include "app/MainData.h"
#include "reports/RankingExports.h"
#include "reports/ReportSink.h"

namespace {

class CzechTimedExport : public TTimedExportTarget
{
public:
    void ReportFileName(const QString &fileName) override { SetReportFileName(fileName); }
    void ExportResultsCzech(int mode, int splitPosition, const QStringList *classes) override
    {
        ::ExportResultsCzech(TReportMode(mode), splitPosition, classes);
    }
};

} // namespace

void InstallTimedResultExport()
{
    static CzechTimedExport target;
    SetTimedExportTarget(&target);
}
