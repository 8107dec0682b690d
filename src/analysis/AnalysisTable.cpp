/*
 * Writes the analysis data set out as text: single cells for a grid, and whole folders of CSV
 * files or web pages with one file per class of the stage. Both exports load a class into the
 * shared analysis globals, build its lines and write them before loading the next, so a class's
 * lines must be built right after its load. AnalysisCellText supplies the cells in every case, its
 * target deciding separators and signs. File errors travel as TExportFailure to the export
 * function, which tells the user and returns false; files written before that stay.
 */
#include "analysis/AnalysisTable.h"

#include "analysis/AnalysisCore.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/RunnerList.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "reports/ClubFlags.h"
#include "reports/WebNames.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <cmath>

// Indexed as colourCell uses it: 0 best, 1 good, 2 small mistake, 3 mistake, 4 big mistake. The
// texts are empty until MakeAnalysisHtmlColors has run.
std::array<QString, 5> AnalysisHtmlColors;

// The kinds come out in the order of their enumeration, whatever order they were ticked in. That
// order fixes the CSV columns within a position and the rows of a runner on the page.
QList<TAnalysisKind> TAnalysisView::Checked() const
{
    QList<TAnalysisKind> kinds;
    for (int i = 0; i < AnalysisKindCount; ++i) {
        if (Kinds[size_t(i)]) kinds.append(TAnalysisKind(i));
    }
    return kinds;
}

namespace {

TPackedTime cellTime(const TAnalysisTable<TPackedTime> &table, int r, int k)
{
    // Row and column 0 exist in the table but are unused, so they are refused like an index past
    // the end. A row may be asked for positions its class does not have.
    if (r < 1 || size_t(r) >= table.size() || k < 1 || size_t(k) >= table[size_t(r)].size())
        return NoTime;
    return table[size_t(r)][size_t(k)];
}

int32_t cellPlace(const TAnalysisTable<int32_t> &table, int r, int k)
{
    if (r < 1 || size_t(r) >= table.size() || k < 1 || size_t(k) >= table[size_t(r)].size())
        return 0;
    return table[size_t(r)][size_t(k)];
}

TPackedTime bestTime(const std::vector<TPackedTime> &best, int k)
{
    return k >= 1 && size_t(k) < best.size() ? best[size_t(k)] : NoTime;
}

double legLength(int k)
{
    if (k < 1 || size_t(k) >= AnalysisCumLength.size()) return 0;
    return AnalysisCumLength[size_t(k)] - AnalysisCumLength[size_t(k) - 1];
}

QString timeText(const TAnalysisView &view, const TPackedTime &time, int32_t place, bool tenths,
    TAnalysisTarget target)
{
    // In CSV the place is a column of its own, in the other targets it follows the time after a
    // slash. Precision and hours apply only outside CSV.
    if (target == atCsv) {
        QString text = PackedTimeToStr(time).trimmed() + QLatin1Char(';');
        if (view.Places) text += RealToStrNZ(place) + QLatin1Char(';');
        return text;
    }
    QString text = PackedTimeToText(time, tenths, view.Hours);
    if (view.Places) text += QLatin1Char('/') + RealToStrNZ(place);
    return text;
}

// A runner with a status or without a time has no result to lose against: its splits show,
// its losses stay blank.
bool hasValidResult(int r)
{
    return r >= 1 && size_t(r) < AnalysisRuns.size()
        && AnalysisRuns[size_t(r)].RunTime.Minutes < rsWrongPunch;
}

// The sign stands once before the amount: "+  1.11", and "-  1.11" for a time below the best.
QChar lossSign(double loss)
{
    return loss < 0 ? QLatin1Char('-') : QLatin1Char('+');
}

// The time against the best as minutes and seconds. Without a valid result, a time or a best time
// the cell is blank, but in CSV it still carries its ";" so that later columns keep their
// position.
QString minutesText(const TAnalysisView &view, const TPackedTime &time, const TPackedTime &best,
    bool valid, bool tenths, TAnalysisTarget target, bool gridAsNumber)
{
    const QString end = target == atCsv ? QStringLiteral(";") : QString();
    if (!valid || time == NoTime || best == NoTime) return end;
    const TMinSec loss = AnalysisMinuteLoss(time, best);
    // Read as the times beside it are, so a loss of 1:59.60 is "1.59", never "1.60".
    if (target == atCsv) return PackedTimeToStr(MinSecToPacked(loss)) + end;
    // The sign is written separately, so only the size of the loss is formatted.
    const TMinSec amount = std::fabs(loss);
    // The grid's accumulated losses take the plain number form, which ignores the tenths and hours
    // settings; leg losses pass false and follow them.
    if (target == atGrid && gridAsNumber)
        return lossSign(loss) + PackedTimeToStr(MinSecToPacked(amount));
    return lossSign(loss) + MinSecToText(amount, tenths, view.Hours);
}

QString percentText(
    const TPackedTime &time, const TPackedTime &best, bool valid, TAnalysisTarget target)
{
    const QString end = target == atCsv ? QStringLiteral(";") : QString();
    const TMinSec bestValue = PackedToMinSec(best);
    // A best time of 0 would divide by zero, and a missing one reads as a huge number of minutes,
    // so both leave the cell blank. For a best of 1:00 a time of 1:30 is 1.5 / 1 - 1, which is 50
    // per cent.
    if (!valid || bestValue == 0 || bestValue == NoTime.Minutes || time == NoTime) return end;
    const double percent = AnalysisPercentLoss(time, best);
    if (target == atCsv) return RealToStrF(5, 1, percent) + end;
    return lossSign(percent) + RealToStrF(5, 1, std::fabs(percent)) + QLatin1Char('%');
}

} // namespace

