/*
 * Creates a pseudo-terminal pair, holds both ends and can give the slave a fixed name through a
 * symlink. Writing and flow control act on the master and need a successful open first. A failing
 * step in open ends in fail, which reports errno and releases what was set up so far.
 */
#include "Pty.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

Pty::~Pty()
{
    close();
}

bool Pty::open(const QString &linkPath, QString *error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail(error, QStringLiteral("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail(error, QStringLiteral("grantpt/unlockpt"));
    // The flags already set are kept; O_NONBLOCK makes a write to a full line return at once
    // instead of blocking the caller.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(error, QStringLiteral("fcntl"));
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail(error, QStringLiteral("ptsname"));
    slavePath_ = QString::fromLocal8Bit(name);

    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        return fail(error, QStringLiteral("open ") + slavePath_);
    // Without raw mode the terminal would echo bytes, translate line ends and hold input back
    // until a newline, which would spoil binary frames.
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0)
        return fail(error, QStringLiteral("tcgetattr"));
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0)
        return fail(error, QStringLiteral("tcsetattr"));

    if (linkPath.isEmpty())
        return true;
    // A link left behind by an earlier run is replaced; anything else is not ours.
    const QFileInfo existing(linkPath);
    // isSymLink also holds for a link whose target is gone. A regular file stays in place and
    // makes symlink fail.
    if (existing.isSymLink() && !QFile::remove(linkPath))
        return fail(error, QStringLiteral("remove old link ") + linkPath);
    if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0)
        return fail(error, QStringLiteral("symlink ") + linkPath);
    // Remembered once the link exists, so that close does not remove a file that stood in the way.
    linkPath_ = linkPath;
    return true;
}

void Pty::close()
{
    if (!linkPath_.isEmpty())
        QFile::remove(linkPath_);
    linkPath_.clear();
    // Resetting to -1 makes a second close harmless, such as the destructor's after a failed open.
    for (int *fd : {&slave_, &master_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void Pty::write(const QByteArray &bytes) const
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(master_, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

namespace {

// Terminal settings set on the master apply to the slave, the tool's end.
void setSoftwareFlowControl(int master, bool on)
{
    termios settings{};
    if (::tcgetattr(master, &settings) != 0)
        return;
    if (on)
        settings.c_iflag |= IXON;
    else
        settings.c_iflag &= ~tcflag_t{IXON};
    ::tcsetattr(master, TCSANOW, &settings);
}

constexpr char XOFF = 0x13;
constexpr char XON = 0x11;

} // namespace

void Pty::stopOutput() const
{
    // IXON has to be on before XOFF arrives, or the tool would read 0x13 as data.
    setSoftwareFlowControl(master_, true);
    write(QByteArray(1, XOFF));
}

void Pty::resumeOutput() const
{
    // The reverse order: XON must arrive while IXON is still on to restart the output.
    write(QByteArray(1, XON));
    setSoftwareFlowControl(master_, false);
}

bool Pty::fail(QString *error, const QString &what)
{
    // The message is built before close, whose own system calls could overwrite errno.
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    close();
    return false;
}

} // namespace sim
