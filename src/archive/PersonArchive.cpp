#include "archive/PersonArchive.h"

#include "archive/ClubArchive.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "data/Times.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// Card numbers beyond the e-cards' range read as no card; rankings beyond the person's field
// as no ranking.
constexpr int32_t MaxCardNo = 999'999'999;
constexpr int32_t MaxRanking = 65'535;

const QString ClassNamePrefix = QStringLiteral("className");

// The lengths of the event's fields that archive values are cut to.
constexpr int PersonNameLength = 40;
constexpr int NationalCodeLength = 10;
constexpr int PersonCodeLength = 10; // IOF code, user field
constexpr int ClassNameLength = 10;

// A key value as the event holds it: cut to its field, in the code page.
QString keyText(const QString &text, int length)
{
    return ArchiveKeyText(text.left(length)).trimmed();
}

constexpr const char16_t *catalogue[] = {u"fullName", u"firstName", u"lastName", u"clubShort",
    u"clubName", u"nationalCode", u"eCard", u"rentedECard", u"className", u"className1",
    u"className2", u"className3", u"className4", u"className5", u"className6", u"className7",
    u"className8", u"className9", u"className10", u"licence", u"startTime", u"startSequence",
    u"bibNumber", u"rankingNumber", u"rankingKoef", u"result", u"wre", u"user", u"countryShort",
    u"countryName", u"teamBibNumber", u"legNumber", u"variant"};

// The string fields that read and write the value as it stands.
using TextField = QString TPersonArchiveRecord::*;
struct TextEntry
{
    const char16_t *name;
    TextField field;
};
constexpr TextEntry textFields[] = {
    {u"clubShort", &TPersonArchiveRecord::ClubShortName},
    {u"clubName", &TPersonArchiveRecord::ClubName},
    {u"countryShort", &TPersonArchiveRecord::CountryShort},
    {u"countryName", &TPersonArchiveRecord::CountryName},
    {u"nationalCode", &TPersonArchiveRecord::NationalCode},
    {u"licence", &TPersonArchiveRecord::Licence},
    {u"bibNumber", &TPersonArchiveRecord::BibNumber},
    {u"result", &TPersonArchiveRecord::Result},
    {u"wre", &TPersonArchiveRecord::Wre},
    {u"user", &TPersonArchiveRecord::User},
};

TextField textField(const QString &name)
{
    for (const TextEntry &entry : textFields)
        if (name == QStringView(entry.name)) return entry.field;
    return nullptr;
}

// The class entry a field name addresses: 0..10, or -1 for no class field (or a number beyond
// the stages). "className" followed by text that is no number addresses entry 0.
int classEntry(const QString &name)
{
    if (!name.startsWith(ClassNamePrefix)) return -1;
    const QStringView suffix = QStringView(name).mid(ClassNamePrefix.size());
    if (suffix.isEmpty()) return 0;
    bool ok = false;
    const int n = suffix.toInt(&ok);
    if (!ok) return 0;
    return n >= 0 && n <= 10 ? n : -1;
}

int32_t wholeNumber(const QString &text, int32_t max)
{
    const int n = StrToIntRound(text);
    return n < 0 || n > max ? 0 : n;
}

bool fileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString personDefinitionFile()
{
    return GetArchiveDefinitionFileName(TrknConfig.PersonArchiveFormat, atPerson);
}

QString personArchiveFile()
{
    return ArchiveDataFileName(TrknConfig.PersonArchiveFile);
}

// A TMinSec that a packed time can hold as a time: below the status minutes, and with no more
// than 59 seconds ("10.75" is a typo, not 11:15).
bool storableTime(double x)
{
    return x > 0 && x < 31000 && SecondsFitMinute(x);
}

} // namespace

QStringList PersonFieldCatalogue()
{
    QStringList names;
    for (const char16_t *name : catalogue)
        names << QString::fromUtf16(name);
    return names;
}

// ---- PersonRecordConvertor

PersonRecordConvertor::PersonRecordConvertor(Archive &archive, bool currentStageOnly)
    : ArchiveRecordConvertor(archive), CurrentStageOnly(currentStageOnly)
{
    for (const TArchiveField &field : archive.Definition().Fields) {
        const int entry = classEntry(field.Name);
        if (entry > 0 && field.Name == ClassNamePrefix + QString::number(entry))
            FStageField[size_t(entry)] = true;
        if (field.Name == QLatin1String("rentedECard")) FHasRentedField = true;
    }
    HasStageClasses = FStageField[1];
}

