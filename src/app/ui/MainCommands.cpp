// The main window's menu items and their way to the functions of the program. A handler keeps
// the checks, questions and messages of its command and hands over through RunMenuTarget.

#include "app/MainCommands.h"
#include "analysis/AnimatedRunner.h"
#include "analysis/ResultImports.h"
#include "analysis/TextResultImport.h"
#include "analysis/ui/AnalChart.h"
#include "analysis/ui/AnalImpSI.h"
#include "analysis/ui/AnalLegs.h"
#include "analysis/ui/AnalOptions.h"
#include "analysis/ui/AnalSplittimes.h"
#include "analysis/ui/AnalTabl.h"
#include "analysis/ui/AnalWWW.h"
#include "analysis/ui/ImportSim.h"
#include "analysis/ui/Simulation.h"
#include "app/MainMenus.h"
#include "app/MenuTargets.h"
#include "app/MyApp.h"
#include "app/ui/Main.h"
#include "archive/ui/ArchiveUpdate.h"
#include "common/CommandGuard.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "courses/ControlOperations.h"
#include "courses/ControlRows.h"
#include "courses/CourseImport.h"
#include "courses/DescriptionSheet.h"
#include "courses/ImportStage.h"
#include "courses/PunchPattern.h"
#include "courses/ui/EKontrol.h"
#include "courses/ui/EditStoupani.h"
#include "courses/ui/EditTrati.h"
#include "courses/ui/FTrateStv.h"
#include "courses/ui/Fm_PikEdi.h"
#include "courses/ui/Fm_pikto.h"
#include "courses/ui/ImportStage.h"
#include "courses/ui/PunchEditDlg.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/ui/OptEvent.h"
#include "entries/ClassEdit.h"
#include "entries/ClassExport.h"
#include "entries/StartDraw.h"
#include "entries/TeamVariantsOcad.h"
#include "entries/VariantDraw.h"
#include "entries/ui/ClassesEditor.h"
#include "entries/ui/ClubsEditor.h"
#include "entries/ui/EZavodni.h"
#include "entries/ui/EditVariant.h"
#include "entries/ui/OptEvAdmin.h"
#include "finish/CardLogRereading.h"
#include "finish/ECardRecord.h"
#include "finish/FinishTools.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/EditCile.h"
#include "finish/ui/FZavodnik.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/FinishTimesComet.h"
#include "finish/ui/FormComPort.h"
#include "finish/ui/ReadRadio.h"
#include "finish/ui/ViewECard.h"
#include "maps/MapEditState.h"
#include "maps/PlotterOutput.h"
#include "maps/RunnerRoutes.h"
#include "maps/ui/LineSelect.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/PlotrDef.h"
#include "maps/ui/PrintControlsDlg.h"
#include "maps/ui/PrintWindow.h"
#include "maps/ui/PrnToBmp.h"
#include "maps/ui/TiskMapDlg.h"
#include "maps/ui/ViewPunch.h"
#include "net/SplitClient.h"
#include "net/ui/AppSrv.h"
#include "net/ui/FTPEvent.h"
#include "net/ui/OptSpectators.h"
#include "net/ui/PostOffice.h"
#include "net/ui/PrintSplits.h"
#include "net/ui/ShowSplits.h"
#include "net/ui/komentat.h"
#include "platform/FileCase.h"
#include "reports/AdminLists.h"
#include "reports/CourseReports.h"
#include "reports/ECardLists.h"
#include "reports/IntervalReport.h"
#include "reports/PlaceCalc.h"
#include "reports/ui/CalculatePointsF.h"
#include "reports/ui/CilVysl.h"
#include "reports/ui/SelectResults.h"
#include "reports/ui/SelectStartlists.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolBar>

#include <tuple>

namespace {

// A question of the menus: Yes goes on.
bool confirmed(const QString &message)
{
    // Anything but mrYes counts as a refusal, so callers can leave or skip the action on a false
    // result without telling No apart from a dialog that was closed.
    return MyMessageDlg(QString(), message, mtConfirmation, mbYesNo, 0) == mrYes;
}

void warn(const QString &message)
{
    MyMessageDlg(QString(), message, mtWarning, mbOK, 0);
}

// Gives an index into the per-stage arrays of the event settings, such as MapFileName and
// MapLocked, which the commands below read and write directly.
int currentStageIndex()
{
    // The clamp keeps the index within 1..MaxStages whatever CurrentStage holds: a stage of 0
    // gives 1, and one above MaxStages gives MaxStages. The commands therefore act on an existing
    // array element, though not necessarily on one that matches CurrentStage exactly.
    return qBound(1, int(CurrentStage), MaxStages);
}

} // namespace

