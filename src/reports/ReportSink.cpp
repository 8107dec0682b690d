/*
 * Collects a text report line by line and delivers it to a text file or a report window, or just
 * builds it. OpenReportSink empties the caller's list and count, WriteReportLine routes each line
 * to the open file or else to that list, and CloseReportSink ends the file or hands the list to
 * the window. The open file, its failure flag, the export flag and the installed window are shared
 * state, so one report must be closed before the next is opened. Write errors are noted while
 * lines go out and told to the user at the close.
 */
#include "reports/ReportSink.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/FormatS.h"
#include "platform/CodePage.h"
#include "platform/WholeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

int32_t ReportLineWidth = 0;

namespace {

TReportWindowUi *reportWindow = nullptr;
QString reportFileName = QStringLiteral("report.txt");

// The one report text file; a failed write is remembered until the file is closed.
std::unique_ptr<WholeFile> reportFile;
bool reportFileFailed = false;
// The report being built is a file export.
bool fileExportOpen = false;

void tellFileError(const QString &message, const QString &fileName)
{
    MyMessageDlg(QString(), FormatS(message, {fileName}), mtError, mbOK, 0);
}

} // namespace

void SetReportWindowUi(TReportWindowUi *ui)
{
    reportWindow = ui;
}

bool ReportWindowAvailable()
{
    return reportWindow != nullptr;
}

QString ReportFileName()
{
    if (QDir::isAbsolutePath(reportFileName)) return reportFileName;
    // A report never lands in whatever folder the process happens to run in.
    return GetExportFolder() + QLatin1Char('/') + QFileInfo(reportFileName).fileName();
}

void SetReportFileName(const QString &fileName)
{
    reportFileName = fileName;
}

bool OpenReportFile(const QString &fileName)
{
    // A file still open is finished first; how that close turns out does not stop the new file
    // from being opened.
    CloseReportFile();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    auto file = std::make_unique<WholeFile>(fileName);
    if (!file->open()) {
        WriteLog(QStringLiteral("Report file %1: %2").arg(fileName, file->errorString()), 1);
        tellFileError(LangText("Soubor %s nelze vytvořit", "File %s cannot be created"), fileName);
        return false;
    }
    // Ownership passes to the shared pointer only after open() has succeeded, so after a failure
    // ReportTextFileOpen answers false and lines go to the caller's list.
    reportFile = std::move(file);
    reportFileFailed = false;
    return true;
}

bool CloseReportFile()
{
    // With no file open there is nothing to lose, so a second close in a row answers true.
    if (!reportFile) return true;
    if (reportFileFailed) reportFile->discard();
    // After a failed write the && skips finish(), so a discarded file is not finished as well.
    const bool written = !reportFileFailed && reportFile->finish();
    // Name and error text are copied before reset() destroys the object, because the messages
    // below still need them.
    const QString name = reportFile->fileName();
    const QString reason = reportFile->errorString();
    reportFile.reset();
    reportFileFailed = false;
    if (!written) {
        WriteLog(QStringLiteral("Report file %1 not written whole: %2").arg(name, reason), 1);
        tellFileError(
            LangText("Soubor %s se nepodařilo zapsat celý", "File %s could not be written whole"),
            name);
    }
    return written;
}

bool ReportTextFileOpen()
{
    return reportFile != nullptr;
}

bool OpenReportSink(TReportMode mode, int32_t &count, TReportLines &lines, bool fileExport)
{
    count = 0;
    lines.clear();
    fileExportOpen = fileExport;
    if (mode == rmTextFile) return OpenReportFile(ReportFileName());
    return true;
}

void WriteReportLine(TReportLines &lines, const QString &text, int32_t &count, TReportMode mode)
{
    Q_UNUSED(mode);
    // The open file decides, not the mode: WriteTemplateLine passes rmScreen throughout, yet its
    // lines still reach an open text file. Lines sent to the file do not raise the count.
    if (reportFile) {
        const QByteArray bytes = ToAnsi(text) + QByteArrayLiteral("\r\n");
        // The size compared includes the two bytes of the line end, so a line cut short anywhere
        // marks the whole file as failed.
        if (reportFile->write(bytes) != bytes.size()) reportFileFailed = true;
        return;
    }
    lines.append(text.isEmpty() && !fileExportOpen ? QStringLiteral(" ") : text);
    ++count;
}

