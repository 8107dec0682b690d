/*
 * Supplies the main window's menus and tool bar as plain data: captions in the chosen language,
 * button hints, enabling rules, shortcut keys, zoom items and recent-file captions. The tables
 * refer to each other only through the items' object names, so a caller builds its items from the
 * captions and then finds them by name for the other tables. Nothing here touches a window or
 * keeps menu state; what the event and the window are like comes in through the arguments. The
 * language setup at the end is the one part that changes shared settings, and it has to run before
 * texts are fetched, because a returned caption or hint is a finished string that does not follow
 * a later change of language.
 */
#include "app/MainMenus.h"

#include "app/MyApp.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "courses/SymbolFiles.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

// Builds the menu tree as a flat list: each entry has its object name, the name of the entry it
// belongs under, its caption and a flag. A parent stands before its children, so the tree can be
// built in one pass: Import1 comes after FileMenu and before Importstage1. The object names are
// also the keys of MenuEnablingRules, MenuCommandBuilt, MenuShortcuts and the zoom table, so a
// renamed entry must be renamed there too, or its rule, key or command silently stops matching.
QList<TMenuCaption> MainMenuCaptions()
{
    // Joined on after LangText has returned, so the text handed to LangText has no dots. Other
    // entries carry the dots inside both texts. Moving dots from one place to the other changes
    // the text that is passed for translation, not just the look of the caption.
    const QString Dots = QStringLiteral("...");
    // The list is built anew on each call, so it takes the language in force at that moment;
    // keeping it in a static would freeze the first language. Captions in QStringLiteral are the
    // same in every language. The "&" marks the key letter of an item. The last field is true for
    // entries that are not ordinarily on show, such as the four recent-file slots, whose "&1" to
    // "&4" are only placeholders until RecentFileCaptions supplies real texts, and the control
    // card commands that MenuCommandBuilt calls hidden.
    return {
        {"FileMenu", "", LangText("&Soubor", "&File"), false},
        {"FileNewItem", "FileMenu", LangText("&Nový závod", "&New event"), false},
        {"FileOpenItem", "FileMenu", LangText("&Otevřít závod...", "&Open event..."), false},
        {"Openeventemergency1", "FileMenu",
            LangText("Otevřít závod z pracovních souborů", "Open event from working files") + Dots,
            false},
        {"LoadeventfromWEB1", "FileMenu",
            LangText("&Stáhnout závod z internetu", "&Load event from WEB"), true},
        {"FileSaveItem", "FileMenu", LangText("&Uložit závod", "&Save event"), false},
        {"FileSaveAsItem", "FileMenu", LangText("Uložit závod &jako...", "&Save event &As..."),
            false},
        {"Import1", "FileMenu", LangText("&Import", "&Import"), false},
        {"Importstage1", "Import1", LangText("&Importovat (etapy)...", "&Import (stage)..."),
            false},
        {"ImportSPORTidentformat1", "Import1",
            LangText(
                "Importovat data - SPORTident formát...", "Import data - SPORTident format..."),
            false},
        {"ImportResults1", "Import1",
            LangText("Importovat výsledky - TXT formát...", "Import results - TXT format..."),
            false},
        {"ImportSWE1", "Import1",
            LangText(
                "Importovat výsledky - Švédský formát...", "Import results - Swedish format..."),
            false},
        {"ImportWOC2003", "Import1",
            LangText("Importovat data - MS 2003...", "Import data - WOC 2003..."), false},
        {"ImportWOC2008mn", "Import1",
            LangText("Importovat data - MS 2008...", "Import data - WOC 2008..."), false},
        {"Compressdata1", "FileMenu", LangText("Optimalizovat data...", "Optimize &data..."),
            false},
        {"Readdatafrombackup1", "FileMenu",
            LangText("Načíst data ze zálohy...", "&Read data from backup..."), false},
        {"Updatearchive1", "FileMenu", LangText("Aktualizovat archiv", "Update archive"), false},
        {"mniUpdatePersonArchive", "Updatearchive1",
            LangText("Aktualizovat archiv závodníků", "Update competitors archive"), false},
        {"mniUpdateClubArchive", "Updatearchive1",
            LangText("Aktualizovat archiv oddílů", "Update clubs archive"), false},
        {"Opentemplate1", "FileMenu", LangText("Otevřít &mapu...", "Open &template..."), false},
        {"Closetemplate1", "FileMenu", LangText("&Zavřít mapu", "&Close template"), false},
        {"Movemap1", "FileMenu", LangText("Posunout ma&pu", "&Move template"), false},
        {"FilePrintItem", "FileMenu", LangText("&Tiskové okno", "Print &window"), false},
        {"FilePrintSetupItem", "FileMenu", LangText("N&astavit tiskárnu...", "&Printer setup..."),
            false},
        {"FileExitItem", "FileMenu", LangText("&Konec", "E&xit"), false},
        {"LastFile1", "FileMenu", QStringLiteral("&1"), true},
        {"LastFile2", "FileMenu", QStringLiteral("&2"), true},
        {"LastFile3", "FileMenu", QStringLiteral("&3"), true},
        {"LastFile4", "FileMenu", QStringLiteral("&4"), true},
        {"View1", "", LangText("&Zobrazit", "&View"), false},
        {"Refresh1", "View1", LangText("&Obnovit", "&Refresh"), false},
        {"Move1", "View1", LangText("&Posunout", "&Move"), false},
        {"Zoomin1", "View1", LangText("Zvětšit", "Zoom in"), false},
        {"Zoomout1", "View1", LangText("Zmenšit", "Zoom out"), false},
        {"Entire1", "View1", LangText("&Celá mapa", "&Entire map"), false},
        {"UndoView1", "View1", LangText("&Vrátit výřez", "&Undo view"), false},
        {"Dimmedmap1", "View1", LangText("Mlhavá mapa", "Dimmed map"), false},
        {"N0125x1", "View1", QStringLiteral("0.125x"), false},
        {"N0251", "View1", QStringLiteral("&0.25x"), false},
        {"N05x1", "View1", QStringLiteral("0.&5x"), false},
        {"N075x1", "View1", QStringLiteral("0.75x"), false},
        {"N1x1", "View1", QStringLiteral("&1x"), false},
        {"N151", "View1", QStringLiteral("1.5x"), false},
        {"N2x1", "View1", QStringLiteral("&2x"), false},
        {"N4x1", "View1", QStringLiteral("&4x"), false},
        {"Other1", "View1", LangText("&Jiné...", "&Other..."), false},
        {"ShowCSBar1", "View1", LangText("Panel stavby tratí", "Course setting toolbar"), false},
        {"Showmap1", "View1", QStringLiteral("Show map"), true},
        {"Toolbars1", "View1", LangText("Panely nástrojů", "Toolbars"), false},
        {"ShowMainToolBar1", "Toolbars1", LangText("Základní", "Basic"), false},
        {"ShowViewToolBar1", "Toolbars1", LangText("Zobrazení", "View"), false},
        {"ShowCSToolBar1", "Toolbars1", LangText("Tisk pro tratě", "Print for courses"), false},
        {"ShowEAToolBar1", "Toolbars1", LangText("Výsledků", "Results"), false},
        {"ShowAnalToolBar1", "Toolbars1", LangText("Analýza", "Analyses"), false},
        {"ShowCMToolBar1", "Toolbars1", LangText("Komentátor", "Commentator"), false},
        {"CourseSetting", "", LangText("&Stavba tratí", "&Course setting"), false},
        {"Print1", "CourseSetting", LangText("&Tisky", "&Print"), false},
        {"Descriptions", "Print1", LangText("&Popisy...", "&Descriptions..."), false},
        {"Maps", "Print1", LangText("&Mapy...", "&Maps..."), false},
        {"Cards", "Print1", LangText("P&růkazy...", "&Control cards..."), false},
        {"Punchingcard1", "Print1", QStringLiteral("Punching card"), true},
        {"Forallclasses1", "Print1", QStringLiteral("Punching for all classes"), true},
        {"Forallteamsinclass1", "Print1", QStringLiteral("Punching for all teams in class"), true},
        {"Reports1", "CourseSetting", LangText("S&eznamy", "&Reports"), false},
        {"Codesbyclasses1", "Reports1", LangText("&Kódy pro kategorie...", "&Codes by classes..."),
            false},
        {"Codesbycourses1", "Reports1", LangText("Kó&dy pro tratě...", "C&odes by courses..."),
            false},
        {"Classesbycourses1", "Reports1",
            LangText("K&ategorie k tratím...", "C&lasses by courses..."), false},
        {"Statisticsaboutleg1", "Reports1",
            LangText("&Využití postupu...", "&Statistics about leg..."), false},
        {"Classesbyfirstcontrols1", "Reports1",
            LangText("P&rvní kontroly...", "Cl&asses by first controls..."), false},
        {"Statisticsaboutcontrols1", "Reports1",
            LangText("&Využití kontrol...", "S&tatistics about controls..."), false},
        {"Classesandcourses1", "Reports1",
            LangText("P&oužití kontroly...", "Class&es and courses by control..."), false},
        {"Emergencytickets1", "Reports1", QStringLiteral("Emergency tickets"), true},
        {"Lengthsforallteams1", "Reports1",
            LangText("Dé&lky úseků štafet...", "Len&gths for all teams..."), false},
        {"Climbingforallteams1", "Reports1",
            LangText("&Stoupání úseků štafet...", "Cli&mbing for all teams..."), false},
        {"Codesforallteams1", "Reports1",
            LangText("Kódy ú&seků štafet...", "Codes &for all teams..."), false},
        {"Kontroly1", "CourseSetting", LangText("&Kontroly...", "&Controls..."), false},
        {"Piktogramy1", "CourseSetting", LangText("&Piktogramy...", "&Edit IOF Descriptions..."),
            false},
        {"Lockcontrols1", "CourseSetting", LangText("Zamknout kontroly", "Lock controls"), false},
        {"Findcontrol1", "CourseSetting", LangText("Hledat kontrolu", "Find control"), false},
        {"Tools1", "CourseSetting", LangText("&Nástroje pro kontroly", "&Tools for controls"),
            false},
        {"Movecontrols1", "Tools1", LangText("&Posunout kontroly", "&Move controls"), false},
        {"Stretchcontrols1", "Tools1", LangText("&Roztáhnout kontroly...", "&Stretch controls..."),
            false},
        {"Importcoordinates1", "Tools1",
            LangText("&Importovat souřadnice...", "&Import coordinates..."), false},
        {"Takecoordinatesbyplotter1", "Tools1",
            LangText("&Snímat souřadnice plotrem...", "&Take coordinates by plotter..."), false},
        {"Changecodeofcontrol1", "Tools1",
            LangText("&Změnit kód kontroly...", "&Change code of control..."), false},
        {"Ordercontrols1", "Tools1", LangText("Seřadit kontroly", "Order controls") + Dots, false},
        {"Generatetextdescriptions1", "Tools1",
            LangText("&Generovat slovní popisy", "&Generate textual descriptions"), false},
        {"Punches1", "CourseSetting", LangText("&Ražení", "&Punches"), false},
        {"Editpunchpattern1", "Punches1", LangText("&Vzory ražení...", "&Edit punch pattern..."),
            false},
        {"Exportpunchesforcontrols1", "Punches1",
            LangText("&Exportovat ražení z kontrol...", "E&xport punches for controls..."), false},
        {"Importpunchesforcontrols1", "Punches1",
            LangText("&Importovat ražení ke kontrolám...", "&Import punches for controls..."),
            false},
        {"Courses1", "CourseSetting", LangText("&Tratě...", "C&ourses..."), false},
        {"Setcourse1", "CourseSetting",
            LangText("Sta&vět trať z kódů...", "Set course &with codes..."), false},
        {"Calculatelengths1", "CourseSetting", LangText("Přep&očítat délky", "C&alculate lengths"),
            false},
        {"EnterClimbing1", "CourseSetting", LangText("Zadat stoupání...", "Enter climbing..."),
            false},
        {"Coursesimport1", "CourseSetting", LangText("Importovat tratě", "Import courses"), false},
        {"IOFXML1", "Coursesimport1", QStringLiteral("IOF XML"), false},
        {"TRKNTXT1", "Coursesimport1", QStringLiteral("TRKN TXT"), false},
        {"Exportcourses1", "CourseSetting", LangText("Exportovat tratě", "Export courses"), false},
        {"ExportCoursesIOFXML", "Exportcourses1", QStringLiteral("IOF XML"), false},
        {"Classes1", "CourseSetting", LangText("K&ategorie...", "C&lasses..."), false},
        {"Startintervals1", "CourseSetting", LangText("&Startovní intervaly", "&Start intervals"),
            false},
        {"Entryintervals1", "Startintervals1",
            LangText("&Zadat intervaly...", "&Entry intervals..."), false},
        {"Checkintervals1", "Startintervals1",
            LangText("&Kontrolovat intervaly...", "&Check intervals..."), false},
        {"Exportclasses1", "CourseSetting",
            LangText("&Exportovat kategorie...", "&Export classes..."), false},
        {"Drawvariants1", "CourseSetting", LangText("&Losovat varianty", "&Draw variants"), false},
        {"Wholeclass1", "Drawvariants1", LangText("&Celé kategorie...", "&Whole class..."), false},
        {"Addtoclass1", "Drawvariants1", LangText("&Přidat do kategorie...", "&Add to class..."),
            false},
        {"Allclasses1", "Drawvariants1", LangText("&Všechny kategorie...", "A&ll classes..."),
            false},
        {"Editvariants1", "Drawvariants1", LangText("&Editovat varianty...", "&Edit variants..."),
            false},
        {"ImportteamvariantsfromOCAD1", "Drawvariants1",
            LangText("Importovat varianty štafet z OCADu", "Import relay variants from OCAD"),
            false},
        {"EventAdmin", "", LangText("&Závod", "&Event administration"), false},
        {"Competitors1", "EventAdmin", LangText("&Závodníci...", "&Competitors..."), false},
        {"Competitor1", "EventAdmin", LangText("Závodník", "Competitor") + Dots, false},
        {"Clubs1", "EventAdmin", LangText("&Oddíly...", "&Clubs..."), false},
        {"ClassesEvent1", "EventAdmin", LangText("Kategorie...", "Classes..."), false},
        {"submnuRentedcards", "EventAdmin", LangText("Vypůjčené průkazy", "Rental e-cards"), false},
        {"mnuRentedCardsList", "submnuRentedcards",
            LangText("Seznam vypůjčených průkazů", "Rental cards list..."), false},
        {"Markrentedcards2", "submnuRentedcards",
            LangText("Označ vypůjčené průkazy dle seznamu", "Mark rental e-cards from list") + Dots,
            false},
        {"DrawingTools1", "EventAdmin", LangText("Pomůcky pro losování", "Drawing tools"), false},
        {"AssignGroups1", "DrawingTools1",
            LangText("Přiřadit startovní skupiny", "Assign start groups"), false},
        {"Rotategroups1", "DrawingTools1",
            LangText("Rotovat startovní skupiny", "Rotate start groups"), false},
        {"PostOffice", "EventAdmin", LangText("Poštovní úřad", "Post office"), false},
        {"StartForclass1", "EventAdmin", LangText("Startovky", "Start lists"), false},
        {"Reports21", "EventAdmin", LangText("&Seznamy", "&Reports"), false},
        {"Clubs2", "Reports21", LangText("&Oddíly", "&Clubs"), false},
        {"Classes2", "Reports21", LangText("&Kategorie", "C&lasses"), false},
        {"Duplicates1", "Reports21", LangText("Duplicity", "Duplicates"), false},
        {"Finishqueue1", "EventAdmin", LangText("Cílová fronta", "Finish queue") + Dots, false},
        {"Viewcard1", "EventAdmin", LangText("Číst SI &průkazy...", "&Read SI cards..."), false},
        {"Printtickets1", "EventAdmin", LangText("Tisk lístečků", "Print tickets") + Dots, false},
        {"Special1", "EventAdmin", LangText("Special", "Special"), false},
        {"Finishtimes1", "Special1", LangText("Měření časů", "Times measuring") + Dots, false},
        {"FinishtimesCOMET1", "Special1",
            LangText("Měření časů - zařízení", "Times measuring - device"), false},
        {"StartQueue1", "Special1", LangText("Startovní fronta", "Start queue") + Dots, false},
        {"Timetaking1", "Special1", LangText("&Cíl...", "&Finish..."), true},
        {"AutomaticResults1", "EventAdmin",
            LangText("Automatický tisk výsledků...", "Automatic results print..."), false},
        {"SimulatorofSPORTident1", "EventAdmin",
            LangText("SPORTident simulátor", "Simulator of SPORTident") + Dots, false},
        {"FinishTools1", "EventAdmin", LangText("Pomůcky cíle", "Finish tools"), false},
        {"Recalculateresults1", "FinishTools1",
            LangText("Přepočítat výsledky dle cílové fronty...",
                "Recalculate results from finish queue..."),
            false},
        {"Printpreliminaryresults1", "FinishTools1",
            LangText("Vytisknout předběžné lístečky dle cílové fronty...",
                "Print preliminary results from finish queue..."),
            false},
        {"Printpreliminaryresultsbyclub1", "FinishTools1",
            LangText("Vytisknout předběžné lístečky dle oddílů...",
                "Print preliminary results by club..."),
            false},
        {"ReadSIlog1", "FinishTools1", LangText("Načíst log el. ražení...", "Read e-punch log..."),
            false},
        {"ReadFTlog1", "FinishTools1",
            LangText("Načíst log cílových časů...", "Read finish time log..."), false},
        {"Movestarttime1", "FinishTools1",
            LangText("Posunout startovní čas všech závodníků...",
                "Move start time for all the competitors..."),
            false},
        {"Movepunchtimes1", "FinishTools1", QStringLiteral("Move punch times"), false},
        {"RelayStart01", "FinishTools1",
            LangText("Vynulovat start. čas všech závodníků...",
                "Set start time for all competitors to zero..."),
            false},
        {"ListOfNotFinished1", "FinishTools1",
            LangText("Seznam nedoběhlých závodníků", "List of not finished competitors"), false},
        {"Network", "EventAdmin", LangText("Síť", "Network"), false},
        {"RunAppSrv1", "Network", LangText("Spustit aplikační server", "Run application server"),
            false},
        {"ConnectServer", "Network",
            LangText("Připojit k aplikačnímu serveru", "Connect to application server"), false},
        {"PrintSplits", "Network",
            LangText("Vzdálený tisk mezičasů", "Remote split-times printing"), false},
        {"ForceRefreshbuffers1", "Network", LangText("Obnov buffery", "Force refresh buffer"),
            false},
        {"RefreshBuffers2", "Network", LangText("Obnovovat buffery", "Refresh buffers"), false},
        {"ResetSemafor1", "Network", LangText("Resetovat semafory", "Reset semafors"), false},
        {"ResultForclass2", "EventAdmin", LangText("&Výsledky", "&Results"), false},
        {"Calculations1", "EventAdmin", LangText("Výpočty", "Calculations"), false},
        {"Calculateplaces1", "Calculations1",
            LangText("&Přepočet umístění mezičasů", "&Calculate split-time places"), false},
        {"Calculatestages1", "Calculations1",
            LangText("Přepočet umístění etap", "Calculate stages places"), false},
        {"CalculateRelayPlaces1", "Calculations1",
            LangText("Přepočet umístění štafet", "Calculate relay places"), false},
        {"Calculatepoints1", "Calculations1", LangText("Výpočti body", "Calculate points"), false},
        {"FinishReports1", "EventAdmin", LangText("Cílové seznamy", "Finish reports"), true},
        {"Startlists1", "EventAdmin", LangText("Startovky", "Start lists"), true},
        {"StartForclub1", "Startlists1", LangText("Startovka oddílu", "Club start list"), false},
        {"StartForstart1", "Startlists1", LangText("Startovka startéra", "Starter start list"),
            false},
        {"ListCompByCards1", "Startlists1",
            LangText("Startovka dle e-průkazů", "Start list by e-cards"), false},
        {"Forclassmultistage1", "Startlists1",
            LangText("Startovka kategorií víceetapová", "Class start list multistage"), false},
        {"Forclubmultistage1", "Startlists1",
            LangText("Startovka oddílů viceetapová", "Club start list multistage"), false},
        {"Forclassrelay1", "Startlists1", LangText("Startovka štafet", "Relay start list"), false},
        {"Results2", "EventAdmin", LangText("&Výsledky", "&Results"), true},
        {"Forclasswithsplittimes1", "Results2",
            LangText("Výsledky kategorií s &mezičasy", "Class results with &split-times"), false},
        {"ExportIOF1", "Results2",
            LangText("Export výsledků pro IOF - N3SPORT", "Export results IOF - N3SPORT"), false},
        {"Exportresults1", "Results2",
            LangText("&Export výsledků pro ČSOB", "&Export results - Czech"), false},
        {"Multistageresults1", "Results2", LangText("Víceetapové výsledky", "Multistage results"),
            false},
        {"Relayresults1", "Results2", LangText("Výsledky štafet", "Relay results"), false},
        {"Analyses", "", LangText("Analýza", "Analysis"), false},
        {"Animation1", "Analyses", LangText("Animace závodu...", "Race animation..."), false},
        {"Table1", "Analyses", LangText("Tabulky...", "Tables..."), false},
        {"Chart1", "Analyses", LangText("Grafy...", "Charts..."), false},
        {"CompareLegs1", "Analyses", LangText("Porovnání úseků...", "Compare legs..."), false},
        {"Legsplittimes1", "Analyses",
            LangText("Mezičasy na úseku (k postupům)", "Leg split-times (for routes)"), false},
        {"SelectRoutes1", "Analyses", LangText("Postupy závodníků", "Runners routes"), false},
        {"ImportRoute1", "Analyses", LangText("Importovat postupy", "Import runners routes"),
            false},
        {"Preparerunnersway1", "Analyses",
            LangText("Předkreslit postup závodníka", "Prepare runner's route"), false},
        {"Classresultswithsplittimes1", "Analyses",
            LangText("Výsledky kategorií s &mezičasy", "Class results with &split-times"), true},
        {"Relayresults2", "Analyses", LangText("Výsledky štafet", "Relay results"), true},
        {"ExportforWWW1", "Analyses", LangText("Export pro WWW/Kinovex", "Export for WWW/Kinovex"),
            false},
        {"PublicInfo1", "", LangText("Diváci", "Spectators"), false},
        {"Speaker", "PublicInfo1", LangText("Komentátor...", "Commentator..."), false},
        {"Liveresults1", "PublicInfo1", LangText("Divácké výsledky...", "Spectators results..."),
            false},
        {"SpectatorControl1", "PublicInfo1",
            LangText("Divácká kontrola...", "Spectators control..."), false},
        {"onlineresults", "PublicInfo1",
            LangText("Online WWW výsledky...", "Online WWW results..."), false},
        {"ReadSIRadio1", "PublicInfo1",
            LangText("Číst SI radio kontroly", "Read SI radio stations") + Dots, false},
        {"Options1", "", LangText("&Možnosti", "&Options"), false},
        {"OptApplication1", "Options1", LangText("Aplikace...", "Application..."), false},
        {"OptEvent1", "Options1", LangText("Závod...", "Event..."), false},
        {"OptCourses1", "Options1", LangText("Stavba tratí...", "Course setting..."), false},
        {"OptEventAdmin1", "Options1", LangText("Zpracování závodu...", "Event administration..."),
            false},
        {"OptAnalysis1", "Options1", LangText("Analýza...", "Analysis..."), false},
        {"OptSpectators1", "Options1", LangText("Diváci...", "Spectators..."), false},
        {"TemplateDPI1", "Options1", LangText("DPI mapy...", "Template DPI..."), false},
        {"Prn2BMP1", "Options1",
            LangText("Převést soubor z tiskárny do BMP...", "Convert printer file to BMP..."),
            false},
        {"Reports2", "Options1", LangText("Formát sestavy...", "Report format..."), false},
        {"SplitTimesFormat", "Options1",
            LangText("Formát lístečku mezičasů", "Splittimes ticket format") + Dots, false},
        {"Plotterdriver1", "Options1",
            LangText("&Interní ovladač plotru...", "&Internal plotter driver..."), false},
        {"Reindex1", "Options1", LangText("Reindex", "Reindex"), false},
        {"Stage", "Options1", LangText("&Etapa...", "Sta&ge..."), false},
        {"Indexuj1", "Options1", QStringLiteral("Indexuj"), true},
        {"WindowMenu", "", QStringLiteral("&Window"), false},
        {"WindowTileItem", "WindowMenu", QStringLiteral("&Tile"), false},
        {"WindowCascadeItem", "WindowMenu", QStringLiteral("&Cascade"), false},
        {"WindowArrangeItem", "WindowMenu", QStringLiteral("&Arrange All"), false},
        {"CloseAll1", "WindowMenu", QStringLiteral("C&lose All"), false},
        {"HelpMenu", "", LangText("Nápo&věda", "&Help"), false},
        {"HelpContentsItem", "HelpMenu", LangText("Nápověda obsah", "Help contents"), false},
        {"HelpSearchItem", "HelpMenu", LangText("&Hledat v helpu", "&Search for help on..."),
            false},
        {"HelpHowToUseItem", "HelpMenu", LangText("&Jak používat nápovědu", "&How to use help"),
            false},
        {"WWWTrkn1", "HelpMenu", LangText("WWW stránky", "Home page"), false},
        {"UpDatefromWEB1", "HelpMenu", LangText("&UpDate z internetu", "&UpDate from WEB"), false},
        {"HelpAboutItem", "HelpMenu", LangText("O &aplikaci ...", "&About..."), false},
        {"RacomHomepage1", "HelpMenu",
            LangText("WWW stránky RACOM", "RACOM (radio controls) Home page"), false},
        {"SPORTidentHomePage1", "HelpMenu",
            LangText("WWW stránky SPORTident", "SPORTident Home page"), false},
        {"OHistoryHomePage1", "HelpMenu",
            LangText("WWW - centrum historie OB", "Centre O-history Home page"), false},
        // Shown only on a development machine.
        {"Pokus2", "HelpMenu", LangText("Test - pouze pro vývoj", "Test - for development only"),
            true},
    };
}

