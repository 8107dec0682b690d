/*
 * Moves club data between a text register and the event. ClubRecordConvertor holds one club in
 * Record: a line or the event's club is loaded into it, and from there it goes out as line items,
 * into the event or into the list that a merge works on. Two tables tie the field names, the
 * record's members and the event's members together. Event access goes through the shared ClubBuf,
 * so the right club must be loaded there before a write. The free functions build an archive for
 * one call, add clubs that imported lines name, and translate countries.
 */
#include "archive/ClubArchive.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// The catalogue names and the record's fields, in the catalogue's order.
using ClubField = QString TClubArchiveRecord::*;
// Pointers to members let a name from a definition select a member of TClubArchiveRecord. A new
// archive field needs a row here and, if the event keeps it too, one in heldFields.
struct CatalogueEntry
{
    const char16_t *name;
    ClubField field;
};
constexpr CatalogueEntry catalogue[] = {
    {u"clubShort", &TClubArchiveRecord::ShortName},
    {u"clubName", &TClubArchiveRecord::Name},
    {u"clubContact", &TClubArchiveRecord::ContactPerson},
    {u"clubStreet", &TClubArchiveRecord::Street},
    {u"clubZip", &TClubArchiveRecord::ZipCode},
    {u"clubCity", &TClubArchiveRecord::Town},
    {u"clubCountry", &TClubArchiveRecord::Country},
    {u"clubEmail", &TClubArchiveRecord::Email},
};

// The comparison is exact, letter case included. EmptyField and unknown names give a null member
// pointer, which callers must test before they apply it.
ClubField fieldOfName(const QString &name)
{
    for (const CatalogueEntry &entry : catalogue)
        if (name == QStringView(entry.name)) return entry.field;
    return nullptr;
}

// The event club's fields that an archive record fills besides its short name, with the
// lengths the club holds them to.
struct HeldField
{
    ClubField field;
    QString TClubRecord::*club;
    int length;
};
// Writing to the event, reading from it and cutting a line all walk this table, so a changed
// length takes effect in writeIntoClub and LoadLineAsEvent alike.
const HeldField heldFields[] = {
    {&TClubArchiveRecord::Name, &TClubRecord::Name, ArchiveClubNameLength},
    {&TClubArchiveRecord::ContactPerson, &TClubRecord::AddrName, 22},
    {&TClubArchiveRecord::Street, &TClubRecord::AddrStreet, 25},
    {&TClubArchiveRecord::ZipCode, &TClubRecord::AddrZip, 11},
    {&TClubArchiveRecord::Town, &TClubRecord::AddrTown, 20},
    {&TClubArchiveRecord::Email, &TClubRecord::AddrEmail, 35},
    {&TClubArchiveRecord::Country, &TClubRecord::Country, 3},
};

// A club field takes the archive's value (cut to its length) when it is empty or `overwrite`.
void fill(QString &target, const QString &value, int length, bool overwrite)
{
    // A target of blanks counts as empty. With `overwrite`, an empty archive value clears the
    // target. A country "CZECH" with length 3 is stored as "CZE".
    if (overwrite || target.trimmed().isEmpty()) target = value.left(length);
}

bool fileExists(const QString &fileName)
{
    // isFile is false for a folder, so a path that names only a directory does not count as an
    // archive.
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString clubDefinitionFile()
{
    // Does not throw for an empty or refused format name: the path is then empty and fileExists
    // answers false, which ClubArchiveReady relies on.
    return GetArchiveDefinitionFileName(TrknConfig.ClubArchiveFormat, atClub);
}

} // namespace

QStringList ClubFieldCatalogue()
{
    QStringList names;
    for (const CatalogueEntry &entry : catalogue)
        names << QString::fromUtf16(entry.name);
    return names;
}

// ---- ClubRecordConvertor

void ClubRecordConvertor::SetItems(const TItemList &items)
{
    // Members that no item names keep their earlier values, so a caller that wants only this line
    // must reset Record first, as LoadLineAsEvent does. Of two items with the same name the later
    // one wins.
    for (const ItemRecord &item : items)
        if (const ClubField field = fieldOfName(item.Name)) Record.*field = item.Value;
}

