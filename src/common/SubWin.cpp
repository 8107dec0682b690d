/*
 * Gives the program one set of calls for what the desktop system does: page size, BMP resolution,
 * waiting, file copies, sounds and opening documents. The printer source, the sound player and the
 * shell handler are process-wide slots; a call looks at its slot when it runs and falls back to
 * page defaults, Qt Multimedia or the desktop while the slot is empty. The folder functions share
 * one listing helper, so copying, deleting, listing and the emptiness test agree on which files
 * count. Waiting for time or for a sound runs a nested event loop, so callers must expect their
 * own handlers to run before the call returns.
 */
#include "common/SubWin.h"

#include "common/SubUtil.h"
#include "platform/InOutError.h"
#include "platform/WholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QtEndian>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>
#include <cmath>

namespace {

// ---- Printer

TPrinterPageSource &printerPageSource()
{
    // Built on first use, so a source may be installed from any start-up code without depending on
    // the order of static initialisation.
    static TPrinterPageSource source;
    return source;
}

QString logNumber(double x)
{
    return RealToStrF(5, 2, x);
}

// ---- Bitmaps: the file header is 14 bytes, the information header follows it.

constexpr qint64 BitCountOffset = 28;
constexpr qint64 InfoHeaderOffset = 14;
// Offsets count from the start of the file: 14 bytes of file header plus 24 into the information
// header make 38, and the vertical field follows 4 bytes later.
constexpr qint64 XPelsPerMeterOffset = 38;
constexpr qint64 YPelsPerMeterOffset = 42;
// The smallest information header with resolution fields.
constexpr quint32 MinInfoHeaderSize = 40;

// Reads from the current position, so it has to come first after opening. A file shorter than
// `size` is refused too, which is what lets callers index the result without further length
// checks.
QByteArray readHead(QFile &file, qint64 size)
{
    const QByteArray head = file.read(size);
    if (head.size() < size || !head.startsWith("BM"))
        throw EInOutError(file.fileName(), QStringLiteral("not a bitmap file"));
    return head;
}

// Does no bounds check: the caller must have asked readHead for at least `offset` + 4 bytes.
int32_t int32At(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Rounding to the nearest integer makes usual values survive the round trip: 300 dpi is stored as
// 11811, and 11811 / 1000 * 25.4 = 299.9994 reads back as 300.
int dpiFromPelsPerMeter(int32_t ppm)
{
    return int(std::nearbyint(double(ppm) / 1000.0 * 25.4));
}

// 96 dpi gives 96 * 1000 / 25.4 = 3779.53, stored as 3780. A result beyond the 32-bit field is
// clamped to its maximum.
int32_t pelsPerMeterFromDpi(int dpi)
{
    if (dpi <= 0) return 0; // not given, as the format allows
    const double ppm = std::nearbyint(double(dpi) * 1000.0 / 25.4);
    return ppm >= double(INT32_MAX) ? INT32_MAX : int32_t(ppm);
}

// ---- Folders

QStringList plainFileNames(const QString &folder)
{
    QStringList names;
    // QDir takes an empty name as the current directory; without this test DeleteFilesInFolder("")
    // would empty the working folder.
    if (folder.isEmpty()) return names;
    const QDir dir(folder);
    if (!dir.exists()) return names;
    const QStringList entries
        = dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        // The listing leaves out what the system itself marks as hidden; on Windows a leading dot
        // is no such mark, so those names are dropped here.
        if (!name.startsWith(QLatin1Char('.'))) names.append(name);
    }
    return names;
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// ---- Sounds

// The playing time of a wave file from its header; 0 when the header does not tell.
qint64 waveDurationMs(const QString &file)
{
    QFile wav(file);
    if (!wav.open(QIODevice::ReadOnly)) return 0;
    const QByteArray riff = wav.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return 0;
    quint32 byteRate = 0;
    // Walks the chunks in file order, because others may stand before or between the two of
    // interest. The walk ends at "data", at the end of the file or at a failed seek.
    for (;;) {
        const QByteArray chunk = wav.read(8);
        if (chunk.size() < 8) return 0;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // Only the first 16 bytes are needed: the byte rate lies at offset 8, so 12 bytes are
            // the least that will do.
            const QByteArray format = wav.read(qMin<quint32>(size, 16));
            if (format.size() < 12) return 0;
            byteRate = qFromLittleEndian<quint32>(format.constData() + 8);
            // Skips what is left of the chunk. Chunks are padded to an even length, and the pad
            // byte is not counted in `size`, hence the `size & 1`.
            if (!wav.seek(wav.pos() - format.size() + size + (size & 1))) return 0;
        } else if (chunk.startsWith("data")) {
            // 352800 data bytes at 176400 bytes per second give 2000 ms. A "data" chunk met before
            // any "fmt " leaves the rate at 0 and the duration unknown.
            return byteRate == 0 ? 0 : qint64(size) * 1000 / byteRate;
        } else if (!wav.seek(wav.pos() + size + (size & 1))) {
            return 0;
        }
    }
}

// Plays through Qt Multimedia. One sound at a time: a new sound stops the one playing, as the
// system's simple sound call does.
class TQtSoundPlayer : public TSoundPlayer
{
public:
    void Play(const QString &file, bool wait) override
    {
        QCoreApplication *app = QCoreApplication::instance();
        // Without a sound device there is nothing to hear and nothing to wait for.
        if (app == nullptr || QMediaDevices::defaultAudioOutput().isNull()) return;
        // The sound playing goes; the application owns the new one, so none outlives it.
        delete playing.data();
        playing = new QSoundEffect(app);
        // A handler that runs during the wait may start another sound, which ends this one.
        const QPointer<QSoundEffect> effect = playing;
        effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        effect->play();
        if (!wait) return;

        QEventLoop loop;
        // Tells a sound that has not begun from one that is over, since isPlaying() is false in
        // both cases.
        bool started = false;
        // True when the effect was deleted meanwhile, has played and stopped, or could not be
        // loaded. The deletion test must come first, as the others use the pointer.
        const auto ended = [&] {
            if (effect.isNull()) return true;
            if (effect->isPlaying()) {
                started = true;
                return false;
            }
            return started || effect->status() == QSoundEffect::Error;
        };
        const auto check = [&] {
            if (ended()) loop.quit();
        };
        QObject::connect(effect.data(), &QSoundEffect::playingChanged, &loop, check);
        QObject::connect(effect.data(), &QSoundEffect::statusChanged, &loop, check);
        // A device that never starts the sound, or never ends it, must not hold the program.
        QTimer::singleShot(MaxStartMs, &loop, [&] {
            if (!started) loop.quit();
        });
        const qint64 duration = waveDurationMs(file);
        // The limit is the playing time plus a margin: a 2000 ms file gets 3000 ms. Without a
        // known duration it is MaxWaitMs, which also caps longer files, so a waited sound is cut
        // off after a minute.
        QTimer::singleShot(
            duration > 0 ? int(qMin<qint64>(duration + EndMarginMs, MaxWaitMs)) : MaxWaitMs, &loop,
            &QEventLoop::quit);
        // Asked once before entering the loop: a quit() sent while the loop is not yet running has
        // no effect, so an early error would otherwise be waited out until a timer fires.
        if (!ended()) loop.exec();
        if (!effect.isNull()) {
            // The handlers refer to local variables of this call; cutting them off first keeps
            // signals sent during the deletion from running them.
            QObject::disconnect(effect.data(), nullptr, &loop, nullptr);
            delete effect.data();
        }
    }

private:
    static constexpr int MaxStartMs = 3000;
    static constexpr int EndMarginMs = 1000;
    static constexpr int MaxWaitMs = 60000;
    // Clears itself when the effect is deleted, here or together with the application that owns
    // it, so the delete in Play cannot hit an object already gone.
    QPointer<QSoundEffect> playing;
};

// Only borrowed: whoever installs a player must keep it alive until it is replaced or reset with
// nullptr.
TSoundPlayer *installedPlayer = nullptr;

TSoundPlayer &soundPlayer()
{
    static TQtSoundPlayer qtPlayer;
    return installedPlayer != nullptr ? *installedPlayer : qtPlayer;
}

// ---- Desktop

TShellHandler &shellHandler()
{
    static TShellHandler handler;
    return handler;
}

// Returns false without a GUI application, for example in a console program. An existing file is
// looked for first, so a local name that resembles a host name is opened as a file and not as a
// web address.
bool openWithDesktop(const QString &target)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return false;
    const QFileInfo info(target);
    const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath())
                                   : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

