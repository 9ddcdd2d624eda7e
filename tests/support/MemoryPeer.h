#pragma once

#include "LineEnd.h"
#include "PeerScript.h"

#include <functional>
#include <mutex>

// A scripted peer (PeerScript) at the far end of an in-memory line
// (MemoryLinePort): it answers within the tool's write.
class MemoryPeer : public PeerScript, public sim::LineEnd {
public:
    // Puts bytes on the line at once, unasked; false once unplugged.
    bool send(const QByteArray &bytes);
    // The line fails as with an unplugged adapter.
    void unplug();

    QByteArray exchange(const QByteArray &written) override;
    std::optional<TimePoint> nextEvent() const override { return std::nullopt; }
    std::optional<TimePoint> outputHeldUntil() const override { return std::nullopt; }
    bool unplugged() const override;
    void setWakeUp(std::function<void()> wakeUp) override;

private:
    mutable std::mutex m_lock;  // guards the fields below
    QByteArray m_unasked;
    bool m_unplugged = false;
    std::function<void()> m_wakeUp;
};
