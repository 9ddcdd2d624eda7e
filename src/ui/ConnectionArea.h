#pragma once

#include "PortChooser.h"
#include "base/UiText.h"
#include "link/ConverterConnection.h"

#include <QObject>
#include <QString>

class Ui_MainWindow;
class WindowServices;

// The tool bar's connection: the connect button and the port box, and what
// the window shows of the connection's reports (ConverterConnection opens
// the line and runs the monitor).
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
    // Sets the connect button's text and the ports' descriptions again after a change of language.
    void retranslate();
    // Stops the monitor and waits for its end (window close).
    void stopForClose();

signals:
    // The monitor's first valid answer since the line opened or the converter restarted.
    void loadRequested();
    // The first answer on this line starts no load: its identity is to be read.
    void identityRequested();
    // The line was closed: running operations have no line any more.
    void disconnected();

private:
    void listSerialPorts();
    void showReports();
    void connectInDebugMode();
    void showConnectedTo(const QString &mode);

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    ConverterConnection m_connection;
    PortChooser m_ports;
    QString m_connectedTo;
    QString m_portListError;
};
