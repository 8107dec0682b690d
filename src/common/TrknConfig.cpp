/*
 * Holds the program's options in one global record and moves them between it, the settings file
 * and the secret store. A table ties a section and key to a field of the record; loading and
 * saving both walk it, so a new option of an existing kind needs only a field and a row. Password
 * rows go to the store, and a note of what it holds spares needless writes. Other units register
 * callbacks, which run after the table when options are loaded. The rest turns help topics into
 * page paths and small codes into Czech or English captions.
 */
#include "common/TrknConfig.h"
#include "common/SubUtil.h"

#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/MyIniFile.h"
#include "platform/SecretStore.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

// Built with the class defaults during static initialisation. Initialisers in other units run in
// no fixed order relative to it, so they should not read it.
TTrknConfig TrknConfig;
QString HelpFilePath;

namespace {

// A line for the run log. Never given a password.
void writeRunLog(int level, const QString &line)
{
    WriteLog(line, level);
}

using C = TTrknConfig;

// The kinds are separate types so that the variant's type alone picks the conversion. A pointer to
// member names a field without a record, which lets one row serve both TrknConfig and the local
// defaults.
struct Text
{
    QString C::*field;
    int capacity; // 0: unbounded
};
struct Flag
{
    bool C::*field;
};
struct Number
{
    int32_t C::*field;
};
struct Byte
{
    uint8_t C::*field;
};
// The record holds a fraction, the file a whole number of hundredths: 0.35 is written as 35.
// Saving rounds because 0.29 * 100.0 comes out just under 29, and a plain cast would cut it to 28.
struct Hundredths
{
    double C::*field;
};
// Kept apart from Text so that a password does not reach the branch that writes strings to the
// file. loadPassword and savePassword use the "Internet" section whatever the row says, so
// password rows belong there.
struct Password
{
    QString C::*field;
};

// A new kind needs a branch in the visitors of both LoadProgramOptions and SaveProgramOptions.
// Their if constexpr chains have no final else, so a kind without a branch compiles and is
// silently passed over.
struct Option
{
    const char *section;
    // For a password this also names the entry in the secret store, so renaming it would leave the
    // stored password behind.
    const char *key;
    std::variant<Text, Flag, Number, Byte, Hundredths, Password> kind;
};

// In the order the options are written.
const Option OptionTable[] = {
    {"Folders", "Maps", Text {&C::Maps, 128}},
    {"Folders", "Formats", Text {&C::Formats, 128}},
    {"Folders", "Database", Text {&C::Database, 128}},
    {"Folders", "Imports", Text {&C::Imports, 128}},
    {"Folders", "Exports", Text {&C::Exports, 128}},
    {"Folders", "Images", Text {&C::Images, 128}},
    {"Folders", "Reports", Text {&C::Reports, 128}},
    {"Folders", "SaveWhenImport", Flag {&C::SaveWhenImport}},
    {"Folders", "SaveWhenExport", Flag {&C::SaveWhenExport}},
    {"Archive", "PersonArchiveFile", Text {&C::PersonArchiveFile, 0}},
    {"Archive", "PersonArchiveFormat", Text {&C::PersonArchiveFormat, 0}},
    {"Archive", "ClubArchiveFile", Text {&C::ClubArchiveFile, 0}},
    {"Archive", "ClubArchiveFormat", Text {&C::ClubArchiveFormat, 0}},
    {"Archive", "TeamArchiveFormat", Text {&C::TeamArchiveFormat, 0}},
    {"TRKN", "ShowCoordinates", Flag {&C::ShowCoordinates}},
    {"TRKN", "ClickDistance", Number {&C::ClickDistance}},
    {"TRKN", "Smooth", Number {&C::Smooth}},
    {"TRKN", "PictoUseFont", Flag {&C::PictoUseFont}},
    {"TRKN", "PictoFontName", Text {&C::PictoFontName, 30}},
    {"TRKN", "PictoGraphicType", Number {&C::PictoGraphicType}},
    {"TRKN", "CopyClass", Flag {&C::CopyClass}},
    {"TRKN", "CopyClub", Flag {&C::CopyClub}},
    {"TRKN", "ClassLength", Byte {&C::ClassLength}},
    {"TRKN", "ClubShortNameLength", Byte {&C::ClubShortNameLength}},
    {"TRKN", "NatCodeLength", Byte {&C::NatCodeLength}},
    {"TRKN", "NatCodeNumeric", Flag {&C::NatCodeNumeric}},
    {"TRKN", "DefaultCountry", Text {&C::DefaultCountry, 3}},
    {"TRKN", "ECardMultiUsage", Flag {&C::ECardMultiUsage}},
    {"TRKN", "DBSearchType", Number {&C::DBSearchType}},
    {"TRKN", "WWWResults", Text {&C::WWWResults, 30}},
    {"TRKN", "ShowFace", Number {&C::ShowFace}},
    {"TRKN", "ShowRelayCourse", Number {&C::ShowRelayCourse}},
    {"TRKN", "UseContourEnter", Flag {&C::UseContourEnter}},
    {"TRKN", "PlaySoundNumber", Flag {&C::PlaySoundNumber}},
    {"Analysis", "ValueGoodSplittime", Number {&C::ValueGoodSplittime}},
    {"Analysis", "ValueSmallMistake", Number {&C::ValueSmallMistake}},
    {"Analysis", "ValueMistake", Number {&C::ValueMistake}},
    {"Analysis", "ValueBigMistake", Number {&C::ValueBigMistake}},
    {"Analysis", "ColorBestSplittime", Number {&C::ColorBestSplittime}},
    {"Analysis", "ColorGoodSplittime", Number {&C::ColorGoodSplittime}},
    {"Analysis", "ColorSmallMistake", Number {&C::ColorSmallMistake}},
    {"Analysis", "ColorMistake", Number {&C::ColorMistake}},
    {"Analysis", "ColorBigMistake", Number {&C::ColorBigMistake}},
    {"Analysis", "AnimRouteWidth1", Number {&C::AnimRouteWidth1}},
    {"Analysis", "AnimRouteWidth2", Number {&C::AnimRouteWidth2}},
    {"Analysis", "AnimRouteWidth3", Number {&C::AnimRouteWidth3}},
    {"Analysis", "AnimRouteWidth4", Number {&C::AnimRouteWidth4}},
    {"Analysis", "AnimRouteWidth5", Number {&C::AnimRouteWidth5}},
    {"Analysis", "AnimRouteColor1", Number {&C::AnimRouteColor1}},
    {"Analysis", "AnimRouteColor2", Number {&C::AnimRouteColor2}},
    {"Analysis", "AnimRouteColor3", Number {&C::AnimRouteColor3}},
    {"Analysis", "AnimRouteColor4", Number {&C::AnimRouteColor4}},
    {"Analysis", "AnimRouteColor5", Number {&C::AnimRouteColor5}},
    {"Analysis", "AnimRefreshRate", Number {&C::AnimRefreshRate}},
    {"Analysis", "AnimPartialMoveBorder", Number {&C::AnimPartialMoveBorder}},
    {"Analysis", "AnimChangeFocusDelay", Hundredths {&C::AnimChangeFocusDelay}},
    {"Options", "AppServerIP", Text {&C::AppServerIP, 25}},
    {"Internet", "SMTPServer", Text {&C::SMTPServer, 0}},
    {"Internet", "SMTPUser", Text {&C::SMTPUser, 0}},
    {"Internet", "SMTPPasX", Password {&C::SMTPPasX}},
    {"Internet", "EmailAddress", Text {&C::EmailAddress, 0}},
    {"Internet", "FTPServer", Text {&C::FTPServer, 0}},
    {"Internet", "FTPUser", Text {&C::FTPUser, 0}},
    {"Internet", "FTPPasX", Password {&C::FTPPasX}},
    {"Internet", "FTPFolder", Text {&C::FTPFolder, 0}},
    {"Internet", "FTPLocalFolder", Text {&C::FTPLocalFolder, 0}},
    {"Internet", "FTPAllowPlain", Flag {&C::FTPAllowPlain}},
    {"Internet", "FTPTrustedHost", Text {&C::FTPTrustedHost, 30}},
    {"Internet", "FTPTrustedKey", Text {&C::FTPTrustedKey, 60}},
    {"Internet", "FTPTrustedFingerprint", Text {&C::FTPTrustedFingerprint, 100}},
    {"Internet", "SMTPAllowPlain", Flag {&C::SMTPAllowPlain}},
    {"SPORTIDENT", "SITimeOutPage", Number {&C::SITimeOutPage}},
    {"SPORTIDENT", "SITimeSwitchOn", Number {&C::SITimeSwitchOn}},
    {"SPORTIDENT", "SIRadioVersion", Number {&C::SIRadioVersion}},
    {"SPORTIDENT", "SIPortStation1", Number {&C::SIPortStation1}},
    {"SPORTIDENT", "SIBaudRateStation1", Number {&C::SIBaudRateStation1}},
    {"SPORTIDENT", "SIPortStation2", Number {&C::SIPortStation2}},
    {"SPORTIDENT", "SIBaudRateStation2", Number {&C::SIBaudRateStation2}},
    {"SPORTIDENT", "SplitTimePrinter", Number {&C::SplitTimePrinter}},
    {"Reports", "ClubListDrawGroup", Flag {&C::ClubListDrawGroup}},
};

// What the secret store holds, as far as this run knows; saves write only what changed.
struct KnownSecret
{
    // False means the store's content has not been learned, so the next save must call the store.
    // That differs from a known empty value, for which saving an empty password needs no call.
    bool known = false;
    QString value;
};
QHash<QString, KnownSecret> &knownSecrets()
{
    static QHash<QString, KnownSecret> known;
    return known;
}

// Folds a missing store and an unavailable one into nullptr. Availability is asked on every call
// because a store can fail in the middle of a run.
TSecretStore *reachableStore()
{
    TSecretStore *store = SecretStore();
    return store && store->IsAvailable() ? store : nullptr;
}

// The settings file may still hold a password in the clear (older files do).
QString loadPassword(const QString &key, TMyIniFile &ini, bool iniIsSettingsFile)
{
    const QString section = QStringLiteral("Internet");
    // Read first because it is the fallback for each store failure below. If both the file and the
    // store hold a password, the store's wins.
    const QString clear = ini.ReadString(section, key, QString());
    TSecretStore *store = reachableStore();
    if (!store) return clear;
    std::optional<QString> kept = store->ReadSecret(key);
    // No value from ReadSecret may mean no entry or a failed store. Without this second test a
    // failure would be noted as a known empty password, and a later save of an empty password
    // would skip the deletion it needs.
    if (!reachableStore()) return clear; // the store failed just now: behave as without one
    if (!kept && !clear.isEmpty()) {
        // The clear copy goes only after this write succeeds, so a refused write leaves the
        // password in the file and usable for this run.
        if (!store->WriteSecret(key, clear)) return clear;
        kept = clear;
        writeRunLog(1,
            QStringLiteral("Password %1 moved from the settings file to the secret store")
                .arg(key));
    }
    // This also drops a clear copy when the store already had an entry. In the start template the
    // key stays, even if its password was just copied to the store.
    if (kept && iniIsSettingsFile && ini.ValueExists(section, key)) ini.DeleteKey(section, key);
    // A missing entry is noted as known and empty, so saving an unchanged empty password does not
    // call the store.
    knownSecrets()[key] = KnownSecret {true, kept.value_or(QString())};
    return kept.value_or(QString());
}

void savePassword(const QString &key, const QString &value, TMyIniFile &ini)
{
    // An emptied password was asked to be forgotten: no clear copy of an older file may outlive
    // it, whatever the store can do.
    if (value.isEmpty()) ini.DeleteKey(QStringLiteral("Internet"), key);
    TSecretStore *store = reachableStore();
    if (!store)
        return; // a new password stays for this run only; a clear one in the file stays as it was
    // A key not seen before gets an entry with known false, which forces the store call below even
    // for an empty value. This function inserts nothing more into the hash, so the reference stays
    // valid.
    KnownSecret &known = knownSecrets()[key];
    if (!known.known || known.value != value) {
        const bool done
            = value.isEmpty() ? store->DeleteSecret(key) : store->WriteSecret(key, value);
        if (!done) {
            writeRunLog(
                1, QStringLiteral("Password %1 could not be kept in the secret store").arg(key));
            // The note stays as it was, so the next save tries again, and a clear copy of a
            // non-empty password stays in the file.
            return;
        }
        known = KnownSecret {true, value};
    }
    // The store has it now, so no clear copy may stay in the file.
    ini.DeleteKey(QStringLiteral("Internet"), key);
}

} // namespace

