#pragma once
// Pin-punch patterns: the pattern a control's pin punch pricks into a paper card, up to 25
// pins in five rows of five, kept by name in "PUNCHES.DAT" (PunchPatternFileName(), the
// user's copy in the settings folder). Every control names its pattern.
//
// "PUNCHES.DAT" is a plain sequence of 29-byte records in the order they were saved: the name
// (length byte and up to 3 characters in the code page), then 25 pin bytes, top row first and
// within a row the leftmost pin of the editor first; any byte but 0 is a pin. Records are read
// and written field by field. A trailing piece shorter than a record is no record.
//
// Saves and deletes go to disk at once. A delete writes the remaining records to "$$$PUNC.TMP",
// keeps the previous file as "PUNCHES.~DA" and renames the new one into place, all in the
// file's folder, so an interrupted delete never leaves the folder without the old patterns.
// Input and output errors throw EInOutError.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <array>
#include <cstdint>

class QPainter;

struct TPunchPattern
{
    static constexpr int RecordSize = 29;
    static constexpr int NameCapacity = 3;
    static constexpr int PinCount = 25;

    QString Name;
    std::array<uint8_t, PinCount> Pins {}; // row r, pin k (1-based) at (r - 1) * 5 + k - 1

    bool Pin(int row, int pin) const { return Pins[size_t((row - 1) * 5 + pin - 1)] != 0; }
    bool operator==(const TPunchPattern &) const = default;

    void decode(const QByteArray &bytes);
    QByteArray encode() const;
};

// Every record of the pattern file in file order; false when it cannot be read.
bool ReadPunchPatterns(const QString &fileName, QList<TPunchPattern> &patterns);

// One exact look-up in PUNCHES.DAT. By number (byName false) `id` is the record number, 1 for
// the first; by name the first record whose name is `id` exactly. False, with the empty pattern
// (the stand-in for a missing one), when the file cannot be read or holds no such record.
bool FindPunchPattern(const QString &id, bool byName, TPunchPattern &pattern);

// Draws the pattern into a cell of `width` x `height` pixels at left, top: a filled black dot
// per pin on a grid of 11 x 11 steps. The dots are mirrored left to right against the editor's
// view, as the pins come through on the other side of the card. An id of spaces only, a pattern
// that is missing, or a file that cannot be read draw nothing.
void DrawPunchPattern(
    int left, int top, const QString &id, int width, int height, bool byName, QPainter &canvas);

// The pattern names of the controls as text: one line per control, "%3d %-3s" of its code and
// pattern. Export asks for a file (in the documents folder) and writes every control of every
// stage in key order; import asks for a file and sets the patterns of the current stage's
// controls, skipping lines whose code is no control of that stage; the file is read in the
// code page or as UTF-8 with any line ends, and one in two encodings, in UTF-16 or holding a
// NUL byte is refused whole. Both answer false when the user cancelled or a file error was
// shown.
bool ExportControlPunches();
bool ImportControlPunches();
// The same without the dialogs; they throw EInOutError.
void WriteControlPunches(const QString &fileName);
void ReadControlPunches(const QString &fileName);

// Rewrites the pattern file without the records named `name` exactly (a name of more than 3
// characters matches none); the previous file stays as "PUNCHES.~DA".
void DeletePunchPattern(const QString &name);

// PUNCHES.DAT open for browsing and editing, as the pattern editor keeps it: a position
// between records (n records lie before it), reads and writes at the position.
class TPunchPatternFile
{
public:
    // Opens the file for reading and writing, creating it empty when it is missing; throws
    // EInOutError when that fails.
    void Open(const QString &fileName);
    void Close();
    bool IsOpen() const { return file.isOpen(); }
    QString FileName() const { return file.fileName(); }

    int Size() const; // whole records
    int Position() const { return position; }
    void Seek(int n);
    bool Eof() const { return position >= Size(); }
    // The record at the position; the position moves past it.
    TPunchPattern Read();
    // Over the record at the position, or appended at the end; the position moves past it.
    void Write(const TPunchPattern &pattern);
    // From the first record: the number (1-based) of the first whose name is `name` exactly,
    // 0 when none; the position is left after the record found, or at the end.
    int FindName(const QString &name);

private:
    QFile file;
    int position = 0;
};

// The logic of the pattern editor window. The shown record is the one before the position
// (position p shows record p); the window maps Pattern to its name edit and check boxes. A file
// error is shown to the user and ends the step (false).
class TPunchEditor
{
public:
    // Opens (or creates) PUNCHES.DAT and shows its first record, or an empty pattern when it
    // has none.
    bool Open();
    void Close() { file.Close(); }

    bool CanNext() const { return file.IsOpen() && file.Position() < file.Size(); }
    bool CanPrevious() const { return file.IsOpen() && file.Position() > 1; }
    // False when there was nothing to move to.
    bool Next();
    bool Previous();
    // The pattern `name` as typed, pins from `pins`. An empty name is refused with a warning;
    // an existing name is overwritten only when the user says so. True when written.
    bool Save(const QString &name, const std::array<uint8_t, TPunchPattern::PinCount> &pins);
    // Deletes the records of that name (DeletePunchPattern) and shows the first one left, or
    // an empty pattern; false, with nothing changed, when the file holds no record. A delete
    // that fails leaves the editor without a file when the file is no longer there.
    bool Delete(const QString &name);

    TPunchPattern Pattern; // what the window shows
    const TPunchPatternFile &File() const { return file; }

private:
    template<class Step> bool guarded(Step step);
    void showFirst();
    TPunchPatternFile file;
};
