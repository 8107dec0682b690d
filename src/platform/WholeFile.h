#pragma once
// A file written whole or not at all. The bytes go to a temporary file beside the target,
// which takes the target's place only once every byte has reached the disk; a write the
// system refused or cut short (a full disk, a file-size limit, a stick pulled out) leaves the
// earlier file as it was, or no file, and names the file and the reason.
//
// QSaveFile alone does not do this: it checks only the writes made through write(), and the
// last buffered block, written when the file is closed, can fail without commit() saying so.

#include <QtCore/QSaveFile>

class WholeFile : public QSaveFile
{
public:
    explicit WholeFile(const QString &name);
    ~WholeFile() override;

    // Opens for writing; false with errorString() when the temporary file cannot be created.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Writes out what is still buffered and makes sure every write reached the disk; otherwise
    // removes the new file and answers false. Lets several files be checked before any of them
    // replaces its earlier file (commit()).
    bool prepare();
    // Puts the file in place when every write reached the disk; otherwise removes the new file
    // and answers false, errorString() saying why.
    bool finish();
    // finish(), throwing EInOutError with the file's name and the reason when it fails.
    void finishOrThrow();
    // Drops what was written; the earlier file stays.
    void discard();

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    void fail(const QString &reason);
    QString failure;
};

// Appending to a file that grows (logs, card logs, buffers). Bytes the disk refuses stay in
// memory and go out, in order, before the next bytes appended to the same file, so nothing is
// lost while the disk is full; the file never keeps part of a refused piece.
enum class TAppendResult {
    Written, // the file holds everything appended to it
    Failed, // the first failure since the file last took everything: tell the user
    StillFailing, // the bytes wait with the earlier ones; told already
};
TAppendResult AppendToFile(
    const QString &fileName, const QByteArray &bytes, QString *reason = nullptr);
// Forgets the bytes waiting for every file (tests).
void ResetPendingAppends();
