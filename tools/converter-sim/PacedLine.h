#pragma once

#include "Outbox.h"

#include <QByteArray>

#include <optional>

// One direction of a serial line at a baud rate, 8N1 (10 bits a byte): each
// byte arrives one byte time after the one before it, or after it was put
// on an idle line. A pseudo-terminal alone hands everything over at once.
namespace sim {

class PacedLine {
public:
    explicit PacedLine(int baud);

    void push(const QByteArray &bytes, TimePoint now);
    // The bytes that have arrived by `now`, in order.
    QByteArray takeArrived(TimePoint now);
    // When the next byte on the way arrives.
    std::optional<TimePoint> nextArrival() const;

private:
    Clock::duration m_byteTime;
    QByteArray m_onTheWay;
    TimePoint m_firstArrives;  // of m_onTheWay's first byte
    TimePoint m_lastArrived;   // of the byte before it
};

} // namespace sim
