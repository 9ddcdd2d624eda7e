/*
 * Sends one Lua status from a worker thread, and only if the bus lock was obtained; otherwise the
 * run ends with nothing sent.
 */
#include "LuaStatusWriteThread.h"

#include "base/BusLockHold.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"

LuaStatusWriteThread::LuaStatusWriteThread(ConverterSession &session, QByteArray status, QObject *parent)
    : WorkerThread(parent)
    , m_session(session)
    , m_status(std::move(status))
{
}

LuaStatusWriteThread::~LuaStatusWriteThread()
{
    // work() uses m_status, which is destroyed before the base class destructor runs, so the
    // thread must end here.
    requestStop();
    waitForEnd();
}

void LuaStatusWriteThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    const BusLockHold hold(m_session.busLock(), [] {});
    if (hold.held())
        static_cast<void>(sendAcked(m_session, CFGMGR_FRAME_CMD_LUA_STATUS, m_status));
}
