#include "base/BusLockHold.h"

#include "base/ProtocolTiming.h"
#include "base/StopRequest.h"

BusLockHold::BusLockHold(QMutex *busLock, std::function<void()> ending)
    : m_busLock(busLock)
    , m_ending(std::move(ending))
{
    // Another worker may hold the bus for minutes (a firmware flash): keep
    // trying until asked to stop.
    while (!stoprequest::stopRequested()) {
        if (m_busLock->tryLock(timing::BUS_LOCK_TRY_MS)) {
            m_held = true;
            return;
        }
    }
}

BusLockHold::~BusLockHold()
{
    m_ending();
    if (m_held)
        m_busLock->unlock();
}
