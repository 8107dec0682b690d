#pragma once
// Clubs: look-ups by short name (the key), full name and id, adding a club through the club
// dialog, and filling a club from the clubs CSV file. Results are left in ClubBuf.

#include "data/ClubRecord.h"

#include <QtCore/QString>
#include <cstdint>

// -1 when there is no such club.
int32_t FindClubId(const QString &shortName);
int32_t FindClubIdByName(const QString &name);
// Empty for id 0 or less and for a missing club.
QString ClubNameById(int id);
// "---" for the club of vacant places.
QString ClubShortNameById(int id);
// The short name of a club an import creates: the physical club count + 1 as text, or the next
// number after it that no club uses as its short name (after a deletion the count repeats one).
// ClubBuf is not kept.
QString NextFreeClubShortName();
// Refiles the club under its new short name in the club index.
void ReindexClubShortName(const QString &oldShortName, const QString &newShortName, int id);

// The club dialog of the administration windows, installed by the ui: it shows ClubBuf for the
// short name (locked when not blank) and on OK puts the edits back into ClubBuf; a dialog that
// writes the club writes it itself.
class TClubDialogUi
{
public:
    virtual ~TClubDialogUi() = default;
    virtual bool ShowClubDialog(const QString &shortName, bool writesClub) = 0;
};
// Not owned; nullptr removes it. Without one no club is added.
void SetClubDialogUi(TClubDialogUi *ui);

// Asks for a new club in the club dialog and adds it unless its short name exists (the user is
// told). True when a club was added; ClubBuf then holds it.
bool NewClub(const QString &shortName);
// The club dialog for an existing club, its short name locked; the dialog writes the club. False
// when there is no such club, no dialog, or the dialog was cancelled.
bool EditClub(int32_t clubId);

// Fills ClubBuf from the first line of the clubs file whose short name (its first field, blanks
// around it dropped) is the key; a key longer than the event's club short names finds none.
// Each field is filled only when empty or with `overwrite`. The club is not written. A missing
// file is reported and created empty. The file is read in its own encoding (the code page, or
// UTF-8 with or without its mark) and its lines end in CR LF, LF or a CR alone; a file in UTF-16
// or in two encodings, or whose line of the key holds a NUL byte, is refused with a box naming
// it (and the line), and nothing is filled.
bool ImportClubsCsv(const QString &key, bool overwrite);