TItemList ClubRecordConvertor::GetItems() const
{
    TItemList items;
    // One item is made for each field of the definition, in its order. An unknown field still gets
    // an empty item, since leaving it out would shift the later columns.
    for (const TArchiveField &f : FArchive.Definition().Fields) {
        const ClubField field = fieldOfName(f.Name);
        items.append({f.Name, field ? Record.*field : QString()});
    }
    return items;
}

bool ClubRecordConvertor::ReadsField(const QString &name) const
{
    return fieldOfName(name) != nullptr;
}

void ClubRecordConvertor::writeIntoClub(bool overwrite) const
{
    // The method is const because only the shared ClubBuf changes. The caller must have loaded or
    // initialised the club there.
    for (const HeldField &held : heldFields)
        fill(ClubBuf.*held.club, Record.*held.field, held.length, overwrite);
}

bool ClubRecordConvertor::AppendToEvent()
{
    const QList<int32_t> clubs = LiveRecordIds(rkClub, [] { return true; });
    // The order of the tests matters: GetRecordById loads the only club into ClubBuf, and only
    // then can its name be examined.
    if (clubs.size() == 1 && GetRecordById(rkClub, clubs.first()) && ClubBuf.Name.isEmpty()) {
        writeIntoClub(true);
        WriteRecord(rkClub);
        return true;
    }
    // The test above may have left an existing, named club in ClubBuf, so the buffer is set up
    // anew before the append.
    InitClubBuffer();
    writeIntoClub(true);
    return AppendCurrentRecord(rkClub);
}

bool ClubRecordConvertor::UpdateEvent(bool overwrite)
{
    if (Record.ShortName.isEmpty()) return false;
    const int32_t id = FindClubId(Record.ShortName);
    // The club must be in ClubBuf before the fill, which looks at its present values to decide
    // what is empty. True means that the club was found, even if no field changed.
    if (id <= 0 || !GetRecordById(rkClub, id)) return false;
    writeIntoClub(overwrite);
    WriteRecord(rkClub);
    return true;
}

void ClubRecordConvertor::LoadFromEvent()
{
    // The id comes from the buffer that the read then refills, so the caller must have left the
    // wanted club current.
    ReadRecordById(rkClub, GetBufferId(rkClub));
    Record.ShortName = ClubBuf.ShortName;
    for (const HeldField &held : heldFields)
        Record.*held.field = ClubBuf.*held.club;
}

void ClubRecordConvertor::BeginList(int)
{
    // The list is cleared at both ends, so entries left by a merge that broke off cannot enter the
    // next one.
    FList.clear();
}

void ClubRecordConvertor::EndList()
{
    FList.clear();
}

void ClubRecordConvertor::AddToList()
{
    FList.append(Record);
}

int ClubRecordConvertor::ListCount() const
{
    return int(FList.size());
}

bool ClubRecordConvertor::ListItemMatches(int index) const
{
    // Uses the same ArchiveKeyText as RecordKey. Change both together, or a look-up by key and
    // this comparison would disagree.
    return ArchiveKeyText(FList.at(index).ShortName) == ArchiveKeyText(Record.ShortName);
}

void ClubRecordConvertor::ReplaceListItem(int index)
{
    FList[index] = Record;
}

void ClubRecordConvertor::LoadListItem(int index)
{
    // This is a copy: changes made to Record reach the list only through ReplaceListItem.
    Record = FList.at(index);
}

bool ClubRecordConvertor::HasKey() const
{
    // A club still without its short name (a new clubs window makes one) would match every
    // blank line of the register and write itself over it.
    return !Record.ShortName.trimmed().isEmpty();
}

QString ClubRecordConvertor::RecordKey() const
{
    return ArchiveKeyText(Record.ShortName);
}

