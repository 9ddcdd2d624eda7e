#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows of a spool that no server could ever take, each with the reason it
// is set aside for, as a damaged file or an old tool might leave them.
struct PoisonRow {
    QString text;
    QString reason;
};

inline QList<PoisonRow> poisonRows()
{
    return {
        {QStringLiteral("not JSON at all"), QStringLiteral("it is not a JSON object")},
        {QStringLiteral("[1, 2]"), QStringLiteral("it is not a JSON object")},
        {QStringLiteral("{}"), QStringLiteral("it has no record id")},
        {QStringLiteral(R"({"time": "2026-05-06T07:01:00.000Z", "result": "ok"})"), QStringLiteral("it has no record id")},
        {QStringLiteral(R"({"record_id": "7d3c0f4e-0000-4000-8000-000000000001"})"), QStringLiteral("it has no valid time")},
        {QStringLiteral(R"({"record_id": "7d3c0f4e-0000-4000-8000-000000000002", "time": "yesterday"})"),
         QStringLiteral("it has no valid time")},
    };
}

// Appends the texts as rows of the spool for `target`, past the spool's own code.
inline bool addRawSpoolRows(const QString &spoolPath, const QString &target, const QList<PoisonRow> &rows)
{
    bool done = true;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poison"));
        database.setDatabaseName(spoolPath);
        done = database.open();
        for (const PoisonRow &row : rows) {
            QSqlQuery query(database);
            done = done && query.prepare(QStringLiteral("INSERT INTO journal_spool (target, record) VALUES (?, ?)"));
            query.addBindValue(target);
            query.addBindValue(row.text);
            done = done && query.exec();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poison"));
    return done;
}

// The reasons in the spool's table of rows set aside, oldest first.
inline QStringList setAsideReasons(const QString &spoolPath)
{
    QStringList reasons;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poison"));
        database.setDatabaseName(spoolPath);
        QSqlQuery query(database);
        if (database.open() && query.exec(QStringLiteral("SELECT reason FROM journal_spool_rejected ORDER BY seq"))) {
            while (query.next())
                reasons << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poison"));
    return reasons;
}

inline QStringList reasonsOf(const QList<PoisonRow> &rows)
{
    QStringList reasons;
    for (const PoisonRow &row : rows)
        reasons << row.reason;
    return reasons;
}
