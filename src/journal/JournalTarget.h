#pragma once

#include <QString>

#include <optional>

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

// None, with a one-line reason, for anything else (a password in the URL included).
std::optional<JournalTarget> parseJournalUrl(const QString &url, QString *error);
