/*
 * Writes the current stage's results as HTML pages: a finish page for each class, a page for each
 * radio control on its course, and an index that links to them. WriteHtmlResults runs one
 * HtmlWriter, which builds the index first, and that step also settles the list of pages and their
 * file names. The runs are then grouped by class and the pages written one after another. The
 * names stay in pageNames after the writer is gone, so HtmlPageFileName can be asked until the
 * next export clears them. Write errors travel as EInOutError up to WriteHtmlResults, which shows
 * them to the user.
 */
#include "reports/HtmlResults.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/WorkCourse.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "reports/ClubFlags.h"
#include "reports/ListBuilder.h"
#include "reports/ListRecords.h"
#include "reports/PlaceCalc.h"
#include "reports/WebNames.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

namespace {

// While this is empty, the pages show the system time.
THtmlClock htmlClock;
QHash<QString, QString> pageNames; // "class\n" + n -> file name without ".htm"

QString pageKey(const QString &className, int n)
{
    // The line break keeps name and number apart: without it class "H2" with control 1 and class
    // "H" with control 21 would share the key "H21".
    return className + QLatin1Char('\n') + QString::number(n);
}

// The class name as the start of a file name: what could leave the folder, hide the file or
// trouble a web server becomes "_".
QString safeStem(const QString &name)
{
    QString out;
    // Diacritics go first, so an accented letter keeps its base letter instead of turning into
    // "_". Different classes can end in one stem, as "M/21" and "M.21" both give "M_21", so
    // writeIndex passes the stem through names.Take before using it.
    for (const QChar c : RemoveDiacritics(name.trimmed())) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u' ';
        out += keep ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString linkOf(const QString &stem)
{
    // Blanks are converted in the link only; fileOf uses the stem as it stands for the file on
    // disk.
    return SpacesToUrl(stem) + QStringLiteral(".htm");
}

// One page, written whole; an error names the file.
class HtmlPage
{
public:
    explicit HtmlPage(QString fileName) : fileName(std::move(fileName)) { }
    // The bytes ToAnsi yields have to agree with the windows-1250 charset that begin declares, so
    // the two must be changed together.
    void line(const QString &text) { bytes += ToAnsi(text) + "\r\n"; }
    void begin()
    {
        line(QStringLiteral("<HTML>"));
        line(QStringLiteral("<HEAD>"));
        line(QStringLiteral(
            "<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"));
        line(QStringLiteral("<META name=\"GENERATOR\" content=\"%1 %2\">")
                 .arg(Product::Title, Product::VersionText));
        line(QStringLiteral("</HEAD>"));
        line(QStringLiteral("<BODY>"));
    }
    void end()
    {
        line(QStringLiteral("</BODY>"));
        line(QStringLiteral("</HTML>"));
        // The file is touched only here. An exception while the page is being built therefore
        // leaves an existing file as it was.
        WriteWholeFile(fileName, bytes);
    }

private:
    QString fileName;
    QByteArray bytes;
};

// A page to be written: n is 0 for the finish, otherwise the position of the control on the
// class's course.
struct NotedPage
{
    QString className;
    int n = 0;
};

// Reads a result text as the place rule does: the whole part before ".", plus the first digit
// after it in thousandths; anything that is not a number reads as 0.
double placeValue(const QString &text)
{
    // "12.57" gives 12.005, as only the first digit after the dot counts. A status word gives 0,
    // which writePage takes as no place.
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int whole = (dot < 0 ? t : t.left(dot)).toInt(&ok);
    if (!ok) return 0;
    double value = whole;
    if (dot >= 0 && dot + 1 < t.size() && t.at(dot + 1).isDigit())
        value += t.at(dot + 1).digitValue() / 1000.0;
    return value;
}

// Holds the state of one export. write fills the flags, the page list, the names, the persons and
// the grouped runs, and writePage relies on all of them, so the order of the steps in write
// matters.
class HtmlWriter
{
public:
    HtmlWriter(QString folder, bool table, bool flags)
        : folder(std::move(folder)), table(table), flags(flags)
    {
    }
    void write(int gaugeNumber);

private:
    QString fileOf(const QString &stem) const { return folder + QLatin1Char('/') + stem + ".htm"; }
    void writeIndex();
    void writePage(const NotedPage &page);

    QString folder;
    bool table;
    bool flags;
    TFlagPictures flagPictures;
    TTakenNames names;
    // In the order of writing, which differs from the order of the links in the index.
    QList<NotedPage> pages;
    // Keyed by class id and filled in a single walk, so the stage is not walked again for every
    // page.
    QHash<int, QList<TRunRecord>> runsOfClass;
    TListRecords records;
};

void HtmlWriter::writeIndex()
{
    const int stage = CurrentStage;
    HtmlPage index(folder + QStringLiteral("/index.htm"));
    index.begin();
    index.line(QStringLiteral("<H2>") + htmlEscape(EventSettingsBuf.EventName.left(40))
        + QStringLiteral("</H2>"));
    index.line(QStringLiteral("<BR>"));
    const QString control = LangText("kontrola", "control");
    const QString finish = LangText("Cíl", "Finish");
    for (const QString &cls : GetClassOrClubList(1, 0, 0)) {
        const QString base = safeStem(cls);
        QList<NotedPage> classPages;
        // A class whose course cannot be loaded still gets its finish page.
        if (LoadWorkCourseByName(false, false, cls, 0, 0, 0, 0, 0)) {
            for (int i = 1; i <= WorkCourse.ControlCount && i < SequencePositions; ++i) {
                // SeekControl must come first, since it brings the control into ControlBuf, where
                // Radio is then read. Controls not found in the stage or with Radio 0 get no page.
                if (!SeekControl(stage, WorkCourse.Codes[size_t(i)]) || ControlBuf.Radio == 0)
                    continue;
                // The third control of class "H21" asks for the stem "H21-3".
                const QString stem = names.Take(base + QLatin1Char('-') + QString::number(i));
                pageNames.insert(pageKey(cls, i), stem);
                index.line(QStringLiteral("<A href=") + linkOf(stem) + QLatin1Char('>')
                    + htmlEscape(cls) + QLatin1Char(' ') + QString::number(i) + QLatin1Char('.')
                    + control + QStringLiteral("</A> <BR>"));
                classPages.append({cls, i});
            }
        }
        const QString stem = names.Take(base);
        pageNames.insert(pageKey(cls, 0), stem);
        index.line(QStringLiteral("<A href=") + linkOf(stem) + QLatin1Char('>') + htmlEscape(cls)
            + QLatin1Char(' ') + finish + QStringLiteral("</A> <BR>"));
        // The finish page is queued ahead of the class's control pages, although its link stands
        // below theirs.
        pages.append({cls, 0});
        pages.append(classPages);
    }
    index.end();
}

void HtmlWriter::writePage(const NotedPage &page)
{
    const int stage = CurrentStage;
    TClassRecord cls;
    // The defaults stay in use when the class is not found by its name.
    InitClassBuffer(cls);
    const int32_t classId = FindClassId(page.className);
    if (classId > 0 && ReadRecordById(rkClass, classId)) cls = ClassBuf;

    // Times first in their order, then statuses: a status's text may sort before any time.
    QStringList timed;
    // Each entry is a key of exactly ten characters, longer ones being cut, followed by the run
    // id. The table loop below depends on this when it splits an entry with left(10) and mid(10).
    QStringList statuses;
    for (const TRunRecord &run : runsOfClass.value(classId)) {
        const QString id = QString::number(run.Header.Id).rightJustified(5);
        // On a control page, a run with no split there, or with a split time not below NoTime, is
        // left out altogether and does not appear as a status.
        if (page.n > 0) {
            if (FindSplit(stage, run.Header.Id, page.n)
                && SplitBuf.AbsTime.Minutes < NoTime.Minutes)
                timed.append(
                    ResultTimeSentinel(SplitBuf.AbsTime).rightJustified(10, QLatin1Char(' '), true)
                    + id);
        } else if (run.RunTime.Minutes < NoTime.Minutes) {
            RunBuf = run;
            // In the order of the class's result key, so points, penalties and mistakes rank
            // as in every list.
            if (run.RunTime.Minutes < rsWrongPunch)
                timed.append(ResultStatusNumber(run, cls, stage, false)
                                 .rightJustified(10, QLatin1Char(' '), true)
                    + id);
            else
                statuses.append(
                    ResultTimeShortText(run.RunTime).leftJustified(10, QLatin1Char(' '), true)
                    + id);
        }
    }
    SortListLines(timed);
    SortListLines(statuses);
    const QStringList entries = timed + statuses;

    // The name comes from the map that writeIndex filled, so the file matches the link in the
    // index.
    HtmlPage out(fileOf(pageNames.value(pageKey(page.className, page.n))));
    out.begin();
    out.line(QStringLiteral("<H2>") + htmlEscape(page.className) + QStringLiteral("</H2>"));
    if (page.n > 0)
        out.line(QStringLiteral("<H3>") + QString::number(page.n) + QLatin1Char('.')
            + LangText("kontrola", "control") + QStringLiteral("</H3>"));
    else
        out.line(QStringLiteral("<H3>") + LangText("Cíl", "Finish") + QStringLiteral("</H3>"));
    out.line(QStringLiteral("<BR>"));
    out.line(table ? QStringLiteral("<TABLE width=100%>") : QStringLiteral("<PRE>"));
    TPlaceRanker ranker;
    int row = 0;
    // Leads from the id at the end of an entry back to its run.
    QHash<int, TRunRecord> runById;
    for (const TRunRecord &run : runsOfClass.value(classId))
        runById.insert(run.Header.Id, run);
    for (const QString &entry : entries) {
        ++row;
        const TRunRecord run = runById.value(entry.mid(10).trimmed().toInt());
        const QString key = entry.left(10);
        // False for every row of a control page and for the statuses on the finish page. Those
        // rows show their sort key as text, with ":" turned into ".".
        const bool finishResult = page.n == 0 && run.RunTime.Minutes < rsWrongPunch;
        if (finishResult) RunBuf = run;
        // Never cut: a score of a thousand points or more with its time is wider than 10.
        const QString text = finishResult
            ? ResultStatusText(run, cls, stage, false).rightJustified(10)
            : QString(key).replace(QLatin1Char(':'), QLatin1Char('.'));
        // The places of every list: a status or a run not competing has none and is not counted.
        const double value = placeValue(text);
        // Finish results are ranked by the key they were sorted by. Other rows go by the shown
        // text: a split of "12:30" is shown as "12.30" and reads as 12.003, so it takes a place
        // unless the run has NoOrder set, while a status word reads as 0 and takes none.
        const int32_t place = finishResult
            ? ranker.Next(key, RunTakesPlace(run, false))
            : ranker.Next(text, value != 0 && value < double(rsWrongPunch) && !run.NoOrder);
        const QString placeShown = PlaceNumberText(place).rightJustified(3);

        const TPersonRecord *person = records.Person(run.Id_Comp);
        // A missing person or club only leaves blank cells; the row is still printed with its
        // result.
        const TClubRecord *club = person ? records.Club(person->Id_Club) : nullptr;
        // A table row of cells, or in the preformatted page the same columns a blank apart.
        QStringList cells;
        cells << placeShown + QLatin1Char(' ');
        if (flags) {
            // Without a picture the cell stays but is empty, so the number of columns is the same
            // in all rows.
            const QString flag = club ? flagPictures.FileName(club->Country) : QString();
            cells << (flag.isEmpty() ? QString()
                                     : QStringLiteral("<IMG src=\"") + flag
                        + QStringLiteral("\" height=16 width=24>"));
        }
        // Padding comes before escaping, because an escaped "&" takes five characters in the
        // source but one on the page, and the preformatted columns would shift.
        cells << htmlEscape(PadRight(person ? person->Name.trimmed() : QString(), 25));
        cells << htmlEscape(
            PadRight(club ? UpperCaseAscii(club->ShortName.trimmed()) : QString(), 3));
        cells << htmlEscape(text);
        if (table) {
            // Rows count from 1, so the first and every second row after it are shaded.
            const QString tr = row % 2 == 1 ? QStringLiteral("<TR BGCOLOR=\"#e1ffe1\">")
                                            : QStringLiteral("<TR>");
            out.line(tr + QStringLiteral("<TD>") + cells.join(QStringLiteral("</TD><TD>"))
                + QStringLiteral("</TD></TR>"));
        } else {
            out.line(cells.join(QLatin1Char(' ')));
        }
    }
    if (table) {
        out.line(QStringLiteral("</TABLE>"));
        out.line(QStringLiteral("<BR>"));
    } else {
        out.line(QStringLiteral("<BR>"));
        out.line(QStringLiteral("</PRE>"));
    }
    const QDateTime now = htmlClock ? htmlClock() : QDateTime::currentDateTime();
    out.line(DateTimeToStr(now));
    QString home = GetHomePage(true);
    // Without a scheme the browser would take the address as a path relative to this page.
    if (!home.contains(QStringLiteral("://"))) home = QStringLiteral("http://") + home;
    out.line(QStringLiteral("<A href=\"") + htmlEscape(home) + QStringLiteral("\">")
        + Product::Title + QLatin1Char(' ') + Product::VersionText + QStringLiteral("</A> <BR>"));
    out.end();
}

void HtmlWriter::write(int gaugeNumber)
{
    // mkpath also creates missing parent folders and succeeds if the folder is already there. It
    // has to come before the flag pictures, which are exported into the same folder.
    if (!QDir().mkpath(folder))
        throw EInOutError(folder, QStringLiteral("the folder cannot be created"));
    if (flags) flagPictures = ExportClubFlagsJpeg(folder);
    // Taken before any class name, so that a class called "index" does not claim the file of the
    // index page.
    names.Take(QStringLiteral("index"));
    writeIndex();

    const int stage = CurrentStage;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list") + QLatin1Char(' ')
            + QString::number(gaugeNumber),
        RecordCount(rkPerson));
    int visited = 0;
    records.LoadPersons(visited);
    WalkStageRuns(stage, [&] {
        // The run is copied out because RunBuf is reused for the next run of the walk.
        runsOfClass[RunBuf.Id_Categ].append(RunBuf);
        return false;
    });
    int done = 0;
    for (const NotedPage &page : std::as_const(pages)) {
        writePage(page);
        GaugeStep(++done);
    }
}

} // namespace

bool WriteHtmlResults(
    int mode, int gaugeNumber, const QString &folder, bool tableFormat, bool flags)
{
    Q_UNUSED(mode);
    TBusyCursor busy;
    // Cleared before anything can fail, so names from an earlier export are gone even if this one
    // stops with an error.
    pageNames.clear();
    HtmlWriter writer(folder, tableFormat, flags);
    try {
        writer.write(gaugeNumber);
    } catch (const EInOutError &e) {
        // The gauge is stopped before the message appears; the normal way out stops it below.
        // Other exception types are not caught here and pass on to the caller.
        GaugeStop();
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s"),
                {e.FileName, e.Reason}),
            mtError, mbOK, 0);
        return false;
    }
    GaugeStop();
    return true;
}

QString HtmlPageFileName(const QString &className, int n)
{
    // Gives an empty string for a class or control that has no page in the last export. The name
    // is the one on disk, with blanks not converted for a link.
    const auto it = pageNames.constFind(pageKey(className, n));
    return it == pageNames.constEnd() ? QString() : *it + QStringLiteral(".htm");
}

void SetHtmlResultsClock(THtmlClock clock)
{
    // The clock applies to pages written from now on; passing an empty one brings back the system
    // time.
    htmlClock = std::move(clock);
}
