/*
 * Unasked bytes wait here until the port calls exchange(), prompted by the wake-up or by a write
 * of its own.
 */
#include "MemoryPeer.h"

bool MemoryPeer::send(const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_unplugged)
        return false;
    m_unasked += bytes;
    // Runs under m_lock, so the callback may only post work; calling exchange() from it would
    // deadlock.
    if (m_wakeUp)
        m_wakeUp();
    return true;
}

void MemoryPeer::unplug()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_unplugged = true;
    if (m_wakeUp)
        m_wakeUp();
}

QByteArray MemoryPeer::exchange(const QByteArray &written)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_unplugged)
        return {};
    QByteArray sent = m_unasked;
    m_unasked.clear();
    if (!written.isEmpty())
        sent += answer(written);
    return sent;
}

bool MemoryPeer::unplugged() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_unplugged;
}

// The lock waits out a running wake-up, so the old callback is not called once this returns.
void MemoryPeer::setWakeUp(std::function<void()> wakeUp)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_wakeUp = std::move(wakeUp);
}
