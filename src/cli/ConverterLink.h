#pragma once

#include "base/UiText.h"
#include "files/ConfigBackup.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class ProgressOutput;
class PingThread;
class SerialLine;

// The command line's connection to one converter: the serial line as the
// session's line, the bus lock, and the same connection monitor and load
// worker as the window's.
class ConverterLink {
public:
    explicit ConverterLink(ProgressOutput &progress);
    ~ConverterLink();  // closes the line
    ConverterLink(const ConverterLink &) = delete;
    ConverterLink &operator=(const ConverterLink &) = delete;

    // Opens the port and waits for the converter to answer pings.
    bool connect(const QString &port, QString *error);
    // Waits until the converter answers pings (again, after a restart): the
    // monitor learns its mode and leaves a Lua console that holds it.
    bool waitForAnswer(QString *error);

    // The whole configuration, Lua source included. None, with the reason, when the load failed.
    std::optional<LoadedSnapshot> readConfiguration(QString *error);

    // Starts the connection monitor for good (the console needs it to leave the converter's console).
    PingThread &startMonitor();
    void stopMonitor();

    QMutex *busLock() { return &m_busLock; }
    QString mode() const { return m_mode; }
    bool isNBIoT() const;
    void close();

private:
    QMutex m_busLock;
    ProgressOutput &m_progress;
    std::shared_ptr<SerialLine> m_line;
    std::unique_ptr<PingThread> m_monitor;
    QString m_mode;
};
