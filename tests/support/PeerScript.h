#pragma once

#include <QByteArray>
#include <QList>

#include <mutex>

// What a scripted peer answers: it collects every byte the tool writes and
// answers each complete 51-byte CONFIG frame with the next queued answer
// (none when the queue is empty). Lets tests put exact bytes on the line,
// whatever carries them. Thread-safe.
class PeerScript {
public:
    void queueAnswer(const QByteArray &answer);
    // Answers every frame with the same bytes once the queue is empty.
    void setDefaultAnswer(const QByteArray &answer);

    QList<QByteArray> frames() const;
    QByteArray received() const;

protected:
    // Takes bytes the tool wrote; returns the answers to the frames they complete.
    QByteArray answer(const QByteArray &bytes);

private:
    mutable std::mutex m_lock;
    QList<QByteArray> m_answers;
    QByteArray m_defaultAnswer;
    bool m_hasDefault = false;
    QByteArray m_received;
    QByteArray m_pending;
    QList<QByteArray> m_frames;
};