// Binds each menu item, by its name in `items`, to a handler, so the menus must have filled
// `items` before this runs. Simple commands are written here as lambdas; those with longer checks
// call a method of the form. RunMenuTarget takes a name, a callable and the arguments to call it
// with, and hands back what the callable returns, which some commands use to decide what follows.
void TMainForm::buildMenuCommands()
{
    // No exception ends the program: each command shows its failure under its own caption.
    const auto on = [this](const char *name, auto handler) {
        // The item is looked up once, at binding, and its pointer is kept in the handler. A name
        // that `items` does not hold gives nullptr, for which Qt makes no connection, so a new
        // command needs its item under exactly this name.
        QAction *item = items.value(QLatin1String(name));
        // The caption is read when the command is chosen, not when it is bound, so after a change
        // of language a failure is shown under the item's new text. With `this` as the context
        // object, Qt drops the connection when the form is destroyed.
        connect(item, &QAction::triggered, this,
            [item, handler] { RunGuarded(CaptionOperation(item->text()), handler); });
    };
    // The view commands are enabled only with a map window; this one keeps them safe anyway.
    const auto onView = [this, on](const char *name, auto handler) {
        // MapView is tested at each choice of the command and not while binding, because the view
        // can be set or replaced later. Handlers bound through onView may therefore use MapView
        // without a test of their own at the start.
        on(name, [this, handler] {
            if (MapView) handler();
        });
    };
    // Both change the course setting of the stage: the map and the course-setting bar follow.
    const auto refreshCourseSetting = [this] {
        // The map is redrawn only when there is a view, while the course-setting bar is refreshed
        // in either case, so a stage import or compression without a map still brings the bar up
        // to date.
        if (MapView) MapView->Redraw();
        RefreshCourseBar(true);
    };
    // The local name hides the method of the same name, so `this->` is needed to reach the method.
    // The hooks are built afresh each time a command asks for them.
    const auto courseDisplayHooks = [this] { return this->courseDisplayHooks(); };

    // File menu
    on("Importstage1", [this, refreshCourseSetting] {
        // The refresh is placed after the import returns, so the map and the bar show the imported
        // stage and not the data from before it.
        RunMenuTarget("ImportStageData", [this] { ImportStageData(this); });
        refreshCourseSetting();
    });
    // The result imports end by refreshing the map and the course-setting bar themselves.
    const auto importHooks = [this] {
        // Starts from the map window's usual hooks and replaces only RefreshCourseList, so that an
        // import calling it refreshes the bar with `initial` set. The hooks are built when the
        // command is chosen, which lets them reflect the map window of that moment.
        TCourseMapHooks hooks = courseMapHooks();
        hooks.RefreshCourseList = [this] { RefreshCourseBar(true); };
        return hooks;
    };
    on("ImportSPORTidentformat1", [this, importHooks] {
        RunMenuTarget("RunImportSIResultsDialog", [this, importHooks] {
            RunImportSIResultsDialog(this, importHooks(), [this](const QString &file) {
                // A template that comes with the results is loaded with the view kept and with the
                // dimming the event already has. Its loading changes the event, hence DataChanged,
                // so that closing the event asks to save it.
                LoadMapTemplate(file, true, EventSettingsBuf.DimmedMap != 0);
                DataChanged = true;
            });
        });
    });
    on("ImportWOC2003", [importHooks] {
        RunMenuTarget(
            "ImportSplitTimesWOC2003", [importHooks] { ImportSplitTimesWOC2003(importHooks()); });
    });
    on("ImportWOC2008mn", [importHooks] {
        RunMenuTarget(
            "ImportSplitTimesWOC2008", [importHooks] { ImportSplitTimesWOC2008(importHooks()); });
    });
    on("Compressdata1", [refreshCourseSetting] {
        // The target's result decides here: only a true result is followed by the refresh, so a
        // compression that reports false leaves the map and the bar as they are.
        if (RunMenuTarget("ConfirmAndCompressData", [] { return ConfirmAndCompressData(); }))
            refreshCourseSetting();
    });
    on("Readdatafrombackup1", [this] { Readdatafrombackup1Click(); });
    on("Opentemplate1", [this] { Opentemplate1Click(); });
    on("Closetemplate1", [this] { Closetemplate1Click(); });
    on("FilePrintItem", [this] {
        // The answer travels as a plain int, because PrintWindowForAnswer expects it in that form;
        // pwCancelled is sorted out before any setting is touched.
        const int answer
            = RunMenuTarget("AskPrintWindow", [this] { return int(AskPrintWindow(this)); });
        if (answer == pwCancelled) return;
        // ViewCorners fills the four corner values and PrintWindowForAnswer turns them into
        // `rect`. The && chain keeps that order: without a view, or when either call reports
        // false, the corners are not used and the stored PrintWindowRect stays as it was.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        TPrintWindowRect rect;
        // The two answers that measure the view need one; the typed size is stored already.
        if (MapView && MapView->ViewCorners(x0, y0, x1, y1)
            && PrintWindowForAnswer(answer, x0, y0, x1, y1, rect))
            EventSettingsBuf.PrintWindowRect
                = TRealRect {rect.Left, rect.Top, rect.Right, rect.Bottom};
        // Runs for every answer except a cancelled one, also when no rectangle was stored just
        // above. It comes after the assignment so that the view works from the new
        // PrintWindowRect.
        if (MapView) MapView->SelectPrintWindow();
    });

    // View menu
    onView("Refresh1", [this] { RunMenuTarget("Redraw", [this] { MapView->Redraw(); }); });
    // The frame is started at the zoom the map already has, so placing it chooses another part of
    // the map and not another scale.
    onView("Move1", [this] {
        RunMenuTarget(
            "BeginZoomFrame", [this](double zoom) { MapView->BeginZoomFrame(zoom); },
            MapView->Zoom());
    });
    // The one way from the menu's zoom commands to ZoomTo, whether the factor is relative to the
    // current zoom or fixed by the item.
    const auto zoomTo = [this](double factor) {
        RunMenuTarget(
            "ZoomTo", [this](double f) { ZoomTo(f); }, factor);
    };
    // The new factor is worked out from the zoom at the moment of choice. From 0.5 this asks for
    // 1, a larger zoom, so ZoomTo goes through the zoom frame; Zoomout1 from 0.5 asks for 0.25,
    // which is applied at once.
    onView("Zoomin1", [this, zoomTo] { zoomTo(MapView->Zoom() * 2); });
    onView("Zoomout1", [this, zoomTo] { zoomTo(MapView->Zoom() / 2); });
    onView("Entire1", [this] {
        RunMenuTarget("ZoomEntire", [this] {
            // ZoomEntire decides the factor itself, so the check mark can only be set afterwards,
            // from the zoom that resulted. Asked for earlier, Zoom would still give the old
            // factor.
            MapView->ZoomEntire();
            CheckZoomMenu(MapView->Zoom());
        });
    });
    on("Dimmedmap1", [this] { Dimmedmap1Click(); });
    const QStringList zoomItems = ZoomMenuItems();
    // Paired by position with the names from ZoomMenuItems: the first name gets 0.125, the third
    // 0.5, the eighth 4. The loop runs over the names, so a name added there needs its factor here
    // at the same place, or the index would run past the end of this array.
    const double zoomFactors[] = {0.125, 0.25, 0.5, 0.75, 1, 1.5, 2, 4};
    for (qsizetype i = 0; i < zoomItems.size(); ++i) {
        const double factor = zoomFactors[i];
        // The factor is copied into the handler because the loop variable is gone by the time an
        // item is chosen.
        connect(items.value(zoomItems[i]), &QAction::triggered, this, [this, zoomTo, factor] {
            if (MapView) zoomTo(factor);
        });
    }
    on("Other1", [this] { Other1Click(); });

    // Course setting menu
    // The print selection of descriptions, maps and control cards; one at a time, and the
    // three commands stay locked while it is open.
    on("Descriptions", [this] { DescriptionsClick(); });
    on("Maps", [this] { MapsClick(); });
    on("Cards", [this] { CardsClick(); });
    // From here on printSelectionClick has something to call. The three print commands pass their
    // kind, 1 to 3, through this function and share one selection window.
    PrintSelection = [this](int kind) { ShowPrintSelection(kind, this); };
    TPrintSelectionHooks printHooks;
    // The hook holds a QPointer and not a bare `this`: it turns null when the form is destroyed,
    // so a selection window that releases its lock after that point does nothing instead of
    // calling into a dead form.
    printHooks.LockPrintCommands = [form = QPointer<TMainForm>(this)](bool lock) {
        if (form) form->LockPrintCommands(lock);
    };
    printHooks.ShowDescriptionSheets = [](const QStringList &list, bool oneForClass) {
        ShowDescriptionSheets(dsPrintList, list, oneForClass);
    };
    // Returns false when the dialog is not accepted, leaving `settings` untouched. Otherwise the
    // choice is converted into `settings` for the caller, and with `print` set the list is also
    // printed at once from the choice itself, without going through the conversion.
    printHooks.ShowMapPrintDialog
        = [this](const QStringList &list, bool print, TMapPrintSettings &settings) {
              TMapPrintChoice choice;
              if (!ShowMapPrintDialog(int(list.size()), print, choice, this)) return false;
              settings = MapPrintSettingsOf(choice);
              if (print) PrintMapListWith(list, choice);
              return true;
          };
    // The counterpart of the dialog hook: settings obtained there with `print` off are converted
    // back into a print choice, and the list is printed without another dialog.
    printHooks.PrintItemList = [](const QStringList &list, const TMapPrintSettings &settings) {
        PrintMapListWith(list, MapPrintChoiceOf(settings));
    };
    printHooks.ShowPunchCardsForList = [](const QStringList &list) { ShowPunchCardsForList(list); };
    SetPrintSelectionHooks(printHooks);
    on("Lockcontrols1", [this] { Lockcontrols1Click(); });
    on("Findcontrol1", [this] { Findcontrol1Click(); });
    on("Importcoordinates1", [this] {
        RunMenuTarget(
            "ImportControlCoordinates", [this] { ImportControlCoordinates(courseMapHooks()); });
    });
    on("Changecodeofcontrol1", [this] {
        RunMenuTarget(
            "ChangeControlCode",
            [this](int oldCode, int newCode) {
                ChangeControlCode(oldCode, newCode, courseMapHooks());
            },
            0, 0);
    });
    on("Ordercontrols1", [this] {
        RunMenuTarget("OrderControlsByClass", [this] { OrderControlsByClass(courseMapHooks()); });
    });
    on("Stretchcontrols1", [this] {
        RunMenuTarget("StretchControls", [this] { StretchControls(courseMapHooks()); });
    });
    on("Generatetextdescriptions1",
        [] { RunMenuTarget("GenerateTextDescriptions", [] { GenerateTextDescriptions(); }); });
    on("Editpunchpattern1",
        [this] { RunMenuTarget("ShowPunchEditor", [this] { ShowPunchEditor(this); }); });
    on("Exportpunchesforcontrols1",
        [] { RunMenuTarget("ExportControlPunches", [] { ExportControlPunches(); }); });
    on("Importpunchesforcontrols1",
        [] { RunMenuTarget("ImportControlPunches", [] { ImportControlPunches(); }); });
    // The hidden control cards of a class, of all classes and of all teams of a class.
    const std::pair<const char *, int> punchCardItems[]
        = {{"Punchingcard1", 1}, {"Forallclasses1", 2}, {"Forallteamsinclass1", 3}};
    for (const auto &item : punchCardItems) {
        // Copied out of the table so that the handler owns its mode; the loop and its table no
        // longer exist when the item is chosen.
        const int mode = item.second;
        on(item.first, [mode] {
            // Modes 1 and 3 concern one class, so the user must pick it first, and giving up there
            // ends the command. Mode 2 covers all classes: the && stops at its first test and no
            // class dialog appears.
            if (mode != 2 && !SelectClassDlg(LangText("Vzorové ražení", "Punch pattern card")))
                return;
            RunMenuTarget(
                "ShowPunchCards", [](int m) { ShowPunchCards(m); }, mode);
        });
    }
    on("Setcourse1", [this, courseDisplayHooks] {
        RunMenuTarget("ShowSetCourse",
            [this, courseDisplayHooks] { ShowSetCourse(courseDisplayHooks(), this); });
        RefreshCourseBar(false);
    });
    on("Calculatelengths1", [this] {
        RunMenuTarget(
            "CalculateCourseLengths", [](int code) { CalculateCourseLengths(code); }, 0);
        RefreshCourseBar(false);
    });
    on("EnterClimbing1", [this, courseDisplayHooks] {
        RunMenuTarget("ShowClimbEditor",
            [this, courseDisplayHooks] { ShowClimbEditor(courseDisplayHooks(), this); });
        RefreshCourseBar(false);
    });
    // The courses and controls editors of the current stage.
    on("Courses1", [this] {
        // A negative id for the first course means the stage has no course at all, so the user
        // gets a message instead of an empty editor.
        if (CourseIdOfStageNth(1) < 0) {
            MyMessageDlg(
                QString(), LangText("Tratě nebyly zadány", "No courses"), mtWarning, mbOK, 0);
            return;
        }
        // The editor gets a callback for the course-setting bar, so the bar can follow changes
        // while the editor is in use and not only after this call returns.
        RunMenuTarget("ShowCoursesEditor",
            [this] { ShowCoursesEditor([this] { RefreshCourseBar(false); }, this); });
    });
    on("Kontroly1", [this] {
        TControlRows points;
        // The rows are filled only to see whether the current stage has any controls. They are
        // local to this check; the editor is opened without them.
        points.Fill();
        if (points.Count() == 0) {
            MyMessageDlg(QString(),
                LangText("Kontroly pro etapu %s nebyly zadány", "No controls in stage No.%s")
                    .replace(QLatin1String("%s"), QString::number(CurrentStage)),
                mtWarning, mbOK, 0);
            return;
        }
        RunMenuTarget("ShowControlsEditor", [this] { ShowControlsEditor(this); });
    });
    // The description editor, without a control to open on.
    on("Piktogramy1", [] {
        RunMenuTarget(
            "ShowDescriptionEditor", [](int number) { ShowDescriptionEditor(number); }, 0);
    });
    // The variant editor and the import of OCAD's relay variants.
    on("Editvariants1",
        [this] { RunMenuTarget("ShowEditVariants", [this] { ShowEditVariants(this); }); });
    on("ImportteamvariantsfromOCAD1", [] {
        QString fileName;
        if (!ExecuteFileDialog(
                LangText("Importovat varianty štafet z OCADu", "Import relay variants from OCAD"),
                fileName, LangText("Všechny druhy", "All types") + QStringLiteral("|*.*"), false,
                GetDataFolder()))
            return;
        RunMenuTarget(
            "ImportTeamVariantsOcad", [](const QString &file) { ImportTeamVariantsOcad(file); },
            fileName);
    });
    on("IOFXML1", [this] {
        RunMenuTarget("ImportCoursesIofXml", [this] { ImportCoursesIofXml(courseMapHooks()); });
    });
    on("TRKNTXT1", [this] {
        RunMenuTarget("ImportCoursesTxt", [this] { ImportCoursesTxt(courseMapHooks()); });
    });
    on("ExportCoursesIOFXML",
        [] { RunMenuTarget("ExportCoursesIofXml", [] { ExportCoursesIofXml(); }); });
    const auto classesEditor = [this](int mode) {
        RunMenuTarget(
            "ShowClassesEditor", [this](int m) { ShowClassesEditor(m, this); }, mode);
    };
    on("Classes1", [classesEditor] { classesEditor(1); });
    on("Entryintervals1", [this] { Entryintervals1Click(); });
    on("Checkintervals1", [] {
        RunMenuTarget(
            "CheckStartIntervals", [](TReportMode mode) { CheckStartIntervals(mode); }, rmScreen);
    });
    // The course reports, each on screen.
    const auto courseReport = [](const char *name, void (*report)(TReportMode)) {
        // Serves the reports whose only parameter is the report mode. Reports with further
        // parameters, such as ReportCodeSequences, do not fit the function pointer type and bring
        // a lambda of their own.
        RunMenuTarget(
            name, [report](TReportMode mode) { report(mode); }, rmScreen);
    };
    // Shares ReportCodeSequences with the next command; only byCourses differs, false to list by
    // classes here and true to list by courses there.
    on("Codesbyclasses1", [] {
        RunMenuTarget(
            "ReportCodeSequences",
            [](TReportMode mode, bool byCourses) { ReportCodeSequences(mode, byCourses); },
            rmScreen, false);
    });
    on("Codesbycourses1", [] {
        RunMenuTarget(
            "ReportCodeSequences",
            [](TReportMode mode, bool byCourses) { ReportCodeSequences(mode, byCourses); },
            rmScreen, true);
    });
    on("Classesbycourses1",
        [courseReport] { courseReport("ReportClassesByCourses", ReportClassesByCourses); });
    on("Statisticsaboutleg1", [courseReport] { courseReport("ReportLegUsage", ReportLegUsage); });
    on("Classesbyfirstcontrols1",
        [courseReport] { courseReport("ReportFirstControls", ReportFirstControls); });
    on("Statisticsaboutcontrols1",
        [courseReport] { courseReport("ReportControlLoad", ReportControlLoad); });
    on("Classesandcourses1",
        [courseReport] { courseReport("ReportControlUsage", ReportControlUsage); });
    on("Lengthsforallteams1",
        [courseReport] { courseReport("ReportRelayLengths", ReportRelayLengths); });
    on("Climbingforallteams1",
        [courseReport] { courseReport("ReportRelayClimb", ReportRelayClimb); });
    on("Codesforallteams1", [courseReport] { courseReport("ReportRelayCodes", ReportRelayCodes); });
    on("Exportclasses1",
        [] { RunMenuTarget("ExportClassesToText", [] { ExportClassesToText(); }); });
    const auto drawVariants = [](int mode) {
        // The mode separates the two commands on a class: 1 draws the whole class, 2 adds to it.
        // The draw for all classes has a function of its own and does not come through here.
        RunMenuTarget(
            "DrawVariantsClass", [](int m) { DrawVariantsClass(m); }, mode);
    };
    on("Wholeclass1", [drawVariants] { drawVariants(1); });
    on("Addtoclass1", [drawVariants] { drawVariants(2); });
    on("Allclasses1",
        [] { RunMenuTarget("DrawVariantsAllClasses", [] { DrawVariantsAllClasses(); }); });

    // Event administration menu
    on("Competitors1", [this] {
        // A false result ends the command before the log entry, so the log records only windows
        // that were really asked to open. The finish window and the print commands start with the
        // same check.
        if (!CheckVariantDrawVersion(true)) return;
        WriteLog(QStringLiteral("Edit competitors"), 2);
        RunMenuTarget("ShowCompetitorsWindow", [this] { ShowCompetitorsWindow(this); });
    });
    // The finish window of one lane.
    on("Timetaking1", [this] {
        if (!CheckVariantDrawVersion(true)) return;
        WriteLog(QStringLiteral("Finish window"), 2);
        RunMenuTarget("ShowFinishWindow", [this] { ShowFinishWindow(this); });
    });
    // The application server, the link to it and the remote split printing.
    on("RunAppSrv1", [this] { RunMenuTarget("ShowAppServer", [this] { ShowAppServer(this); }); });
    // Qt turns the mark of a checkable item before it emits `triggered`, so ConnectServerClick
    // already finds the mark changed when it starts. The item is tested for null because
    // setCheckable is called on it directly.
    if (QAction *link = items.value(QStringLiteral("ConnectServer"))) link->setCheckable(true);
    on("ConnectServer",
        [this] { RunMenuTarget("ConnectServerClick", [this] { ConnectServerClick(); }); });
    on("PrintSplits",
        [this] { RunMenuTarget("ShowPrintSplits", [this] { ShowPrintSplits(this); }); });
    on("ResetSemafor1",
        [] { RunMenuTarget("ResetBusySemaphores", [] { ResetBusySemaphores(); }); });
    // E-mail to clubs and their address labels.
    on("PostOffice", [this] { RunMenuTarget("ShowPostOffice", [this] { ShowPostOffice(this); }); });
    // The upload of the result pages.
    on("onlineresults",
        [this] { RunMenuTarget("ShowOnlineResultsFtp", [this] { ShowOnlineResultsFtp(this); }); });
    // Live results and spectator controls: their records come with the split timer.
    on("Liveresults1", [this] {
        // The window is opened before the split timer is started, since the timer hands queued
        // split records to the live displays and needs one to exist. SpectatorControl1 keeps the
        // same order.
        RunMenuTarget("ShowSpectatorResults", [this] { ShowSpectatorResults(this); });
        startSplitTimer();
    });
    on("SpectatorControl1", [this] {
        RunMenuTarget("ShowSpectatorControl", [this] { ShowSpectatorControl(this); });
        startSplitTimer();
    });
    on("OptSpectators1",
        [this] { RunMenuTarget("ShowSpectatorOptions", [this] { ShowSpectatorOptions(this); }); });
    // The speaker screen, a new window each time.
    on("Speaker", [this] { RunMenuTarget("ShowSpeaker", [this] { ShowSpeaker(this); }); });
    // The result and start list wizards and the automatic results.
    on("StartForclass1",
        [this] { RunMenuTarget("RunStartListsWizard", [this] { RunStartListsWizard(this); }); });
    on("ResultForclass2",
        [this] { RunMenuTarget("RunResultListsWizard", [this] { RunResultListsWizard(this); }); });
    on("AutomaticResults1",
        [this] { RunMenuTarget("ShowAutomaticResults", [this] { ShowAutomaticResults(this); }); });
    on("Competitor1", [this] {
        RunMenuTarget(
            "ShowCompetitorWindow",
            [this](const QString &id, bool team) { ShowCompetitorWindow(id, team, this); },
            QString(), false);
    });
    on("Clubs1", [this] { RunMenuTarget("ShowClubsEditor", [this] { ShowClubsEditor(this); }); });
    on("ClassesEvent1", [this] { ClassesEvent1Click(); });
    on("mnuRentedCardsList", [] {
        RunMenuTarget(
            "ShellRunProgram",
            [](const QString &program, const QString &file) { ShellRunProgram(program, file); },
            QStringLiteral("notepad"), RentalCardsFileName());
    });
    on("Markrentedcards2", [this] { Markrentedcards2Click(); });
    on("AssignGroups1",
        [] { RunMenuTarget("AssignStartGroupsByClub", [] { AssignStartGroupsByClub(); }); });
    on("Rotategroups1", [] { RunMenuTarget("RotateStartGroups", [] { RotateStartGroups(); }); });
    const auto screenList
        = [](const char *name, void (*list)(TReportMode)) { RunMenuTarget(name, list, rmScreen); };
    on("Clubs2", [screenList] { screenList("WriteClubFeesList", WriteClubFeesList); });
    on("Classes2", [screenList] { screenList("WriteClassesOverview", WriteClassesOverview); });
    on("Duplicates1", [] {
        RunMenuTarget(
            "ListDuplicates", [](bool ask) { ListDuplicates(ask); }, false);
    });
    on("Finishqueue1", [this] {
        // The leading :: picks the free function. Without it the name would find the form's own
        // ShowFinishQueueWindow, which takes no parent and is there for the self-tests.
        RunMenuTarget("ShowFinishQueueWindow", [this] { ::ShowFinishQueueWindow(this); });
    });
    on("Viewcard1", [this] { RunMenuTarget("ShowECardView", [this] { ShowECardView(this); }); });
    on("Printtickets1",
        [this] { RunMenuTarget("ShowFinishTickets", [this] { ShowFinishTickets(this); }); });
    on("Finishtimes1",
        [this] { RunMenuTarget("ShowFinishTimes", [this] { ShowFinishTimes(this); }); });
    on("FinishtimesCOMET1",
        [this] { RunMenuTarget("ShowFinishTimesComet", [this] { ShowFinishTimesComet(this); }); });
    on("ReadSIRadio1", [this] { RunMenuTarget("ShowReadRadio", [this] { ShowReadRadio(this); }); });
    on("StartQueue1",
        [this] { RunMenuTarget("ShowStartQueue", [this] { ShowStartQueue(this); }); });
    on("SimulatorofSPORTident1", [] {
        int hours = 0;
        int minutes = 0;
        // Fills both values by reference with the event's zero time, and they then go to the
        // simulator as its arguments. They are read at each choice, so a zero time changed in the
        // meantime is used.
        CurrentZeroTime(hours, minutes);
        RunMenuTarget(
            "ShowSISimulator", [](int h, int m) { ShowSISimulator(h, m); }, hours, minutes);
    });
    const auto ticketPort = [](bool open) {
        RunMenuTarget(
            "OpenTicketPrinterPort", [](bool o) { OpenTicketPrinterPort(o); }, open);
    };
    // Both users of this lambda run over the finish queue and differ only in the action: 1
    // recalculates the results, 2 prints them. The from, to, lane and status arguments are 0 for
    // both.
    const auto recalc = [](int action) {
        RunMenuTarget(
            "RecalcFromFinishQueue",
            [](int a, int from, int to, int lane, int status) {
                RecalcFromFinishQueue(a, from, to, lane, status);
            },
            action, 0, 0, 0, 0);
    };
    on("Recalculateresults1", [recalc] {
        // Only a Yes reaches the recalculation, which rewrites the results of competitors in the
        // queue; any other answer leaves them untouched.
        if (confirmed(LangText("Přepočítat výsledky závodníků z cílové fronty?",
                "Recalculateead result of competitors from finish queue?")))
            recalc(1);
    });
    on("Printpreliminaryresults1", [recalc, ticketPort] {
        if (!confirmed(LangText("Vytisknout výsledky závodníků z cílové fronty?",
                "Print result of competitors from finish queue?")))
            return;
        // The port is opened only after the question was answered with Yes and is closed again
        // when the printing returns. The printing has to stay between the two calls, as it writes
        // to the ticket printer's port.
        ticketPort(true);
        recalc(2);
        ticketPort(false);
    });
    on("Printpreliminaryresultsbyclub1", [ticketPort] {
        // The same bracket of opening, printing and closing as above, here without a question
        // first.
        ticketPort(true);
        RunMenuTarget("PrintPreliminaryResultsByClub", [] { PrintPreliminaryResultsByClub(); });
        ticketPort(false);
    });
    on("ReadSIlog1", [] {
        if (confirmed(LangText("Načíst znovu ražení závodníků z logu?",
                "Read punches of competitors again from log?")))
            RunMenuTarget("ReadCompetitorsFromLog", [] { ReadCompetitorsFromLog(); });
    });
    on("ReadFTlog1", [] {
        if (confirmed(
                LangText("Načíst znovu cílové časy z logu?", "Read finish times again from log?")))
            RunMenuTarget("LoadFinishTimesFile", [] { LoadFinishTimesFile(); });
    });
    on("Movestarttime1", [] {
        if (confirmed(LangText(
                "Posunout start všech závodníků?", "Move start time for all the competitors?")))
            RunMenuTarget("ShiftStartTimes", [] { ShiftStartTimes(); });
    });
    on("Movepunchtimes1", [] { RunMenuTarget("ShiftPunchTimes", [] { ShiftPunchTimes(); }); });
    on("RelayStart01", [this] { RelayStart01Click(); });
    on("ListOfNotFinished1", [screenList] { screenList("ListNotFinished", ListNotFinished); });
    on("ForceRefreshbuffers1", [this] { ForceRefreshbuffers1Click(); });
    on("RefreshBuffers2", [this] { RefreshBuffers2Click(); });
    on("Calculateplaces1",
        [] { RunMenuTarget("CalculateSplitPlaces", [] { CalculateSplitPlaces(); }); });
    const auto stageTotals = [](int from, int to, int relay) {
        RunMenuTarget(
            "CalculateStageTotals", [](int f, int t, int r) { CalculateStageTotals(f, t, r); },
            from, to, relay);
    };
    // CurrentStage is read when the command is chosen, not when it is bound. With stage 3 current
    // this asks for totals over stages 1 to 3 with the relay flag 0; CalculateRelayPlaces1 sets
    // the flag instead and passes 0 for both stages.
    on("Calculatestages1", [stageTotals] { stageTotals(1, CurrentStage, 0); });
    on("CalculateRelayPlaces1", [stageTotals] { stageTotals(0, 0, 1); });
    on("Calculatepoints1", [this] {
        RunMenuTarget("RunCalculatePointsDialog", [this] { RunCalculatePointsDialog(this); });
    });
    on("StartForstart1", [] {
        RunMenuTarget(
            "WriteStarterStartList",
            [](TReportMode mode, int start) { WriteStarterStartList(mode, start); }, rmScreen, 0);
    });
    on("ListCompByCards1", [] {
        RunMenuTarget(
            "WriteECardStartList", [](TReportMode mode) { WriteECardStartList(mode); }, rmScreen);
    });
    // Hidden items whose commands were retired: choosing them does nothing.
    for (const char *name : {"StartForclub1", "Forclassmultistage1", "Forclubmultistage1",
             "Forclassrelay1", "Forclasswithsplittimes1", "ExportIOF1", "Exportresults1",
             "Multistageresults1", "Relayresults1", "Classresultswithsplittimes1", "Relayresults2"})
        on(name, [] {});

    // Analysis menu: the runners' routes of a routes file, the map redrawn with them.
    on("ImportRoute1", [this] {
        RunMenuTarget("ImportRunnerRoutes", [this] {
            ImportRunnerRoutes(QString(), true, [this] {
                if (MapView) MapView->Redraw();
            });
        });
    });
    // The runners' routes the map shows, and the course-setting bar shown or hidden.
    on("SelectRoutes1", [] { RunMenuTarget("SelectShownRoutes", [] { SelectShownRoutes(); }); });
    // The selected course's runner's way as a new line, shown selected for one repaint.
    on("Preparerunnersway1", [] {
        // Without a map form there is no selection to read, and kind and id both go to the target
        // as 0.
        const qint32 kind = MapForm ? MapForm->SelectionKind : 0;
        const qint32 id = MapForm ? MapForm->SelectionId : 0;
        const qint32 lineId = RunMenuTarget(
            "PrepareRunnersWayForSelection",
            [](qint32 k, qint32 i) { return PrepareRunnersWayForSelection(k, i); }, kind, id);
        // An id of 0 or less means that no line was made, so the selection on the map is left
        // alone.
        if (lineId <= 0 || !MapForm) return;
        // The order matters: the line must be selected while RedrawMap paints, or it would not
        // appear highlighted. Clearing SelectionKind only afterwards leaves the highlight in the
        // picture but no selected object for later commands, and the next repaint draws the line
        // plainly.
        MapForm->SetSelection(skLine, lineId);
        MapForm->RedrawMap();
        MapForm->SelectionKind = 0;
    });
    on("ShowCSBar1", [this] { ShowCSBar1Click(); });
    // The next drag on the map moves the template, or every point and line of the stage.
    for (const auto &[item, mode, cursor] : {std::tuple {"Movemap1", int(tmMoveTemplate), 21},
             std::tuple {"Movecontrols1", int(tmMoveControls), 22}})
        on(item, [mode, cursor] {
            // Choosing the item moves nothing yet; it sets the tool mode that the next drag on the
            // map will act on.
            RunMenuTarget(
                "SetMapToolMode",
                [cursor](int m) {
                    // The mode is stored even when there is no map form, while the cursor needs
                    // one. Mode and cursor come from the same row of the table above, so the
                    // pointer shows which of the two moves is pending.
                    CurrentToolMode = qint16(m);
                    if (MapForm) MapForm->SetMapCursor(cursor);
                },
                mode);
        });

    // Options menu
    on("OptApplication1",
        [this] { RunMenuTarget("TFOptApp", [this] { OptApplication1Click(); }); });
    on("OptEvent1", [this] {
        // The callback given to the dialog brings the main window into line with changed settings.
        // Switching the stage has to come first in it: with stage 4 current and the count lowered
        // to 3 it switches to stage 3, and the caption, the menus and the bar that follow then
        // describe stage 3 and not one that is gone.
        RunMenuTarget("TFOptEvent", [this] {
            // Stage count and relay flags change what the menus and the course bar offer.
            TFOptEvent dialog(this, [this] {
                // With fewer stages the current one may be gone: work goes on in the last left.
                if (CurrentStage > EventSettingsBuf.StageCount)
                    SwitchStage(EventSettingsBuf.StageCount, false);
                ShowCaption();
                ApplyMenuCaptions();
                RefreshCourseBar(true);
            });
            dialog.exec();
        });
    });
    on("OptCourses1", [this] { RunMenuTarget("TFOptCourses", [this] { OptCourses1Click(); }); });
    on("OptEventAdmin1", [] {
        RunMenuTarget(
            "ShowEventAdminOptions", [](int page) { ShowEventAdminOptions(page); },
            EvAdminPageGeneral);
    });
    on("mniUpdatePersonArchive",
        [] { RunMenuTarget("ShowPersonArchiveUpdate", [] { ShowPersonArchiveUpdate(); }); });
    on("mniUpdateClubArchive",
        [] { RunMenuTarget("ShowClubArchiveUpdate", [] { ShowClubArchiveUpdate(); }); });
    on("Table1", [] { RunMenuTarget("ShowAnalysisTable", [] { ShowAnalysisTable(); }); });
    on("Legsplittimes1",
        [] { RunMenuTarget("ShowAnalysisSplittimes", [] { ShowAnalysisSplittimes(); }); });
    on("Chart1", [] { RunMenuTarget("ShowAnalysisChart", [] { ShowAnalysisChart(); }); });
    on("CompareLegs1", [] { RunMenuTarget("ShowAnalysisLegs", [] { ShowAnalysisLegs(); }); });
    on("Animation1", [] { RunMenuTarget("ShowSimulation", [] { ShowSimulation(); }); });
    on("ExportforWWW1",
        [] { RunMenuTarget("ShowAnalysisWebExport", [] { ShowAnalysisWebExport(); }); });
    // The text result imports of another timing system's race.
    on("ImportResults1",
        [] { RunMenuTarget("RunImportTextResultsDialog", [] { RunImportTextResultsDialog(); }); });
    on("ImportSWE1", [] { RunMenuTarget("ImportSWESplitTimes", [] { ImportSWESplitTimes(); }); });
    on("OptAnalysis1", [] {
        RunMenuTarget(
            "ShowAnalysisOptions", [](int page) { ShowAnalysisOptions(page); }, 1);
    });
    on("TemplateDPI1", [this] { TemplateDPI1Click(); });
    on("Prn2BMP1", [this] {
        // ShowPrintToBmp gets these texts as one list and has no names to tell them apart, so
        // their order is part of the call. Insert or move an entry only together with the code
        // that reads them.
        const QStringList texts {
            LangText("Převod souboru Epson do BMP", "Convert Epson file to BMP"),
            LangText("Najít soubor", "Find file"),
            LangText("Typ souboru tiskárny", "Printer file type"),
            QStringLiteral("16 ") + LangText("Barev", "Colours"),
            LangText("Černobíle", "Black-White"), LangText("Barvy BMP", "BMP colours"),
            QStringLiteral("Laser color - OCAD 4 ")
                + LangText("jen - nekomprimovaný tisk", "only -noncompressed print"),
            QStringLiteral("Epson 24 ") + LangText("jehel", "needles")
                + QStringLiteral(" (LQ1050)")};
        // The first text, the title, is also the target's argument, but the lambda ignores it and
        // passes on the whole list.
        RunMenuTarget(
            "ShowPrintToBmp", [this, texts](const QString &) { ShowPrintToBmp(texts, this); },
            texts.first());
    });
    on("Reports2", [this] {
        openFormatFile(LangText("Vyber sestavu", "Select report"),
            QStringLiteral("TRKN reports (*.qer)|*.QER"));
    });
    on("SplitTimesFormat", [this] {
        openFormatFile(LangText("Vyber soubor", "Select file"),
            QStringLiteral("SPlittimes Format (*.spf)|*.SPF"));
    });
    on("Plotterdriver1", [this] {
        RunMenuTarget("ShowPlotterDefinition", [this] { ShowPlotterDefinition(this); });
    });
    on("Takecoordinatesbyplotter1",
        [] { RunMenuTarget("TakeCoordinatesByPlotter", [] { TakeCoordinatesByPlotter(); }); });
    on("Reindex1", [this] { Reindex1Click(); });
    on("Stage", [this] { StageClick(); });
    on("Indexuj1", [] {
        RunMenuTarget("RebuildCourseSettingIndexes", [] { RebuildCourseSettingIndexes(); });
    });

    // Done last, over a table of names and keys. A name in the table without an item in `items` is
    // skipped, so the table may list more than the menus hold.
    for (const TMenuShortcut &shortcut : MenuShortcuts()) {
        if (QAction *item = items.value(QLatin1String(shortcut.Name)))
            item->setShortcut(QKeySequence(QLatin1String(shortcut.Keys)));
    }
}