// Pairs the tool buttons' object names with their hint texts. The hints are worded apart from the
// menu captions and carry no "&" marks or dots: the button tbCommentatorButton says "Speaker"
// where the menu says "Commentator...". Changing a menu caption therefore leaves the hint as it
// was.
QList<TToolHint> ToolButtonHints()
{
    // Like the captions, the hints are fetched through LangText on each call, so the list must be
    // asked for again after the language has changed. The numbered names have a gap, ToolButton4
    // having no hint, so a button must be found by its name and not by its position in this list.
    return {
        {"ToolButton1", LangText("Nový závod", "New event")},
        {"ToolButton2", LangText("Otevři závod", "Open event")},
        {"ToolButton3", LangText("Ulož závod", "Save event")},
        {"ToolButton5", LangText("Konec aplikace", "Exit")},
        {"tbDescriptions", LangText("Popisy", "Descriptions")},
        {"tbMaps", LangText("Mapy", "Maps")},
        {"tbCards", LangText("Průkazy", "Control cards")},
        {"tbLockControls", LangText("Zámek kontrol", "Lock controls")},
        {"tbUndoView", LangText("Vrať výřez", "Undo view")},
        {"tbDimmed", LangText("Přepni mlhavou mapu", "Toggle dimmed map")},
        {"tbCompetitors", LangText("Závodníci", "Competitors")},
        {"tbStartList", LangText("Startovky", "Start lists")},
        {"tbFinish", LangText("Cíl", "Finish")},
        {"tbResults", LangText("Výsledky", "Results")},
        {"tbAnimation", LangText("Animace závodu", "Event animation")},
        {"tbTable", LangText("Tabulka výsledků", "Result table")},
        {"tbChart", LangText("Graf výsledků", "Results chart")},
        {"tbImportAnim", LangText("Import výsledků", "Import results")},
        {"tbCommentatorButton", LangText("Komentátor", "Speaker")},
        {"tbSpectResults", LangText("Diváci", "Spectators")},
        {"tbReadRadio", LangText("Číst SI radiokontroly", "Read SI radio stations")},
    };
}

