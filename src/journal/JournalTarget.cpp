#include "JournalTarget.h"

#include <QRegularExpression>

namespace {

Failure notUsable(const QString &reason) { return Failure::refused(UiText::plain(reason)); }

} // namespace

QString JournalTarget::url() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

Result<JournalTarget> parseJournalUrl(const QString &url)
{
    JournalTarget target;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        target.path = url.mid(7);
        if (target.path.isEmpty())
            return notUsable(QStringLiteral("journal URL 'sqlite:' names no file"));
        return target;
    }
    // Group 2 lets a password match, so that it gets its own refusal below instead of the general
    // one. Five digits at most keep toInt from overflowing, while 70000 still reaches the range
    // check.
    static const QRegularExpression server(
        QStringLiteral("^postgresql://([^:@/]+)(:[^@/]*)?@([^:/@]+)(?::(\\d{1,5}))?/([^/?#]+)$"));
    const QRegularExpressionMatch match = server.match(url);
    if (!match.hasMatch())
        return notUsable(QStringLiteral("journal URL must be sqlite:PATH or postgresql://USER@HOST[:PORT]/DB"));
    // A colon alone, as in "u:@h", counts as a password too.
    if (match.capturedLength(2) > 0)
        return notUsable(QStringLiteral("journal URL must not hold a password: use PGPASSWORD or ~/.pgpass"));
    target.kind = JournalTarget::Kind::Postgresql;
    target.user = match.captured(1);
    target.host = match.captured(3);
    if (match.capturedLength(4) > 0)
        target.port = match.captured(4).toInt();
    target.database = match.captured(5);
    if (target.port < 1 || target.port > 65535)
        return notUsable(QStringLiteral("journal URL: port %1 out of range").arg(target.port));
    return target;
}
