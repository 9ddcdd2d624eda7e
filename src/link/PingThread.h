#pragma once

#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

class ConverterSession;

// The connection monitor of one session: while the line is open it pings the
// converter about every 2 s, learns its mode, reports it, starts the automatic
// load after the first answer, notices silence and a lost line, and ends a Lua
// console that holds the converter. It never touches widgets: everything
// goes out through queued signals.
class PingThread : public ReportingWorker {
    Q_OBJECT
public:
    explicit PingThread(ConverterSession &session, QObject *parent = nullptr);
    ~PingThread() override;

    // Ends the thread at its next loop test (after a pending exit-Lua sequence).
    void stop();
    // Asks for the exit-Lua sequence before the next ping.
    void requestExitLua() { m_exitLua.store(true); }
    bool exitLuaRequested() const { return m_exitLua.load(); }

    // What a ping answer says: the mode word and the NB-IoT marker, or
    // nothing when the answer is not a valid converter answer.
    struct Pong {
        QString mode;
        bool nbiot = false;
    };
    static std::optional<Pong> parsePong(const QString &answerText);

signals:
    void setConnectedTo(const QString &mode);
    void loadFromDevice();
    // The first answer of this monitor's firmware starts no load: the
    // converter on the line may be another one, whose identity is to be read.
    void readIdentity();
    void noFirmware();
    void appendLog(const QString &text, bool hide);
    void stopPingThread(const UiText &errMsg);

protected:
    void work() override;
    void onStopRequested() override;

private:
    enum class Outcome { Busy, Stopped, Valid, ConsoleResumed, Invalid, LineLost };
    // One turn on the bus, holding its lock throughout when it gets it.
    Outcome turnOnBus();
    void exitLuaSequence();
    Outcome pingAndReact();
    Outcome reactToValidAnswer(const QString &mode);
    void resumeConsole();
    void waitWhileConsoleRuns();
    void noteFirstAnswer(bool boot);
    void reactToInvalidAnswer(const QString &text);
    // Sleeps, but returns at once when the monitor is stopped.
    void pause(int nominalMs);

    ConverterSession &m_session;
    std::atomic<bool> m_exitLua{false};
    bool m_firstRunBoot = true;
    bool m_firstFirmwareAnswer = true;
    QString m_connectedTo;
    int m_error = 0;
    int m_errorsAllowed = 3;

    std::mutex m_pauseLock;
    std::condition_variable m_wake;
};