namespace {

struct OptionsReader
{
    TOptionsLoader load;
    TOptionsReset reset;
};

// Filled while the program's units are initialised, so it must exist before any of them.
std::vector<OptionsReader> &optionsReaders()
{
    static std::vector<OptionsReader> readers;
    return readers;
}

} // namespace

// The constant result lets a unit register by initialising a variable at namespace level.
// Callbacks run in the order added, which the language does not fix between units, so they must
// not depend on one another. A pair added twice runs twice.
bool AddProgramOptionsReader(TOptionsLoader load, TOptionsReset reset)
{
    optionsReaders().push_back({load, reset});
    return true;
}

void LoadProgramOptions()
{
    // Before the user has a settings file the options come from the start template, as the
    // start-up settings do; nothing is created by reading.
    const QString fileName = ProgramIniReadFileName();
    // While the start template is read this is false, which keeps loadPassword from deleting keys
    // and skips UpdateFile at the end.
    const bool isSettingsFile = !fileName.isEmpty() && fileName == ProgramIniFileName();
    TMyIniFile ini(fileName);
    TTrknConfig &c = TrknConfig;
    // Defaults come from a fresh record, since TrknConfig may still hold values from an earlier
    // load.
    const TTrknConfig defaults;
    for (const Option &o : OptionTable) {
        const QString section = QLatin1String(o.section);
        const QString key = QLatin1String(o.key);
        std::visit(
            [&](const auto &kind) {
                using K = std::decay_t<decltype(kind)>;
                // The type of the field differs by kind, so this must be if constexpr: a plain if
                // would have to compile every assignment for every kind.
                if constexpr (std::is_same_v<K, Text>) {
                    const QString value = ini.ReadString(section, key, defaults.*kind.field);
                    // Longer text is cut, not refused: with a capacity of 3, "Austria" becomes
                    // "Aus".
                    c.*kind.field = kind.capacity > 0 ? value.left(kind.capacity) : value;
                } else if constexpr (std::is_same_v<K, Flag>) {
                    c.*kind.field = ini.ReadBool(section, key, defaults.*kind.field);
                } else if constexpr (std::is_same_v<K, Number>) {
                    c.*kind.field = ini.ReadInteger(section, key, defaults.*kind.field);
                } else if constexpr (std::is_same_v<K, Byte>) {
                    // Read as an int so that the range can be checked before narrowing. A stored
                    // 300 would wrap to 44 in a uint8_t; here ClassLength gets its default of 6
                    // instead.
                    const int value = ini.ReadInteger(section, key, defaults.*kind.field);
                    c.*kind.field
                        = value >= 0 && value <= 255 ? uint8_t(value) : defaults.*kind.field;
                } else if constexpr (std::is_same_v<K, Hundredths>) {
                    // The 35 is the class default of 0.35 in the file's unit, so the two must be
                    // changed together.
                    c.*kind.field = ini.ReadInteger(section, key, 35) / 100.0;
                } else if constexpr (std::is_same_v<K, Password>) {
                    c.*kind.field = loadPassword(key, ini, isSettingsFile);
                }
            },
            o.kind);
    }
    // Readers run once the table is done, so they can rely on TrknConfig being filled.
    for (const OptionsReader &reader : optionsReaders())
        if (reader.load) reader.load(ini);
    // Only a clear password that moved into the store changes the file here.
    if (isSettingsFile) ini.UpdateFile();
}

