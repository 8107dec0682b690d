#pragma once
// The program options: one global record, read from the settings file at start and written
// back whole whenever one of them changes; the help topic table; the captions of the event
// administration's small enumerations.
//
// The SMTP and FTP passwords never go to the settings file. They live in the desktop's secret
// store (platform/SecretStore.h). Where no store can be reached, a password that an older
// settings file holds in the clear is used for the run and left where it is, and a password
// typed in such a run lasts for the run only. A clear password found while a store is reachable
// moves into the store and out of the file.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class TMyIniFile;

struct TTrknConfig
{
    // [Folders]; 128 characters each
    QString Maps = QStringLiteral("Maps");
    QString Database = QStringLiteral("Database");
    QString Formats = QStringLiteral("Formats");
    QString Imports = QStringLiteral("Import");
    QString Exports = QStringLiteral("Export");
    QString Images = QStringLiteral("Images");
    QString Reports = QStringLiteral("Reports");
    bool SaveWhenImport = false;
    bool SaveWhenExport = false;
    // [Archive]
    QString PersonArchiveFile;
    QString PersonArchiveFormat;
    QString ClubArchiveFile;
    QString ClubArchiveFormat;
    QString TeamArchiveFormat;
    // [TRKN]
    bool ShowCoordinates = true;
    int32_t ClickDistance = 5;
    int32_t Smooth = 2;
    bool PictoUseFont = false;
    QString PictoFontName; // 30
    int32_t PictoGraphicType = 0;
    bool CopyClass = true;
    bool CopyClub = true;
    uint8_t ClassLength = 6;
    uint8_t ClubShortNameLength = 3;
    uint8_t NatCodeLength = 4;
    bool NatCodeNumeric = false;
    bool ECardMultiUsage = true;
    int32_t DBSearchType = 0;
    QString DefaultCountry = QStringLiteral("CZE"); // 3
    QString WWWResults; // 30
    // [Analysis]; colours are Windows colours (0x00BBGGRR)
    int32_t ColorBestSplittime = 0x8000;
    int32_t ColorGoodSplittime = 0xFFA0;
    int32_t ColorSmallMistake = 0xA0A0FF;
    int32_t ColorMistake = 0x6060FF;
    int32_t ColorBigMistake = 0xFF;
    int32_t ValueGoodSplittime = 5;
    int32_t ValueSmallMistake = 25;
    int32_t ValueMistake = 50;
    int32_t ValueBigMistake = 100;
    int32_t AnimRouteWidth1 = 2;
    int32_t AnimRouteWidth2 = 3;
    int32_t AnimRouteWidth3 = 4;
    int32_t AnimRouteWidth4 = 5;
    int32_t AnimRouteWidth5 = 6;
    int32_t AnimRouteColor1 = 0;
    int32_t AnimRouteColor2 = 0xFF0000;
    int32_t AnimRouteColor3 = 0xFF;
    int32_t AnimRouteColor4 = 0x8000;
    int32_t AnimRouteColor5 = 0xFFFF;
    int32_t AnimRefreshRate = 1;
    int32_t AnimPartialMoveBorder = 5;
    double AnimChangeFocusDelay = 0.35; // seconds; the file keeps hundredths
    // [TRKN]
    int32_t ShowFace = 1;
    // [Options]
    QString AppServerIP; // 25
    // [Internet]; kept whole, as long as typed
    QString SMTPServer;
    QString SMTPUser;
    QString SMTPPasX; // kept in the secret store
    QString EmailAddress;
    QString FTPServer;
    QString FTPUser;
    QString FTPPasX; // kept in the secret store
    QString FTPFolder;
    QString FTPLocalFolder;
    // Plain FTP on a LAN: without it the upload refuses a server that offers no TLS.
    bool FTPAllowPlain = false;
    // The one FTP server whose own certificate the user trusts (no authority vouches for it):
    // its host as typed, the pin of its key and the fingerprint the user accepted.
    QString FTPTrustedHost; // 30
    QString FTPTrustedKey; // 60
    QString FTPTrustedFingerprint; // 100
    // Plain SMTP on a LAN: without it the mail refuses a server that offers no TLS.
    bool SMTPAllowPlain = false;
    // [Reports]
    bool ClubListDrawGroup = false;
    // [TRKN]
    int32_t ShowRelayCourse = 1;
    // [SPORTIDENT]
    int32_t SIRadioVersion = 0;
    int32_t SITimeOutPage = 35;
    int32_t SITimeSwitchOn = 5;
    int32_t SIPortStation1 = 4;
    int32_t SIBaudRateStation1 = 1;
    int32_t SIPortStation2 = 3;
    int32_t SIBaudRateStation2 = 1;
    int32_t SplitTimePrinter = 3;
    // [TRKN]
    bool UseContourEnter = false;
    bool PlaySoundNumber = false;

    bool operator==(const TTrknConfig &) const = default;
};

extern TTrknConfig TrknConfig;

// The help file of the current language (its name gives the language of the help pages).
extern QString HelpFilePath;

void LoadProgramOptions();
void SaveProgramOptions();
// Defaults, as at program start (for tests).
void ResetProgramOptions();
// Whether a remembered password can be kept beyond this run (a secret store is reachable), and
// what the user is told when it cannot.
bool PasswordsCanBeKept();
QString PasswordNotKeptText();

// A subsystem that keeps settings of its own in the settings file adds their reader and their
// reset here, from the unit that holds those settings, so they come with it wherever it is
// linked in; LoadProgramOptions and ResetProgramOptions then call them. Either may be nullptr.
using TOptionsLoader = void (*)(const TMyIniFile &ini);
using TOptionsReset = void (*)();
bool AddProgramOptionsReader(TOptionsLoader load, TOptionsReset reset);

// "html-" + the two letters of the help file's name (characters 6 and 7 of "trkn-en.chm").
QString HelpLanguageFolder(const QString &helpFile);
// The page of a topic number; "Contents.htm" for a number without one, empty for 530 and 532.
QString HelpTopicPage(int topic);
// HelpLanguageFolder(HelpFilePath) + "/" + HelpTopicPage(topic).
QString HelpTopicFile(int topic);

// Each gives the caption of `code`, or `current` unchanged for a code outside its table.
QString ScoringModeText(int code, const QString &current = QString());
QString TeamModeText(int code, const QString &current = QString());
QString EntryTypeText(int code, const QString &current = QString());
QString BeginEndText(int code, const QString &current = QString());
QString DrawPositionText(int code, const QString &current = QString());
QString DrawMethodText(int code, const QString &current = QString());

// Each clears the list and adds the captions in code order.
void FillScoringModeList(QStringList &list); // codes 0..3
void FillTeamModeList(QStringList &list); // 0..4
void FillEntryTypeList(QStringList &list); // 1..4
void FillBeginEndList(QStringList &list); // 0..2
void FillDrawPositionList(QStringList &list); // 1..4
void FillDrawMethodList(QStringList &list); // 1..9