// Turns the state of the event and the window into a map from item name to enabled or not. It is a
// pure function of `state`: it remembers nothing between calls, so the caller has to ask again
// whenever the network mode, the relay setting, the number of stages, the picture, the map window
// or the table engine changes. A name that is not in the result has no rule, which is different
// from a rule that says false.
QHash<QString, bool> MenuEnablingRules(const TMenuState &state)
{
    // insert() replaces the value of a name already present, so if two rules are ever given for
    // one item the later one wins and they are not combined. At present no name appears in two
    // groups; an item that depends on two conditions needs one insert with both joined by &&.
    QHash<QString, bool> rules;
    // Opening from the working files is offered only in network mode, the reverse of the three
    // commands that follow.
    rules.insert(QStringLiteral("Openeventemergency1"), state.NetworkMode);
    // Reading a backup, optimizing the data and importing a stage are switched off in network
    // mode, where other computers work on the same tables.
    for (const char *name : {"Readdatafrombackup1", "Compressdata1", "Importstage1"})
        rules.insert(QLatin1String(name), !state.NetworkMode);
    // These items make sense only for a relay event. The list reaches across several menus: course
    // reports, start lists, results, analysis and calculations. delimiterRelay has a rule here but
    // no entry in MainMenuCaptions, so code that applies the rules must not expect to find every
    // name in the caption list.
    for (const char *name :
        {"delimiterRelay", "Lengthsforallteams1", "Climbingforallteams1", "Codesforallteams1",
            "Forclassrelay1", "Relayresults1", "Relayresults2", "CalculateRelayPlaces1"})
        rules.insert(QLatin1String(name), state.Relay);
    // The class report is the counterpart of the relay items: it is available exactly when they
    // are not.
    rules.insert(QStringLiteral("Classes2"), !state.Relay);
    // The multistage lists and the stage places need at least two stages. With Stages at 1 the
    // four items get false, with 2 they get true; a count of 0 also gives false.
    for (const char *name :
        {"Forclassmultistage1", "Forclubmultistage1", "Multistageresults1", "Calculatestages1"})
        rules.insert(QLatin1String(name), state.Stages > 1);
    // The whole-map view depends on a loaded picture and not merely on the map window, which is
    // why Entire1 is missing from the group below. With a map window but no picture the fixed
    // zooms are enabled and Entire1 is not.
    rules.insert(QStringLiteral("Entire1"), state.PictureLoaded);
    // The view and the map template are the map window's: without one they have nothing to do.
    for (const char *name : {"Refresh1", "Move1", "Zoomin1", "Zoomout1", "Dimmedmap1", "N0125x1",
             "N0251", "N05x1", "N075x1", "N1x1", "N151", "N2x1", "N4x1", "Other1", "Opentemplate1",
             "Closetemplate1", "TemplateDPI1"})
        rules.insert(QLatin1String(name), state.MapWindow);
    // Without the table engine the competitors' side of the program cannot work.
    if (!state.UseDBTables) {
        // Two of these names are whole menus and the third, Speaker, is a single command of the
        // spectators' menu. Items inside EventAdmin keep their own rules, so Classes2 may still be
        // true in the result while the menu above it is false. When the table engine is in use the
        // three names get no entry at all, so the result then says nothing about them.
        for (const char *name : {"EventAdmin", "Analyses", "Speaker"})
            rules.insert(QLatin1String(name), false);
    }
    // A QHash has no fixed order, so the caller may apply the rules in any sequence and must not
    // count on the order in which they were inserted here.
    return rules;
}

