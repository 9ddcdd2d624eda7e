/*
 * Runs a simulated device behind a serial line, in one of two ways. start() opens a
 * pseudo-terminal and a thread that takes in what was written, advances the device and writes out
 * what is due; startInMemory() opens nothing and leaves the caller to take the same steps through
 * exchange(), timed by nextEvent() and the wake-up callback. The other methods may be called
 * meanwhile from another thread, so the device is used only with the mutex held. One object can be
 * started once, in one of the two ways.
 */
#include "ConverterSim.h"

#include "Device.h"
#include "PacedLine.h"
#include "Pty.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace sim {

using namespace std::chrono_literals;

namespace {

// Longest sleep of the answering thread, which bounds how long stopping takes.
constexpr auto PollInterval = 10ms;
// The shortest sleep while bytes are on a paced line.
constexpr auto PacedLineGrain = 250us;

// Callers get bytes of their own: implicitly shared data would be reference
// counted across the answering thread and the caller's.
QByteArray ownCopy(const QByteArray &bytes)
{
    // Building from pointer and size copies the bytes; returning the argument itself would only
    // share its buffer.
    return QByteArray(bytes.constData(), bytes.size());
}

} // namespace

struct ConverterSim::Private {
    explicit Private(SimOptions initial)
        : options(std::move(initial))
        , device(this->options)
    {
    }

    void run();
    void stop();

    // Declared before device, because members are initialised in this order and device is built
    // from it; the constructor's argument has been moved from by then.
    const SimOptions options;
    // Not recursive: code that holds it must not call a public method that locks it again.
    mutable std::mutex mutex;
    Device device;
    Pty pty;
    std::thread thread;
    std::atomic<bool> running{false};
    // Atomic, so that unplugged() can read it without the mutex. Once true it stays true.
    std::atomic<bool> unplugged{false};
    bool started = false;
    bool inMemory = false;
    std::optional<TimePoint> portReleaseAt; // guarded by mutex
    std::function<void()> wakeUp;           // guarded by mutex; in memory only

    // With the mutex held: an in-memory line takes a look soon.
    void wakeLine() const
    {
        // The callback runs with the mutex held, on the thread that called restart() or unplug().
        // It must only schedule a look at the line: calling exchange() or nextEvent() from inside
        // it would deadlock.
        if (wakeUp)
            wakeUp();
    }
};

void ConverterSim::Private::run()
{
    const int master = pty.master();
    // With a baud rate, what the tool wrote reaches the converter, and its
    // answers reach the tool, a byte time after another.
    std::optional<PacedLine> toConverter;
    std::optional<PacedLine> toTool;
    if (options.baud > 0) {
        toConverter.emplace(options.baud);
        toTool.emplace(options.baud);
    }
    while (running.load()) {
        std::optional<TimePoint> next;
        {
            // Held only for this look and again for the device's turn below, not during the sleep,
            // so callers do not wait out a poll.
            const std::lock_guard<std::mutex> lock(mutex);
            next = device.nextEvent();
        }
        // Bytes on a paced line are handed over a few at a time, as an adapter does.
        for (const std::optional<PacedLine> &line : {std::cref(toConverter), std::cref(toTool)})
            if (line && line->nextArrival()) {
                // An arrival that is overdue or 50 us away is put off to 250 us from now, so bytes
                // gather instead of waking the thread one by one.
                const TimePoint arrival = std::max(*line->nextArrival(), Clock::now() + PacedLineGrain);
                if (!next || arrival < *next)
                    next = arrival;
            }
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(PollInterval);
        // An event 3 ms away gives a wait of 3000 us, an overdue one 0, and one 50 ms away the
        // full 10000 us. Rounding up keeps the thread from waking just before the event and
        // finding nothing due.
        if (next)
            wait = std::clamp(std::chrono::ceil<std::chrono::microseconds>(*next - Clock::now()), 0us, wait);
        pollfd fd{master, POLLIN, 0};
        // ppoll() takes nanoseconds, where poll() would round the short waits to whole
        // milliseconds. The wait is at most 10 ms, so the seconds can stay 0.
        const timespec timeout{0, static_cast<long>(wait.count()) * 1000};
        const int ready = ::ppoll(&fd, 1, &timeout, nullptr);
        QByteArray input;
        if (ready > 0 && (fd.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count > 0)
                input = QByteArray(buffer, static_cast<int>(count));
        }
        if (toConverter) {
            const TimePoint now = Clock::now();
            // Pushed even when empty: bytes from earlier turns may arrive now, and they replace
            // the input just read.
            toConverter->push(input, now);
            input = toConverter->takeArrived(now);
        }
        QByteArray output;
        bool vanished = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const TimePoint now = Clock::now();
            if (portReleaseAt && now >= *portReleaseAt) {
                portReleaseAt.reset();
                pty.resumeOutput();
            }
            if (!input.isEmpty())
                device.receive(input, now);
            // Receive, tick, then take: an answer that falls due at once leaves in the same turn.
            device.tick(now);
            output = device.takeDue(now);
            vanished = device.vanished();
        }
        if (vanished) {
            // Set before the line closes, so a reader that notices the closed line already finds
            // unplugged() true. Output taken in this turn is dropped.
            unplugged = true;
            pty.close();
            return;
        }
        if (toTool) {
            const TimePoint now = Clock::now();
            toTool->push(output, now);
            output = toTool->takeArrived(now);
        }
        if (!output.isEmpty())
            pty.write(output);
    }
}