// The text of runner r at position k for one kind. Indexes outside the data set are allowed and
// read as missing. In CSV every kind ends its value with ";", blank or not, so the number of
// columns depends only on the view and the course.
QString AnalysisCellText(const TAnalysisView &view, TAnalysisKind kind, int r, int k, bool tenths,
    TAnalysisTarget target)
{
    const TPackedTime acc = cellTime(AnalysisAccTimes, r, k);
    const TPackedTime leg = cellTime(AnalysisLegTimes, r, k);
    // Validity is judged by the runner's final result, not by the split, so a disqualified
    // runner's times appear while the losses stay blank. The average does not ask for it.
    const bool valid = hasValidResult(r);
    switch (kind) {
    case akAccTime:
        return timeText(view, acc, cellPlace(AnalysisAccPlaces, r, k), tenths, target);
    case akAccMinutes:
        return minutesText(
            view, acc, bestTime(AnalysisBestAccTimes, k), valid, tenths, target, true);
    case akAccPercent:
        return percentText(acc, bestTime(AnalysisBestAccTimes, k), valid, target);
    case akLegTime:
        return timeText(view, leg, cellPlace(AnalysisLegPlaces, r, k), tenths, target);
    case akLegMinutes:
        return minutesText(
            view, leg, bestTime(AnalysisBestLegTimes, k), valid, tenths, target, false);
    case akLegPercent:
        return percentText(leg, bestTime(AnalysisBestLegTimes, k), valid, target);
    case akAverage: {
        const QString end = target == atCsv ? QStringLiteral(";") : QString();
        // A leg without the runner's time has nothing to divide.
        const double length = legLength(k);
        // A length of 0 also stands for positions beyond the work course. A leg of 3:30 over 0.7
        // km gives 3.5 / 0.7, or 5 minutes per km, and the result is written as minutes.seconds.
        if (length == 0 || length == NoTime.Minutes || leg == NoTime) return end;
        return RealToStrF(5, 2, AnalysisAveragePerKm(leg, length)) + end;
    }
    }
    return QString();
}

// The background for a leg that is this many per cent behind the best, or none between the good
// limit and the small mistake limit, both limits included.
std::optional<int32_t> AnalysisLegPercentColour(double percent)
{
    const TTrknConfig &c = TrknConfig;
    if (!(percent < c.ValueGoodSplittime || percent > c.ValueSmallMistake)) return std::nullopt;
    // Later tests overwrite earlier ones, so the limits must rise from small to big mistake. With
    // limits of 5, 10, 20 and 40, a loss of 25 first takes the small mistake colour, then the
    // mistake colour, and stops there because it is not above 40. A loss of 0 is first good and
    // then best, provided the good limit is above 0.
    int32_t colour = 0;
    if (percent < c.ValueGoodSplittime) colour = c.ColorGoodSplittime;
    if (percent == 0) colour = c.ColorBestSplittime;
    if (percent > c.ValueSmallMistake) colour = c.ColorSmallMistake;
    if (percent > c.ValueMistake) colour = c.ColorMistake;
    if (percent > c.ValueBigMistake) colour = c.ColorBigMistake;
    return colour;
}

std::optional<int32_t> AnalysisLegColour(int r, int k)
{
    const TPackedTime leg = cellTime(AnalysisLegTimes, r, k);
    const TPackedTime best = bestTime(AnalysisBestLegTimes, k);
    // A missing split is no loss: without this it would read as 32000 minutes. Nor has a
    // runner without a valid result any loss to colour.
    if (!hasValidResult(r) || leg == NoTime || best == NoTime) return std::nullopt;
    // A best time of 0 counts as no loss, so such a leg is coloured like one that equals the best.
    const double percent = PackedToMinSec(best) != 0 ? AnalysisPercentLoss(leg, best) : 0;
    return AnalysisLegPercentColour(percent);
}

