/*
 * Opens a serial line, hands it to the session and runs a monitor thread on it, whose reports are
 * queued back and re-emitted as signals. One flag, m_reportsCut, decides whether a queued report
 * still goes out: starting a monitor clears it, and stopping or a lost line sets it. The line has
 * to be in the session before the monitor starts, and the monitor has to end before it is replaced
 * or the line is closed.
 */
#include "ConverterConnection.h"

#include "ConverterMode.h"
#include "ConverterSession.h"
#include "PingThread.h"
#include "SerialLine.h"
#include "base/RunLog.h"

namespace {
ConverterConnection::PortMakerHook &portMakerHook()
{
    // Built on first use and shared by every connection in the process.
    static ConverterConnection::PortMakerHook hook;
    return hook;
}
} // namespace

void ConverterConnection::setPortMakerHookForTests(PortMakerHook hook) { portMakerHook() = std::move(hook); }

ConverterConnection::ConverterConnection(ConverterSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    // A queued signal copies its arguments into an event, which Qt can do only for registered
    // types.
    qRegisterMetaType<UiText>("UiText");
}

// A QThread must not be destroyed while it runs, so the monitor is ended before the members go.
ConverterConnection::~ConverterConnection() { stopMonitor(); }

bool ConverterConnection::open(const QString &portName, UiText *failure)
{
    if (portMakerHook()) {
        // An empty maker from the hook falls through to opening the name as a port.
        if (const SerialLine::PortMaker makePort = portMakerHook()(portName))
            return open(portName, makePort, failure);
    }
    return openWith([&](SerialLine &line) { return line.open(portName, failure); });
}

bool ConverterConnection::open(const QString &portName, const SerialLine::PortMaker &makePort, UiText *failure)
{
    return openWith([&](SerialLine &line) { return line.open(portName, makePort, failure); });
}

bool ConverterConnection::openWith(const std::function<bool(SerialLine &)> &openLine)
{
    auto line = std::make_shared<SerialLine>();
    if (!openLine(*line))
        return false;
    // Reached only with an open line, so a failed attempt leaves the session's earlier line in
    // place.
    m_session.setSerialLine(std::move(line));
    return true;
}

bool ConverterConnection::open(const QString &portName, QString *error)
{
    UiText failure;
    if (open(portName, &failure))
        return true;
    *error = failure.source();
    return false;
}

// The monitor object is the context, so that whatever it still has queued
// goes with it when the next start replaces it.
template <typename Sender, typename Slot, typename... Args>
void ConverterConnection::relay(void (Sender::*signal)(Args...), Slot slot)
{
    connect(
        m_monitor.get(), signal, m_monitor.get(),
        [this, slot](Args... args) {
            // Tested on delivery, not on sending, so a report already in the queue when the flag
            // is set is dropped too.
            if (!m_reportsCut)
                slot(args...);
        },
        Qt::QueuedConnection);
}

void ConverterConnection::startMonitor()
{
    // The monitor of the previous connection has ended already (stopMonitor waited for it).
    m_monitor = std::make_unique<PingThread>(m_session);
    m_reportsCut = false;
    relay(&PingThread::setConnectedTo, [this](const QString &mode) { learnMode(mode); });
    relay(&PingThread::enableGUI, [this](bool enable, bool lua) { emit enableGUI(enable, lua); });
    relay(&PingThread::setStatusLabel, [this](const UiText &text) { emit setStatusLabel(text); });
    relay(&PingThread::appendLog, [this](const QString &text, bool hide) { emit appendLog(text, hide); });
    relay(&PingThread::loadFromDevice, [this] { emit loadRequested(); });
    relay(&PingThread::readIdentity, [this] { emit identityRequested(); });
    relay(&PingThread::noFirmware, [this] { emit noFirmware(); });
    relay(&PingThread::stopPingThread, [this](const UiText &reason) {
        // Set before the signal, so that a slot asking monitoring() already gets false. The
        // monitor object stays, and stopMonitor still waits for its thread.
        m_reportsCut = true;
        emit lineLost(reason);
    });
    m_monitor->start(QThread::HighestPriority);
}

void ConverterConnection::stopMonitor()
{
    // Comes before the wait, so nothing the monitor sends while ending gets through.
    m_reportsCut = true;
    if (!m_monitor)
        return;
    m_monitor->stop();
    // The monitor's pauses end at once on stop.
    m_monitor->waitForEnd();
}

void ConverterConnection::close()
{
    // The monitor goes first, so that it is not using the line when it closes.
    stopMonitor();
    print("Closing serial line");
    if (const std::shared_ptr<SerialLine> line = m_session.serialLine())
        line->close();
}

// Stays false for a monitor made by connectWithoutPinging on a fresh object: the flag starts as
// true and only startMonitor clears it.
bool ConverterConnection::monitoring() const { return m_monitor && !m_reportsCut; }

void ConverterConnection::learnMode(const QString &mode)
{
    // An unknown word changes nothing in the session and emits nothing.
    const std::optional<ConverterMode> converter = converterModeOf(mode);
    if (!converter)
        return;
    // Recorded first, so that slots of modeLearned read the new mode from the session.
    applyConverterMode(m_session, *converter);
    emit modeLearned(mode);
}

bool ConverterConnection::connectWithoutPinging(const QString &portName, QString *error)
{
    // Mode, NB-IoT flag and interface are set before the port is tried, and stay so when opening
    // it fails.
    learnMode(QStringLiteral("MBUS"));
    m_session.isNBIoT.store(false);
    emit enableGUI(true, false);
    const std::shared_ptr<SerialLine> current = m_session.serialLine();
    if ((!current || !current->isOpen() || current->portName() != portName) && !open(portName, error))
        return false;
    // Never started: only there for the console to ask, as any connection's monitor is.
    m_monitor = std::make_unique<PingThread>(m_session);
    return true;
}
