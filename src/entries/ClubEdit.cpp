/*
 * Keeps the club records behind the clubs grid and the club dialog, and works out what a club
 * owes. Nearly everything goes through the shared ClubBuf: a club is loaded by id, changed there
 * and written back, so the load must come directly before the change. Grid rows are turned into
 * ids by the row list, where 0 stands for no club. A short name is also an index key, so the grid
 * changes it through the rename function, which updates the index as well.
 */
#include "entries/ClubEdit.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Clubs.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/TeamRecords.h"

namespace {

// The club in ClubBuf with the position on it, so WriteRecord rewrites it.
bool readClubForWriting(int32_t id)
{
    return id > 0 && GetRecordById(rkClub, id);
}

void writeClub()
{
    WriteRecord(rkClub);
}

} // namespace

// ---- The account

TClubPaymentFigures RecalcClubPayment(const std::array<int32_t, 10> &feeCounts, double entryFee,
    double cardFee, double penalty, double paid)
{
    TClubPaymentFigures figures;
    double fees = 0;
    for (int i = 1; i <= 10; ++i) {
        double amount = 0;
        // Counts start at index 0 and fee amounts at 1. Fees beyond the event's FeeCount stay 0
        // even if a count is given.
        if (i <= EventSettingsBuf.FeeCount)
            amount = double(feeCounts[size_t(i - 1)]) * double(EventSettingsBuf.FeeAmounts[i]);
        figures.FeeAmount[size_t(i - 1)] = amount;
        fees += amount;
    }
    figures.Payment = entryFee + fees + cardFee + penalty;
    // Positive means overpaid: entry fee 200, fees 3 x 50, card fee 30 and no penalty make 380, so
    // 400 paid leaves 20.
    figures.Difference = paid - figures.Payment;
    return figures;
}

QString ClubAmountText(double amount, int width)
{
    // Pads on the left but never cuts: with width 6, 12.5 gives " 12.50" and 1234.5 gives the
    // seven characters "1234.50".
    return QString::number(amount, 'f', 2).rightJustified(width);
}

double ClubAmountOfText(const QString &text)
{
    bool ok = false;
    // A comma counts as the decimal point, so "12,5" is 12.5. Text that still isn't a number, such
    // as "1.200,50" with its two points, gives 0.
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : 0;
}

// ---- Short names

int ClubShortNameEditLength()
{
    const int length = EventSettingsBuf.ClubNameLength;
    // A setting outside 1 to 10 falls back to 10, the longest short name that is stored.
    return length >= 1 && length <= 10 ? length : 10;
}

QString ClubShortNameOfText(const QString &text)
{
    // Spaces go before the cut, so they don't use up any of the ten places.
    return RemoveSpaces(text).left(10);
}

TClubRename RenameClubShortName(int32_t clubId, const QString &text)
{
    if (!ReadRecordById(rkClub, clubId)) return crUnchanged;
    // Kept before the buffer is overwritten, since the index update at the end needs the old name
    // to find the old key.
    const QString oldShortName = ClubBuf.ShortName;
    const QString newShortName = ClubShortNameOfText(text);
    const int32_t owner = SeekIndex(rkClub, TOddil::MakeKey(newShortName));
    // The typed text leads to this very club, so nothing is written. An id of another club means
    // the name is taken.
    if (owner == clubId) return crUnchanged;
    if (owner > 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Zkratka oddílu %s již existuje", "Club short name %s already exists"),
                {RemoveSpaces(text)}),
            mtError, mbOK, 0);
        return crDuplicate;
    }
    // Loaded again after the index search, this time with the position on the record, which the
    // write relies on.
    if (!readClubForWriting(clubId)) return crUnchanged;
    ClubBuf.ShortName = newShortName;
    writeClub();
    ReindexClubShortName(oldShortName, newShortName, clubId);
    return crRenamed;
}

// ---- Deleting

