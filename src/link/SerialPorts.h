#pragma once

#include <QStringList>

// Candidate port names for the port chooser: every platform candidate that
// opens (it is closed again at once), or the platform default when none does.
// Returns false with "Unsupported platform" on a platform without candidates.
bool serial_ports(QStringList *ports, QString *error);

// The platform rule, with the directory and the open test injectable for tests.
struct PortCandidates {
    QStringList names;
    QString fallback;
};
bool platformPortCandidates(PortCandidates *candidates, QString *error);
QStringList openablePorts(const PortCandidates &candidates, bool (*canOpen)(const QString &));
