#pragma once
// Runs a piece of the program in a child process whose files cannot grow beyond a limit, which
// makes writes fail as they do on a full disk: the system cuts a write short at the limit and
// refuses the next one. The child reports a text through a pipe (pipes have no size limit) and
// leaves with _exit, so nothing of the parent's state is torn down twice.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <csignal>
#include <exception>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct LimitedRun
{
    bool Exited = false; // the child ended by _exit, not by a signal
    int Status = -1; // 0 when the piece returned, 1 when it threw
    QString Report; // what the piece returned, or the exception's text
};

// Sets the limit of the calling process's files (RLIM_INFINITY: none); false when refused.
inline bool SetFileSizeLimit(rlim_t limit)
{
    rlimit bytes {};
    if (getrlimit(RLIMIT_FSIZE, &bytes) != 0) return false;
    bytes.rlim_cur = limit;
    return setrlimit(RLIMIT_FSIZE, &bytes) == 0;
}

inline LimitedRun RunWithFileSizeLimit(rlim_t limit, const std::function<QString()> &piece)
{
    LimitedRun run;
    int channel[2];
    if (pipe(channel) != 0) return run;
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        close(channel[0]);
        signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit: the piece may raise it again, as a disk that was freed.
        int status = SetFileSizeLimit(limit) ? 0 : 2;
        QByteArray report;
        if (status == 0) {
            try {
                report = piece().toUtf8();
            } catch (const std::exception &e) {
                report = e.what();
                status = 1;
            }
        }
        for (qsizetype sent = 0; sent < report.size();) {
            const ssize_t n = write(channel[1], report.constData() + sent, report.size() - sent);
            if (n <= 0) break;
            sent += n;
        }
        close(channel[1]);
        _exit(status);
    }
    close(channel[1]);
    QByteArray report;
    char block[4096];
    for (ssize_t n; (n = read(channel[0], block, sizeof block)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        report.append(block, n);
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    run.Exited = WIFEXITED(status);
    run.Status = run.Exited ? WEXITSTATUS(status) : -1;
    run.Report = QString::fromUtf8(report);
    return run;
}

// The plain files of a folder, hidden ones included, by name with their bytes.
inline QMap<QString, QByteArray> FolderFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// What is wrong with a folder that a writing under a size limit left: every file must be as the
// same writing without a limit left it (`whole`) or as it was before (`earlier`), never cut;
// a writing that reported a failure must name a file that is not written (kept or missing),
// and one that reported none must have written everything. Empty when all holds.
inline QString CutOrUnreportedFiles(const QString &folder, const QMap<QString, QByteArray> &whole,
    const QMap<QString, QByteArray> &earlier, const QString &report)
{
    const QMap<QString, QByteArray> files = FolderFiles(folder);
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        if (whole.value(f.key()) == f.value() && whole.contains(f.key())) continue;
        if (earlier.value(f.key()) == f.value() && earlier.contains(f.key())) continue;
        return QStringLiteral("%1 is cut: %2 of %3 bytes")
            .arg(f.key())
            .arg(f.value().size())
            .arg(whole.value(f.key()).size());
    }
    if (report.isEmpty()) {
        for (auto w = whole.cbegin(); w != whole.cend(); ++w) {
            if (files.value(w.key()) != w.value())
                return w.key() + QStringLiteral(" is not written and no failure was reported");
        }
        return QString();
    }
    for (auto w = whole.cbegin(); w != whole.cend(); ++w) {
        if (files.value(w.key()) != w.value() && report.contains(w.key())) return QString();
    }
    return QStringLiteral("the report names no file that failed: ") + report;
}
