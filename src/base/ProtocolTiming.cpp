/*
 * Applies one process-wide factor to nominal waits before the calling thread sleeps; pollPause()
 * bypasses it.
 */
#include "base/ProtocolTiming.h"

#include <QThread>

#include <atomic>
#include <cmath>

namespace timing {
namespace {
std::atomic<double> scaleFactor{1.0};
}

int scaled(int nominalMs)
{
    // Rounds to the nearest, so a small factor can give 0: 40 ms at 0.01 is 0.4, thus 0, and
    // sleepMs() returns at once.
    return static_cast<int>(std::lround(nominalMs * scaleFactor.load()));
}

void sleepMs(int nominalMs)
{
    const int ms = scaled(nominalMs);
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void sleepUs(int nominalUs)
{
    const long us = std::lround(nominalUs * scaleFactor.load());
    if (us > 0)
        QThread::usleep(static_cast<unsigned long>(us));
}

void pollPause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void setTimingScaleForTests(double factor) { scaleFactor.store(factor); }

} // namespace timing
