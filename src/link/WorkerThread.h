#pragma once

#include <QThread>

#include <mutex>

// A QThread whose end is visible to thread checkers. Debian's Qt tells a
// waiting thread that a QThread has ended through its own futex-based lock,
// which the checkers cannot see; holding a standard mutex for the whole run
// and taking it after wait() makes that hand-over explicit.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Waits until the work has returned (at once when it never started).
    void waitForEnd()
    {
        wait();
        const std::lock_guard<std::mutex> ended(m_running);
    }

protected:
    virtual void work() = 0;

private:
    void run() final
    {
        const std::lock_guard<std::mutex> running(m_running);
        work();
    }

    std::mutex m_running;
};