void PersonRecordConvertor::SetItems(const TItemList &items)
{
    QString first;
    QString last;
    for (const ItemRecord &item : items) {
        const QString &name = item.Name;
        if (name == QLatin1String("fullName") || name == QLatin1String("firstName")) {
            first = item.Value;
        } else if (name == QLatin1String("lastName")) {
            last = item.Value;
        } else if (const int entry = classEntry(name); entry >= 0) {
            Record.ClassNames[size_t(entry)] = item.Value;
        } else if (name == QLatin1String("eCard")) {
            Record.ECard = wholeNumber(RemoveSpaces(item.Value), MaxCardNo);
        } else if (name == QLatin1String("rentedECard")) {
            Record.RentedECard = item.Value == QLatin1String("1");
        } else if (const TextField field = textField(name)) {
            Record.*field = item.Value;
        } else if (name == QLatin1String("startTime")) {
            Record.StartTime = StrToReal(item.Value);
        } else if (name == QLatin1String("rankingKoef")) {
            Record.RankingKoef = StrToReal(item.Value);
        } else if (name == QLatin1String("startSequence")) {
            Record.StartSequence = StrToIntRound(item.Value);
        } else if (name == QLatin1String("rankingNumber")) {
            Record.RankingNumber = wholeNumber(item.Value, MaxRanking);
        }
    }
    if (!items.isEmpty()) Record.FullName = first + QLatin1Char(' ') + last;
}

TItemList PersonRecordConvertor::GetItems() const
{
    TItemList items;
    const QString &full = Record.FullName;
    const TPersonNameParts parts = SplitPersonName(full);
    for (const TArchiveField &f : FArchive.Definition().Fields) {
        const QString &name = f.Name;
        QString value;
        if (name == QLatin1String("fullName"))
            value = full;
        else if (name == QLatin1String("firstName"))
            value = parts.First;
        else if (name == QLatin1String("lastName"))
            // A name of one word is the last name: it would else be written nowhere.
            value = parts.Last;
        else if (const int entry = classEntry(name); entry >= 0)
            value = Record.ClassNames[size_t(entry)];
        else if (name == QLatin1String("eCard"))
            value = RealToStrNZ(Record.ECard);
        else if (name == QLatin1String("rentedECard"))
            value = Record.RentedECard ? QStringLiteral("1") : QStringLiteral("0");
        else if (const TextField field = textField(name))
            value = Record.*field;
        else if (name == QLatin1String("teamBibNumber"))
            value = Record.TeamBibNumber;
        else if (name == QLatin1String("startTime"))
            value = MinSecToStr(Record.StartTime);
        else if (name == QLatin1String("startSequence"))
            value = QString::number(Record.StartSequence);
        else if (name == QLatin1String("rankingNumber"))
            value = QString::number(Record.RankingNumber);
        else if (name == QLatin1String("legNumber"))
            value = QString::number(Record.LegNumber);
        else if (name == QLatin1String("variant"))
            value = QString::number(Record.Variant);
        else if (name == QLatin1String("rankingKoef"))
            value = RealToStrF(6, 4, Record.RankingKoef);
        items.append({name, value});
    }
    return items;
}

bool PersonRecordConvertor::ReadsField(const QString &name) const
{
    // The relay fields come from the event alone, yet a merged line must not keep an earlier
    // event's leg and team.
    static const QStringList numbers = {QStringLiteral("fullName"), QStringLiteral("firstName"),
        QStringLiteral("lastName"), QStringLiteral("eCard"), QStringLiteral("rentedECard"),
        QStringLiteral("startTime"), QStringLiteral("rankingKoef"), QStringLiteral("startSequence"),
        QStringLiteral("rankingNumber"), QStringLiteral("teamBibNumber"),
        QStringLiteral("legNumber"), QStringLiteral("variant")};
    return classEntry(name) >= 0 || textField(name) || numbers.contains(name);
}

QList<int> PersonRecordConvertor::stageRange() const
{
    if (CurrentStageOnly) return {CurrentStage};
    QList<int> stages;
    for (int stage = 1; stage <= qBound(1, int(EventSettingsBuf.StageCount), 10); ++stage)
        stages << stage;
    return stages;
}

QString PersonRecordConvertor::stageClassName(int stage) const
{
    const bool own = stage >= 1 && stage <= 10 && FStageField[size_t(stage)];
    return Record.ClassNames[own ? size_t(stage) : 0].trimmed();
}

