#pragma once
// Wrappers of the operating system's services: the printer's page, the resolution kept in a
// bitmap file's header, waiting, whole-folder file operations, the user's special folders,
// sounds, opening files through the desktop, splitting texts into lists, and a rectangle
// outline.
//
// The printer and the sound device are reached through small sources the program installs
// (the ui installs the printer, the sounds default to Qt Multimedia), so tests can stand in.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class QPainter;

// ---- Printer and bitmaps

// What the current printer reports: its printable page in device pixels and its resolution
// in pixels per inch. Zero (or less) means that it did not report the value.
struct TPrinterPage
{
    int PageWidth = 0;
    int PageHeight = 0;
    int DpiX = 0;
    int DpiY = 0;
};
using TPrinterPageSource = std::function<TPrinterPage()>;
// Without a source every value counts as not reported.
void SetPrinterPageSource(TPrinterPageSource source);

// The page in millimetres: a resolution not reported counts as 300 dpi, a width as 2400 and
// a height as 3600 pixels. The values read and used go to the run log at level 2.
void GetpPrinterSizeMM(double &width, double &height);
// The page in pixels and the resolution, with the same defaults for values not reported.
TPrinterPage GetpPrinterPage();

// Mode 1 reads the two resolution fields of a BMP file's header as dots per inch; mode 0
// writes the horizontal dpi (as pixels per metre) into both fields and leaves every other
// byte of the file as it was. Throws EInOutError when the file cannot be opened or is not a
// bitmap file.
void BmpResolution(const QString &file, int &horizontal, int &vertical, int mode);
void SetBmpDpi(const QString &file, int dpi);
void GetBmpDpi(const QString &file, int &x, int &y);
// The 4 bytes at file offset 28: the bit count, with the low word of the compression above
// it. Throws EInOutError as BmpResolution.
int GetBmpBitCount(const QString &file);

// ---- Waiting

// Waits without blocking the program: timers, painting and socket events keep running, so
// the caller's own event handlers may run again meanwhile.
void WaitSeconds(double seconds);

// ---- Folders and files
//
// A plain file is a regular file whose name does not begin with "." (what Windows tells by the
// archive attribute); sub-folders and hidden files are never touched.

// Throws EInOutError when the source cannot be read or the destination cannot be written
// completely; an incomplete destination is removed, so a short copy never looks like a good one.
void CopyFileData(const QString &source, const QString &destination);
// Makes the bytes the file's whole new content, or changes nothing: a failure leaves an earlier
// file as it was and throws EInOutError with the file's name and the reason.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes);
// When the source exists: empties the destination of its plain files (or creates it), then
// copies the source's plain files into it. Every file that can be copied is; afterwards a
// failure throws EInOutError naming the files that could not be copied.
void CopyFolderFiles(const QString &source, const QString &destination);
void DeleteFilesInFolder(const QString &folder);
// Removes the folder when it is empty.
void DeleteFolder(const QString &folder);
// Appends the full paths of the folder's plain files, in name order.
void ListFolderFiles(const QString &folder, QStringList &list);
bool IsFolderEmpty(const QString &folder);

// "AppData" gives the user's configuration folder, "Personal" the documents folder; `path`
// stays as it is for any other name or when the folder is not known.
void GetShellFolder(const QString &name, QString &path);

// ---- Text lists

// Appends each part between separators; an empty part between two separators is added, the
// part after the last separator only when it is not empty.
void SplitToList(const QString &text, QStringList &list, QChar separator);
// Every part, the last one always (so "a;b;" gives a, b and an empty line).
QStringList SplitToNewList(const QString &text, QChar separator);

// ---- Sounds

class TSoundPlayer
{
public:
    virtual ~TSoundPlayer() = default;
    // Plays a sound file; with `wait` it returns when the sound has ended.
    virtual void Play(const QString &file, bool wait) = 0;
};
// Not owned; nullptr restores the Qt Multimedia player.
void SetSoundPlayer(TSoundPlayer *player);

inline constexpr int SndSync = 0;
inline constexpr int SndAsync = 1;
// Plays the file when it exists: flags SndSync waits for its end, SndAsync does not.
void PlayWav(const QString &file, int flags);
// Plays folder + "/" + digit + ".wav" for each decimal digit of the number, each after the
// previous one has ended.
void SayNumber(int number, const QString &folder);

// ---- Desktop

// Opens a file or a web address with the desktop's program for it. Reports nothing.
void ShellOpenFile(const QString &file);
// The same, and `failed` runs when no program took the file: at once when nothing could be
// started, or later on the GUI thread when the desktop's opener gives up (no program for that
// kind of file, or none of them starts).
void ShellOpenFileChecked(const QString &file, std::function<void()> failed);
// Starts the program with the parameters as its one argument, never through a shell.
// "notepad" stands for the desktop's program for text files.
void ShellRunProgram(const QString &program, const QString &parameters);
// Where the two above go; the default is the desktop. Tests install their own.
using TShellHandler = std::function<bool(const QString &program, const QStringList &arguments)>;
// An empty program means "open the first argument with the desktop".
void SetShellHandler(TShellHandler handler);

// ---- Drawing

// The four sides of the rectangle in the painter's current pen.
void DrawRectOutline(QPainter &canvas, int left, int top, int bottom, int right);
