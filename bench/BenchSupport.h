#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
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

} // namespace bench