bool PasswordsCanBeKept()
{
    return reachableStore() != nullptr;
}

// Describes the early return in savePassword: without a store the new value stays in TrknConfig
// and is written nowhere.
QString PasswordNotKeptText()
{
    return LangText("Heslo nelze zapamatovat: počítač nenabízí úložiště hesel. Heslo platí jen do "
                    "ukončení programu.",
        "The password cannot be remembered: this computer offers no password store. The "
        "password lasts until the program ends.");
}

// Writes the table's options whether changed or not; only passwords are compared first. Registered
// units have no save callback, so their settings are not written from here. The store is updated
// during the walk and the file at the end, so if the file fails, the next load still finds the
// stored passwords.
void SaveProgramOptions()
{
    PrepareProgramIniForWriting();
    TMyIniFile ini(ProgramIniFileName());
    const TTrknConfig &c = TrknConfig;
    for (const Option &o : OptionTable) {
        const QString section = QLatin1String(o.section);
        const QString key = QLatin1String(o.key);
        std::visit(
            [&](const auto &kind) {
                using K = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<K, Text>) {
                    ini.WriteString(section, key, c.*kind.field);
                } else if constexpr (std::is_same_v<K, Flag>) {
                    ini.WriteBool(section, key, c.*kind.field);
                } else if constexpr (std::is_same_v<K, Number> || std::is_same_v<K, Byte>) {
                    ini.WriteInteger(section, key, c.*kind.field);
                } else if constexpr (std::is_same_v<K, Hundredths>) {
                    // Rounded to the nearest, a half to the even neighbour.
                    ini.WriteInteger(section, key, int(std::nearbyint(c.*kind.field * 100.0)));
                } else if constexpr (std::is_same_v<K, Password>) {
                    savePassword(key, c.*kind.field, ini);
                }
            },
            o.kind);
    }
    // The caller gets no result: a failed write shows only in the run log. The record keeps its
    // values, so a later save can write them.
    if (!ini.UpdateFile())
        writeRunLog(1, QStringLiteral("Settings file %1 could not be written").arg(ini.FileName()));
}

