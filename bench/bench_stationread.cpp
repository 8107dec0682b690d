// A whole card read as the finish sees it: the reader's poll finds the card-inserted frame and
// reads the blocks from a station on the far end of a pty pair that answers each command at
// once. The time is the reader's own ReadSeconds, from the frame to the card record; the
// configured reply times (0.4 s a block at 38400 baud) stay upper bounds that a station
// answering at once never reaches.
#include "finish/ElPunObj.h"
#include "platform/Folders.h"

#include "support/PtyPair.h"
#include "support/ScriptedStation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A card of the card-8 family: block 0 with its number and punch count, then punches in blocks
// 4 on (what a card 9 keeps elsewhere is not looked at here).
TStationBlocks cardBlocks(int cardNo, int punches)
{
    TStationBlocks blocks;
    for (int b : {0, 4, 5, 6, 7})
        blocks[b] = QByteArray(128, '\0');
    QByteArray &b0 = blocks[0];
    b0[0x16] = char(punches);
    b0[0x19] = char(cardNo >> 16);
    b0[0x1A] = char(cardNo >> 8);
    b0[0x1B] = char(cardNo);
    for (int p = 1; p <= punches; ++p) {
        QByteArray &block = blocks[4 + (p - 1) / 32];
        const int at = 4 * ((p - 1) % 32);
        block[at + 1] = char(31 + p % 200);
        block[at + 2] = char(0x8C);
        block[at + 3] = char(p);
    }
    return blocks;
}

struct Rig
{
    QTemporaryDir dir;
    PtyPair pty;
    ScriptedStation station;
    std::unique_ptr<TElPunObj> reader;
    int reads = 0;

    bool start()
    {
        if (!dir.isValid() || !pty.start()) return false;
        SettingsFolder = dir.path();
        QFile ini(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8() + "\r\n");
        ini.close();
        if (!station.open(pty.B())) return false;
        station.family = 8;
        station.extended = true;
        reader = std::make_unique<TElPunObj>();
        reader->LogEnabled = false;
        reader->OnCardRead = [this](TElPunObj *) { ++reads; };
        reader->SetStationActive(true, 1, 1);
        return reader->Port().Active();
    }
};

Rig *rig = nullptr;

void readCards(benchmark::State &state, int cardNo, int punches)
{
    rig->station.cardNo = cardNo;
    rig->station.blocks = cardBlocks(cardNo, punches);
    for (auto _ : state) {
        const int before = rig->reads;
        rig->station.requested.clear();
        rig->station.insertCard();
        QDeadlineTimer deadline(10000);
        while (rig->reads == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (rig->reader->ECard.CardNo != cardNo) {
            state.SkipWithError("card not read");
            break;
        }
        state.SetIterationTime(rig->reader->ReadSeconds);
    }
    state.counters["blocks"] = double(rig->station.requested.size());
}

// Five blocks: 0, 4, 5, 6, 7 for 128 punches.
void BM_ReadCardFiveBlocks(benchmark::State &state)
{
    readCards(state, 7123456, 128);
}
BENCHMARK(BM_ReadCardFiveBlocks)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A card 9 with 18 punches or fewer needs block 0 only.
void BM_ReadCardOneBlock(benchmark::State &state)
{
    readCards(state, 1500000, 10);
}
BENCHMARK(BM_ReadCardOneBlock)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Rig theRig;
    if (!theRig.start()) {
        fprintf(stderr, "no pty pair (socat) or the reader's port did not open\n");
        return 1;
    }
    rig = &theRig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    return 0;
}
