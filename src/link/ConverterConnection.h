#pragma once

#include "SerialLine.h"
#include "base/UiText.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ConverterSession;
class PingThread;

// The connect path of both front ends: opens the line to a converter and puts
// it into the session, runs the connection monitor on it, records in the
// session the mode the monitor learns, and stops the monitor and closes the
// line again. What the monitor reports arrives queued on the thread that owns
// this object and goes out as its signals, each front end mapping them to
// its own output. Reports still queued when the monitor is stopped, or after
// it reported a lost line, are dropped: they describe a connection that is gone.
class ConverterConnection : public QObject {
    Q_OBJECT
public:
    explicit ConverterConnection(ConverterSession &session, QObject *parent = nullptr);
    ~ConverterConnection() override;  // stops the monitor; the line is left as it is

    // Opens portName (a local port, rfc2217://HOST:PORT or tcp://HOST:PORT)
    // and makes it the session's line. On failure the reason, naming the
    // port, and the session keeps the line it had.
    bool open(const QString &portName, UiText *failure);
    bool open(const QString &portName, QString *error);
    // The same on the port makePort makes, known by portName (SerialLine::open).
    bool open(const QString &portName, const SerialLine::PortMaker &makePort, UiText *failure);

    // Gives the port that open(portName, ...) opens for a name, in both front
    // ends: a transport of the test's own (an in-memory converter), or none
    // to open the name as a port. No hook: every name is opened as a port.
    using PortMakerHook = std::function<SerialLine::PortMaker(const QString &portName)>;
    static void setPortMakerHookForTests(PortMakerHook hook);

    // Starts a new monitor on the session's line, at the highest priority.
    void startMonitor();
    // Stops the monitor and waits for its end: within one ping, and the
    // exit-Lua sequence when one is pending.
    void stopMonitor();
    // Stops the monitor, then closes the line (the session keeps it, closed).
    void close();

    // The monitor of the last start, running or not; none before the first.
    PingThread *monitor() const { return m_monitor.get(); }
    // A monitor was started and has been neither stopped nor lost its line.
    bool monitoring() const;

    // The reactions to a converter that answered with this mode word: the
    // session records the mode, then modeLearned. The monitor's answers come
    // here; a front end may report a mode itself.
    void learnMode(const QString &mode);

    // Shows an M-Bus converter as connected without asking it, for working on
    // the interface without one: the mode is learned, the interface enabled,
    // and the line opened unless it is open on portName already (a port's
    // lock refuses a second open). The monitor is made but never started, so
    // nothing pings. False, with the reason, when the port does not open.
    bool connectWithoutPinging(const QString &portName, QString *error);

signals:
    // The session has recorded the mode already.
    void modeLearned(const QString &mode);
    // The line is gone (an unplugged adapter, a closed connection); reported once.
    void lineLost(const UiText &reason);
    // The monitor's other reports, as it sends them.
    void enableGUI(bool enable, bool luaEnabled);
    void setStatusLabel(const UiText &text);
    void appendLog(const QString &text, bool hide);
    void loadRequested();
    // The converter answered for the first time on this line and no load follows.
    void identityRequested();
    void noFirmware();

private:
    // Makes a new line, opened by openLine, the session's line when it opened.
    bool openWith(const std::function<bool(SerialLine &)> &openLine);
    template <typename Sender, typename Slot, typename... Args>
    void relay(void (Sender::*signal)(Args...), Slot slot);

    ConverterSession &m_session;
    std::unique_ptr<PingThread> m_monitor;
    bool m_reportsCut = true;
};
