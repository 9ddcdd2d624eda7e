#pragma once

#include <QStringList>

class QSettings;

// The ports the window connected to last, most recent first, kept among the
// tool's settings, so that a typed name (a port on another machine, say) is
// offered again at the next start.
namespace recentports {

constexpr int KEPT = 5;

// The list with port put first, without repeats, at most KEPT long.
QStringList withPort(const QStringList &recent, const QString &port);

QStringList remembered(const QSettings &settings);
void remember(QSettings &settings, const QString &port);

} // namespace recentports
