#include "MemoryLine.h"

#include <thread>
#include <utility>

using Clock = std::chrono::steady_clock;

bool MemoryLine::send(const QByteArray &bytes) const
{
    if (end_.unplugged())
        return false;
    pending_ += end_.exchange(bytes);
    return true;
}

QByteArray MemoryLine::readFor(std::chrono::milliseconds span) const
{
    QByteArray bytes;
    const Clock::time_point end = Clock::now() + span;
    for (;;) {
        const QByteArray more = readUntil(end);
        if (more.isEmpty())
            return bytes;
        bytes += more;
    }
}

// What has come, else what the simulator sends by the deadline: it waits
// only for events the simulator has due before it.
QByteArray MemoryLine::readUntil(sim::LineEnd::TimePoint deadline) const
{
    if (!pending_.isEmpty())
        return std::exchange(pending_, QByteArray());
    for (;;) {
        const auto next = end_.nextEvent();
        if (!next || *next > deadline)
            return {};
        std::this_thread::sleep_until(*next);
        const QByteArray bytes = end_.exchange({});
        if (!bytes.isEmpty() || Clock::now() >= deadline)
            return bytes;
    }
}