int32_t PersonRecordConvertor::existingClub() const
{
    const QString shortName = Record.ClubShortName.trimmed();
    const QString name = Record.ClubName.trimmed();
    if (shortName.isEmpty() && name.isEmpty()) return 0;
    // A line with a short name of its own means that club, even when another club has the
    // same full name ("SK Praha" is the name of many clubs): only a line without one is
    // joined by its name.
    const int32_t id
        = shortName.isEmpty() ? FindArchiveClubByName(name) : FindArchiveClubByShortName(shortName);
    return id > 0 ? id : -1;
}

PersonRecordConvertor::Resolved PersonRecordConvertor::resolve(int onlyStage)
{
    Resolved r;
    const QString noEntry = FArchive.Definition().NoEntry;
    for (int stage : stageRange()) {
        if (onlyStage != 0 && stage != onlyStage) continue;
        const size_t s = size_t(stage);
        const QString name = stageClassName(stage);
        if (name.isEmpty()) continue;
        r.HasClass[s] = true;
        if (!CurrentStageOnly && !noEntry.isEmpty() && name == noEntry) {
            r.NoEntry[s] = true;
            continue;
        }
        r.ClassId[s] = ArchiveClassId(name);
    }

    r.ClubId = existingClub();
    if (r.ClubId < 0)
        r.ClubId = AppendArchiveClub(Record.ClubShortName.trimmed(), Record.ClubName.trimmed(),
            Record.CountryShort, Record.CountryName);
    return r;
}

void CopyArchiveRanking(const TPersonArchiveRecord &found, TPersonRecord &person)
{
    if (found.RankingNumber != 0) person.Ranking = uint16_t(found.RankingNumber);
    if (found.RankingKoef != 0) person.RankPoints = found.RankingKoef;
}

void PersonRecordConvertor::writeIntoPerson(const Resolved &resolved, bool update)
{
    const QString name = Record.FullName.trimmed();
    if (!name.isEmpty() || !update) PersonBuf.Name = name.left(PersonNameLength);
    if (resolved.ClubId > 0) PersonBuf.Id_Club = uint16_t(resolved.ClubId);
    // Named as the competitor is now: an update line may leave the name blank.
    if (!NationalCodeFits(Record.NationalCode.trimmed()))
        RefusedNationalCodes.append(
            PersonBuf.Name.trimmed() + QStringLiteral(": ") + Record.NationalCode.trimmed());
    else if (!Record.NationalCode.isEmpty())
        PersonBuf.NatCode = Record.NationalCode.left(NationalCodeLength);
    if (!Record.User.isEmpty()) PersonBuf.user1 = Record.User.left(PersonCodeLength);
    if (!Record.Wre.isEmpty()) PersonBuf.IOF = Record.Wre.left(PersonCodeLength);
    CopyArchiveRanking(Record, PersonBuf);
    const QString licence = Record.Licence.trimmed();
    if (!licence.isEmpty()) PersonBuf.Lic = LicLetterToNumber(licence.left(1));
    // An event that numbers its competitors once keeps the number in the person, which is
    // written here; otherwise each run keeps its own.
    if (EventSettingsBuf.StartNoType != 0 && !Record.BibNumber.trimmed().isEmpty())
        SetStartNoText(Record.BibNumber);
}

void PersonRecordConvertor::writeIntoRun(const Resolved &resolved, int stage, bool update) const
{
    const size_t s = size_t(stage);
    if (!update || resolved.HasClass[s]) RunBuf.Id_Categ = uint16_t(resolved.ClassId[s]);
    if (Record.ECard != 0) RunBuf.ChipNo = Record.ECard;
    if (!update || FHasRentedField) RunBuf.ChipLent = Record.RentedECard;
    if (stage != CurrentStage) return;
    if (Record.StartSequence > 0) RunBuf.StartSeq = Record.StartSequence;
    if (storableTime(Record.StartTime)) RunBuf.StartTime = MinSecToPacked(Record.StartTime);
    // Only a time is a running time: a status ("DISK"), a score or a penalty result read as a
    // number would be 0:00 and lead the class.
    const TMinSec time = ResultTextTime(Record.Result);
    if (storableTime(time)) RunBuf.RunTime = MinSecToPacked(time);
    if (EventSettingsBuf.StartNoType == 0 && !Record.BibNumber.trimmed().isEmpty())
        SetStartNoText(Record.BibNumber);
}

