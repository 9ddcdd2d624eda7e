// Connecting and disconnecting, and what the window makes of the monitor's reports.

#include "ConfigGuiApp.h"

#include "TabKey.h"
#include "base/RunLog.h"
#include "link/ConverterMode.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <QCoreApplication>

#include <cstdio>

// Delivers a monitor signal, queued, until that monitor is stopped: reports
// it sent just before its stop arrive after the disconnect and would show a
// connection that is gone. The monitor object is the context, so whatever it
// still has queued goes with it when the next connection replaces it.
template <typename... Args>
void ConfigGuiApp::forwardFromMonitor(PingThread *monitor, void (PingThread::*signal)(Args...),
                                      void (ConfigGuiApp::*slot)(Args...))
{
    connect(
        monitor, signal, monitor,
        [this, slot](Args... args) {
            if (!m_monitorStopped)
                (this->*slot)(args...);
        },
        Qt::QueuedConnection);
}

void ConfigGuiApp::pbConnect_clicked()
{
    if (isDebug()) {
        connectInDebugMode();
        return;
    }
    const std::shared_ptr<SerialLine> current = session().serialLine();
    if (current && current->isOpen()) {
        _stopPingThread(QString());
        return;
    }

    const QString portName = cbSerial->currentText();
    auto line = std::make_shared<SerialLine>();
    QString error;
    if (!line->open(portName, &error)) {
        print("Could not open port ", portName, ": ", error);
        const QString text = QCoreApplication::translate("MainWindow", "Could not open port");
        _displayMessage(text + QLatin1Char(' ') + portName + QLatin1Char('!'), QString(), ICON_ERROR);
        return;
    }
    session().setSerialLine(line);
    _setStatusLabel(QCoreApplication::translate("MainWindow", "Waiting for device to respond..."));

    // The monitor of the previous connection has ended already (_stopPingThread waited for it).
    pingThread = std::make_unique<PingThread>(&mutex);
    m_monitorStopped = false;
    PingThread *monitor = pingThread.get();
    forwardFromMonitor(monitor, &PingThread::setConnectedTo, &ConfigGuiApp::_setConnectedTo);
    forwardFromMonitor(monitor, &PingThread::enableGUI, &ConfigGuiApp::_enableGUI);
    forwardFromMonitor(monitor, &PingThread::noFirmware, &ConfigGuiApp::_noFirmware);
    forwardFromMonitor(monitor, &PingThread::setStatusLabel, &ConfigGuiApp::showStatus);
    forwardFromMonitor(monitor, &PingThread::appendLog, &ConfigGuiApp::_appendLog);
    forwardFromMonitor(monitor, &PingThread::stopPingThread, &ConfigGuiApp::stopPingThreadWith);
    forwardFromMonitor(monitor, &PingThread::loadFromDevice, &ConfigGuiApp::pbLoadDevice_clicked);

    pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));
    cbSerial->setEnabled(false);
    monitor->start(QThread::HighestPriority);
}

// Shows an M-Bus converter as connected without asking it: for working on the
// interface without a converter. Every press connects anew.
void ConfigGuiApp::connectInDebugMode()
{
    _setConnectedTo(QStringLiteral("MBUS"));
    session().isNBIoT.store(false);
    _enableGUI(true);
    pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));

    auto line = std::make_shared<SerialLine>();
    QString error;
    if (!line->open(cbSerial->currentText(), &error)) {
        std::fprintf(stderr, "Could not open port %s: %s\n", qPrintable(cbSerial->currentText()), qPrintable(error));
        return;
    }
    session().setSerialLine(line);
    // Never started: in this mode nothing pings the converter.
    pingThread = std::make_unique<PingThread>(&mutex);
}

void ConfigGuiApp::stopPingThreadWith(const UiText &errMsg) { _stopPingThread(errMsg.translated()); }

void ConfigGuiApp::_stopPingThread(const QString &errMsg)
{
    m_monitorStopped = true;
    m_connectedTo.clear();
    _setStatusLabel(QCoreApplication::translate("MainWindow", "Disconnected"));
    pbConnect->setText(QCoreApplication::translate("MainWindow", "Connect"));
    cbSerial->setEnabled(true);
    _enableGUI(false);
    if (!errMsg.isEmpty())
        _displayMessage(errMsg, QString(), ICON_ERROR);
    if (pingThread) {
        pingThread->stop();
        pingThread->waitForEnd();
    }
    print("Closing serial line");
    if (const std::shared_ptr<SerialLine> line = session().serialLine())
        line->close();
}

void ConfigGuiApp::_setConnectedTo(const QString &mode)
{
    m_connectedTo = mode;
    const std::optional<ConverterMode> converter = converterModeOf(mode);
    if (!converter)
        return;
    if (converter->isBoot) {
        _setStatusLabel(QCoreApplication::translate("MainWindow", "No valid firmware has been found in device"));
        return;
    }
    const QString nbiot = session().isNBIoT.load() ? QStringLiteral(" (NB IoT)") : QString();
    _setStatusLabel(mode + nbiot + QLatin1Char(' ') + QCoreApplication::translate("MainWindow", "connected"));
    twMain->setTabText(TABKEY::MBUS_RS485, mode);
    applyConverterMode(*converter);

    const QString fwBuild = session().fwBuild();
    lFWBuild_label->setVisible(!fwBuild.isEmpty());
    // The converter ends its build line with CR LF; the CR is part of the
    // recorded text but has no place in a one-line label.
    lFWBuild->setText(fwBuild.trimmed());
}

void ConfigGuiApp::_noFirmware()
{
    for (QLineEdit *field : {leDevAddr, leDevEui, leNwsKey, leAppsKey})
        field->setText(QCoreApplication::translate("MainWindow", "Not available"));
    leSetDevAddr->clear();
    _displayMessage(QCoreApplication::translate("MainWindow", "No valid firmware has been found in device"),
                    QCoreApplication::translate("MainWindow", "Please, flash the newest firmware."), ICON_ERROR);
}
