#pragma once

#include "ConverterSim.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "config/ConfigValues.h"
#include "link/ConverterSession.h"
#include "link/FrameCatalogue.h"
#include "link/SerialLine.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// What the benchmarks share: figures on standard output, the run log (and
// its frame trace) in its file only.
namespace bench {

// Standard output for the figures; the run log stops echoing there.
inline FILE *figuresOnlyOnStdout()
{
    runlog::setEcho(runlog::Echo::None);
    return stdout;
}

// The line of a real converter: 115200 baud, 8N1.
constexpr int LINE_BAUD = 115200;
constexpr double BITS_PER_BYTE = 10;  // start bit, 8 data bits, stop bit

inline double wireMs(qint64 bytes) { return static_cast<double>(bytes) * BITS_PER_BYTE / LINE_BAUD * 1000; }

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A configuration of 18 requests of 41 bytes, 10 responses, Lua off.
inline ConfigValues configValues()
{
    ConfigValues values;
    values.connectedTo = QStringLiteral("MBUS");
    values.connection = {"2400", 2, "1", 3000, 3, "8"};
    for (int n = 0; n < 18; ++n)
        values.requests << QString::fromLatin1(QByteArray(41, static_cast<char>(n)).toHex());
    for (int n = 0; n < 10; ++n)
        values.responses << ResponseCells{QString::number(n), QString::number(2 * n), QStringLiteral("4")};
    values.timing = {15, 0};
    values.lora = {0, 1, 5, QStringLiteral("14 dBm")};
    return values;
}

struct Floor {
    double ms = 0;
    int frames = 0;
    int ackRetries = 0;
};

// Each frame's answer wait, and the pause before each repeated acknowledged
// write (a repeat is the same frame again); the restart adds its ramp.
inline Floor floorOf(const QList<QByteArray> &frames, bool withRestart)
{
    Floor floor;
    floor.frames = frames.size();
    for (int i = 0; i < frames.size(); ++i) {
        const int id = static_cast<quint8>(frames.at(i).at(6));
        floor.ms += id == CFGMGR_FRAME_CMD_FLASH_LUA.id ? timing::FLASH_LUA_ANSWER_WAIT_MS : timing::ANSWER_WAIT_MS;
        if (withRestart && i > 0 && id != CFGMGR_FRAME_CMD_RESET.id && frames.at(i) == frames.at(i - 1))
            ++floor.ackRetries;
    }
    floor.ms += floor.ackRetries * timing::ACK_RETRY_PAUSE_MS;
    if (withRestart)
        floor.ms += timing::RESTART_STEPS * timing::RESTART_STEP_MS;
    return floor;
}

// The same on a line paced to LINE_BAUD: a frame and its answer (an
// acknowledgement of up to ACK_BYTES) take their wire time, which counts
// where it is longer than the answer wait it falls in.
constexpr int ACK_BYTES = 6;
inline Floor pacedFloorOf(const QList<QByteArray> &frames, bool withRestart)
{
    Floor floor = floorOf(frames, withRestart);
    for (const QByteArray &frame : frames) {
        const int id = static_cast<quint8>(frame.at(6));
        const double wait = id == CFGMGR_FRAME_CMD_FLASH_LUA.id ? timing::FLASH_LUA_ANSWER_WAIT_MS : timing::ANSWER_WAIT_MS;
        floor.ms += std::max(0.0, wireMs(frame.size() + ACK_BYTES) - wait);
    }
    return floor;
}

inline void report(FILE *out, const char *what, const std::vector<double> &ms, const Floor &floor)
{
    const double median = bench::median(ms);
    std::fprintf(out, "%s: median of %d %.0f ms, floor %.0f ms (%d frames, %d ack retries), measured/floor %.3f\n",
                 what, static_cast<int>(ms.size()), median, floor.ms, floor.frames, floor.ackRetries,
                 median / floor.ms);
}

template <typename F>
double elapsedMs(F job)
{
    QElapsedTimer timer;
    timer.start();
    job();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Starts a worker and waits for its end.
template <typename Worker>
double runMs(Worker &worker)
{
    return elapsedMs([&] {
        worker.start();
        worker.waitForEnd();
    });
}

// A simulated converter on the session's serial line, with the run log in a
// temporary directory; the line is let go before Qt shuts down.
struct SimulatedConverter {
    SimulatedConverter() = default;
    // A converter behind a line paced to that baud rate (sim::SimOptions::baud).
    explicit SimulatedConverter(int baud)
        : converter(pacedTo(baud))
    {
    }
    static sim::SimOptions pacedTo(int baud)
    {
        sim::SimOptions options;
        options.baud = baud;
        return options;
    }

    // The rig's converter, also for the exchanges the benchmark sends on its own thread.
    ConverterSession session;
    QTemporaryDir logDir;
    sim::ConverterSim converter;
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();

    // Starts the rig, or names the benchmark and the reason on standard error.
    bool startOrReport(const char *benchmark)
    {
        QString error;
        if (start(&error))
            return true;
        std::fprintf(stderr, "%s: %s\n", benchmark, qPrintable(error));
        return false;
    }

    // Drops what is waiting on the line (a restart's banner, say).
    void discardPending()
    {
        QString ignored;
        line->discardBuffers(&ignored);
    }

    // The same converter on another port name (the simulator's
    // pseudo-terminal published over the network, say).
    bool reopen(const QString &portName, QString *error)
    {
        line->close();
        return line->open(portName, error);
    }

    bool start(QString *error)
    {
        if (!runlog::open(logDir.path(), QDateTime::currentDateTime(), QStringLiteral("bench"), error)
            || !converter.start(error) || !line->open(converter.slavePath(), error))
            return false;
        session.setSerialLine(line);
        return true;
    }
    ~SimulatedConverter()
    {
        session.setSerialLine(nullptr);
        runlog::close();
    }
};

} // namespace bench
