#pragma once

#include <QByteArray>

#include <chrono>
#include <deque>
#include <optional>

// Answers waiting for their moment on the line, in order.
namespace sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

class Outbox {
public:
    void push(TimePoint due, const QByteArray &bytes);
    // Sends the first half now and the rest after `gap`.
    void pushSplit(TimePoint now, const QByteArray &bytes, Clock::duration gap);
    QByteArray takeDue(TimePoint now);
    std::optional<TimePoint> nextDue() const;

private:
    struct Item {
        TimePoint due;
        QByteArray bytes;
    };
    std::deque<Item> queue_;
};

} // namespace sim
