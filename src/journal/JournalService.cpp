#include "JournalService.h"

#include <QMetaObject>

JournalService::JournalService()
{
    qRegisterMetaType<JournalAppend>();
    qRegisterMetaType<QList<JournalRecord>>();
    m_worker.moveToThread(&m_thread);
    m_thread.start();
}

JournalService::~JournalService()
{
    m_thread.quit();
    m_thread.wait();
}

void JournalService::append(const JournalPlace &place, const JournalRecord &record)
{
    QMetaObject::invokeMethod(&m_worker, [this, place, record] { emit appended(appendToJournal(place, record)); },
                              Qt::QueuedConnection);
}

void JournalService::readHistory(const JournalPlace &place, const JournalFilter &filter)
{
    QMetaObject::invokeMethod(&m_worker, [this, place, filter] {
        QString error;
        const std::optional<QList<JournalRecord>> records = readJournal(place, filter, &error);
        emit historyRead(records.value_or(QList<JournalRecord>()), records ? QString() : error);
    }, Qt::QueuedConnection);
}
