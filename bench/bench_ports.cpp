// Times `movrant-cli write` of one configuration file to one simulated
// converter, and to 2, 16 and 128 at once (--port given once per
// converter), whole process, at the converter's real waits; each run keeps
// its journal records in the default SQLite journal. The runs take
// turns, so that a busy moment of the machine falls on all of them alike;
// the figure is each median against the one-converter median.
#include "ConverterSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ROUNDS = 3;
const int CONVERTER_COUNTS[] = {1, 2, 16, 128};

const QByteArray SITE_CFG = R"({
    "connection": {"baudrate": 2400, "data_bits": 8, "parity": 2, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 25,
    "requests": ["105BFE5916", "01030000000AC5CD"],
    "responses": [[0, 1, 2], [1, 3, 4]]
})";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of one write, or a negative figure when it failed.
double timedWrite(const QTemporaryDir &dir, const std::vector<std::unique_ptr<sim::ConverterSim>> &converters, int count)
{
    QStringList arguments{QStringLiteral("--quiet")};
    for (int n = 0; n < count; ++n)
        arguments << QStringLiteral("--port") << converters.at(n)->slavePath();
    arguments << QStringLiteral("write") << QStringLiteral("site.cfg");
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    QElapsedTimer elapsed;
    elapsed.start();
    cli.start(QStringLiteral(MOVRANT_CLI), arguments);
    const bool ended = cli.waitForFinished(300000);
    const double ms = static_cast<double>(elapsed.elapsed());
    if (!ended || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "bench-ports: the write to %d converter(s) failed:\n%s", count,
                     cli.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("site.cfg")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(SITE_CFG) != SITE_CFG.size()) {
        std::fprintf(stderr, "bench-ports: cannot write the configuration file\n");
        return 1;
    }
    file.close();
    std::vector<std::unique_ptr<sim::ConverterSim>> converters;
    for (int n = 0; n < CONVERTER_COUNTS[std::size(CONVERTER_COUNTS) - 1]; ++n) {
        converters.push_back(std::make_unique<sim::ConverterSim>());
        QString error;
        if (!converters.back()->start(&error)) {
            std::fprintf(stderr, "bench-ports: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::vector<std::vector<double>> times(std::size(CONVERTER_COUNTS));
    for (int round = 0; round < ROUNDS; ++round) {
        for (size_t i = 0; i < std::size(CONVERTER_COUNTS); ++i) {
            const double ms = timedWrite(dir, converters, CONVERTER_COUNTS[i]);
            if (ms < 0)
                return 1;
            times[i].push_back(ms);
        }
    }
    const double one = median(times[0]);
    std::printf("movrant-cli write, whole process, median of %d:\n", ROUNDS);
    for (size_t i = 0; i < std::size(CONVERTER_COUNTS); ++i)
        std::printf("  %d converter(s): %.0f ms, %.2f x one (target at most 1.10)\n", CONVERTER_COUNTS[i],
                    median(times[i]), median(times[i]) / one);
    return 0;
}
