#include "maps/RunnerRoutes.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "platform/CodePage.h"

#include <QtCore/QFile>
#include <QtCore/QPointF>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using LinePtr = std::unique_ptr<TLinie>;

const QString BlockBegin = QStringLiteral("RouteBegin");
const QString BlockEnd = QStringLiteral("RouteEnd");
constexpr int MaxReversiblePoints = 5000;

QString fixed(double value)
{
    return QString::asprintf("%6.2f", value);
}

// The ":" part of the header: only for a competitor id with a run in the current stage.
QString runnerNamePart(const QString &runnerText)
{
    bool isNumber = false;
    const int id = runnerText.trimmed().toInt(&isNumber);
    if (!isNumber || id <= 0) return QString();
    if (!ReadDataBackCasEtaZav(CurrentStage, id)) return QString();
    const QString className = ClassNameById(RunBuf.Id_Categ);
    if (!LoadCompetitor(id, false)) return QString();
    return QLatin1Char(':') + className + QLatin1Char(' ') + PersonBuf.Name.trimmed();
}

// The run that `runnerText` names in the current stage gets the line; nothing when there is none.
void linkRun(const QString &runnerText, int lineId)
{
    if (!FindRunByIdText(CurrentStage, runnerText)) return;
    const int32_t runId = GetBufferId(rkRun);
    if (!GetRecordById(rkRun, runId)) return;
    RunBuf.Id_Line = uint16_t(lineId);
    WriteRecord(rkRun);
}

// The competitors of the current stage whose runs already have a route.
QSet<int> runnersWithRoutes()
{
    QSet<int> ids;
    WalkStageRuns(CurrentStage, [&] {
        if (RunBuf.Id_Line != 0) ids.insert(RunBuf.Id_Comp);
        return false;
    });
    return ids;
}

struct RouteHeader
{
    QString RunnerText;
    int RunnerId = 0;
    int RunnerLeg = 0;
    bool TeamLeg = false;
    int Stage = 0;
    int LineStyle = 0;
    int DashLength = 0;
    int GapLength = 0;
    QString Name;
};

RouteHeader parseHeader(const QString &text)
{
    RouteHeader h;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QStringList fields = (colon < 0 ? text : text.left(colon)).split(QLatin1Char(','));
    if (colon >= 0) h.Name = text.mid(colon + 1);
    const auto field
        = [&](int n) { return n < fields.size() ? fields.at(n).trimmed() : QString(); };
    h.RunnerText = field(0);
    h.TeamLeg = ParseTeamLeg(h.RunnerText, h.RunnerId, h.RunnerLeg);
    if (!h.TeamLeg) h.RunnerId = StrToIntRound(h.RunnerText);
    h.Stage = StrToIntRound(field(1));
    h.LineStyle = StrToIntRound(field(2));
    h.DashLength = StrToIntRound(field(3));
    h.GapLength = StrToIntRound(
        fields.size() > 4 ? fields.mid(4).join(QLatin1Char(',')).trimmed() : QString());
    return h;
}

// Reads one file into the event; see ReadRouteFile.
class RouteReader
{
public:
    RouteReader(bool utm, TRouteImportResult &result)
        : utm(utm), result(result), withRoutes(runnersWithRoutes())
    {
    }

    // False when a line object could not be stored (the store has told the user).
    bool readLine(const QString &text, int lineNo)
    {
        if (text.contains(BlockBegin)) {
            endBlock();
            state = HeaderExpected;
            accepted = true;
            return true;
        }
        if (text.trimmed() == BlockEnd) {
            endBlock();
            return true;
        }
        switch (state) {
        case Outside:
            return true;
        case HeaderExpected:
            header = parseHeader(text);
            headerLine = lineNo;
            accepted = acceptHeader();
            state = PointExpected;
            pointNo = 1;
            return true;
        case PointExpected:
            // A blank line is no point: it would put one at the sheet's corner.
            if (!accepted || text.trimmed().isEmpty()) return true;
            return addPoint(text);
        }
        return true;
    }

    void endBlock()
    {
        line.reset();
        state = Outside;
    }

private:
    enum State { Outside, HeaderExpected, PointExpected };

    bool acceptHeader()
    {
        if (header.Stage != CurrentStage) return false;
        const QString at = QString::number(headerLine);
        // Byte and 16-bit fields: a value they cannot hold would wrap into another runner or
        // another pattern.
        if (header.DashLength < 0 || header.DashLength > 255 || header.GapLength < 0
            || header.GapLength > 255) {
            result.Refused.append(LangText("Postup na řádku %s nebyl načten: čárka nebo mezera "
                                           "je mimo 0 až 25,5 mm.",
                "The route at line %s was not read: its dash or gap is outside 0 to 25.5 mm.")
                                      .replace(QStringLiteral("%s"), at));
            return false;
        }
        if (header.RunnerId < 0 || header.RunnerId > 65535 || header.RunnerLeg < 0
            || header.RunnerLeg > 255 || header.LineStyle < 0 || header.LineStyle > 3) {
            result.Refused.append(LangText("Postup na řádku %s nebyl načten: chybné číslo "
                                           "závodníka nebo typ čáry.",
                "The route at line %s was not read: wrong runner number or line type.")
                                      .replace(QStringLiteral("%s"), at));
            return false;
        }
        if (header.TeamLeg) {
            // A relay leg's route is known by its run: skipped when that run has one already.
            return !(FindRunByIdText(CurrentStage, header.RunnerText) && RunBuf.Id_Line != 0);
        }
        return !withRoutes.contains(header.RunnerId);
    }

