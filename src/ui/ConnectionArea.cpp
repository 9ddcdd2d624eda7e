#include "ConnectionArea.h"

#include "TabKey.h"
#include "base/ToolSettings.h"
#include "WindowServices.h"
#include "base/RunLog.h"
#include "link/ConverterMode.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"
#include "link/SerialLineRecent.h"
#include "link/SerialPorts.h"
#include "link/ConverterSession.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// A port to offer first, for a converter that is not among the platform's
// candidates (the simulator's pseudo-terminal started by the run script).
const char *const PORT_ENVIRONMENT = "MOVRANT_PORT";

} // namespace

ConnectionArea::ConnectionArea(Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
{
    qRegisterMetaType<UiText>("UiText");
    listSerialPorts();
}

ConnectionArea::~ConnectionArea() = default;

void ConnectionArea::listSerialPorts()
{
    QStringList ports;
    if (!serial_ports(&ports, &m_portListError)) {
        print(m_portListError);
        return;
    }
    const QString preset = qEnvironmentVariable(PORT_ENVIRONMENT);
    if (!preset.isEmpty() && !ports.contains(preset))
        ports.prepend(preset);
    // Typed names that connected before come after the ports found.
    for (const QString &recent : recentports::remembered(toolSettings())) {
        if (!ports.contains(recent))
            ports << recent;
    }
    if (ports.isEmpty())
        return;
    m_ui.cbSerial->clear();
    m_ui.cbSerial->addItems(ports);
    if (!preset.isEmpty())
        m_ui.cbSerial->setCurrentText(preset);
}

// Delivers a monitor signal, queued, until that monitor is stopped: reports
// it sent just before its stop arrive after the disconnect and would show a
// connection that is gone. The monitor object is the context, so whatever it
// still has queued goes with it when the next connection replaces it.
template <typename Sender, typename Slot, typename... Args>
void ConnectionArea::forwardFromMonitor(PingThread *monitor, void (Sender::*signal)(Args...), Slot slot)
{
    connect(
        monitor, signal, monitor,
        [this, slot](Args... args) {
            if (!m_monitorStopped)
                slot(args...);
        },
        Qt::QueuedConnection);
}

void ConnectionArea::pbConnect_clicked()
{
    if (isDebug()) {
        connectInDebugMode();
        return;
    }
    const std::shared_ptr<SerialLine> current = m_services.session().serialLine();
    if (current && current->isOpen()) {
        stopPingThread(QString());
        return;
    }

    const QString portName = m_ui.cbSerial->currentText();
    auto line = std::make_shared<SerialLine>();
    UiText failure;
    if (!line->open(portName, &failure)) {
        print("Could not open port ", portName, ": ", failure.source());
        const QString text = QCoreApplication::translate("MainWindow", "Could not open port");
        // The reason says what to do about it (a port in use, a missing permission).
        m_services.displayMessage(text + QLatin1Char(' ') + portName + QLatin1Char('!'), failure.translated(),
                                  ICON_ERROR);
        return;
    }
    m_services.session().setSerialLine(line);
    QSettings settings = toolSettings();
    recentports::remember(settings, portName);
    if (m_ui.cbSerial->findText(portName) < 0)
        m_ui.cbSerial->addItem(portName);
    m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Waiting for device to respond...")));
    startMonitor();
}

void ConnectionArea::startMonitor()
{
    // The monitor of the previous connection has ended already (stopPingThread waited for it).
    m_monitor = std::make_unique<PingThread>(m_services.session());
    m_monitorStopped = false;
    PingThread *monitor = m_monitor.get();
    forwardFromMonitor(monitor, &PingThread::setConnectedTo, [this](const QString &mode) { setConnectedTo(mode); });
    // An operation that leaves the line free (a compile) keeps the interface
    // until it ends, whatever the pings between say.
    forwardFromMonitor(monitor, &PingThread::enableGUI, [this](bool enable, bool lua) {
        if (!(enable && m_services.operationRunning()))
            m_services.interface().enableGUI(enable, lua);
    });
    forwardFromMonitor(monitor, &PingThread::noFirmware, [this] { noFirmware(); });
    forwardFromMonitor(monitor, &PingThread::setStatusLabel,
                                       [this](const UiText &text) { m_services.setStatusLabel(text); });
    forwardFromMonitor(monitor, &PingThread::appendLog, [this](const QString &text, bool hide) {
        m_services.appendLog(text, hide);
    });
    forwardFromMonitor(monitor, &PingThread::stopPingThread,
                                       [this](const UiText &text) { stopPingThread(text.translated()); });
    forwardFromMonitor(monitor, &PingThread::loadFromDevice, [this] { emit loadRequested(); });

    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));
    m_ui.cbSerial->setEnabled(false);
    monitor->start(QThread::HighestPriority);
}