bool ClubInUse(int32_t clubId)
{
    if (clubId <= 0 || !ReadRecordById(rkClub, clubId)) return false;
    // Copied out now, as the messages are built later, during the scans.
    const QString shortName = ClubBuf.ShortName;
    const QString message = LangText("Závodník ID %s má oddíl %s", "Competitor ID %s has club %s");
    bool used = false;
    QString usedBy;
    GaugeStart(LangText("Kontroluji závodníky ...", "Check competriors ..."),
        PhysicalRecordCount(rkPerson) + PhysicalRecordCount(rkTeam));
    int done = 0;
    for (int32_t id = FirstRecord(rkPerson); id > 0 && !RecordsEof(rkPerson);
         id = NextRecord(rkPerson)) {
        ReadCurrentRecord(rkPerson);
        GaugeStep(++done);
        // Deleted competitors don't hold a club. The first live one found settles the answer and
        // ends the scan.
        if (IsRecordDeleted(rkPerson) || PersonBuf.Id_Club != clubId) continue;
        used = true;
        usedBy = FormatS(message, {QString::number(PersonBuf.Header.Id), shortName});
        break;
    }
    // Teams carry their club too; a deleted club would leave them pointing at nothing.
    for (int32_t id = FirstRecord(rkTeam); !used && id > 0 && !RecordsEof(rkTeam);
         id = NextRecord(rkTeam)) {
        ReadCurrentRecord(rkTeam);
        GaugeStep(++done);
        if (IsRecordDeleted(rkTeam) || TeamBuf.Id_Club != clubId) continue;
        used = true;
        usedBy = FormatS(
            LangText("Družstvo %s (etapa %s) má oddíl %s", "Team %s (stage %s) has club %s"),
            {QString::number(TeamBuf.TeamNo), QString::number(TeamBuf.StageNo), shortName});
    }
    GaugeStop();
    if (used) MyMessageDlg(QString(), usedBy, mtWarning, mbOK, 0);
    return used;
}

// ---- Copying short names

void CopyClubShortNamesToCountry()
{
    // The ids are collected first and the clubs written afterwards, so the writes can't disturb
    // the position of the running scan.
    QList<int32_t> ids;
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) ids.append(ClubBuf.Header.Id);
    }
    for (int32_t id : ids) {
        if (!readClubForWriting(id)) continue;
        // Replaces whatever country was there: short name "PRAHA" gives "PRA".
        ClubBuf.Country = ClubBuf.ShortName.left(3);
        writeClub();
    }
}

// ---- The grid's rows

void TClubRows::Fill()
{
    FIds.clear();
    // An event without clubs gets one new record, so the grid has a row to type into.
    if (RecordCount(rkClub) == 0) {
        InitClubBuffer();
        AppendCurrentRecord(rkClub);
    }
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) FIds.append(ClubBuf.Header.Id);
    }
}

int32_t TClubRows::Id(int row) const
{
    // Row 1 is the first club, at list index 0. The heading row and rows past the end give 0,
    // which the callers treat as no club.
    return row >= 1 && row <= FIds.size() ? FIds.at(row - 1) : 0;
}

bool TClubRows::ReadRow(int row)
{
    if (ReadRecordById(rkClub, Id(row))) return true;
    // Defaults replace the buffer's content, so a row without a record doesn't show the club read
    // before it.
    InitClubBuffer();
    return false;
}

QString TClubRows::CellText(int col, int row)
{
    if (row == 0) {
        switch (col) {
        case 1:
            return LangText("Zkratka", "Short name");
        case 2:
            return LangText("Název", "Name");
        case 3:
            return LangText("Země", "Country");
        case 4:
            return LangText("Zaplaceno", "Paid");
        default:
            return QString();
        }
    }
    ReadRow(row);
    switch (col) {
    case 0:
        return QString::number(row);
    case 1:
        return ClubBuf.ShortName;
    case 2:
        return ClubBuf.Name;
    case 3:
        return ClubBuf.Country;
    case 4:
        return ClubAmountText(ClubBuf.Paid, 6);
    default:
        return QString();
    }
}

