#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

struct JournalTarget;

// One database connection of Qt SQL, used on the thread that opened it and
// removed again when this goes.
class SqlConnection {
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // SQLite waits for another process's write lock instead of failing; a
    // server that does not answer is given up after a few seconds.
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