// ---- File menu

void TMainForm::Readdatafrombackup1Click()
{
    // The backup belongs to the open event: its name is the event's name with the backup extension
    // added, and the question shows it so the user can see which file will be read.
    const QString backup = CurrentEventName + Product::BackupExt;
    if (!confirmed(LangText("Načíst data ze záložního souboru", "Read data form backup file")
            + QLatin1Char(' ') + backup))
        return;
    // Checked before anything is read, so a missing backup ends in a message and leaves the
    // event's data as it is.
    if (!ExistsNoCase(backup)) {
        MyMessageDlg(QString(),
            LangText("Záložní soubor nebyl nalezen", "Backup file was not found") + QLatin1Char(' ')
                + backup,
            mtError, mbOK, 0);
        return;
    }
    RunMenuTarget("ReadDataFromBackup", [this] { ReadDataFromBackup(); });
    // The data behind the map and the course-setting bar was replaced by the backup, so both are
    // brought up to date after the reading. The map needs a view for that; the bar does not.
    if (MapView) MapView->Redraw();
    RefreshCourseBar(true);
}

void TMainForm::Opentemplate1Click()
{
    // The string works both ways: it goes into ChooseFileIn as the file filter and comes back as
    // the chosen file. After a false result it must not be used as a file name.
    QString file = QStringLiteral("Bitmap file |*.BMP");
    if (!ChooseFileIn(LangText("Otevři mapu", "Open map template"), file, GetMapsFolder(), false))
        return;
    RunMenuTarget(
        "LoadMapTemplate",
        [this](const QString &name, bool keepView, bool dimmed) {
            // LoadMapTemplate reports by its result whether the picture could be read, and only a
            // failure goes on to the message. The view is not kept here, because another map has
            // its own extent; TemplateDPI1Click reloads the same picture and does keep it.
            if (LoadMapTemplate(name, keepView, dimmed)) return;
            // The dialog takes any name typed: a picture of another kind is said, not ignored.
            MyMessageDlg(QString(),
                FormatS(LangText("Mapu %s nelze načíst: podkladem může být jen obrázek BMP.",
                            "The map template %s cannot be read: a template must be a BMP "
                            "picture."),
                    {name}),
                mtError, mbOK, 0);
        },
        file, false, EventSettingsBuf.DimmedMap != 0);
    // The stage's template is part of the event: closing asks to save it.
    DataChanged = true;
}

