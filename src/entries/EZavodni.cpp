#include "entries/EZavodni.h"

#include "archive/ArchiveU.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/Times.h"

#include <algorithm>

namespace {

TCardStationFactory &stationFactory()
{
    static TCardStationFactory factory;
    return factory;
}

int stageCount()
{
    return std::clamp(int(EventSettingsBuf.StageCount), 1, MaxStages);
}

// Entry type "in place".
constexpr int FeeInPlace = 4;

} // namespace

void SetCardStationFactory(TCardStationFactory factory)
{
    stationFactory() = std::move(factory);
}

std::unique_ptr<TCardStation> CreateCardStation()
{
    return stationFactory() ? stationFactory()() : nullptr;
}

int32_t AddNewPlace(int32_t classId, bool atBeginning)
{
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return -1;
    const int32_t id = AppendCompetitor(0, 0, 0, classId, FeeInPlace, QString());
    if (id <= 0) return -1;
    if (!GotoRecord(rkClass, classId)) return id;
    ReadCurrentRecord(rkClass);
    TClassRecord cls = ClassBuf;
    const int stages = stageCount();
    for (int stage = 1; stage <= stages; ++stage) {
        const TMinSec start = atBeginning
            ? SubMinSec(cls.FirstStart[stage], cls.StartInterval[stage])
            : AddMinSec(cls.LastStart[stage], cls.StartInterval[stage]);
        if (FindRun(stage, 0, 0, id)) {
            RunBuf.StartTime = MinSecToPacked(start);
            WriteCurrentRecord(rkRun);
        }
        if (atBeginning)
            cls.FirstStart[stage] = start;
        else
            cls.LastStart[stage] = start;
    }
    if (GotoRecord(rkClass, classId)) {
        ReadCurrentRecord(rkClass);
        for (int stage = 1; stage <= stages; ++stage) {
            ClassBuf.FirstStart[stage] = cls.FirstStart[stage];
            ClassBuf.LastStart[stage] = cls.LastStart[stage];
        }
        WriteCurrentRecord(rkClass);
    }
    return id;
}

bool StoreReadCard(int32_t competitorId, int32_t cardNo)
{
    if (cardNo <= 0 || !LoadCompetitor(competitorId, false)) return false;
    bool fromArchive = false;
    const QString name = PersonBuf.Name.trimmed();
    if ((name.isEmpty() || name == StartupOptions.Vacant.trimmed()) && TrknConfig.DBSearchType == 1) {
        TPersonArchiveRecord found;
        if (FindPersonInArchive(QStringLiteral("eCard"), QString::number(cardNo), found)
            && LoadCompetitor(competitorId, false)) {
            const int oldClub = PersonBuf.Id_Club;
            PersonBuf.Name = found.FullName.left(40);
            if (!found.Licence.trimmed().isEmpty())
                PersonBuf.Lic = LicLetterToNumber(found.Licence.trimmed());
            PersonBuf.NatCode = found.NationalCode.left(10);
            const QString club = found.ClubShortName.trimmed();
            const int32_t clubId = club.isEmpty() ? -1 : FindClubId(club);
            if (clubId > 0) PersonBuf.Id_Club = uint16_t(clubId);
            const int newClub = PersonBuf.Id_Club;
            WriteCurrentRecord(rkPerson);
            // The entry moves with the person to the archive's club.
            if (newClub != oldClub && IsIndividualEntry(competitorId))
                TransferClubFees(newClub, oldClub, ZjistiVklad(competitorId),
                    GetCardFee(competitorId, 0, 0));
            fromArchive = true;
        }
    }
    const bool rental = IsRentalCard(cardNo);
    const int stages = stageCount();
    for (int stage = 1; stage <= stages; ++stage) {
        if (!ReadDataBackCasEtaZav(stage, competitorId)) continue;
        int use = 0;
        if (RunBuf.ChipNo != cardNo && !ConfirmCardUse(stage, cardNo, use)) continue;
        if (RunBuf.ChipNo == cardNo) use = RunBuf.ChipUse;
        const double cardFee = GetCardFee(competitorId, 0, 0);
        if (!ReadDataBackCasEtaZav(stage, competitorId)) continue;
        const bool lentBefore = RunBuf.ChipLent;
        RunBuf.ChipNo = cardNo;
        RunBuf.ChipUse = uint8_t(use);
        RunBuf.ChipLent = rental;
        WriteCurrentRecord(rkRun);
        if (lentBefore != rental) WriteCardFee(competitorId, 0, 0, cardFee);
    }
    return fromArchive;
}