void ClubRecordConvertor::LoadLineAsEvent(const TItemList &items, bool codePage)
{
    // Resetting keeps values of the previous line out of fields that this line lacks. The cuts
    // below then bring a name of 45 characters to the 40 that the event's club holds, so a line
    // and a club are in the same form.
    Record = TClubArchiveRecord();
    SetItems(items);
    Record.ShortName = ArchiveHeldText(Record.ShortName, ArchiveClubShortLength, codePage);
    for (const HeldField &held : heldFields)
        Record.*held.field = ArchiveHeldText(Record.*held.field, held.length, codePage);
}

// ---- clubArchive

clubArchive::clubArchive(const QString &fileName, const QString &formatName)
    : Archive(fileName, FormatDefinitionFile(formatName, atClub), rkClub)
{
    // Made in the body, when the base is complete, because the convertor is given the archive it
    // works for. An empty format name has already thrown in the initialiser list.
    Convertor = std::make_unique<ClubRecordConvertor>(*this);
}

clubArchive::clubArchive(const QString &fileName, std::unique_ptr<DataProvider> provider)
    : Archive(fileName, std::move(provider))
{
    Convertor = std::make_unique<ClubRecordConvertor>(*this);
}

// ---- The club archive of the settings

QString ArchiveTargetFileName(const QString &name)
{
    // An empty name stays empty; with the folder in front it would look like a chosen path.
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
    return GetImportFolder() + QLatin1Char('/') + name;
}

QString ArchiveDataFileName(const QString &name)
{
    return ResolveNoCase(ArchiveTargetFileName(name));
}

bool ClubArchiveReady(bool ask)
{
    if (TrknConfig.ClubArchiveFile.isEmpty() || TrknConfig.ClubArchiveFormat.isEmpty()) {
        TrknConfig.ClubArchiveFile = ArchiveDataFileName(QStringLiteral("CLUBS.CSV"));
        if (TrknConfig.ClubArchiveFormat.isEmpty())
            TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
    }
    // The file and the definition are tested separately because the steps below offer only what is
    // missing.
    const bool fileThere = fileExists(ArchiveDataFileName(TrknConfig.ClubArchiveFile));
    const bool definitionThere = fileExists(clubDefinitionFile());
    const bool ready = fileThere && definitionThere;
    if (ready || !ask) return ready;
    if (MyMessageDlg(QString(),
            LangText("Není vybrán archive oddílu a/nebo jeho formát. Chcete je vybrat nyní?",
                "Club archive and/or its format has not been selected. Do you want to select "
                "them now?"),
            mtWarning, mbYesNo, 0)
        != mrYes)
        return ready;
    if (!fileThere) {
        QString chosen = GetArchiveFileFilter();
        if (!ChooseFileIn(LangText("Vybrat archiv oddílů", "Select clubs archive"), chosen,
                GetImportFolder(), false))
            return ready;
        // Saved only after a choice; cancelling the dialog leaves before this.
        TrknConfig.ClubArchiveFile = chosen;
        SaveProgramOptions();
    }
    if (!fileExists(clubDefinitionFile())) ShowArchiveOptions(1, atClub);
    return ready;
}

bool FindClubInClubArchive(
    const QString &fieldName, const QString &value, TClubArchiveRecord &found)
{
    TBusyCursor busy;
    clubArchive archive(
        ArchiveDataFileName(TrknConfig.ClubArchiveFile), TrknConfig.ClubArchiveFormat);
    if (!archive.Find(fieldName, value)) return false;
    // The cast holds because both clubArchive constructors create a ClubRecordConvertor. The
    // record is copied out before the local archive, and its convertor with it, is destroyed.
    found = static_cast<const ClubRecordConvertor &>(*archive.Convertor).Record;
    return true;
}

int UpdateClubsFromClubArchive(const QString &fileName)
{
    clubArchive archive(ArchiveDataFileName(fileName), TrknConfig.ClubArchiveFormat);
    return archive.UpdateEventRecords();
}

