#pragma once

#include <QtGlobal>

#include <chrono>

// Tells a peer that floods the line from a converter that talks. A converter
// sends at most what 115200 baud carries; a burst (bytes without a pause of
// timing::INFLOW_PAUSE_MS) that has gone on for timing::FLOOD_LIMIT_MS and
// brought more than twice that rate, beyond a full line buffer, comes from
// something else: a serial server gone wrong, a misconfigured device. A gap
// after which more came than the line could carry in it is the reader's
// delay, not the peer's pause.
class InflowWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Counts bytes that arrived at `now`; true once the burst they belong to is a flood.
    bool note(qint64 bytes, Clock::time_point now = Clock::now());
    // The bytes of the current burst.
    qint64 burstBytes() const { return m_burstBytes; }

private:
    Clock::time_point m_burstStart;
    Clock::time_point m_lastArrival;
    qint64 m_burstBytes = 0;
    bool m_started = false;
};