// An installed handler takes over completely, and an exception from it counts as "not started".
// Otherwise an empty program selects the desktop, and value(0) yields an empty text instead of
// failing when there is no argument. True means only that the start succeeded, not how the program
// ended.
bool runShell(const QString &program, const QStringList &arguments)
{
    try {
        if (shellHandler()) return shellHandler()(program, arguments);
    } catch (...) {
        return false;
    }
    if (program.isEmpty()) return openWithDesktop(arguments.value(0));
    return QProcess::startDetached(program, arguments);
}

} // namespace

// ---- Printer and bitmaps

void SetPrinterPageSource(TPrinterPageSource source)
{
    printerPageSource() = std::move(source);
}

namespace {

// Each value is defaulted on its own, so a source may report the resolution but no page size. With
// `log` the resolution is written both before and after the defaults, which shows in the run log
// whether the printer reported it.
TPrinterPage printerPageWithDefaults(bool log)
{
    TPrinterPage page;
    if (printerPageSource()) page = printerPageSource()();
    if (log) {
        WriteLog(QStringLiteral("GetpPrinterSize 2x1 ") + logNumber(page.DpiX), 2);
        WriteLog(QStringLiteral("GetpPrinterSize 2x2 ") + logNumber(page.DpiY), 2);
    }
    if (page.DpiX <= 0) page.DpiX = 300;
    if (page.DpiY <= 0) page.DpiY = 300;
    if (log) {
        WriteLog(QStringLiteral("GetpPrinterSize 2x3 ") + logNumber(page.DpiX), 2);
        WriteLog(QStringLiteral("GetpPrinterSize 2x4 ") + logNumber(page.DpiY), 2);
    }
    if (page.PageWidth <= 0) page.PageWidth = 2400;
    if (page.PageHeight <= 0) page.PageHeight = 3600;
    return page;
}

} // namespace

