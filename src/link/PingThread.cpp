#include "PingThread.h"

#include "ConsoleExit.h"
#include "ConverterMode.h"
#include "ConverterSession.h"
#include "FrameCodec.h"
#include "FrameExchange.h"
#include "FrameTrace.h"
#include "SerialLine.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <chrono>

#include <mutex>

namespace {

constexpr int EXIT_LUA_ATTEMPTS = 5;

} // namespace

PingThread::PingThread(ConverterSession &session, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
{
    print("Starting PingThread");
    m_session.attachMonitor(this);
}

// The thread has to end before the members it uses are destroyed and before the session lets go of
// this monitor, hence the wait ahead of the detach.
PingThread::~PingThread()
{
    requestStop();
    waitForEnd();
    print("Deleting PingThread");
    m_session.detachMonitor(this);
}

std::optional<PingThread::Pong> PingThread::parsePong(const QString &answerText)
{
    static const QRegularExpression pattern(QStringLiteral("PONG\\s(\\w+)\\s*(\\w*)"));
    const QRegularExpressionMatch match = pattern.match(answerText);
    // An unknown mode word makes the whole answer invalid. reactToValidAnswer() relies on this
    // when it dereferences converterModeOf() without a test.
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
    // Taking the lock keeps the wake-up from falling between the stop test and the start of the
    // wait in pause(), where it would be lost and the pause would run its full length.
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
    const runlog::BranchScope logScope(m_session.runLog());
    m_error = 0;
    m_errorsAllowed = 3;
    while (!isStopRequested() || m_exitLua.load()) {
        switch (turnOnBus()) {
        case Outcome::Busy:
            break;
        case Outcome::Stopped:
        case Outcome::LineLost:
            return;
        case Outcome::ConsoleResumed:
            waitWhileConsoleRuns();
            {
                const QMutexLocker bus(m_session.busLock());
                noteFirstAnswer(m_session.isBoot.load());
            }
            pause(timing::PING_PAUSE_MS);
            break;
        case Outcome::Valid:
            pause(timing::PING_PAUSE_MS);
            break;
        case Outcome::Invalid:
            pause(timing::INVALID_PING_PAUSE_MS);
            break;
        }
        timing::pollPause(timing::LOCK_POLL_MS);
    }
}

PingThread::Outcome PingThread::turnOnBus()
{
    // Held by another worker (the console, a load): waited for a moment at
    // a time, taken the moment it is free, instead of tried every turn.
    std::unique_lock<QMutex> bus(*m_session.busLock(), std::defer_lock);
    bus.try_lock_for(std::chrono::milliseconds(timing::BUSY_LOCK_WAIT_MS));
    // A ping now would meet the console that is just starting and end it.
    if (!bus.owns_lock() || m_session.consoleStarting.load())
        return Outcome::Busy;
    if (m_exitLua.load()) {
        exitLuaSequence();
        if (isStopRequested())
            return Outcome::Stopped;
    }
    return pingAndReact();
}

void PingThread::exitLuaSequence()
{
    print("Trying to exit Lua interactive mode...");
    emit enableGUI(false, true);
    // The shared pointer keeps the line object alive for the whole sequence, even if the session
    // drops its own.
    const std::shared_ptr<SerialLine> line = m_session.serialLine();
    QString error;
    // Old input goes first, so that a closing text left from earlier is not taken for success.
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
        // A failed attempt restarts the count, so the pings that follow get the full allowance of
        // invalid answers again.
        m_error = 0;
    }
    // Cleared even when no closing text was seen, so that pinging resumes; further silence sets
    // the request again.
    m_exitLua.store(false);
}

PingThread::Outcome PingThread::pingAndReact()
{
    const Result<QByteArray> answer = sendFrame(m_session, CFGMGR_FRAME_CMD_PING);
    if (!answer && answer.kind() == Failure::Kind::Stopped)
        return Outcome::Invalid;
    if (!answer && answer.kind() == Failure::Kind::LineLost) {
        emit stopPingThread(answer.failure().text);
        return Outcome::LineLost;
    }
    // A ping that could not be sent for a moment counts as one without an answer.
    const QByteArray received = answer ? *answer : QByteArray();
    const QString text = decodeAnswer(received);
    const std::optional<Pong> pong = parsePong(text);
    m_connectedTo = pong ? pong->mode : QString();
    if (!pong) {
        // Shown in the window as it is: in part when long.
        reactToInvalidAnswer(decodeAnswer(frametrace::tracedPart(received)) + frametrace::cutNote(received));
        return Outcome::Invalid;
    }
    // Each answer tells anew whether this converter reports over NB-IoT.
    m_session.isNBIoT.store(pong->nbiot);
    return reactToValidAnswer(m_connectedTo);
}

PingThread::Outcome PingThread::reactToValidAnswer(const QString &mode)
{
    m_exitLua.store(false);
    emit appendLog(QString(), true);
    m_error = 0;
    const bool boot = converterModeOf(mode)->isBoot;
    m_session.isBoot.store(boot);
    if (m_session.interactiveModeActive.load()) {
        resumeConsole();
        return Outcome::ConsoleResumed;
    }
    emit setConnectedTo(mode);
    emit enableGUI(!boot, false);
    noteFirstAnswer(boot);
    return Outcome::Valid;
}

void PingThread::noteFirstAnswer(bool boot)
{
    const bool firstFirmwareAnswer = !boot && m_firstFirmwareAnswer;
    if (!boot)
        m_firstFirmwareAnswer = false;
    if (!boot && m_session.firstRun.exchange(false)) {
        emit loadFromDevice();
    } else if (firstFirmwareAnswer) {
        emit readIdentity();
    } else if (boot && m_firstRunBoot) {
        m_firstRunBoot = false;
        emit noFirmware();
    }
}

// The converter came back while the user's console was on: switch its console
// on again and hand the line to the console through the session (the bus
// lock is let go after this), which waitWhileConsoleRuns() then waits for.
void PingThread::resumeConsole()
{
    print("Lua interactive mode was active before reset");
    emit enableGUI(false, true);
    static_cast<void>(sendFrame(m_session, CFGMGR_FRAME_CMD_DEBUG_LUA));
    timing::sleepMs(timing::CONSOLE_RESUME_SETTLE_MS);
    m_session.handBackToConsole();
}

// Until the console is switched off, or halted by yet another restart (its
// stop asks for the exit-Lua sequence), which the next cycles then resume in turn.
void PingThread::waitWhileConsoleRuns()
{
    while (m_session.interactiveModeActive.load() && !m_exitLua.load() && !isStopRequested())
        pause(timing::PING_PAUSE_MS);
    print("Resuming Ping thread");
}

void PingThread::reactToInvalidAnswer(const QString &text)
{
    ++m_error;
    emit appendLog(text, false);
    // With 3 allowed, the fourth invalid answer in a row is the first to report silence and
    // request the exit-Lua sequence.
    if (m_error > m_errorsAllowed) {
        emit setStatusLabel(m_session.firstRun.load()
                                ? UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Waiting for device to connect"))
                                : UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Device not responding!")));
        emit enableGUI(false, false);
        m_exitLua.store(true);
    }
}
