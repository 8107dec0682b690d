#include "archive/Archive.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TableBatch.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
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
    bool parse = true)
{
    provider.OpenRead(fileName);
    if (!provider.Eof() && provider.Definition().Header) provider.ReadLine();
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

// A new file written beside `fileName` under a name of its own, put in place only once it is
// complete. The temporary file goes away with the object unless it was put in place.
class SiblingFile
{
public:
    explicit SiblingFile(const QString &fileName) : target(fileName)
    {
        temp.setFileTemplate(fileName + QStringLiteral(".XXXXXX"));
        if (!temp.open()) throw EInOutError(fileName, temp.errorString());
        temp.close();
        // The archive keeps its permissions; a new one gets those of an ordinary file.
        const QFileDevice::Permissions permissions = QFileInfo::exists(fileName)
            ? QFile::permissions(fileName)
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther;
        temp.setPermissions(permissions);
    }
    QString name() const { return temp.fileName(); }

    // Renames the new file over the archive, which is kept under `backup` when that is given
    // (an older backup is replaced); when the last step fails the archive is put back.
    void replaceTarget(const QString &backup = QString())
    {
        const bool keep = !backup.isEmpty() && QFileInfo::exists(target);
        if (keep) rename(target, backup);
        try {
            rename(name(), target);
        } catch (const EInOutError &) {
            if (keep) {
                std::error_code ignored;
                std::filesystem::rename(path(backup), path(target), ignored);
            }
            throw;
        }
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

// ---- The line loops

bool DataProvider::ProcessLines(const QString &fileName, ArchiveRecordConvertor *convertor,
    const QStringList &fieldNames, const QStringList &values, TLineProcessMode mode, int *handled)
{
    LoopScope scope(*this, convertor);
    // Imports and updates write many records: one transaction per table file, not one each.
    std::optional<TTableBatch> batch;
    if (mode == lpImport || mode == lpUpdate || mode == lpUpdateOverwrite)
        batch.emplace({rkClub, rkPerson, rkRun, rkTeam});
    int count = 0;
    bool found = false;
    const auto handle = [&] {
        // A blank line, or one of separators alone as spreadsheets leave them, names nobody.
        if (mode != lpFind && mode != lpCollect
            && std::all_of(Items.cbegin(), Items.cend(),
                [](const ItemRecord &item) { return item.Value.isEmpty(); }))
            return false;
        if (convertor) convertor->SetItems(Items);
        switch (mode) {
        case lpImport:
            if (convertor && convertor->AppendToEvent()) ++count;
            break;
        case lpUpdate:
        case lpUpdateOverwrite:
            if (convertor && convertor->UpdateEvent(mode == lpUpdateOverwrite)) ++count;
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
        for (const QString &text : std::as_const(texts)) {
            ParseLine(text);
            handle();
        }
    } else {
        readLines(*this, fileName, handle);
        scope.close();
    }
    // Rolled back: whatever the lines did is gone, and the operation failed.
    if (batch && !batch->Commit(false))
        throw std::runtime_error(TableBatchFailureText().toStdString());
    if (handled) *handled = count;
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

void DataProvider::MergeEventRecords(
    TRecordKind kind, const QString &fileName, int mode, ArchiveRecordConvertor *convertor)
{
    if (!convertor) throw std::logic_error("archive merge without a convertor");
    LoopScope scope(*this, convertor);
    // Taken first: a folder that cannot be written fails before any work.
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

    // The file's lines as read, and whether an event record replaced each. Entries are found
    // by their key through the hash, not by comparing every record with every entry.
    QList<QByteArray> lines;
    std::vector<bool> replaced;
    QMultiHash<QString, int> entries;
    bool utf8 = false;
    if (QFileInfo::exists(fileName)) {
        readLines(*this, fileName, [&] {
            convertor->SetItems(Items);
            entries.insert(convertor->RecordKey(), convertor->ListCount());
            convertor->AddToList();
            lines.append(LineBytes());
            return false;
        });
        utf8 = Utf8();
        Close();
    }
    replaced.assign(size_t(lines.size()), false);

    const auto merge = [&] {
        convertor->LoadFromEvent();
        if (!convertor->HasKey()) return;
        const QString key = convertor->RecordKey();
        QList<int> candidates = entries.values(key);
        std::sort(candidates.begin(), candidates.end());
        bool matched = false;
        for (int index : std::as_const(candidates)) {
            if (!convertor->ListItemMatches(index)) continue;
            convertor->ReplaceListItem(index);
            if (index < lines.size()) replaced[size_t(index)] = true;
            matched = true;
        }
        if (matched) return;
        entries.insert(key, convertor->ListCount());
        convertor->AddToList();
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

    OpenWrite(file.name(), utf8);
    if (FDefinition.Header) WriteHeader();
    const int count = convertor->ListCount();
    for (int index = 0; index < count; ++index) {
        const bool fromFile = index < lines.size();
        if (fromFile && !replaced[size_t(index)]) {
            WriteLineBytes(lines.at(index));
            continue;
        }
        TItemList old;
        QString tail;
        if (fromFile) {
            const QString text
                = utf8 ? QString::fromUtf8(lines.at(index)) : FromAnsi(lines.at(index));
            ParseLine(text);
            old = Items;
            // Columns after the definition's, a region or a note kept in a spreadsheet, stay.
            tail = LineTail(text);
        }
        convertor->LoadListItem(index);
        Items = convertor->GetItems();
        // Columns the convertor does not read keep what the line held.
        for (qsizetype i = 0; i < Items.size() && i < old.size(); ++i)
            if (!convertor->ReadsField(Items.at(i).Name)) Items[i].Value = old.at(i).Value;
        SetLine(FormatLine() + tail);
        WriteLine();
    }
    scope.close();
    file.replaceTarget(fileName + QStringLiteral(".bak"));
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
    int count = 0;
    Provider->ProcessLines(FileName, Convertor.get(), {}, {}, lpImport, &count);
    return count;
}

int Archive::UpdateEventRecords()
{
    int count = 0;
    Provider->ProcessLines(FileName, Convertor.get(), {}, {}, lpUpdate, &count);
    return count;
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
    Provider->MergeEventRecords(RecordKind, FileName, mode, Convertor.get());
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