bool PersonRecordConvertor::AppendToEvent()
{
    const Resolved resolved = resolve();
    const int current = qBound(1, int(CurrentStage), 10);
    int32_t personId = -1;
    // The event's only person, while it has no name, takes the line. Once a line is in, the
    // event holds a named person or two, so only the first line of a convertor looks.
    if (!FAppended && RecordCount(rkPerson) <= 1) {
        const QList<int32_t> persons = LiveRecordIds(rkPerson, [] { return true; });
        if (persons.size() == 1 && ReadRecordById(rkPerson, persons.first())
            && PersonBuf.Name.trimmed().isEmpty())
            personId = persons.first();
    }
    if (personId < 0) {
        personId = AppendCompetitor(
            0, 0, resolved.ClubId, resolved.ClassId[size_t(current)], 2, Record.FullName.trimmed());
        if (personId <= 0) return false;
    }
    FAppended = true;
    if (!GetRecordById(rkPerson, personId)) return false;
    writeIntoPerson(resolved, false);
    WriteRecord(rkPerson);

    for (int stage : stageRange()) {
        if (!ReadDataBackCasEtaZav(stage, personId)) {
            if (!TCasy::StoreRun(stage, 0, 0, personId, resolved.ClassId[size_t(stage)])
                || !ReadDataBackCasEtaZav(stage, personId))
                continue;
        }
        writeIntoRun(resolved, stage, false);
        if (resolved.NoEntry[size_t(stage)]) RunBuf.Run = false;
        WriteCurrentRecord(rkRun);
    }
    Record.Id = personId;
    return true;
}

bool PersonRecordConvertor::UpdateEvent(bool)
{
    const int stage = CurrentStage;
    int32_t personId = 0;
    if (TrknConfig.DBSearchType == 1) {
        if (Record.ECard <= 0 || !FindRunByCard(stage, Record.ECard)) return false;
        personId = RunBuf.Id_Comp;
    } else {
        const QString code = Record.NationalCode.trimmed();
        if (code.isEmpty()) return false;
        // A register names far more persons than an event holds: the event is not searched
        // anew for each of its lines.
        const int32_t club = existingClub();
        if (club < 0) return false;
        personId = personOfNationalCode(club, code);
        if (personId <= 0 || !GetRecordById(rkPerson, personId) || !runOfPerson(stage, personId))
            return false;
    }
    if (FUpdatedPersons.contains(personId)) {
        Refused = true;
        return false;
    }
    FUpdatedPersons.insert(personId);
    const int32_t runId = RunBuf.Header.Id;
    // A card can find a relay leg, which runs in its team's class: the line's class would take
    // it out of its team, so the leg keeps its class and none is made for it.
    const bool relayLeg = RunBuf.Id_Team != 0;

    const Resolved resolved = resolve(relayLeg ? NoStageClasses : stage);
    if (!GetRecordById(rkRun, runId)) return false;
    writeIntoRun(resolved, stage, true);
    WriteRecord(rkRun);
    if (GetRecordById(rkPerson, personId)) {
        writeIntoPerson(resolved, true);
        WriteRecord(rkPerson);
    }
    return true;
}

int32_t PersonRecordConvertor::personOfNationalCode(int32_t club, const QString &code)
{
    if (!FNationalCodesIndexed) {
        FNationalCodesIndexed = true;
        LiveRecordIds(rkPerson, [this] {
            const std::pair<int32_t, QString> key {
                PersonBuf.Id_Club, TrimRightSpaces(PersonBuf.NatCode)};
            if (!FNationalCodes.contains(key)) FNationalCodes.insert(key, PersonBuf.Header.Id);
            return false;
        });
    }
    return FNationalCodes.value({club, TrimRightSpaces(code.left(NationalCodeLength))}, 0);
}

bool PersonRecordConvertor::runOfPerson(int stage, int32_t personId)
{
    if (ReadDataBackCasEtaZav(stage, personId)) return true;
    if (!FRelayLegsIndexed) {
        FRelayLegsIndexed = true;
        WalkStageRuns(stage, [this] {
            if (RunBuf.Id_Team != 0 && RunBuf.Id_Comp > 0 && !FRelayLegs.contains(RunBuf.Id_Comp))
                FRelayLegs.insert(RunBuf.Id_Comp, RunBuf.Header.Id);
            return false;
        });
    }
    const int32_t runId = FRelayLegs.value(personId, 0);
    return runId > 0 && GetRecordById(rkRun, runId);
}

