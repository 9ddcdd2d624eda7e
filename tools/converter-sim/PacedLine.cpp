/*
 * Spreads queued bytes over time using the caller's clock values: push fixes when the first byte
 * arrives, and takeArrived hands out those due and moves that time on by whole byte times.
 */
#include "PacedLine.h"

#include <algorithm>

namespace sim {

namespace {
constexpr long long BITS_PER_BYTE = 10;  // start bit, 8 data bits, stop bit
}

PacedLine::PacedLine(int baud)
    : m_byteTime(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(BITS_PER_BYTE * 1000000000LL / baud)))
{
}

void PacedLine::push(const QByteArray &bytes, TimePoint now)
{
    if (bytes.isEmpty())
        return;
    // The later time wins, so bytes pushed right behind a drained burst still wait their turn.
    if (m_onTheWay.isEmpty())
        m_firstArrives = std::max(now, m_lastArrived) + m_byteTime;
    m_onTheWay += bytes;
}

QByteArray PacedLine::takeArrived(TimePoint now)
{
    if (m_onTheWay.isEmpty() || now < m_firstArrives)
        return QByteArray();
    // At 9600 baud a byte takes 1041666 ns; 2.5 byte times after the first arrival, three bytes
    // are due.
    const auto count = std::min<long long>(m_onTheWay.size(), 1 + (now - m_firstArrives) / m_byteTime);
    const QByteArray arrived = m_onTheWay.left(static_cast<int>(count));
    m_onTheWay.remove(0, static_cast<int>(count));
    m_lastArrived = m_firstArrives + (count - 1) * m_byteTime;
    m_firstArrives = m_lastArrived + m_byteTime;
    return arrived;
}

std::optional<TimePoint> PacedLine::nextArrival() const
{
    if (m_onTheWay.isEmpty())
        return std::nullopt;
    return m_firstArrives;
}

} // namespace sim