// Tells whether the item of this name has a command behind it. The answer depends on the name
// alone, not on the event, so it is separate from MenuEnablingRules: an item may be built and
// still be disabled, as Entire1 is without a picture. It is separate from the caption flag too,
// since Pokus2 and Punchingcard1 carry that flag and are built. Menu headings such as FileMenu are
// not listed and give false, and so does Emergencytickets1.
bool MenuCommandBuilt(const QString &name)
{
    // The set is filled once, by the first call, and only read after that; C++ guarantees that the
    // initialisation of a local static runs once even when threads arrive together. It can be kept
    // this way because it holds object names only, with no translated text that would go stale.
    static const QSet<QString> built = [] {
        // A set rather than a list, so a name repeated in two of the groups below would do no
        // harm. The groups serve the reader only; the lookup does not know from which one a name
        // came.
        QSet<QString> names;
        // When a command is added to the program its name has to go into one of these groups as
        // well, otherwise MenuCommandBuilt goes on answering false for it. The spelling must be
        // that of MainMenuCaptions to the letter: nothing here checks that a name exists there.
        for (const char *name :
            {"FileNewItem", "FileOpenItem", "Openeventemergency1", "LoadeventfromWEB1",
                "FileSaveItem", "FileSaveAsItem", "FilePrintSetupItem", "FileExitItem", "LastFile1",
                "LastFile2", "LastFile3", "LastFile4", "SimulatorofSPORTident1", "OptApplication1",
                "WindowTileItem", "WindowCascadeItem", "WindowArrangeItem", "CloseAll1",
                "HelpContentsItem", "HelpSearchItem", "HelpHowToUseItem", "WWWTrkn1",
                "UpDatefromWEB1", "HelpAboutItem", "RacomHomepage1", "SPORTidentHomePage1",
                "OHistoryHomePage1", "OptEvent1", "OptEventAdmin1", "OptCourses1", "Clubs1",
                "Competitors1", "Prn2BMP1", "Printtickets1", "Printpreliminaryresultsbyclub1",
                "AssignGroups1", "Rotategroups1", "Editpunchpattern1", "Exportpunchesforcontrols1",
                "Importpunchesforcontrols1", "Plotterdriver1", "Classes1", "Entryintervals1",
                "ClassesEvent1", "Checkintervals1", "Exportclasses1", "Wholeclass1", "Addtoclass1",
                "Allclasses1", "Recalculateresults1", "Printpreliminaryresults1", "ReadSIlog1",
                "ReadFTlog1", "Movestarttime1", "Movepunchtimes1", "TRKNTXT1", "IOFXML1",
                "ExportCoursesIOFXML", "Finishqueue1", "StartQueue1", "Importcoordinates1",
                "Changecodeofcontrol1", "Ordercontrols1", "Stretchcontrols1",
                "Generatetextdescriptions1", "Importstage1", "Compressdata1"})
            names.insert(QLatin1String(name));
        // The result imports for the analysis.
        for (const char *name : {"ImportSPORTidentformat1", "ImportWOC2003", "ImportWOC2008mn"})
            names.insert(QLatin1String(name));
        // Competitor1 differs by one letter from Competitors1 in the first group. They are two
        // commands, the single competitor and the list of competitors, and each needs its own
        // entry.
        for (const char *name : {"Competitor1", "Viewcard1"})
            names.insert(QLatin1String(name));
        // The finish-time windows.
        for (const char *name : {"Finishtimes1", "FinishtimesCOMET1"})
            names.insert(QLatin1String(name));
        // Setting a course from codes and entering the climbing are listed apart from the course
        // editor Courses1 below; having one of them in the set says nothing about the others.
        for (const char *name : {"Setcourse1", "EnterClimbing1"})
            names.insert(QLatin1String(name));
        // The courses and controls editors.
        for (const char *name : {"Courses1", "Kontroly1"})
            names.insert(QLatin1String(name));
        // The variant editor and the import of OCAD's relay variants.
        for (const char *name : {"Editvariants1", "ImportteamvariantsfromOCAD1"})
            names.insert(QLatin1String(name));
        // The developer self-tests.
        names.insert(QStringLiteral("Pokus2"));
        // The map template view goes back to its previous view.
        names.insert(QStringLiteral("UndoView1"));
        // The finish window.
        for (const char *name : {"Timetaking1"})
            names.insert(QLatin1String(name));
        // The radio window.
        for (const char *name : {"ReadSIRadio1"})
            names.insert(QLatin1String(name));
        // The event's reports and the place and point calculations.
        for (const char *name :
            {"Clubs2", "Classes2", "ListOfNotFinished1", "Duplicates1", "Calculateplaces1",
                "Calculatestages1", "CalculateRelayPlaces1", "Calculatepoints1"})
            names.insert(QLatin1String(name));
        // The analysis options, table, leg split times, chart, leg comparison and animation.
        for (const char *name :
            {"OptAnalysis1", "Table1", "Legsplittimes1", "Chart1", "CompareLegs1", "Animation1"})
            names.insert(QLatin1String(name));
        // The web export of the animation.
        names.insert(QStringLiteral("ExportforWWW1"));
        // The main window's own commands: the view, the map template, the toggles, the stage,
        // the maintenance of the data and the lists and files behind the event.
        for (const char *name : {"Refresh1", "Move1", "Zoomin1", "Zoomout1", "Entire1",
                 "Dimmedmap1", "N0125x1", "N0251", "N05x1", "N075x1", "N1x1", "N151", "N2x1",
                 "N4x1", "Other1", "Opentemplate1", "Closetemplate1", "TemplateDPI1",
                 "ShowMainToolBar1", "ShowViewToolBar1", "ShowCSToolBar1", "ShowEAToolBar1",
                 "ShowAnalToolBar1", "ShowCMToolBar1", "Readdatafrombackup1", "Lockcontrols1",
                 "Calculatelengths1", "mnuRentedCardsList", "Markrentedcards2", "RelayStart01",
                 "ForceRefreshbuffers1", "RefreshBuffers2", "StartForstart1", "ListCompByCards1",
                 "Reports2", "SplitTimesFormat", "Reindex1", "Stage", "Indexuj1", "StartForclub1",
                 "Forclassmultistage1", "Forclubmultistage1", "Forclassrelay1",
                 "Forclasswithsplittimes1", "ExportIOF1", "Exportresults1", "Multistageresults1",
                 "Relayresults1", "Classresultswithsplittimes1", "Relayresults2"})
            names.insert(QLatin1String(name));
        // The result and start list wizards and the automatic results.
        for (const char *name : {"StartForclass1", "ResultForclass2", "AutomaticResults1"})
            names.insert(QLatin1String(name));
        // The import of runners' routes.
        for (const char *name : {"ImportRoute1"})
            names.insert(QLatin1String(name));
        // A course's runner's way drawn as a line.
        names.insert(QStringLiteral("Preparerunnersway1"));
        // The archive updates.
        for (const char *name : {"mniUpdatePersonArchive", "mniUpdateClubArchive"})
            names.insert(QLatin1String(name));
        // The print window.
        for (const char *name : {"FilePrintItem"})
            names.insert(QLatin1String(name));
        // The description editor.
        for (const char *name : {"Piktogramy1"})
            names.insert(QLatin1String(name));
        // The course reports.
        for (const char *name :
            {"Codesbyclasses1", "Codesbycourses1", "Classesbycourses1", "Statisticsaboutleg1",
                "Classesbyfirstcontrols1", "Statisticsaboutcontrols1", "Classesandcourses1",
                "Lengthsforallteams1", "Climbingforallteams1", "Codesforallteams1"})
            names.insert(QLatin1String(name));
        // Finding a control of the stage on the map.
        for (const char *name : {"Findcontrol1"})
            names.insert(QLatin1String(name));
        // The application server, the link to it and the remote split printing.
        for (const char *name : {"RunAppSrv1", "ConnectServer", "PrintSplits", "ResetSemafor1"})
            names.insert(QLatin1String(name));
        // Live results, spectator controls and their options.
        for (const char *name : {"Liveresults1", "SpectatorControl1", "OptSpectators1"})
            names.insert(QLatin1String(name));
        // The speaker screen.
        names.insert(QStringLiteral("Speaker"));
        // Controls taken with the plotter pen.
        for (const char *name : {"Takecoordinatesbyplotter1"})
            names.insert(QLatin1String(name));
        // The hidden control cards commands.
        for (const char *name : {"Punchingcard1", "Forallclasses1", "Forallteamsinclass1"})
            names.insert(QLatin1String(name));
        // The course-setting bar and the choice of the runners' routes shown.
        for (const char *name : {"ShowCSBar1", "SelectRoutes1"})
            names.insert(QLatin1String(name));
        // The map's moves of the template and of all controls.
        for (const char *name : {"Movemap1", "Movecontrols1"})
            names.insert(QLatin1String(name));
        // The print selection of descriptions, maps and control cards.
        for (const char *name : {"Descriptions", "Maps", "Cards"})
            names.insert(QLatin1String(name));
        // The upload of the result pages.
        names.insert(QStringLiteral("onlineresults"));
        // E-mail to clubs and their address labels.
        names.insert(QStringLiteral("PostOffice"));
        // The text result imports: fixed-column lists and SWE files.
        for (const char *name : {"ImportResults1", "ImportSWE1"})
            names.insert(QLatin1String(name));
        // The finished set becomes the value of the static above and is const from here on, so no
        // later code can add a command while the program runs.
        return names;
    }();
    // The comparison is exact and case-sensitive. An unknown, misspelt or empty name simply gives
    // false, with no warning.
    return built.contains(name);
}

