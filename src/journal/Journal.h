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
    // For the user: nothing when stored, else what became of the record.
    UiText message() const;
};
Q_DECLARE_METATYPE(JournalAppend)

// Stores the record. With a server, the records waiting in the spool go
// first, oldest first; when the server does not take them all, this one
// waits in the spool behind them. A record is never stored twice: a server
// skips an id it holds. Blocks for at most the server's connect timeout.
JournalAppend appendToJournal(const JournalPlace &place, const JournalRecord &record);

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
