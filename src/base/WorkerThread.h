#pragma once

#include "base/StopRequest.h"

#include <QThread>

#include <atomic>
#include <mutex>

// A background operation on a thread of its own, which can be asked to stop.
//
// The stop request is installed as the thread's current one for the whole
// run, so exchanges and lock waits below work() give up by themselves once
// it is set; work() checks isStopRequested() between its steps.
//
// Its end is visible to thread checkers: Debian's Qt tells a waiting thread
// that a QThread has ended through its own futex-based lock, which the
// checkers cannot see; holding a standard mutex for the whole run and taking
// it after wait() makes that hand-over explicit.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Asks the run to end at its next step; returns at once.
    void requestStop()
    {
        m_stopRequested.store(true);
        onStopRequested();
    }
    bool isStopRequested() const { return m_stopRequested.load(); }

    // Waits until the work has returned (at once when it never started).
    void waitForEnd()
    {
        wait();
        const std::lock_guard<std::mutex> ended(m_running);
    }

signals:
    // The run has returned. Emitted on the worker's thread before waitForEnd()
    // can return, unlike QThread::finished, whose emission thread checkers
    // cannot order before the object's deletion.
    void workEnded();

protected:
    // For a worker that is started again on the same object, before start():
    // forgets the stop request that ended its previous run.
    void clearStopRequest() { m_stopRequested.store(false); }

    virtual void work() = 0;
    // Wakes whatever the run sleeps in; called on the requesting thread.
    virtual void onStopRequested() {}

private:
    void run() final
    {
        const std::lock_guard<std::mutex> running(m_running);
        const stoprequest::Scope scope(m_stopRequested);
        work();
        emit workEnded();
    }

    std::mutex m_running;
    std::atomic<bool> m_stopRequested{false};
};