void WriteReportHeading(
    TReportLines &lines, int32_t &count, const QString &title, int width, TReportMode mode)
{
    Q_UNUSED(lines);
    Q_UNUSED(count);
    Q_UNUSED(title);
    Q_UNUSED(width);
    Q_UNUSED(mode);
}

TReportMark ReportLineMark(const QString &line, QString *text)
{
    static const struct
    {
        QLatin1String Tag;
        TReportMark Mark;
    } marks[] = {{QLatin1String("<B>"), mkBold}, {QLatin1String("<I>"), mkItalic},
        {QLatin1String("<U>"), mkUnderline}};
    for (const auto &mark : marks) {
        if (line.startsWith(mark.Tag)) {
            // Each tag is three characters long, hence the 3; a longer tag in the table would need
            // its own length. Just the first mark goes: "<B><I>x" gives mkBold and the text
            // "<I>x".
            if (text) *text = line.mid(3);
            return mark.Mark;
        }
    }
    if (text) *text = line;
    return mkPlain;
}

bool IsPageBreak(const QString &line)
{
    return line == QLatin1String("<FF>");
}

bool IsDashLine(const QString &line)
{
    const qsizetype n = line.size();
    // The length test comes first and keeps the fixed indexes inside the line.
    return n > 10 && line.at(3) == QLatin1Char('-') && line.at(4) == QLatin1Char('-')
        && line.at(n - 1) == QLatin1Char('-');
}

void WidenDashLines(TReportLines &lines, int width)
{
    // A width of 300 gives 255 dashes, and a negative one gives an empty line.
    const QString dashes(qBound(0, width, 255), QLatin1Char('-'));
    for (QString &line : lines) {
        if (IsDashLine(line)) line = dashes;
    }
}

bool CloseReportSink(
    TReportMode mode, TReportLines &lines, const QString &caption, const QString &title, int width)
{
    const bool fileExport = fileExportOpen;
    fileExportOpen = false;
    if (!fileExport) WidenDashLines(lines, width);
    bool done = true;
    switch (mode) {
    case rmScreen:
    case rmPrinter:
        // Set before the window is called, since the window takes its line width from this
        // variable.
        ReportLineWidth = width;
        if (reportWindow && fileExport)
            reportWindow->ShowExport(lines, caption, title, mode == rmPrinter);
        else if (reportWindow)
            reportWindow->ShowReport(lines, caption, title, mode == rmPrinter);
        else
            WriteLog(QStringLiteral("Report \"%1\": no report window installed").arg(caption), 1);
        break;
    case rmTextFile:
        done = CloseReportFile();
        break;
    case rmBuildOnly:
        break;
    }
    // The caller's list is emptied once the window call returns, so a window that goes on showing
    // the lines needs its own copy.
    lines.clear();
    return done;
}

void ReportTextFile(const QString &fileName, const QString &caption, int width, TReportMode mode)
{
    QFile file(fileName);
    // Checked before the sink is opened, so a missing source file neither creates nor overwrites
    // the report text file.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        tellFileError(LangText("Soubor %s nenalezen", "File %s not found"), fileName);
        return;
    }
    const QString text = FromAnsi(file.readAll());
    file.close();
    // Lines end at CR LF, LF or a CR alone; a last line end does not begin a further line.
    const QStringList fileLines = SplitTextLines(text);
    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return;
    for (const QString &line : fileLines)
        WriteReportLine(lines, line, count, mode);
    CloseReportSink(mode, lines, caption, caption, width);
}

void ResetReportSink()
{
    // Finished directly instead of through CloseReportFile, which could bring up an error message.
    if (reportFile) {
        reportFile->finish();
        reportFile.reset();
    }
    reportFileFailed = false;
    fileExportOpen = false;
    reportFileName = QStringLiteral("report.txt");
    ReportLineWidth = 0;
    reportWindow = nullptr;
}
