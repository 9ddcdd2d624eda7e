#include "Interrupt.h"

#include "base/RunLog.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

void onSigint(int)
{
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a pending interrupt.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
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
    struct sigaction action = {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    // A parent may hand down SIGINT blocked; threads started later inherit this mask.
    sigset_t interruptOnly;
    sigemptyset(&interruptOnly);
    sigaddset(&interruptOnly, SIGINT);
    ::pthread_sigmask(SIG_UNBLOCK, &interruptOnly, nullptr);
}

void Interrupt::onPipeReadable()
{
    char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    if (m_requested.exchange(true))
        return;
    print("Ctrl-C: stopping");
    emit interrupted();
}
