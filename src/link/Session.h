#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class SerialLine;
class PingThread;

// The process-wide record of the open serial line and what is known about
// the converter at its other end. Truth values are atomic flags; the texts
// and the line are guarded by a small lock of their own and read as copies.
// Disconnecting does not reset it.
class Session {
public:
    std::atomic<PingThread *> pingThreadGlob{nullptr};
    std::atomic<bool> isBoot{false};
    std::atomic<bool> isNBIoT{false};
    std::atomic<bool> firstRun{true};
    std::atomic<bool> useOnlyLua{false};
    std::atomic<bool> interactiveModeActive{false};
    // From the console's activation frame until its worker holds the bus
    // lock: the monitor holds off, as its ping would end the console.
    std::atomic<bool> consoleStarting{false};
    // Set while the application closes: exchanges waiting for a closed line give up.
    std::atomic<bool> closing{false};

    std::shared_ptr<SerialLine> serialLine() const;
    void setSerialLine(std::shared_ptr<SerialLine> line);

    QString fwBuild() const;
    void setFwBuild(const QString &text);
    QString prevStatusMsg() const;
    void setPrevStatusMsg(const QString &text);

    // Back to the start-up values, the M-Bus catalogue included (start-up and tests only).
    void reset();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<SerialLine> m_serialLine;
    QString m_fwBuild;
    QString m_prevStatusMsg;
};

Session &session();
