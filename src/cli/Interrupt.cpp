#include "Interrupt.h"

#include "base/RunLog.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
// Lock-free, so safe in a handler; an exchange, as two threads may take
// two signals sent together at the same moment.
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int number)
{
    // The operations did not stop on the first signal yet: the second one
    // ends the process, as if there were no handler. The signal stays
    // blocked until this returns, then kills.
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, number)) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const char byte = static_cast<char>(number);
    // Nothing else is safe here.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

// SIGHUP stays ignored when the parent ignores it (nohup).
bool inheritedIgnored(int number)
{
    struct sigaction current = {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

Interrupt &Interrupt::instance()
{
    static Interrupt interrupt;
    return interrupt;
}

Interrupt::Interrupt()
{
    if (::pipe(pipeEnds) != 0)
        return;
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Interrupt::onPipeReadable);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, number);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    // One handler at a time: the second signal always sees the first.
    action.sa_mask = stopSignals;
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        if (number != SIGHUP || !inheritedIgnored(number))
            ::sigaction(number, &action, nullptr);
    }
    // A reader of the output gone with the terminal (a pipe into tee) would
    // otherwise kill the process at its next line, before it has stopped.
    ::signal(SIGPIPE, SIG_IGN);
    // A parent may hand the signals down blocked; threads started later inherit this mask.
    ::pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
}

QString Interrupt::signalName() const
{
    switch (m_signal.load()) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("Ctrl-C");
    }
}

QString Interrupt::stoppedBy() const { return QStringLiteral("stopped by ") + signalName(); }

void Interrupt::onPipeReadable()
{
    char bytes[16];
    ssize_t count = 0;
    int number = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0)
        number = bytes[0];
    if (number == 0 || m_signal.load() != 0)
        return;
    m_signal.store(number);
    print(signalName(), ": stopping");
    emit interrupted();
}
