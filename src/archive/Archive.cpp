#include "archive/Archive.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void unsupported(const char *operation)
{
    throw std::logic_error(std::string("archive convertor does not support ") + operation);
}

// A loop's hold on the provider: the convertor is set for its duration, and a loop that leaves
// by an error closes the file (the error of the close itself is dropped: the first one counts).
class LoopScope
{
public:
    LoopScope(DataProvider &provider, ArchiveRecordConvertor *convertor) : provider(provider)
    {
        provider.Convertor = convertor;
    }
    ~LoopScope()
    {
        provider.Convertor = nullptr;
        if (closed) return;
        try {
            provider.Close();
        } catch (const std::exception &) {
        }
    }
    LoopScope(const LoopScope &) = delete;
    LoopScope &operator=(const LoopScope &) = delete;
    void close()
    {
        closed = true;
        provider.Close();
    }

private:
    DataProvider &provider;
    bool closed = false;
};

// Every line after the header, parsed into Items unless `parse` is false, until `line` answers
// true. The caller's LoopScope closes the file when this leaves by an error.
void readLines(DataProvider &provider, const QString &fileName, const std::function<bool()> &line,
    bool parse = true, std::optional<QByteArray> *header = nullptr)
{
    provider.OpenRead(fileName);
    if (!provider.Eof() && provider.Definition().Header) {
        provider.ReadLine();
        if (header) *header = provider.LineBytes();
    }
    while (!provider.Eof()) {
        provider.ReadLine();
        if (parse) provider.ParseLine(provider.GetLine());
        if (line()) break;
    }
}

// For each pair the last item of that name decides: it must exist and hold the value exactly.
bool lineMatches(const TItemList &items, const QStringList &fieldNames, const QStringList &values)
{
    for (qsizetype pair = 0; pair < fieldNames.size(); ++pair) {
        const ItemRecord *last = nullptr;
        for (const ItemRecord &item : items)
            if (item.Name == fieldNames.at(pair)) last = &item;
        if (!last || pair >= values.size() || last->Value != values.at(pair)) return false;
    }
    return true;
}

// The gauge with the hourglass of a long archive operation, stopped on every way out.
class GaugeScope : public TGaugeRun
{
public:
    explicit GaugeScope(int maximum)
        : TGaugeRun(LangText("Zpracování archivu", "Processing the archive"), maximum)
    {
    }
};

// A new file written beside `fileName` under a name of its own, put in place only once it is
// complete. The temporary file goes away with the object unless it was put in place.
class SiblingFile
{
public:
    explicit SiblingFile(const QString &fileName) : target(fileName)
    {
        // Renaming over a read-only file succeeds where the folder may be written: the file
        // is refused here, before the work, under its own name. The rights asked about are the
        // ones the program writes with (its effective ones), as an open for writing would be.
        const QFileInfo info(fileName);
        if (info.exists()
            && faccessat(AT_FDCWD, QFile::encodeName(fileName).constData(), W_OK, AT_EACCESS) != 0)
            throw EInOutError(
                fileName, LangText("soubor je jen pro čtení", "the file is read-only"));
        temp.setFileTemplate(fileName + QStringLiteral(".XXXXXX"));
        if (!temp.open()) throw EInOutError(fileName, temp.errorString());
        temp.close();
        // The archive keeps its permissions; a new one gets those of an ordinary file.
        const QFileDevice::Permissions permissions = info.exists() ? QFile::permissions(fileName)
                                                                   : QFileDevice::ReadOwner
                | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        temp.setPermissions(permissions);
    }
    QString name() const { return temp.fileName(); }

    // Renames the new file over the archive in one step, so that the archive's name always
    // holds the old file or the new one. With `backup` the old file stays under that name too
    // (an older backup is replaced): a hard link where the file system has them, else a copy,
    // made before the rename.
    void replaceTarget(const QString &backup = QString())
    {
        if (!backup.isEmpty() && QFileInfo::exists(target)) {
            std::error_code error;
            std::filesystem::remove(path(backup), error);
            error.clear();
            std::filesystem::create_hard_link(path(target), path(backup), error);
            if (error) {
                error.clear();
                std::filesystem::copy_file(path(target), path(backup),
                    std::filesystem::copy_options::overwrite_existing, error);
                if (error)
                    throw EInOutError(backup, QString::fromLocal8Bit(error.message().c_str()));
            }
        }
        rename(name(), target);
    }

private:
    static std::filesystem::path path(const QString &name)
    {
        return std::filesystem::path(QFile::encodeName(name).toStdString());
    }
    // Replaces `to` at once, as the file system renames.
    static void rename(const QString &from, const QString &to)
    {
        std::error_code error;
        std::filesystem::rename(path(from), path(to), error);
        if (error) throw EInOutError(to, QString::fromLocal8Bit(error.message().c_str()));
    }

