/*
 * Uploads a finished list of Lua frames under the bus lock, one acknowledged frame at a time, and
 * switches Lua on once the whole list is through. work() drives the run: sendFrames returns how
 * many frames were acknowledged and why it ended, and that count decides between success, a stop
 * and endIncomplete. The count is also the index of the first frame without an acknowledgement,
 * from which flashTouchedBy tells whether the stored script may already be damaged. Results leave
 * the thread as signals.
 */
#include "SendLuaCodeThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "config/LuaStatusRecord.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"

#include <algorithm>

namespace {

UiText requestNotSent() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request not sent!")); }

} // namespace

SendLuaCodeThread::SendLuaCodeThread(ConverterSession &session, QList<LuaFrame> frames, AfterUpload after, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
    , m_frames(std::move(frames))
    , m_after(after)
{
    // sendingFailed carries a Failure, and a queued connection to another thread can pass it only
    // when its type is registered.
    qRegisterMetaType<Failure>("Failure");
    print("Creating SendLuaCodeThread");
}

SendLuaCodeThread::~SendLuaCodeThread()
{
    print("Deleting SendLuaCodeThread");
    // The members that work() uses are destroyed right after this body, so the run has to be over
    // by then.
    waitForEnd();
}

void SendLuaCodeThread::progressCallback(int percent) { emit setProgress(percent); }

void SendLuaCodeThread::statusCallback(const UiText &text) { emit setStatusLabel(text); }

void SendLuaCodeThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    // The closing steps are handed to the lock hold rather than repeated at each return. They read
    // m_done when they run; work() sets it as its last step, so a stopped or failed upload returns
    // without setting it.
    const BusLockHold hold(m_session.busLock(), [this] {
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

    const Sent sent = sendFrames();
    const int acknowledged = sent.acknowledged;
    const bool complete = acknowledged == m_frames.size();
    // Tested before completeness: a stop that arrives after the last acknowledgement still leaves
    // the new script not switched on.
    if (isStopRequested()) {
        // `!complete` has to come first, as flashTouchedBy includes the frame at the given index:
        // with all 10 of 10 frames acknowledged it would look at an eleventh.
        print(!complete && flashTouchedBy(acknowledged)
                  ? "Lua upload stopped; the stored Lua script may be incomplete, and Lua was not switched off"
                  : "Lua upload stopped; the script was not switched on");
        return;
    }
    if (!complete) {
        endIncomplete(acknowledged, sent.end.failure());
        return;
    }
    // Reached only with every frame acknowledged, so Lua is not switched on over a partly written
    // image.
    sendCurrentTimeAndDate(m_session);
    static_cast<void>(sendAcked(m_session, CFGMGR_FRAME_CMD_LUA_STATUS, encodeLuaStatus(USE_LUA_YES)));
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request written successfully")));
    // The restart reports through the same status and progress signals as the upload, by way of
    // the two callbacks.
    if (m_after == AfterUpload::Restart) {
        const RestartEnd restart = restartBoard(m_session, [this](const UiText &text) { statusCallback(text); },
                                                [this](int percent) { progressCallback(percent); });
        if (restart.reloadDue)
            m_session.firstRun = true;
    }
    m_done = true;
}

// Stops at the first frame that fails. The returned k is both the number of frames acknowledged
// and the index of the frame that was not; the stop request is looked at between frames, so a
// frame under way is finished first.
SendLuaCodeThread::Sent SendLuaCodeThread::sendFrames()
{
    const int count = m_frames.size();
    for (int k = 0; k < count; ++k) {
        if (isStopRequested())
            return {k, Failure::stopped()};
        const Result<void> acked = sendAcked(m_session, m_frames.at(k).entry, m_frames.at(k).payload);
        if (!acked)
            return {k, acked};
        // The division is in floating point so that rounding does not add up: of 15 frames the
        // seventh gives 46, where a whole-number step of 6 would give 42.
        emit setProgress(static_cast<int>((k + 1) * (100.0 / count)));
    }
    return {count, Done{}};
}

// Includes `frame` itself, since a frame without an acknowledgement may still have reached the
// converter and been carried out. With four write frames before the first flash frame, index 3
// gives false and index 4 true. `frame` must be a valid index into m_frames.
bool SendLuaCodeThread::flashTouchedBy(int frame) const
{
    return std::any_of(m_frames.begin(), m_frames.begin() + frame + 1,
                       [](const LuaFrame &sent) { return sent.entry == CFGMGR_FRAME_CMD_FLASH_LUA; });
}

// Every attempt of the frame went unanswered: the next ones would fare no
// better, each costing the full attempts.
void SendLuaCodeThread::endIncomplete(int failedFrame, const Failure &why)
{
    // With the line gone, the request to switch Lua off is not even tried.
    const bool lost = why.kind == Failure::Kind::LineLost;
    const QString frame = luaFrameDescription(failedFrame);
    print("Lua upload ended at ", frame,
          lost ? ": the line to the converter went away" : ": the converter does not acknowledge it");
    emit setStatusLabel(requestNotSent());
    StoredScript stored = StoredScript::Previous;
    if (flashTouchedBy(failedFrame)) {
        // Part of the new image has replaced the old one: a script that
        // runs from it would fail, so Lua is switched off where possible.
        const bool switchedOff =
            !lost && sendAcked(m_session, CFGMGR_FRAME_CMD_LUA_STATUS, encodeLuaStatus(USE_LUA_NO)).ok();
        print(switchedOff ? "The stored Lua script is incomplete; Lua switched off"
                          : "The stored Lua script is incomplete; Lua could not be switched off");
        // Decides which advice the user gets; without a touched flash it stays at Previous, as
        // only the scratchpad was written.
        stored = switchedOff ? StoredScript::IncompleteSwitchedOff : StoredScript::IncompleteSwitchedOn;
    }
    emit sendingFailed(luaUploadFailure(frame, stored));
}

Failure luaUploadFailure(const QString &failedFrame, StoredScript stored)
{
    const UiText text = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Lua script not uploaded")) + QStringLiteral("!");
    // The last case leaves the switch for the return below it, so the function ends in a return
    // for any value.
    switch (stored) {
    case StoredScript::Previous:
        return Failure::refused(text, UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                                   "The converter did not acknowledge \"%1\" and "
                                                                   "answers no more. It keeps its previous script."))
                                          .arg(failedFrame));
    case StoredScript::IncompleteSwitchedOff:
        return Failure::refused(text, UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                                   "The converter did not acknowledge \"%1\" and answers no more. "
                                                                   "The script stored in the converter is now incomplete; Lua has "
                                                                   "been switched off so that it does not run. Upload the script "
                                                                   "again, or restore the backup (Load From File, then Save To "
                                                                   "Device)."))
                                          .arg(failedFrame));
    case StoredScript::IncompleteSwitchedOn:
        break;
    }
    return Failure::refused(text, UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                               "The converter did not acknowledge \"%1\" and answers no more. The "
                                                               "script stored in the converter is now incomplete, and Lua could not "
                                                               "be switched off. Once the converter answers again, upload the script "
                                                               "again, or restore the backup (Load From File, then Save To Device)."))
                                      .arg(failedFrame));
}
