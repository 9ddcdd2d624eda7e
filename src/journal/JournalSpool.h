#pragma once

#include "JournalRecord.h"
#include "SqlConnection.h"

#include <QList>
#include <QString>

#include <optional>

// Records that could not reach the journal's server, kept in a local SQLite
// file in the order they were made, each with the URL it was meant for.
class JournalSpool {
public:
    struct Entry {
        qint64 seq = 0;
        JournalRecord record;
    };

    bool open(const QString &path, QString *error);
    bool add(const QString &targetUrl, const JournalRecord &record, QString *error);
    // Oldest first. A row that no server could ever take (not a record, no
    // id, no valid time) would hold up every one behind it: it is moved to
    // the table REJECTED_TABLE with its reason, counted in *setAside, and
    // the others still come.
    std::optional<QList<Entry>> pending(const QString &targetUrl, QString *error, int *setAside = nullptr);
    bool remove(qint64 seq, QString *error);

    static inline const QString REJECTED_TABLE = QStringLiteral("journal_spool_rejected");

private:
    bool setAside(qint64 seq, const QString &reason, QString *error);

    SqlConnection m_connection;
};
