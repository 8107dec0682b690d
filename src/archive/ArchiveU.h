#pragma once
// What the rest of the program asks of the archives: the club and person archives (text files
// read through a definition of their columns), the person and team archive files of imports and
// exports. These functions are where archive operations meet the windows: an error of a file or
// of a definition is shown as "file: reason" in an error box and the answer is "not found" or
// 0, so no exception leaves them.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <functional>

// A club as the club archive holds it.
struct TClubArchiveRecord
{
    QString ShortName;
    QString Name;
    QString ContactPerson;
    QString Street;
    QString ZipCode;
    QString Town;
    QString Email;
    QString Country;
};

// A person as the person archive holds it. Id is the person's record id when it was loaded
// from the event (no archive field carries it). ClassNames[0] is the class of the one stage
// handled (or of the last stage walked), ClassNames[1..10] the class of each stage. The start,
// result and relay fields are those of the current stage.
struct TPersonArchiveRecord
{
    int32_t Id = 0;
    QString FullName;
    QString ClubShortName;
    QString ClubName;
    QString NationalCode;
    int32_t ECard = 0; // 0 none
    bool RentedECard = false;
    std::array<QString, 11> ClassNames;
    QString Licence;
    double StartTime = 0; // TMinSec
    int32_t StartSequence = 0;
    QString BibNumber;
    int32_t RankingNumber = 0;
    double RankingKoef = 0;
    QString Result;
    QString Wre; // IOF code
    QString User;
    QString CountryShort;
    QString CountryName;
    QString TeamBibNumber;
    int32_t LegNumber = 0;
    int64_t Variant = 0;
};

struct TPersonRecord; // data/EntryRecords.h

// The ranking and the ranking coefficient of an archive line into the person, each only when
// the line has one.
void CopyArchiveRanking(const TPersonArchiveRecord &found, TPersonRecord &person);

// Archive types of a definition file.
enum TArchiveType : int { atPerson = 0, atClub = 1, atTeam = 2, atOther = 3 };

// Whether the club archive and its definition file exist. Empty settings take the defaults
// ("CLUBS.CSV" in the import folder, format "clubs_csv"). When either is missing and `ask` is
// set, the user may choose the file and is taken to the options' import page for the format;
// the answer stays the one found before.
bool CheckClubArchive(bool ask);
// Opens the event-administration options on a page (1: import, where archive definitions are
// edited); the entries ui installs it at start-up. Without one nothing opens and the answer is
// false.
// The definition editor on the page shows the definitions of `type`.
void SetArchiveOptionsHook(std::function<bool(int page, TArchiveType type)> hook);
bool ShowArchiveOptions(int page, TArchiveType type = atPerson);

// Asks through CheckClubArchive first; false when the archive is not ready.
bool FindClubInArchive(const QString &fieldName, const QString &value, TClubArchiveRecord &found);
// The first line of the settings' person archive whose field has the value exactly (an e-card
// as a number, whatever blanks its digits have) (with a
// second field name, both pairs); false without a search when no person archive is selected
// (PersonArchiveSelected). Repeated look-ups reuse the file read before while the file and its
// definition are unchanged.
bool FindPersonInArchive(
    const QString &fieldName, const QString &value, TPersonArchiveRecord &found);
bool FindPersonInArchiveEx(const QString &fieldName1, const QString &fieldName2,
    const QString &value1, TPersonArchiveRecord &found, const QString &value2);

// The field names a definition of the type may use besides "EmptyField", in the order the
// definition editor offers them; empty for atOther, whose files name their own fields.
QStringList ArchiveFieldCatalogue(TArchiveType type);
// The definition file of a format: the Formats folder, "/", the name and the type's extension,
// found whatever its letter case. Empty (a missing definition) for a name that is no plain file
// name of that folder: empty, holding "/", "\" or a control character, or beginning with ".".
QString GetArchiveDefinitionFileName(const QString &formatName, TArchiveType type);
// GetArchiveDefinitionFileName for an archive operation: an empty format name throws
// EArchiveDefinitionError naming the setting to fill, not a file without a name.
QString FormatDefinitionFile(const QString &formatName, TArchiveType type);
// The settings' default format of the archive type: the clubs', the teams', else the persons'.
QString &ArchiveFormatSetting(TArchiveType type);
// The file-dialog filter of archive data files in the current language.
QString GetArchiveFileFilter();

// The runs are given by their run keys (TCasy::MakeKey).
void ExportPersonsToArchive(const QList<int64_t> &runKeys);
void ExportTeamsToArchive(const QList<int32_t> &teamIds);
// The number of competitors or teams added; 0 while nothing can be read. The imports, the
// update of competitors and the merges end with one box whose line counts what they did
// (ShowArchiveCounts); an import the event cannot hold stops at the first refused record.
int ImportPersonsFromArchive(const QString &fileName);
int ImportTeamsFromArchive(const QString &fileName);
// The number of archive lines that found a club or competitor to update; for the clubs -1
// when the update failed, its error shown.
int UpdateClubsFromArchive(const QString &fileName);
int UpdatePersonsFromArchive(const QString &fileName);
// Brings the club archive file up to date from the event's clubs (the settings' format), keeping
// the previous file as "<file>.bak"; false when it failed (the file is then as it was).
bool UpdateClubArchive(const QString &fileName, int mode);
// The same for the person archive from the event's competitors: mode bit 1 matches by e-card
// (else by club short name and national code), bit 2 keys rented cards too.
bool UpdatePersonArchive(const QString &fileName, int mode);
