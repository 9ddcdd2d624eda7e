#pragma once

#include "ExchangeCarry.h"
#include "FrameCatalogue.h"
#include "base/RunLog.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class SerialLine;
class PingThread;

// One converter the tool talks to: its serial line, its bus lock, its
// connection monitor and Lua console, and what is known about the converter. A front end makes
// one per converter and hands it to every worker by reference; nothing in one
// session reaches another. Truth values are atomic flags; the texts and the
// line are guarded by a small lock of their own and read as copies.
// Disconnecting does not reset it.
class ConverterSession {
public:
    // The converter's Lua console as the monitor sees it: after a restart
    // halted it, the monitor switches the converter's console on again and
    // hands the line back to it.
    class Console {
    public:
        // Called on the monitor's thread: the console runs again on its own.
        virtual void resumeAfterRestart() = 0;

    protected:
        ~Console() = default;
    };

    ConverterSession() = default;
    ConverterSession(const ConverterSession &) = delete;
    ConverterSession &operator=(const ConverterSession &) = delete;

    std::atomic<bool> isBoot{false};
    std::atomic<bool> isNBIoT{false};
    std::atomic<bool> firstRun{true};
    std::atomic<bool> useOnlyLua{false};
    std::atomic<bool> interactiveModeActive{false};
    // The bus its mode word names; a converter in BOOT or without a meter bus keeps the last one.
    std::atomic<BusVariant> busVariant{BusVariant::Mbus};
    // From the console's activation frame until its worker holds the bus
    // lock: the monitor holds off, as its ping would end the console.
    std::atomic<bool> consoleStarting{false};
    // Set while the front end closes: exchanges waiting for a closed line give up.
    std::atomic<bool> closing{false};

    // Whoever holds it alone uses the line. Taken only through guards
    // (BusLockHold, a scoped locker), never by hand.
    QMutex *busLock() { return &m_busLock; }

    std::shared_ptr<SerialLine> serialLine() const;
    void setSerialLine(std::shared_ptr<SerialLine> line);

    QString fwBuild() const;
    void setFwBuild(const QString &text);

    // Kept by the exchanges of whoever holds the bus lock.
    ExchangeCarry exchangeCarry() const;
    void setExchangeCarry(const ExchangeCarry &carry);

    // The connection monitor registers itself for as long as it lives, so
    // that the console can hand the converter back to it.
    void attachMonitor(PingThread *monitor);
    void detachMonitor(PingThread *monitor);
    PingThread *monitor() const;
    // Asks the monitor, if one runs, to end the converter's Lua console.
    void askMonitorToEndConsole();

    // Where the lines of this converter's workers go when the process keeps a
    // run log per converter; none: the process's run log. A worker installs
    // it (runlog::BranchScope) on its thread for its run.
    std::shared_ptr<runlog::Branch> runLog() const;
    void setRunLog(std::shared_ptr<runlog::Branch> branch);
    // The Lua console registers itself in the same way, for the monitor's hand-over.
    void attachConsole(Console *console);
    void detachConsole(Console *console);
    // Asks the console, if one is attached, to run again.
    void handBackToConsole();

private:
    QMutex m_busLock;
    mutable std::mutex m_lock;
    std::shared_ptr<SerialLine> m_serialLine;
    QString m_fwBuild;
    ExchangeCarry m_carry;
    PingThread *m_monitor = nullptr;
    std::shared_ptr<runlog::Branch> m_runLog;
    Console *m_console = nullptr;
};