// For the table's options this changes memory only. With the notes cleared the next save calls the
// store for both passwords, so saving straight after a reset deletes the stored ones, as both are
// then empty.
void ResetProgramOptions()
{
    TrknConfig = TTrknConfig();
    knownSecrets().clear();
    for (const OptionsReader &reader : optionsReaders())
        if (reader.reset) reader.reset();
}

QString HelpLanguageFolder(const QString &helpFile)
{
    // The folder part is dropped before counting, so "help/trkn-cs.chm" gives "html-cs". A name
    // shorter than seven characters, or an empty path, falls back to "html-en".
    const QString letters = QFileInfo(helpFile).fileName().mid(5, 2);
    return QStringLiteral("html-") + (letters.size() == 2 ? letters : QStringLiteral("en"));
}

QString HelpTopicPage(int topic)
{
    static const QHash<int, const char *> pages = {
        {1, "Contents.htm"},
        {2, "FAQ.htm"},
        {3, "Author.htm"},
        {4, "System_requirements.htm"},
        {5, "Make_an_event.htm"},
        {6, "New_event.htm"},
        {50, "Course_setting.htm"},
        {51, "Course_setting_with_codes.htm"},
        {55, "CS_Marked_routes.htm"},
        {70, "Course_setting_Single_with_loops.htm"},
        {80, "Course_setting_Relay.htm"},
        {90, "CS_Draw_variants.htm"},
        {100, "CS_IOF_Descriptions.htm"},
        {150, "CS_Master_cards.htm"},
        {200, "Course_overprint.htm"},
        {300, "Course_setting_Toolbar.htm"},
        {301, "Dialog_Climbing.htm"},
        {401, "Edit_Controls.htm"},
        {402, "Dialog_IOF_descriptions.htm"},
        {403, "Edit_Courses.htm"},
        {404, "Edit_Classes.htm"},
        {405, "Edit_Intervals.htm"},
        {406, "Edit_Variants.htm"},
        {407, "CS_Import_coordinates.htm"},
        {408, "CS_Take_coordinates_by_plotter.htm"},
        {409, "CS_Import_courses.htm"},
        {431, "Dialog_Select_Classes_Courses_Controls.htm"},
        {432, "Dialog_Print_map_options.htm"},
        {433, "CS_Print_window.htm"},
        {450, "Dialog_Import_data.htm"},
        {500, "How_to_process_event.htm"},
        {501, "Dialog_Competitors.htm"},
        {502, "EA_Entries.htm"},
        {503, "EA_Ranking.htm"},
        {504, "EA_Import_export_competitors.htm"},
        {505, "EA_Start_time_drawing.htm"},
        {506, "EA_Registration.htm"},
        {507, "Dialog_Competitor.htm"},
        {510, "Edit_Clubs.htm"},
        {511, "Edit_Classes_(Event).htm"},
        {520, "Finish_times_processing.htm"},
        {521, "Finish_times_Problem_solving.htm"},
        {522, "Dialog_FinishQueue.htm"},
        {523, "Dialog_ReadECards.htm"},
        {524, "Dialog_SplitTimesTickets.htm"},
        {530, ""},
        {531, "Electronic_measuring_device.htm"},
        {532, ""},
        {537, "Dialog_Results.htm"},
        {538, "Dialog_StartLists.htm"},
        {541, "Dialog_Animation.htm"},
        {547, "Runners_routes.htm"},
        {548, "Dialog_ExportKinovex.htm"},
        {560, "Spectators_information.htm"},
        {561, "Dialog_Commentator.htm"},
        {562, "Dialog_Spectator_control.htm"},
        {563, "Dialog_OnlineWWWResults.htm"},
        {564, "Dialog_Read_radio_stations.htm"},
        {570, "Network.htm"},
        {580, "SPORTident.htm"},
        {600, "Application_files.htm"},
        {900, "Menu.htm"},
        {910, "Menu_File.htm"},
        {920, "Menu_View.htm"},
        {930, "Menu_Course_Setting.htm"},
        {931, "Menu_Course_Setting_Print.htm"},
        {932, "Menu_Course_Setting_Reports.htm"},
        {940, "Menu_Event_administration.htm"},
        {950, "Menu_Analysis.htm"},
        {960, "Menu_Spectators.htm"},
        {970, "Menu_Options.htm"},
        {971, "Options-Application.htm"},
        {972, "Options_Event.htm"},
        {973, "Options_Course_setting.htm"},
        {974, "Options_Event_administration.htm"},
        {975, "Options_Analysis.htm"},
        {976, "Options_spectators.htm"},
        {977, "Conversion_printer_file_to_BMP_format.htm"},
        {978, "Options_Plotter_driver.htm"},
        {979, "User_report_definition.htm"},
        {980, "Menu_Help.htm"},
    };
    // A topic with an empty page differs from an unlisted one: 530 is found and gives an empty
    // string, while 7 is not found and gives the contents page.
    const auto it = pages.constFind(topic);
    return QLatin1String(it == pages.constEnd() ? "Contents.htm" : it.value());
}

