// The reader's own work for one full card once its blocks have arrived: receipt of each reply
// (DLE unstuffing or CRC frames), the checksum or CRC of each block, and the decoding into the
// card record. The protocol's fixed waits for the station's replies are not counted.
#include "finish/CardReadout.h"
#include "finish/SIDefs.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Puts 0x10 in front of each byte below 0x20, so a data byte of 3 goes out as 10 03 and cannot be
// taken for the 3 that closes a frame.
QByteArray stuffed(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xA1 would compare as negative and be prefixed too,
        // hence the cast.
        if (uint8_t(c) < 0x20) out += char(0x10);
        out += c;
    }
    return out;
}

// A block full of punch records whose bytes often fall below 20 (so about half are stuffed).
QByteArray blockImage(int block)
{
    QByteArray image(128, '\0');
    // Bytes 0, 2 and 3 of every record stay below 0x20, so stuffed() prefixes each of them; byte 1
    // runs from 31 up to 69 in block 7.
    for (int i = 0; i < 128; i += 4) {
        image[i] = char(i & 1);
        image[i + 1] = char(31 + (i / 4 + block) % 200);
        image[i + 2] = char(0x10 + i % 7);
        image[i + 3] = char(3 + i % 29);
    }
    // Both benchmarks share this block 0. It carries their punch counts, 192 and 128, and 6C B2 00
    // read big-endian is 7123456, the card number the extended run starts with.
    if (block == 0) {
        image[0x0B] = 0x07;
        image[0x0C] = char(0xA1);
        image[0x0D] = 0x23;
        image[0x12] = char(192);
        image[0x16] = char(128);
        image[0x19] = char(0x6C);
        image[0x1A] = char(0xB2);
        image[0x1B] = 0x00;
    }
    return image;
}

// Card 6 with 192 punches: seven legacy replies, blocks 0, 6, 7, 2, 3, 4, 5.
std::vector<QByteArray> legacyReplies()
{
    std::vector<QByteArray> replies;
    for (int step = 1; step <= 7; ++step) {
        // Card6BlockForStep() counts blocks from 1, while the reply carries the number counted
        // from 0.
        const int block = Card6BlockForStep(step) - 1;
        QByteArray data(1, char(1));
        data += char(block);
        data += blockImage(block);
        int sum = 0;
        for (char c : data)
            sum += uint8_t(c);
        // Only the low byte of the sum is kept. It is taken over the plain bytes and appended
        // before stuffing, so the checksum itself may get a prefix.
        data += char(sum);
        replies.push_back(QByteArray::fromHex("0261") + stuffed(data) + char(3));
    }
    return replies;
}

// Card 7,123,456 with 128 punches: five extended replies, blocks 0, 4, 5, 6, 7.
std::vector<QByteArray> extendedReplies()
{
    std::vector<QByteArray> replies;
    for (int block : {0, 4, 5, 6, 7}) {
        // The length byte 0x83 is 131: the two bytes after it, the block number and 128 data
        // bytes.
        QByteArray body = QByteArray::fromHex("EF830001");
        body += char(block);
        body += blockImage(block);
        replies.push_back(
            char(2) + body + WordToBytesBE(SICrc(body, 1, int(body.size()))) + char(3));
    }
    return replies;
}

void BM_LegacyCard6Full(benchmark::State &state)
{
    const std::vector<QByteArray> replies = legacyReplies();
    const TCardDecodeContext context {10, 0, 2026, 5, 17, 2026};
    TCardData data;
    TECardRecord card;
    QStringList diagnostics;
    for (auto _ : state) {
        data.Clear();
        data.DataOffset = FrameDataOffset(spLegacy, 6);
        for (int step = 1; step <= 7; ++step) {
            TLegacyBlockReceiver receiver(6);
            // Replies are picked by step alone, so legacyReplies() must build them in the order of
            // Card6BlockForStep().
            receiver.Feed(replies[size_t(step - 1)]);
            if (!LegacyBlockChecksumOK(receiver.Stored(), receiver.Length(), 6))
                state.SkipWithError("checksum");
            data.StoreBlock(Card6BlockForStep(step), receiver.Stored());
        }
        card.CardNo = DecodeCardNumber(data, 6);
        diagnostics.clear();
        DecodeCardData(data, 6, card, context, &diagnostics);
        benchmark::DoNotOptimize(card.PunchCount);
    }
    // Seven blocks per iteration: 1000 iterations in half a second give 14000 blocks/s.
    state.counters["blocks/s"]
        = benchmark::Counter(7.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LegacyCard6Full);

void BM_ExtendedCard10Full(benchmark::State &state)
{
    const std::vector<QByteArray> replies = extendedReplies();
    const TCardDecodeContext context {10, 0, 2026, 5, 17, 2026};
    TCardData data;
    TECardRecord card;
    QStringList diagnostics;
    for (auto _ : state) {
        data.Clear();
        data.DataOffset = FrameDataOffset(spExtended, 8);
        // Card8BlockForStep() needs the card number from the first step on, before any block has
        // been stored to decode it from.
        card.CardNo = 7123456;
        for (int step = 1; step <= 5; ++step) {
            TExtendedBlockReceiver receiver;
            receiver.Feed(replies[size_t(step - 1)]);
            if (!ExtendedBlockCrcOK(receiver.Stored(), 8)) state.SkipWithError("CRC");
            data.StoreBlock(Card8BlockForStep(card.CardNo, step), receiver.Stored());
        }
        card.CardNo = DecodeCardNumber(data, 8);
        diagnostics.clear();
        DecodeCardData(data, 8, card, context, &diagnostics);
        benchmark::DoNotOptimize(card.PunchCount);
    }
    state.counters["blocks/s"]
        = benchmark::Counter(5.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExtendedCard10Full);

} // namespace

BENCHMARK_MAIN();
