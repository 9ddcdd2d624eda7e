#include "SerialLineLocal.h"

#include "base/ProtocolTiming.h"
#include "base/RunLog.h"

#include <QFile>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Something other than a device is there: opening it would say nothing useful.
bool isThereButNoDevice(const QString &name)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    return ::stat(QFile::encodeName(name).constData(), &status) == 0 && !S_ISCHR(status.st_mode);
#else
    Q_UNUSED(name);
    return false;
#endif
}

// The port's lock: other processes of this tool (root's too, which the
// terminal's exclusive mode lets through) find the device taken.
bool lockDevice(qintptr handle)
{
#ifdef Q_OS_UNIX
    return ::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

bool mayReadAndWrite(const QString &name)
{
#ifdef Q_OS_UNIX
    return ::access(name.toLocal8Bit().constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(name);
    return true;  // a port without access is one another program holds
#endif
}

} // namespace

UiText localOpenFailure(const QString &name, int serialPortError, bool accessible, const QString &systemText)
{
    if (serialPortError == QSerialPort::DeviceNotFoundError)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "There is no port %1. Plug the adapter in, or pick "
                                                          "another port from the list."))
            .arg(name);
    if (serialPortError != QSerialPort::PermissionError)
        return UiText::plain(systemText);
    if (!accessible)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "You may not use %1. On Debian, add your user to the "
                                                          "dialout group (as root: adduser YOUR-NAME dialout), "
                                                          "then log out and in again."))
            .arg(name);
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 is in use by another program. Close that program, "
                                                      "then connect again."))
        .arg(name);
}

UiText notASerialPort(const QString &name)
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 is not a serial port.")).arg(name);
}

SerialLineLocal::SerialLineLocal(const QString &name, Events events, QObject *parent)
    : m_name(name)
    , m_events(std::move(events))
    , m_port(new QSerialPort(name, parent))
{
    QObject::connect(m_port, &QSerialPort::readyRead, m_port, [this] { collectArrivedBytes(); });
    QObject::connect(m_port, &QSerialPort::errorOccurred, m_port, [this](QSerialPort::SerialPortError e) {
        // Timeouts come only from write(), which handles its own.
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && m_port->isOpen())
            handlePortError(m_port->errorString());
    });
}

SerialLineLocal::~SerialLineLocal()
{
    m_port->close();
    delete m_port;
}

bool SerialLineLocal::open(UiText *failure)
{
    if (isThereButNoDevice(m_name)) {
        *failure = notASerialPort(m_name);
        return false;
    }
    bool ok = m_port->open(QIODevice::ReadWrite);
    if (ok && !lockDevice(m_port->handle())) {
        m_port->close();
        *failure = localOpenFailure(m_name, QSerialPort::PermissionError, true, QString());
        return false;
    }
    if (ok) {
        ok = m_port->setBaudRate(QSerialPort::Baud115200) && m_port->setDataBits(QSerialPort::Data8)
             && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
             && m_port->setFlowControl(QSerialPort::NoFlowControl);
        if (!ok)
            m_port->close();
    }
    if (!ok)
        *failure = localOpenFailure(m_name, m_port->error(), mayReadAndWrite(m_name), m_port->errorString());
    return ok;
}

// A device that is gone answers no terminal request any more; one that is
// still there does, whatever went wrong a moment ago.
bool SerialLineLocal::deviceGone() const
{
#ifdef Q_OS_UNIX
    termios settings{};
    return ::tcgetattr(static_cast<int>(m_port->handle()), &settings) != 0;
#else
    return m_port->error() == QSerialPort::ResourceError || m_port->error() == QSerialPort::PermissionError;
#endif
}

void SerialLineLocal::handlePortError(const QString &text)
{
    if (deviceGone()) {
        m_events.lost(text, UiText());
        return;
    }
    print("Serial line: passing error (", text, "), the line stays open");
    // After a resource error the port stops watching for input until it is
    // read again; reading once the error report is over watches again.
    QMetaObject::invokeMethod(m_port, [this] { collectArrivedBytes(); }, Qt::QueuedConnection);
}

void SerialLineLocal::collectArrivedBytes()
{
    const QByteArray bytes = m_port->readAll();
    if (m_flooded)
        return;
    if (m_inflow.note(bytes.size())) {
        m_flooded = true;
        const UiText told =
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 sent %2 bytes without a pause")).arg(m_name).arg(
                QString::number(m_inflow.burstBytes()));
        m_events.lost(told.source(), told);
        return;
    }
    m_events.arrived(bytes);
}

bool SerialLineLocal::write(const QByteArray &bytes, QString *problem)
{
    bool ok = m_port->write(bytes) == bytes.size();
    while (ok && m_port->bytesToWrite() > 0)
        ok = m_port->waitForBytesWritten(timing::scaled(timing::SERIAL_WRITE_TIMEOUT_MS));
    if (ok)
        return true;
    *problem = m_port->errorString();
    if (deviceGone()) {
        m_events.lost(*problem, UiText());
        return false;
    }
    // Whatever did not leave now must not go out later, as an answer to nothing.
    m_port->clear(QSerialPort::Output);
    m_port->clearError();
    return false;
}

void SerialLineLocal::discard()
{
    m_port->clear(QSerialPort::AllDirections);
    m_port->readAll();
}
