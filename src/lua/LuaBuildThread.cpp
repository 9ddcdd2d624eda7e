/*
 * Runs one build on a worker thread, with the thread's stop request as its cancel check.
 */
#include "LuaBuildThread.h"

#include "base/RunLog.h"

LuaBuildThread::LuaBuildThread(LuaBuildInput input, QObject *parent)
    : ReportingWorker(parent)
    , m_input(std::move(input))
{
    // A queued connection can only carry a LuaBuild to another thread once the type is registered.
    qRegisterMetaType<LuaBuild>("LuaBuild");
    print("Creating LuaBuildThread");
}

LuaBuildThread::~LuaBuildThread()
{
    print("Deleting LuaBuildThread");
    requestStop();
    waitForEnd();
}

void LuaBuildThread::work()
{
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Compiling Lua code...")));
    emit built(buildLuaCode(m_input, [this] { return isStopRequested(); }));
}
