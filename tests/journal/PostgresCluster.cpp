#include "PostgresCluster.h"

#include <QDir>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int COMMAND_TIMEOUT_MS = 60000;

// A port the kernel just handed out for 127.0.0.1, free again once closed.
int freeLocalPort()
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, which asks the kernel to choose; getsockname then reads the choice
    // back. If either call fails, the result is 0, which create treats as an error.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socketFd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socketFd);
    return port;
}

bool isRoot() { return ::geteuid() == 0; }

} // namespace

PostgresCluster::~PostgresCluster()
{
    // runAsOwner writes through the error pointer, so it needs a real string even here. Members
    // outlive this body, so the server is stopped before m_dir goes.
    QString ignored;
    if (m_running)
        stop(&ignored);
}

QString PostgresCluster::binDirectory()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, newest first: as text, 9 would come before 16. A name that is not a whole
    // number counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return QString();
}

QString PostgresCluster::dataDirectory() const { return m_dir.filePath(QStringLiteral("data")); }

QString PostgresCluster::url() const
{
    // The user is the one initdb creates, and trust authentication means no password is needed.
    return QStringLiteral("postgresql://journal@127.0.0.1:%1/postgres").arg(m_port);
}

bool PostgresCluster::runAsOwner(const QString &program, const QStringList &arguments, QString *error) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A child would otherwise inherit the caller's directory, which nobody may not be allowed to
    // enter.
    process.setWorkingDirectory(m_dir.path());
    if (isRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), m_bin + '/' + program}
                          + arguments);
    else
        process.start(m_bin + '/' + program, arguments);
    // A command that cannot start, runs out of time, crashes or exits with another code counts as
    // failed. The error then carries its output, with both channels merged.
    if (process.waitForFinished(COMMAND_TIMEOUT_MS) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        return true;
    *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return false;
}

bool PostgresCluster::create(QString *error)
{
    m_bin = binDirectory();
    m_port = freeLocalPort();
    if (m_bin.isEmpty() || !m_dir.isValid() || m_port == 0) {
        *error = QStringLiteral("no PostgreSQL server, temporary folder or free port");
        return false;
    }
    // This has to come before initdb, which as nobody must be able to write into the folder.
    if (isRoot()) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *error = QStringLiteral("the temporary folder cannot be given to nobody");
            return false;
        }
    }
    return runAsOwner(QStringLiteral("initdb"),
                      {QStringLiteral("-D"), dataDirectory(), QStringLiteral("-U"), QStringLiteral("journal"),
                       QStringLiteral("--auth=trust"), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                       QStringLiteral("UTF8")},
                      error)
        && start(error);
}

bool PostgresCluster::start(QString *error)
{
    // The socket goes into the temporary folder because the default place may not be writable for
    // this user. Syncing is off since the data need not survive a crash.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(m_port)
                                .arg(m_dir.path());
    // With -w, pg_ctl waits until the server is ready, so true means that connections can be made.
    m_running = runAsOwner(QStringLiteral("pg_ctl"),
                           {QStringLiteral("-D"), dataDirectory(), QStringLiteral("-o"), options, QStringLiteral("-l"),
                            m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
                           error);
    return m_running;
}

bool PostgresCluster::stop(QString *error)
{
    // Cleared before the command runs, so the destructor does not try again after a failed stop.
    // The fast mode disconnects clients instead of waiting for them to leave.
    m_running = false;
    return runAsOwner(QStringLiteral("pg_ctl"),
                      {QStringLiteral("-D"), dataDirectory(), QStringLiteral("-m"), QStringLiteral("fast"),
                       QStringLiteral("-w"), QStringLiteral("stop")},
                      error);
}
