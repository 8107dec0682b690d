/*
 * Looks up a card's owner or an existing competitor, and adds a new competitor with
 * AppendCompetitor. Names of classes and clubs are turned into ids against the open event, and the
 * lookups answer through their reference parameters.
 */
#include "finish/CompetitorForCard.h"

#include "archive/ArchiveU.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"

bool ArchivedCardOwner(int32_t cardNo, QString &name, QString &club)
{
    name.clear();
    club.clear();
    TPersonArchiveRecord person;
    if (cardNo <= 0
        || !FindPersonInArchive(QStringLiteral("eCard"), QString::number(cardNo), person))
        return false;
    name = person.FullName;
    QString text = person.ClubShortName.trimmed();
    // The full club name stands in only when the short name is blank and the name fits: with
    // ClubNameLength 7, a name of 8 characters is dropped.
    if (text.isEmpty() && person.ClubName.trimmed().size() <= EventSettingsBuf.ClubNameLength)
        text = person.ClubName.trimmed();
    if (!text.isEmpty() && FindClubId(text) > 0) club = text;
    return true;
}

bool CompetitorOfIdText(const QString &idText, int &personId, QString &name, QString &className)
{
    bool ok = false;
    const int id = idText.trimmed().toInt(&ok);
    if (!ok || id <= 0 || !ReadDataBackCasEtaZav(CurrentStage, id)) return false;
    const TRunRecord run = RunBuf;
    // The outputs are set only after both loads succeed, so on false the caller's values stay as
    // they were.
    if (!LoadCompetitor(run.Id_Comp, false)) return false;
    personId = run.Id_Comp;
    name = PersonBuf.Name;
    className = ClassNameById(run.Id_Categ);
    return true;
}

int32_t CreateCompetitorForCard(
    const QString &name, const QString &className, const QString &clubShortName)
{
    const int32_t classId = FindClassId(className);
    if (classId <= 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kategorie %s nenalezena", "Class %s not found"), {className}),
            mtError, mbOK, 0);
        return -1;
    }
    int32_t clubId = 0;
    // A club that is not found becomes id 0 and does not stop the entry, unlike an unknown class.
    if (!clubShortName.trimmed().isEmpty()) clubId = qMax(FindClubId(clubShortName.trimmed()), 0);
    // Entry type 4: entered on the day, at the finish.
    return AppendCompetitor(0, 0, clubId, classId, 4, name);
}
