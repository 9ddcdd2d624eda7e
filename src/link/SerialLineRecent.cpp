/*
 * Keeps the recent ports as one list in the settings, which remember() reads, reorders and writes
 * back whole.
 */
#include "SerialLineRecent.h"

#include <QSettings>

namespace recentports {

namespace {
const QString KEY = QStringLiteral("recentPorts");
}

QStringList withPort(const QStringList &recent, const QString &port)
{
    QStringList result{port};
    // With A, B, C stored, connecting to B gives B, A, C; a sixth name pushes out the oldest.
    for (const QString &name : recent) {
        if (result.size() == KEPT)
            break;
        if (name != port && !name.isEmpty())
            result << name;
    }
    return result;
}

QStringList remembered(const QSettings &settings) { return settings.value(KEY).toStringList().mid(0, KEPT); }

void remember(QSettings &settings, const QString &port)
{
    settings.setValue(KEY, withPort(remembered(settings), port));
}

} // namespace recentports
