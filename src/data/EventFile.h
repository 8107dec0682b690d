#pragma once
// The working files of the open event and the event file that packs them.
//
// While an event is open each record kind lives in its own working file, the event's path
// (CurrentEventName, folder included) + ".$Q" + the kind's letter, beside the event file; in
// table mode the competitor kinds 11..17 live in the table engine's files in the folder of the
// event's name. Saving packs everything into "<name>.QVR": a header of 14 + 4 x 15 bytes
// (magic "TRKN", data version x 100, table byte, format level, two reserved bytes, part count,
// part sizes; little-endian) followed by the 15 parts, each the whole content of one working
// file, in a fixed order. In table mode parts 9..15 are the engine's table files instead
// (table byte 1), so a big event opens and saves at the speed of copying files. Neither mode
// loses the other's competitors: table mode loads own-record parts into its tables, and
// own-file mode reads our table files into its working files. Only Paradox tables are not read
// (the user is asked first).
//
// Saving writes a temporary file in the event's folder, syncs it and renames it over the event
// file, so a crash or a full disk never costs the last good save. An event file is checked
// whole before any file of the event is replaced (its table files opened in a folder of their
// own first): a damaged or foreign file is refused with a message and leaves every working
// file as it was.

#include "data/Def_Zav.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <array>
#include <cstdint>

class QIODevice;

inline constexpr int EventFileParts = 15;
inline constexpr int EventFileHeaderSize = 14 + 4 * EventFileParts; // 74
// Parts are copied in blocks of this many bytes, then the remainder.
inline constexpr int PackBlockSize = 4096;
// A path of this many characters or more is refused.
inline constexpr int MaxPathLength = 189;

struct TEventFileHeader
{
    QByteArray Magic = QByteArrayLiteral("TRKN");
    int32_t DataVersion = 0; // data version x 100
    uint8_t TablesByte = 0; // 1: parts 9..15 are table files (Paradox tables or ours)
    uint8_t FormatLevel = 0;
    uint8_t Reserved10 = 0;
    uint8_t Reserved11 = 0;
    int16_t PartCount = EventFileParts;
    std::array<int32_t, EventFileParts> PartSizes {};

    // 14 + 4 x the part count, the count taken as 0..15.
    int Size() const;
    // Size() bytes.
    QByteArray encode() const;
    // From the first bytes of a file: false when they are fewer than 14, or fewer than the
    // header's own size (sizes beyond them read as 0).
    bool decode(const QByteArray &bytes);
};

// The header of the event file the program writes, with part sizes 0.
TEventFileHeader NewEventFileHeader();

// The record kind of part 1..15: F N T K U V L B O Z C M P I E (part 5 climb, part 6 team
// variants).
TRecordKind EventFilePartKind(int part);
// base + ".$Q" + the kind's letter.
QString WorkingFileName(const QString &base, TRecordKind kind);
// base + ".QVR", or the existing file of that name in another letter case.
QString EventFileName(const QString &base);

// The data version of the event file checked last; the event's opening raises it to the
// version its settings hold and upgrades by it.
extern int32_t EventDataVersion;
// [Options] TestDataLevel, set by start-up: refuse event files of a newer format level.
extern bool TestDataLevel;

// ---- Working files

// Binds the working files to CurrentEventName; nothing is opened.
void AssignWorkingFiles();
bool EventFilesOpen();
// Opens the existing working files (and in table mode the tables). False, after telling the
// user, when a working file is missing or cannot be opened or the club table cannot be opened;
// nothing is left open then.
bool OpenEventFiles();
// Creates every working file empty (in table mode the tables too) and leaves them open.
// Throws EInOutError when a file cannot be created.
void CreateWorkingFiles();
// Creates the working files of kinds 11..17 empty, open.
void RewriteCompetitorFiles();
void CloseCompetitorFiles();
// Table mode: the folder of the event's name is created or emptied of the engine's files and
// the tables are created in it, open.
void CreateEventTables();
void CloseEventTables();
void CloseEventFiles();
// Deletes the working files of base (any letter case) and in table mode the engine's files in
// the folder base, which is removed when nothing else is left in it.
void DeleteWorkingFiles(const QString &base);
// Gives the working files of `from` the name `to` (existing files of `to` are replaced); in
// table mode the engine's files are copied into the folder `to`. Throws EInOutError.
void RenameWorkingFiles(const QString &from, const QString &to);

// ---- The event file

// Packs the open event's working files (those AssignWorkingFiles bound) into base + ".QVR",
// then closes them. False, after telling the user, when the event file could not be written:
// the previous event file is then untouched and the working files stay.
bool PackEventFile(const QString &base);
// Extracts base + ".QVR" into the working files of base (in table mode, unless for import, the
// competitor parts go into the tables). For import the working files and table files go to
// `target` (a path without extension) when one is given, so that nothing is written beside the
// other event, which may be open elsewhere. False, after telling the user, when the file is
// damaged, foreign or cannot be read; a refused file changes no working file.
bool UnpackEventFile(
    const QString &base, bool forImport = false, const QString &target = QString());
// Copy `size` bytes from the position of `from` to `to` in blocks of PackBlockSize bytes,
// then the remainder; false when a block is read or written short.
bool AppendFileToPack(QIODevice &from, QIODevice &to, qint64 size);
bool ExtractPackPart(QIODevice &from, QIODevice &to, qint64 size);
// Checks an event file's header before it is opened, asking where the user decides; sets
// EventDataVersion when the file is accepted.
bool CheckEventFile(const QString &fileName, bool conversionAllowed);

// ---- Paths and the data folder

// False for a path of MaxPathLength characters or more (with the message when `show`); `room`
// is what the data folder leaves for file names.
bool CheckPathLength(const QString &path, bool show, int &room);
bool CheckPathLength(const QString &path, bool show);
// Makes sure the data folder can take the event files, letting the user choose another one
// while it cannot; false when the user gives up.
bool CheckDataFolder();

// Back to the state of program start (for tests).
void ResetEventFiles();
