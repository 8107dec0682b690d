#pragma once
// The rules of the clubs editor and the club dialog apart from their windows: the club's
// account (fees, amount to pay, difference), renaming a club by its short name, the rows of the
// clubs grid, the checks before a club is deleted, and storing what the club dialog edited.

#include "data/ClubRecord.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <array>
#include <cstdint>

// What the club dialog shows from the club's fee counts and amounts.
struct TClubPaymentFigures
{
    std::array<double, 10> FeeAmount {}; // fee i at index i - 1: count x the event's amount
    double Payment = 0; // to pay
    double Difference = 0; // paid - to pay
};

// Fees above the event's fee count count 0.
TClubPaymentFigures RecalcClubPayment(const std::array<int32_t, 10> &feeCounts, double entryFee,
    double cardFee, double penalty, double paid);
// An amount with 2 decimals, right-aligned in `width` characters.
QString ClubAmountText(double amount, int width);
// A typed amount; text that is not a number counts 0.
double ClubAmountOfText(const QString &text);

// How many characters the short-name edits take: the event's club short-name length, or all
// 10 when an event does not set it.
int ClubShortNameEditLength();
// The short name a typed text gives: without any space, at most 10 characters.
QString ClubShortNameOfText(const QString &text);

enum TClubRename { crRenamed, crUnchanged, crDuplicate };
// Gives the club a new short name from the typed text and refiles it in the club index. Another
// club with that short name refuses it with an error; the club's own short name in another
// spacing changes nothing and says nothing.
TClubRename RenameClubShortName(int32_t clubId, const QString &text);

// The first competitor or entered team that has the club, told to the user; false when none
// has it. A club that is still referenced must not be deleted.
bool ClubInUse(int32_t clubId);

// Every club's country becomes the first 3 characters of its short name.
void CopyClubShortNamesToCountry();

// The rows of the clubs grid, one club id per row (row 1 is the first data row). Ids rather
// than short names, so that new clubs whose short names are still empty stay apart.
class TClubRows
{
public:
    // The live clubs in short-name order; an event without clubs gets one new club first.
    void Fill();
    int Count() const { return int(FIds.size()); }
    int32_t Id(int row) const;
    // The row's club in ClubBuf; a row without a club gives the defaults of a new club.
    bool ReadRow(int row);

    QString CellText(int col, int row);
    void SetCellText(int col, int row, const QString &text);
    // Only the short name is checked: it must not be blank.
    bool CellValid(int col, int row);
    // Appends a new club and its row at the end.
    void AddRow();
    // False, with the user told, when the club is still referenced.
    bool CanDeleteRow(int row);
    void DeleteRow(int row);

private:
    QList<int32_t> FIds;
};

// Stores what the club dialog left in `edited` (names, address, amounts, fee counts). A dialog
// that writes the club itself finds it by short name; when it is gone nothing is stored, the
// user is told and the answer is false.
bool StoreClubDialog(const TClubRecord &edited, bool writesClub);
