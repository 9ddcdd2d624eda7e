#include "SerialLine.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QThread>

namespace {
constexpr int WRITE_TIMEOUT_MS = 2000;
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
            // A vanished device shows as a resource error; a read error alone
            // can be a spurious zero-byte notification and is not the end of the line.
            if ((e == QSerialPort::ResourceError || e == QSerialPort::PermissionError) && m_port->isOpen())
                noteFailure(m_port->errorString());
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
    bool ok = true;
    runOnIoThread([&] {
        if (m_port->write(bytes) != bytes.size()) {
            noteFailure(m_port->errorString());
            ok = false;
            return;
        }
        while (ok && m_port->bytesToWrite() > 0) {
            ok = m_port->waitForBytesWritten(WRITE_TIMEOUT_MS);
            if (!ok)
                noteFailure(m_port->errorString());
        }
    });
    return !failed(error);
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
