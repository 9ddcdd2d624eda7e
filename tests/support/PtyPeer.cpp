/*
 * Plays the far end of a serial line: a background thread reads the pseudo-terminal's master side,
 * records the bytes, cuts frames out of the stream and writes back scripted answers. Answers are
 * matched to frames purely by order, so a test queues them before the tool sends. m_lock guards
 * the master descriptor, the script and the records, which the test's thread and the reader thread
 * share.
 */
#include "PtyPeer.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int FRAME_SIZE = 51;
}

PtyPeer::PtyPeer() = default;

PtyPeer::~PtyPeer()
{
    // The flag must be set before the join, or run() would keep looping. The descriptors are
    // closed only after the thread has ended.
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
    termios raw{};
    if (m_slaveKeepAlive < 0 || ::tcgetattr(m_slaveKeepAlive, &raw) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slaveKeepAlive, TCSANOW, &raw);
    // Started last, so a failed start leaves no thread behind and the reader sees a line already
    // in raw mode, without echo or newline translation.
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyPeer::queueAnswer(const QByteArray &answer)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_answers.append(answer);
}

void PtyPeer::setDefaultAnswer(const QByteArray &answer)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_defaultAnswer = answer;
    m_hasDefault = true;
}

bool PtyPeer::send(const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> locker(m_lock);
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

QList<QByteArray> PtyPeer::frames() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_frames;
}

QByteArray PtyPeer::received() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_received;
}

void PtyPeer::run()
{
    while (!m_stop) {
        int fd;
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            fd = m_master;
        }
        if (fd < 0)
            return;
        // The 20 ms limit brings the loop back to check m_stop and m_master even when the line is
        // silent.
        pollfd p{fd, POLLIN, 0};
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
    const std::lock_guard<std::mutex> locker(m_lock);
    m_received.append(bytes);
    m_pending.append(bytes);
    for (;;) {
        const int start = m_pending.indexOf("CONFIG");
        if (start < 0) {
            // Five bytes are one less than the marker's length, so a marker split between reads,
            // such as "CON" then "FIG", is still found.
            m_pending = m_pending.right(5);
            return;
        }
        // With 40 bytes pending and the marker at 10, only 30 of 51 are there: the 10 before it go
        // and the rest wait.
        if (m_pending.size() - start < FRAME_SIZE) {
            m_pending.remove(0, start);
            return;
        }
        m_frames.append(m_pending.mid(start, FRAME_SIZE));
        m_pending.remove(0, start + FRAME_SIZE);
        // A queued empty answer uses up its turn and leaves that frame unanswered, even when a
        // default is set.
        QByteArray answer;
        if (!m_answers.isEmpty())
            answer = m_answers.takeFirst();
        else if (m_hasDefault)
            answer = m_defaultAnswer;
        if (!answer.isEmpty() && m_master >= 0)
            [[maybe_unused]] const ssize_t written = ::write(m_master, answer.constData(), answer.size());
    }
}