void TMainForm::Closetemplate1Click()
{
    // The name is cleared whether or not a map view exists, since it is the event's record of the
    // template; the picture on screen is dropped only where there is a view. TemplateDPI1Click
    // also calls this method, so the name has to be read before the call if it is needed later.
    EventSettingsBuf.MapFileName[currentStageIndex()].clear();
    if (MapView) {
        RunMenuTarget("ClearPicture", [this] { MapView->ClearPicture(); });
        MapView->Redraw();
    }
    // With no picture left there is nothing to fit into the window, so the command for the entire
    // map is switched off, and the caption is rewritten for the stage without its template.
    EnableEntireMap(false);
    ShowCaption();
    DataChanged = true;
}

// ---- View menu

void TMainForm::Other1Click()
{
    if (!MapView) return;
    // The current zoom is offered with two decimals, so 1.5 appears as 1.50. A finer zoom is
    // rounded in the text: at 0.333 the user sees 0.33, and confirming it unchanged asks for 0.33.
    QString text = QString::number(MapView->Zoom(), 'f', 2);
    if (!MyInputQuery(
            LangText("Jiné měřítko", "Other scale"), LangText("Jiné měřítko", "Other scale"), text))
        return;
    const double factor = StrToReal(text);
    // Zero and negative factors are ignored without a message, as no map can be drawn at such a
    // scale.
    if (factor > 0)
        RunMenuTarget(
            "ZoomTo", [this](double f) { ZoomTo(f); }, factor);
}

