/*
 * Reads the system clock unless a test function is installed. That function and its mutex are
 * local statics, made on first use, and one lock covers both reading and replacing the function.
 */
#include "base/Clock.h"

#include <chrono>
#include <mutex>

namespace wallclock {
namespace {

std::mutex &clockLock()
{
    static std::mutex lock;
    return lock;
}

std::function<qint64()> &testClock()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

qint64 nowMicroseconds()
{
    {
        const std::lock_guard<std::mutex> locker(clockLock());
        // The test function runs with the lock held, so it must not call back into this namespace.
        if (testClock())
            return testClock()();
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

QDateTime now() { return QDateTime::fromMSecsSinceEpoch(nowMicroseconds() / 1000); }

void setForTests(std::function<qint64()> clock)
{
    const std::lock_guard<std::mutex> locker(clockLock());
    testClock() = std::move(clock);
}

void fixForTests(const QDateTime &local)
{
    const qint64 fixed = local.toMSecsSinceEpoch() * 1000;
    setForTests([fixed] { return fixed; });
}

} // namespace wallclock
