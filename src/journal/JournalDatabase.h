#pragma once

#include "JournalRecord.h"
#include "SqlConnection.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct JournalTarget;

// The version of the journal's tables this tool writes. A journal with a
// newer one is refused and left as it is.
constexpr int JOURNAL_SCHEMA_VERSION = 1;

struct JournalFilter {
    QString devEui;   // empty: every converter
    QDateTime since;  // invalid: from the start
};

// The journal table's columns, in the order records are written and read.
QStringList journalColumnNames();

// The journal's tables in one database, SQLite or PostgreSQL.
class JournalDatabase {
public:
    // Connects and creates the tables on first use; several processes may
    // do so at once. False with the reason, also for a newer schema.
    bool open(const JournalTarget &target, QString *error);

    // A record whose id is already stored is skipped, so sending it again is
    // harmless; one without an id or a valid time is refused.
    bool insert(const JournalRecord &record, QString *error);

    // Several records in one transaction, so that a run on many converters
    // costs one write to the disk; on failure none of them is stored.
    bool insertAll(const QList<JournalRecord> &records, QString *error);

    // Newest first.
    std::optional<QList<JournalRecord>> select(const JournalFilter &filter, QString *error);
    // The same records handed to `visit` one at a time as they are read,
    // none of them kept: memory does not grow with their number.
    bool forEach(const JournalFilter &filter, const std::function<void(const JournalRecord &)> &visit,
                 QString *error);

private:
    bool ensureSchema(QString *error);
    std::optional<int> storedVersion(QString *error);

    SqlConnection m_connection;
};