void TMainForm::Dimmedmap1Click()
{
    // UpdateMapToggles changes the item and its button, and a call that comes back in through them
    // would turn the setting again. While `toggling` is set such a call returns at once.
    if (!MapView || toggling) return;
    toggling = true;
    // The new state is the opposite of the stored one, not of the item's check mark: a DimmedMap
    // of 0 gives true and is stored as 1 below, any other value gives false and is stored as 0.
    const bool dimmed = EventSettingsBuf.DimmedMap == 0;
    RunMenuTarget(
        "SetDimmed", [this](bool on) { MapView->SetDimmed(on); }, dimmed);
    MapView->Redraw();
    // Stored before UpdateMapToggles, which can then set the marks by the new value.
    EventSettingsBuf.DimmedMap = dimmed ? 1 : 0;
    UpdateMapToggles();
    toggling = false;
}

// ---- Course setting menu

void TMainForm::Lockcontrols1Click()
{
    if (toggling) return;
    toggling = true;
    // A reference, so the next line changes the event's own entry for this stage; other stages
    // keep their locks. Any value other than 0 counts as locked and becomes 0. Unlike dimming, the
    // lock can be turned without a map view.
    uint8_t &locked = EventSettingsBuf.MapLocked[currentStageIndex()];
    locked = locked != 0 ? 0 : 1;
    UpdateMapToggles();
    toggling = false;
}