// Lists the shortcut keys by item name. Items without an entry have no key of their own beyond the
// "&" letter of their caption. The keys are independent of the language, while the "&" letters
// change with the translated captions.
QList<TMenuShortcut> MenuShortcuts()
{
    // The keys are written in the text form that QKeySequence reads. Every key stands here once,
    // and a new one has to keep it so, because Qt treats a shortcut shared by two active actions
    // as ambiguous and triggers neither. The zoom items follow the function keys with Shift, but
    // Shift+F4 is left out of the run, so the key cannot be worked out from an item's position.
    return {{"Refresh1", "F5"}, {"Move1", "F6"}, {"Zoomin1", "F7"}, {"Zoomout1", "F8"},
        {"Entire1", "Shift+F2"}, {"N0125x1", "Shift+F3"}, {"N0251", "Shift+F5"},
        {"N05x1", "Shift+F6"}, {"N075x1", "Shift+F7"}, {"N1x1", "Shift+F8"}, {"N151", "Shift+F9"},
        {"N2x1", "Shift+F10"}, {"N4x1", "Shift+F11"}, {"Other1", "Shift+F12"},
        {"Opentemplate1", "Ctrl+M"}, {"Descriptions", "Ctrl+D"}, {"Maps", "Ctrl+A"},
        {"Cards", "Ctrl+H"}, {"Kontroly1", "Ctrl+T"}, {"Piktogramy1", "Ctrl+I"},
        {"Courses1", "Ctrl+U"}, {"Classes1", "Ctrl+L"}, {"Competitors1", "Ctrl+E"},
        {"StartForclass1", "Ctrl+K"}, {"Finishqueue1", "Ctrl+F"}, {"ResultForclass2", "Ctrl+R"},
        {"ForceRefreshbuffers1", "F9"}};
}

