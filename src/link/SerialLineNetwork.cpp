#include "SerialLineNetwork.h"

#include "base/ProtocolTiming.h"
#include "base/RunLog.h"

#include <QElapsedTimer>

namespace {

// What ser2net sends a client when another holds the port, before it closes.
const QByteArray IN_USE_BANNER = QByteArrayLiteral("port already in use");
constexpr int GREETING_BYTES = 256;

} // namespace

SerialLineNetwork::SerialLineNetwork(const NetworkPortAddress &address, Events events)
    : m_address(address)
    , m_events(std::move(events))
{
    TcpStream::Events streamEvents;
    streamEvents.readyRead = [this] { readArrived(); };
    streamEvents.disconnected = [this] {
        // What came before the close may say why.
        readArrived();
        reportLost(QStringLiteral("the connection to %1 was closed").arg(m_address.hostAndPort()));
    };
    streamEvents.errorOccurred = [this] {
        if (!m_stream->isConnected())
            reportLost(QStringLiteral("the connection to %1 failed: %2")
                           .arg(m_address.hostAndPort(), m_stream->errorString()));
    };
    m_stream = createTcpStream(std::move(streamEvents), &m_streamMissing);
}

SerialLineNetwork::~SerialLineNetwork()
{
    m_connected = false;  // a close of our own is no lost line
    m_stream.reset();
}

bool SerialLineNetwork::open(UiText *failure)
{
    if (!m_stream) {
        *failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Ports on a serial server cannot be opened: %1"))
                       .arg(m_streamMissing);
        return false;
    }
    // Frames are small and each waits for its answer: the stream sends them at once.
    if (!m_stream->connectTo(m_address.host, m_address.port, timing::NETWORK_CONNECT_TIMEOUT_MS)) {
        *failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Could not connect to %1: %2"))
                       .arg(m_address.hostAndPort())
                       .arg(m_stream->errorString());
        m_stream->abort();
        return false;
    }
    if (isRfc2217() && !negotiate(failure)) {
        m_stream->abort();
        return false;
    }
    // Set only after the negotiation: until here a broken connection is a failed open(), told
    // through failure and not through the lost event.
    m_connected = true;
    return true;
}

bool SerialLineNetwork::negotiate(UiText *failure)
{
    m_stream->write(rfc2217::opening());
    // A server may answer a setting more than once (the old speed, then the
    // new one): its last answer counts, so the wait goes on until all agree.
    waitFor([&] { return m_comPortRefused || m_flooded || settingsAgree(); }, timing::RFC2217_NEGOTIATION_TIMEOUT_MS);
    if (serverSaysInUse()) {
        *failure = inUseText();
        return false;
    }
    if (m_flooded) {
        *failure = m_floodText;
        return false;
    }
    if (m_comPortRefused) {
        *failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 does not take RFC 2217 serial port settings; "
                                                              "if it publishes the port raw, use tcp://%1"))
                       .arg(m_address.hostAndPort());
        return false;
    }
    if (!settingsAllAnswered()) {
        *failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 did not complete the RFC 2217 negotiation"))
                       .arg(m_address.hostAndPort());
        return false;
    }
    if (!settingsAgree()) {
        *failure = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1 did not set the line to 115200 8N1 "
                                                              "without flow control"))
                       .arg(m_address.hostAndPort());
        return false;
    }
    print("Serial line: ", m_address.hostAndPort(), " set to 115200 8N1 through RFC 2217");
    return true;
}

bool SerialLineNetwork::settingsAllAnswered() const
{
    for (const rfc2217::ComPortCommand &asked : rfc2217::lineSettings()) {
        if (m_settingValues.count(asked.command) == 0)
            return false;
    }
    return true;
}

bool SerialLineNetwork::settingsAgree() const
{
    for (const rfc2217::ComPortCommand &asked : rfc2217::lineSettings()) {
        const auto answer = m_settingValues.find(asked.command);
        if (answer == m_settingValues.end() || answer->second != asked.value)
            return false;
    }
    return true;
}

void SerialLineNetwork::noteGreeting(const QByteArray &data)
{
    if (m_greeting.size() < GREETING_BYTES)
        m_greeting += data.left(GREETING_BYTES - m_greeting.size());
}

bool SerialLineNetwork::serverSaysInUse() const { return m_greeting.toLower().contains(IN_USE_BANNER); }

UiText SerialLineNetwork::inUseText() const
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1: the serial server says the port is in use"))
        .arg(m_address.hostAndPort());
}

