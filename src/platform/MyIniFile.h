#pragma once
// Windows-style ini files ("[Section]", "Key=Value" lines), read and written the way ini
// files written on Windows expect: sections and keys compare without regard to letter case,
// booleans are "1"/"0", integers decimal (a "0x" or "$" prefix reads as hex), lines end with
// CR LF (a line that ends in LF or CR alone reads the same) and text is 8-bit (Windows-1250;
// a file that starts with a UTF-8 byte-order mark is read and written as UTF-8). A missing key
// or a value of the wrong form reads as the default.
//
// The whole file is read when the object is made; writes change the object at once and reach
// the disk on UpdateFile() or destruction. The file is then read again and only this object's
// changes are applied to it, so two objects on one file do not undo each other, and it is
// replaced in one step (a crash leaves the old or the new file, never half of one). Lines
// that nobody writes (comments, unknown sections) stay as they were.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TMyIniFile
{
public:
    explicit TMyIniFile(const QString &fileName);
    ~TMyIniFile();
    TMyIniFile(const TMyIniFile &) = delete;
    TMyIniFile &operator=(const TMyIniFile &) = delete;

    const QString &FileName() const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Section names in file order, each once.
    QStringList ReadSections() const;
    // Keys of one section in file order.
    QStringList ReadSection(const QString &section) const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Writes the pending changes; false when the file could not be written (the changes stay
    // pending). True when nothing was pending.
    bool UpdateFile();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An ini integer as a Windows reader of ini files takes it; false when `text` is not one.
bool ParseIniInteger(const QString &text, int &value);
