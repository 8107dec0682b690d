/*
 * Turns an import file's bytes into lines, checks its runners against those of the current stage
 * and words the message boxes around an import. Decoding and the check for a repeated import hand
 * their caller a bool, where false means stop; the report functions only show a box. The check
 * reads through the shared record buffers, so RunBuf, ClassBuf and PersonBuf may hold other
 * records afterwards.
 */
#include "analysis/ImportReport.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "platform/CodePage.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// The line feed keeps the two parts apart: "AB" with "C" and "A" with "BC" would otherwise give
// the same key.
QString runnerKey(const QString &name, const QString &className)
{
    return name + QLatin1Char('\n') + className;
}

} // namespace

bool DecodeImportLines(const QString &fileName, const QByteArray &bytes, QStringList &lines)
{
    QString text;
    QString refusal;
    if (!DecodeTextFile(bytes, text, refusal)) {
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nelze číst: %s", "File %s cannot be read: %s"),
                {fileName, refusal}),
            mtError, mbOK, 0);
        // The caller's list is still untouched here, as it is assigned only after a successful
        // decoding.
        return false;
    }
    lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty part, which goes. Just one part is dropped, so a
    // blank line before the final line end stays, and empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return true;
}

bool ConfirmImportAgain(const QString &fileName, const QList<QPair<QString, QString>> &runners)
{
    const int stage = CurrentStage;
    QHash<int32_t, QString> classNames;
    QSet<QString> inStage;
    const QList<int32_t> runs
        = LiveRecordIds(rkRun, [stage] { return RunBuf.StageNo == stage && RunBuf.Id_Comp != 0; });
    for (int32_t runId : runs) {
        if (!ReadRecordById(rkRun, runId)) continue;
        // A copy, so that the run's ids do not depend on what the reads below do to the shared
        // buffers.
        const TRunRecord run = RunBuf;
        auto known = classNames.constFind(run.Id_Categ);
        if (known == classNames.constEnd()) {
            QString className;
            if (run.Id_Categ != 0 && ReadRecordById(rkClass, run.Id_Categ))
                className = ClassBuf.Name;
            // The name is stored even when it is empty, so a class that is missing or unreadable
            // is also looked up only once.
            known = classNames.insert(run.Id_Categ, className);
        }
        if (ReadRecordById(rkPerson, run.Id_Comp))
            inStage.insert(runnerKey(PersonBuf.Name, *known));
    }
    int found = 0;
    // Counts entries of the file, so a runner listed twice counts twice. Names are cut to 40
    // characters and classes to 10 before the exact, case-sensitive comparison: a class of 12
    // characters matches by its first 10.
    for (const auto &[name, className] : runners) {
        // As the records give the texts back, which the code page may have changed.
        if (inStage.contains(
                runnerKey(AnsiRoundTrip(name.left(40)), AnsiRoundTrip(className.left(10)))))
            ++found;
    }
    if (found == 0) return true;
    // Any answer other than Yes gives false.
    return MyMessageDlg(QString(),
               FormatS(LangText("%s z %s závodníků souboru %s už v této etapě jsou. Importovat "
                                "soubor znovu?",
                           "%s of the %s runners of file %s are in this stage already. Import the "
                           "file again?"),
                   {QString::number(found), QString::number(runners.size()),
                       QFileInfo(fileName).fileName()}),
               mtConfirmation, mbYesNo, 0)
        == mrYes;
}

void ReportNothingFits(const QString &fileName)
{
    MyMessageDlg(QString(),
        FormatS(LangText("V souboru %s není nic, co odpovídá zvolenému formátu; nic nebylo "
                         "importováno.",
                    "Nothing in file %s fits the chosen layout; nothing was imported."),
            {QFileInfo(fileName).fileName()}),
        mtError, mbOK, 0);
}

void ReportWrongValue(const QString &fileName, int line, const QString &what, const QString &value)
{
    const QString text = value.trimmed();
    QString problem;
    // A value of blanks alone is reported as missing; " X1 " is quoted as "X1".
    if (text.isEmpty())
        problem = FormatS(LangText("chybí %s", "%s is missing"), {what});
    else
        problem = what + QStringLiteral(" \"") + text + QLatin1Char('"');
    MyMessageDlg(QString(),
        FormatS(LangText("Chybná hodnota na řádku %s souboru %s: %s",
                    "Wrong value on line %s of file %s: %s"),
            {QString::number(line), QFileInfo(fileName).fileName(), problem}),
        mtError, mbOK, 0);
}

void ReportImportCounts(const TImportCounts &counts)
{
    // Both language texts take the same argument list, so their placeholders must keep the order
    // runners, classes, clubs.
    MyMessageDlg(QString(),
        FormatS(LangText("Import ukončen: přidáno závodníků %s, kategorií %s, oddílů %s.",
                    "Import has finished: %s runners, %s classes and %s clubs added."),
            {QString::number(counts.Runners), QString::number(counts.Classes),
                QString::number(counts.Clubs)}),
        mtInformation, mbOK, 0);
}

void ReportControlCounts(int added, int moved)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Import ukončen: přidáno kontrol %s, přesunuto %s.",
                    "Import has finished: %s controls added and %s moved."),
            {QString::number(added), QString::number(moved)}),
        mtInformation, mbOK, 0);
}
