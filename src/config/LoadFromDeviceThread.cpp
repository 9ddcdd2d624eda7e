/*
 * Loads the identity and then the configuration on a worker thread, filling one DeviceInfo while
 * the bus lock is held. The outcome is kept in a Result that the hold's ending passes to handOver,
 * the one place that reports the snapshot or the failure. Single reads without an answer are only
 * noted in the snapshot. A lost line or a stop looks the same as silence to most reads, so the
 * load asks interruption() between its sections.
 */
#include "LoadFromDeviceThread.h"

#include "base/BusLockHold.h"
#include "DeviceReads.h"
#include "LuaStatusRecord.h"
#include "base/RunLog.h"
#include "link/FrameExchange.h"
#include "link/ConverterSession.h"

using namespace devicereads;

LoadFromDeviceThread::LoadFromDeviceThread(ConverterSession &session, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
{
    // Needed for the snapshot to travel through a queued signal from the worker to the window's
    // thread.
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    print("Starting LoadFromDeviceThread");
}

LoadFromDeviceThread::~LoadFromDeviceThread()
{
    print("Deleting LoadFromDeviceThread");
    waitForEnd();
}

void LoadFromDeviceThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    // `info` and `loaded` must be declared before `hold`: its ending refers to both, and locals
    // are destroyed in reverse order.
    DeviceInfo info;
    Result<void> loaded = Done{};
    const BusLockHold hold(m_session.busLock(), [this, &info, &loaded] { handOver(info, loaded); });
    if (!hold.held()) {
        // handOver takes its report from `loaded`, so the reason has to be stored before
        // returning.
        loaded = interruption();
        return;
    }
    // NB-IoT converters keep no LoRaWAN identity.
    if (!m_session.isNBIoT.load())
        loaded = loadIdentity();
    // An identity cut short by silence still counts as done, so the configuration is tried even
    // then.
    if (loaded)
        loaded = loadConfiguration(info);
    if (loaded && nothingRead(info))
        loaded = Failure::noAnswer(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The device did not answer.")));
}

namespace {

UiText stoppedText() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading stopped.")); }

} // namespace

Result<void> LoadFromDeviceThread::interruption() const
{
    // The line is checked first, so a lost line is reported as such even when a stop was asked for
    // too.
    if (lineLost(m_session))
        return Failure::lineLost(lostLineText(m_session));
    if (isStopRequested())
        return Failure::stopped(stoppedText());
    return Done{};
}

Failure LoadFromDeviceThread::interrupted(const Failure &why)
{
    // Gives a stop the same text wherever it is noticed; other failures pass through unchanged.
    return why.kind == Failure::Kind::Stopped ? Failure::stopped(stoppedText()) : why;
}

void LoadFromDeviceThread::handOver(const DeviceInfo &info, const Result<void> &loaded)
{
    // The order is fixed: progress 100, then the result, then the interface. On failure the status
    // is set before loadFailed is emitted.
    emit setProgress(100);
    if (!loaded) {
        const UiText &failure = loaded.failure().text;
        print("Loading failed: ", failure.source());
        emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading failed:")) + QStringLiteral(" ")
                            + failure);
        emit loadFailed(failure);
    } else {
        emit setLoadedDeviceInfo(info);
    }
    emit enableGUI(true);
}

UiText LoadFromDeviceThread::identityStatus()
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading device information"));
}

UiText LoadFromDeviceThread::configurationStatus()
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading device configuration"));
}

Result<void> LoadFromDeviceThread::loadIdentity()
{
    emit enableGUI(false);
    emit setStatusLabel(identityStatus());
    emit setProgress(0);
    const IdentityRead identity = readIdentity(m_session, [this](int percent) { emit setProgress(percent); });
    // Pieces read before the line went may be no more than the first of them.
    if (!identity.end && identity.end.kind() != Failure::Kind::NoAnswer)
        return interrupted(identity.end.failure());
    // Also reached when a piece got no answer, so there may be fewer than 44 bytes, or none.
    emit setDeviceInfo(identity.bytes);
    emit setProgress(100);
    return Done{};
}

