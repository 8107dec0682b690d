/*
 * Builds titles of relay legs, number suffixes and rounded amounts, and asks the user for numbers
 * and records. The title functions differ only in how they find the class: teamLegTitle reads it
 * from ClassBuf, so each must have it there first, and they give an empty text when there is none.
 * The number prompts share askNumber, while the selection dialogs hand over to PickRecord.
 */
#include "data/EntryShared.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"

#include <cmath>

namespace {

// The title of the class in ClassBuf.
QString teamLegTitle(int teamNo, int leg)
{
    // Teams count from 1: with a first start number of 101, team 3 gets 103, and its leg 2 in
    // class H21 reads H21 103/2. Name and space are cut to 11 characters together, so a name of 11
    // or more loses the space.
    const int number = teamNo + ClassBuf.FirstStartNo[CurrentStage] - 1;
    return (ClassBuf.Name + QLatin1Char(' ')).left(11) + QString::number(number) + QLatin1Char('/')
        + QString::number(leg) + PartSuffix(CurrentPartNumber);
}

// The number typed in the box, cut to the characters the box allows.
bool askNumber(const QString &caption, const QString &prompt, QString &answer, int length)
{
    if (!MyInputQuery(caption, prompt, answer, length)) return false;
    answer = answer.trimmed().left(length);
    return true;
}

} // namespace

QString TeamLegTitleNth(int n, int teamNo, int leg)
{
    if (ClassIdNth(n) <= 0) return QString();
    return teamLegTitle(teamNo, leg);
}

QString TeamLegTitleById(int classId, int teamNo, int leg)
{
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return QString();
    return teamLegTitle(teamNo, leg);
}

QString TeamLegTitleByName(const QString &className, int teamNo, int leg)
{
    if (SeekIndex(rkClass, TKategorie::MakeKey(className)) <= 0) return QString();
    ReadCurrentRecord(rkClass);
    // The index can lead to a record marked as deleted, which counts as no class.
    if (IsRecordDeleted(rkClass)) return QString();
    return teamLegTitle(teamNo, leg);
}

QString PartSuffix(int number)
{
    return number == 0 ? QString() : QLatin1Char('\\') + QString::number(number);
}

QString NumberSuffix(int number)
{
    return number == 0 ? QString() : QLatin1Char(' ') + QString::number(number);
}

bool WarnClassWithoutCourse()
{
    // Combined legs stand in for a course of the class's own, so either one is enough.
    if (ClassBuf.Course[CurrentStage] > 0 || ClassBuf.CombinedLegs[CurrentStage] != 0) return false;
    MyMessageDlg(QString(),
        FormatS(LangText("Kategorie %s nemá zadanou trať", "Class %s has no entered course"),
            {ClassBuf.Name}),
        mtError, mbOK, 0);
    return true;
}

int AskControlCode(const QString &caption)
{
    QString answer;
    if (!askNumber(caption, LangText("Kód kontroly", "Code of control"), answer, 3)) return 0;
    return StrToIntRound(answer);
}

int AskGroupNumber(const QString &caption)
{
    QString answer = QString::number(SelGroup);
    if (!askNumber(caption, QStringLiteral("Skupina"), answer, 3)) {
        // Cancelling also drops the group chosen before.
        SelGroup = -1;
        return -1;
    }
    SelGroup = StrToIntRound(answer);
    return SelGroup;
}

bool SelectClassDlg(const QString &caption)
{
    return PickRecord(caption, rkClass);
}

bool SelectCourseDlg(const QString &caption)
{
    return PickRecord(caption, rkCourse);
}

bool SelectClubDlg(const QString &caption)
{
    return PickRecord(caption, rkClub);
}

// For example, 0.125 becomes 12.5, then 12, and is shown from 0.12, while 0.375 goes up to 0.38.
QString RoundedToStr(double x)
{
    // Halves go to the even neighbour, as everywhere the program rounds.
    return RealToStrF(6, 3, std::nearbyint(x * 100) / 100);
}
