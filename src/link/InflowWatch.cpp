#include "InflowWatch.h"

#include "LineLimits.h"
#include "base/ProtocolTiming.h"

namespace {

// What 115200 baud carries in `ms`, twice over: a converter never sends more.
qint64 lineCarries(qint64 ms) { return 2 * qint64(linelimits::LINE_BYTES_PER_SECOND) * ms / 1000; }

} // namespace

bool InflowWatch::note(qint64 bytes, Clock::time_point now)
{
    using std::chrono::milliseconds;
    const qint64 gapMs = std::chrono::duration_cast<milliseconds>(now - m_lastArrival).count();
    // After a gap, more than the line could have carried meanwhile was
    // waiting to be read: the reader was late, the peer did not pause.
    const bool paused = gapMs >= timing::INFLOW_PAUSE_MS && bytes <= lineCarries(gapMs) + linelimits::TRACED_BYTES;
    if (!m_started || paused) {
        m_burstStart = now;
        m_burstBytes = 0;
        m_started = true;
    }
    m_lastArrival = now;
    m_burstBytes += bytes;
    const qint64 lastedMs = std::chrono::duration_cast<milliseconds>(now - m_burstStart).count();
    return lastedMs >= timing::FLOOD_LIMIT_MS && m_burstBytes > lineCarries(lastedMs) + linelimits::BUFFER_BYTES;
}
