/*
 * Closes a worker's journal record when its work ends and sends a copy to the thread of the
 * receiving object.
 */
#include "WorkerJournal.h"

#include "link/ConverterSession.h"

WorkerJournal::WorkerJournal(WorkerThread *worker, const JournalRecord &record, const ConverterSession &session)
    : m_worker(worker)
    , m_session(&session)
    , m_record(std::make_shared<JournalRecord>(record))
{
}

void WorkerJournal::handOver(QObject *context, std::function<void(const JournalRecord &)> ready,
                             std::function<void(JournalRecord &)> complete)
{
    WorkerThread *worker = m_worker;
    const ConverterSession *session = m_session;
    // Captures the shared record and copies of the pointers, not this object, which may be gone by
    // then. The session must still exist.
    QObject::connect(worker, &WorkerThread::workEnded, worker, [worker, session, record = m_record, context, ready, complete] {
        if (complete)
            complete(*record);
        // A requested stop outranks a noted reason.
        record->result = worker->isStopRequested() ? journalresult::STOPPED
                         : record->reason.isEmpty() ? journalresult::OK
                                                    : journalresult::FAILED;
        record->firmwareBuild = session->fwBuild();
        QMetaObject::invokeMethod(context, [ready, done = *record] { ready(done); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}
