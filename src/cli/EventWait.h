#pragma once

#include <functional>

class WorkerThread;

// Waiting on the main thread while workers run, so that their queued signals
// and Ctrl-C are served meanwhile.
namespace eventwait {

// Starts the worker and returns once it has ended; Ctrl-C asks it to stop.
// False when Ctrl-C came.
bool runWorker(WorkerThread &worker);

// Runs a blocking job on a thread of its own; Ctrl-C calls onInterrupt
// (on the main thread), which must make the job end soon.
// False when Ctrl-C came.
bool runBlocking(const std::function<void()> &job, const std::function<void()> &onInterrupt);

// Serves events until done() holds, Ctrl-C comes or timeoutMs pass.
// True only when done() held.
bool until(const std::function<bool()> &done, int timeoutMs);

} // namespace eventwait