namespace {

// Ties a zoom item of the View menu to its factor. It is one table for both directions:
// ZoomMenuItem searches it by factor and ZoomMenuFactor by name, so the two cannot drift apart.
struct TZoomItem
{
    // The object name as in MainMenuCaptions. It points to a string literal, which lives as long
    // as the program, so nothing has to be freed; the names are plain ASCII, which is why
    // QLatin1String is enough to convert them.
    const char *Name;
    // The factor itself, 1 being the "1x" item. It is compared with ==, so it should be a value
    // that a double holds exactly, a sum of powers of two such as 0.75 = 0.5 + 0.25. A factor like
    // 0.1 would match only a number that was rounded in the very same way.
    double Factor;
};

// The factor cannot be read off the name by a rule: N0251 is 0.25 and N151 is 1.5, hence the
// explicit pairs. A new zoom step also needs a caption in MainMenuCaptions, its name in
// MenuCommandBuilt and in the map window group of MenuEnablingRules, and a key in MenuShortcuts if
// it is to have one. Both the names and the factors must stay unique, since the searches stop at
// the first match.
constexpr TZoomItem ZoomItems[] = {{"N0125x1", 0.125}, {"N0251", 0.25}, {"N05x1", 0.5},
    {"N075x1", 0.75}, {"N1x1", 1}, {"N151", 1.5}, {"N2x1", 2}, {"N4x1", 4}};

} // namespace

