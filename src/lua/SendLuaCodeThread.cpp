#include "SendLuaCodeThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "config/LuaStatusRecord.h"
#include "link/FrameExchange.h"

namespace {

constexpr int LUA_IN_USE = 1;

UiText requestNotSent() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request not sent!")); }

} // namespace

SendLuaCodeThread::SendLuaCodeThread(QMutex *busLock, QList<LuaFrame> frames, bool doNotReset, QObject *parent)
    : WorkerThread(parent)
    , m_busLock(busLock)
    , m_frames(std::move(frames))
    , m_doNotReset(doNotReset)
{
    qRegisterMetaType<UiText>("UiText");
    print("Creating SendLuaCodeThread");
}

SendLuaCodeThread::~SendLuaCodeThread()
{
    print("Deleting SendLuaCodeThread");
    waitForEnd();
}

void SendLuaCodeThread::progressCallback(int percent) { emit setProgress(percent); }

void SendLuaCodeThread::statusCallback(const UiText &text) { emit setStatusLabel(text); }

void SendLuaCodeThread::work()
{
    const BusLockHold hold(m_busLock, [this] {
        emit enableGUI(true);
        emit setProgress(100);
        if (m_done)
            emit sendingDone();
    });
    if (!hold.held())
        return;
    emit enableGUI(false);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Writing Lua code...")));
    emit setProgress(0);

    const QStringList failed = sendFrames();
    if (isStopRequested()) {
        print("Lua upload stopped; the script was not switched on");
        return;
    }
    // A partly stored image must not be switched on: the converter keeps
    // running its previous script.
    if (!failed.isEmpty()) {
        print("Lua upload failed, the script was not switched on. Not acknowledged: ",
              failed.join(QStringLiteral(", ")));
        emit setStatusLabel(requestNotSent());
        emit sendingFailed(failed);
        return;
    }
    sendCurrentTimeAndDate();
    sendAcked(CFGMGR_FRAME_CMD_LUA_STATUS, encodeLuaStatus(LUA_IN_USE));
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request written successfully")));
    if (!m_doNotReset)
        restartBoard([this](const UiText &text) { statusCallback(text); },
                     [this](int percent) { progressCallback(percent); });
    m_done = true;
}

QStringList SendLuaCodeThread::sendFrames()
{
    QStringList failed;
    const int count = m_frames.size();
    for (int k = 0; k < count && !isStopRequested(); ++k) {
        if (!sendAcked(m_frames.at(k).entry, m_frames.at(k).payload)) {
            failed << luaFrameDescription(k);
            emit setStatusLabel(requestNotSent());
        }
        emit setProgress(static_cast<int>((k + 1) * (100.0 / count)));
    }
    return failed;
}

LuaRefusal luaUploadFailure(const QStringList &failedFrames)
{
    return {UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Lua script not uploaded")) + QStringLiteral("!"),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Not acknowledged by the device: %1"))
                .arg(failedFrames.join(QStringLiteral(", ")))};
}
