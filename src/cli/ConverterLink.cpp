#include "ConverterLink.h"

#include "CliJournal.h"
#include "EventWait.h"
#include "Interrupt.h"
#include "ProgressOutput.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "config/LoadFromDeviceThread.h"
#include "link/ConverterMode.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"

ConverterLink::ConverterLink(ProgressOutput &progress)
    : m_progress(progress)
{
    // A converter served beside others keeps its lines, its workers' too, in a run log of its own.
    m_session.setRunLog(runlog::currentBranch());
}

ConverterLink::~ConverterLink() { close(); }

bool ConverterLink::connect(const QString &port, QString *error)
{
    m_line = std::make_shared<SerialLine>();
    if (!m_line->open(port, error)) {
        m_line.reset();
        return false;
    }
    print("Connected to ", port);
    clijournal::noteLineOpened(port);
    m_session.setSerialLine(m_line);
    return waitForAnswer(error);
}

PingThread &ConverterLink::startMonitor()
{
    if (!m_monitor) {
        m_monitor = std::make_unique<PingThread>(m_session);
        QObject::connect(m_monitor.get(), &PingThread::setConnectedTo, m_monitor.get(), [this](const QString &mode) {
            m_mode = mode;
            if (const std::optional<ConverterMode> converterMode = converterModeOf(mode))
                applyConverterMode(m_session, *converterMode);
        });
        m_progress.watchStatus(*m_monitor);
        m_monitor->start();
    }
    return *m_monitor;
}

void ConverterLink::stopMonitor()
{
    if (!m_monitor)
        return;
    m_monitor->stop();
    m_monitor->waitForEnd();
    m_monitor.reset();
}

bool ConverterLink::waitForAnswer(QString *error)
{
    m_mode.clear();
    bool lineLost = false;
    PingThread &monitor = startMonitor();
    QObject::connect(&monitor, &PingThread::stopPingThread, &monitor, [&lineLost] { lineLost = true; });
    const bool answered = eventwait::until([this, &lineLost] { return !m_mode.isEmpty() || lineLost; },
                                           timing::scaled(timing::CONVERTER_ANSWER_WAIT_MS));
    stopMonitor();
    if (answered && !lineLost)
        return true;
    if (Interrupt::instance().requested())
        *error = QStringLiteral("stopped by Ctrl-C while waiting for the converter");
    else if (lineLost)
        *error = QStringLiteral("UART disconnected!");
    else
        *error = QStringLiteral("the converter does not answer on ") + m_line->portName();
    return false;
}

std::optional<LoadedSnapshot> ConverterLink::readConfiguration(QString *error)
{
    LoadFromDeviceThread loader(m_session);
    m_progress.watch(loader);
    LoadedSnapshot snapshot;
    snapshot.modeWord = m_mode;
    snapshot.isNBIoT = isNBIoT();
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
        *error = QStringLiteral("stopped by Ctrl-C while loading the configuration");
        return std::nullopt;
    }
    if (!loaded)
        return std::nullopt;
    clijournal::noteConverter(snapshot);
    return snapshot;
}

void ConverterLink::close()
{
    stopMonitor();
    if (!m_line)
        return;
    m_session.setSerialLine(nullptr);
    clijournal::noteFirmwareBuild(m_session.fwBuild());
    m_line->close();
    print("Disconnected from ", m_line->portName());
    m_line.reset();
}
