#include "SqlConnection.h"

#include "JournalTarget.h"

#include <QSqlError>
#include <QUuid>

namespace {

// A server that does not answer within this is taken as away: the record
// goes to the spool instead of holding the operation up.
constexpr int SERVER_CONNECT_TIMEOUT_S = 3;

} // namespace

SqlConnection::SqlConnection()
    : m_name(QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

SqlConnection::~SqlConnection()
{
    {
        QSqlDatabase database = QSqlDatabase::database(m_name, false);
        if (database.isValid())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool SqlConnection::open(const JournalTarget &target, QString *error)
{
    m_description = target.url();
    const QString driver = target.isServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = target.isServer() ? QStringLiteral("the Qt PostgreSQL driver is not installed (libqt5sql5-psql)")
                                   : QStringLiteral("the Qt SQLite driver is not installed (libqt5sql5-sqlite)");
        return false;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, m_name);
    if (target.isServer()) {
        database.setHostName(target.host);
        database.setPort(target.port);
        database.setUserName(target.user);
        database.setDatabaseName(target.database);
        database.setConnectOptions(
            QStringLiteral("connect_timeout=%1").arg(SERVER_CONNECT_TIMEOUT_S));
    } else {
        database.setDatabaseName(target.path);
        // Another process writing the same file holds its lock for milliseconds.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(JOURNAL_STATEMENT_LIMIT_MS));
    }
    if (!database.open()) {
        *error = m_description + QStringLiteral(": ") + database.lastError().text().simplified();
        return false;
    }
    // The server cancels a statement (a lock it waits for included) past the limit.
    return !target.isServer()
        || run(QStringLiteral("SET statement_timeout = %1").arg(JOURNAL_STATEMENT_LIMIT_MS), error);
}

std::optional<QSqlQuery> SqlConnection::exec(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    // PostgreSQL prepares data statements only: the others run as they are.
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (done)
        return query;
    *error = m_description + QStringLiteral(": ") + query.lastError().text().simplified();
    return std::nullopt;
}

bool SqlConnection::isServer() const { return QSqlDatabase::database(m_name, false).driverName() == QLatin1String("QPSQL"); }

QString SqlConnection::description() const { return m_description; }
