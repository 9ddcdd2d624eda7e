/*
 * Runs the journal's blocking calls on a worker thread by queueing them on an object that lives
 * there, so they run one at a time. Each call ends by emitting a signal with its result.
 */
#include "JournalService.h"

#include <QMetaObject>

JournalService::JournalService()
{
    // Queued signals can carry only argument types known to Qt's meta-type system.
    qRegisterMetaType<JournalAppend>();
    qRegisterMetaType<QList<JournalRecord>>();
    m_worker.moveToThread(&m_thread);
    m_thread.start();
}

JournalService::~JournalService()
{
    m_thread.quit();
    m_thread.wait();
    const std::lock_guard<std::mutex> ended(m_running);
}

void JournalService::append(const JournalPlace &place, const JournalRecord &record)
{
    // Captures copies, because the call runs after append has returned.
    QMetaObject::invokeMethod(&m_worker, [this, place, record] {
        const std::lock_guard<std::mutex> running(m_running);
        emit appended(appendToJournal(place, record));
    }, Qt::QueuedConnection);
}

void JournalService::readHistory(const JournalPlace &place, const JournalFilter &filter)
{
    QMetaObject::invokeMethod(&m_worker, [this, place, filter] {
        const std::lock_guard<std::mutex> running(m_running);
        QString error;
        const std::optional<QList<JournalRecord>> records = readJournal(place, filter, &error);
        // A non-empty error marks failure; an empty list without one means no match.
        emit historyRead(records.value_or(QList<JournalRecord>()), records ? QString() : error);
    }, Qt::QueuedConnection);
}
