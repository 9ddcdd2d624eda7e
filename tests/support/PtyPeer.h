#pragma once

#include <QByteArray>
#include <QList>
#include <mutex>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A scripted far end of a pseudo-terminal: it collects every byte the tool
// writes and answers each complete 51-byte CONFIG frame with the next queued
// answer (none when the queue is empty). Lets tests put exact bytes on the line.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();

    bool start(QString *error);
    QString slavePath() const { return m_slavePath; }

    void queueAnswer(const QByteArray &answer);
    // Answers every frame with the same bytes once the queue is empty.
    void setDefaultAnswer(const QByteArray &answer);
    // Puts bytes on the line at once, unasked.
    bool send(const QByteArray &bytes);
    void closeMaster();

    QList<QByteArray> frames() const;
    QByteArray received() const;

private:
    void run();
    void handleBytes(const QByteArray &bytes);

    int m_master = -1;
    int m_slaveKeepAlive = -1;
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    QList<QByteArray> m_answers;
    QByteArray m_defaultAnswer;
    bool m_hasDefault = false;
    QByteArray m_received;
    QByteArray m_pending;
    QList<QByteArray> m_frames;
};
