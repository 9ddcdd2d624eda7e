#pragma once

#include "base/UiText.h"
#include "files/ConfigBackup.h"
#include "link/ConverterConnection.h"
#include "link/ConverterSession.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class ProgressOutput;
class PingThread;

// The command line's connection to one converter: its own session (serial
// line, bus lock), and the same connect path (ConverterConnection) and load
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

    // Why a converter in its bootloader cannot be read or written.
    static QString inBootloaderText();

    // The whole configuration, Lua source included. None, with the reason,
    // when the load failed or the converter is in its bootloader.
    std::optional<LoadedSnapshot> readConfiguration(QString *error);

    // Starts the connection monitor for good (the console needs it to leave the converter's console).
    PingThread &startMonitor();
    void stopMonitor();

    ConverterSession &session() { return m_session; }
    QMutex *busLock() { return m_session.busLock(); }
    QString mode() const { return m_mode; }
    bool isNBIoT() const { return m_session.isNBIoT.load(); }
    bool isBoot() const { return m_session.isBoot.load(); }
    void close();

private:
    ConverterSession m_session;
    ProgressOutput &m_progress;
    ConverterConnection m_connection{m_session};
    QString m_mode;
    bool m_lineLost = false;
    QString m_lossReason;  // what the connection said when it lost the line
};
