/*
 * Opens the serial line, waits for the converter to answer, reads its configuration and closes the
 * line. connect() ends in waitForAnswer(), which runs the monitor until the connection's signals
 * set m_mode or m_lineLost, or the wait ends without either. readConfiguration() relies on the
 * m_mode learned there, so it must follow a successful connect(). Failures come back as false or
 * an empty optional with the reason in *error, which must not be null.
 */
#include "ConverterLink.h"

#include "CliJournal.h"
#include "EventWait.h"
#include "Interrupt.h"
#include "ProgressOutput.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "config/LoadFromDeviceThread.h"
#include "link/SerialLine.h"

ConverterLink::ConverterLink(ProgressOutput &progress)
    : m_progress(progress)
{
    // A converter served beside others keeps its lines, its workers' too, in a run log of its own.
    m_session.setRunLog(runlog::currentBranch());
    QObject::connect(&m_connection, &ConverterConnection::modeLearned, &m_connection,
                     [this](const QString &mode) { m_mode = mode; });
    QObject::connect(&m_connection, &ConverterConnection::lineLost, &m_connection, [this](const UiText &reason) {
        m_lineLost = true;
        m_lossReason = reason.source();
    });
    QObject::connect(&m_connection, &ConverterConnection::setStatusLabel, &m_progress, &ProgressOutput::setStatus);
}

ConverterLink::~ConverterLink() { close(); }

bool ConverterLink::connect(const QString &port, QString *error)
{
    if (!m_connection.open(port, error)) {
        // As the window says it: the reason alone would not name the port.
        *error = QStringLiteral("Could not open port ") + port + QStringLiteral(": ") + *error;
        return false;
    }
    print("Connected to ", port);
    clijournal::noteLineOpened(port);
    // When no answer comes, the port stays open although connect() returns false; close(), at the
    // latest from the destructor, releases it.
    return waitForAnswer(error);
}

PingThread &ConverterLink::startMonitor()
{
    if (!m_connection.monitoring())
        m_connection.startMonitor();
    return *m_connection.monitor();
}

void ConverterLink::stopMonitor() { m_connection.stopMonitor(); }

bool ConverterLink::waitForAnswer(QString *error)
{
    // Cleared so that a mode or a loss from an earlier wait cannot end this one at once.
    m_mode.clear();
    m_lineLost = false;
    startMonitor();
    const bool answered = eventwait::until([this] { return !m_mode.isEmpty() || m_lineLost; },
                                           timing::scaled(timing::CONVERTER_ANSWER_WAIT_MS));
    stopMonitor();
    // The wait's condition also holds on a lost line, so its result alone does not prove an
    // answer.
    if (answered && !m_lineLost)
        return true;
    // An interrupt is named first, even if the line was lost as well; the timeout text is what
    // remains when neither happened.
    if (Interrupt::instance().requested())
        *error = Interrupt::instance().stoppedBy() + QStringLiteral(" while waiting for the converter");
    else if (m_lineLost)
        *error = m_lossReason;
    else
        *error = QStringLiteral("the converter does not answer on ") + m_session.serialLine()->portName();
    return false;
}

QString ConverterLink::inBootloaderText()
{
    return QStringLiteral("the converter is in its bootloader (it has no valid firmware) and must be flashed first: "
                          "movrant-cli --port P flash FILE.fw");
}

std::optional<LoadedSnapshot> ConverterLink::readConfiguration(QString *error)
{
    // A bootloader answers pings but no configuration read.
    if (isBoot()) {
        *error = inBootloaderText();
        return std::nullopt;
    }
    LoadFromDeviceThread loader(m_session);
    m_progress.watch(loader);
    LoadedSnapshot snapshot;
    snapshot.modeWord = m_mode;
    snapshot.isNBIoT = isNBIoT();
    // Set only when the device info arrives. If the worker ends without it, the result is empty
    // and the reason is the one loadFailed put into *error.
    bool loaded = false;
    QObject::connect(&loader, &LoadFromDeviceThread::setDeviceInfo, &loader,
                     [&snapshot](const QByteArray &identity) { snapshot.identity = identity; });
    QObject::connect(&loader, &LoadFromDeviceThread::setLoadedDeviceInfo, &loader, [&](const DeviceInfo &info) {
        snapshot.info = info;
        loaded = true;
    });
    QObject::connect(&loader, &LoadFromDeviceThread::loadFailed, &loader,
                     [error](const UiText &reason) { *error = reason.source(); });
    const bool uninterrupted = eventwait::runWorker(loader);
    m_progress.endLine();
    if (!uninterrupted) {
        *error = Interrupt::instance().stoppedBy() + QStringLiteral(" while loading the configuration");
        return std::nullopt;
    }
    if (!loaded)
        return std::nullopt;
    // Defaults in place of what went unanswered would be written to files
    // and backups as if the converter held them.
    if (const QString unanswered = unansweredReads(snapshot.info); !unanswered.isEmpty()) {
        *error = unanswered;
        return std::nullopt;
    }
    clijournal::noteConverter(snapshot);
    return snapshot;
}

void ConverterLink::close()
{
    // This copy of the pointer keeps the line object alive after the session lets go of it, so its
    // port name can still be printed. With the session's line cleared, a second close() takes the
    // short path and prints no second message.
    const std::shared_ptr<SerialLine> line = m_session.serialLine();
    if (!line) {
        stopMonitor();
        return;
    }
    m_connection.close();
    m_session.setSerialLine(nullptr);
    clijournal::noteFirmwareBuild(m_session.fwBuild());
    print("Disconnected from ", line->portName());
}