void GetpPrinterSizeMM(double &width, double &height)
{
    WriteLog(QStringLiteral("SubWin.GetpPrinterSizeMM"), 2);
    const TPrinterPage page = printerPageWithDefaults(true);
    // With all defaults, 2400 / 300 * 25.4 = 203.2 mm wide and 3600 / 300 * 25.4 = 304.8 mm high.
    // The cast keeps the division from dropping the fraction.
    width = double(page.PageWidth) / page.DpiX * 25.4;
    height = double(page.PageHeight) / page.DpiY * 25.4;
    WriteLog(QStringLiteral("GetpPrinterSize 4x2 ") + logNumber(width) + QLatin1Char(' ')
            + logNumber(height),
        2);
}

TPrinterPage GetpPrinterPage()
{
    return printerPageWithDefaults(false);
}

void BmpResolution(const QString &file, int &horizontal, int &vertical, int mode)
{
    QFile bmp(file);
    // Mode 0 needs ReadWrite although it only changes 8 bytes: the header is checked first, and
    // opening for writing alone would truncate the picture.
    if (!bmp.open(mode == 0 ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        throw EInOutError(file, bmp.errorString());
    const QByteArray head = readHead(bmp, YPelsPerMeterOffset + 4);
    // Older, shorter information headers have other data at these offsets, so reading would give
    // nonsense and writing would damage the picture.
    if (quint32(int32At(head, InfoHeaderOffset)) < MinInfoHeaderSize)
        throw EInOutError(file, QStringLiteral("bitmap header without a resolution"));
    if (mode == 1) {
        horizontal = dpiFromPelsPerMeter(int32At(head, XPelsPerMeterOffset));
        vertical = dpiFromPelsPerMeter(int32At(head, YPelsPerMeterOffset));
        return;
    }
    // Only the two fields are written; the rest of the header and the colour table stay.
    const int32_t ppm = pelsPerMeterFromDpi(horizontal);
    char fields[8];
    qToLittleEndian<qint32>(ppm, fields);
    qToLittleEndian<qint32>(ppm, fields + 4);
    if (!bmp.seek(XPelsPerMeterOffset) || bmp.write(fields, sizeof fields) != qint64(sizeof fields)
        || !bmp.flush())
        throw EInOutError(file, bmp.errorString());
}

void SetBmpDpi(const QString &file, int dpi)
{
    // Only fills the parameter; mode 0 takes the horizontal value for both fields.
    int vertical = dpi;
    BmpResolution(file, dpi, vertical, 0);
}

void GetBmpDpi(const QString &file, int &x, int &y)
{
    BmpResolution(file, x, y, 1);
}

// An uncompressed 24-bit picture gives 24. With compression 3 and 32 bits the result is 3 * 65536
// + 32 = 196640, so mask with 0xFFFF to get the bit count alone.
int GetBmpBitCount(const QString &file)
{
    QFile bmp(file);
    if (!bmp.open(QIODevice::ReadOnly)) throw EInOutError(file, bmp.errorString());
    return int32At(readHead(bmp, BitCountOffset + 4), BitCountOffset);
}

// ---- Waiting

void WaitSeconds(double seconds)
{
    // Written as a negation so that NaN returns at once, like zero and negative times.
    if (!(seconds > 0)) return;
    // Rounds up, so a wait is not shorter than asked: 0.0004 s becomes 1 ms. The cap keeps the
    // conversion to an integer in range.
    const qint64 wanted = qint64(std::ceil(qMin(seconds, 1e9) * 1000));
    QElapsedTimer clock;
    clock.start();
    // The remaining time is measured anew after each sleep, so a timer that fires early or a wait
    // longer than one timer can hold simply goes round again.
    for (qint64 left = wanted; left > 0; left = wanted - clock.elapsed()) {
        if (QCoreApplication::instance() == nullptr) {
            QThread::msleep(static_cast<unsigned long>(left));
            continue;
        }
        // A local event loop sleeps until the timer fires instead of spinning.
        QEventLoop loop;
        QTimer::singleShot(
            int(qMin<qint64>(left, 1 << 30)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// ---- Folders and files

void WriteWholeFile(const QString &fileName, const QByteArray &bytes)
{
    WholeFile file(fileName);
    if (!file.open()) throw EInOutError(fileName, file.errorString());
    file.write(bytes);
    file.finishOrThrow();
}

void CopyFileData(const QString &source, const QString &destination)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) throw EInOutError(source, from.errorString());
    // Creating the destination would empty the source itself.
    const QString sourcePath = QFileInfo(source).canonicalFilePath();
    // Canonical paths resolve links and relative parts, so two spellings of one file are
    // recognised. A destination that does not exist yet has an empty canonical path and cannot
    // match.
    if (!sourcePath.isEmpty() && sourcePath == QFileInfo(destination).canonicalFilePath())
        throw EInOutError(destination, QStringLiteral("the file cannot be copied onto itself"));
    QFile to(destination);
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(destination, to.errorString());
    constexpr qint64 BlockSize = 4096;
    QByteArray block(BlockSize, Qt::Uninitialized);
    QString failure;
    for (;;) {
        const qint64 got = from.read(block.data(), BlockSize);
        if (got < 0) {
            failure = source + QStringLiteral(": ") + from.errorString();
            break;
        }
        if (got > 0 && to.write(block.constData(), got) != got) {
            failure = destination + QStringLiteral(": ") + to.errorString();
            break;
        }
        // A short block marks the end: 10000 bytes arrive as 4096, 4096 and 1808. A file of
        // exactly 4096 bytes takes a second read that returns 0.
        if (got < BlockSize) break;
    }
    // Writes are buffered, so a full disk may show only at the flush or the close; both are
    // checked, and the first failure found is the one reported.
    if (failure.isEmpty() && !to.flush())
        failure = destination + QStringLiteral(": ") + to.errorString();
    to.close();
    if (failure.isEmpty() && to.error() != QFileDevice::NoError)
        failure = destination + QStringLiteral(": ") + to.errorString();
    if (!failure.isEmpty()) {
        // Only a file of our making goes; a device named as the destination stays.
        if (QFileInfo(destination).isFile()) to.remove();
        throw EInOutError(destination, QStringLiteral("error in CopyFile: ") + failure);
    }
}

void CopyFolderFiles(const QString &source, const QString &destination)
{
    if (!DirExists(source)) return;
    if (DirExists(destination)) {
        DeleteFilesInFolder(destination);
    } else if (!QDir().mkpath(destination)) {
        throw EInOutError(destination, QStringLiteral("the folder cannot be created"));
    }
    QStringList failed;
    for (const QString &name : plainFileNames(source)) {
        try {
            CopyFileData(joinPath(source, name), joinPath(destination, name));
        } catch (const EInOutError &) {
            // One bad file does not stop the rest; the names are collected and thrown together
            // after the last copy.
            failed.append(name);
        }
    }
    if (!failed.isEmpty())
        throw EInOutError(
            destination, QStringLiteral("error in CopyFile: ") + failed.join(QStringLiteral(", ")));
}

void DeleteFilesInFolder(const QString &folder)
{
    for (const QString &name : plainFileNames(folder))
        QFile::remove(joinPath(folder, name));
}

// rmdir refuses a folder that still holds anything, and the result is dropped, so the caller has
// to check if it matters.
void DeleteFolder(const QString &folder)
{
    if (!folder.isEmpty()) QDir().rmdir(folder);
}

void ListFolderFiles(const QString &folder, QStringList &list)
{
    for (const QString &name : plainFileNames(folder))
        list.append(joinPath(folder, name));
}

// Counts plain files only: a folder with just sub-folders or hidden files is "empty" here, yet
// DeleteFolder will not remove it. A folder that does not exist also gives true.
bool IsFolderEmpty(const QString &folder)
{
    QStringList files;
    ListFolderFiles(folder, files);
    return files.isEmpty();
}

void GetShellFolder(const QString &name, QString &path)
{
    QString found;
    if (name.compare(QLatin1String("AppData"), Qt::CaseInsensitive) == 0)
        found = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    else if (name.compare(QLatin1String("Personal"), Qt::CaseInsensitive) == 0)
        found = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!found.isEmpty()) path = found;
}

// ---- Text lists

void SplitToList(const QString &text, QStringList &list, QChar separator)
{
    const QStringList parts = text.split(separator);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // "a;;b;" appends a, an empty text and b. An empty text is a single empty last part and
        // appends nothing, whereas SplitToNewList returns one empty entry for it.
        if (i + 1 < parts.size() || !parts.at(i).isEmpty()) list.append(parts.at(i));
    }
}

QStringList SplitToNewList(const QString &text, QChar separator)
{
    return text.split(separator);
}

// ---- Sounds

void SetSoundPlayer(TSoundPlayer *player)
{
    installedPlayer = player;
}

// A missing file is passed over silently. Only the SndAsync bit is looked at; without it the call
// waits.
void PlayWav(const QString &file, int flags)
{
    if (!QFileInfo(file).isFile()) return;
    soundPlayer().Play(file, (flags & SndAsync) == 0);
}

void SayNumber(int number, const QString &folder)
{
    for (QChar c : QString::number(number)) {
        // A minus sign is skipped: -105 plays 1.wav, 0.wav and 5.wav. Waiting for each matters,
        // because the Qt player stops the current sound when a new one starts.
        if (c.isDigit()) PlayWav(joinPath(folder, QString(c) + QStringLiteral(".wav")), SndSync);
    }
}

// ---- Desktop

void ShellOpenFile(const QString &file)
{
    runShell(QString(), {file});
}

void ShellOpenFileChecked(const QString &file, std::function<void()> failed)
{
    // Swallows exceptions from the callback, since it may run from a signal handler, where one
    // must not pass through Qt's event loop.
    const auto fail = [failed = std::move(failed)] {
        try {
            if (failed) failed();
        } catch (...) {
        }
    };
    // xdg-open ends with 0 only when a program took the file; the desktop services start it and
    // never hear how it ended, so a browser that does not start would go unnoticed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // An installed handler goes before the opener, so with one in place no process is started here
    // and a failure is reported before the call returns.
    if (shellHandler() || opener.isEmpty()) {
        if (!runShell(QString(), {file})) fail();
        return;
    }
    const QFileInfo info(file);
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
            // A process that fails to start sends no finished signal, while one that crashes sends
            // both. Reacting here only to FailedToStart makes `failed` run at most once.
            if (error != QProcess::FailedToStart) return;
            // Deleted later because this runs inside a signal of the process itself.
            process->deleteLater();
            fail();
        });
    QObject::connect(process, &QProcess::finished, process,
        [process, fail](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) fail();
        });
    process->start(opener, {info.exists() ? info.absoluteFilePath() : file});
}

void ShellRunProgram(const QString &program, const QString &parameters)
{
    const QStringList arguments = parameters.isEmpty() ? QStringList() : QStringList {parameters};
    // Passing an empty program makes runShell open the file with the desktop; without parameters
    // there is nothing to open and nothing happens.
    if (program.compare(QLatin1String("notepad"), Qt::CaseInsensitive) == 0)
        runShell(QString(), arguments);
    else
        runShell(program, arguments);
}

void SetShellHandler(TShellHandler handler)
{
    shellHandler() = std::move(handler);
}

// ---- Drawing

void DrawRectOutline(QPainter &canvas, int left, int top, int bottom, int right)
{
    canvas.drawLine(left, top, right, top);
    canvas.drawLine(right, top, right, bottom);
    canvas.drawLine(right, bottom, left, bottom);
    canvas.drawLine(left, bottom, left, top);
}