QString PersonRecordConvertor::countryName(const QString &code)
{
    if (code.isEmpty()) return QString();
    const auto known = FCountryNames.constFind(code);
    if (known != FCountryNames.cend()) return *known;
    const QString name = CountryShortToName(code);
    FCountryNames.insert(code, name);
    return name;
}

void PersonRecordConvertor::LoadFromEvent()
{
    Record = TPersonArchiveRecord();
    if (!LoadRun(RunBuf.Header.Id, true, false)) return;
    const TPersonRecord person = PersonBuf;
    const int32_t personId = RunBuf.Id_Comp;
    Record.Id = person.Header.Id;
    Record.FullName = person.Name;
    Record.NationalCode = person.NatCode;
    Record.User = person.user1;
    Record.Wre = person.IOF;
    Record.RankingNumber = person.Ranking;
    Record.RankingKoef = person.RankPoints;
    Record.Licence = LicNumberToLetter(person.Lic);
    if (person.Id_Club > 0 && ReadRecordById(rkClub, person.Id_Club)) {
        Record.ClubShortName = ClubBuf.ShortName;
        Record.ClubName = ClubBuf.Name;
        Record.CountryShort = ClubBuf.Country;
        Record.CountryName = countryName(ClubBuf.Country.trimmed());
    }

    // A relay member has no run of its own: in its stage the walked leg is its run.
    const TRunRecord walked = RunBuf;
    const QList<int> stages = stageRange();
    for (int stage : stages) {
        bool haveRun = true;
        if (stages.size() > 1 && stage != walked.StageNo)
            haveRun = ReadDataBackCasEtaZav(stage, personId);
        else
            RunBuf = walked;
        const TRunRecord run = RunBuf;
        TClassRecord cls;
        InitClassBuffer(cls);
        if (haveRun && run.Id_Categ > 0 && ReadRecordById(rkClass, run.Id_Categ)) cls = ClassBuf;
        const QString className = cls.Header.Id > 0 ? cls.Name : QString();
        Record.ClassNames[0] = className;
        if (stage >= 1 && stage <= 10) Record.ClassNames[size_t(stage)] = className;
        if (stage != CurrentStage || !haveRun) continue;
        Record.ECard = run.ChipNo;
        Record.RentedECard = run.ChipLent;
        Record.StartSequence = run.StartSeq;
        Record.StartTime = PackedToMinSec(run.StartTime);
        Record.Result = ResultStatusText(run, cls, stage, false).trimmed();
        Record.LegNumber = run.Leg;
        if (run.Id_Team > 0 && ReadRecordById(rkTeam, run.Id_Team)) {
            const int teamNo = TeamBuf.NoInCateg;
            std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(stage, run.Id_Categ, teamNo)));
            if (team->Found) {
                Record.Variant = team->Rec.VariantNo;
                if (run.Leg > 0 && ReadRecordById(rkClass, run.Id_Categ))
                    Record.TeamBibNumber
                        = QString::number(int(ClassBuf.FirstStartNo[stage]) + team->Rec.TeamNo - 1);
            }
        }
        // The start number reads the person or the run, as the event keeps them.
        PersonBuf = person;
        RunBuf = run;
        Record.BibNumber = StartNoText().trimmed();
    }
}

void PersonRecordConvertor::BeginList(int mode)
{
    MatchMode = mode % 2;
    IncludeRentedCards = (mode & 2) != 0;
    FList.clear();
}

void PersonRecordConvertor::EndList()
{
    FList.clear();
}

void PersonRecordConvertor::AddToList()
{
    FList.append(Record);
}

int PersonRecordConvertor::ListCount() const
{
    return int(FList.size());
}

bool PersonRecordConvertor::ListItemMatches(int index) const
{
    const TPersonArchiveRecord &entry = FList.at(index);
    if (MatchMode == 1) return entry.ECard == Record.ECard;
    return keyText(entry.ClubShortName, ArchiveClubShortLength)
        == keyText(Record.ClubShortName, ArchiveClubShortLength)
        && keyText(entry.NationalCode, NationalCodeLength)
        == keyText(Record.NationalCode, NationalCodeLength);
}

void PersonRecordConvertor::ReplaceListItem(int index)
{
    FList[index] = Record;
}

void PersonRecordConvertor::LoadListItem(int index)
{
    Record = FList.at(index);
}

bool PersonRecordConvertor::HasKey() const
{
    if (MatchMode == 1) return Record.ECard > 0 && (IncludeRentedCards || !Record.RentedECard);
    return !Record.ClubShortName.isEmpty() && !Record.NationalCode.isEmpty();
}

