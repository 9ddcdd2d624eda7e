#include "LuaStatusWriteThread.h"

#include "base/BusLockHold.h"
#include "link/FrameExchange.h"

LuaStatusWriteThread::LuaStatusWriteThread(QMutex *busLock, QByteArray status, QObject *parent)
    : WorkerThread(parent)
    , m_busLock(busLock)
    , m_status(std::move(status))
{
}

LuaStatusWriteThread::~LuaStatusWriteThread()
{
    requestStop();
    waitForEnd();
}

void LuaStatusWriteThread::work()
{
    const BusLockHold hold(m_busLock, [] {});
    if (hold.held())
        sendAcked(CFGMGR_FRAME_CMD_LUA_STATUS, m_status);
}
