/*
 * Keeps an event loop running while something else finishes: a worker thread, a blocking function
 * wrapped in one, or a polled condition. Both thread forms go through runUntilFinished() and then
 * wait for the thread's end; their result tells whether Ctrl-C came, not whether the work
 * succeeded.
 */
#include "EventWait.h"

#include "Interrupt.h"
#include "base/WorkerThread.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace eventwait {

namespace {

constexpr int POLL_MS = 10;

// A blocking core function run as a worker, so that its end is seen the same way.
class BlockingJob : public WorkerThread {
public:
    explicit BlockingJob(std::function<void()> job)
        : m_job(std::move(job))
    {
    }

protected:
    void work() override { m_job(); }

private:
    std::function<void()> m_job;
};

bool runUntilFinished(WorkerThread &thread, const std::function<void()> &onInterrupt)
{
    Interrupt &interrupt = Interrupt::instance();
    QEventLoop loop;
    // Queued, so that a worker ending before exec() is entered still stops the loop; a direct
    // quit() at that moment would be lost.
    QObject::connect(&thread, &WorkerThread::workEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&interrupt, &Interrupt::interrupted, &loop, onInterrupt);
    // The signal is not emitted again for a Ctrl-C that came earlier, so the handler is called by
    // hand.
    if (interrupt.requested())
        onInterrupt();
    thread.start();
    loop.exec();
    return !interrupt.requested();
}

} // namespace

bool runWorker(WorkerThread &worker)
{
    const bool uninterrupted = runUntilFinished(worker, [&worker] { worker.requestStop(); });
    worker.waitForEnd();
    return uninterrupted;
}

bool runBlocking(const std::function<void()> &job, const std::function<void()> &onInterrupt)
{
    BlockingJob thread(job);
    const bool uninterrupted = runUntilFinished(thread, onInterrupt);
    thread.waitForEnd();
    return uninterrupted;
}

bool until(const std::function<bool()> &done, int timeoutMs)
{
    Interrupt &interrupt = Interrupt::instance();
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || interrupt.requested() || elapsed.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(POLL_MS);
    if (!done())
        loop.exec();
    // Asked once more, so a condition met just as the time ran out still counts.
    return done();
}

} // namespace eventwait
