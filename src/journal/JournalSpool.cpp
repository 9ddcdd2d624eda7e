/*
 * Keeps unsent records as rows of compact JSON in a SQLite file, each under the URL of its target.
 * Reading the rows of one URL back parses each again, and one that gives no storable record is
 * moved to a second table within a transaction. Reading does not delete: a row comes back on each
 * read until it is removed by its seq. The file must have been opened before anything else is
 * called.
 */
#include "JournalSpool.h"

#include "JournalTarget.h"
#include "base/RunLog.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

struct Row {
    qint64 seq = 0;
    QString text;
};

// The record a row holds, or why no server could ever take it.
std::optional<JournalRecord> recordOfRow(const QString &text, QString *fault)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *fault = QStringLiteral("it is not a JSON object");
        return std::nullopt;
    }
    const JournalRecord record = journalRecordFromJson(document.object());
    // Valid JSON is not enough: an object without an id or a valid time still parses, so it is
    // caught here.
    if (const std::optional<QString> missing = journalRecordFault(record)) {
        *fault = *missing;
        return std::nullopt;
    }
    return record;
}

} // namespace

bool JournalSpool::open(const QString &path, QString *error)
{
    // A JournalTarget is of kind Sqlite by default, so the path is all it needs.
    JournalTarget file;
    file.path = path;
    // The chain stops at the first failing step, whose reason is left in *error. IF NOT EXISTS
    // keeps the rows of an earlier run. AUTOINCREMENT never hands out a seq again after its row is
    // deleted, so a new row cannot take the number of one already set aside.
    return m_connection.open(file, error)
        && m_connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_spool (seq INTEGER PRIMARY KEY "
                                           "AUTOINCREMENT, target TEXT NOT NULL, record TEXT NOT NULL)"),
                            error)
        && m_connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY, target TEXT, "
                                           "record TEXT, reason TEXT NOT NULL)")
                                .arg(REJECTED_TABLE),
                            error);
}

bool JournalSpool::add(const QString &targetUrl, const JournalRecord &record, QString *error)
{
    const QString json = QString::fromUtf8(QJsonDocument(journalRecordJson(record)).toJson(QJsonDocument::Compact));
    return m_connection
        .exec(QStringLiteral("INSERT INTO journal_spool (target, record) VALUES (?, ?)"), {targetUrl, json}, error)
        .has_value();
}

std::optional<QList<JournalSpool::Entry>> JournalSpool::pending(const QString &targetUrl, QString *error,
                                                                int *setAsideCount)
{
    std::optional<QSqlQuery> query = m_connection.exec(
        QStringLiteral("SELECT seq, record FROM journal_spool WHERE target = ? ORDER BY seq"), {targetUrl}, error);
    if (!query)
        return std::nullopt;
    // Read to the end first: rows are moved aside below.
    QList<Row> rows;
    while (query->next())
        rows.append({query->value(0).toLongLong(), query->value(1).toString()});
    // Ends the read statement before setAside writes and commits on the same connection.
    query.reset();

    QList<Entry> entries;
    for (const Row &row : rows) {
        QString fault;
        if (const std::optional<JournalRecord> record = recordOfRow(row.text, &fault)) {
            entries.append({row.seq, *record});
            continue;
        }
        // Each move is its own transaction, so rows moved before this failure stay moved and
        // counted, although the caller gets no entries.
        if (!setAside(row.seq, fault, error))
            return std::nullopt;
        print("Journal: spooled row ", row.seq, " can never be sent (", fault, "): moved to the table ",
              REJECTED_TABLE, " of ", m_connection.description());
        // Added to, not set: the caller gives the starting value.
        if (setAsideCount)
            ++*setAsideCount;
    }
    return entries;
}

bool JournalSpool::setAside(qint64 seq, const QString &reason, QString *error)
{
    // IMMEDIATE takes the write lock now, so any wait for another process happens before a row is
    // touched.
    if (!m_connection.run(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // The first placeholder stands in the SELECT list, hence reason before seq. Copy and delete
    // take effect together, so a row is never lost or left in both tables.
    const bool moved =
        m_connection
            .exec(QStringLiteral("INSERT OR REPLACE INTO %1 (seq, target, record, reason) SELECT seq, target, record, ? "
                                 "FROM journal_spool WHERE seq = ?")
                      .arg(REJECTED_TABLE),
                  {reason, seq}, error)
            .has_value()
        && remove(seq, error);
    if (moved && m_connection.run(QStringLiteral("COMMIT"), error))
        return true;
    // The rollback's own error goes to a separate string, so that *error keeps the first cause. A
    // failed COMMIT comes here too, as it can leave the transaction open.
    QString ignored;
    m_connection.run(QStringLiteral("ROLLBACK"), &ignored);
    return false;
}

bool JournalSpool::remove(qint64 seq, QString *error)
{
    // Succeeds as well when no row has this seq.
    return m_connection.exec(QStringLiteral("DELETE FROM journal_spool WHERE seq = ?"), {seq}, error).has_value();
}