QString PersonRecordConvertor::RecordKey() const
{
    if (MatchMode == 1) return QString::number(Record.ECard);
    // Length first, so that no two pairs give the same text.
    const QString club = keyText(Record.ClubShortName, ArchiveClubShortLength);
    return QString::number(club.size()) + QLatin1Char(':') + club
        + keyText(Record.NationalCode, NationalCodeLength);
}

QString PersonRecordConvertor::UpdateKey(const TItemList &items) const
{
    // The values as SetItems reads them; a field named twice counts by its last value.
    const QString *card = nullptr;
    const QString *code = nullptr;
    const QString *shortName = nullptr;
    const QString *name = nullptr;
    for (const ItemRecord &item : items) {
        if (item.Name == QLatin1String("eCard"))
            card = &item.Value;
        else if (item.Name == QLatin1String("nationalCode"))
            code = &item.Value;
        else if (item.Name == QLatin1String("clubShort"))
            shortName = &item.Value;
        else if (item.Name == QLatin1String("clubName"))
            name = &item.Value;
    }
    if (TrknConfig.DBSearchType == 1) {
        const int32_t number = card ? wholeNumber(RemoveSpaces(*card), MaxCardNo) : 0;
        return number > 0 ? QString::number(number) : QString();
    }
    const QString codeKey = code ? keyText(*code, NationalCodeLength) : QString();
    if (codeKey.isEmpty()) return QString();
    // The club as existingClub finds it: by its short name, else by its full name.
    const QString shortKey = shortName ? shortName->trimmed() : QString();
    const QString club = !shortKey.isEmpty() ? keyText(shortKey, ArchiveClubShortLength)
        : name ? QLatin1Char('=') + keyText(*name, ArchiveClubNameLength)
               : QString();
    return QString::number(club.size()) + QLatin1Char(':') + club + codeKey;
}

void PersonRecordConvertor::LoadLineAsEvent(const TItemList &items, bool codePage)
{
    Record = TPersonArchiveRecord();
    SetItems(items);
    TPersonArchiveRecord &r = Record;
    // The relay fields are the event's alone, yet the line's own are what it is compared with.
    for (const ItemRecord &item : items) {
        if (item.Name == QLatin1String("teamBibNumber"))
            r.TeamBibNumber = item.Value;
        else if (item.Name == QLatin1String("legNumber"))
            r.LegNumber = StrToIntRound(item.Value);
        else if (item.Name == QLatin1String("variant"))
            r.Variant = item.Value.toLongLong();
    }
    const auto held = [codePage](const QString &text, int length) {
        return ArchiveHeldText(text, length, codePage);
    };
    r.FullName = held(r.FullName, PersonNameLength);
    r.NationalCode = held(r.NationalCode, NationalCodeLength);
    r.User = held(r.User, PersonCodeLength);
    r.Wre = held(r.Wre, PersonCodeLength);
    const QString licence = r.Licence.trimmed();
    if (!licence.isEmpty()) r.Licence = LicNumberToLetter(LicLetterToNumber(licence.left(1)));
    // A club the event makes from the line takes its short name when the line has no name.
    r.ClubShortName = held(r.ClubShortName, ArchiveClubShortLength);
    r.ClubName = held(r.ClubName, ArchiveClubNameLength);
    if (r.ClubName.isEmpty()) r.ClubName = r.ClubShortName;
    r.CountryShort = held(r.CountryShort, 3);
    r.CountryName = countryName(r.CountryShort);
    for (QString &name : r.ClassNames)
        name = held(name, ClassNameLength);
}

// ---- PersonArchive

PersonArchive::PersonArchive(
    const QString &fileName, const QString &formatName, bool currentStageOnly)
    : Archive(fileName, FormatDefinitionFile(formatName, atPerson), rkRun)
{
    Convertor = std::make_unique<PersonRecordConvertor>(*this, currentStageOnly);
}

PersonArchive::PersonArchive(
    const QString &fileName, std::unique_ptr<DataProvider> provider, bool currentStageOnly)
    : Archive(fileName, std::move(provider))
{
    RecordKind = rkRun;
    Convertor = std::make_unique<PersonRecordConvertor>(*this, currentStageOnly);
}

PersonRecordConvertor &PersonArchive::Persons() const
{
    return static_cast<PersonRecordConvertor &>(*Convertor);
}

