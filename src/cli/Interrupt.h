#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class QSocketNotifier;

// Ctrl-C, SIGTERM and SIGHUP as an event of the main thread: the signal
// handler only writes the signal's number into a pipe, which a socket
// notifier turns into interrupted(). Every operation then stops at its next
// safe point. A second signal ends the process at once, killed by it.
class Interrupt : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once; needs the application object.
    static Interrupt &instance();
    bool requested() const { return m_signal.load() != 0; }
    // "stopped by Ctrl-C", "stopped by SIGTERM"...: the start of the reason
    // an operation gives when it stopped for the signal.
    QString stoppedBy() const;

signals:
    void interrupted();

private:
    Interrupt();
    void onPipeReadable();
    QString signalName() const;

    QSocketNotifier *m_notifier = nullptr;
    std::atomic<int> m_signal{0};
};
