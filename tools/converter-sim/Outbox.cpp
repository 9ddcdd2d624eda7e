/*
 * Queues outgoing bytes with due times that never decrease from front to back, so takeDue and
 * nextDue need to look at the front alone.
 */
#include "Outbox.h"

namespace sim {

void Outbox::push(TimePoint due, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // Nothing overtakes what is already waiting.
    if (!queue_.empty() && queue_.back().due > due)
        due = queue_.back().due;
    queue_.push_back({due, bytes});
}

void Outbox::pushSplit(TimePoint now, const QByteArray &bytes, Clock::duration gap)
{
    // Of 5 bytes 2 go now and 3 later; a single byte leaves the first half empty, which push
    // drops.
    const int half = bytes.size() / 2;
    push(now, bytes.left(half));
    push(now + gap, bytes.mid(half));
}

QByteArray Outbox::takeDue(TimePoint now)
{
    QByteArray bytes;
    while (!queue_.empty() && queue_.front().due <= now) {
        bytes += queue_.front().bytes;
        queue_.pop_front();
    }
    return bytes;
}

std::optional<TimePoint> Outbox::nextDue() const
{
    if (queue_.empty())
        return std::nullopt;
    return queue_.front().due;
}

} // namespace sim