// Gives the names of the fixed zoom items in the order of the table, from 0.125 up to 4. Entire1
// and Other1 are not among them, although ZoomMenuItem can return either; code that clears the old
// check mark before setting a new one has to treat those two as well.
QStringList ZoomMenuItems()
{
    QStringList names;
    // Taking the names from the table means that a zoom step added there appears in this list
    // without further work.
    for (const TZoomItem &item : ZoomItems)
        names.append(QLatin1String(item.Name));
    return names;
}

// Finds the View menu item that stands for the zoom `factor`, where `fitZoom` is the zoom at which
// the whole sheet fits the window. There is always an answer: the fitting zoom first, then a fixed
// step, else Other1. With a fitZoom of 0.5 a factor of 0.5 gives Entire1 and not N05x1; with a
// fitZoom of 0.4 the same factor gives N05x1.
QString ZoomMenuItem(double factor, double fitZoom)
{
    // Both zooms are rounded to thousandths, as a fitting zoom is a computed number that need not
    // come out the same to the last bit: 0.3334 and 0.3331 both become 333 and count as equal,
    // while 0.3336 becomes 334 and does not. A fitZoom of 0 or less means that there is no such
    // zoom; without that test a tiny factor, which also rounds to 0, would be taken for the entire
    // map.
    if (fitZoom > 0 && qRound64(factor * 1000) == qRound64(fitZoom * 1000))
        return QStringLiteral("Entire1");
    // Reached only when the zoom is not the fitting one, so the order of the two tests decides
    // which item is named when both apply.
    for (const TZoomItem &item : ZoomItems) {
        // An exact comparison is enough for a factor that came from this table through
        // ZoomMenuFactor. A factor that is only close, such as 0.7501, is not a fixed step and
        // falls through to Other1.
        if (factor == item.Factor) return QLatin1String(item.Name);
    }
    // A zoom the user typed in, or one reached by some other way of zooming, belongs to no fixed
    // step.
    return QStringLiteral("Other1");
}

