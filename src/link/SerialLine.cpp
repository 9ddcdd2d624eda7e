#include "SerialLine.h"

#include "base/ProtocolTiming.h"
#include "base/RunLog.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QThread>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace {
std::atomic<quint64> lastOpenId{0};
}

SerialLine::SerialLine()
    : m_ioThread(std::make_unique<QThread>())
{
    m_ioThread->setObjectName(QStringLiteral("serial-io"));
    m_ioContext = new QObject;
    m_ioContext->moveToThread(m_ioThread.get());
    m_ioThread->start();
    runOnIoThread([this] {
        m_port = new QSerialPort(m_ioContext);
        QObject::connect(m_port, &QSerialPort::readyRead, m_port, [this] { collectArrivedBytes(); });
        QObject::connect(m_port, &QSerialPort::errorOccurred, m_port, [this](QSerialPort::SerialPortError e) {
            // Timeouts come only from write(), which handles its own.
            if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && m_port->isOpen())
                handlePortError(m_port->errorString());
        });
    });
}

SerialLine::~SerialLine()
{
    runOnIoThread([this] {
        m_port->close();
        delete m_ioContext;  // deletes the port with it
        m_ioContext = nullptr;
        m_port = nullptr;
    });
    m_ioThread->quit();
    m_ioThread->wait();
}

void SerialLine::runOnIoThread(const std::function<void()> &job)
{
    if (QThread::currentThread() == m_ioThread.get()) {
        job();
        return;
    }
    // A standard condition variable rather than a blocking queued call, so
    // that thread checkers see the hand-over.
    bool done = false;
    QMetaObject::invokeMethod(m_ioContext, [&] {
        job();
        const std::lock_guard<std::mutex> locker(m_jobLock);
        done = true;
        m_jobDone.notify_all();
    });
    std::unique_lock<std::mutex> locker(m_jobLock);
    m_jobDone.wait(locker, [&] { return done; });
}

bool SerialLine::open(const QString &portName, QString *error)
{
    close();
    bool ok = false;
    runOnIoThread([&] {
        m_port->setPortName(portName);
        ok = m_port->open(QIODevice::ReadWrite);
        if (ok) {
            ok = m_port->setBaudRate(QSerialPort::Baud115200) && m_port->setDataBits(QSerialPort::Data8)
                 && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
                 && m_port->setFlowControl(QSerialPort::NoFlowControl);
            if (!ok)
                m_port->close();
        }
        if (!ok)
            *error = m_port->errorString();
    });
    if (ok) {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_arrived.clear();
        m_failure.clear();
        m_portName = portName;
        m_openId.store(++lastOpenId);
    }
    m_open.store(ok);
    return ok;
}

void SerialLine::close()
{
    m_open.store(false);
    runOnIoThread([this] {
        if (m_port->isOpen())
            m_port->close();
    });
    const std::lock_guard<std::mutex> locker(m_lock);
    m_arrived.clear();
    m_failure.clear();
}

bool SerialLine::isOpen() const { return m_open.load(); }

bool SerialLine::isLost() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_open.load() && !m_failure.isEmpty();
}

quint64 SerialLine::openId() const { return m_openId.load(); }

QString SerialLine::portName() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_portName;
}

bool SerialLine::failed(QString *error) const
{
    if (!m_open.load()) {
        *error = QStringLiteral("the serial line is not open");
        return true;
    }
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_failure.isEmpty())
        return false;
    *error = m_failure;
    return true;
}

// A device that is gone answers no terminal request any more; one that is
// still there does, whatever went wrong a moment ago.
bool SerialLine::deviceGone() const
{
#ifdef Q_OS_UNIX
    termios settings{};
    return ::tcgetattr(static_cast<int>(m_port->handle()), &settings) != 0;
#else
    return m_port->error() == QSerialPort::ResourceError || m_port->error() == QSerialPort::PermissionError;
#endif
}

void SerialLine::handlePortError(const QString &text)
{
    if (deviceGone()) {
        noteFailure(text);
        return;
    }
    print("Serial line: passing error (", text, "), the line stays open");
    // After a resource error the port stops watching for input until it is
    // read again; reading once the error report is over watches again.
    QMetaObject::invokeMethod(m_port, [this] { collectArrivedBytes(); }, Qt::QueuedConnection);
}

void SerialLine::noteFailure(const QString &text)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_failure.isEmpty())
        m_failure = text.isEmpty() ? QStringLiteral("serial port error") : text;
}

void SerialLine::collectArrivedBytes()
{
    const QByteArray bytes = m_port->readAll();
    const std::lock_guard<std::mutex> locker(m_lock);
    m_arrived.append(bytes);
}

bool SerialLine::write(const QByteArray &bytes, QString *error)
{
    if (failed(error))
        return false;
    QString problem;
    runOnIoThread([&] {
        bool ok = m_port->write(bytes) == bytes.size();
        while (ok && m_port->bytesToWrite() > 0)
            ok = m_port->waitForBytesWritten(timing::scaled(timing::SERIAL_WRITE_TIMEOUT_MS));
        if (ok)
            return;
        problem = m_port->errorString();
        if (deviceGone()) {
            noteFailure(problem);
            return;
        }
        // Whatever did not leave now must not go out later, as an answer to nothing.
        m_port->clear(QSerialPort::Output);
        m_port->clearError();
    });
    if (failed(error))
        return false;
    if (problem.isEmpty())
        return true;
    print("Serial line: write failed (", problem, "), the line stays open");
    *error = problem;
    return false;
}

qint64 SerialLine::bytesWaiting(QString *error) const
{
    if (failed(error))
        return -1;
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_arrived.size();
}

bool SerialLine::read(qint64 maxBytes, QByteArray *bytes, QString *error)
{
    if (failed(error))
        return false;
    const std::lock_guard<std::mutex> locker(m_lock);
    *bytes = m_arrived.left(static_cast<int>(maxBytes));
    m_arrived.remove(0, bytes->size());
    return true;
}

bool SerialLine::discardBuffers(QString *error)
{
    if (failed(error))
        return false;
    runOnIoThread([this] {
        m_port->clear(QSerialPort::AllDirections);
        m_port->readAll();
    });
    const std::lock_guard<std::mutex> locker(m_lock);
    m_arrived.clear();
    return true;
}
