/*
 * Parses the ini text into sections of raw lines, answers the reads from that model and keeps the
 * writes as a queue of operations. Each change is cleaned, applied to the model in memory and
 * queued. UpdateFile loads the file afresh, replays the queue on that copy in order, writes it out
 * and then takes the copy as the new model. Both paths go through the same apply function, so
 * memory and disk get the same edits. Lines keep their text as read, which is how untouched ones
 * survive a save.
 */
#include "platform/MyIniFile.h"

#include "platform/CodePage.h"
#include "platform/WholeFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <vector>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The value is not stored: valueOf cuts it from the text on each read, so a write has just the
// text to replace.
struct Line
{
    QString text; // the line as it stands in the file
    QString key; // trimmed key of a "key=value" line; empty for other lines
};

struct Section
{
    QString name; // empty for the lines before the first section
    bool hasHeader = false;
    std::vector<Line> lines;
    QString header; // the header line as it stands in the file; empty for a new section
};

// After parse the first section is the one without a header, so there is a place for lines that
// come before any "[name]".
struct Model
{
    std::vector<Section> sections;
    bool utf8 = false;
};

enum class OpKind { Write, Delete, Erase };

struct Op
{
    OpKind kind;
    QString section;
    QString key;
    QString value;
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file never gets a line break, and so no extra key, from a value or a name.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Comment lines, lines without "=" and lines with nothing before it keep an empty key: lookups
// pass over them, but they are still written back. The first "=" divides, so "a=b=c" has the key
// "a" and the value "b=c".
Line parseLine(const QString &text)
{
    Line line {text, {}};
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq > 0) line.key = text.left(eq).trimmed();
    return line;
}

// Needs a line that has a key, so that there is a "=" to cut at. Trimming comes before the quotes
// are taken off, so spaces inside them stay: the value part of k=" x " reads as x with a space on
// both sides.
QString valueOf(const Line &line)
{
    QString value = line.text.mid(line.text.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value in matching quotes reads without them, as the Windows ini reader gives it.
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

Model parse(const QByteArray &bytes)
{
    Model model;
    QString text;
    if (bytes.startsWith(Utf8Bom)) {
        model.utf8 = true;
        QStringDecoder decoder(QStringConverter::Utf8);
        text = decoder.decode(bytes.mid(Utf8Bom.size()));
    } else {
        text = FromAnsi(bytes);
    }
    model.sections.push_back(Section {});
    // A file saved with CR alone is not one long header line: that would read no key of it
    // and lose all of them with the next write.
    const QStringList lines = SplitTextLines(text);
    for (const QString &raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            qsizetype end = t.indexOf(QLatin1Char(']'));
            // A header without its bracket still names a section: "[Main" has size 5, so the name
            // is the 4 characters after the "[".
            if (end < 0) end = t.size();
            model.sections.push_back(Section {t.mid(1, end - 1).trimmed(), true, {}, raw});
            continue;
        }
        model.sections.back().lines.push_back(parseLine(raw));
    }
    return model;
}

// Each line goes out with CR LF, whatever ended it when it was read. The encoding is the one parse
// found, so a file keeps its byte-order mark or its lack of one.
QByteArray serialize(const Model &model)
{
    QString text;
    for (const Section &section : model.sections) {
        // A comment after the name stays.
        if (section.hasHeader) {
            text += (section.header.isEmpty() ? QLatin1Char('[') + section.name + QLatin1Char(']')
                                              : section.header)
                + QLatin1String("\r\n");
        }
        for (const Line &line : section.lines)
            text += line.text + QLatin1String("\r\n");
    }
    if (model.utf8) {
        QStringEncoder encoder(QStringConverter::Utf8);
        return Utf8Bom + QByteArray(encoder.encode(text));
    }
    return ToAnsi(text);
}

// The first section of that name wins; a later one of the same name is not searched. The lines
// before the first header cannot be reached, not even with an empty name. Null when there is none.
Section *findSection(Model &model, const QString &name)
{
    for (Section &s : model.sections) {
        if (s.hasHeader && sameName(s.name, name)) return &s;
    }
    return nullptr;
}

// The pointer leads into the section's vector, so it holds until a line is inserted or erased.
// With a repeated key the first line wins.
Line *findLine(Section &section, const QString &key)
{
    for (Line &line : section.lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) return &line;
    }
    return nullptr;
}

// Runs on the model in memory and again on a freshly loaded one that another writer may have
// changed, so it looks everything up anew and takes nothing from the earlier run.
void apply(Model &model, const Op &op)
{
    Section *section = findSection(model, op.section);
    switch (op.kind) {
    case OpKind::Write: {
        if (!section) {
            model.sections.push_back(Section {op.section, true, {}});
            // Taken after the push, which may move the sections in memory.
            section = &model.sections.back();
        }
        if (Line *line = findLine(*section, op.key)) {
            // The key keeps the spelling of the file and loses the spaces around "=": writing 7
            // with the key "port" over "Port = 5" gives "Port=7".
            line->text = line->key + QLatin1Char('=') + op.value;
            return;
        }
        // After the last key of the section, so blank lines before the next one stay there.
        auto pos = section->lines.end();
        // With the lines "a=1" and "", the position steps back over the blank one, giving "a=1",
        // "b=2", "". A section of blank lines alone gets the key at its top.
        while (pos != section->lines.begin() && (pos - 1)->text.trimmed().isEmpty())
            --pos;
        section->lines.insert(pos, Line {op.key + QLatin1Char('=') + op.value, op.key});
        return;
    }
    case OpKind::Delete:
        if (section) {
            // Removes every line with this key. Were a repeated one left, it would become the
            // value that the next read finds.
            std::erase_if(section->lines,
                [&](const Line &l) { return !l.key.isEmpty() && sameName(l.key, op.key); });
        }
        return;
    case OpKind::Erase:
        // Sections that repeat the name go too, with all their lines. The header test keeps the
        // lines at the top of the file when the name is empty.
        std::erase_if(model.sections,
            [&](const Section &s) { return s.hasHeader && sameName(s.name, op.section); });
        return;
    }
}

