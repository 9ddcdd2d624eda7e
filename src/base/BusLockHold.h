#pragma once

#include <QMutex>

#include <functional>

// A worker's hold on the bus lock for its whole run. Taking it waits for the
// lock as long as another holder keeps it, unless the worker is asked to stop
// meanwhile (then held() is false and nothing may be sent). Letting go first
// runs the worker's ending (interface back, progress 100) on every path out
// of the run, held or not.
class BusLockHold {
public:
    BusLockHold(QMutex *busLock, std::function<void()> ending);
    ~BusLockHold();

    BusLockHold(const BusLockHold &) = delete;
    BusLockHold &operator=(const BusLockHold &) = delete;

    bool held() const { return m_held; }

private:
    QMutex *m_busLock;
    std::function<void()> m_ending;
    bool m_held = false;
};
