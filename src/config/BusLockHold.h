#pragma once

#include <QMutex>

#include <functional>

// A worker's hold on the bus lock for its whole run. Taking it waits for the
// lock however long another holder keeps it; letting go first runs the
// worker's ending (interface back, progress 100), on every path out of run().
class BusLockHold {
public:
    BusLockHold(QMutex *busLock, std::function<void()> ending);
    ~BusLockHold();

    BusLockHold(const BusLockHold &) = delete;
    BusLockHold &operator=(const BusLockHold &) = delete;

private:
    QMutex *m_busLock;
    std::function<void()> m_ending;
};