// The path is relative: with "trkn-en.chm", topic 6 gives "html-en/New_event.htm". For 530 it ends
// at the slash.
QString HelpTopicFile(int topic)
{
    return HelpLanguageFolder(HelpFilePath) + QLatin1Char('/') + HelpTopicPage(topic);
}

namespace {

// A caption's position gives its code, here counted from 0, so inserting one in the middle would
// shift the codes after it. The same holds for the lists below.
QStringList scoringModes()
{
    return {LangText("Čas běhu", "Run time"), LangText("Přirážka", "Penalty"),
        LangText("Počet chyb", "No of mistakes"), LangText("Bod.skorelauf", "Scorelauf")};
}

QStringList teamModes()
{
    return {LangText("Štafety", "Relay"), LangText("Družstvo-každý-první", "Team-every one-first"),
        LangText("Družstvo-každý-poslední", "Team-every one-last"),
        LangText("Družstvo-dohromady-první", "Team-together-first"),
        LangText("Družstvo-dohromady-poslední", "Team-together-last")};
}

// Codes count from 1 here: "Early" is 1 and "In place" is 4.
QStringList entryTypes()
{
    return {LangText("Brzká", "Early"), LangText("Normál", "Normal"), LangText("Pozdní", "Late"),
        LangText("Na místě", "In place")};
}

QStringList beginEnds()
{
    return {QStringLiteral("---"), LangText("Začátek", "Begin"), LangText("Konec", "End")};
}

QStringList drawPositions()
{
    return {LangText("Na začátek", "To begin"), LangText("Na konec", "To end"),
        LangText("Náhodně", "Random"), LangText("Rovnoměrně", "Linear")};
}

// Two captions are close: code 1 is random with clubs separated, code 5 is plain random.
QStringList drawMethods()
{
    return {LangText("Náhodně (rozd. oddílů)", "Random (separ. clubs)"),
        LangText("Start.pořadí", "Start.seq."),
        LangText("Opačně vůči před. etapě", "Opposite to prev. stage"),
        LangText("Handicap", "Chassing start"), LangText("Náhodně", "Random"),
        LangText("Dle licencí", "Licences"), LangText("Skupiny", "Groups"),
        LangText("Hromadný start", "Mass start"), LangText("Nelosovat", "No start drawing")};
}

// Subtracting the first code gives the list position. With firstCode 1, code 4 gives index 3,
// while code 0 gives -1 and returns current, as does an index past the end.
QString captionOf(const QStringList &captions, int firstCode, int code, const QString &current)
{
    const int index = code - firstCode;
    return index >= 0 && index < captions.size() ? captions.at(index) : current;
}

} // namespace

