#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where a platform's serial devices are found: device nodes in one folder
// whose names match the patterns, and a folder of stable links to them
// (named after the adapter, so they survive replugging). Either may be empty.
struct PortFolders {
    QString devices;
    QStringList patterns;
    QString stableLinks;
};

// The platform's folders; tests point them at a folder of their own.
PortFolders portFolders();
void setPortFoldersForTests(const PortFolders *folders);

// The device nodes in the folders, by pattern, then by number. Reads the
// folder only: no port is opened, so a port that another program uses is
// listed and left alone.
QStringList portsIn(const PortFolders &folders);
// The stable links, by name: each leads to one of the device nodes, so a
// list meant for serving every converter once leaves them out.
QStringList stableLinksIn(const PortFolders &folders);

// The candidate port names for the port chooser: the ports found, or the
// platform default alone when there are none. Returns false with
// "Unsupported platform" on a platform without candidates.
bool serial_ports(QStringList *ports, QString *error);

// What the platform knows of the adapter behind a port (a link is followed
// to its device); empty fields where it knows nothing.
struct PortAdapter {
    QString description;
    QString manufacturer;
    QString serialNumber;
    // The device a stable link leads to, empty for a device node itself.
    QString linkTarget;
};
PortAdapter adapterOf(const QString &portName);
// The same for every port of a list, in its order, from one look at the
// platform's list: each look walks the whole device tree.
QList<PortAdapter> adaptersOf(const QStringList &portNames);
