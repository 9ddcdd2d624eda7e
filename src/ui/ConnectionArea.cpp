/*
 * Turns a press of the connect button into an open or closed serial line and shows in the window
 * what the connection reports about it. A press opens the line chosen in the port box and starts
 * the monitor, or ends the connection if a line is already open. From then on the window changes
 * through the signals wired in the constructor: a learned mode updates the status and tab, and a
 * lost line takes the same way out as a disconnect by hand. Connecting switches the button text,
 * port box and port watching one way, and stopPingThread switches them back.
 */
#include "ConnectionArea.h"

#include "TabKey.h"
#include "base/ToolSettings.h"
#include "WindowServices.h"
#include "base/RunLog.h"
#include "link/ConverterMode.h"
#include "link/SerialLine.h"
#include "link/SerialLineRecent.h"
#include "link/SerialPorts.h"
#include "link/ConverterSession.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>

#include <cstdio>

ConnectionArea::ConnectionArea(Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
    , m_connection(services.session())
    , m_ports(*ui.cbSerial)
{
    listSerialPorts();
    showReports();
}

ConnectionArea::~ConnectionArea() = default;

void ConnectionArea::listSerialPorts()
{
    QStringList ports;
    // The list itself is not used: the call serves as the check whether ports can be listed. On
    // failure the port box stays unfilled and the reason remains in m_portListError, which the
    // window reads as its start-up error.
    if (!serial_ports(&ports, &m_portListError)) {
        print(m_portListError);
        return;
    }
    m_ports.fill();
}

// The connection's reports reach the window's own reactions; an operation
// that leaves the line free (a compile) keeps the interface until it ends,
// whatever the pings between say.
void ConnectionArea::showReports()
{
    connect(&m_connection, &ConverterConnection::modeLearned, this, &ConnectionArea::showConnectedTo);
    // Only enabling is held back. With enable true during an operation the report is dropped; with
    // enable false it passes, so a disconnect still locks the interface.
    connect(&m_connection, &ConverterConnection::enableGUI, this, [this](bool enable, bool lua) {
        if (!(enable && m_services.operationRunning()))
            m_services.interface().enableGUI(enable, lua);
    });
    connect(&m_connection, &ConverterConnection::noFirmware, this, &ConnectionArea::noFirmware);
    connect(&m_connection, &ConverterConnection::setStatusLabel, this,
            [this](const UiText &text) { m_services.setStatusLabel(text); });
    connect(&m_connection, &ConverterConnection::appendLog, this,
            [this](const QString &text, bool hide) { m_services.appendLog(text, hide); });
    connect(&m_connection, &ConverterConnection::lineLost, this,
            [this](const UiText &reason) {
                // An empty reason disconnects without a message box. This happens when a failed
                // write has already told the user about the lost line, so the same loss is not
                // reported twice.
                stopPingThread(m_services.lineLossShown() ? QString() : reason.translated());
            });
    connect(&m_connection, &ConverterConnection::loadRequested, this, &ConnectionArea::loadRequested);
    connect(&m_connection, &ConverterConnection::identityRequested, this, &ConnectionArea::identityRequested);
}

void ConnectionArea::pbConnect_clicked()
{
    if (isDebug()) {
        connectInDebugMode();
        return;
    }
    // A line that is recorded but closed counts as disconnected, so the press goes on to open a
    // new one.
    const std::shared_ptr<SerialLine> current = m_services.session().serialLine();
    if (current && current->isOpen()) {
        stopPingThread(QString());
        return;
    }

    const QString portName = m_ui.cbSerial->currentText();
    UiText failure;
    if (!m_connection.open(portName, &failure)) {
        // The log gets the untranslated source text, the message box the translated one.
        print("Could not open port ", portName, ": ", failure.source());
        const QString text = QCoreApplication::translate("MainWindow", "Could not open port");
        // The reason says what to do about it (a port in use, a missing permission).
        m_services.displayMessage(text + QLatin1Char(' ') + portName + QLatin1Char('!'), failure.translated(),
                                  ICON_ERROR);
        return;
    }
    QSettings settings = toolSettings();
    // Reached only after a successful open, so a mistyped port name is not remembered.
    recentports::remember(settings, portName);
    if (m_ui.cbSerial->findText(portName) < 0)
        m_ui.cbSerial->addItem(portName);
    // The mark belongs to the previous connection; left set, it would silence the message when
    // this line is lost.
    m_services.clearLineLossShown();
    m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Waiting for device to respond...")));
    m_connection.startMonitor();
    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));
    m_ui.cbSerial->setEnabled(false);
    m_ports.setWatching(false);
}

// Shows an M-Bus converter as connected without asking it: for working on the
// interface without a converter. Every press connects anew.
void ConnectionArea::connectInDebugMode()
{
    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Disconnect"));
    const QString portName = m_ui.cbSerial->currentText();
    m_ports.setWatching(false);
    QString error;
    if (!m_connection.connectWithoutPinging(portName, &error))
        std::fprintf(stderr, "Could not open port %s: %s\n", qPrintable(portName), qPrintable(error));
}

void ConnectionArea::stopPingThread(const QString &errMsg)
{
    m_connectedTo.clear();
    m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Disconnected")));
    m_ui.pbConnect->setText(QCoreApplication::translate("MainWindow", "Connect"));
    m_ui.cbSerial->setEnabled(true);
    m_ports.setWatching(true);
    m_services.interface().enableGUI(false, false);
    if (!errMsg.isEmpty())
        m_services.displayMessage(errMsg, QString(), ICON_ERROR);
    // Emitted before the connection is closed, so directly connected slots can ask their workers
    // to stop first.
    emit disconnected();
    m_connection.close();
}

// The form's retranslation has put back "Connect"; the ports' descriptions follow the language.
void ConnectionArea::retranslate()
{
    m_ports.retranslate();
    // The port box is disabled from a successful open until stopPingThread, so its state tells
    // which text applies.
    m_ui.pbConnect->setText(m_ui.cbSerial->isEnabled() ? QCoreApplication::translate("MainWindow", "Connect")
                                                       : QCoreApplication::translate("MainWindow", "Disconnect"));
}

void ConnectionArea::stopForClose() { m_connection.stopMonitor(); }

void ConnectionArea::setConnectedTo(const QString &mode) { m_connection.learnMode(mode); }

// The session has recorded the mode already.
void ConnectionArea::showConnectedTo(const QString &mode)
{
    m_connectedTo = mode;
    const ConverterMode converter = *converterModeOf(mode);
    m_services.setStatusLabel(connectedStatus(converter, m_services.session().isNBIoT.load()));
    // A converter in boot mode changes only the recorded mode and the status; the tab title and
    // build label keep what they showed.
    if (converter.isBoot)
        return;
    m_ui.twMain->setTabText(TABKEY::MBUS_RS485, mode);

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
    // Emptied instead of given the placeholder, because this field holds the address typed for a
    // save.
    m_ui.leSetDevAddr->clear();
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "No valid firmware has been found in device"),
                              QCoreApplication::translate("MainWindow", "Please, flash the newest firmware."),
                              ICON_ERROR);
}
