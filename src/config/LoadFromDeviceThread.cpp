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
    const ConverterSession::Scope scope(m_session);
    DeviceInfo info;
    std::optional<UiText> failure;
    const BusLockHold hold(m_session.busLock(), [this, &info, &failure] { handOver(info, failure); });
    if (!hold.held()) {
        failure = interruption();
        return;
    }
    // NB-IoT converters keep no LoRaWAN identity.
    if (!m_session.isNBIoT.load())
        failure = loadIdentity();
    if (!failure)
        failure = loadConfiguration(info);
    if (!failure && nothingRead(info))
        failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The device did not answer."));
}

std::optional<UiText> LoadFromDeviceThread::interruption() const
{
    if (lineLost())
        return lostLineText();
    if (isStopRequested())
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading stopped."));
    return std::nullopt;
}

void LoadFromDeviceThread::handOver(const DeviceInfo &info, const std::optional<UiText> &failure)
{
    emit setProgress(100);
    if (failure) {
        print("Loading failed: ", failure->source());
        emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading failed:")) + QStringLiteral(" ")
                            + *failure);
        emit loadFailed(*failure);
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

std::optional<UiText> LoadFromDeviceThread::loadIdentity()
{
    emit enableGUI(false);
    emit setStatusLabel(identityStatus());
    emit setProgress(0);
    const QByteArray identity = readIdentity([this](int percent) { emit setProgress(percent); });
    // Pieces read before the line went may be no more than the first of them.
    if (const std::optional<UiText> why = interruption())
        return why;
    emit setDeviceInfo(identity);
    emit setProgress(100);
    return std::nullopt;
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

std::optional<UiText> LoadFromDeviceThread::loadConfiguration(DeviceInfo &info)
{
    const bool onlyLua = m_session.useOnlyLua.load();
    const bool nbiot = m_session.isNBIoT.load();
    emit enableGUI(false);
    emit setStatusLabel(configurationStatus());
    emit setProgress(0);

    info.compat = readCompatibility();
    // Converters that run only Lua have no meter bus and always run their script.
    if (!onlyLua) {
        const BusEntries bus = busEntries(m_session.busVariant.load());
        info.connection = readWholeBlock(bus.settings);
        noteUnanswered(info, QStringLiteral("connection"), info.connection.isEmpty());
        emit setProgress(15);
        if (const std::optional<UiText> why = interruption())
            return why;
        bool readFailed = false;
        info.requests = walkRequests(bus.requests, &readFailed);
        noteUnanswered(info, QStringLiteral("requests"), readFailed);
        emit setProgress(20);
        readFailed = false;
        if (const std::optional<QList<StoredResponse>> responses = walkResponses(bus.responses, &readFailed)) {
            info.responses = *responses;
            emit setProgress(25);
        }
        noteUnanswered(info, QStringLiteral("responses"), readFailed);
        if (const std::optional<UiText> why = interruption())
            return why;
    }
    info.timing = readWholeBlock(CFGMGR_FRAME_TIMING);
    noteUnanswered(info, QStringLiteral("timing"), info.timing.isEmpty());
    emit setProgress(30);
    if (nbiot) {
        info.nbiot = readWholeBlock(CFGMGR_FRAME_NBIOT);
        noteUnanswered(info, QStringLiteral("nbiot"), info.nbiot.isEmpty());
    } else {
        info.lora = readWholeBlock(CFGMGR_FRAME_LORA);
        noteUnanswered(info, QStringLiteral("lora"), info.lora.isEmpty());
    }
    emit setProgress(35);

    bool statusFailed = false;
    info.luaStatus = onlyLua ? QByteArray("\x01\x00", LUA_STATUS_SIZE) : readLuaStatus(&statusFailed);
    noteUnanswered(info, QStringLiteral("lua status"), statusFailed);
    emit setProgress(40);
    if (const std::optional<UiText> why = interruption())
        return why;
    if (luaUseFlag(info.luaStatus) == 1) {
        bool codeFailed = false;
        const std::optional<QByteArray> code = readLuaCode(
            [this](int percent) { emit setProgress(percent); }, [this](const UiText &text) { emit setStatusLabel(text); },
            &codeFailed);
        if (const std::optional<UiText> why = interruption())
            return why;
        noteUnanswered(info, QStringLiteral("lua"), codeFailed);
        if (!code)
            return std::nullopt;
        info.luaCode = *code;
    }
    emit setProgress(100);
    return std::nullopt;
}