    QString target;
    QTemporaryFile temp;
};

} // namespace

// ---- ArchiveRecordConvertor

bool ArchiveRecordConvertor::UpdateEvent(bool)
{
    unsupported("UpdateEvent");
}

void ArchiveRecordConvertor::BeginList(int)
{
    unsupported("BeginList");
}

void ArchiveRecordConvertor::EndList()
{
    unsupported("EndList");
}

void ArchiveRecordConvertor::AddToList()
{
    unsupported("AddToList");
}

int ArchiveRecordConvertor::ListCount() const
{
    unsupported("ListCount");
}

bool ArchiveRecordConvertor::ListItemMatches(int) const
{
    unsupported("ListItemMatches");
}

void ArchiveRecordConvertor::ReplaceListItem(int)
{
    unsupported("ReplaceListItem");
}

void ArchiveRecordConvertor::LoadListItem(int)
{
    unsupported("LoadListItem");
}

bool ArchiveRecordConvertor::HasKey() const
{
    unsupported("HasKey");
}

QString ArchiveRecordConvertor::RecordKey() const
{
    unsupported("RecordKey");
}

QString ArchiveRecordConvertor::UpdateKey(const TItemList &) const
{
    return QString();
}

void ArchiveRecordConvertor::LoadLineAsEvent(const TItemList &items, bool)
{
    SetItems(items);
}

// ---- The line loops

bool DataProvider::ProcessLines(const QString &fileName, ArchiveRecordConvertor *convertor,
    const QStringList &fieldNames, const QStringList &values, TLineProcessMode mode,
    TArchiveCounts *counts)
{
    LoopScope scope(*this, convertor);
    // Imports and updates write many records: one transaction per table file, not one each.
    std::optional<TTableBatch> batch;
    if (mode == lpImport || mode == lpUpdate || mode == lpUpdateOverwrite)
        batch.emplace({rkClub, rkPerson, rkRun, rkTeam});
    TArchiveCounts done;
    bool found = false;
    qsizetype lineNumber = 0; // of the file, the header counted
    QSet<QString> doubledKeys; // of an update: keys that more than one line of the file gives
    const auto handle = [&] {
        // A blank line, or one of separators alone as spreadsheets leave them, names nobody.
        if (mode != lpFind && mode != lpCollect
            && std::all_of(Items.cbegin(), Items.cend(),
                [](const ItemRecord &item) { return item.Value.isEmpty(); }))
            return false;
        if (convertor) convertor->SetItems(Items);
        switch (mode) {
        case lpImport:
            if (convertor) convertor->Refused = false;
            if (convertor && convertor->AppendToEvent()) {
                ++done.Imported;
            } else {
                ++done.Refused;
                if (convertor && convertor->Refused && done.FirstRefusal.isEmpty())
                    done.FirstRefusal = QStringLiteral("line %1: %2")
                                            .arg(lineNumber)
                                            .arg(convertor->RefusalReason);
            }
            break;
        case lpUpdate:
        case lpUpdateOverwrite:
            if (convertor) convertor->Refused = false;
            if (convertor && !doubledKeys.isEmpty()
                && doubledKeys.contains(convertor->UpdateKey(Items)))
                ++done.Refused;
            else if (convertor && convertor->UpdateEvent(mode == lpUpdateOverwrite))
                ++done.Updated;
            else if (convertor && convertor->Refused)
                ++done.Refused;
            else
                ++done.Unchanged;
            break;
        case lpFind:
            found = lineMatches(Items, fieldNames, values);
            break;
        case lpCollect:
            if (convertor) convertor->AddToList();
            break;
        }
        return found;
    };
    if (batch) {
        // The whole file is read before the first record changes: a file that breaks off midway
        // (a line too long, a read error) fails with the event as it was.
        QStringList texts;
        readLines(
            *this, fileName,
            [&] {
                texts.append(GetLine());
                return false;
            },
            false);
        scope.close();
        if (convertor && (mode == lpUpdate || mode == lpUpdateOverwrite)) {
            QSet<QString> keys;
            for (const QString &text : std::as_const(texts)) {
                ParseLine(text);
                const QString key = convertor->UpdateKey(Items);
                if (key.isEmpty()) continue;
                if (keys.contains(key))
                    doubledKeys.insert(key);
                else
                    keys.insert(key);
            }
        }
        // An event that can hold no more refuses every further line the same way: one
        // refusal ends the import, not one message box per line of a national register.
        std::optional<TRecordRefusalHold> refusals;
        if (mode == lpImport) refusals.emplace();
        const GaugeScope gauge(int(texts.size()));
        for (qsizetype line = 0; line < texts.size(); ++line) {
            lineNumber = line + 1 + (FDefinition.Header ? 1 : 0);
            ParseLine(texts.at(line));
            handle();
            if ((line & 0x3FF) == 0) gauge.Step(int(line));
            if (refusals && refusals->Refused()) {
                done.Refused += int(texts.size() - line - 1);
                done.Stop = refusals->Message();
                break;
            }
        }
    } else {
        readLines(*this, fileName, handle);
        scope.close();
    }
    // Rolled back: whatever the lines did is gone, and the operation failed.
    if (batch && !batch->Commit(false))
        throw std::runtime_error(TableBatchFailureText().toStdString());
    if (counts) *counts = done;
    return found;
}

