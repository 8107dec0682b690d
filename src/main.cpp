#include "app/MyApp.h"
#include "app/RouteLines.h"
#include "app/TimedResultExport.h"
#include "app/ui/StartupWindows.h"
#include "archive/ui/ArchiveViewer.h"
#include "common/Fonts.h"
#include "common/Product.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/Gauge.h"
#include "common/ui/GuardedApplication.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/SelectListDlg.h"
#include "courses/ui/CoorImpDlg.h"
#include "data/EventTables.h"
#include "data/ui/SelectRunners.h"
#include "data/ui/Seznam.h"
#include "data/ui/UTMForm.h"
#include "entries/ui/ClubDialog.h"
#include "entries/ui/OptEvAdmin.h"
#include "entries/ui/ShowProtokol.h"
#include "finish/CardStation.h"
#include "finish/ui/FZavodnik.h"
#include "finish/ui/FindCompetitorFrm.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/PunchesEnter.h"
#include "finish/ui/ViewECard.h"
#include "maps/ui/MapPlotrPohybDlg.h"
#include "maps/ui/ViewPunch.h"
#include "platform/SecretStore.h"
#include "reports/AdminLists.h"
#include "reports/ProtocolPrint.h"
#include "reports/ui/Fm_repo.h"
#include "reports/ui/SelectReports.h"

#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before any window system is touched, so scripts can ask without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qPrintable(Product::Title), qPrintable(Product::VersionText));
            return 0;
        }
    }

    TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(Product::Title);
    InstallFontSubstitutions();
    InstallMessageBoxes();
    InstallPlotterMoveDialog();
    InstallFileDialogs();
    InstallGauge();
    InstallPrinterPageSource();
    InstallListPicker();
    InstallRecordPicker();
    InstallClubDialog();
    InstallArchiveOptionsHook();
    InstallArchiveViewerHook();
    InstallTicketPrinter();
    InstallProtocolWindow();
    InstallProtocolPrinter();
    InstallReportWindow();
    InstallSelectReportsDialog();
    InstallRunnerPicker();
    InstallUTMForm();
    InstallCoorImpDlg();
    InstallEventTables();
    InstallCardStation();
    InstallEntryReports();
    InstallFindCompetitor();
    // The competitor window and the e-card view, docked by the finish queue.
    InstallCompetitorWindow();
    InstallECardView();
    InstallFinishTimes();
    // The paper card's punches entered by hand, for the competitor window at the finish.
    InstallPunchesEnter();
    InstallTimedResultExport();
    // The runners' routes in the animation data of the split-time lists.
    InstallRouteLineFormatter();
    // The example control card of the course options.
    InstallPunchCardExample();
    SetSecretStore(CreateSystemSecretStore(Product::Title));

    // The program's own path, as the folder of the installation data is found from it.
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty()) arguments.append(QString());
    arguments[0] = QCoreApplication::applicationFilePath();
    TStartupWindows windows;
    return RunProgram(arguments, windows);
}
