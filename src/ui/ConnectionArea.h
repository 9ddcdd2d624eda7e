#pragma once

#include "base/UiText.h"

#include <QObject>
#include <QString>

#include <memory>

class PingThread;
class Ui_MainWindow;
class WindowServices;

// The tool bar's connection: opening and closing the line, the connection
// monitor and what the window makes of its reports.
class ConnectionArea : public QObject {
    Q_OBJECT
public:
    ConnectionArea(Ui_MainWindow &ui, WindowServices &services);
    ~ConnectionArea() override;

    void pbConnect_clicked();
    void stopPingThread(const QString &errMsg);
    void setConnectedTo(const QString &mode);
    void noFirmware();

    // The mode word of the connected converter, empty when none.
    QString connectedTo() const { return m_connectedTo; }
    // Why no port can be listed on this platform, or empty.
    QString portListError() const { return m_portListError; }
    // Sets the connect button's text again after a change of language.
    void retranslate();
    // Stops the monitor and waits for its end (window close).
    void stopForClose();

signals:
    // The monitor's first valid answer since the line opened or the converter restarted.
    void loadRequested();
    // The line was closed: running operations have no line any more.
    void disconnected();

private:
    void listSerialPorts();
    void connectInDebugMode();
    void startMonitor();
    template <typename Sender, typename Slot, typename... Args>
    void forwardFromMonitor(PingThread *monitor, void (Sender::*signal)(Args...), Slot slot);

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    std::unique_ptr<PingThread> m_monitor;
    // Set once the current monitor has been stopped: what it sent before
    // stopping may still be queued and no longer describes the line.
    bool m_monitorStopped = false;
    QString m_connectedTo;
    QString m_portListError;
};
