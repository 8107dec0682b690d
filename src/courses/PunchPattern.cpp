/*
 * Reads, draws, edits and deletes punch patterns kept as fixed-size records in one file, and
 * carries the pattern names of controls to and from a text file. Look-up and drawing read the
 * pattern file anew on each call, while TPunchEditor works on a TPunchPatternFile that stays open
 * with a current position. The file operations report errors by throwing EInOutError; the editor
 * and the import and export commands catch it and show it. Deleting replaces the file by renaming,
 * so the editor closes its file before and opens it again afterwards.
 */
#include "courses/PunchPattern.h"

#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/Index.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "platform/RecordCodec.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <cmath>

namespace {

// Byte offsets inside a record: the name as a short string, then one byte for each pin.
constexpr int NameOffset = 0;
constexpr int PinsOffset = 4;
constexpr int FirstControlCode = 31;
constexpr int LastControlCode = 599;

const QString TempFileName = QStringLiteral("$$$PUNC.TMP");
const QString BackupFileName = QStringLiteral("PUNCHES.~DA");

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int roundEven(double x)
{
    return int(std::nearbyint(x));
}

QString folderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

// Reads every whole record of a file opened for reading; false when it cannot be opened.
bool readAllPatterns(const QString &fileName, QList<TPunchPattern> &patterns)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    // An incomplete record at the end of the file is left out.
    for (qsizetype at = 0; at + TPunchPattern::RecordSize <= data.size();
         at += TPunchPattern::RecordSize) {
        TPunchPattern pattern;
        pattern.decode(data.mid(at, TPunchPattern::RecordSize));
        patterns.append(pattern);
    }
    return true;
}

// Both limits belong to the range. Writing and reading the text file use the same test, so they
// skip the same codes.
bool isControlCode(int code)
{
    return code >= FirstControlCode && code <= LastControlCode;
}

void showFileError(const EInOutError &e)
{
    MyMessageDlg(QString(),
        LangText("Chyba souboru", "File error") + QStringLiteral(": ") + e.FileName
            + QStringLiteral("\n") + e.Reason,
        mtError, mbOK, 0);
}

const char *PunFilter = "*.PUN";

} // namespace

// ---- Records

void TPunchPattern::decode(const QByteArray &bytes)
{
    const auto rec = RecordCodec::bytesOf(bytes);
    Name = RecordCodec::readShortString(rec, NameOffset, NameCapacity);
    for (int i = 0; i < PinCount; ++i)
        Pins[size_t(i)] = RecordCodec::readU8(rec, size_t(PinsOffset + i));
}

QByteArray TPunchPattern::encode() const
{
    // Starting from zeros keeps bytes that no field fills from holding random content.
    QByteArray bytes(RecordSize, '\0');
    const auto rec = RecordCodec::bytesOf(bytes);
    RecordCodec::writeShortString(rec, NameOffset, NameCapacity, Name);
    for (int i = 0; i < PinCount; ++i)
        RecordCodec::writeU8(rec, size_t(PinsOffset + i), Pins[size_t(i)]);
    return bytes;
}

// ---- Look-up and drawing

bool ReadPunchPatterns(const QString &fileName, QList<TPunchPattern> &patterns)
{
    // Cleared first, so the list is empty when the file cannot be read.
    patterns.clear();
    return readAllPatterns(fileName, patterns);
}

// With byName the first record of exactly that name is taken; otherwise id is a record number
// counted from 1, so "3" gives patterns.at(2). When nothing is found, pattern is left blank and
// not as the caller passed it.
bool FindPunchPattern(const QString &id, bool byName, TPunchPattern &pattern)
{
    pattern = TPunchPattern();
    QList<TPunchPattern> patterns;
    if (!readAllPatterns(PunchPatternFileName(), patterns)) return false;
    if (byName) {
        for (const TPunchPattern &p : patterns) {
            if (p.Name == id) {
                pattern = p;
                return true;
            }
        }
        return false;
    }
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > patterns.size()) return false;
    pattern = patterns.at(n - 1);
    return true;
}