QString ScoringModeText(int code, const QString &current)
{
    return captionOf(scoringModes(), 0, code, current);
}

QString TeamModeText(int code, const QString &current)
{
    return captionOf(teamModes(), 0, code, current);
}

// The first code must match the list's numbering: with 0 here, code 1 would read "Normal" instead
// of "Early".
QString EntryTypeText(int code, const QString &current)
{
    return captionOf(entryTypes(), 1, code, current);
}

QString BeginEndText(int code, const QString &current)
{
    return captionOf(beginEnds(), 0, code, current);
}

QString DrawPositionText(int code, const QString &current)
{
    return captionOf(drawPositions(), 1, code, current);
}

QString DrawMethodText(int code, const QString &current)
{
    return captionOf(drawMethods(), 1, code, current);
}

void FillScoringModeList(QStringList &list)
{
    list = scoringModes();
}

void FillTeamModeList(QStringList &list)
{
    list = teamModes();
}

// Rows count from 0 but these codes from 1, so a chosen row needs 1 added to become a code. The
// draw positions and draw methods have the same shift.
void FillEntryTypeList(QStringList &list)
{
    list = entryTypes();
}

void FillBeginEndList(QStringList &list)
{
    list = beginEnds();
}

void FillDrawPositionList(QStringList &list)
{
    list = drawPositions();
}

void FillDrawMethodList(QStringList &list)
{
    list = drawMethods();
}
