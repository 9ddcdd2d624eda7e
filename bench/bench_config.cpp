// Times a full save and a full load of a configuration (18 requests of 41
// bytes, 10 responses, Lua off) with the simulated converter over a real
// pseudo-terminal, each beside its floor: the protocol's waits and pauses
// for exactly the frames the converter received.
#include "BenchSupport.h"
#include "config/LoadFromDeviceThread.h"
#include "config/PrepareConfig.h"
#include "config/SaveToDeviceThread.h"
#include "link/FrameCatalogue.h"
#include "base/ProtocolTiming.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int ROUNDS = 3;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FILE *results = bench::figuresOnlyOnStdout();

    bench::SimulatedConverter rig;
    if (!rig.startOrReport("bench-config"))
        return 1;
    const Result<PreparedConfig> preparation = prepareDataForSaving(bench::configValues(), false, QDateTime::currentDateTime());

    std::vector<double> saves, loads;
    bench::Floor saveFloor, loadFloor;
    bool complete = true;
    for (int round = 0; round < ROUNDS; ++round) {
        rig.converter.clearReceivedFrames();
        SaveToDeviceThread writer(rig.session, preparation.value());
        QObject::connect(&writer, &SaveToDeviceThread::saveFailed, [&] { complete = false; });
        saves.push_back(bench::runMs(writer));
        saveFloor = bench::floorOf(rig.converter.receivedFrames(), true);

        // The restart's banner is not part of the load.
        rig.discardPending();
        rig.converter.clearReceivedFrames();
        LoadFromDeviceThread reader(rig.session);
        QObject::connect(&reader, &LoadFromDeviceThread::setLoadedDeviceInfo, [&](const DeviceInfo &info) {
            complete = complete && info.requests.size() == 18 && info.responses.size() == 10;
        });
        loads.push_back(bench::runMs(reader));
        loadFloor = bench::floorOf(rig.converter.receivedFrames(), false);
    }

    bench::report(results, "full save (18 x 41-byte requests, 10 responses, Lua off, restart)", saves, saveFloor);
    bench::report(results, "full load (identity, 18 requests, 10 responses, Lua off)", loads, loadFloor);
    if (!complete)
        std::fprintf(results, "the configuration did not arrive complete\n");
    std::fflush(results);
    return complete ? 0 : 1;
}
