/*
 * Keeps journal records as rows of the table journal_records, in SQLite or PostgreSQL, over one
 * SqlConnection. open comes first: it connects and has ensureSchema create the tables or refuse
 * the journal. Values are matched to columns by position alone, so journalColumnNames, the value
 * list in insert and recordOfRow must keep the same order. Reading goes through forEach, on which
 * select is built, and writing through insert, which insertAll wraps in a transaction.
 */
#include "JournalDatabase.h"

#include "JournalTarget.h"

#include <QSqlError>
#include <QSqlRecord>

// The time, the 15 text fields and the last two make 18 names. seq is left out because the
// database assigns it. The names must match the columns createRecordsTable spells out itself.
QStringList journalColumnNames()
{
    QStringList names{QLatin1String(JOURNAL_TIME_KEY)};
    for (const JournalTextField &field : journalTextFields())
        names.append(QLatin1String(field.key));
    names << QLatin1String(JOURNAL_NBIOT_KEY) << QLatin1String(JOURNAL_DIFFERING_KEY);
    return names;
}

namespace {

// UNIQUE (record_id) is what the ON CONFLICT clause in insert relies on. seq grows with each new
// row and later orders records of the same time. There is no IF NOT EXISTS, since ensureSchema
// runs this only while no version is stored.
QString createRecordsTable(bool server)
{
    QStringList columns{server ? QStringLiteral("seq BIGSERIAL PRIMARY KEY")
                               : QStringLiteral("seq INTEGER PRIMARY KEY AUTOINCREMENT"),
                        QStringLiteral("time TEXT NOT NULL")};
    for (const JournalTextField &field : journalTextFields())
        columns.append(QLatin1String(field.key) + QStringLiteral(" TEXT NOT NULL"));
    columns << QStringLiteral("nbiot INTEGER NOT NULL") << QStringLiteral("differing_fields TEXT NOT NULL")
            << QStringLiteral("UNIQUE (record_id)");
    return QStringLiteral("CREATE TABLE journal_records (%1)").arg(columns.join(QStringLiteral(", ")));
}

// Qt SQL binds a null text as NULL, which the columns refuse.
QVariant textValue(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// Differing fields may hold any text but a line end never appears in one.
QString joinedFields(const QStringList &fields) { return fields.join(QLatin1Char('\n')); }

JournalRecord recordOfRow(const QSqlQuery &query)
{
    JournalRecord record;
    // Counts through the columns in the order of journalColumnNames; a field read out of turn
    // would shift every one after it.
    int column = 0;
    record.time = journalTimeFromText(query.value(column++).toString());
    for (const JournalTextField &field : journalTextFields())
        record.*field.member = query.value(column++).toString();
    record.nbiot = query.value(column++).toInt() != 0;
    const QString differing = query.value(column).toString();
    // Splitting an empty text would give a list with one empty entry, not an empty list.
    if (!differing.isEmpty())
        record.differingFields = differing.split(QLatin1Char('\n'));
    return record;
}

} // namespace

bool JournalDatabase::open(const JournalTarget &target, QString *error)
{
    return m_connection.open(target, error) && ensureSchema(error);
}

// max() over an empty table still returns one row, holding NULL, which becomes 0: no tables made
// yet. No value at all means the query failed. The table journal_schema must exist before this is
// called.
std::optional<int> JournalDatabase::storedVersion(QString *error)
{
    std::optional<QSqlQuery> query = m_connection.exec(QStringLiteral("SELECT max(version) FROM journal_schema"), {}, error);
    if (!query)
        return std::nullopt;
    return query->next() && !query->value(0).isNull() ? query->value(0).toInt() : 0;
}

// Inside one transaction that other processes creating the same tables wait
// for: PostgreSQL's advisory lock, SQLite's write lock taken at the start.
bool JournalDatabase::ensureSchema(QString *error)
{
    const bool server = m_connection.isServer();
    // If this fails no transaction is open, so there is nothing to roll back, unlike in the steps
    // below.
    if (!m_connection.run(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // The rollback gets a text of its own so that `error` keeps the reason of the step that
    // failed.
    const auto fail = [this] {
        QString ignored;
        m_connection.run(QStringLiteral("ROLLBACK"), &ignored);
        return false;
    };
    // The server's notices ("already exists, skipping") would reach standard error.
    if (server
        && !(m_connection.run(QStringLiteral("SET LOCAL client_min_messages TO WARNING"), error)
             && m_connection.run(QStringLiteral("SELECT pg_advisory_xact_lock(727157)"), error)))
        return fail();
    if (!m_connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_schema (version INTEGER NOT NULL)"), error))
        return fail();
    const std::optional<int> version = storedVersion(error);
    if (!version)
        return fail();
    if (*version > JOURNAL_SCHEMA_VERSION) {
        *error = QStringLiteral("%1: the journal has schema version %2, newer than this tool's %3; "
                                "it was left untouched (update the tool)")
                     .arg(m_connection.description())
                     .arg(*version)
                     .arg(JOURNAL_SCHEMA_VERSION);
        return fail();
    }
    // A process that had to wait for the lock finds version 1 here and creates nothing. The
    // version row is written in the same transaction as the tables, so neither is ever seen
    // without the other.
    if (*version == 0
        && !(m_connection.run(createRecordsTable(server), error)
             && m_connection.run(QStringLiteral("CREATE INDEX journal_records_by_device ON journal_records (DEVEUI, time)"), error)
             && m_connection.exec(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"),
                                  {JOURNAL_SCHEMA_VERSION}, error)
                    .has_value()))
        return fail();
    return m_connection.run(QStringLiteral("COMMIT"), error) || fail();
}

bool JournalDatabase::insert(const JournalRecord &record, QString *error)
{
    // Stored, it would be a blank record that no later copy can correct.
    if (const std::optional<QString> fault = journalRecordFault(record)) {
        *error = QStringLiteral("%1: the record was refused: %2").arg(m_connection.description(), *fault);
        return false;
    }
    const QStringList columns = journalColumnNames();
    // From here the values follow journalColumnNames: time, text fields, nbiot as 1 or 0, then the
    // differing fields joined into one text.
    QVariantList values{journalTimeText(record.time)};
    for (const JournalTextField &field : journalTextFields())
        values.append(textValue(record.*field.member));
    values << (record.nbiot ? 1 : 0) << textValue(joinedFields(record.differingFields));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    // A record whose id is already there changes nothing and still counts as success; that lets
    // sendSpooled drop it from the spool. The texts are bound to the marks, never put into the
    // statement.
    return m_connection
        .exec(QStringLiteral("INSERT INTO journal_records (%1) VALUES (%2) ON CONFLICT (record_id) DO NOTHING")
                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values, error)
        .has_value();
}

bool JournalDatabase::insertAll(const QList<JournalRecord> &records, QString *error)
{
    const bool server = m_connection.isServer();
    if (!m_connection.run(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // One refused record undoes the whole list, but a duplicate does not, since insert reports it
    // as success.
    for (const JournalRecord &record : records)
        if (!insert(record, error)) {
            QString ignored;
            m_connection.run(QStringLiteral("ROLLBACK"), &ignored);
            return false;
        }
    return m_connection.run(QStringLiteral("COMMIT"), error);
}

bool JournalDatabase::forEach(const JournalFilter &filter, const std::function<void(const JournalRecord &)> &visit,
                              QString *error)
{
    // Always true, so that WHERE has a condition even with an empty filter. With both filters set
    // it reads "1 = 1 AND upper(DEVEUI) = ? AND time >= ?", and the values are appended in the
    // same order as the marks.
    QStringList conditions{QStringLiteral("1 = 1")};
    QVariantList values;
    if (!filter.devEui.isEmpty()) {
        conditions.append(QStringLiteral("upper(DEVEUI) = ?"));
        values.append(filter.devEui.toUpper());
    }
    // Times are compared as text. That works because journalTimeText writes UTC at a fixed width,
    // largest unit first: "2024-01-02T03:04:05.006Z" sorts before the same text ending in "007Z".
    // A record made exactly at `since` is included.
    if (filter.since.isValid()) {
        conditions.append(QStringLiteral("time >= ?"));
        values.append(journalTimeText(filter.since));
    }
    // Among records of the same time, the one inserted last comes first.
    std::optional<QSqlQuery> query = m_connection.exec(
        QStringLiteral("SELECT %1 FROM journal_records WHERE %2 ORDER BY time DESC, seq DESC")
            .arg(journalColumnNames().join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND "))),
        values, error);
    if (!query)
        return false;
    // Rows are handed out before it is known whether all can be fetched, so after a false return
    // `visit` may already have seen some; select then drops what it gathered.
    while (query->next())
        visit(recordOfRow(*query));
    // A row that could not be fetched ends the loop as the last one does.
    if (query->lastError().isValid()) {
        *error = m_connection.description() + QStringLiteral(": ") + query->lastError().text().simplified();
        return false;
    }
    return true;
}

std::optional<QList<JournalRecord>> JournalDatabase::select(const JournalFilter &filter, QString *error)
{
    QList<JournalRecord> records;
    if (!forEach(filter, [&records](const JournalRecord &record) { records.append(record); }, error))
        return std::nullopt;
    return records;
}