    bool addPoint(const QString &text)
    {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        double x = comma < 0 ? 0 : StrToReal(text.left(comma).trimmed());
        double y = StrToReal((comma < 0 ? text : text.mid(comma + 1)).trimmed());
        if (utm) UTMToMap(x, y, x, y);
        if (!line && !createLine(x, y)) return false;
        line->InsertPoint(pointNo++, true, x, y);
        return true;
    }

    bool createLine(double x, double y)
    {
        QString runnerText = header.RunnerText;
        if (header.RunnerId == 0 && !header.Name.trimmed().isEmpty()
            && CompetitorNameExists(header.Name)) {
            header.RunnerId = GetBufferId(rkPerson);
            runnerText = QString::number(header.RunnerId);
        }
        line = std::make_unique<TLinie>();
        TLineRecord &rec = line->Rec;
        rec.Stage = uint16_t(header.Stage);
        rec.RunnerId = uint16_t(header.RunnerId);
        rec.RunnerLeg = uint8_t(header.RunnerLeg);
        rec.LineStyle = int16_t(header.LineStyle);
        rec.DashLength = uint8_t(header.DashLength);
        rec.GapLength = uint8_t(header.GapLength);
        // The box starts at the first point, not at the sheet's corner.
        rec.Left = rec.Right = x;
        rec.Top = rec.Bottom = y;
        line->StoreToBuffer();
        if (!AppendCurrentRecord(rkLine)) {
            line.reset();
            return false;
        }
        line->LoadFromBuffer();
        if (header.RunnerId > 0) linkRun(runnerText, line->Rec.Header.Id);
        ++result.Routes;
        return true;
    }

    const bool utm;
    TRouteImportResult &result;
    const QSet<int> withRoutes;
    State state = Outside;
    bool accepted = false;
    RouteHeader header;
    int headerLine = 0;
    int pointNo = 1;
    LinePtr line;
};

} // namespace

QStringList RouteFileBlock(const TLinie &line, const QString &runnerText, bool utm)
{
    const TLineRecord &r = line.Rec;
    QStringList lines {QStringLiteral("RouteBegin:v1")};
    lines.append(QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(runnerText.trimmed())
                     .arg(r.Stage)
                     .arg(r.LineStyle)
                     .arg(r.DashLength)
                     .arg(r.GapLength)
        + runnerNamePart(runnerText));
    for (int n = 1; n <= line.PointCount(); ++n) {
        double x = 0, y = 0;
        line.GetPoint(n, x, y);
        if (utm) MapToUTM(x, y, x, y);
        lines.append(fixed(x) + QLatin1Char(',') + fixed(y));
    }
    lines.append(BlockEnd);
    return lines;
}

QString RouteFileName(const QString &runnerText)
{
    QString safe = runnerText.trimmed();
    for (QChar &c : safe) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return CurrentEventName + QStringLiteral("ID") + safe + QStringLiteral(".rts");
}

bool WriteRouteFile(
    const QString &fileName, int lineId, const QString &runnerText, bool utm, QString &error)
{
    LinePtr line(LoadLineById(lineId));
    if (!line) {
        error = LangText("Linie neexistuje.", "The line does not exist.");
        return false;
    }
    QByteArray bytes;
    for (const QString &text : RouteFileBlock(*line, runnerText, utm))
        bytes += ToAnsi(text) + "\r\n";
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The file name first, the reason second, whatever either holds.
    QString text = LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s");
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    text.replace(first, 2, fileName);
    const qsizetype second = text.indexOf(QStringLiteral("%s"), first + fileName.size());
    if (second >= 0) text.replace(second, 2, file.errorString());
    error = text;
    return false;
}

bool ExportLineRoute(int lineId, const QString &runnerText)
{
    bool utm = false;
    if (HasUTMCalibration()) {
        utm = MyMessageDlg(QString(),
                  LangText("Exportovat v UTM souřadnicích?", "Export in UTM coordinates?"),
                  mtConfirmation, mbYesNo, 0)
            == mrYes;
    }
    if (!ReadRecordById(rkLine, lineId)) return false;
    const QString fileName = RouteFileName(runnerText);
    QString error;
    if (!WriteRouteFile(fileName, lineId, runnerText, utm, error)) {
        MyMessageDlg(QString(), error, mtError, mbOK, 0);
        return false;
    }
    MyMessageDlg(QString(),
        LangText("Vyexportováno do", "Exported to") + QLatin1Char(' ') + fileName, mtInformation,
        mbOK, 0);
    return true;
}

