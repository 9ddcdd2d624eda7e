#pragma once

#include "base/WorkerThread.h"
#include "journal/JournalRecord.h"

#include <QObject>

#include <functional>
#include <memory>

class ConverterSession;

// Follows one worker to its end for the journal. The record is filled on the
// worker's own thread, from its signals in the order it sends them, and
// handed over as a copy on `context`'s thread once the run has returned:
// "stopped" when the worker was asked to stop, "failed" when a reason was
// noted, "ok" otherwise, with the firmware build the session knows then.
// Set up before the worker starts.
class WorkerJournal {
public:
    WorkerJournal(WorkerThread *worker, const JournalRecord &record, const ConverterSession &session);

    // The signal's arguments, turned into a reason by `reasonOf` (an empty one: no failure).
    template <typename Sender, typename... Args, typename ReasonOf>
    void failOn(void (Sender::*signal)(Args...), ReasonOf reasonOf)
    {
        QObject::connect(static_cast<Sender *>(m_worker), signal, m_worker, [record = m_record, reasonOf](Args... args) {
            const QString reason = reasonOf(args...);
            if (!reason.isEmpty())
                record->reason = reason;
        }, Qt::DirectConnection);
    }

    // Also on the worker's thread: takes what the signal tells into the record.
    template <typename Sender, typename... Args, typename Note>
    void noteOn(void (Sender::*signal)(Args...), Note note)
    {
        QObject::connect(static_cast<Sender *>(m_worker), signal, m_worker,
                         [record = m_record, note](Args... args) { note(*record, args...); }, Qt::DirectConnection);
    }

    // `complete` runs on the worker's thread at the end, before the result is decided.
    void handOver(QObject *context, std::function<void(const JournalRecord &)> ready,
                  std::function<void(JournalRecord &)> complete = {});

private:
    WorkerThread *m_worker;
    const ConverterSession *m_session;
    std::shared_ptr<JournalRecord> m_record;
};
