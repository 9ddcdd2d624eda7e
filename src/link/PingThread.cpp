#include "PingThread.h"

#include "ConsoleExit.h"
#include "ConverterMode.h"
#include "FrameCodec.h"
#include "FrameExchange.h"
#include "SerialLine.h"
#include "Session.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"

#include <QRegularExpression>

namespace {

constexpr int EXIT_LUA_ATTEMPTS = 5;

} // namespace

PingThread::PingThread(QMutex *busLock, QObject *parent)
    : WorkerThread(parent)
    , m_mutex(busLock)
{
    qRegisterMetaType<UiText>("UiText");
    print("Starting PingThread");
    session().pingThreadGlob.store(this);
}

PingThread::~PingThread()
{
    requestStop();
    waitForEnd();
    print("Deleting PingThread");
    PingThread *self = this;
    session().pingThreadGlob.compare_exchange_strong(self, nullptr);
}

std::optional<PingThread::Pong> PingThread::parsePong(const QString &answerText)
{
    static const QRegularExpression pattern(QStringLiteral("PONG\\s(\\w+)\\s*(\\w*)"));
    const QRegularExpressionMatch match = pattern.match(answerText);
    if (!match.hasMatch() || !converterModeOf(match.captured(1)))
        return std::nullopt;
    return Pong{match.captured(1), match.captured(2).contains(QStringLiteral("NBIOT"))};
}

void PingThread::stop()
{
    if (!isStopRequested()) {
        print("Stopping PingThread");
        requestStop();
    }
}

void PingThread::onStopRequested()
{
    const std::lock_guard<std::mutex> locker(m_pauseLock);
    m_wake.notify_all();
}

void PingThread::pause(int nominalMs)
{
    std::unique_lock<std::mutex> locker(m_pauseLock);
    m_wake.wait_for(locker, std::chrono::milliseconds(timing::scaled(nominalMs)),
                    [this] { return isStopRequested(); });
}

void PingThread::work()
{
    m_error = 0;
    m_errorsAllowed = 3;
    while (!isStopRequested() || m_exitLua.load()) {
        if (!m_mutex->tryLock()) {
            timing::sleepMs(timing::LOCK_POLL_MS);
            continue;
        }
        // A ping now would meet the console that is just starting and end it.
        if (session().consoleStarting.load()) {
            m_mutex->unlock();
            timing::sleepMs(timing::LOCK_POLL_MS);
            continue;
        }
        if (m_exitLua.load()) {
            exitLuaSequence();
            if (isStopRequested()) {
                m_mutex->unlock();
                return;
            }
        }
        switch (pingAndReact()) {
        case Outcome::LineLost:
            m_mutex->unlock();
            return;
        case Outcome::Valid:
            m_mutex->unlock();
            pause(timing::PING_PAUSE_MS);
            break;
        case Outcome::Invalid:
            m_mutex->unlock();
            pause(timing::INVALID_PING_PAUSE_MS);
            break;
        }
        timing::sleepMs(timing::LOCK_POLL_MS);
    }
}

void PingThread::exitLuaSequence()
{
    print("Trying to exit Lua interactive mode...");
    emit enableGUI(false, true);
    const std::shared_ptr<SerialLine> line = session().serialLine();
    QString error;
    if (line)
        line->discardBuffers(&error);
    for (int attempt = 0; attempt < EXIT_LUA_ATTEMPTS && line; ++attempt) {
        consoleexit::write(*line, &error);
        QByteArray answer;
        const qint64 waiting = line->bytesWaiting(&error);
        if (waiting > 0)
            line->read(waiting, &answer, &error);
        if (decodeAnswer(answer).contains(consoleexit::CLOSED_TEXT)) {
            print("Success!");
            break;
        }
        m_error = 0;
    }
    m_exitLua.store(false);
}

PingThread::Outcome PingThread::pingAndReact()
{
    const std::optional<QByteArray> answer = sendFrame(CFGMGR_FRAME_CMD_PING);
    if (!answer && isStopRequested())
        return Outcome::Invalid;
    if (!answer && lineLost()) {
        emit stopPingThread(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "UART disconnected!")));
        return Outcome::LineLost;
    }
    // A ping that could not be sent for a moment counts as one without an answer.
    const QString text = decodeAnswer(answer.value_or(QByteArray()));
    const std::optional<Pong> pong = parsePong(text);
    m_connectedTo = pong ? pong->mode : QString();
    if (!pong) {
        reactToInvalidAnswer(text);
        return Outcome::Invalid;
    }
    // Each answer tells anew whether this converter reports over NB-IoT.
    session().isNBIoT.store(pong->nbiot);
    reactToValidAnswer(m_connectedTo);
    return Outcome::Valid;
}

void PingThread::reactToValidAnswer(const QString &mode)
{
    m_exitLua.store(false);
    emit appendLog(QString(), true);
    m_error = 0;
    const bool boot = converterModeOf(mode)->isBoot;
    session().isBoot.store(boot);
    if (session().interactiveModeActive.load()) {
        resumeConsole();
    } else {
        emit setConnectedTo(mode);
        emit enableGUI(!boot, false);
    }
    if (!boot && session().firstRun.exchange(false)) {
        emit loadFromDevice();
    } else if (boot && m_firstRunBoot) {
        m_firstRunBoot = false;
        emit noFirmware();
    }
}

// The converter came back while the user's console was on: switch its console
// on again, hand the line to the console worker and wait until it is done:
// switched off, or halted by yet another restart (its stop asks for the
// exit-Lua sequence), which the next cycles then resume in turn.
void PingThread::resumeConsole()
{
    print("Lua interactive mode was active before reset");
    emit enableGUI(false, true);
    sendFrame(CFGMGR_FRAME_CMD_DEBUG_LUA);
    timing::sleepMs(timing::CONSOLE_RESUME_SETTLE_MS);
    emit resumeInteractiveThread();
    m_mutex->unlock();
    while (session().interactiveModeActive.load() && !m_exitLua.load() && !isStopRequested())
        pause(timing::PING_PAUSE_MS);
    print("Resuming Ping thread");
    m_mutex->lock();
}

void PingThread::reactToInvalidAnswer(const QString &text)
{
    ++m_error;
    emit appendLog(text, false);
    if (m_error > m_errorsAllowed) {
        emit setStatusLabel(session().firstRun.load()
                                ? UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Waiting for device to connect"))
                                : UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Device not responding!")));
        emit enableGUI(false, false);
        m_exitLua.store(true);
    }
}
