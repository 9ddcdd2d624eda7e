/*
 * Gives its callers a blocking line over a port that lives on an I/O thread of its own. The port
 * is made, used and destroyed there through runOnIoThread(); its events put bytes into m_arrived
 * or a loss into m_failure, both under m_lock, and wake waitForArrival(). Readers take from that
 * buffer, not from the port. A loss stays until close(), which also runs at the start of each
 * opening.
 */
#include "SerialLine.h"

#include "LineLimits.h"
#include "PortClaims.h"
#include "SerialLineAddress.h"
#include "SerialLineLocal.h"
#include "SerialLineNetwork.h"
#include "base/RunLog.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>

namespace {
// Shared by all lines of the process, so that two openings get different ids even on different
// lines.
std::atomic<quint64> lastOpenId{0};
}

std::unique_ptr<SerialLinePort> makeSerialLinePort(const QString &name, SerialLinePort::Events events,
                                                   QObject *parent, UiText *refusal)
{
    if (!isNetworkPortName(name))
        return std::make_unique<SerialLineLocal>(name, std::move(events), parent);
    // A network name that does not parse gives no port: the caller gets null and must check for
    // it.
    const std::optional<NetworkPortAddress> address = parseNetworkPortName(name, refusal);
    if (!address)
        return nullptr;
    return std::make_unique<SerialLineNetwork>(*address, std::move(events));
}

SerialLine::SerialLine()
    : m_ioThread(std::make_unique<QThread>())
{
    m_ioThread->setObjectName(QStringLiteral("serial-io"));
    // Has no parent, since Qt does not move an object with a parent to another thread. Jobs are
    // queued to this object, and its thread is where they run.
    m_ioContext = new QObject;
    m_ioContext->moveToThread(m_ioThread.get());
    m_ioThread->start();
}

SerialLine::~SerialLine()
{
    runOnIoThread([this] {
        // The port goes before the context it was given as parent, and both go while the thread's
        // event loop still runs to take the job.
        m_port.reset();
        delete m_ioContext;
        m_ioContext = nullptr;
    });
    m_ioThread->quit();
    m_ioThread->wait();
    if (!m_claim.isEmpty())
        portclaims::release(m_claim);
}

void SerialLine::runOnIoThread(const std::function<void()> &job)
{
    // Queueing and then waiting here would block the very thread that has to run the job.
    if (QThread::currentThread() == m_ioThread.get()) {
        job();
        return;
    }
    // A standard condition variable rather than a blocking queued call, so
    // that thread checkers see the hand-over.
    bool done = false;
    // The job may use the caller's locals by reference because the caller stays until done is set.
    // Setting it under m_jobLock means a notification that comes before the wait is not missed.
    QMetaObject::invokeMethod(m_ioContext, [&] {
        job();
        const std::lock_guard<std::mutex> locker(m_jobLock);
        done = true;
        m_jobDone.notify_all();
    });
    std::unique_lock<std::mutex> locker(m_jobLock);
    m_jobDone.wait(locker, [&] { return done; });
}

bool SerialLine::open(const QString &portName, UiText *failure)
{
    return openClaiming(portName, portclaims::deviceKey(portName),
                        [&portName](SerialLinePort::Events events, QObject *parent, UiText *refusal) {
                            return makeSerialLinePort(portName, std::move(events), parent, refusal);
                        },
                        failure);
}

bool SerialLine::open(const QString &portName, const PortMaker &makePort, UiText *failure)
{
    // Without a claim the port is not entered among the claimed devices, so a second line on the
    // same name is not refused.
    return openClaiming(portName, QString(), makePort, failure);
}

bool SerialLine::openClaiming(const QString &portName, const QString &claim, const PortMaker &makePort,
                              UiText *failure)
{
    // Also gives back this line's own claim, so that opening the same device again is not refused
    // on its account.
    close();
    print("Serial line: opening ", portName);
    QString holder;
    bool ok = claim.isEmpty() || portclaims::claim(claim, portName, &holder);
    if (!ok) {
        *failure = holder == portName
                       ? UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 is open already in this program.")).arg(portName)
                       : UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 is open already in this program, as %2."))
                             .arg(portName)
                             .arg(holder);
    } else {
        runOnIoThread([&] {
            SerialLinePort::Events events;
            events.arrived = [this](const QByteArray &bytes) { collectArrivedBytes(bytes); };
            events.lost = [this](const QString &text, const UiText &told) { noteFailure(text, told); };
            m_port = makePort(std::move(events), m_ioContext, failure);
            ok = m_port && m_port->open(failure);
            if (!ok)
                m_port.reset();
        });
        // m_claim is not set yet, so close() would not release this claim and the device would
        // stay refused.
        if (!ok && !claim.isEmpty())
            portclaims::release(claim);
    }
    if (!ok) {
        print("Serial line: could not open ", portName, ": ", failure->source());
        return false;
    }
    m_claim = claim;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        // Bytes that arrived while the port was opening are dropped here.
        m_arrived.clear();
        m_dropped = 0;
        // A loss the port reported since it opened stays (close() above
        // forgot the last line's): a server that says its port is in use
        // and hangs up may do so before this line is done opening.
        m_portName = portName;
        m_openId.store(++lastOpenId);
    }
    // Set last: whoever sees the line open finds its name and new id in place.
    m_open.store(true);
    return true;
}

bool SerialLine::open(const QString &portName, QString *error)
{
    UiText failure;
    const bool ok = open(portName, &failure);
    if (!ok)
        *error = failure.source();
    return ok;
}

