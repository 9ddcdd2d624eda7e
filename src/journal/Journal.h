#pragma once

#include "JournalDatabase.h"
#include "JournalRecord.h"
#include "JournalTarget.h"
#include "base/UiText.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

// The journal as both front ends use it: where it is, and the local spool
// that holds what a server did not take.
struct JournalPlace {
    JournalTarget target;
    QString spoolPath = DEFAULT_JOURNAL_SPOOL;
};

struct JournalAppend {
    enum class Outcome { Stored, Waiting, Failed };
    Outcome outcome = Outcome::Failed;
    QString detail;  // why the record was not stored, in English
    int setAside = 0;  // waiting records that could never be sent, moved out of the spool
    QString spoolPath;
    // For the user: what became of the record unless it was stored, and
    // the records set aside. Empty when there is nothing to say.
    UiText message() const;
};
Q_DECLARE_METATYPE(JournalAppend)

// Stores the record. With a server, the records waiting in the spool go
// first, oldest first; when the server does not take them all, this one
// waits in the spool behind them. A record is never stored twice: a server
// skips an id it holds. Blocks for at most the server's connect timeout
// and JOURNAL_STATEMENT_LIMIT_MS per statement.
JournalAppend appendToJournal(const JournalPlace &place, const JournalRecord &record);

// Puts the record into the spool at once, for when waiting for the server
// is not wanted (the user is stopping the tool). Harmless when the server
// takes it meanwhile: it stores an id once.
JournalAppend spoolForServer(const JournalPlace &place, const JournalRecord &record, const QString &why);

// Several records at once, as a run on many converters leaves them: into a
// SQLite file in one transaction; to a server one after the other, as
// appendToJournal does. The outcomes in the records' order.
QList<JournalAppend> appendAllToJournal(const JournalPlace &place, const QList<JournalRecord> &records);

// The records matching the filter, newest first, after sending what waits
// in the spool (when the server takes it).
std::optional<QList<JournalRecord>> readJournal(const JournalPlace &place, const JournalFilter &filter, QString *error);
// The same, each record handed to `visit` as it is read and not kept.
bool visitJournal(const JournalPlace &place, const JournalFilter &filter,
                  const std::function<void(const JournalRecord &)> &visit, QString *error);
