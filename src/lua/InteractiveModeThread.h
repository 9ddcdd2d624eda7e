#pragma once

#include "ConsoleBurst.h"
#include "ConsoleResetCheck.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"
#include "link/ConverterSession.h"

#include <QString>

#include <mutex>

class SerialLine;

// The converter's Lua console. While it runs, the worker holds the bus lock:
// it drops the console's start-up text, then hands what the converter prints
// to the front end in pieces and sends the code that waits, one line at a
// time. Typed keys go to the line directly (luaconsole::sendKey).
//
// One object serves the whole session and is started again for each run. Its
// public methods belong to the thread that owns it (the window's), which
// must run an event loop: a run that sees the converter restart or the line
// fail ends itself through a queued stop() there. After a restart the
// console stays switched on (interactiveModeActive): the object attaches
// itself to the session for as long as it lives, and the connection monitor
// resumes it through the session once the converter answers again.
class InteractiveModeThread : public ReportingWorker, private ConverterSession::Console {
    Q_OBJECT
public:
    explicit InteractiveModeThread(ConverterSession &session, QObject *parent = nullptr);
    ~InteractiveModeThread() override;

    // Switches the converter's console on: sends the activation frame under
    // the bus lock (waiting for it), sets interactiveModeActive and starts a run.
    void switchOn();
    // Switches it off: clears interactiveModeActive, stop(), waits for the end.
    void switchOff();

    // Makes code the waiting code, replacing whatever still waited. The front
    // end turns a chunk into one line first (luaconsole::chunkToLine).
    void sendLuaCode(const QString &code);

    // Ends the run: asks the connection monitor to close the converter's
    // console and enables the interface without the console controls.
    // Returns at once; callers that need the run gone wait for it.
    void stop();

signals:
    // The front end turns the text into one line and hands it back with sendLuaCode.
    void sendNewline(const QString &text);
    void interactiveModeReceive(const QString &text);

protected:
    void work() override;
    void onStopRequested() override;

private:
    void resumeAfterRestart() override;
    // Starts a run again, for a console that is still switched on; nothing
    // when one runs already or the console has been switched off.
    void resume();
    bool dropStartupText();
    bool takeTurn(SerialLine &line, QString *error);
    void deliver(const QString &piece);
    QString takeCodeToSend();
    bool hasCodeToSend();
    void wakeRun();
    void waitForWork(const SerialLine &line);
    void logRestOfLine();
    void haltOnReset();
    void haltOnLineFailure(const QString &error);
    void waitForStop();

    ConverterSession &m_session;
    std::mutex m_codeLock;  // guards m_codeToSend, shared with the owning thread
    QString m_codeToSend;
    ConsoleResetCheck m_resetCheck;  // the run's own
    luaconsole::ReceivedLines m_receivedLines;  // the run's own
};