void TMainForm::Findcontrol1Click()
{
    QString text;
    if (!MyInputQuery(LangText("Kód kontroly", "Code of control"),
            LangText("Zadej kód kontroly", "Enter code of control"), text))
        return;
    // The text is kept beside the number, because the message for a control not found repeats what
    // the user typed.
    const int code = StrToIntRound(text);
    // The index key is the stage times 1000 plus the number: a number of 1000 or more typed
    // would land on a point of a later stage.
    const bool found = code > 0 && SeekControl(CurrentStage, code)
        && ControlBuf.Stage == CurrentStage && ControlBuf.Number == code;
    // Example for the comparison above: with stage 1 current and 2005 typed, the key is 1 * 1000 +
    // 2005 = 3005, which is control 5 of stage 3. The seek may succeed, but ControlBuf then holds
    // stage 3 and number 5, so the code is reported as not found.
    if (!found) {
        warn(LangText("Kontrola %s nebyla nalezena", "Control %s was not found")
                 .replace(QLatin1String("%s"), text));
        return;
    }
    // Without a map the command still tells whether the control exists, since the message for a
    // missing one came before this test.
    if (!MapView) return;
    RunMenuTarget(
        "ShowFoundControl",
        [this](int number, double x, double y) {
            // The steps build on each other: the centring comes first, the menu then shows the
            // zoom that results, and the old selection is cleared before the redraw so that it is
            // not painted again. The highlight comes last, on the finished map, and only if the
            // map window has installed its function.
            MapView->CenterOn(2, x, y);
            CheckZoomMenu(MapView->Zoom());
            MapView->ClearSelection();
            MapView->Redraw();
            if (HighlightControl) HighlightControl(number);
        },
        code, ControlBuf.X, ControlBuf.Y);
}

