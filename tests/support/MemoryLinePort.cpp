#include "MemoryLinePort.h"

#include "base/ProtocolTiming.h"

#include <QThread>

#include <algorithm>

namespace {

const QString UnpluggedText = QStringLiteral("the device has been unplugged");

// Until the far end's moment, at least 0 ms.
int msUntil(sim::LineEnd::TimePoint moment)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<qint64>(left.count(), 0));
}

} // namespace

MemoryLinePort::MemoryLinePort(std::shared_ptr<sim::LineEnd> end, Events events)
    : m_end(std::move(end))
    , m_events(std::move(events))
{
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_next, &QTimer::timeout, [this] { serve({}); });
}

MemoryLinePort::~MemoryLinePort()
{
    // Once this returns no knob posts a look any more; one posted already
    // goes with the timer.
    m_end->setWakeUp({});
}

SerialLine::PortMaker MemoryLinePort::maker(std::shared_ptr<sim::LineEnd> end)
{
    return [end](Events events, QObject *, UiText *) {
        return std::make_unique<MemoryLinePort>(end, std::move(events));
    };
}

bool MemoryLinePort::open(UiText *failure)
{
    if (m_end->unplugged()) {
        *failure = UiText::plain(UnpluggedText);
        return false;
    }
    m_end->setWakeUp([this] { QMetaObject::invokeMethod(&m_next, [this] { serve({}); }, Qt::QueuedConnection); });
    serve({});
    return true;
}

bool MemoryLinePort::write(const QByteArray &bytes, QString *problem)
{
    if (gone(problem))
        return false;
    // As a local port whose output another program has stopped: the write
    // waits for the hold to end, at most the write timeout.
    if (const std::optional<sim::LineEnd::TimePoint> held = m_end->outputHeldUntil()) {
        const int wait = msUntil(*held);
        QThread::msleep(static_cast<unsigned long>(std::min(wait, timing::scaled(timing::SERIAL_WRITE_TIMEOUT_MS))));
        if (wait > timing::scaled(timing::SERIAL_WRITE_TIMEOUT_MS)) {
            *problem = QStringLiteral("the write timed out");
            return false;
        }
    }
    serve(bytes);
    return true;
}

// Hands written to the far end and on what it sends by now.
void MemoryLinePort::serve(const QByteArray &written)
{
    if (m_lost)
        return;
    const QByteArray sent = m_end->exchange(written);
    if (!sent.isEmpty())
        m_events.arrived(sent);
    if (m_end->unplugged()) {
        m_lost = true;
        m_next.stop();
        m_events.lost(UnpluggedText, UiText());
        return;
    }
    // At least a millisecond: a far end whose event stays due (input held
    // while it restarts) must not keep the I/O thread spinning.
    if (const std::optional<sim::LineEnd::TimePoint> next = m_end->nextEvent())
        m_next.start(std::max(msUntil(*next), 1));
    else
        m_next.stop();
}

bool MemoryLinePort::gone(QString *problem) const
{
    if (!m_lost)
        return false;
    *problem = UnpluggedText;
    return true;
}
