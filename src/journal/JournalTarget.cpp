/*
 * Parses a journal URL into its parts and writes it back in one uniform form.
 */
#include "JournalTarget.h"

#include <QRegularExpression>

QString JournalTarget::url() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

std::optional<JournalTarget> parseJournalUrl(const QString &url, QString *error)
{
    JournalTarget target;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        target.path = url.mid(7);
        if (target.path.isEmpty()) {
            *error = QStringLiteral("journal URL 'sqlite:' names no file");
            return std::nullopt;
        }
        return target;
    }
    // The groups are user, password, host, port and database. The password has a group only so
    // that it can be refused below with its own reason.
    static const QRegularExpression server(
        QStringLiteral("^postgresql://([^:@/]+)(:[^@/]*)?@([^:/@]+)(?::(\\d{1,5}))?/([^/?#]+)$"));
    const QRegularExpressionMatch match = server.match(url);
    if (!match.hasMatch()) {
        *error = QStringLiteral("journal URL must be sqlite:PATH or postgresql://USER@HOST[:PORT]/DB");
        return std::nullopt;
    }
    if (match.capturedLength(2) > 0) {
        *error = QStringLiteral("journal URL must not hold a password: use PGPASSWORD or ~/.pgpass");
        return std::nullopt;
    }
    target.kind = JournalTarget::Kind::Postgresql;
    target.user = match.captured(1);
    target.host = match.captured(3);
    if (match.capturedLength(4) > 0)
        target.port = match.captured(4).toInt();
    target.database = match.captured(5);
    // The pattern admits up to five digits, so 70000 matches and is turned down here.
    if (target.port < 1 || target.port > 65535) {
        *error = QStringLiteral("journal URL: port %1 out of range").arg(target.port);
        return std::nullopt;
    }
    return target;
}
