#pragma once

#include <QObject>

#include <atomic>

class QSocketNotifier;

// Ctrl-C as an event of the main thread: the signal handler only writes a
// byte into a pipe, which a socket notifier turns into interrupted().
class Interrupt : public QObject {
    Q_OBJECT
public:
    // Installs the SIGINT handler once; needs the application object.
    static Interrupt &instance();
    bool requested() const { return m_requested.load(); }

signals:
    void interrupted();

private:
    Interrupt();
    void onPipeReadable();

    QSocketNotifier *m_notifier = nullptr;
    std::atomic<bool> m_requested{false};
};
