#include "SerialPorts.h"

#include <QDir>
#include <QSerialPort>

namespace {

// Device names matching a pattern in /dev, in the directory's own order.
[[maybe_unused]] QStringList devicesMatching(const QString &pattern)
{
    QStringList names;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &name : dev.entryList({pattern}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Unsorted))
        names.append(dev.filePath(name));
    return names;
}

[[maybe_unused]] bool opensWithDefaults(const QString &name)
{
    QSerialPort port(name);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

} // namespace

bool platformPortCandidates(PortCandidates *candidates, [[maybe_unused]] QString *error)
{
#if defined(Q_OS_WIN)
    candidates->names.clear();
    for (int i = 1; i <= 256; ++i)
        candidates->names.append(QStringLiteral("COM%1").arg(i));
    candidates->fallback = QStringLiteral("COM1");
    return true;
#elif defined(Q_OS_MACOS)
    candidates->names = devicesMatching(QStringLiteral("cu.usb*"));
    candidates->fallback = QStringLiteral("/dev/cu.usbserial");
    return true;
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    candidates->names = devicesMatching(QStringLiteral("ttyUSB*"));
    candidates->fallback = QStringLiteral("/dev/ttyUSB0");
    return true;
#else
    Q_UNUSED(candidates)
    *error = QStringLiteral("Unsupported platform");
    return false;
#endif
}

QStringList openablePorts(const PortCandidates &candidates, bool (*canOpen)(const QString &))
{
    QStringList ports;
    for (const QString &name : candidates.names)
        if (canOpen(name))
            ports.append(name);
    if (ports.isEmpty())
        ports.append(candidates.fallback);
    return ports;
}

bool serial_ports(QStringList *ports, QString *error)
{
    PortCandidates candidates;
    if (!platformPortCandidates(&candidates, error))
        return false;
    *ports = openablePorts(candidates, opensWithDefaults);
    return true;
}