void TMainForm::printSelectionClick(int kind)
{
    // The check common to the three print commands; when it fails, no selection window opens.
    if (!CheckVariantDrawVersion(true)) return;
    RunMenuTarget(
        "ShowPrintSelection",
        [this](int k) {
            // Calling an empty std::function throws, so the command does nothing until
            // PrintSelection has been installed.
            if (PrintSelection) PrintSelection(k);
        },
        kind);
}

void TMainForm::DescriptionsClick()
{
    printSelectionClick(1);
}

void TMainForm::MapsClick()
{
    // Only maps need a print window, so this test stands here and not in printSelectionClick. It
    // comes first, so the user learns of it before any selection is made.
    if (!PrintWindowIsSet()) {
        warn(LangText("Nejprve nastav tiskové okno", "First set print window"));
        return;
    }
    printSelectionClick(2);
}

void TMainForm::CardsClick()
{
    printSelectionClick(3);
}

void TMainForm::LockPrintCommands(bool lock)
{
    // Kept, as the menus' enabled states are set afresh later and the lock must hold.
    printCommandsLocked = lock;
    for (const char *name : {"Descriptions", "Maps", "Cards"}) {
        const QString item = QLatin1String(name);
        // The buttons follow their items.
        items.value(item)->setEnabled(!lock && MenuCommandBuilt(item));
    }
}

