/*
 * Gives access to the one session object, built on first use, and guards its line and texts. Each
 * accessor holds the same mutex just long enough to copy a value in or out, while the flags are
 * atomics that bypass it.
 */
#include "Session.h"

#include "FrameCatalogue.h"
#include "SerialLine.h"


Session &session()
{
    static Session instance;
    return instance;
}

std::shared_ptr<SerialLine> Session::serialLine() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_serialLine;
}

void Session::setSerialLine(std::shared_ptr<SerialLine> line)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_serialLine = std::move(line);
}

QString Session::fwBuild() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_fwBuild;
}

void Session::setFwBuild(const QString &text)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_fwBuild = text;
}

QString Session::prevStatusMsg() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_prevStatusMsg;
}

void Session::setPrevStatusMsg(const QString &text)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_prevStatusMsg = text;
}

void Session::reset()
{
    setBusVariant(BusVariant::Mbus);
    pingThreadGlob = nullptr;
    isBoot = false;
    isNBIoT = false;
    firstRun = true;
    useOnlyLua = false;
    interactiveModeActive = false;
    consoleStarting = false;
    closing = false;
    // The mutex is not recursive, so the members are cleared directly; calling the setters from
    // here would lock it twice.
    const std::lock_guard<std::mutex> locker(m_lock);
    m_serialLine.reset();
    m_fwBuild.clear();
    m_prevStatusMsg.clear();
}
