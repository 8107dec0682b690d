/*
 * Lays report lines out in pages and turns them into text or HTML exports. PaginateReportLines
 * changes the caller's list in place and has to run before ReportExportLines, which takes the
 * lines as they stand and puts a heading above them. The export is still a list of Unicode
 * strings; WriteReportExport encodes it and writes the file as a separate step. The moment shown
 * in the heading is passed in, and ReportClockNow reads it from a clock that can be replaced for
 * the whole process.
 */
#include "reports/ReportView.h"

#include "common/Product.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "platform/CodePage.h"
#include "reports/ReportSink.h"
#include "platform/WholeFile.h"

#include <QtCore/QFile>

namespace {

std::function<QDateTime()> &reportClock()
{
    // As a function-local static the clock is built on first use, and the reader and the setter
    // below share this one object.
    static std::function<QDateTime()> clock;
    return clock;
}

QString spaces(qsizetype n)
{
    // A negative count becomes zero, so a caption or title wider than the page simply gets no
    // padding.
    return QString(qMax<qsizetype>(0, n), QLatin1Char(' '));
}

QString escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString homePageAddress()
{
    const QString page = GetHomePage(true);
    return page.contains(QStringLiteral("://")) ? page : QStringLiteral("http://") + page;
}

} // namespace

void PaginateReportLines(QStringList &lines, int linesPerPage)
{
    const int perPage = qMax(1, linesPerPage);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsPageBreak(lines.at(i))) continue;
        const qsizetype position = i + 1;
        const qsizetype padding = (perPage - position % perPage) % perPage;
        for (qsizetype k = 0; k < padding; ++k)
            lines.insert(i, QString());
        // The inserted blanks pushed the mark down, so the index has to follow it before the mark
        // is overwritten.
        i += padding;
        lines[i] = QStringLiteral("    ");
    }
}

int ReportPageCount(int count, int linesPerPage)
{
    // With 60 lines per page, 60 lines give 59 / 60 + 1 = 1 and 61 give 2; for 0 lines, -1 / 60
    // truncates to 0 and the result is still 1.
    return (count - 1) / qMax(1, linesPerPage) + 1;
}

QStringList ReportExportLines(const QStringList &lines, int width, const QString &caption,
    const QString &title, TReportExportKind kind, const QDateTime &when)
{
    const bool html = kind == ekHtml;
    const auto text = [html](const QString &s) { return html ? escapeHtml(s) : s; };
    const auto tag = [html](const char *name) { return html ? QLatin1String(name) : QLatin1String(); };

    QStringList out;
    if (html) {
        out << QStringLiteral("<html>") << QStringLiteral("<head>")
            << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=windows-1250\" />")
            << QStringLiteral("<meta name=\"GENERATOR\" content=\"%1\" />")
                   .arg(escapeHtml(Product::Title + QLatin1Char(' ') + Product::VersionText))
            << QStringLiteral("<title> </title>") << QStringLiteral("</head>")
            << QStringLiteral("<body bgcolor=\"#FFFF99\" text=\"#000000\">")
            << QStringLiteral("<pre><font face=\"Courier New, Courier, monospace\">");
    }

    const QString stamp = DateTimeToStr(when);
    // Padding is counted on the unescaped text, because an escaped character fills one column on
    // the page however long it is in the file. At width 80, a caption of 20 and a stamp of 19
    // characters get 41 blanks between them.
    out << text(caption) + spaces(width - caption.size() - stamp.size()) + stamp;
    out << tag("<B>") + spaces((width - title.size()) / 2) + text(title) + tag("</B>");
    const QString program = Product::Title;
    // escapeHtml leaves double quotes alone, so they are replaced here, where the address stands
    // inside a quoted attribute.
    const QString anchorOpen = html
        ? QStringLiteral("<A HREF=\"%1\">").arg(escapeHtml(homePageAddress()).replace(
              QLatin1Char('"'), QStringLiteral("&quot;")))
        : QString();
    out << tag("<I>") + QStringLiteral("===")
            + QString(qMax<qsizetype>(0, width - 6 - program.size()), QLatin1Char('='))
            + anchorOpen + text(program) + tag("</A>") + QStringLiteral("===") + tag("</I>");
    out << QStringLiteral(" ");

    for (const QString &line : lines) {
        QString body;
        const TReportMark mark = ReportLineMark(line, &body);
        if (!html || mark == mkPlain) {
            out << text(body);
            continue;
        }
        // The letter behind the opening bracket of the mark names both the opening and the closing
        // tag.
        const QChar letter = line.at(1);
        out << QLatin1Char('<') + letter + QLatin1Char('>') + escapeHtml(body)
                + QStringLiteral("</") + letter + QLatin1Char('>');
    }

    if (html) {
        // The font opened with the block is closed with it, so the page is well-formed.
        out << QStringLiteral("</font></pre>") << QStringLiteral("</body>")
            << QStringLiteral("</html>");
    }
    return out;
}

bool WriteReportExport(const QString &fileName, const QStringList &exportLines)
{
    WholeFile file(fileName);
    if (!file.open()) {
        WriteLog(QStringLiteral("Report export %1: %2").arg(fileName, file.errorString()), 1);
        return false;
    }
    QByteArray bytes;
    for (const QString &line : exportLines)
        bytes += ToAnsi(line) + QByteArrayLiteral("\r\n");
    file.write(bytes);
    // The export counts as written only once finish() succeeds; a failure here is logged like a
    // failed open.
    if (!file.finish()) {
        WriteLog(QStringLiteral("Report export %1 not written whole: %2")
                     .arg(fileName, file.errorString()),
            1);
        return false;
    }
    return true;
}

QDateTime ReportClockNow()
{
    return reportClock() ? reportClock()() : QDateTime::currentDateTime();
}

void SetReportClock(std::function<QDateTime()> clock)
{
    reportClock() = std::move(clock);
}
