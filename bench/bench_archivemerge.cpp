// Bringing a person register of 200,000 lines up to date from the big event of the opening
// benchmark (25,000 competitors over 5 stages, opened on stage 3), in own-file or table mode:
// every line read, every person walked with its run of the stage, the matching lines replaced
// and the register written anew beside its backup. One line in eight is a competitor of the
// event. The convertor keys a person by name, as a person archive keys by club and national
// code; the club register of the event's 500 clubs is merged the same way.
#include "archive/Archive.h"
#include "archive/ClubArchive.h"
#include "common/MyMessageDlg.h"
#include "common/TrknConfig.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int RegisterLines = 200000;

struct Person
{
    QString Name;
    QString Card;
};

class PersonCardConvertor : public ArchiveRecordConvertor
{
public:
    using ArchiveRecordConvertor::ArchiveRecordConvertor;
    void SetItems(const TItemList &items) override
    {
        for (const ItemRecord &item : items) {
            if (item.Name == QLatin1String("name")) Record.Name = item.Value;
            if (item.Name == QLatin1String("card")) Record.Card = item.Value;
        }
    }
    TItemList GetItems() const override
    {
        return {{QStringLiteral("name"), Record.Name}, {QStringLiteral("card"), Record.Card},
            {QStringLiteral("club"), QString()}};
    }
    bool ReadsField(const QString &name) const override { return name != QLatin1String("club"); }
    bool AppendToEvent() override { return false; }
    void LoadFromEvent() override
    {
        Record.Name = PersonBuf.Name;
        Record.Card = QString::number(RunBuf.ChipNo);
    }
    void BeginList(int) override { list.clear(); }
    void EndList() override { list.clear(); }
    void AddToList() override { list.append(Record); }
    int ListCount() const override { return int(list.size()); }
    bool ListItemMatches(int index) const override { return list.at(index).Name == Record.Name; }
    void ReplaceListItem(int index) override { list[index] = Record; }
    void LoadListItem(int index) override { Record = list.at(index); }
    bool HasKey() const override { return !Record.Name.isEmpty(); }
    QString RecordKey() const override { return Record.Name; }

    Person Record;
    QList<Person> list;
};

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray personRegister(int competitors)
{
    QByteArray bytes;
    for (int line = 1; line <= RegisterLines; ++line) {
        const int p = line % 8 == 0 ? line / 8 : 0;
        bytes += (p > 0 && p <= competitors ? QStringLiteral("Competitor %1").arg(p)
                                            : QStringLiteral("Someone %1").arg(line))
                     .toLatin1()
            + ";0;CLB" + QByteArray::number(line % 500) + "\r\n";
    }
    return bytes;
}

// Arguments: table mode (1) or own files (0), and the number of competitors.
void BM_PersonRegisterMerge(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    const int competitors = int(state.range(1));
    Event &e = event(competitors);
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    const QString file = e.dir.filePath(QStringLiteral("register.txt"));
    const QByteArray lines = personRegister(competitors);
    ArchiveDefinition def;
    def.FileFormat = ffDelimited;
    def.Delimiter = QLatin1Char(';');
    def.Fields = {{QStringLiteral("name"), 0, 0}, {QStringLiteral("card"), 0, 0},
        {QStringLiteral("club"), 0, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, lines);
        state.ResumeTiming();
        Archive archive(file, CreateDataProvider(def));
        archive.RecordKind = rkRun;
        archive.Convertor = std::make_unique<PersonCardConvertor>(archive);
        archive.UpdateFromEvent(0);
    }
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_PersonRegisterMerge)
    ->ArgNames({"tables", "competitors"})
    ->Args({0, 25000})
    ->Args({1, 25000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The event's 500 clubs into a register of 5,000 clubs through the club archive.
void BM_ClubRegisterMerge(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    Event &e = event(25000);
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    const QString formats = e.dir.filePath(QStringLiteral("Formats"));
    QDir().mkpath(formats);
    ArchiveDefinition def;
    def.FileFormat = ffDelimited;
    def.Delimiter = QLatin1Char(';');
    for (const QString &name : ClubFieldCatalogue())
        def.Fields.append({name, 0, 0});
    def.SaveToFile(formats + QStringLiteral("/clubs_csv.caf"));
    TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
    const QString file = e.dir.filePath(QStringLiteral("CLUBS.CSV"));
    QByteArray lines;
    for (int c = 1; c <= 5000; ++c)
        lines += "CLB" + QByteArray::number(c * 7 % 5000) + ";Club;;;;Town;;CZE\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, lines);
        state.ResumeTiming();
        MergeClubArchive(file, 0);
    }
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_ClubRegisterMerge)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