bool DataProvider::FindLine(const QString &fileName, ArchiveRecordConvertor *convertor,
    const QStringList &fieldNames, const QStringList &values)
{
    return ProcessLines(fileName, convertor, fieldNames, values, lpFind);
}

void DataProvider::IterateLines(const QString &fileName, ArchiveRecordConvertor *convertor,
    const std::function<void()> &procedure)
{
    LoopScope scope(*this, convertor);
    readLines(*this, fileName, [&] {
        procedure();
        return false;
    });
    scope.close();
}

void DataProvider::IterateLineTexts(
    const QString &fileName, const std::function<void(const QString &line)> &procedure)
{
    LoopScope scope(*this, nullptr);
    readLines(
        *this, fileName,
        [&] {
            procedure(GetLine());
            return false;
        },
        false);
    scope.close();
}

void DataProvider::ExportEventRecords(TRecordKind kind, const QList<int64_t> &keys,
    const QString &fileName, ArchiveRecordConvertor *convertor)
{
    if (!convertor) throw std::logic_error("archive export without a convertor");
    TBusyCursor busy;
    LoopScope scope(*this, convertor);
    SiblingFile file(fileName);
    OpenWrite(file.name());
    if (FDefinition.Header) WriteHeader();
    for (int64_t key : keys) {
        const int32_t id = kind == rkRun ? SeekIndex(rkRun, key) : int32_t(uint32_t(key));
        if (id > 0 && ReadRecordById(kind, id)) {
            convertor->LoadFromEvent();
            Items = convertor->GetItems();
            SetLine(FormatLine());
            WriteLine();
        }
        QCoreApplication::processEvents();
    }
    scope.close();
    file.replaceTarget();
}

