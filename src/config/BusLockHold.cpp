#include "BusLockHold.h"

#include "link/ProtocolTiming.h"

BusLockHold::BusLockHold(QMutex *busLock, std::function<void()> ending)
    : m_busLock(busLock)
    , m_ending(std::move(ending))
{
    // Another worker may hold the bus for minutes (a firmware flash): keep trying.
    while (!m_busLock->tryLock(timing::BUS_LOCK_TRY_MS))
        continue;
}

BusLockHold::~BusLockHold()
{
    m_ending();
    m_busLock->unlock();
}
