#pragma once

#include "base/Result.h"

#include <QString>

// Where the journal lives: "sqlite:PATH" or "postgresql://USER@HOST[:PORT]/DB".
// A password never appears here: the PostgreSQL client library takes it from
// PGPASSWORD or ~/.pgpass.
struct JournalTarget {
    enum class Kind { Sqlite, Postgresql };
    Kind kind = Kind::Sqlite;
    QString path;  // SQLite file
    QString user;
    QString host;
    int port = 5432;
    QString database;

    bool isServer() const { return kind == Kind::Postgresql; }
    // The URL again, for the run log and the spool's target column.
    QString url() const;
};

// "journal.sqlite" in the working directory, beside "log".
inline const QString DEFAULT_JOURNAL_URL = QStringLiteral("sqlite:journal.sqlite");
// Where records wait for a server that is away: the working directory too.
inline const QString DEFAULT_JOURNAL_SPOOL = QStringLiteral("journal-spool.sqlite");

// Anything else (a password in the URL included) is refused, with a one-line
// reason as the failure's text.
Result<JournalTarget> parseJournalUrl(const QString &url);