void DataProvider::MergeEventRecords(TRecordKind kind, const QString &fileName, int mode,
    ArchiveRecordConvertor *convertor, TArchiveCounts *counts)
{
    if (!convertor) throw std::logic_error("archive merge without a convertor");
    TBusyCursor busy;
    LoopScope scope(*this, convertor);
    // Taken first: a folder or a file that cannot be written fails before any work.
    SiblingFile file(fileName);

    convertor->BeginList(mode);
    struct ListEnd
    {
        ArchiveRecordConvertor *convertor;
        ~ListEnd()
        {
            try {
                convertor->EndList();
            } catch (const std::exception &) {
            }
        }
    } listEnd {convertor};

    // The file's lines as read, and the event record that replaced each (-1 none, -2 more than
    // one: the key is doubled). Entries are found by their key through the hash, not by
    // comparing every record with every entry.
    QList<QByteArray> lines;
    std::optional<QByteArray> header;
    QMultiHash<QString, int> entries;
    bool utf8 = false;
    bool mark = false;
    if (QFileInfo::exists(fileName)) {
        readLines(
            *this, fileName,
            [&] {
                convertor->SetItems(Items);
                entries.insert(convertor->RecordKey(), convertor->ListCount());
                convertor->AddToList();
                lines.append(LineBytes());
                return false;
            },
            true, &header);
        utf8 = Utf8();
        mark = Utf8Mark();
        Close();
    }
    std::vector<int> replacedBy(size_t(lines.size()), -1);
    TArchiveCounts done;

    const GaugeScope gauge(RecordCount(kind == rkRun ? rkPerson : kind));
    int walked = 0;
    const auto merge = [&] {
        if ((++walked & 0xFF) == 0) gauge.Step(walked);
        convertor->LoadFromEvent();
        if (!convertor->HasKey()) return;
        const QString key = convertor->RecordKey();
        QList<int> matching;
        for (int index : entries.values(key))
            if (convertor->ListItemMatches(index)) matching.append(index);
        if (matching.isEmpty()) {
            entries.insert(key, convertor->ListCount());
            convertor->AddToList();
            ++done.Added;
            return;
        }
        // Two lines of one key, or a line that another event record of its key took already:
        // which line is whose cannot be told, so none is written over.
        const bool fromFileOnly = std::all_of(
            matching.cbegin(), matching.cend(), [&](int index) { return index < lines.size(); });
        if (matching.size() > 1 || !fromFileOnly) {
            for (int index : std::as_const(matching))
                if (index < lines.size()) replacedBy[size_t(index)] = -2;
            ++done.Refused;
            return;
        }
        const int index = matching.first();
        if (replacedBy[size_t(index)] != -1) {
            replacedBy[size_t(index)] = -2;
            ++done.Refused;
            return;
        }
        convertor->ReplaceListItem(index);
        replacedBy[size_t(index)] = walked;
    };
    const auto all = [] { return true; };
    if (kind == rkRun) {
        // Each person with its first run of the current stage in key order (its own run before
        // any relay leg), taken from one pass over the stage's runs.
        QHash<int32_t, int32_t> runOfPerson;
        WalkStageRuns(CurrentStage, [&] {
            if (RunBuf.Id_Comp > 0 && !runOfPerson.contains(RunBuf.Id_Comp))
                runOfPerson.insert(RunBuf.Id_Comp, RunBuf.Header.Id);
            return false;
        });
        for (int32_t personId : LiveRecordIds(rkPerson, all)) {
            const auto run = runOfPerson.constFind(personId);
            if (run == runOfPerson.cend()) continue;
            if (ReadRecordById(rkPerson, personId) && GetRecordById(rkRun, *run)) merge();
        }
    } else {
        for (int32_t id : LiveRecordIds(kind, all))
            if (ReadRecordById(kind, id)) merge();
    }

    OpenWrite(file.name(), utf8, mark || !QFileInfo::exists(fileName));
    // The register's own header line stays as it was: its words are the federation's.
    if (header)
        WriteLineBytes(*header);
    else if (FDefinition.Header)
        WriteHeader();
    const int count = convertor->ListCount();
    for (int index = 0; index < count; ++index) {
        const bool fromFile = index < lines.size();
        if (fromFile && replacedBy[size_t(index)] < 0) {
            WriteLineBytes(lines.at(index));
            if (replacedBy[size_t(index)] == -1) ++done.Unchanged;
            continue;
        }
        QString tail;
        if (!fromFile) {
            convertor->LoadListItem(index);
            Items = convertor->GetItems();
        } else {
            const QString text = ArchiveLineText(lines.at(index), utf8);
            ParseLine(text);
            const TItemList old = Items;
            // Columns after the definition's, a region or a note kept in a spreadsheet, stay.
            tail = LineTail(text);
            convertor->LoadLineAsEvent(old, false);
            const TItemList cut = convertor->GetItems();
            convertor->LoadLineAsEvent(old, true);
            const TItemList codePage = convertor->GetItems();
            // The event's record, loaded once the line's own cuts are taken.
            convertor->LoadListItem(index);
            Items = convertor->GetItems();
            bool changed = false;
            for (qsizetype i = 0; i < Items.size() && i < old.size(); ++i) {
                // Columns the convertor does not read keep what the line held, and so do
                // values the event holds as the line has them.
                const QString value = Items.at(i).Value.trimmed();
                if (!convertor->ReadsField(Items.at(i).Name)
                    || (i < cut.size() && value == cut.at(i).Value.trimmed())
                    || (i < codePage.size() && value == codePage.at(i).Value.trimmed())) {
                    Items[i].Value = old.at(i).Value;
                } else {
                    changed = true;
                }
            }
            if (!changed) {
                WriteLineBytes(lines.at(index));
                ++done.Unchanged;
                continue;
            }
            ++done.Updated;
        }
        SetLine(FormatLine() + tail);
        WriteLine();
    }
    scope.close();
    file.replaceTarget(fileName + QStringLiteral(".bak"));
    if (counts) *counts = done;
}

// ---- Archive

Archive::Archive(const QString &fileName, const QString &definitionFileName, TRecordKind recordKind)
    : FileName(fileName), RecordKind(recordKind),
      Provider(CreateDataProviderFromFile(definitionFileName))
{
}

Archive::Archive(const QString &fileName, std::unique_ptr<DataProvider> provider)
    : FileName(fileName), Provider(std::move(provider))
{
}

Archive::~Archive() = default;

int Archive::ImportToEvent()
{
    Counts = TArchiveCounts();
    Provider->ProcessLines(FileName, Convertor.get(), {}, {}, lpImport, &Counts);
    return Counts.Imported;
}

