/*
 * Writes and reads journal records through JournalDatabase and, when the target is a server, keeps
 * a JournalSpool beside it. appendToJournal connects, opens the spool, sends what waits there and
 * only then inserts the new record; a failure on that way ends in spoolRecord, which decides
 * between Waiting and Failed. visitJournal sends the waiting records too before it reads. A target
 * that is not a server never touches the spool. Connection and spool are opened anew in each call,
 * so calls share nothing but the databases themselves.
 */
#include "Journal.h"

#include "JournalSpool.h"
#include "base/RunLog.h"

namespace {

// Sends the spool's records for this server in order, each removed once
// stored. False at the first one the server does not take.
bool sendSpooled(JournalDatabase &database, JournalSpool &spool, const QString &url, int *setAside, QString *error)
{
    const std::optional<QList<JournalSpool::Entry>> entries = spool.pending(url, error, setAside);
    if (!entries)
        return false;
    for (const JournalSpool::Entry &entry : *entries) {
        // Stored first, removed second: when the removal fails the record is sent again next time
        // and skipped by its id, while the other order could lose it. If the second of three
        // entries is refused, the first is gone from the spool and the other two stay in their
        // order.
        if (!database.insert(entry.record, error) || !spool.remove(entry.seq, error))
            return false;
        print("Journal: sent the waiting record ", entry.record.recordId, " to ", url);
    }
    return true;
}

// Waiting needs both an open spool and a successful add; anything else is Failed. The record is
// filed under the target's url, the same key sendSpooled asks for.
JournalAppend spoolRecord(JournalSpool &spool, bool spoolOpen, const JournalPlace &place, const JournalRecord &record,
                          const QString &why, int setAside)
{
    QString spoolError;
    if (spoolOpen && spool.add(place.target.url(), record, &spoolError)) {
        print("Journal: record ", record.recordId, " waits in ", place.spoolPath, ": ", why);
        return {JournalAppend::Outcome::Waiting, why, setAside, place.spoolPath};
    }
    const QString detail = why + QStringLiteral("; the spool: ") + spoolError;
    print("Journal: record ", record.recordId, " lost: ", detail);
    return {JournalAppend::Outcome::Failed, detail, setAside, place.spoolPath};
}

} // namespace

UiText JournalAppend::message() const
{
    UiText text;
    switch (outcome) {
    case Outcome::Stored:
        break;
    case Outcome::Waiting:
        text = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The journal record waits and is sent later:"))
            + QStringLiteral(" ") + detail;
        break;
    case Outcome::Failed:
        text = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The journal record was not written:")) + QStringLiteral(" ")
            + detail;
        break;
    }
    // Stored leaves the text empty, so a stored record with nothing set aside gives an empty
    // message. Stored with 2 set aside gives the warning alone, Waiting with 2 gives both
    // sentences.
    if (setAside == 0)
        return text;
    const UiText warning =
        UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 waiting journal record(s) could never be sent and were moved "
                                                   "to the table %2 of %3."))
            .arg(setAside)
            .arg(JournalSpool::REJECTED_TABLE)
            .arg(spoolPath);
    return text.isEmpty() ? warning : text + QStringLiteral(" ") + warning;
}

JournalAppend appendToJournal(const JournalPlace &place, const JournalRecord &record)
{
    print("Journal: storing record ", record.recordId, " in ", place.target.url());
    QString error;
    JournalDatabase database;
    const bool opened = database.open(place.target, &error);
    // Without a server there is no second place for the record: it is in the database or Failed.
    if (!place.target.isServer()) {
        if (opened && database.insert(record, &error))
            return {JournalAppend::Outcome::Stored, QString(), 0, QString()};
        print("Journal: record ", record.recordId, " not written: ", error);
        return {JournalAppend::Outcome::Failed, error, 0, QString()};
    }
    JournalSpool spool;
    QString spoolError;
    // Opened even when the server could not be reached, since the record must then wait there.
    const bool spoolOpen = spool.open(place.spoolPath, &spoolError);
    int setAside = 0;
    // A spool that cannot be opened has nothing to send first, nor room for this one.
    if (opened && (!spoolOpen || sendSpooled(database, spool, place.target.url(), &setAside, &error))
        && database.insert(record, &error))
        return {JournalAppend::Outcome::Stored, QString(), setAside, place.spoolPath};
    // `error` holds the reason of whichever step stopped the chain: connecting, sending the
    // waiting records or the insert.
    return spoolRecord(spool, spoolOpen, place, record, spoolOpen ? error : error + QStringLiteral("; ") + spoolError,
                       setAside);
}

// Does not connect to the server, so nothing is sent or set aside here; the record goes out with
// the next appendToJournal or visitJournal for the same url.
JournalAppend spoolForServer(const JournalPlace &place, const JournalRecord &record, const QString &why)
{
    JournalSpool spool;
    QString spoolError;
    const bool spoolOpen = spool.open(place.spoolPath, &spoolError);
    return spoolRecord(spool, spoolOpen, place, record, spoolOpen ? why : why + QStringLiteral("; ") + spoolError, 0);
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
        int setAside = 0;
        // Failing to send does not fail the read: the reason goes to the log, not to `error`, and
        // the records still waiting are missing from the result.
        if (!(spool.open(place.spoolPath, &spoolError)
              && sendSpooled(database, spool, place.target.url(), &setAside, &spoolError)))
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
    // Each record takes the whole way through appendToJournal, so their outcomes can differ. In
    // the branch below one transaction decides for all of them, and they share one outcome and one
    // reason.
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
        JournalAppend outcome;
        outcome.outcome = stored ? JournalAppend::Outcome::Stored : JournalAppend::Outcome::Failed;
        if (!stored)
            outcome.detail = error;
        outcomes.append(outcome);
    }
    return outcomes;
}
