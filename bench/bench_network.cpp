// Times a full load of a configuration (18 requests of 41 bytes, 10
// responses, Lua off) from the simulated converter over its pseudo-terminal,
// and over the network through a real ser2net publishing that
// pseudo-terminal on 127.0.0.1, raw (tcp://) and with RFC 2217
// (rfc2217://), each beside the protocol's floor and the network ones beside
// the local one. The transports take turns, so that a busy moment of the
// machine falls on all of them alike.
#include "BenchSupport.h"
#include "Ser2netBridge.h"
#include "base/Modules.h"
#include "config/LoadFromDeviceThread.h"
#include "config/PrepareConfig.h"
#include "config/SaveToDeviceThread.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int ROUNDS = 5;

struct Transport {
    const char *what;
    QString port;
    std::vector<double> loads;
    bench::Floor floor;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
    FILE *results = bench::figuresOnlyOnStdout();

    bench::SimulatedConverter rig;
    if (!rig.startOrReport("bench-network"))
        return 1;
    if (Ser2netBridge::program().isEmpty()) {
        std::fprintf(stderr, "bench-network: ser2net is not installed\n");
        return 1;
    }
    QString error;
    Ser2netBridge raw, rfc2217;
    if (!raw.start(rig.converter.slavePath(), Ser2netBridge::Mode::Raw, &error)
        || !rfc2217.start(rig.converter.slavePath(), Ser2netBridge::Mode::Rfc2217, &error)) {
        std::fprintf(stderr, "bench-network: %s\n", qPrintable(error));
        return 1;
    }

    const Result<PreparedConfig> preparation = prepareDataForSaving(bench::configValues(), false, QDateTime::currentDateTime());
    SaveToDeviceThread writer(rig.session, preparation.value());
    writer.start();
    writer.waitForEnd();

    // One reader of the pseudo-terminal at a time: ser2net holds it only
    // while a client is connected.
    std::vector<Transport> transports{{"local pseudo-terminal", rig.converter.slavePath(), {}, {}},
                                      {"tcp:// through ser2net", raw.url(), {}, {}},
                                      {"rfc2217:// through ser2net", rfc2217.url(), {}, {}}};
    bool complete = true;
    for (int round = 0; round < ROUNDS; ++round) {
        for (Transport &transport : transports) {
            if (!rig.reopen(transport.port, &error)) {
                std::fprintf(stderr, "bench-network: %s: %s\n", qPrintable(transport.port), qPrintable(error));
                return 1;
            }
            rig.discardPending();
            rig.converter.clearReceivedFrames();
            LoadFromDeviceThread reader(rig.session);
            QObject::connect(&reader, &LoadFromDeviceThread::setLoadedDeviceInfo, [&](const DeviceInfo &info) {
                complete = complete && info.requests.size() == 18 && info.responses.size() == 10;
            });
            transport.loads.push_back(bench::runMs(reader));
            transport.floor = bench::floorOf(rig.converter.receivedFrames(), false);
        }
    }

    const double local = bench::median(transports.front().loads);
    for (const Transport &transport : transports) {
        const QByteArray what = QByteArray("full load over ") + transport.what;
        bench::report(results, what.constData(), transport.loads, transport.floor);
        if (&transport != &transports.front())
            std::fprintf(results, "  %s / local: %.3f (target at most 1.05)\n", transport.what,
                         bench::median(transport.loads) / local);
    }
    if (!complete)
        std::fprintf(results, "the configuration did not arrive complete\n");
    std::fflush(results);
    return complete ? 0 : 1;
}
