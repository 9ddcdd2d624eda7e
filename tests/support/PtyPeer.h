#pragma once

#include "PeerScript.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A scripted peer (PeerScript) at the far end of a pseudo-terminal.
class PtyPeer : public PeerScript {
public:
    PtyPeer();
    ~PtyPeer();

    bool start(QString *error);
    QString slavePath() const { return m_slavePath; }

    // Puts bytes on the line at once, unasked.
    bool send(const QByteArray &bytes);
    void closeMaster();

private:
    void run();
    void handleBytes(const QByteArray &bytes);

    int m_master = -1;
    int m_slaveKeepAlive = -1;
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;  // guards m_master
};