void TMainForm::Entryintervals1Click()
{
    // The number is the editor's mode, and the check uses the same one: 2 for the entry intervals
    // here, 3 for the event classes in ClassesEvent1Click. Keep the two numbers of a command
    // equal. Classes1 opens mode 1 without this check.
    if (!ClassesDefinedFor(2)) return;
    RunMenuTarget(
        "ShowClassesEditor", [this](int mode) { ShowClassesEditor(mode, this); }, 2);
}

// ---- Event administration menu

void TMainForm::ClassesEvent1Click()
{
    if (!ClassesDefinedFor(3)) return;
    WriteLog(QStringLiteral("Edit event classes"), 2);
    RunMenuTarget(
        "ShowClassesEditor", [this](int mode) { ShowClassesEditor(mode, this); }, 3);
}

void TMainForm::Markrentedcards2Click()
{
    // The file name is put into the question, so the user sees which list decides before any card
    // is marked.
    if (!confirmed(LangText("Označit všechny průkazy v %s jako půjčené?",
            "Mark all e-cards listed in %s as rented??")
                       .replace(QStringLiteral("%s"), RentalCardsFileName())))
        return;
    // The count comes back through RunMenuTarget and is shown even when it is 0, which tells the
    // user that no card was marked.
    const int marked = RunMenuTarget("MarkRentedCards", [] { return MarkRentedCards(); });
    MyMessageDlg(QString(),
        LangText("Označeno %d e-průkazů", "%d e-cards have been marked")
            .replace(QStringLiteral("%d"), QString::number(marked)),
        mtInformation, mbOK, 0);
}

void TMainForm::RelayStart01Click()
{
    if (!confirmed(LangText(
            "Zapsat všem závodníkům start 00?", "Write to all competitors start time 00?")))
        return;
    RunMenuTarget("SetRelayStartsToZero", [] { SetRelayStartsToZero(); });
    MyMessageDlg(QString(), LangText("hotovo", "done"), mtCustom, mbOK, 0);
}

void TMainForm::ForceRefreshbuffers1Click()
{
    RunMenuTarget("RefreshAllTables", [] { RefreshAllTables(); });
    MyMessageDlg(QString(), LangText("Občerstveno", "Refreshed"), mtInformation, mbOK, 0);
}

void TMainForm::RefreshBuffers2Click()
{
    // The item's check mark has turned already; the network refresh follows it.
    const bool on = items.value(QStringLiteral("RefreshBuffers2"))->isChecked();
    // The timer runs only when the item is checked and the program works in network mode. In the
    // other cases it is stopped, which does no harm to a timer that is not running.
    if (on && NetworkMode)
        TimerRefreshDB->start();
    else
        TimerRefreshDB->stop();
}

// ---- Options menu

void TMainForm::TemplateDPI1Click()
{
    // Held as a separate string because Closetemplate1Click clears this entry further down, while
    // the picture must still be found afterwards. A stage without a template ends the command
    // here.
    const QString name = EventSettingsBuf.MapFileName[currentStageIndex()];
    if (name.isEmpty()) return;
    // QFileInfo gives "." as the path of a bare name, so a template stored as a.bmp is looked for
    // in the maps folder, while one stored as D:/x/a.bmp is used as it stands.
    const QString file = QFileInfo(name).path() != QLatin1String(".")
        ? name
        : GetMapsFolder() + QLatin1Char('/') + name;
    int dpiX = 0;
    int dpiY = 0;
    // An unreadable file is caught here so that the message can name it, and the command ends
    // before anything is asked or written.
    try {
        GetBmpDpi(file, dpiX, dpiY);
    } catch (const std::exception &) {
        MyMessageDlg(QString(),
            LangText("Soubor nelze číst", "File cannot be read") + QLatin1Char(' ') + file, mtError,
            mbOK, 0);
        return;
    }
    // Only the horizontal resolution is offered, and the one number entered is all that SetBmpDpi
    // receives. Spaces are taken out before the conversion, so 1 200 is read as 1200.
    QString text = QString::number(dpiX);
    if (!MyInputQuery(QFileInfo(file).fileName(), LangText("Nové DPI", "New DPI"), text)) return;
    text.remove(QLatin1Char(' '));
    const int dpi = StrToIntRound(text);
    // A resolution of 0 or less would leave a picture that cannot be shown.
    if (dpi <= 0) return;
    // The order is needed: the file gets its new resolution first, then the picture read with the
    // old one is closed, and only then is the file loaded again. Loading it before the change
    // would bring back the old resolution.
    RunMenuTarget(
        "SetBmpDpi", [](const QString &f, int d) { SetBmpDpi(f, d); }, file, dpi);
    Closetemplate1Click();
    RunMenuTarget(
        "LoadMapTemplate",
        [this](
            const QString &f, bool keepView, bool dimmed) { LoadMapTemplate(f, keepView, dimmed); },
        file, true, EventSettingsBuf.DimmedMap != 0);
}

void TMainForm::openFormatFile(const QString &title, const QString &filter)
{
    // Enters the dialog as the filter and leaves it as the chosen file, as in Opentemplate1Click.
    // When the user gives up, no editor is started.
    QString file = filter;
    if (!ChooseFileIn(title, file, GetReportsFolder(), false)) return;
    RunMenuTarget(
        "ShellRunProgram",
        [](const QString &program, const QString &f) { ShellRunProgram(program, f); },
        QStringLiteral("notepad"), file);
}

void TMainForm::Reindex1Click()
{
    // The warning appears only in network mode, where any answer but Yes ends the command;
    // otherwise && stops at the first test and the work goes on unasked.
    if (NetworkMode
        && MyMessageDlg(QString(),
               LangText("V síťovém režimu nesmí být žádný další účastník připojen, jinak dojde k "
                        "havárii. Spustit?",
                   "Test if no other user is connected to else a crash will be caused. Run?"),
               mtWarning, mbYesNo, 0)
            != mrYes)
        return;
    // With no database tables in use there are no indexes to rebuild, and the command ends
    // quietly.
    if (UseDBTables) RunMenuTarget("ReindexTables", [] { ReindexTables(); });
}

void TMainForm::StageClick()
{
    QString text = QString::number(CurrentStage);
    if (!MyInputQuery(LangText("Etapa", "Stage"),
            LangText("Zadej aktuální etapu", "Enter the current stage"), text))
        return;
    // StageOfInput turns the text into a stage number, with 0 standing for text it does not
    // accept. In that case the current stage stays, without a message.
    const int stage = StageOfInput(text);
    if (stage == 0) return;
    // The switch is made with `initial` false, as the event is already open; the event options use
    // the same value when the current stage disappears. The result of SwitchStage is not used
    // here.
    RunMenuTarget(
        "SwitchStage", [this](int s, bool initial) { SwitchStage(s, initial); }, stage, false);
}