void DrawPunchPattern(
    int left, int top, const QString &id, int width, int height, bool byName, QPainter &canvas)
{
    if (RemoveSpaces(id).isEmpty()) return;
    TPunchPattern pattern;
    if (!FindPunchPattern(id, byName, pattern)) return;
    // Five pins with a gap before, between and after them make 11 equal steps. With a width of 110
    // a step is 10: pin 1 starts at left + 90 and pin 5 at left + 10.
    const double stepX = width / 11.0;
    const double stepY = height / 11.0;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::black);
    for (int row = 1; row <= 5; ++row) {
        for (int pin = 1; pin <= 5; ++pin) {
            if (!pattern.Pin(row, pin)) continue;
            // The first pin of a row goes to the right: the card is seen from the other side.
            const int x = roundEven(left + stepX * (1 + 2 * (5 - pin)));
            const int y = roundEven(top + stepY * (1 + 2 * (row - 1)));
            const int w = roundEven(stepX);
            const int h = roundEven(stepY);
            // In a very small box a pin can round to no size at all, and is then not drawn.
            if (w <= 0 || h <= 0) continue;
            // The box excludes its right and bottom edges; Qt's outline takes one pixel more.
            canvas.drawEllipse(QRect(x, y, w - 1, h - 1));
        }
    }
    canvas.restore();
}

// ---- Patterns of the controls as text

void WriteControlPunches(const QString &fileName)
{
    // The text is collected in memory and the file written only after the walk has ended.
    QByteArray text;
    // Index 1 holds the points of every stage, in stage and number order; a window's walk on
    // another index is given back its index whatever happens here.
    struct ActiveIndexKept
    {
        int active = GetActiveIndex(rkControl);
        ~ActiveIndexKept() { SetActiveIndex(rkControl, active); }
    } keepIndex;
    SetActiveIndex(rkControl, 1);
    for (int32_t id = FirstRecord(rkControl); id > 0 && !RecordsEof(rkControl);
         id = NextRecord(rkControl)) {
        ReadCurrentRecord(rkControl);
        if (IsRecordDeleted(rkControl) || !isControlCode(ControlBuf.Number)) continue;
        // The columns are fixed: the code right-aligned in three, a space, the pattern name in
        // three. Control 31 with pattern A1 gives " 31 A1 ". ReadControlPunches cuts the line at
        // the same places, so both must change together.
        text += ToAnsi(PadLeft(QString::number(ControlBuf.Number), 3) + QLatin1Char(' ')
            + PadRight(ControlBuf.PunchPattern, 3) + QStringLiteral("\r\n"));
    }
    WriteWholeFile(fileName, text);
}

void ReadControlPunches(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(fileName, file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) throw EInOutError(fileName, file.errorString());
    // Read as it was saved (code page or UTF-8, any line ends); a file that cannot be read so,
    // or holds a NUL byte, is refused before any control is changed.
    QString text;
    QString refusal;
    if (!DecodeTextFile(data, text, refusal)) throw EInOutError(fileName, refusal);
    const QStringList lines = SplitTextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const QString nul = NulByteRefusal(lines.at(i), i + 1); !nul.isEmpty())
            throw EInOutError(fileName, nul);
    }
    for (const QString &line : lines) {
        bool ok = false;
        const int code = RemoveSpaces(line.left(3)).toInt(&ok);
        // Headings, empty lines and codes outside the range are passed over without an error.
        if (!ok || !isControlCode(code)) continue;
        // Only controls of the current stage are changed, and a code that is not there is skipped.
        // When a code stands on several lines, the last one decides.
        if (!SeekControl(CurrentStage, code)) continue;
        // Position 3 is the separating space. A line holding only the code gives an empty name,
        // which clears the control's pattern.
        ControlBuf.PunchPattern = TrimRightSpaces(line.mid(4, 3));
        WriteCurrentRecord(rkControl);
    }
}

bool ExportControlPunches()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Export ražení kontrol", "Export punches of controls"),
            fileName, QLatin1String(PunFilter), true, DocumentsFolder))
        return false;
    try {
        WriteControlPunches(fileName);
    } catch (const EInOutError &e) {
        showFileError(e);
        return false;
    }
    return true;
}

// False when no file was chosen as well as after a file error; only the error is shown here.
bool ImportControlPunches()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Import ražení kontrol", "Import punches of controls"),
            fileName, QLatin1String(PunFilter), false, DocumentsFolder))
        return false;
    try {
        ReadControlPunches(fileName);
    } catch (const EInOutError &e) {
        showFileError(e);
        return false;
    }
    return true;
}