// Reads the file; false when it exists but cannot be read (then nothing may overwrite it).
bool load(const QString &fileName, Model &model)
{
    QFile file(fileName);
    if (!file.exists()) {
        // A missing file counts as an empty one, so UpdateFile can go on and create it, in the
        // 8-bit code page.
        model = parse(QByteArray());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        model = parse(QByteArray());
        return false;
    }
    model = parse(file.readAll());
    return true;
}

} // namespace

struct TMyIniFile::Impl
{
    QString fileName;
    Model model;
    std::vector<Op> pending;

    // The operation is cleaned before it is applied and queued, so the replay in UpdateFile works
    // on the same names and values as memory did.
    void change(Op op)
    {
        op.section = oneLine(op.section.trimmed());
        op.key = oneLine(op.key.trimmed());
        op.value = oneLine(op.value);
        apply(model, op);
        pending.push_back(std::move(op));
    }
};

TMyIniFile::TMyIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    // When the file cannot be read the model stays empty and reads give their defaults. UpdateFile
    // loads again and stops before writing if that still fails.
    load(fileName, d->model);
}

TMyIniFile::~TMyIniFile()
{
    // The result is dropped here; a caller that must know whether the save worked calls UpdateFile
    // itself first.
    UpdateFile();
}

const QString &TMyIniFile::FileName() const
{
    return d->fileName;
}

QString TMyIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    Section *s = findSection(d->model, section);
    if (!s) return def;
    const Line *line = findLine(*s, key);
    // A key that is there with nothing after "=" gives an empty string, not the default.
    return line ? valueOf(*line) : def;
}

int TMyIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int value = 0;
    // A missing key comes back as an empty string, which is no integer, so it takes the same way
    // to the default as a malformed value.
    if (!ParseIniInteger(ReadString(section, key, QString()), value)) return def;
    return value;
}

bool TMyIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any integer other than 0 is true. A word such as "true" is not an integer and gives the
    // default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TMyIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    d->change(Op {OpKind::Write, section, key, value});
}

void TMyIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TMyIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMyIniFile::SectionExists(const QString &section) const
{
    return findSection(d->model, section) != nullptr;
}

bool TMyIniFile::ValueExists(const QString &section, const QString &key) const
{
    Section *s = findSection(d->model, section);
    return s && findLine(*s, key);
}

QStringList TMyIniFile::ReadSections() const
{
    // A set of the names seen: comparing each name with all before it held a device file of
    // some ten thousand sections for minutes.
    QStringList names;
    QSet<QString> seen;
    for (const Section &s : d->model.sections) {
        if (!s.hasHeader) continue;
        // Folded names make "Main" and "MAIN" one entry; the list shows the spelling that comes
        // first.
        const QString folded = s.name.toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        names.append(s.name);
    }
    return names;
}

// A key that stands twice in the section is listed twice.
QStringList TMyIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(d->model, section)) {
        for (const Line &line : s->lines) {
            if (!line.key.isEmpty()) keys.append(line.key);
        }
    }
    return keys;
}

void TMyIniFile::DeleteKey(const QString &section, const QString &key)
{
    d->change(Op {OpKind::Delete, section, key, {}});
}

void TMyIniFile::EraseSection(const QString &section)
{
    d->change(Op {OpKind::Erase, section, {}, {}});
}

bool TMyIniFile::UpdateFile()
{
    if (d->pending.empty()) return true;
    Model current;
    // Leaving here keeps a file that cannot be read from being replaced by one holding just the
    // pending changes.
    if (!load(d->fileName, current)) return false;
    // The order counts: a write followed by a delete of the same key must end without the key.
    for (const Op &op : d->pending)
        apply(current, op);
    WholeFile file(d->fileName);
    if (!file.open()) return false;
    file.write(serialize(current));
    if (!file.finish()) return false;
    // Reached after the file is complete, so a failed save keeps both model and queue for another
    // try. The new model also brings in what others wrote to the file meanwhile.
    d->model = std::move(current);
    d->pending.clear();
    return true;
}

// Takes off the sign, then the prefix, checks the digits and last the range. `value` is untouched
// when the result is false. "-$10" gives -16.
bool ParseIniInteger(const QString &text, int &value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.size() > 2 && t.front() == QLatin1Char('0')
        && (t.at(1) == QLatin1Char('x') || t.at(1) == QLatin1Char('X'))) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty()) return false;
    // Checked by hand because toULongLong skips leading white space: without this "+ 5" would pass
    // as 5.
    for (QChar c : std::as_const(t)) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hex)) return false;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok) return false;
    if (base == 16) {
        // Hex takes the 32 bits as they stand: "$FFFFFFFF" in a Windows ini file means -1.
        if (magnitude > 0xFFFFFFFFull) return false;
        const auto bits = int32_t(uint32_t(magnitude));
        // Negated in 64 bits, since the opposite of the lowest 32-bit number does not fit in 32.
        // "-$FFFFFFFF" gives 1.
        value = negative ? int(-int64_t(bits)) : bits;
        return true;
    }
    const qlonglong signedValue = negative ? -qlonglong(magnitude) : qlonglong(magnitude);
    // The magnitude is tested as well because the cast to signed can wrap: 18446744073709551615
    // turns into -1, which the other two tests would let through.
    if (magnitude > 0x80000000ull || signedValue > INT32_MAX || signedValue < INT32_MIN)
        return false;
    value = int(signedValue);
    return true;
}
