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

bool runUntilFinished(QThread &thread, const std::function<void()> &onInterrupt)
{
    Interrupt &interrupt = Interrupt::instance();
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&interrupt, &Interrupt::interrupted, &loop, onInterrupt);
    if (interrupt.requested())
        onInterrupt();
    thread.start();
    loop.exec();
    thread.wait();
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
    const std::unique_ptr<QThread> thread(QThread::create(job));
    return runUntilFinished(*thread, onInterrupt);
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
    return done();
}

} // namespace eventwait
