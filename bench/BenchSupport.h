#pragma once

#include "ConverterSim.h"
#include "base/RunLog.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

// What the benchmarks share: figures on standard output while the frame
// trace, which also goes there, is sent to /dev/null.
namespace bench {

// Standard output for the figures; everything else written to it is dropped.
inline FILE *figuresOnlyOnStdout()
{
    FILE *figures = fdopen(dup(1), "w");
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    return figures;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F>
double elapsedMs(F job)
{
    QElapsedTimer timer;
    timer.start();
    job();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A simulated converter on the session's serial line, with the run log in a
// temporary directory; the line is let go before Qt shuts down.
struct SimulatedConverter {
    QTemporaryDir logDir;
    sim::ConverterSim converter;
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();

    bool start(QString *error)
    {
        if (!runlog::open(logDir.path(), QDateTime::currentDateTime(), QStringLiteral("bench"), error)
            || !converter.start(error) || !line->open(converter.slavePath(), error))
            return false;
        session().setSerialLine(line);
        return true;
    }
    ~SimulatedConverter()
    {
        session().setSerialLine(nullptr);
        runlog::close();
    }
};

} // namespace bench
