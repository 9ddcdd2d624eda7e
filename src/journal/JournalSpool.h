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
    // Oldest first.
    std::optional<QList<Entry>> pending(const QString &targetUrl, QString *error);
    bool remove(qint64 seq, QString *error);

private:
    SqlConnection m_connection;
};
