/*
 * Keeps records as JSON in a local SQLite table until they can be sent. add files a record under
 * its target's URL, pending lists what waits for one URL, and the seq of each entry is what remove
 * takes once the record is dealt with.
 */
#include "JournalSpool.h"

#include "JournalTarget.h"

#include <QJsonDocument>

bool JournalSpool::open(const QString &path, QString *error)
{
    // The target's kind is Sqlite by default, so setting the path is enough to get a local file.
    JournalTarget file;
    file.path = path;
    return m_connection.open(file, error)
        && m_connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_spool (seq INTEGER PRIMARY KEY "
                                           "AUTOINCREMENT, target TEXT NOT NULL, record TEXT NOT NULL)"),
                            error);
}

bool JournalSpool::add(const QString &targetUrl, const JournalRecord &record, QString *error)
{
    const QString json = QString::fromUtf8(QJsonDocument(journalRecordJson(record)).toJson(QJsonDocument::Compact));
    return m_connection
        .exec(QStringLiteral("INSERT INTO journal_spool (target, record) VALUES (?, ?)"), {targetUrl, json}, error)
        .has_value();
}

std::optional<QList<JournalSpool::Entry>> JournalSpool::pending(const QString &targetUrl, QString *error)
{
    // The URL is compared as exact text, so add and pending must be given the same spelling. seq
    // grows with each insert, which makes its order the order of arrival.
    std::optional<QSqlQuery> query = m_connection.exec(
        QStringLiteral("SELECT seq, record FROM journal_spool WHERE target = ? ORDER BY seq"), {targetUrl}, error);
    if (!query)
        return std::nullopt;
    QList<Entry> entries;
    while (query->next())
        entries.append({query->value(0).toLongLong(),
                        journalRecordFromJson(QJsonDocument::fromJson(query->value(1).toString().toUtf8()).object())});
    return entries;
}

bool JournalSpool::remove(qint64 seq, QString *error)
{
    return m_connection.exec(QStringLiteral("DELETE FROM journal_spool WHERE seq = ?"), {seq}, error).has_value();
}