bool SerialLineNetwork::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The deadline covers the whole wait: of 5000 ms with 1200 gone, the next round gets at most
    // 3800. done() is tested first, so a reply that came just before the connection closed still
    // counts.
    while (!done()) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !m_stream->isConnected())
            return false;
        // Emits readyRead, which reads what came.
        m_stream->waitForReadyRead(static_cast<int>(left));
    }
    return true;
}

void SerialLineNetwork::readArrived()
{
    const QByteArray bytes = m_stream->readAll();
    if (m_flooded || bytes.isEmpty())
        return;
    // Counted as they come, Telnet commands too: a subnegotiation that never
    // ends floods the line as well as data does.
    if (m_inflow.note(bytes.size())) {
        m_flooded = true;
        m_floodText = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "%1: the serial server sent %2 bytes "
                                                                 "without a pause"))
                          .arg(m_address.hostAndPort())
                          .arg(QString::number(m_inflow.burstBytes()));
        reportLost(m_floodText.source(), m_floodText);
        // Reading on would only burn the processor until the line is closed.
        m_stream->abort();
        return;
    }
    if (!isRfc2217()) {
        noteGreeting(bytes);
        m_events.arrived(bytes);
        return;
    }
    rfc2217::TelnetReader::Output output;
    m_reader.read(bytes, &output);
    if (!output.answers.isEmpty())
        m_stream->write(output.answers);
    m_comPortRefused = m_comPortRefused || output.comPortRefused;
    int kept = 0;
    for (const rfc2217::TelnetReader::Reply &reply : output.replies) {
        if (m_purgesPending > 0)
            kept = reply.dataBefore;
        handleReply(reply.command);
    }
    if (m_purgesPending > 0)
        kept = output.data.size();
    noteGreeting(output.data);
    const QByteArray data = output.data.mid(kept);
    if (!data.isEmpty())
        m_events.arrived(data);
}

void SerialLineNetwork::handleReply(const rfc2217::ComPortCommand &reply)
{
    if (reply.command == rfc2217::PURGE_DATA + rfc2217::SERVER_REPLY_OFFSET) {
        if (m_purgesPending > 0)
            --m_purgesPending;
        return;
    }
    // Notifications of line and modem state come unasked and say nothing we use.
    const int asked = reply.command - rfc2217::SERVER_REPLY_OFFSET;
    if (asked >= rfc2217::SET_BAUDRATE && asked <= rfc2217::SET_CONTROL)
        m_settingValues[static_cast<quint8>(asked)] = reply.value;
}

bool SerialLineNetwork::write(const QByteArray &bytes, QString *problem)
{
    const QByteArray wire = isRfc2217() ? rfc2217::escapeData(bytes) : bytes;
    // Compared with the size of wire, since escaping can make it longer than bytes. The timeout
    // below applies to each wait, so a slow connection that keeps taking data is not given up.
    bool ok = m_stream->isConnected() && m_stream->write(wire) == wire.size();
    while (ok && m_stream->bytesToWrite() > 0)
        ok = m_stream->waitForBytesWritten(timing::scaled(timing::SERIAL_WRITE_TIMEOUT_MS));
    if (ok)
        return true;
    // Bytes handed to the connection cannot be called back: a connection
    // that takes no more is as good as lost.
    *problem = QStringLiteral("the connection to %1 takes no data: %2")
                   .arg(m_address.hostAndPort(), m_stream->errorString());
    reportLost(*problem);
    return false;
}

void SerialLineNetwork::discard()
{
    if (!isRfc2217()) {
        m_stream->readAll();
        return;
    }
    // Everything up to the server's reply was in its buffers before the purge.
    ++m_purgesPending;
    // With the purge already counted, this drops the data waiting on the socket but still answers
    // Telnet requests found in it, which a plain readAll() would lose.
    readArrived();
    m_stream->write(rfc2217::purgeBothBuffers());
    // Without the reply the count stays up and readArrived() would go on dropping data, so the
    // line is given up.
    if (!waitFor([this] { return m_purgesPending == 0; }, timing::RFC2217_NEGOTIATION_TIMEOUT_MS))
        reportLost(QStringLiteral("%1 did not answer the purge of its buffers").arg(m_address.hostAndPort()));
}

void SerialLineNetwork::reportLost(const QString &text, const UiText &told)
{
    if (!m_connected || m_lost)
        return;
    m_lost = true;
    m_events.lost(text, serverSaysInUse() ? inUseText() : told);
}
