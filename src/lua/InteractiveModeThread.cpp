#include "InteractiveModeThread.h"

#include "ConsoleBurst.h"
#include "ConsoleInput.h"
#include "base/BusLockHold.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"
#include "link/SerialLine.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace {

// The session's line when it is open; a closed line is waited for, not an error.
std::shared_ptr<SerialLine> openLine(const ConverterSession &session)
{
    std::shared_ptr<SerialLine> line = session.serialLine();
    return line && line->isOpen() ? line : nullptr;
}

} // namespace

InteractiveModeThread::InteractiveModeThread(ConverterSession &session, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
{
    m_session.attachConsole(this);
}

InteractiveModeThread::~InteractiveModeThread()
{
    m_session.detachConsole(this);
    requestStop();
    waitForEnd();
    print("Deleting Interactive LUA Thread");
}

void InteractiveModeThread::switchOn()
{
    if (isRunning() && !isStopRequested())
        return;
    // On the GUI thread: an exchange would wait there for a closed line to open.
    if (!openLine(m_session)) {
        print("Interactive console not started: the serial line is not open");
        return;
    }
    {
        const runlog::BranchScope logScope(m_session.runLog());
        const QMutexLocker busLocker(m_session.busLock());
        static_cast<void>(sendFrame(m_session, CFGMGR_FRAME_CMD_DEBUG_LUA));
        // Set before the lock is free, so that the monitor cannot ping in between.
        m_session.consoleStarting.store(true);
    }
    m_session.interactiveModeActive.store(true);
    resume();
}

void InteractiveModeThread::switchOff()
{
    m_session.interactiveModeActive.store(false);
    stop();
    waitForEnd();
}

// On the monitor's thread, holding the session's lock: the run starts on the
// owning thread. A resume that arrives after the line was closed (a
// disconnect while the monitor resumed) has nothing to run on.
void InteractiveModeThread::resumeAfterRestart()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (openLine(m_session))
                resume();
        },
        Qt::QueuedConnection);
}

void InteractiveModeThread::resume()
{
    // A resume queued before the user switched the console off comes too late.
    if (!m_session.interactiveModeActive.load() || (isRunning() && !isStopRequested()))
        return;
    waitForEnd();
    clearStopRequest();
    // Code left from an earlier run would reach the converter before the new run's blank line.
    takeCodeToSend();
    start();
}

void InteractiveModeThread::sendLuaCode(const QString &code)
{
    {
        const std::lock_guard<std::mutex> locker(m_codeLock);
        m_codeToSend = code;
    }
    wakeRun();
}

bool InteractiveModeThread::hasCodeToSend()
{
    const std::lock_guard<std::mutex> locker(m_codeLock);
    return !m_codeToSend.isEmpty();
}

void InteractiveModeThread::onStopRequested() { wakeRun(); }

void InteractiveModeThread::wakeRun()
{
    if (const std::shared_ptr<SerialLine> line = m_session.serialLine())
        line->wake();
}

QString InteractiveModeThread::takeCodeToSend()
{
    const std::lock_guard<std::mutex> locker(m_codeLock);
    return std::exchange(m_codeToSend, QString());
}

void InteractiveModeThread::stop()
{
    if (!isRunning() || isStopRequested())
        return;
    print("Stopping Interactive LUA Thread");
    // The monitor learns that the console is to end before the run lets go
    // of the bus: otherwise it could take the bus in between and ping into
    // the converter's open console.
    m_session.askMonitorToEndConsole();
    requestStop();
    emit enableGUI(true, false);
}

void InteractiveModeThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    print("Starting Interactive LUA Thread");
    emit enableGUI(false, true);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Entering LUA interactive console...")));
    const BusLockHold hold(m_session.busLock(), [] {});
    m_session.consoleStarting.store(false);
    if (!hold.held())
        return;
    m_resetCheck.restart();
    if (!dropStartupText())
        return;
    emit sendNewline(QStringLiteral(" "));
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "-- LUA Interactive Console Active --")));
    m_receivedLines = luaconsole::ReceivedLines();
    while (!isStopRequested()) {
        const std::shared_ptr<SerialLine> line = openLine(m_session);
        if (line) {
            QString error;
            if (!takeTurn(*line, &error)) {
                logRestOfLine();
                haltOnLineFailure(error);
                return;
            }
        }
        timing::pollPause(timing::CONSOLE_POLL_MS);
        if (line)
            waitForWork(*line);
    }
    logRestOfLine();
}

// Sleeps while nothing arrives, no code waits and no stop is asked for.
void InteractiveModeThread::waitForWork(const SerialLine &line)
{
    QString error;
    const auto idle = [&] { return line.bytesWaiting(&error) == 0 && !hasCodeToSend() && !isStopRequested(); };
    if (!idle())
        return;
    if (m_receivedLines.holdsRest()) {
        line.waitForArrival(timing::CONSOLE_PARTIAL_LINE_MS);
        if (idle())
            logRestOfLine();
        return;
    }
    line.waitForArrival(timing::CONSOLE_IDLE_WAKE_MS);
}

void InteractiveModeThread::logRestOfLine()
{
    if (m_receivedLines.holdsRest())
        print(m_receivedLines.takeRest());
}

// Everything the console prints until it has been quiet for a moment after
// its first byte is its start-up text. The console may stay silent: the run
// then waits until it is stopped. False when stopped or the line failed.
bool InteractiveModeThread::dropStartupText()
{
    bool firstNewline = true;
    while (firstNewline && !isStopRequested()) {
        if (const std::shared_ptr<SerialLine> line = openLine(m_session)) {
            QString error;
            qint64 waiting = 0;
            while ((waiting = line->bytesWaiting(&error)) > 0) {
                QByteArray dropped;
                line->read(waiting, &dropped, &error);
                firstNewline = false;
                timing::sleepMs(timing::CONSOLE_START_QUIET_MS);
            }
            if (waiting < 0) {
                haltOnLineFailure(error);
                return false;
            }
            if (firstNewline && !isStopRequested())
                line->waitForArrival(timing::CONSOLE_IDLE_WAKE_MS);
        }
        timing::pollPause(timing::CONSOLE_POLL_MS);
    }
    return !isStopRequested();
}

// Received text first, then the waiting code. False when the line failed.
bool InteractiveModeThread::takeTurn(SerialLine &line, QString *error)
{
    const qint64 waiting = line.bytesWaiting(error);
    if (waiting < 0)
        return false;
    if (waiting > 0
        && !luaconsole::receiveBurst(line, [this](const QString &piece) { deliver(piece); },
                                     [this](int percent) { emit setProgress(percent); }, error))
        return false;
    const QString code = takeCodeToSend();
    if (code.isEmpty())
        return true;
    if (!luaconsole::writeCodeLine(line, code, error))
        return false;
    if (!isStopRequested())
        print("-> sending user code:");
    return true;
}

void InteractiveModeThread::deliver(const QString &piece)
{
    emit interactiveModeReceive(piece);
    for (const QString &line : m_receivedLines.add(piece))
        print(line);
    if (m_resetCheck.bannerIn(piece))
        haltOnReset();
}

// The converter restarted: the console stays switched on for the monitor to
// resume once the converter answers again.
void InteractiveModeThread::haltOnReset()
{
    print("Device has been reset!");
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Device has been reset!")));
    emit enableGUI(false, false);
    QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
}

// A lost line ends the console for good; the monitor, getting the bus lock
// back, finds the line gone and reports it.
void InteractiveModeThread::haltOnLineFailure(const QString &error)
{
    print("Interactive console: the serial line failed: ", error);
    m_session.interactiveModeActive.store(false);
    QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
    waitForStop();
}

void InteractiveModeThread::waitForStop()
{
    while (!isStopRequested())
        timing::pollPause(timing::CONSOLE_POLL_MS);
}
