#pragma once

#include <atomic>

// The stop request of the operation running on the current thread. A worker
// installs its flag for the length of its run; the exchanges, retry loops and
// lock waits below it ask stopRequested() between steps and give up when set,
// so a long operation ends within about one exchange. A thread with no flag
// installed is never asked to stop.
namespace stoprequest {

bool stopRequested();

// Installs flag as the current thread's stop request until destroyed.
class Scope {
public:
    explicit Scope(const std::atomic<bool> &flag);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const std::atomic<bool> *m_previous;
};

} // namespace stoprequest
