#include "data/Clubs.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

TClubDialogUi *clubDialogUi = nullptr;

// The clubs file: the archive setting (a relative name under the import folder), else
// "CLUBS.CSV" of the import folder.
QString clubsFileName()
{
    const QString setting = TrknConfig.ClubArchiveFile;
    if (setting.isEmpty()) return ResolveNoCase(GetImportFolder() + QStringLiteral("/CLUBS.CSV"));
    if (QDir::isAbsolutePath(setting)) return setting;
    return ResolveNoCase(GetImportFolder() + QLatin1Char('/') + setting);
}

// Puts a field of the line into a club field that is empty, or into any with `overwrite`.
void fillField(QString &target, const QStringList &fields, int n, int capacity, bool overwrite)
{
    if (n >= fields.size()) return;
    if (!overwrite && !target.trimmed().isEmpty()) return;
    target = fields.at(n).trimmed().left(capacity);
}

// The clubs file cannot be read: nothing is taken from it.
void refuseClubsFile(const QString &fileName, const QString &reason)
{
    MyMessageDlg(QString(),
        FormatS(
            LangText("Soubor %s nelze číst: %s", "File %s cannot be read: %s"), {fileName, reason}),
        mtError, mbOK, 0);
}

} // namespace

// ---- TOddil

TOddil *TOddil::CreateNth(int n)
{
    if (GotoNthRecord(rkClub, n) <= 0) return nullptr;
    return CreateCurrent<TOddil>();
}

TOddil *TOddil::CreateById(int id)
{
    if (!GetRecordById(rkClub, id)) return nullptr;
    return CreateCurrent<TOddil>();
}

// ---- Look-ups

int32_t FindClubId(const QString &shortName)
{
    const int32_t id = SeekIndex(rkClub, TOddil::MakeKey(shortName));
    return id > 0 ? id : -1;
}

int32_t FindClubIdByName(const QString &name)
{
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub) && ClubBuf.Name == name) return ClubBuf.Header.Id;
    }
    return -1;
}

QString NextFreeClubShortName()
{
    int32_t number = PhysicalRecordCount(rkClub) + 1;
    while (FindClubId(QString::number(number)) > 0)
        ++number;
    return QString::number(number);
}

QString ClubNameById(int id)
{
    if (id <= 0) return QString();
    if (!ReadRecordById(rkClub, id)) return QString();
    return ClubBuf.Name;
}

QString ClubShortNameById(int id)
{
    if (id == VacantClubId) return QStringLiteral("---");
    if (id <= 0) return QString();
    if (!ReadRecordById(rkClub, id)) return QString();
    return ClubBuf.ShortName;
}

void ReindexClubShortName(const QString &oldShortName, const QString &newShortName, int id)
{
    // A table keeps its short-name order by itself.
    if (KindUsesTable[rkClub]) return;
    IndexReplaceKey(rkClub, 1, ToAnsi(TOddil::MakeKey(oldShortName)), id,
        ToAnsi(TOddil::MakeKey(newShortName)));
}

// ---- Adding

void SetClubDialogUi(TClubDialogUi *ui)
{
    clubDialogUi = ui;
}

bool NewClub(const QString &shortName)
{
    InitClubBuffer();
    if (!clubDialogUi || !clubDialogUi->ShowClubDialog(shortName, false)) return false;
    // A club without a short name could never be found again.
    if (ClubBuf.ShortName.trimmed().isEmpty()) {
        MyMessageDlg(QString(), LangText("Zkratka oddílu je prázdná", "Club short name is empty"),
            mtWarning, mbOK, 0);
        return false;
    }
    if (SeekIndex(rkClub, TOddil::MakeKey(ClubBuf.ShortName)) > 0) {
        MyMessageDlg(QString(),
            FormatS(LangText("Zkratka oddílu %s již existuje", "Club short name %s already exists"),
                {RemoveSpaces(ClubBuf.ShortName)}),
            mtWarning, mbOK, 0);
        return false;
    }
    SetBufferId(rkClub, PhysicalRecordCount(rkClub) + 1);
    return AppendCurrentRecord(rkClub);
}

bool EditClub(int32_t clubId)
{
    if (!clubDialogUi || clubId <= 0 || !ReadRecordById(rkClub, clubId)) return false;
    return clubDialogUi->ShowClubDialog(ClubBuf.ShortName, true);
}

// ---- The clubs file

bool ImportClubsCsv(const QString &key, bool overwrite)
{
    const QString fileName = clubsFileName();
    if (TrknConfig.ClubArchiveFormat.isEmpty())
        // The club archive's default format, the definition of this file's columns.
        TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
    QFile f(fileName);
    // Without a clubs file of his own the user has nothing to be told about: a club is then
    // simply not filled in.
    if (!f.exists() && TrknConfig.ClubArchiveFile.isEmpty()) {
        WriteLog(QStringLiteral("Clubs file %1 not found").arg(fileName), 3);
        return false;
    }
    if (!f.exists()) {
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nebyl nalezen", "File %s not found"), {fileName}), mtError,
            mbOK, 0);
        // Left for the user to fill.
        f.open(QIODevice::WriteOnly);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) return false;
    // A key longer than the event's club short names names no club of the event.
    const QString wanted = key.trimmed();
    if (wanted.isEmpty() || wanted.size() > EventSettingsBuf.ClubNameLength) return false;
    QString text;
    QString refusal;
    if (!DecodeTextFile(f.readAll(), text, refusal)) {
        refuseClubsFile(fileName, refusal);
        return false;
    }
    const QStringList lines = SplitTextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(';'));
        // The line's short name is its whole first field: "ABCD" is not the club ABC.
        if (fields.first().trimmed() != wanted) continue;
        if (const QString nul = NulByteRefusal(lines.at(i), i + 1); !nul.isEmpty()) {
            refuseClubsFile(fileName, nul);
            return false;
        }
        fillField(ClubBuf.Name, fields, 1, 40, overwrite);
        fillField(ClubBuf.AddrName, fields, 2, 22, overwrite);
        fillField(ClubBuf.AddrStreet, fields, 3, 25, overwrite);
        fillField(ClubBuf.AddrZip, fields, 4, 11, overwrite);
        fillField(ClubBuf.AddrTown, fields, 5, 20, overwrite);
        fillField(ClubBuf.AddrEmail, fields, 6, 35, overwrite);
        fillField(ClubBuf.Country, fields, 7, 3, overwrite);
        return true;
    }
    return false;
}
