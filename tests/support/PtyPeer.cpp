/*
 * Plays the script over a pseudo-terminal. start() opens both ends and then starts a thread that
 * reads the master, passes the bytes to answer() and writes back what it returns, while the test
 * may send bytes of its own through the same descriptor.
 */
#include "PtyPeer.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer() = default;

PtyPeer::~PtyPeer()
{
    // The thread must end before the descriptors close, as it polls and reads the master without
    // the lock.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    closeMaster();
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
}

bool PtyPeer::start(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    // Keeping one slave descriptor open stops the master from seeing a hang-up
    // whenever the tool closes and reopens its end.
    m_slaveKeepAlive = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    // In raw mode the terminal neither echoes the peer's answers back to it as if the tool had
    // written them, nor translates bytes such as CR.
    termios raw{};
    if (m_slaveKeepAlive < 0 || ::tcgetattr(m_slaveKeepAlive, &raw) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slaveKeepAlive, TCSANOW, &raw);
    m_thread = std::thread([this] { run(); });
    return true;
}

bool PtyPeer::send(const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // A partial write also counts as failure.
    return m_master >= 0 && ::write(m_master, bytes.constData(), bytes.size()) == bytes.size();
}

void PtyPeer::closeMaster()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyPeer::run()
{
    while (!m_stop) {
        int fd;
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            // Copied so that the lock is free during the poll and send() need not wait for it.
            fd = m_master;
        }
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        // The 20 ms limit lets the loop notice m_stop on a silent line.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            handleBytes(QByteArray(buffer, static_cast<int>(n)));
    }
}

void PtyPeer::handleBytes(const QByteArray &bytes)
{
    const QByteArray answers = answer(bytes);
    // Taken only after answer() has released the script's own lock, so the two are never held
    // together here.
    const std::lock_guard<std::mutex> locker(m_lock);
    if (!answers.isEmpty() && m_master >= 0)
        [[maybe_unused]] const ssize_t written = ::write(m_master, answers.constData(), answers.size());
}
