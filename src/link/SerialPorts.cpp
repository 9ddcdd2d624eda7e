/*
 * Finds the serial ports to offer: platformPortCandidates() gathers names, and openablePorts()
 * keeps those that pass a trial open. On success the list has at least one entry, since the
 * platform's fallback name stands in when no candidate opens.
 */
#include "SerialPorts.h"

#include <QFile>
#include <QSerialPort>

#if !defined(Q_OS_WIN)
#include <dirent.h>
#include <fnmatch.h>
#endif

namespace {

#if !defined(Q_OS_WIN)
// Device names matching a pattern in /dev, in the directory's own order.
// Read with readdir: /dev holds hundreds of entries, and QDir would stat
// every one of them while the window starts.
[[maybe_unused]] QStringList devicesMatching(const char *pattern)
{
    QStringList names;
    DIR *dev = opendir("/dev");
    // An unreadable /dev counts as one without devices, which leads to the fallback name.
    if (!dev)
        return names;
    while (const dirent *entry = readdir(dev)) {
        if (fnmatch(pattern, entry->d_name, 0) == 0)
            names.append(QStringLiteral("/dev/") + QFile::decodeName(entry->d_name));
    }
    closedir(dev);
    return names;
}
#endif

[[maybe_unused]] bool opensWithDefaults(const QString &name)
{
    // A port that another program holds, or that the user may not use, fails here and is left out
    // of the list.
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
    // No directory is searched here: COM1 to COM256 are all listed, and the trial open sorts out
    // those that exist.
    candidates->names.clear();
    for (int i = 1; i <= 256; ++i)
        candidates->names.append(QStringLiteral("COM%1").arg(i));
    candidates->fallback = QStringLiteral("COM1");
    return true;
#elif defined(Q_OS_MACOS)
    candidates->names = devicesMatching("cu.usb*");
    candidates->fallback = QStringLiteral("/dev/cu.usbserial");
    return true;
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    candidates->names = devicesMatching("ttyUSB*");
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
    // Added without a trial, so with no adapter plugged in Linux still offers /dev/ttyUSB0.
    if (ports.isEmpty())
        ports.append(candidates.fallback);
    return ports;
}

bool serial_ports(QStringList *ports, QString *error)
{
    PortCandidates candidates;
    // On failure the caller's list is left as it was.
    if (!platformPortCandidates(&candidates, error))
        return false;
    *ports = openablePorts(candidates, opensWithDefaults);
    return true;
}