namespace {

// 0x00BBGGRR as the pages write it: "RRGGBB".
QString htmlColour(int32_t colour)
{
    // Red is the lowest byte and goes first: 0x00336699 becomes "996633". Each part is padded to
    // two digits, since a page colour needs all six. The top byte is dropped.
    const auto bgr = uint32_t(colour);
    return QStringLiteral("%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

// Must run before any page with statistics is built, and again after the configured colours
// change, because the texts are a copy. The order of the list is the index that colourCell takes.
void MakeAnalysisHtmlColors()
{
    const TTrknConfig &c = TrknConfig;
    const int32_t colours[5] = {c.ColorBestSplittime, c.ColorGoodSplittime, c.ColorSmallMistake,
        c.ColorMistake, c.ColorBigMistake};
    for (size_t i = 0; i < 5; ++i)
        AnalysisHtmlColors[i] = htmlColour(colours[i]);
}

// Appends the template's lines to the page with "%s" replaced in each. An empty replacement
// removes the marker.
bool CopyTemplateLines(const QString &templateFile, const QString &replacement, QStringList &page)
{
    QFile file(templateFile);
    // The page is untouched when the file cannot be opened, so a caller can go on with its own
    // fallback lines.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Lines end at CR LF, LF or a CR alone, whichever the editor saved.
    for (QString line : SplitTextLines(FromAnsi(file.readAll())))
        page.append(line.replace(QStringLiteral("%s"), replacement));
    return true;
}

namespace {

// A file of the export failed: the user is told which, and the export ends.
struct TExportFailure
{
    QString fileName;
    QString reason;
};

void writeLines(const QString &fileName, const QStringList &lines)
{
    // Gives a write error the one type that the export functions catch around their whole loop, so
    // a failure on any class ends the export.
    try {
        WriteWholeFile(fileName, AnsiLines(lines));
    } catch (const EInOutError &e) {
        throw TExportFailure {e.FileName, e.Reason};
    }
}

void reportFailure(const TExportFailure &failure)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s"),
            {failure.fileName, failure.reason}),
        mtError, mbOK, 0);
}

// The class of the data set after its load: its time precision and its results.
struct TLoadedClass
{
    TClassRecord record;
    bool tenths = false;
};

// Makes the named class the current data set and returns what the globals do not hold. Whatever
// was loaded before is replaced, so the result belongs to the globals only until the next call.
TLoadedClass loadClass(const QString &className)
{
    // The runner list comes first, since the load takes its rows from the lines of that list.
    FillClassRunnerList(className, true);
    LoadAnalysisData(className);
    TLoadedClass loaded;
    InitClassBuffer(loaded.record);
    const int32_t id = FindClassId(className);
    // Loading reads the classes of the runners too and can leave another one in ClassBuf. The
    // class is therefore read again by its id and copied; an unknown class keeps the fresh record.
    if (id > 0 && ReadRecordById(rkClass, id)) loaded.record = ClassBuf;
    // Tenths are set per stage, so the stage is checked before it is used as an index.
    loaded.tenths = IsValidStage(CurrentStage) && loaded.record.Tenths[CurrentStage] != 0;
    return loaded;
}

// The club of runner r; an empty one when he has none.
TClubRecord clubOf(int r)
{
    TClubRecord club;
    const int32_t id = size_t(r) < AnalysisClubIds.size() ? AnalysisClubIds[size_t(r)] : 0;
    // Copied out of the shared buffer, which the next club read overwrites.
    if (id > 0 && ReadRecordById(rkClub, id)) club = ClubBuf;
    return club;
}

QStringList classesOfStage()
{
    // StageClassNames wants a variable for the selected entry; an export takes all the classes and
    // ignores it.
    int selected = 0;
    return StageClassNames(QString(), selected);
}

// The class name as a file name of the folder: nothing that could leave it or hide the file.
QString csvStem(const QString &className)
{
    QString stem = className;
    for (QChar &c : stem) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    // Runs after the separators are replaced: "../A" is first ".._A" and then "_._A". An empty
    // name still gets a stem, so the file is never just ".csv".
    if (stem.startsWith(QLatin1Char('.'))) stem[0] = QLatin1Char('_');
    return stem.isEmpty() ? QStringLiteral("_") : stem;
}

QString fileIn(const QString &folder, const QString &name)
{
    // QDir leaves an absolute name as it is, so the name passed must be relative to land in the
    // folder.
    return QDir(folder).filePath(name);
}

// A file under the program folder, each part found without regard to letter case.
QString programFile(const QStringList &parts)
{
    // Each level is resolved before the next is added, because the lookup of a file needs the real
    // spelling of its folder.
    QString path = ProgramFolder;
    for (const QString &part : parts)
        path = ResolveNoCase(path + QLatin1Char('/') + part);
    return path;
}

bool programFileExists(const QStringList &parts)
{
    return QFileInfo(programFile(parts)).isFile();
}

// How the pages of one export look.
struct TPageSettings
{
    TAnalysisView view;
    bool applet = false;
    bool statistics = false;
    bool flags = false;
    TFlagPictures flagPictures; // written with the pages
    bool photos = false;
    bool php = false;
    QString extension;
    QString headTemplate; // empty when there is none
    QString appletTemplate;
    QStringList classes;
    QStringList webNames; // of each class
};

// The event line at the top of a page. The insert goes in as HTML without escaping, so the caller
// must escape any name in it.
QString heading(const QString &insert)
{
    const TEventSettings &s = EventSettingsBuf;
    // Stage arrays count from 1, and stage 1 stands in when the current stage is not valid. The
    // list of places counts from 0, hence stage - 1, and a list that is too short gives an empty
    // place.
    const int stage = IsValidStage(CurrentStage) ? CurrentStage : 1;
    const TDateRec &date = s.StageDates[stage];
    return QStringLiteral("<H2>") + htmlEscape(s.EventName) + insert + QStringLiteral(" </H2>")
        + IntToStr2(date.Year) + QLatin1Char('-') + IntToStr2(date.Month) + QLatin1Char('-')
        + QString::number(date.Day) + QStringLiteral(", ") + htmlEscape(s.Organiser)
        + QStringLiteral(", ") + htmlEscape(SplitPipeList(s.StagePlaces).value(stage - 1));
}

QString charsetLine()
{
    // This declaration has to agree with the encoding in which writeLines stores the page, or
    // accented letters show wrong.
    return QStringLiteral(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">");
}

QStringList indexPage(const TPageSettings &p)
{
    QStringList page {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"), charsetLine(),
        QStringLiteral("</HEAD>"), QStringLiteral("<BODY bgcolor=\"#FFFFCC\">"), heading(QString()),
        QStringLiteral("<BR><BR><B>") + LangText("Kategorie", "Classes")
            + QStringLiteral(":</B><BR>")};
    // Class i and web name i belong together: the link uses the web name, the visible text the
    // class name. The link must match the file name that ExportAnalysisHtml writes.
    for (qsizetype i = 0; i < p.classes.size(); ++i) {
        page << QStringLiteral("<A href=") + UrlEncode(p.webNames[i] + p.extension)
                + QStringLiteral(" target=\"_blank\" >") + htmlEscape(p.classes[i])
                + QStringLiteral("</A><BR>");
    }
    page << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return page;
}

QString homeLink()
{
    QString home = GetHomePage(true);
    // Without a scheme the browser would look for the address as a file beside the page. The
    // returned tag is left open and the caller closes it.
    if (!home.contains(QStringLiteral("://"))) home = QStringLiteral("http://") + home;
    return QStringLiteral("<A href=\"") + htmlEscape(home) + QStringLiteral("\">");
}

// The class's web name as the player's hook takes it: inside a script's string, where the
// browser decodes no HTML entities ("D&amp;H" would name another file). Every character but
// ASCII letters, digits, ".", "_" and "-" goes as a \u escape, which keeps the HTML intact too.
QString scriptStringText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_' || u == u'-')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

void appletLines(const TPageSettings &p, const QString &className, QStringList &page)
{
    // Remembers where the template's lines begin, so that only they get the "%f" replacement and
    // the rest of the page stays as it was.
    const qsizetype first = page.size();
    if (!p.appletTemplate.isEmpty()
        && CopyTemplateLines(p.appletTemplate, scriptStringText(className), page)) {
        // "%f": the flag pictures the export wrote, by country code ({"CZE": "CZE.jpg"}), or
        // false without flags, so that the player asks for no other picture. The codes and
        // names are letters and digits; the class's name, escaped, holds no "%".
        QString written = QStringLiteral("false");
        if (p.flags) {
            QStringList codes = p.flagPictures.Files().keys();
            // Sorted so that the same flags give the same text in each page.
            codes.sort();
            QStringList pairs;
            for (const QString &code : std::as_const(codes))
                pairs << QLatin1Char('"') + code + QStringLiteral("\": \"")
                        + p.flagPictures.Files().value(code) + QLatin1Char('"');
            written = QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        for (qsizetype i = first; i < page.size(); ++i)
            page[i].replace(QStringLiteral("%f"), written);
        return;
    }
    // Reached when there is no template or it cannot be read. Here the name stands in an HTML
    // attribute, so it is escaped for HTML and not for a script.
    const QString webName = htmlEscape(className);
    page << QStringLiteral("<APPLET") << QStringLiteral("  CODEBASE = \".\"")
         << QStringLiteral("  ARCHIVE  = \"Kinovex.jar\"")
         << QStringLiteral("  CODE     = \"Pratoviel.Analyser.class\"")
         << QStringLiteral("  NAME     = \"Pratoviel\"") << QStringLiteral("  WIDTH    = 800")
         << QStringLiteral("  HEIGHT   = 600") << QStringLiteral("  HSPACE   = 0")
         << QStringLiteral("  VSPACE   = 0") << QStringLiteral("  ALIGN    = middle")
         << QStringLiteral(">")
         << QStringLiteral("<PARAM NAME = \"category\" VALUE = \"") + webName
            + QStringLiteral("\">")
         << QStringLiteral("</APPLET>");
}

// The index must be 0 to 4. The text is inserted as HTML, which lets the legend pass "&lt;"
// itself.
QString colourCell(int colour, const QString &text)
{
    return QStringLiteral("<TD BGCOLOR=\"#") + AnalysisHtmlColors[size_t(colour)]
        + QStringLiteral("\">") + text + QStringLiteral("</TD>");
}

// Adds a colour legend and the split table of the class now in the analysis globals. Each runner
// takes one table row per checked kind, and without a checked kind the table has only its header.
// The legend's limits are those of AnalysisLegPercentColour, so the two have to change together.
void statisticsBlock(
    const TPageSettings &p, const QString &className, const TLoadedClass &cls, QStringList &page)
{
    const TTrknConfig &c = TrknConfig;
    const QString loss = LangText("Ztráta", "Loss");
    const auto percent = [](int value) { return QString::number(value) + QLatin1Char('%'); };
    page << QStringLiteral("<H3>") + htmlEscape(className) + QStringLiteral("</H3>")
         << QStringLiteral("<TABLE>") << QStringLiteral("<TR>")
         << colourCell(0, LangText("Nejlepší mezičas", "Best split-time"))
         << colourCell(1, loss + QStringLiteral(" &lt; ") + percent(c.ValueGoodSplittime))
         << QStringLiteral("<TD>") + loss + QStringLiteral(" &lt; ") + percent(c.ValueSmallMistake)
            + QStringLiteral("</TD>")
         << colourCell(2, loss + QStringLiteral(" &lt; ") + percent(c.ValueMistake))
         << colourCell(3, loss + QStringLiteral(" &lt; ") + percent(c.ValueBigMistake))
         << colourCell(4, loss + QStringLiteral(" &gt; ") + percent(c.ValueBigMistake))
         << QStringLiteral("</TR>") << QStringLiteral("</TABLE>") << QStringLiteral("<BR>");
    // The finish is not counted here; it gets its own header cell and the last turn of the cell
    // loop. For 10 controls the width is 10 * 60 + 450 = 1050, or 1110 with photos.
    const int controls = AnalysisControlCount;
    page << QStringLiteral("<TABLE WIDTH=")
            + QString::number(controls * 60 + 450 + (p.photos ? 60 : 0)) + QLatin1Char('>');
    page << QStringLiteral("<TR BGCOLOR=\"#C0C0C0\">") << QStringLiteral("<TD WIDTH=\"30\"></TD> ");
    if (p.photos) page << QStringLiteral("<TD WIDTH=\"50\"></TD>");
    QString header = QStringLiteral("<TD WIDTH=\"300\">") + LangText("Jméno", "Name")
        + QStringLiteral("</TD><TD WIDTH=60>") + LangText("Výsledek", "Result")
        + QStringLiteral("</TD>");
    for (int k = 1; k <= controls; ++k)
        header
            += QStringLiteral("<TD WIDTH=\"60\">") + QString::number(k) + QStringLiteral("</TD>");
    header += QStringLiteral("<TD WIDTH=60>") + LangText("Cíl", "Finish")
        + QStringLiteral("</TD></TR>");
    page << header;

    const QList<TAnalysisKind> kinds = p.view.Checked();
    // The place and photo cells span all the rows of a runner. The span must equal the number of
    // rows written, or the cells below would shift sideways.
    const QString span = QString::number(kinds.size());
    for (int r = 1; r <= AnalysisRunnerCount; ++r) {
        // Shading follows the runner and not the table row, so all the rows of one runner look
        // alike.
        const bool odd = r % 2 == 1;
        const TClubRecord club = clubOf(r);
        const QString name = AnalysisNames[size_t(r)];
        for (qsizetype j = 0; j < kinds.size(); ++j) {
            page << QStringLiteral("<TR")
                    + (odd ? QStringLiteral(" BGCOLOR=\"#FFFF99\"") : QString())
                    + QStringLiteral(" HEIGHT=20 >");
            // The first row carries place, photo, name and result, the second club and flag. Later
            // rows fill these two columns with empty cells, since the spanning cells already cover
            // the ones before. With a single kind there is no row for the club.
            if (j == 0) {
                page << QStringLiteral("<TD ROWSPAN=") + span + QLatin1Char('>')
                        + RealToStrNZ(AnalysisPlaces[size_t(r)]) + QStringLiteral("</TD>");
                if (p.photos) {
                    // A runner without a photo gets an empty cell, not an image of ".jpg" that
                    // the browser shows broken.
                    const QString found = FindCompetitorPicture(name);
                    QString image;
                    if (!found.isEmpty())
                        image = QStringLiteral("<IMG src=\"")
                            + UrlEncode(
                                QFileInfo(found).completeBaseName() + QStringLiteral(".jpg"))
                            + QStringLiteral("\" WIDTH=50>");
                    page << QStringLiteral("<TD WIDTH=\"50\" ROWSPAN=") + span
                            + QStringLiteral("> ") + image + QStringLiteral(" </TD>");
                }
                page << QStringLiteral("<TD>") + htmlEscape(name) + QStringLiteral("</TD>")
                     << QStringLiteral("<TD>")
                        + htmlEscape(ResultStatusText(
                            AnalysisRuns[size_t(r)], cls.record, CurrentStage, false))
                        + QStringLiteral("</TD>");
            } else if (j == 1) {
                page << QStringLiteral("<TD>") + htmlEscape(club.Name) + QStringLiteral("</TD>");
                // A club whose country has no flag picture gets an empty cell, as a runner
                // without a photo.
                const QString flag = p.flags ? p.flagPictures.FileName(club.Country) : QString();
                page << QStringLiteral("<TD>")
                        + (flag.isEmpty() ? QString()
                                          : QStringLiteral("<IMG src=\"") + UrlEncode(flag)
                                    + QStringLiteral("\" height=16 width=24>"))
                        + QStringLiteral("</TD>");
            } else {
                page << QStringLiteral("<TD></TD><TD></TD>");
            }
            QString cells;
            // Runs one past the controls to include the finish. The colour always judges the leg,
            // also in a row that shows accumulated times.
            for (int k = 1; k <= controls + 1; ++k) {
                // One colour a cell: the leg's own, else the runner's row colour.
                const std::optional<int32_t> colour = AnalysisLegColour(r, k);
                QString attributes;
                if (colour) {
                    attributes
                        = QStringLiteral(" BGCOLOR=\"#") + htmlColour(*colour) + QLatin1Char('"');
                } else if (odd) {
                    attributes = QStringLiteral(" BGCOLOR=\"#FFFF99\"");
                }
                cells += QStringLiteral("<TD") + attributes + QLatin1Char('>')
                    + AnalysisCellText(p.view, kinds[j], r, k, cls.tenths, atWeb)
                    + QStringLiteral("</TD>");
            }
            page << cells << QStringLiteral("</TR>");
        }
    }
    page << QStringLiteral("</TABLE>");
}

// Builds the page of class number index. With statistics wanted, that class must be the one loaded
// last, since the table is read from the analysis globals while cls supplies only its record and
// precision.
QStringList classPage(const TPageSettings &p, qsizetype index, const TLoadedClass &cls)
{
    const QString className = p.classes[index];
    const QString webName = htmlEscape(p.webNames[index]);
    QStringList page {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"), charsetLine()};
    // Copied at this point because the lines belong between the HEAD tags. The body calls
    // clearWait() only if the template went in; "%s" in it is replaced by nothing.
    const bool head
        = !p.headTemplate.isEmpty() && CopyTemplateLines(p.headTemplate, QString(), page);
    page << QStringLiteral("</HEAD>")
         << QStringLiteral("<BODY bgcolor=\"#FFFFCC\"")
            + (head ? QStringLiteral(" onLoad=\"clearWait()\" ") : QString()) + QLatin1Char('>')
         << heading(QStringLiteral(", ") + webName) << QStringLiteral("<BR>")
         << QStringLiteral("<I ID=Nadpis>")
            + LangText("vyčkejte prosím načtení Java apletu", "please wait for loading Java applet")
            + QStringLiteral(" ...</I>")
         << QStringLiteral("<BR>")
         << LangText("Ostatní kategorie", "Other classes") + QStringLiteral(": ");
    for (qsizetype i = 0; i < p.classes.size(); ++i) {
        // The page does not link to itself.
        if (i == index) continue;
        page << QStringLiteral("<A href=") + UrlEncode(p.webNames[i] + p.extension)
                + QLatin1Char('>') + htmlEscape(p.classes[i]) + QStringLiteral("</A> ");
    }
    page << QStringLiteral("<BR>") << QStringLiteral("<BR>");
    // Gets the unescaped web name, because appletLines escapes it differently for a script and for
    // an attribute.
    if (p.applet) appletLines(p, p.webNames[index], page);
    page << QStringLiteral("<BR>");
    const QString link = homeLink();
    page << link + LangText("Vytvořeno pomocí", "Generated by") + QStringLiteral(" Trelkin ")
            + QString::number(Product::ProgramVersion / 100) + QStringLiteral("</A>")
         << link + QStringLiteral("<img SRC=\"KinovexLogo.jpg\" height=56 width=137></A>")
         << QStringLiteral("<A href=") + UrlEncode(KinovexGuideFile()) + QStringLiteral("> ")
            + LangText("Návod k použití", "User's guide") + QStringLiteral("</A>")
         << QStringLiteral("<BR><BR>");
    if (p.statistics) statisticsBlock(p, className, cls, page);
    if (p.php) page << QStringLiteral("<p><?php require \"statistika.php\" ?>");
    page << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return page;
}

// Two classes whose pages would be one file: the user is told which, and nothing is written.
bool webNamesDistinct(const TPageSettings &p)
{
    QHash<QString, QString> owner;
    // The index page is always index.htm, so a class may not claim that name while pages end in
    // .htm. With .php pages the two files differ and nothing is reserved.
    if (p.extension == QLatin1String(".htm"))
        owner.insert(QStringLiteral("index"), QStringLiteral("index.htm"));
    for (qsizetype i = 0; i < p.classes.size(); ++i) {
        // Compared in lower case, since on a file system that ignores case "D21.htm" and "d21.htm"
        // are one file and the second class would overwrite the first.
        const QString key = p.webNames[i].toLower();
        const auto taken = owner.constFind(key);
        if (taken != owner.cend()) {
            MyMessageDlg(QString(),
                FormatS(LangText("Kategorie %s a %s mají stejnou webovou stránku %s",
                            "Classes %s and %s have the same web page %s"),
                    {*taken, p.classes[i], p.webNames[i] + p.extension}),
                mtError, mbOK, 0);
            return false;
        }
        owner.insert(key, p.classes[i]);
    }
    return true;
}

// The pages are PHP ones when the marker asks for them and the statistics template is there.
bool phpPages(bool tellMissing)
{
    // Without the marker the answer is no, and the user hears nothing. A message appears only if
    // the marker is there, the template is not, and the caller asked to be told.
    if (!programFileExists({QStringLiteral("AnimPHP.sts")})) return false;
    if (programFileExists({QStringLiteral("Templates"), QStringLiteral("statistika.php")}))
        return true;
    if (tellMissing) {
        MyMessageDlg(QString(),
            LangText("Soubor templates/statistika.php nebyl nalezen",
                "File templates/statistika.php not found"),
            mtInformation, mbOK, 0);
    }
    return false;
}

// Needs p.php set beforehand, as the extension follows from it, and an empty webNames list, as
// names are appended to stay in step with the classes.
void nameClassPages(TPageSettings &p)
{
    p.extension = p.php ? QStringLiteral(".php") : QStringLiteral(".htm");
    p.classes = classesOfStage();
    for (const QString &className : std::as_const(p.classes))
        p.webNames << CleanWebFileName(className);
}

} // namespace

// Repeats the naming steps of ExportAnalysisHtml without writing, so a caller can ask before it
// starts. A clash is still shown to the user, but a missing PHP template is not.
bool AnalysisWebNamesDistinct()
{
    TPageSettings p;
    p.php = phpPages(false);
    nameClassPages(p);
    return webNamesDistinct(p);
}

bool AnalysisPagesArePhp()
{
    return phpPages(false);
}

namespace {

// A text of the CSV lines: a ";" in a name would move every value after it one column on, so
// it is written as ",".
QString csvText(QString text)
{
    return text.replace(QLatin1Char(';'), QLatin1Char(','));
}

} // namespace

// Writes one CSV file per class and one line per runner: place, name, finish time, club short
// name, club name and country, then the kinds of each position in turn. With 2 controls there are
// 3 positions; two kinds, one of them a time shown with places, take 3 columns each time, so 9
// columns follow the first 6.
bool ExportAnalysisCsv(const QString &folder, const TAnalysisView &view)
{
    const QList<TAnalysisKind> kinds = view.Checked();
    // Lives through the whole export, so that each class's file name is taken with the earlier
    // ones known.
    TTakenNames names;
    try {
        for (const QString &className : classesOfStage()) {
            const TLoadedClass cls = loadClass(className);
            QStringList lines;
            for (int r = 1; r <= AnalysisRunnerCount; ++r) {
                const TClubRecord club = clubOf(r);
                // Texts typed by users pass through csvText, while the cells bring their own
                // separators and must not.
                QString line = RealToStrNZ(AnalysisPlaces[size_t(r)]) + QLatin1Char(';')
                    + csvText(AnalysisNames[size_t(r)]) + QLatin1Char(';')
                    + PackedTimeToStrTenths(
                        cellTime(AnalysisAccTimes, r, AnalysisControlCount + 1), cls.tenths)
                    + QLatin1Char(';') + csvText(club.ShortName) + QLatin1Char(';')
                    + csvText(club.Name) + QLatin1Char(';') + csvText(club.Country)
                    + QLatin1Char(';');
                for (int k = 1; k <= AnalysisControlCount + 1; ++k) {
                    for (const TAnalysisKind kind : kinds)
                        line += AnalysisCellText(view, kind, r, k, cls.tenths, atCsv);
                }
                lines << line;
            }
            const QString name = names.Take(csvStem(className));
            writeLines(fileIn(folder, name + QStringLiteral(".csv")), lines);
        }
    } catch (const TExportFailure &failure) {
        reportFailure(failure);
        return false;
    }
    return true;
}

// Writes the flag pictures, the index and one page per class. All settings are gathered and the
// names checked before the first file is written, so a name clash leaves the folder as it was.
bool ExportAnalysisHtml(const QString &folder, const TAnalysisView &view, bool withApplet,
    bool withStatistics, bool withFlags, bool withPhotos)
{
    // The legend reads these colours, so they are refreshed from the configuration for each
    // export.
    MakeAnalysisHtmlColors();
    TPageSettings p;
    p.view = view;
    p.applet = withApplet;
    p.statistics = withStatistics;
    p.flags = withFlags;
    p.photos = withPhotos;
    const QString templates = QStringLiteral("Templates");
    p.php = phpPages(true);
    // Has to follow the PHP decision above, which determines the extension.
    nameClassPages(p);
    if (programFileExists({templates, QStringLiteral("AnimHead.js")}))
        p.headTemplate = programFile({templates, QStringLiteral("AnimHead.js")});
    if (programFileExists({templates, QStringLiteral("AnimApplet.js")}))
        p.appletTemplate = programFile({templates, QStringLiteral("AnimApplet.js")});
    // The last check before anything is written; the user has already been told of the clash when
    // this returns.
    if (!webNamesDistinct(p)) return false;

    try {
        // The pages link the flag pictures written here, and no other.
        if (p.flags) {
            // Done before any page is built, because the pages take the names of the flag files
            // from this result. A failure here is rethrown in the form that the outer handler
            // reports.
            try {
                p.flagPictures = ExportClubFlagsJpeg(folder);
            } catch (const EInOutError &e) {
                throw TExportFailure {e.FileName, e.Reason};
            }
        }
        writeLines(fileIn(folder, QStringLiteral("index.htm")), indexPage(p));
        for (qsizetype i = 0; i < p.classes.size(); ++i) {
            // Loading and building stay together in each turn, because the next load replaces the
            // data that the page is made from.
            const TLoadedClass cls = loadClass(p.classes[i]);
            writeLines(fileIn(folder, p.webNames[i] + p.extension), classPage(p, i, cls));
        }
    } catch (const TExportFailure &failure) {
        reportFailure(failure);
        return false;
    }
    return true;
}

// A fixed choice of kinds for the HTML export: both times with their places, and the leg losses on
// request. Since two kinds are always on, every runner has at least two rows and the club and flag
// are shown.
bool ExportAnalysisStatistics(const QString &folder, bool withApplet, bool withStatistics,
    bool hours, bool legMinutes, bool legPercent, bool withFlags, bool withPhotos)
{
    TAnalysisView view;
    view.Kinds[akAccTime] = true;
    view.Kinds[akLegTime] = true;
    view.Kinds[akLegMinutes] = legMinutes;
    view.Kinds[akLegPercent] = legPercent;
    view.Places = true;
    view.Hours = hours;
    return ExportAnalysisHtml(folder, view, withApplet, withStatistics, withFlags, withPhotos);
}

bool AnalysisMarkerExists(const QString &name)
{
    // Only a file counts, so a folder of that name is no marker. Letter case in the name does not
    // matter.
    return QFileInfo(ResolveNoCase(SettingsFolder + QLatin1Char('/') + name)).isFile();
}