// ---- The look-ups

namespace {

// A file as it was when read: a rewrite changes its size or its time.
struct FileStamp
{
    QString name;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time {};
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stampOf(const QString &fileName)
{
    const std::filesystem::path path(QFile::encodeName(fileName).toStdString());
    std::error_code error;
    FileStamp stamp;
    stamp.name = fileName;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return stamp;
}

// The archive as the look-ups last read it: its lines after the header, and per pair of field
// names the first line of each pair of values.
struct LookupCache
{
    std::optional<FileStamp> file;
    std::optional<FileStamp> definition;
    std::unique_ptr<PersonArchive> archive;
    QStringList lines;
    QHash<QString, QHash<QString, int>> indexes;
};

std::unique_ptr<LookupCache> lookupCache;

// A value as a look-up compares it: a card is a number, however the line spaces its digits
// (" 2 012 350 " is card 2012350, as the import reads it); other values are texts.
QString lookupValue(const QString &fieldName, const QString &value)
{
    if (fieldName == QLatin1String("eCard"))
        return QString::number(wholeNumber(RemoveSpaces(value), MaxCardNo));
    return value;
}

// The text of values whose pairs must match; the lengths keep the pairs apart.
QString pairKey(const QStringList &fieldNames, const QStringList &values)
{
    QString key;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString value = lookupValue(fieldNames.value(i), values.at(i));
        key += QString::number(value.size()) + QLatin1Char(':') + value;
    }
    return key;
}

// The stamps are taken before the files are read: a file changed meanwhile is read again the
// next time. A file without a stamp is read every time.
LookupCache &cacheFor(const QString &fileName, const QString &definitionFile)
{
    const std::optional<FileStamp> file = stampOf(fileName);
    const std::optional<FileStamp> definition = stampOf(definitionFile);
    if (lookupCache && file && definition && lookupCache->file == file
        && lookupCache->definition == definition)
        return *lookupCache;
    lookupCache.reset();
    auto cache = std::make_unique<LookupCache>();
    cache->file = file;
    cache->definition = definition;
    cache->archive = std::make_unique<PersonArchive>(
        fileName, CreateDataProviderFromFile(definitionFile), true);
    DataProvider &provider = *cache->archive->Provider;
    try {
        provider.OpenRead(fileName);
        if (!provider.Eof() && provider.Definition().Header) provider.ReadLine();
        while (!provider.Eof()) {
            provider.ReadLine();
            cache->lines.append(provider.GetLine());
        }
        provider.Close();
    } catch (...) {
        try {
            provider.Close();
        } catch (const std::exception &) {
        }
        throw;
    }
    lookupCache = std::move(cache);
    return *lookupCache;
}

// The first line for the values of the fields; -1 when none. The index of the field names is
// made on first use: for each line the last value of each name, lines lacking a name left out.
int findLine(LookupCache &cache, const QStringList &fieldNames, const QStringList &values)
{
    const QString indexName = fieldNames.join(QChar(0));
    auto index = cache.indexes.find(indexName);
    if (index == cache.indexes.end()) {
        DataProvider &provider = *cache.archive->Provider;
        QList<qsizetype> positions;
        for (const QString &name : fieldNames) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < provider.Definition().Fields.size(); ++i)
                if (provider.Definition().Fields.at(i).Name == name) at = i;
            positions << at;
        }
        QHash<QString, int> lines;
        if (!positions.contains(-1)) {
            lines.reserve(cache.lines.size());
            QStringList lineValues;
            // Backwards, so that the first line of equal values is the one kept.
            for (int line = int(cache.lines.size()) - 1; line >= 0; --line) {
                const QString &text = cache.lines.at(line);
                lineValues.clear();
                for (qsizetype at : std::as_const(positions))
                    lineValues << provider.ItemValue(text, at);
                lines.insert(pairKey(fieldNames, lineValues), line);
            }
        }
        index = cache.indexes.insert(indexName, lines);
    }
    const auto hit = index->constFind(pairKey(fieldNames, values));
    return hit == index->cend() ? -1 : *hit;
}

} // namespace

bool PersonArchiveSelected()
{
    if (TrknConfig.PersonArchiveFile.isEmpty() || TrknConfig.PersonArchiveFormat.isEmpty())
        return false;
    return fileExists(personArchiveFile()) && fileExists(personDefinitionFile());
}

