#include "Journal.h"

#include "JournalSpool.h"
#include "base/RunLog.h"

namespace {

// Sends the spool's records for this server in order, each removed once
// stored. False at the first one the server does not take.
bool sendSpooled(JournalDatabase &database, JournalSpool &spool, const QString &url, QString *error)
{
    const std::optional<QList<JournalSpool::Entry>> entries = spool.pending(url, error);
    if (!entries)
        return false;
    for (const JournalSpool::Entry &entry : *entries) {
        if (!database.insert(entry.record, error) || !spool.remove(entry.seq, error))
            return false;
        print("Journal: sent the waiting record ", entry.record.recordId, " to ", url);
    }
    return true;
}

JournalAppend spoolRecord(JournalSpool &spool, bool spoolOpen, const JournalPlace &place, const JournalRecord &record,
                          const QString &why)
{
    QString spoolError;
    if (spoolOpen && spool.add(place.target.url(), record, &spoolError)) {
        print("Journal: record ", record.recordId, " waits in ", place.spoolPath, ": ", why);
        return {JournalAppend::Outcome::Waiting, why};
    }
    const QString detail = why + QStringLiteral("; the spool: ") + spoolError;
    print("Journal: record ", record.recordId, " lost: ", detail);
    return {JournalAppend::Outcome::Failed, detail};
}

} // namespace

UiText JournalAppend::message() const
{
    switch (outcome) {
    case Outcome::Stored:
        return UiText();
    case Outcome::Waiting:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The journal record waits and is sent later:"))
            + QStringLiteral(" ") + detail;
    case Outcome::Failed:
        break;
    }
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The journal record was not written:")) + QStringLiteral(" ")
        + detail;
}

JournalAppend appendToJournal(const JournalPlace &place, const JournalRecord &record)
{
    QString error;
    JournalDatabase database;
    const bool opened = database.open(place.target, &error);
    if (!place.target.isServer()) {
        if (opened && database.insert(record, &error))
            return {JournalAppend::Outcome::Stored, QString()};
        print("Journal: record ", record.recordId, " not written: ", error);
        return {JournalAppend::Outcome::Failed, error};
    }
    JournalSpool spool;
    QString spoolError;
    const bool spoolOpen = spool.open(place.spoolPath, &spoolError);
    // A spool that cannot be opened has nothing to send first, nor room for this one.
    if (opened && (!spoolOpen || sendSpooled(database, spool, place.target.url(), &error))
        && database.insert(record, &error))
        return {JournalAppend::Outcome::Stored, QString()};
    return spoolRecord(spool, spoolOpen, place, record, spoolOpen ? error : error + QStringLiteral("; ") + spoolError);
}

bool visitJournal(const JournalPlace &place, const JournalFilter &filter,
                  const std::function<void(const JournalRecord &)> &visit, QString *error)
{
    JournalDatabase database;
    if (!database.open(place.target, error))
        return false;
    if (place.target.isServer()) {
        JournalSpool spool;
        QString spoolError;
        if (!(spool.open(place.spoolPath, &spoolError)
              && sendSpooled(database, spool, place.target.url(), &spoolError)))
            print("Journal: waiting records not sent: ", spoolError);
    }
    return database.forEach(filter, visit, error);
}

std::optional<QList<JournalRecord>> readJournal(const JournalPlace &place, const JournalFilter &filter, QString *error)
{
    QList<JournalRecord> records;
    if (!visitJournal(place, filter, [&records](const JournalRecord &record) { records.append(record); }, error))
        return std::nullopt;
    return records;
}

QList<JournalAppend> appendAllToJournal(const JournalPlace &place, const QList<JournalRecord> &records)
{
    QList<JournalAppend> outcomes;
    if (place.target.isServer()) {
        for (const JournalRecord &record : records)
            outcomes.append(appendToJournal(place, record));
        return outcomes;
    }
    QString error;
    JournalDatabase database;
    const bool stored = database.open(place.target, &error) && database.insertAll(records, &error);
    for (const JournalRecord &record : records) {
        if (!stored)
            print("Journal: record ", record.recordId, " not written: ", error);
        outcomes.append(stored ? JournalAppend{JournalAppend::Outcome::Stored, QString()}
                               : JournalAppend{JournalAppend::Outcome::Failed, error});
    }
    return outcomes;
}
