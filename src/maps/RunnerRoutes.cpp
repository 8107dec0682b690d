#include "maps/RunnerRoutes.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "maps/LineDrawing.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "platform/Real48.h"

#include <QtCore/QFile>
#include <QtCore/QPointF>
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

// Takes a line that the import began out of the store again, with its points, so that a block
// either stays whole or leaves nothing. Best effort: it runs after the store has failed.
void dropLine(int32_t lineId)
{
    try {
        if (DeleteLineObject(lineId)) return;
    } catch (const EInOutError &) {
    }
    try {
        if (GetRecordById(rkLine, lineId)) DeleteRecord(rkLine);
    } catch (const EInOutError &) {
    }
}

// Reads one file into the event; see ReadRouteFile. A block's points are gathered and checked
// first and stored only when the whole block can be: a coordinate the stored real cannot hold,
// or more points than a line holds, refuses the block with nothing of it stored.
class RouteReader
{
public:
    RouteReader(bool utm, TRouteImportResult &result)
        : utm(utm), result(result), withRoutes(runnersWithRoutes())
    {
    }

    // False when the store refused a line (the user has been told): the import ends.
    bool readLine(const QString &text, int lineNo)
    {
        if (text.contains(BlockBegin)) {
            if (!endBlock()) return false;
            state = HeaderExpected;
            accepted = true;
            return true;
        }
        if (text.trimmed() == BlockEnd) return endBlock();
        switch (state) {
        case Outside:
            return true;
        case HeaderExpected:
            header = parseHeader(text);
            headerLine = lineNo;
            accepted = acceptHeader();
            state = PointExpected;
            return true;
        case PointExpected:
            // A blank line is no point: it would put one at the sheet's corner.
            if (accepted && !text.trimmed().isEmpty()) addPoint(text, lineNo);
            return true;
        }
        return true;
    }

    // Stores the block read so far, when it has points and is accepted. False as readLine.
    bool endBlock()
    {
        const bool store = state == PointExpected && accepted && pointCount > 0;
        state = Outside;
        const bool ok = !store || storeBlock();
        clearPoints();
        return ok;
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

    void addPoint(const QString &text, int lineNo)
    {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        double x = comma < 0 ? 0 : StrToReal(text.left(comma).trimmed());
        double y = StrToReal((comma < 0 ? text : text.mid(comma + 1)).trimmed());
        if (utm) UTMToMap(x, y, x, y);
        ++pointCount;
        if (firstBadLine == 0 && !(FitsReal48(x) && FitsReal48(y))) firstBadLine = lineNo;
        // Beyond what a line holds the block is refused anyway: the rest is only counted.
        if (pointCount <= MaxLinePoints) points.append(QPointF(x, y));
    }

    void clearPoints()
    {
        points.clear();
        pointCount = 0;
        firstBadLine = 0;
    }

    // True when the block was stored or refused for its values; false when the store refused
    // its line.
    bool storeBlock()
    {
        const QString at = QString::number(headerLine);
        if (firstBadLine != 0) {
            result.Refused.append(FormatS(LangText("Postup na řádku %s nebyl načten: souřadnice "
                                                   "bodu na řádku %s nelze uložit.",
                                              "The route at line %s was not read: the "
                                              "coordinates of the point at line %s cannot be "
                                              "stored."),
                {at, QString::number(firstBadLine)}));
            return true;
        }
        if (pointCount > MaxLinePoints) {
            result.Refused.append(FormatS(LangText("Postup na řádku %s nebyl načten: má %s bodů, "
                                                   "linie jich pojme nejvýše %s.",
                                              "The route at line %s was not read: it has %s "
                                              "points, a line holds at most %s."),
                {at, QString::number(pointCount), QString::number(MaxLinePoints)}));
            return true;
        }

        QString runnerText = header.RunnerText;
        if (header.RunnerId == 0 && !header.Name.trimmed().isEmpty()
            && CompetitorNameExists(header.Name)) {
            header.RunnerId = GetBufferId(rkPerson);
            runnerText = QString::number(header.RunnerId);
        }
        LinePtr line = std::make_unique<TLinie>();
        TLineRecord &rec = line->Rec;
        rec.Stage = uint16_t(header.Stage);
        rec.RunnerId = uint16_t(header.RunnerId);
        rec.RunnerLeg = uint8_t(header.RunnerLeg);
        rec.LineStyle = int16_t(header.LineStyle);
        rec.DashLength = uint8_t(header.DashLength);
        rec.GapLength = uint8_t(header.GapLength);
        // The box starts at the first point, not at the sheet's corner.
        rec.Left = rec.Right = points.first().x();
        rec.Top = rec.Bottom = points.first().y();
        line->StoreToBuffer();
        if (!AppendCurrentRecord(rkLine)) return false;
        line->LoadFromBuffer();
        const int32_t lineId = line->Rec.Header.Id;
        try {
            for (qsizetype i = 0; i < points.size(); ++i) {
                // Refused only when the point file is full, and the user has been told.
                if (!line->InsertPoint(int(i) + 1, true, points[i].x(), points[i].y())) {
                    line.reset();
                    dropLine(lineId);
                    return false;
                }
            }
            if (header.RunnerId > 0) linkRun(runnerText, lineId);
        } catch (const EInOutError &) {
            line.reset();
            dropLine(lineId);
            throw;
        }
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
    QList<QPointF> points;
    int pointCount = 0;
    int firstBadLine = 0; // the first point line whose coordinates cannot be stored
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
    QString reason;
    try {
        WriteWholeFile(fileName, AnsiLines(RouteFileBlock(*line, runnerText, utm)));
        return true;
    } catch (const EInOutError &e) {
        reason = e.Reason;
    }
    // The file name first, the reason second, whatever either holds.
    QString text = LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s");
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    text.replace(first, 2, fileName);
    const qsizetype second = text.indexOf(QStringLiteral("%s"), first + fileName.size());
    if (second >= 0) text.replace(second, 2, reason);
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
    // A store that fails on the way ends the import; the block it was storing is taken out again.
    try {
        RouteReader reader(utm, result);
        // Lines end at CR LF, LF or a CR alone, whichever the GPS software saved.
        const QStringList lines = SplitTextLines(FromAnsi(bytes));
        bool going = true;
        for (qsizetype i = 0; i < lines.size() && going; ++i)
            going = reader.readLine(lines.at(i), int(i) + 1);
        if (going) reader.endBlock();
    } catch (const EInOutError &e) {
        error = e.FileName + QStringLiteral(": ") + e.Reason;
        return false;
    }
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
