#include "Session.h"

#include "SerialLine.h"

#include <QMutexLocker>

Session &session()
{
    static Session instance;
    return instance;
}

std::shared_ptr<SerialLine> Session::serialLine() const
{
    QMutexLocker locker(&m_lock);
    return m_serialLine;
}

void Session::setSerialLine(std::shared_ptr<SerialLine> line)
{
    QMutexLocker locker(&m_lock);
    m_serialLine = std::move(line);
}

QString Session::fwBuild() const
{
    QMutexLocker locker(&m_lock);
    return m_fwBuild;
}

void Session::setFwBuild(const QString &text)
{
    QMutexLocker locker(&m_lock);
    m_fwBuild = text;
}

QString Session::prevStatusMsg() const
{
    QMutexLocker locker(&m_lock);
    return m_prevStatusMsg;
}

void Session::setPrevStatusMsg(const QString &text)
{
    QMutexLocker locker(&m_lock);
    m_prevStatusMsg = text;
}

void Session::reset()
{
    pingThreadGlob = nullptr;
    isBoot = false;
    isNBIoT = false;
    firstRun = true;
    useOnlyLua = false;
    interactiveModeActive = false;
    closing = false;
    QMutexLocker locker(&m_lock);
    m_serialLine.reset();
    m_fwBuild.clear();
    m_prevStatusMsg.clear();
}