bool SerialLine::open(const QString &portName, const PortMaker &makePort, QString *error)
{
    UiText failure;
    const bool ok = open(portName, makePort, &failure);
    if (!ok)
        *error = failure.source();
    return ok;
}

void SerialLine::close()
{
    m_open.store(false);
    // The port goes before the buffer and the failure are cleared, so that nothing it reports
    // while closing is left for the next opening.
    runOnIoThread([this] { m_port.reset(); });
    if (!m_claim.isEmpty()) {
        portclaims::release(m_claim);
        m_claim.clear();
    }
    const std::lock_guard<std::mutex> locker(m_lock);
    m_arrived.clear();
    m_dropped = 0;
    m_failure.clear();
    m_told = UiText();
    m_arrival.notify_all();
}

void SerialLine::waitForArrival(int timeoutMs) const
{
    std::unique_lock<std::mutex> locker(m_lock);
    // Returns nothing about why it ended: a caller has to look for bytes, a loss or a closed line
    // itself.
    m_arrival.wait_for(locker, std::chrono::milliseconds(timeoutMs),
                       [this] { return m_woken || !m_arrived.isEmpty() || !m_failure.isEmpty() || !m_open.load(); });
    // A wake() from before the wait still ends it at once, and is used up here whatever ended the
    // wait.
    m_woken = false;
}

void SerialLine::wake()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_woken = true;
    m_arrival.notify_all();
}

bool SerialLine::isOpen() const { return m_open.load(); }

bool SerialLine::isLost() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // A lost line still counts as open until close() is called; a closed one is not lost.
    return m_open.load() && !m_failure.isEmpty();
}

UiText SerialLine::lossTold() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_open.load() && !m_failure.isEmpty() ? m_told : UiText();
}

quint64 SerialLine::openId() const { return m_openId.load(); }

QString SerialLine::portName() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_portName;
}

bool SerialLine::failed(QString *error) const
{
    if (!m_open.load()) {
        *error = QStringLiteral("the serial line is not open");
        return true;
    }
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_failure.isEmpty())
        return false;
    *error = m_failure;
    return true;
}

void SerialLine::noteFailure(const QString &text, const UiText &told)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The first report wins, so the text names what ended the line rather than what followed from
    // it.
    if (!m_failure.isEmpty())
        return;
    // An empty m_failure means a working line, so a loss without text needs one.
    m_failure = text.isEmpty() ? QStringLiteral("serial port error") : text;
    m_told = told;
    m_arrival.notify_all();
}

// The oldest bytes are kept: they are the start of the answer being read.
void SerialLine::collectArrivedBytes(const QByteArray &bytes)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The buffer holds 4096 + 65536 = 69632 bytes. With 69600 unread and 100 arriving, 32 are kept
    // and 68 counted as dropped.
    const int room = qMax(0, linelimits::BUFFER_BYTES - m_arrived.size());
    m_arrived.append(bytes.constData(), qMin(room, bytes.size()));
    m_dropped += qMax(0, bytes.size() - room);
    m_arrival.notify_all();
}

// On the reader's thread, so that the line lands in its converter's run log.
void SerialLine::reportDropped()
{
    qint64 dropped = 0;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        // Taking the count and zeroing it in one step reports each dropped byte once; printing
        // waits until the lock is free.
        std::swap(dropped, m_dropped);
    }
    if (dropped > 0)
        print(QStringLiteral("Serial line: %1 bytes dropped, more than the %2 bytes it keeps arrived unread")
                  .arg(dropped)
                  .arg(linelimits::BUFFER_BYTES));
}

bool SerialLine::write(const QByteArray &bytes, QString *error)
{
    if (failed(error))
        return false;
    QString problem;
    runOnIoThread([&] {
        if (m_port && !m_port->write(bytes, &problem) && problem.isEmpty())
            problem = QStringLiteral("serial port error");
    });
    // Asked again because the line may have been lost or closed during the write. That outranks
    // the write's own problem, which leaves the line usable.
    if (failed(error))
        return false;
    if (problem.isEmpty())
        return true;
    print("Serial line: write failed (", problem, "), the line stays open");
    *error = problem;
    return false;
}

qint64 SerialLine::bytesWaiting(QString *error) const
{
    // -1 tells a failed line from one with nothing waiting, which gives 0.
    if (failed(error))
        return -1;
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_arrived.size();
}

bool SerialLine::read(qint64 maxBytes, QByteArray *bytes, QString *error)
{
    // A loss fails the read even when bytes are still in the buffer.
    if (failed(error))
        return false;
    reportDropped();
    const std::lock_guard<std::mutex> locker(m_lock);
    *bytes = m_arrived.left(static_cast<int>(qMin<qint64>(maxBytes, m_arrived.size())));
    // With 10 bytes waiting and maxBytes 4, the first 4 go out and 6 stay. An empty buffer gives
    // no bytes and still succeeds.
    m_arrived.remove(0, bytes->size());
    return true;
}

bool SerialLine::discardBuffers(QString *error)
{
    if (failed(error))
        return false;
    reportDropped();
    // On the I/O thread, before the port's own discard: what the port hands
    // on during its discard (after a server's purge) is new.
    runOnIoThread([this] {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_arrived.clear();
        }
        // m_lock is free again by now: bytes handed on during the discard need it in
        // collectArrivedBytes(). The port may be gone if another thread closed the line meanwhile.
        if (m_port)
            m_port->discard();
    });
    return true;
}
