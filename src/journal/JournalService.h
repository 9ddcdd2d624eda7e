#pragma once

#include "Journal.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <mutex>

// The journal off the GUI thread: records are stored, and history read, one
// after another on a thread of its own, so a server that does not answer
// never holds the window up. Results come back as queued signals.
class JournalService : public QObject {
    Q_OBJECT
public:
    JournalService();
    // Waits for the records still being stored: at most the server's
    // connect timeout and the statement limit each, since an absent or slow
    // server sends them to the spool.
    ~JournalService() override;

    void append(const JournalPlace &place, const JournalRecord &record);
    void readHistory(const JournalPlace &place, const JournalFilter &filter);

signals:
    void appended(const JournalAppend &result);
    void historyRead(const QList<JournalRecord> &records, const QString &error);

private:
    // Held while a call runs on the thread; taken after its end, so that
    // thread checkers see the calls end before the service goes.
    std::mutex m_running;
    QThread m_thread;
    QObject m_worker;  // lives on m_thread; the calls queue on it
};
