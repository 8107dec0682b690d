// The application server under a burst: one station sends 10,000 finish frames at once and then
// another station sends one frame, while 50 or 200 linked instances on loopback read every split
// frame. The time is the delay of the other station's frame, from its send to the last linked
// instance that gets it; the counters give the first instance's delay and the host's longest
// event-loop gap (between ticks of a 5 ms timer) while the burst is relayed. The linked instances
// and the stations are plain sockets on threads of their own, so the host's thread does only the
// server's work. A round whose other frame reaches the last instance later than 100 ms fails the
// run, with the figures in its message.
#include "common/SubUtil.h"
#include "net/AppSrv.h"
#include "support/FailWithFigures.h"
#include "support/FreePort.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Burst = 10000;
// The other station's frame reaches the last linked instance within this time in every round.
constexpr double LastWithinMs = 100;
constexpr int32_t OtherRun = 999999;

QByteArray finishFrame(int32_t run, int order, int code)
{
    const QByteArray payload = FormatSplitPayload(run, order, code);
    return QByteArrayLiteral("STARTFINISH") + payload + char(SumBytes(payload, payload.size()))
        + QByteArrayLiteral("ENDFINISH");
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// The linked instances: each reads everything it is sent; the time it first sees the other
// station's frame is kept.
struct Readers
{
    std::vector<int> fds;
    std::vector<qint64> received;
    std::vector<QByteArray> tails;
    std::vector<Clock::time_point> seen;
    std::vector<bool> found;
    QByteArray mark = FormatSplitPayload(OtherRun, 2, 32);

    void reset()
    {
        std::fill(received.begin(), received.end(), 0);
        std::fill(found.begin(), found.end(), false);
        for (QByteArray &t : tails)
            t.clear();
    }
    // Reads until every instance has the whole round (the burst and the other frame) or the
    // time is up; false then.
    bool readRound(qint64 bytesEach, int seconds)
    {
        std::vector<pollfd> polls(fds.size());
        for (size_t i = 0; i < fds.size(); ++i)
            polls[i] = {fds[i], POLLIN, 0};
        std::vector<char> buffer(1 << 16);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            bool all = true;
            for (size_t i = 0; i < fds.size(); ++i)
                all = all && found[i] && received[i] >= bytesEach;
            if (all) return true;
            if (Clock::now() > end) return false;
            if (::poll(polls.data(), nfds_t(polls.size()), 100) <= 0) continue;
            for (size_t i = 0; i < polls.size(); ++i) {
                if ((polls[i].revents & POLLIN) == 0) continue;
                const ssize_t n = ::recv(fds[i], buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n <= 0) continue;
                received[i] += n;
                if (found[i]) continue;
                QByteArray &tail = tails[i];
                tail.append(buffer.data(), n);
                if (tail.contains(mark)) {
                    found[i] = true;
                    seen[i] = Clock::now();
                }
                tail = tail.right(mark.size() - 1);
            }
        }
    }
};

void BM_RelayDuringBurst(benchmark::State &state)
{
    const int linked = int(state.range(0));
    TAppServer server;
    if (!StartOnFreePort(server)) {
        state.SkipWithError("the server does not listen");
        return;
    }
    // The host's loop: the longest gap between ticks of a 5 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    Readers readers;
    int stationA = -1;
    int stationB = -1;
    std::atomic<bool> connected {false};
    std::thread connector([&] {
        for (int i = 0; i < linked; ++i) {
            const int fd = connectTo(server.Port());
            if (fd >= 0) readers.fds.push_back(fd);
        }
        stationA = connectTo(server.Port());
        stationB = connectTo(server.Port());
        connected = true;
    });
    QElapsedTimer wait;
    wait.start();
    while ((!connected || server.ConnectionCount() < linked + 2) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    connector.join();
    if (int(readers.fds.size()) != linked || stationA < 0 || stationB < 0
        || server.ConnectionCount() != linked + 2) {
        state.SkipWithError("the linked instances did not connect");
        return;
    }
    const size_t n = readers.fds.size();
    readers.received.assign(n, 0);
    readers.tails.assign(n, QByteArray());
    readers.seen.assign(n, Clock::time_point());
    readers.found.assign(n, false);
    // The stations get the split frames too: they are read and thrown away.
    std::atomic<bool> stop {false};
    std::thread drain([&] {
        char sink[1 << 16];
        pollfd polls[2] = {{stationA, POLLIN, 0}, {stationB, POLLIN, 0}};
        while (!stop) {
            if (::poll(polls, 2, 50) <= 0) continue;
            for (pollfd &p : polls)
                if (p.revents & POLLIN) (void)::recv(p.fd, sink, sizeof sink, MSG_DONTWAIT);
        }
    });

    QByteArray burst;
    for (int f = 1; f <= Burst; ++f)
        burst += finishFrame(f, 1, 31);
    const QByteArray other = finishFrame(OtherRun, 2, 32);
    const qint64 bytesEach = qint64(Burst + 1) * BuildSplitFrame(OtherRun, 2, 32).size();

    double firstSum = 0;
    double lastSum = 0;
    double worstLast = 0;
    double gapSum = 0;
    double worstGap = 0;
    int rounds = 0;
    for (auto _ : state) {
        readers.reset();
        std::atomic<bool> done {false};
        std::atomic<bool> ok {false};
        Clock::time_point sentAt;
        ticks.start();
        sinceTick.start();
        longestGap = 0;
        std::atomic<bool> sent {false};
        std::thread linkedInstances([&] {
            ok = readers.readRound(bytesEach, 60);
            done = true;
        });
        std::thread stations([&] {
            sent = sendAll(stationA, burst);
            sentAt = Clock::now();
            sent = sent && sendAll(stationB, other);
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        linkedInstances.join();
        stations.join();
        ticks.stop();
        if (!ok || !sent) {
            state.SkipWithError("the round was not relayed whole in 60 s");
            break;
        }
        Clock::time_point first = readers.seen.front();
        Clock::time_point last = readers.seen.front();
        for (const Clock::time_point &t : readers.seen) {
            first = std::min(first, t);
            last = std::max(last, t);
        }
        const double lastDelay = std::chrono::duration<double>(last - sentAt).count();
        firstSum += std::chrono::duration<double>(first - sentAt).count();
        lastSum += lastDelay;
        worstLast = std::max(worstLast, lastDelay);
        gapSum += longestGap / 1e9;
        worstGap = std::max(worstGap, longestGap / 1e9);
        ++rounds;
        state.SetIterationTime(lastDelay);
    }
    stop = true;
    drain.join();
    if (rounds > 0) {
        state.counters["first_ms"] = firstSum / rounds * 1000;
        state.counters["loop_gap_ms"] = gapSum / rounds * 1000;
        state.counters["worst_gap_ms"] = worstGap * 1000;
        state.counters["last_ms"] = lastSum / rounds * 1000;
        state.counters["worst_last_ms"] = worstLast * 1000;
    }
    for (int fd : readers.fds)
        ::close(fd);
    ::close(stationA);
    ::close(stationB);
    server.Stop();
    if (rounds > 0 && worstLast * 1000 > LastWithinMs)
        FailWithFigures(state,
            QStringLiteral("the other station's frame reached the last instance later than %1 ms")
                .arg(LastWithinMs));
}
BENCHMARK(BM_RelayDuringBurst)
    ->ArgNames({"linked"})
    ->Arg(50)
    ->Arg(200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return GoalMissed() ? 1 : 0;
}