void MergeClubArchive(const QString &fileName, int mode, TArchiveCounts *counts)
{
    clubArchive archive(ArchiveDataFileName(fileName), TrknConfig.ClubArchiveFormat);
    archive.UpdateFromEvent(mode);
    // Copied before the local archive ends. If the merge throws, the caller's counts stay as they
    // were.
    if (counts) *counts = archive.Counts;
}

namespace {

QString clubShortNameCut(const QString &shortName)
{
    return shortName.left(ArchiveClubShortLength);
}

QString clubNameCut(const QString &name)
{
    return name.left(ArchiveClubNameLength);
}

} // namespace

int32_t FindArchiveClubByShortName(const QString &shortName)
{
    // A twelve-letter "ORIENTEERING" is searched as "ORIENTEERI", the ten letters under which
    // AppendArchiveClub stored it; the uncut text would miss that club and lead to a duplicate.
    return shortName.isEmpty() ? -1 : FindClubId(clubShortNameCut(shortName));
}

int32_t FindArchiveClubByName(const QString &name)
{
    return name.isEmpty() ? -1 : FindClubIdByName(clubNameCut(name));
}

int32_t AppendArchiveClub(const QString &shortName, const QString &name,
    const QString &countryShort, const QString &countryName)
{
    InitClubBuffer();
    const QString shortCut = clubShortNameCut(shortName);
    ClubBuf.ShortName = shortCut;
    ClubBuf.Name = clubNameCut(name);
    if (ClubBuf.Name.isEmpty()) ClubBuf.Name = shortCut;
    // The code comes first: "GERMANY" becomes "GER". The country name is looked up only when the
    // code is blank, and an unknown name gives an empty text, which leads on to the default
    // country.
    QString country = countryShort.left(3).trimmed();
    if (country.isEmpty() && !countryName.trimmed().isEmpty())
        country = CountryNameToShort(countryName.trimmed());
    if (country.isEmpty()) country = TrknConfig.DefaultCountry;
    // Cut again, because neither the country list nor the default setting is bound to three
    // characters.
    ClubBuf.Country = country.left(3);
    if (!AppendCurrentRecord(rkClub)) return 0;
    const int32_t id = GetBufferId(rkClub);
    // The id exists only after the append, so a club without a short name needs a second write.
    // With id 57 its short name becomes "57", and so does its name if that is empty too.
    if (shortCut.isEmpty() && GetRecordById(rkClub, id)) {
        ClubBuf.ShortName = QString::number(id);
        if (ClubBuf.Name.isEmpty()) ClubBuf.Name = ClubBuf.ShortName;
        WriteRecord(rkClub);
        // The append ran with the old short name, so the index is moved to the new one; otherwise
        // FindClubId could not find the club by its id text.
        ReindexClubShortName(shortCut, ClubBuf.ShortName, id);
    }
    return id;
}

// ---- The country list

bool LookupCountryArchive(const QString &searchField, const QString &searchValue,
    const QString &resultField, QString &result)
{
    const QString list = ArchiveDataFileName(QStringLiteral("countries.csv"));
    const QString definition = GetArchiveDefinitionFileName(QStringLiteral("countries"), atOther);
    // Tested before the archive is built, since a missing definition would raise an error, while
    // an absent country list is an ordinary case that is answered quietly.
    if (!fileExists(list) || !fileExists(definition)) {
        result.clear();
        return false;
    }
    Archive archive(list, definition, TRecordKind(0));
    return archive.LookupValue(searchField, searchValue, resultField, result);
}

QString CountryNameToShort(const QString &name)
{
    QString code;
    // On failure an empty text is returned outright, so the result does not depend on what the
    // look-up left in the variable.
    if (!LookupCountryArchive(
            QStringLiteral("countryName"), name, QStringLiteral("countryShort"), code))
        return QString();
    return code;
}

QString CountryShortToName(const QString &code)
{
    QString name;
    if (!LookupCountryArchive(
            QStringLiteral("countryShort"), code, QStringLiteral("countryName"), name))
        return QString();
    return name;
}