int Archive::UpdateEventRecords()
{
    Counts = TArchiveCounts();
    Provider->ProcessLines(FileName, Convertor.get(), {}, {}, lpUpdate, &Counts);
    return Counts.Updated;
}

void Archive::ExportRecords(const QList<int64_t> &keys)
{
    Provider->ExportEventRecords(RecordKind, keys, FileName, Convertor.get());
}

bool Archive::Find(const QString &fieldName, const QString &value)
{
    return Provider->FindLine(FileName, Convertor.get(), {fieldName}, {value});
}

bool Archive::FindByTwoFields(const QString &fieldName1, const QString &fieldName2,
    const QString &value1, const QString &value2)
{
    return Provider->FindLine(
        FileName, Convertor.get(), {fieldName1, fieldName2}, {value1, value2});
}

void Archive::IterateItems(const std::function<void()> &procedure)
{
    Provider->IterateLines(FileName, Convertor.get(), procedure);
}

bool Archive::LookupValue(
    const QString &fieldName, const QString &value, const QString &resultFieldName, QString &result)
{
    TBusyCursor busy;
    if (!Find(fieldName, value)) return false;
    for (const ItemRecord &item : std::as_const(Provider->Items)) {
        if (item.Name != resultFieldName) continue;
        result = item.Value;
        break;
    }
    return true;
}

void Archive::UpdateFromEvent(int mode)
{
    Counts = TArchiveCounts();
    Provider->MergeEventRecords(RecordKind, FileName, mode, Convertor.get(), &Counts);
}

namespace {
TArchiveViewerHook viewerHook;
} // namespace

void SetArchiveViewerHook(TArchiveViewerHook hook)
{
    viewerHook = std::move(hook);
}

bool ViewArchive(const QString &fileName, const QString &definitionFileName,
    const std::function<void(const TItemList &)> &copy)
{
    if (!viewerHook) return false;
    viewerHook(fileName, definitionFileName, copy);
    return true;
}

QString ArchiveKeyText(const QString &text)
{
    return AnsiRoundTrip(text);
}

QString ArchiveHeldText(const QString &text, int length, bool codePage)
{
    const QString cut = text.trimmed().left(length).trimmed();
    return codePage ? AnsiRoundTrip(cut) : cut;
}

int32_t ArchiveClassId(const QString &name)
{
    if (name.isEmpty()) return 0;
    int32_t id = FindClassId(name);
    if (id > 0) return id;
    InitClassBuffer();
    ClassBuf.Name = name.left(10);
    return AppendCurrentRecord(rkClass) ? GetBufferId(rkClass) : 0;
}

void ShowArchiveError(const std::exception &error)
{
    MyMessageDlg(QString(), QString::fromUtf8(error.what()), mtError, mbOK, 0);
}

QString ArchiveCountsText(TArchiveAction action, const TArchiveCounts &counts)
{
    QString text;
    QStringList args;
    switch (action) {
    case TArchiveAction::Import:
        text = LangText("Importováno: %s, neimportováno: %s.", "Imported: %s, not imported: %s.");
        args << QString::number(counts.Imported) << QString::number(counts.Refused);
        break;
    case TArchiveAction::Update:
        text = LangText("Aktualizováno: %s, bez shody: %s, vynecháno (zdvojený klíč): %s.",
            "Updated: %s, without a match: %s, passed over (doubled key): %s.");
        args << QString::number(counts.Updated) << QString::number(counts.Unchanged)
             << QString::number(counts.Refused);
        break;
    case TArchiveAction::Merge:
        text = LangText("Přepsáno řádků: %s, přidáno: %s, beze změny: %s, vynecháno (zdvojený "
                        "klíč): %s.",
            "Lines rewritten: %s, added: %s, left unchanged: %s, passed over (doubled key): %s.");
        args << QString::number(counts.Updated) << QString::number(counts.Added)
             << QString::number(counts.Unchanged) << QString::number(counts.Refused);
        break;
    }
    text = FormatS(text, args);
    if (!counts.FirstRefusal.isEmpty()) text += QLatin1Char(' ') + counts.FirstRefusal;
    if (!counts.Stop.isEmpty()) text += QLatin1Char(' ') + counts.Stop;
    return text;
}

void ShowArchiveCounts(TArchiveAction action, const TArchiveCounts &counts)
{
    const TMsgDlgType type = !counts.Stop.isEmpty() ? mtError
        : !counts.FirstRefusal.isEmpty()            ? mtWarning
                                                    : mtInformation;
    MyMessageDlg(QString(), ArchiveCountsText(action, counts), type, mbOK, 0);
}