// The reverse of ZoomMenuItem for the fixed steps: "N151" gives 1.5, and 1.5 leads back to "N151"
// unless it happens to be the fitting zoom.
double ZoomMenuFactor(const QString &item)
{
    for (const TZoomItem &zoom : ZoomItems) {
        // The whole name has to match, including upper and lower case.
        if (item == QLatin1String(zoom.Name)) return zoom.Factor;
    }
    // 0 says that the item has no fixed factor, which holds for Entire1, Other1 and any unknown
    // name. No entry of the table is 0, so the value cannot be mistaken for a real zoom, but the
    // caller has to test for it before zooming by the result.
    return 0;
}

// Makes the menu texts of the recent events, leaving out empty names and the event `current`. With
// the files /a/x, /b/y and /c/R&D and /b/y as the current one the result is "&1 /a/x" and "&2
// /c/R&&D". RecentFileOfCaption takes such a text apart again, so the two must be changed
// together. At most nine captions may result, because it counts on a number of one digit; no limit
// is applied here, so the caller keeps the list short, the File menu having four places.
QStringList RecentFileCaptions(const QStringList &files, const QString &current)
{
    QStringList captions;
    // The order of `files` is kept, but a skipped file shifts those after it, so the position of a
    // caption is not the index of its file in `files`. To get from a chosen item to its file, use
    // RecentFileOfCaption and not the number.
    for (const QString &file : files) {
        // The names are compared as text: the same file written with another path or in other
        // letter case does not count as the current one and stays in the list. An empty `current`
        // skips nothing more than the empty names.
        if (file.isEmpty() || file == current) continue;
        // A "&" of the path would otherwise mark the item's key.
        QString shown = file;
        // Done on the copy `shown`, so the list of the caller keeps the true path. Every "&" is
        // doubled, those that already stand in pairs too, which is what lets RecentFileOfCaption
        // restore the path exactly.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number comes from the captions made so far and not from the loop, so the numbering
        // runs 1, 2, 3 without gaps even after a skipped file. The "&" in front makes the digit
        // the item's key. Together with the space this is a prefix of exactly three characters,
        // which RecentFileOfCaption cuts off.
        captions.append(
            QLatin1Char('&') + QString::number(captions.size() + 1) + QLatin1Char(' ') + shown);
    }
    // Empty when no file is left to show; the caller then has no recent items to fill.
    return captions;
}

// Gets the path back from a caption made by RecentFileCaptions, so the menu item itself can serve
// as the store of its file name and no second list has to be kept in step with the menu.
QString RecentFileOfCaption(const QString &caption)
{
    // The first three characters are the "&", the digit and the space. The rest has its doubled
    // "&" made single again, from left to right and without overlap: "&2 /c/R&&D" becomes
    // "/c/R&D", and a path with "&&", stored as "&&&&", returns as "&&". A text of up to three
    // characters, such as the placeholder "&1", gives an empty string, so the caller should check
    // for that before opening.
    return caption.mid(3).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Points the program at the files of the language chosen by LanguageIndex: the symbol names, the
// table of translated texts and the help. ProgramFolder and LanguageIndex have to be set before
// the call. The results go into the shared SymbolNameFile and HelpFilePath and into the language
// table. After a change of language it has to run again, and then MainMenuCaptions and
// ToolButtonHints have to be asked for their texts once more.
void SetupLanguageFiles()
{
    // The choice below goes by the language's name and not by its index, so it does not depend on
    // the order in which the languages are numbered.
    const QString language = LanguageName(LanguageIndex);
    // The names are compared exactly, written without accents. Only Czech and Slovak have symbol
    // names of their own; every other language, including one added later, takes the English file.
    // SymbolNameFile receives the bare file name without a folder, unlike the two paths that
    // follow.
    if (language == QLatin1String("Cesky"))
        SymbolNameFile = QStringLiteral("SYM_NAME.CZE");
    else if (language == QLatin1String("Slovensky"))
        SymbolNameFile = QStringLiteral("SYM_NAME.SVK");
    else
        SymbolNameFile = QStringLiteral("SYM_NAME.ENG");
    // This must come before the LangText call below: the name of the help file is looked up in the
    // table loaded here, and with the old order of things still in memory the help of the previous
    // language would be chosen.
    LoadLangTable(ProgramFolder + QLatin1Char('/') + Product::BaseName + QStringLiteral(".TRF"));
    // The language table names each language's help file; what ships of it is the folder of
    // its pages, so a language whose folder is missing gets the English help.
    HelpFilePath = ProgramFolder + QLatin1Char('/') + LangText("_trknhelp", "trkn-en.chm");
    // The test is made on the folder that HelpPagesFolder derives from the .chm name, not on the
    // .chm file, so HelpFilePath may name a file that does not exist as long as its pages do.
    // isDir() is false both for a missing path and for a plain file. The English path is set
    // without a further test, so whoever opens the help still has to cope with its pages being
    // absent.
    if (!QFileInfo(HelpPagesFolder(HelpFilePath)).isDir())
        HelpFilePath = ProgramFolder + QStringLiteral("/trkn-en.chm");
}
