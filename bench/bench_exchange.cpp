// Times live exchanges with the simulated converter over a real
// pseudo-terminal and prints them beside the protocol's floor: the fixed
// 40 ms answer wait of every exchange.
#include "BenchSupport.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"
#include "base/ProtocolTiming.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Echo has to be off before the rig starts, because starting it opens the run log and standard
    // output is meant to carry the figures alone.
    FILE *results = bench::figuresOnlyOnStdout();

    bench::SimulatedConverter rig;
    if (!rig.startOrReport("bench-exchange"))
        return 1;

    std::vector<double> pings;
    // The outcome of a ping is dropped and only its time kept; the exit status rests on the
    // checksummed reads below.
    for (int i = 0; i < 30; ++i)
        pings.push_back(bench::elapsedMs([&] { static_cast<void>(sendFrame(rig.session, CFGMGR_FRAME_CMD_PING)); }));

    std::vector<double> reads;
    int failed = 0;
    // The outer clock also covers the loop and the storing of each figure, so the total comes out
    // slightly above the sum of the single reads.
    const double total = bench::elapsedMs([&] {
        for (int i = 0; i < 100; ++i)
            reads.push_back(bench::elapsedMs([&] {
                if (!sendChecksumed(rig.session, CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0100000A00")))
                    ++failed;
            }));
    });

    const double floor = timing::ANSWER_WAIT_MS;
    std::fprintf(results, "one live exchange (ping), median of 30: %.2f ms, floor %.0f ms, overhead %.2f ms\n",
                 bench::median(pings), floor, bench::median(pings) - floor);
    // With a 40 ms wait the floor for the hundred reads is 4000 ms.
    std::fprintf(results,
                 "100 checksummed reads: %.0f ms in all, floor %.0f ms; median %.2f ms each, overhead %.2f ms; "
                 "%d failed\n",
                 total, 100 * floor, bench::median(reads), bench::median(reads) - floor, failed);
    std::fflush(results);
    return failed == 0 ? 0 : 1;
}