// ---- Deleting

void DeletePunchPattern(const QString &name)
{
    // The order of steps keeps a full set of the old patterns on disk throughout: the new file is
    // completed under a temporary name, then the old backup goes, then the current file becomes
    // the backup, and last the new file takes its name. A failure throws at once and leaves the
    // later steps undone.
    const QString fileName = PunchPatternFileName();
    if (fileName.isEmpty())
        throw EInOutError(QStringLiteral("PUNCHES.DAT"), QStringLiteral("no settings folder"));
    // The temporary file and the backup lie in the pattern file's own folder, so the renames never
    // have to move data to another disk.
    const QString folder = folderOf(fileName);

    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly)) throw EInOutError(fileName, source.errorString());
    const QByteArray data = source.readAll();
    if (source.error() != QFileDevice::NoError) throw EInOutError(fileName, source.errorString());
    // Windows may refuse to rename a file that is still open.
    source.close();

    QByteArray kept;
    for (qsizetype at = 0; at + TPunchPattern::RecordSize <= data.size();
         at += TPunchPattern::RecordSize) {
        const QByteArray record = data.mid(at, TPunchPattern::RecordSize);
        TPunchPattern pattern;
        pattern.decode(record);
        // Every record of that name goes. The others are copied as raw bytes and not encoded
        // again, so they stay exactly as they were.
        if (pattern.Name != name) kept += record;
    }

    const QString tempName = folder + QLatin1Char('/') + TempFileName;
    QFile temp(tempName);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(tempName, temp.errorString());
    // The size check and the flush bring out a failed write, such as on a full disk, while the
    // original file is still untouched.
    if (temp.write(kept) != kept.size() || !temp.flush())
        throw EInOutError(tempName, temp.errorString());
    temp.close();

    // QFile::rename does not overwrite an existing file, so an older backup has to be removed
    // before the new one can take its name.
    const QString backupName = ResolveNoCase(folder + QLatin1Char('/') + BackupFileName);
    if (QFileInfo::exists(backupName) && !QFile::remove(backupName))
        throw EInOutError(backupName, QStringLiteral("cannot be erased"));
    const QString newBackup = folder + QLatin1Char('/') + BackupFileName;
    if (!QFile::rename(fileName, newBackup))
        throw EInOutError(fileName, QStringLiteral("cannot be renamed to ") + BackupFileName);
    const QString target = folder + QLatin1Char('/') + QFileInfo(fileName).fileName();
    if (!QFile::rename(tempName, target))
        throw EInOutError(
            tempName, QStringLiteral("cannot be renamed to ") + QFileInfo(target).fileName());
}

// ---- The file as the editor keeps it open

void TPunchPatternFile::Open(const QString &fileName)
{
    // A file left open from before is closed first, so Open can be called repeatedly.
    Close();
    if (fileName.isEmpty())
        throw EInOutError(QStringLiteral("PUNCHES.DAT"), QStringLiteral("no settings folder"));
    file.setFileName(fileName);
    // ReadWrite creates a missing file and keeps an existing one.
    if (!file.open(QIODevice::ReadWrite)) throw EInOutError(fileName, file.errorString());
    position = 0;
}

void TPunchPatternFile::Close()
{
    if (file.isOpen()) file.close();
    position = 0;
}

int TPunchPatternFile::Size() const
{
    // Counts whole records only; a closed file counts as empty.
    return file.isOpen() ? int(file.size() / TPunchPattern::RecordSize) : 0;
}

void TPunchPatternFile::Seek(int n)
{
    // Positions count records from 0. Size() itself is allowed and means the end, where Write
    // appends and Read throws. With 3 records Seek(9) gives 3.
    position = qBound(0, n, Size());
}

TPunchPattern TPunchPatternFile::Read()
{
    TPunchPattern pattern;
    // The place in the file is set from position before each transfer, so position alone decides
    // which record is meant.
    if (!file.seek(qint64(position) * TPunchPattern::RecordSize))
        throw EInOutError(file.fileName(), file.errorString());
    const QByteArray bytes = file.read(TPunchPattern::RecordSize);
    if (bytes.size() != TPunchPattern::RecordSize)
        throw EInOutError(file.fileName(), QStringLiteral("read beyond the end of the file"));
    pattern.decode(bytes);
    // Moved only after a complete read. Position now equals the number, counted from 1, of the
    // record just read.
    ++position;
    return pattern;
}

