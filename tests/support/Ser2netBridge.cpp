/*
 * Runs ser2net as a child process and reports it started only once a TCP connection to its port
 * succeeds. Each attempt picks a port, writes a configuration for it, launches the program and
 * polls until it listens, fails or runs out of time. The mode chosen in start() decides both the
 * accepter in the configuration and the scheme in url(), which is meaningful only after a
 * successful start.
 */
#include "Ser2netBridge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// A port nothing listens on just now. Another process may take it before
// ser2net does; start() then tries another.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    // The probe stops listening when it goes out of scope here, which frees the port for ser2net.
    return probe.serverPort();
}

constexpr int START_ATTEMPTS = 3;
constexpr int START_TIMEOUT_MS = 10000;

} // namespace

QString Ser2netBridge::program()
{
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (!inPath.isEmpty())
        return inPath;
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

Ser2netBridge::~Ser2netBridge() { kill(); }

bool Ser2netBridge::start(const QString &devicePath, Mode mode, QString *error)
{
    m_mode = mode;
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        if (startOnce(devicePath, error))
            return true;
        // An attempt that timed out may leave ser2net running, and QProcess cannot start again
        // until that process has ended.
        kill();
    }
    return false;
}

bool Ser2netBridge::startOnce(const QString &devicePath, QString *error)
{
    m_port = freePort();
    const QString accepter = m_mode == Mode::Raw ? QStringLiteral("tcp,127.0.0.1,%1")
                                                 : QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1");
    // The port goes into the accepter first; the two-argument arg() then fills both places in one
    // pass, so a "%1" in the device path would stay as it is.
    const QString config = QStringLiteral("connection: &converter\n"
                                          "  accepter: %1\n"
                                          "  connector: serialdev,%2,115200n81,local\n")
                               .arg(accepter.arg(m_port), devicePath);
    QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write the ser2net configuration");
        return false;
    }
    // Closing flushes the buffered text, so ser2net finds the whole configuration when it starts.
    file.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With -n ser2net stays in the foreground, so m_process follows the server itself and kill()
    // reaches it.
    m_process.start(program(), {QStringLiteral("-n"), QStringLiteral("-c"), file.fileName(), QStringLiteral("-P"),
                                m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_process.waitForStarted()) {
        *error = QStringLiteral("ser2net does not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < START_TIMEOUT_MS) {
        // Without an event loop running, this call lets QProcess take in new output and notice an
        // exit. peek() leaves the output buffered, so later rounds still see the message from its
        // beginning.
        m_process.waitForReadyRead(0);
        const QByteArray output = m_process.peek(4096);
        if (m_process.state() != QProcess::Running || output.contains("Unable to startup")) {
            *error = QStringLiteral("ser2net failed: ") + QString::fromLocal8Bit(output);
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(1000))
            return true;
        QThread::msleep(20);
    }
    *error = QStringLiteral("ser2net does not listen on port %1").arg(m_port);
    return false;
}

QString Ser2netBridge::url() const
{
    return (m_mode == Mode::Raw ? QStringLiteral("tcp://127.0.0.1:%1") : QStringLiteral("rfc2217://127.0.0.1:%1"))
        .arg(m_port);
}

void Ser2netBridge::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting brings the state back to NotRunning, which the next start needs.
    m_process.waitForFinished();
}
