#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>

namespace sim {

// The far end of a line that carries the bytes itself rather than through a
// pseudo-terminal (tests/support/MemoryLinePort.h): the line hands over what
// the tool writes and takes the answer in the same call, so an answer that is
// due at once is there before the tool starts waiting for it, however busy
// the machine. What comes later (a restart's banner, a delayed answer) the
// line collects when nextEvent() says. Thread-safe; one line at a time.
class LineEnd {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LineEnd() = default;

    // Takes what the tool wrote just now (possibly nothing: only time has
    // passed) and returns what the far end sends by now.
    virtual QByteArray exchange(const QByteArray &written) = 0;
    // When exchange() has something new to say without being written to.
    virtual std::optional<TimePoint> nextEvent() const = 0;
    // Until when the tool's output is held up, as by another program that
    // holds the port.
    virtual std::optional<TimePoint> outputHeldUntil() const = 0;
    // The adapter is unplugged: the line is gone for good.
    virtual bool unplugged() const = 0;
    // wakeUp is called, from any thread and with the far end locked, when a
    // test's knob may have changed the above; it must only schedule the
    // line's next look, never call back in. An empty one ends the calls.
    virtual void setWakeUp(std::function<void()> wakeUp) = 0;
};

} // namespace sim