void TClubRows::SetCellText(int col, int row, const QString &text)
{
    const int32_t id = Id(row);
    if (!readClubForWriting(id)) return;
    switch (col) {
    case 1:
        // The rename writes the record itself, so this case returns instead of reaching the common
        // write below. Only a duplicate stops here; an unchanged name still goes on to the import.
        if (RenameClubShortName(id, text) == crDuplicate) return;
        // A new club takes what the clubs file knows about it.
        if (readClubForWriting(id) && ClubBuf.Name.trimmed().isEmpty()) {
            ImportClubsCsv(TOddil::MakeKey(ClubBuf.ShortName), false);
            writeClub();
        }
        return;
    case 2:
        ClubBuf.Name = text.left(40);
        break;
    case 3:
        ClubBuf.Country = text.left(3);
        break;
    case 4:
        ClubBuf.Paid = ClubAmountOfText(text);
        break;
    default:
        return;
    }
    writeClub();
}

bool TClubRows::CellValid(int col, int row)
{
    if (col != 1) return true;
    ReadRow(row);
    // Checks the stored short name, not text still being typed, so the cell must have been written
    // first.
    return !ClubBuf.ShortName.trimmed().isEmpty();
}

void TClubRows::AddRow()
{
    InitClubBuffer();
    // The row appears only if the record was really added, and it goes last.
    if (AppendCurrentRecord(rkClub)) FIds.append(GetBufferId(rkClub));
}

bool TClubRows::CanDeleteRow(int row)
{
    // When the club is in use, ClubInUse itself warns the user, so the caller needs no message.
    return Id(row) > 0 && !ClubInUse(Id(row));
}

void TClubRows::DeleteRow(int row)
{
    // The id is taken before the row is removed, because afterwards the same row number means the
    // next club. Use by competitors or teams isn't checked here; CanDeleteRow must be asked first.
    const int32_t id = Id(row);
    if (id <= 0) return;
    FIds.removeAt(row - 1);
    if (GetRecordById(rkClub, id)) DeleteRecord(rkClub);
}

// ---- The club dialog

bool StoreClubDialog(const TClubRecord &edited, bool writesClub)
{
    if (writesClub) {
        // The club is found by its short name, and a failed search returns before any field is
        // copied. The caller's record must not be ClubBuf itself, as this load would overwrite the
        // edited values.
        const int32_t id = FindClubId(edited.ShortName);
        if (!readClubForWriting(id)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Oddíl %s nebyl nalezen, nic nebylo uloženo",
                            "Club %s not found, nothing was stored"),
                    {edited.ShortName}),
                mtError, mbOK, 0);
            return false;
        }
    }
    // Texts are cut to their field lengths. Fields not listed here keep what the buffer holds,
    // such as the id of the loaded club.
    ClubBuf.ShortName = edited.ShortName.left(10);
    ClubBuf.Name = edited.Name.left(40);
    ClubBuf.Country = edited.Country.left(3);
    ClubBuf.AddrName = edited.AddrName.left(22);
    ClubBuf.AddrStreet = edited.AddrStreet.left(25);
    ClubBuf.AddrZip = edited.AddrZip.left(11);
    ClubBuf.AddrTown = edited.AddrTown.left(20);
    ClubBuf.AddrCountry = edited.AddrCountry.left(20);
    ClubBuf.AddrEmail = edited.AddrEmail.left(35);
    ClubBuf.EntryFee = edited.EntryFee;
    ClubBuf.CardFee = edited.CardFee;
    ClubBuf.Penalty = edited.Penalty;
    ClubBuf.Paid = edited.Paid;
    ClubBuf.Payment = edited.Payment;
    for (int i = 1; i <= 10; ++i)
        ClubBuf.Fee[i] = edited.Fee[i];
    // Without writesClub the values stay in ClubBuf only, and no record is looked up or changed.
    if (writesClub) writeClub();
    return true;
}