namespace {

void noteUnanswered(DeviceInfo &info, const QString &part, bool unanswered)
{
    if (!unanswered)
        return;
    print("No answer to the read of ", part, "; its values stay empty");
    info.unanswered << part;
}

} // namespace

Result<void> LoadFromDeviceThread::loadConfiguration(DeviceInfo &info)
{
    // Both flags are copied once, so every step below decides for the same kind of converter even
    // if they change meanwhile.
    const bool onlyLua = m_session.useOnlyLua.load();
    const bool nbiot = m_session.isNBIoT.load();
    emit enableGUI(false);
    emit setStatusLabel(configurationStatus());
    emit setProgress(0);

    // Without a usable answer the value just stays empty; unlike the blocks below, it is not
    // listed in info.unanswered.
    info.compat = readCompatibility(m_session);
    // Converters that run only Lua have no meter bus and always run their script.
    if (!onlyLua) {
        // The bus variant selects the settings block and both tables together.
        const BusEntries bus = busEntries(m_session.busVariant.load());
        info.connection = readWholeBlock(m_session, bus.settings);
        noteUnanswered(info, QStringLiteral("connection"), info.connection.isEmpty());
        emit setProgress(15);
        // An empty block can mean silence or a lost line; only this check tells them apart, and
        // only the second ends the load.
        if (Result<void> go = interruption(); !go)
            return go;
        bool readFailed = false;
        info.requests = walkRequests(m_session, bus.requests, &readFailed);
        noteUnanswered(info, QStringLiteral("requests"), readFailed);
        emit setProgress(20);
        // The flag is shared by both walks; without the reset, a failed request read would mark
        // the responses as unanswered too.
        readFailed = false;
        // Records that cannot be used leave the list empty and the load goes on.
        if (const std::optional<QList<StoredResponse>> responses =
                walkResponses(m_session, bus.responses, &readFailed)) {
            info.responses = *responses;
            emit setProgress(25);
        }
        noteUnanswered(info, QStringLiteral("responses"), readFailed);
        if (Result<void> go = interruption(); !go)
            return go;
    }
    info.timing = readWholeBlock(m_session, CFGMGR_FRAME_TIMING);
    noteUnanswered(info, QStringLiteral("timing"), info.timing.isEmpty());
    emit setProgress(30);
    if (nbiot) {
        info.nbiot = readWholeBlock(m_session, CFGMGR_FRAME_NBIOT);
        noteUnanswered(info, QStringLiteral("nbiot"), info.nbiot.isEmpty());
    } else {
        info.lora = readWholeBlock(m_session, CFGMGR_FRAME_LORA);
        noteUnanswered(info, QStringLiteral("lora"), info.lora.isEmpty());
    }
    emit setProgress(35);

    bool statusFailed = false;
    // With only Lua the status is not read: use flag 1 and error flag 0 are filled in so that the
    // script is read below. The length is given because the second byte is zero.
    info.luaStatus = onlyLua ? QByteArray("\x01\x00", LUA_STATUS_SIZE) : readLuaStatus(m_session, &statusFailed);
    noteUnanswered(info, QStringLiteral("lua status"), statusFailed);
    emit setProgress(40);
    if (Result<void> go = interruption(); !go)
        return go;
    if (luaUseFlag(info.luaStatus) == 1) {
        bool codeFailed = false;
        const std::optional<QByteArray> code =
            readLuaCode(m_session, [this](int percent) { emit setProgress(percent); },
                        [this](const UiText &text) { emit setStatusLabel(text); }, &codeFailed);
        // Must come before the test of `code`: a stop also makes readLuaCode return nothing, and
        // would otherwise pass for an unusable script in a successful load.
        if (Result<void> go = interruption(); !go)
            return go;
        noteUnanswered(info, QStringLiteral("lua"), codeFailed);
        // A script that could not be used is left out; the rest is loaded.
        if (!code)
            return Done{};
        // May be cut short after a failed read, in which case "lua" is already listed as
        // unanswered.
        info.luaCode = *code;
    }
    emit setProgress(100);
    return Done{};
}
