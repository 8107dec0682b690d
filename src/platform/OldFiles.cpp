/*
 * Renames a big file to a ".old" name beside it and deletes it there on a new thread, so the
 * caller waits for the rename alone. One shared object owns the threads, and waiting joins them
 * all.
 */
#include "platform/OldFiles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr qint64 BigFrom = qint64(1) << 20;

class OldFiles
{
public:
    ~OldFiles() { waitForRemovals(); }

    bool setAside(const QString &fileName)
    {
        const QFileInfo info(fileName);
        if (!info.isFile() || info.size() < BigFrom) return false;
        const QString aside = fileName + QStringLiteral(".old");
        if (std::rename(
                QFile::encodeName(fileName).constData(), QFile::encodeName(aside).constData())
            != 0)
            return false;
        const std::lock_guard<std::mutex> hold(lock);
        try {
            // When no thread can be started, the catch below removes the file at once, so the
            // result is true either way.
            removals.emplace_back([aside] { QFile::remove(aside); });
        } catch (const std::system_error &) {
            QFile::remove(aside);
        }
        return true;
    }

    void waitForRemovals()
    {
        // Held through the joins, so a setAside on another thread waits too. The removal threads
        // never take this lock.
        const std::lock_guard<std::mutex> hold(lock);
        for (std::thread &t : removals)
            t.join();
        removals.clear();
    }

private:
    std::mutex lock;
    std::vector<std::thread> removals;
};

OldFiles &oldFiles()
{
    // Its destructor joins at program end; destroying a thread still joinable would terminate the
    // program.
    static OldFiles files;
    return files;
}

} // namespace

bool SetBigFileAside(const QString &fileName)
{
    return oldFiles().setAside(fileName);
}

void WaitForFilesSetAside()
{
    oldFiles().waitForRemovals();
}