// Shows an M-Bus converter as connected without asking it: for working on the
// interface without a converter. Every press connects anew; a line already
// open on the chosen port is used again, since the port's lock refuses a second open.
void ConnectionArea::connectInDebugMode()
{
    setConnectedTo(QStringLiteral("MBUS"));
    m_services.session().isNBIoT.store(false);
    m_services.interface().enableGUI(true, false);
    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));

    const QString portName = m_ui.cbSerial->currentText();
    const std::shared_ptr<SerialLine> current = m_services.session().serialLine();
    if (!current || !current->isOpen() || current->portName() != portName) {
        auto line = std::make_shared<SerialLine>();
        QString error;
        if (!line->open(portName, &error)) {
            std::fprintf(stderr, "Could not open port %s: %s\n", qPrintable(portName), qPrintable(error));
            return;
        }
        m_services.session().setSerialLine(line);
    }
    // Never started: in this mode nothing pings the converter.
    m_monitor = std::make_unique<PingThread>(m_services.session());
}

void ConnectionArea::stopPingThread(const QString &errMsg)
{
    m_monitorStopped = true;
    m_connectedTo.clear();
    m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Disconnected")));
    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Connect"));
    m_ui.cbSerial->setEnabled(true);
    m_services.interface().enableGUI(false, false);
    if (!errMsg.isEmpty())
        m_services.displayMessage(errMsg, QString(), ICON_ERROR);
    emit disconnected();
    if (m_monitor) {
        m_monitor->stop();
        // Within one ping: the monitor's pauses end at once on stop.
        m_monitor->waitForEnd();
    }
    print("Closing serial line");
    if (const std::shared_ptr<SerialLine> line = m_services.session().serialLine())
        line->close();
}

// The form's retranslation has put back "Connect".
void ConnectionArea::retranslate()
{
    m_ui.pbConnect->setText(m_ui.cbSerial->isEnabled() ? QCoreApplication::translate("MainWindow", "Connect")
                                                       : QCoreApplication::translate("MainWindow", "Disconnect"));
}

void ConnectionArea::stopForClose()
{
    if (!m_monitor)
        return;
    m_monitorStopped = true;
    m_monitor->stop();
    m_monitor->waitForEnd();
}

void ConnectionArea::setConnectedTo(const QString &mode)
{
    m_connectedTo = mode;
    const std::optional<ConverterMode> converter = converterModeOf(mode);
    if (!converter)
        return;
    if (converter->isBoot) {
        m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "No valid firmware has been found in device")));
        return;
    }
    const QString nbiot = m_services.session().isNBIoT.load() ? QStringLiteral(" (NB IoT)") : QString();
    m_services.setStatusLabel(UiText::plain(mode + nbiot + QLatin1Char(' '))
                              + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "connected")));
    m_ui.twMain->setTabText(TABKEY::MBUS_RS485, mode);
    applyConverterMode(m_services.session(), *converter);

    const QString fwBuild = m_services.session().fwBuild();
    m_ui.lFWBuild_label->setVisible(!fwBuild.isEmpty());
    // The converter ends its build line with CR LF; the CR is part of the
    // recorded text but has no place in a one-line label.
    m_ui.lFWBuild->setText(fwBuild.trimmed());
}

void ConnectionArea::noFirmware()
{
    for (QLineEdit *field : {m_ui.leDevAddr, m_ui.leDevEui, m_ui.leNwsKey, m_ui.leAppsKey})
        field->setText(QCoreApplication::translate("MainWindow", "Not available"));
    m_ui.leSetDevAddr->clear();
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "No valid firmware has been found in device"),
                              QCoreApplication::translate("MainWindow", "Please, flash the newest firmware."),
                              ICON_ERROR);
}