bool FindPersonInPersonArchive(const QString &fieldName1, const QString &fieldName2,
    const QString &value1, const QString &value2, TPersonArchiveRecord &found)
{
    if (!PersonArchiveSelected()) return false;
    TBusyCursor busy;
    QStringList names {fieldName1};
    QStringList values {value1};
    if (!fieldName2.isEmpty()) {
        names << fieldName2;
        values << value2;
    }
    LookupCache &cache = cacheFor(personArchiveFile(), personDefinitionFile());
    const int line = findLine(cache, names, values);
    if (line < 0) return false;
    PersonArchive &archive = *cache.archive;
    archive.Provider->ParseLine(cache.lines.at(line));
    PersonRecordConvertor &persons = archive.Persons();
    persons.Record = TPersonArchiveRecord();
    persons.SetItems(archive.Provider->Items);
    found = persons.Record;
    return true;
}

void ResetPersonArchiveCache()
{
    lookupCache.reset();
}

// ---- Import, update, export, merge

bool NationalCodeFits(const QString &code)
{
    const int codeLength = EventSettingsBuf.NatCodeLength > 0
        ? qMin(int(EventSettingsBuf.NatCodeLength), int(NationalCodeLength))
        : int(NationalCodeLength);
    // Compared as the record holds it: a code cut to the record never runs past a list as wide.
    return qMin(code.size(), qsizetype(NationalCodeLength)) <= codeLength;
}

void ReportRefusedNationalCodes(const QStringList &lines)
{
    if (lines.isEmpty()) return;
    constexpr int Shown = 20;
    QStringList shown = lines.mid(0, Shown);
    if (lines.size() > Shown) shown.append(QStringLiteral("..."));
    MyMessageDlg(QString(),
        LangText("Národní kód delší než %1 znaků (Možnosti > Aplikace) nebyl převzat:",
            "A national code longer than %1 characters (Options > Application) was not taken:")
                .arg(EventSettingsBuf.NatCodeLength)
            + QLatin1Char('\n') + shown.join(QLatin1Char('\n')),
        mtWarning, mbOK, 0);
}

int ImportPersonsFromPersonArchive(const QString &fileName, TArchiveCounts *counts)
{
    PersonArchive archive(ArchiveDataFileName(fileName), TrknConfig.PersonArchiveFormat, false);
    // Without a name every line would make a nameless competitor.
    const QList<TArchiveField> &fields = archive.Definition().Fields;
    if (std::none_of(fields.cbegin(), fields.cend(), [](const TArchiveField &field) {
            return field.Name == QLatin1String("fullName")
                || field.Name == QLatin1String("firstName")
                || field.Name == QLatin1String("lastName");
        }))
        throw EArchiveDefinitionError(
            QStringLiteral("an import needs a name field (fullName, firstName or lastName)"),
            personDefinitionFile());
    const int imported = archive.ImportToEvent();
    if (counts) *counts = archive.Counts;
    ReportRefusedNationalCodes(archive.Persons().RefusedNationalCodes);
    return imported;
}

int UpdatePersonsFromPersonArchive(const QString &fileName, TArchiveCounts *counts)
{
    PersonArchive archive(ArchiveDataFileName(fileName), TrknConfig.PersonArchiveFormat, false);
    const int updated = archive.UpdateEventRecords();
    if (counts) *counts = archive.Counts;
    ReportRefusedNationalCodes(archive.Persons().RefusedNationalCodes);
    return updated;
}

void ExportPersonsToPersonArchive(const QString &fileName, const QList<int64_t> &runKeys)
{
    PersonArchive archive(ArchiveTargetFileName(fileName), TrknConfig.PersonArchiveFormat, true);
    archive.ExportRecords(runKeys);
}

void MergePersonArchive(const QString &fileName, int mode, TArchiveCounts *counts)
{
    PersonArchive archive(ArchiveDataFileName(fileName), TrknConfig.PersonArchiveFormat, false);
    archive.UpdateFromEvent(mode);
    if (counts) *counts = archive.Counts;
}

void ViewPersonArchive(const QString &fileName, const QString &definitionFileName,
    const std::function<void(const TPersonArchiveRecord &)> &copy)
{
    const QString file = ArchiveDataFileName(fileName);
    ViewArchive(file, definitionFileName, [&](const TItemList &items) {
        try {
            PersonArchive archive(file, CreateDataProviderFromFile(definitionFileName), true);
            archive.Persons().SetItems(items);
            copy(archive.Persons().Record);
        } catch (const std::exception &error) {
            ShowArchiveError(error);
        }
    });
}