void TPunchPatternFile::Write(const TPunchPattern &pattern)
{
    const QByteArray bytes = pattern.encode();
    // The flush makes the record visible to FindPunchPattern, which opens the file separately.
    if (!file.seek(qint64(position) * TPunchPattern::RecordSize)
        || file.write(bytes) != bytes.size() || !file.flush())
        throw EInOutError(file.fileName(), file.errorString());
    ++position;
}

// Returns the record number counted from 1, or 0 when the name is absent. The position moves too:
// just past the match, or to the end when there is none, and Save relies on the latter to append.
int TPunchPatternFile::FindName(const QString &name)
{
    position = 0;
    while (!Eof()) {
        if (Read().Name == name) return position;
    }
    return 0;
}

// ---- The editor

template<class Step> bool TPunchEditor::guarded(Step step)
{
    // Runs one step of the editor and turns an EInOutError into a message and false. Other
    // exceptions pass through.
    try {
        return step();
    } catch (const EInOutError &e) {
        showFileError(e);
        return false;
    }
}

bool TPunchEditor::Open()
{
    return guarded([this] {
        file.Open(PunchPatternFileName());
        showFirst();
        return true;
    });
}

// Leaves the position just behind the shown record, which Next and Previous rely on. An empty file
// shows a blank pattern with the position at 0.
void TPunchEditor::showFirst()
{
    file.Seek(0);
    Pattern = file.Eof() ? TPunchPattern() : file.Read();
}

bool TPunchEditor::Next()
{
    return CanNext() && guarded([this] {
        // The position already stands behind the shown record, so a plain read gives the next one.
        Pattern = file.Read();
        return true;
    });
}

bool TPunchEditor::Previous()
{
    return CanPrevious() && guarded([this] {
        // The shown record lies at position - 1, the one before it at position - 2. With record 3
        // shown the position is 3; Seek(1) then reads record 2 and leaves the position at 2.
        file.Seek(file.Position() - 2);
        Pattern = file.Read();
        return true;
    });
}

bool TPunchEditor::Save(
    const QString &name, const std::array<uint8_t, TPunchPattern::PinCount> &pins)
{
    if (name.isEmpty()) {
        MyMessageDlg(
            QString(), LangText("Není zadán název", "Name was not entered"), mtWarning, mbOK, 0);
        return false;
    }
    if (!file.IsOpen()) return false;
    return guarded([&] {
        const int found = file.FindName(name);
        if (found > 0) {
            // FindName counts from 1 and Seek from 0: a match in record 2 is overwritten at
            // position 1.
            file.Seek(found - 1);
            QString question = LangText(
                "Vzor %s již existuje. Přepsat?", "Pattern %s already exist. Overwrite it?");
            question.replace(QStringLiteral("%s"), name);
            if (MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) != mrYes)
                return false;
        }
        TPunchPattern pattern;
        pattern.Name = name.left(TPunchPattern::NameCapacity);
        // Any value other than 0 counts as a set pin and is stored as 1.
        for (size_t i = 0; i < pins.size(); ++i)
            pattern.Pins[i] = pins[i] != 0 ? 1 : 0;
        // Overwrites the record found, or appends when the search ran to the end.
        file.Write(pattern);
        Pattern = pattern;
        return true;
    });
}

bool TPunchEditor::Delete(const QString &name)
{
    if (!file.IsOpen() || file.Size() == 0) return false;
    const QString fileName = file.FileName();
    // DeletePunchPattern renames the file and puts another in its place, so it must not be held
    // open here.
    file.Close();
    const bool deleted = guarded([&] {
        DeletePunchPattern(name);
        return true;
    });
    // A delete that failed halfway leaves the file's name free and the patterns in the backup:
    // opening would create an empty file over which the next delete would throw the backup
    // away. The editor then stays without a file.
    Pattern = TPunchPattern();
    if (deleted || QFileInfo::exists(fileName)) {
        guarded([&] {
            file.Open(fileName);
            showFirst();
            return true;
        });
    }
    return true;
}
