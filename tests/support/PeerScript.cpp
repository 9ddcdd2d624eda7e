/*
 * Cuts the byte stream into frames and picks an answer for each, keeping an unfinished frame in
 * m_pending for the next call. One lock covers the script and the record, so a test may use both
 * while the peer is answering.
 */
#include "PeerScript.h"

namespace {
constexpr int FRAME_SIZE = 51;
}

void PeerScript::queueAnswer(const QByteArray &answer)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_answers.append(answer);
}

void PeerScript::setDefaultAnswer(const QByteArray &answer)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_defaultAnswer = answer;
    m_hasDefault = true;
}

QList<QByteArray> PeerScript::frames() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_frames;
}

QByteArray PeerScript::received() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_received;
}

QByteArray PeerScript::answer(const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_received.append(bytes);
    m_pending.append(bytes);
    QByteArray answers;
    for (;;) {
        const int start = m_pending.indexOf("CONFIG");
        if (start < 0) {
            // The tail may be the start of a split marker: of "xxCONF" the last five bytes "xCONF"
            // stay, and a following "IG" completes it.
            m_pending = m_pending.right(5);
            return answers;
        }
        // With 53 bytes pending and start at 3, only 50 belong to the frame: the 3 stray bytes go
        // and the rest waits.
        if (m_pending.size() - start < FRAME_SIZE) {
            m_pending.remove(0, start);
            return answers;
        }
        m_frames.append(m_pending.mid(start, FRAME_SIZE));
        m_pending.remove(0, start + FRAME_SIZE);
        if (!m_answers.isEmpty())
            answers += m_answers.takeFirst();
        else if (m_hasDefault)
            answers += m_defaultAnswer;
    }
}
