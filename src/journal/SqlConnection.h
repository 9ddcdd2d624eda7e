#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

struct JournalTarget;

// How long one journal statement may take, waits for another's lock
// included (SQLite's busy wait, PostgreSQL's statement_timeout): past it
// the statement fails, and a record for a server waits in the spool.
constexpr int JOURNAL_STATEMENT_LIMIT_MS = 4000;

// One database connection of Qt SQL, used on the thread that opened it and
// removed again when this goes.
class SqlConnection {
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // SQLite waits for another process's write lock instead of failing; a
    // server that does not answer is given up after a few seconds. Every
    // statement then has JOURNAL_STATEMENT_LIMIT_MS.
    bool open(const JournalTarget &target, QString *error);

    // The statement with its values bound in order; none with the reason.
    std::optional<QSqlQuery> exec(const QString &sql, const QVariantList &values, QString *error);
    bool run(const QString &sql, QString *error) { return exec(sql, {}, error).has_value(); }

    bool isServer() const;
    QString description() const;  // the URL, for messages

private:
    QString m_name;
    QString m_description;
};
