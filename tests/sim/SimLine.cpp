/*
 * Talks to the simulator through a terminal device: bytes go out with a plain write and come back
 * through poll() and read(), bounded by a deadline. readFor() and the inherited answer() both
 * gather their bytes through readUntil(). The free functions build the padded frames that tests
 * send.
 */
#include "SimLine.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

SimLine::SimLine(const QString &path)
{
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        return;
    // Without raw mode the terminal would echo input, translate line ends and hold bytes back
    // until a newline.
    termios settings{};
    ::tcgetattr(fd_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
}

SimLine::~SimLine()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SimLine::send(const QByteArray &bytes) const
{
    return ::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

QByteArray SimLine::readFor(std::chrono::milliseconds span) const
{
    QByteArray bytes;
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end)
        bytes += readUntil(end);
    return bytes;
}

// Returns what is readable once something arrives, or nothing at the deadline.
QByteArray SimLine::readUntil(Clock::time_point deadline) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{fd_, POLLIN, 0};
    // A negative timeout would make poll() wait forever, so a deadline already past returns first.
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0 || !(fd.revents & POLLIN))
        return {};
    char buffer[4096];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    return count > 0 ? QByteArray(buffer, static_cast<int>(count)) : QByteArray();
}

QByteArray frame(quint8 id, const QByteArray &payload, bool withChecksum)
{
    QByteArray bytes = QByteArrayLiteral("CONFIG") + QByteArray(1, static_cast<char>(id)) + payload;
    if (withChecksum) {
        // The sum covers id and payload, not "CONFIG", and keeps its low byte: id 5 with payload
        // 1, 2 gives 8. Those 10 bytes then get 41 bytes of 0xFF.
        unsigned sum = id;
        for (const char byte : payload)
            sum += static_cast<quint8>(byte);
        bytes += static_cast<char>(sum & 0xFF);
    }
    return bytes + QByteArray(51 - bytes.size(), '\xFF');
}

QByteArray bareFrame(quint8 id)
{
    return frame(id, {}, false);
}