bool ReadRouteFile(const QString &fileName, bool utm, TRouteImportResult &result, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = LangText("Soubor nelze otevřít", "The file cannot be opened") + QStringLiteral(": ")
            + fileName;
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = LangText("Soubor nelze otevřít", "The file cannot be opened") + QStringLiteral(": ")
            + fileName;
        return false;
    }
    RouteReader reader(utm, result);
    const QStringList lines = FromAnsi(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = lines.at(i);
        if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
        if (!reader.readLine(text, int(i) + 1)) break;
    }
    reader.endBlock();
    return true;
}

bool ImportRunnerRoutes(
    const QString &fileName, bool showSummary, const std::function<void()> &redrawMap)
{
    QString name = fileName;
    if (name.isEmpty()) {
        const QString filter = LangText("Postupy závodníků", "Runners routes")
            + QStringLiteral(" |*") + QStringLiteral(".rts");
        if (!ExecuteFileDialog(LangText("Import postupů", "Import runners routes"), name, filter,
                false, GetImportFolder()))
            return false;
        RememberImportFolder(name);
    }
    bool utm = false;
    if (HasUTMCalibration()) {
        utm = MyMessageDlg(QString(), LangText("Jsou souřadnice v UTM?", "Are coordinates in UTM?"),
                  mtConfirmation, mbYesNo, 0)
            == mrYes;
    }
    TRouteImportResult result;
    QString error;
    bool ok = false;
    {
        TBusyCursor busy;
        ok = ReadRouteFile(name, utm, result, error);
    }
    if (redrawMap) redrawMap();
    if (!ok) {
        MyMessageDlg(QString(), error, mtError, mbOK, 0);
        return false;
    }
    if (!result.Refused.isEmpty())
        MyMessageDlg(QString(), result.Refused.join(QLatin1Char('\n')), mtWarning, mbOK, 0);
    if (showSummary) {
        MyMessageDlg(QString(),
            LangText("Naimportováno %s postupů", "It has been imported %s routes")
                .replace(QStringLiteral("%s"), QString::number(result.Routes)),
            mtInformation, mbOK, 0);
    }
    return true;
}

bool FormatRouteLine(int lineId, int number, QString &text, double offsetX, double offsetY)
{
    text.clear();
    LinePtr line(lineId > 0 ? LoadLineById(lineId) : nullptr);
    if (!line) return false;
    text = QStringLiteral("l %1 %2 ").arg(number).arg(line->PointCount());
    for (int n = 1; n <= line->PointCount(); ++n) {
        double x = 0, y = 0;
        line->GetPoint(n, x, y);
        text += fixed(x - offsetX) + QLatin1Char(' ') + fixed(y - offsetY) + QLatin1Char(' ');
    }
    return true;
}

void CorrectPoint(double &x, double &y, const TLineCorrection &c, double cornerX, double cornerY)
{
    constexpr double Centre = 300; // of the 600 mm sheet
    x = c.StretchX * (x - Centre) / 100 + Centre;
    y = c.StretchY * (y - Centre) / 100 + Centre;
    x += c.MoveX;
    y += c.MoveY;
    const double u = x - cornerX, v = y - cornerY;
    const double rho = std::hypot(u, v);
    const double phi = std::atan2(v, u) - c.Angle * std::numbers::pi / 180;
    x = cornerX + rho * std::cos(phi);
    y = cornerY + rho * std::sin(phi);
}

bool CorrectLinePoints(int lineId, const TLineCorrection &c)
{
    LinePtr line(LoadLineById(lineId));
    if (!line) return false;
    const double cornerX = EventSettingsBuf.MapCornerX[CurrentStage];
    const double cornerY = EventSettingsBuf.MapCornerY[CurrentStage];
    TLineRecord &rec = line->Rec;
    for (int n = 1; n <= line->PointCount(); ++n) {
        double x = 0, y = 0;
        line->GetPoint(n, x, y);
        CorrectPoint(x, y, c, cornerX, cornerY);
        line->SetPoint(n, x, y);
        // The stored box follows the points, so the line is still found where it now lies.
        if (n == 1) {
            rec.Left = rec.Right = x;
            rec.Top = rec.Bottom = y;
        } else {
            rec.Left = std::min(rec.Left, x);
            rec.Right = std::max(rec.Right, x);
            rec.Bottom = std::min(rec.Bottom, y);
            rec.Top = std::max(rec.Top, y);
        }
    }
    if (line->PointCount() > 0) line->Save();
    return true;
}

bool ReverseLinePoints(int lineId)
{
    LinePtr line(LoadLineById(lineId));
    if (!line) return false;
    const int count = line->PointCount();
    if (count > MaxReversiblePoints) {
        MyMessageDlg(QString(), QStringLiteral("points > 5000"), mtError, mbOK, 0);
        return false;
    }
    QList<QPointF> points;
    for (int n = 1; n <= count; ++n) {
        double x = 0, y = 0;
        line->GetPoint(n, x, y);
        points.append(QPointF(x, y));
    }
    for (int n = 1; n <= count; ++n)
        line->SetPoint(n, points.at(count - n).x(), points.at(count - n).y());
    return true;
}
