#include "SerialPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <optional>
#include <utility>

#if !defined(Q_OS_WIN)
#include <dirent.h>
#include <fnmatch.h>
#endif

namespace {

std::optional<PortFolders> &foldersForTests()
{
    static std::optional<PortFolders> folders;
    return folders;
}

#if !defined(Q_OS_WIN)
// Orders names by their text before the trailing number, then by that
// number: ttyUSB2 before ttyUSB10 (a collator's numeric mode depends on the locale).
bool byNumber(const QString &a, const QString &b)
{
    const auto split = [](const QString &name) {
        int digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::make_pair(name.left(digits), name.mid(digits));
    };
    const auto [textA, numberA] = split(a);
    const auto [textB, numberB] = split(b);
    if (textA != textB)
        return textA < textB;
    if (numberA.size() != numberB.size())
        return numberA.size() < numberB.size();
    return numberA < numberB;
}

// Names in a folder matching a pattern, sorted so that ttyUSB2 comes before
// ttyUSB10. Read with readdir: /dev holds hundreds of entries, and QDir would
// stat every one of them, several times a second while the port list is kept.
QStringList namesMatching(const QString &folder, const char *pattern)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && fnmatch(pattern, entry->d_name, 0) == 0)
            names.append(folder + QLatin1Char('/') + QFile::decodeName(entry->d_name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), byNumber);
    return names;
}
#endif

} // namespace

PortFolders portFolders()
{
    if (foldersForTests())
        return *foldersForTests();
#if defined(Q_OS_MACOS)
    return {QStringLiteral("/dev"), {QStringLiteral("cu.usb*")}, QString()};
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    return {QStringLiteral("/dev"), {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
            QStringLiteral("/dev/serial/by-id")};
#else
    return {};
#endif
}

void setPortFoldersForTests(const PortFolders *folders)
{
    foldersForTests() = folders ? std::optional<PortFolders>(*folders) : std::nullopt;
}

QStringList portsIn(const PortFolders &folders)
{
    QStringList ports;
#if defined(Q_OS_WIN)
    Q_UNUSED(folders)
    // The registry's list: opening COM1 to COM256 in turn would disturb
    // every port another program holds.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.portName());
#else
    for (const QString &pattern : folders.patterns)
        ports.append(namesMatching(folders.devices, QFile::encodeName(pattern).constData()));
#endif
    return ports;
}

QStringList stableLinksIn([[maybe_unused]] const PortFolders &folders)
{
#if defined(Q_OS_WIN)
    return {};
#else
    return namesMatching(folders.stableLinks, "*");
#endif
}

bool serial_ports(QStringList *ports, [[maybe_unused]] QString *error)
{
#if defined(Q_OS_WIN)
    const QString fallback = QStringLiteral("COM1");
#elif defined(Q_OS_MACOS)
    const QString fallback = QStringLiteral("/dev/cu.usbserial");
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    const QString fallback = QStringLiteral("/dev/ttyUSB0");
#else
    *error = QStringLiteral("Unsupported platform");
    return false;
#endif
    *ports = portsIn(portFolders());
    if (ports->isEmpty())
        ports->append(fallback);
    return true;
}

PortAdapter adapterOf(const QString &portName) { return adaptersOf({portName}).constFirst(); }

QList<PortAdapter> adaptersOf(const QStringList &portNames)
{
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    QList<PortAdapter> adapters;
    for (const QString &portName : portNames) {
        PortAdapter adapter;
        const QFileInfo file(portName);
        QString device = portName;
        if (file.isSymLink()) {
            // The platform names the device node at the end of the chain; the
            // user wants to see the one the link names.
            device = file.canonicalFilePath();
            adapter.linkTarget = file.symLinkTarget();
        }
        for (const QSerialPortInfo &info : known) {
            if (info.systemLocation() == device || info.portName() == device) {
                adapter.description = info.description();
                adapter.manufacturer = info.manufacturer();
                adapter.serialNumber = info.serialNumber();
                break;
            }
        }
        adapters.append(adapter);
    }
    return adapters;
}
