/*
 * Guards the session's texts, line and registered objects with one small mutex, held for each
 * access. Values and shared pointers are handed out as copies, while the monitor and console are
 * plain pointers that their owners must detach before they die. Requests to those two are made
 * with the mutex held, so a detach waits until the call is over.
 */
#include "ConverterSession.h"

#include "PingThread.h"
#include "SerialLine.h"

std::shared_ptr<SerialLine> ConverterSession::serialLine() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The copy keeps the line object alive for its user even if another line is set meanwhile.
    return m_serialLine;
}

void ConverterSession::setSerialLine(std::shared_ptr<SerialLine> line)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_serialLine = std::move(line);
}

QString ConverterSession::fwBuild() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_fwBuild;
}

void ConverterSession::setFwBuild(const QString &text)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_fwBuild = text;
}

ExchangeCarry ConverterSession::exchangeCarry() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_carry;
}

void ConverterSession::setExchangeCarry(const ExchangeCarry &carry)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_carry = carry;
}

void ConverterSession::attachMonitor(PingThread *monitor)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_monitor = monitor;
}

void ConverterSession::detachMonitor(PingThread *monitor)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // A replacement can attach before the old monitor detaches, as startMonitor makes the new one
    // first. The comparison keeps the late detach from clearing the newcomer.
    if (m_monitor == monitor)
        m_monitor = nullptr;
}

PingThread *ConverterSession::monitor() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The lock ends with the return, so the caller must itself make sure the monitor outlives its
    // use of the pointer.
    return m_monitor;
}

void ConverterSession::askMonitorToEndConsole()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_monitor)
        m_monitor->requestExitLua();
}

std::shared_ptr<runlog::Branch> ConverterSession::runLog() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_runLog;
}

void ConverterSession::setRunLog(std::shared_ptr<runlog::Branch> branch)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_runLog = std::move(branch);
}

void ConverterSession::attachConsole(Console *console)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_console = console;
}

void ConverterSession::detachConsole(Console *console)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // As with the monitor, only the console still registered is cleared.
    if (m_console == console)
        m_console = nullptr;
}

void ConverterSession::handBackToConsole()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The mutex is not recursive: resumeAfterRestart would deadlock if it called a session method
    // that takes it.
    if (m_console)
        m_console->resumeAfterRestart();
}