// Must be called without the mutex, since run() may need it to finish the turn being joined. Does
// nothing more when no thread was started or it has been joined already.
void ConverterSim::Private::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

ConverterSim::ConverterSim(SimOptions options)
    : d(std::make_unique<Private>(std::move(options)))
{
}

ConverterSim::~ConverterSim()
{
    d->stop();
    d->pty.close();
}

bool ConverterSim::startInMemory(QString *error)
{
    if (d->started) {
        if (error)
            *error = QStringLiteral("the simulator has been started already");
        return false;
    }
    d->started = true;
    d->inMemory = true;
    return true;
}

// As one turn of the answering thread.
QByteArray ConverterSim::exchange(const QByteArray &written)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->inMemory || d->unplugged.load())
        return {};
    const TimePoint now = Clock::now();
    // Only the time is cleared here. Output is returned even during a hold, so the caller has to
    // keep it back until outputHeldUntil(). The baud rate is not applied on this path either.
    if (d->portReleaseAt && now >= *d->portReleaseAt)
        d->portReleaseAt.reset();
    if (!written.isEmpty())
        d->device.receive(ownCopy(written), now);
    d->device.tick(now);
    QByteArray output = d->device.takeDue(now);
    if (!d->device.vanished())
        return output;
    d->unplugged = true;
    return {};
}

std::optional<LineEnd::TimePoint> ConverterSim::nextEvent() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.nextEvent();
}

std::optional<LineEnd::TimePoint> ConverterSim::outputHeldUntil() const
{
    // The time may already have passed: it stays until the next exchange() or turn of the thread
    // clears it.
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->portReleaseAt;
}

void ConverterSim::setWakeUp(std::function<void()> wakeUp)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->wakeUp = std::move(wakeUp);
}

bool ConverterSim::start(QString *error)
{
    if (d->started) {
        if (error)
            *error = QStringLiteral("the simulator has been started already");
        return false;
    }
    if (!d->pty.open(d->options.linkPath, error))
        return false;
    // Set only once the line is open, so start() can be tried again after a failure.
    d->started = true;
    // Must be true before the thread exists, or run() could leave its loop at once.
    d->running = true;
    d->thread = std::thread([this] { d->run(); });
    return true;
}

QString ConverterSim::slavePath() const
{
    return d->pty.slavePath();
}

void ConverterSim::setFault(Fault fault)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.setFault(fault);
}

Fault ConverterSim::fault() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.fault();
}

void ConverterSim::setAnswerDelay(int ms)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.setAnswerDelay(std::chrono::milliseconds(ms));
}

void ConverterSim::loseFrames(quint8 id, const QByteArray &payloadStart, int count)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.loseFrames(id, ownCopy(payloadStart), count);
}

void ConverterSim::holdPort(int ms)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->inMemory)
        d->pty.stopOutput();
    // A second call replaces the earlier time, even with a sooner one. The thread does not shorten
    // its sleep for this, so holdPort(50) may release the pseudo-terminal up to about 10 ms late.
    d->portReleaseAt = Clock::now() + std::chrono::milliseconds(ms);
}

void ConverterSim::setMode(const QString &mode, bool nbiot)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.setMode(mode, nbiot);
}

void ConverterSim::restart()
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.restart(Clock::now());
    // A restart can change when the next event falls, and an in-memory line may be waiting for the
    // old time. The thread needs no call, as it asks again at least every 10 ms.
    d->wakeLine();
}

void ConverterSim::setBootloaderFault(BootloaderFault fault)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.setBootloaderFault(fault);
}

void ConverterSim::setBreakdown(Breakdown breakdown)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.setBreakdown(breakdown);
}

void ConverterSim::unplug()
{
    // The thread uses the pseudo-terminal without the mutex, so it has to be joined before the
    // line is closed, and before the mutex is taken here.
    d->stop();
    d->pty.close();
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->unplugged = true;
    d->wakeLine();
}

bool ConverterSim::unplugged() const
{
    return d->unplugged.load();
}

QList<QByteArray> ConverterSim::receivedFrames() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    // A new list with copied elements, so that neither the list nor its frames share data with the
    // device after the lock is released.
    QList<QByteArray> frames;
    for (const QByteArray &frame : d->device.receivedFrames())
        frames.append(ownCopy(frame));
    return frames;
}

void ConverterSim::clearReceivedFrames()
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device.clearReceivedFrames();
}

bool ConverterSim::inConsole() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.inConsole();
}

bool ConverterSim::inBootloader() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.inBootloader();
}

QByteArray ConverterSim::firmware() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return ownCopy(d->device.firmware());
}

QList<QByteArray> ConverterSim::bootloaderCommands() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    QList<QByteArray> commands;
    for (const QByteArray &command : d->device.bootloaderCommands())
        commands.append(ownCopy(command));
    return commands;
}

QJsonObject ConverterSim::state() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.state();
}

bool ConverterSim::loadState(const QJsonObject &state, QString *error)
{
    // Held for the whole load, so that no turn of the thread runs on a half-loaded device.
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->device.loadState(state, error);
}

} // namespace sim
