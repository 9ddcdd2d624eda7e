/*
 * Drives SerialLine over TCP, as a raw port or with RFC 2217, against three kinds of peer. A bare
 * QTcpServer accepts and stays silent, a ScriptedServer sends exact bytes at chosen moments, and a
 * real ser2net publishes the pseudo-terminal of a PtyPeer. The scripted negotiations wait for the
 * end of the client's opening before they answer. Tests that need ser2net are skipped where it is
 * not installed. The folder of the connection module has to be set before the first network line
 * opens, which initTestCase does for the whole class.
 */
#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "Ser2netBridge.h"
#include "TestLog.h"
#include "base/Modules.h"
#include "base/ProtocolTiming.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"
#include "link/LineLimits.h"
#include "link/Rfc2217.h"
#include "link/SerialLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif


Q_DECLARE_METATYPE(Ser2netBridge::Mode)

namespace {

QByteArray settingReplies() { return ScriptedServer::settingReplies(); }
// Scripts read up to these bytes before they answer, so that no reply goes out ahead of the
// request it belongs to.
const QByteArray OPENING_END = ScriptedServer::openingEnd();

// Live heap bytes where a sanitizer counts them, else the resident size.
qint64 memoryInUse()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // The resident size would be misleading here, since it also counts the sanitizer's shadow
    // memory and freed blocks it holds back.
    return qint64(__sanitizer_get_current_allocated_bytes());
#endif
#endif
    QFile status(QStringLiteral("/proc/self/status"));
    // Where the file cannot be read, the baseline and the later samples are both 0, so the growth
    // comes out as 0.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line gives a name, blanks, a number and the unit kB. "VmRSS:   1234 kB" loses its first
    // 6 characters and the blanks, and the first word left, 1234, times 1024 gives 1263616 bytes.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Samples the memory in use and what the line holds unread while it lives.
class MemoryWatch {
public:
    // Keeps a reference to the line and calls it from a second thread until stop, so the line must
    // outlive the watch.
    explicit MemoryWatch(const SerialLine &line)
        : m_baseline(memoryInUse())
        , m_thread([this, &line] {
            while (!m_stop.load()) {
                m_peak = qMax(m_peak.load(), memoryInUse() - m_baseline);
                QString error;
                // A lost line answers -1, which never replaces a count of 0 or more.
                m_waiting = qMax(m_waiting.load(), line.bytesWaiting(&error));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    // A test that fails returns early without reaching its own stop, and destroying a thread that
    // is still joinable would end the program.
    ~MemoryWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        // After the first join the thread is no longer joinable, so a second stop, such as the
        // destructor's, does nothing more.
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 peakGrowth() const { return m_peak.load(); }
    qint64 mostWaiting() const { return m_waiting.load(); }

private:
    const qint64 m_baseline;
    std::atomic<qint64> m_peak{0};
    std::atomic<qint64> m_waiting{0};
    std::atomic<bool> m_stop{false};
    // Must stay the last member: members are initialised in the order they are declared, and the
    // thread uses the baseline and the atomics from its first sample on.
    std::thread m_thread;
};

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

// A port of 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    // Without a port number, listen takes one the system finds free. The probe closes when the
    // function returns, so a connection to that port is refused.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// The serial line on a port of another machine: names, faults of the
// connection, and bytes through a real ser2net in both of its modes.
class TestSerialLineNetwork : public QObject {
    Q_OBJECT

    const TestLog log;

    // The modes of ser2net; no rows without it.
    void addSer2netModes()
    {
        // Skipping in the data function skips the test itself, before it tries to start a server.
        if (Ser2netBridge::program().isEmpty())
            QSKIP("ser2net is not installed");
        addModes();
    }
    // Separate from addSer2netModes for the test of refused connections, which needs both schemes
    // but no server.
    void addModes()
    {
        QTest::addColumn<Ser2netBridge::Mode>("mode");
        QTest::newRow("raw") << Ser2netBridge::Mode::Raw;
        QTest::newRow("rfc2217") << Ser2netBridge::Mode::Rfc2217;
    }

    // The peer's pseudo-terminal published by ser2net in the row's mode.
    static bool startBridge(PtyPeer &peer, Ser2netBridge &bridge, QString *error)
    {
        // Reads the current row, so the calling test must have a mode column.
        QFETCH(Ser2netBridge::Mode, mode);
        // The order matters: ser2net is given the slave path, which exists once the peer has
        // started.
        return peer.start(error) && bridge.start(peer.slavePath(), mode, error);
    }

private slots:
    void initTestCase() { useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR)); }

    void unknownNamesAreRefusedBeforeAnyConnection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other scheme") << "ftp://127.0.0.1:2000";
        QTest::newRow("no port") << "rfc2217://127.0.0.1";
        QTest::newRow("port 0") << "tcp://127.0.0.1:0";
        // One more than 65535, the largest port number.
        QTest::newRow("port too large") << "tcp://127.0.0.1:65536";
        QTest::newRow("blank in host") << "tcp://local host:2000";
        QTest::newRow("shell characters") << "tcp://$(reboot):2000";
        // A path is refused, while a lone slash after the port is accepted, as
        // aSecondNameForAnOpenServerPortIsRefused shows.
        QTest::newRow("path after port") << "rfc2217://127.0.0.1:2000/x";
    }
    void unknownNamesAreRefusedBeforeAnyConnection()
    {
        QFETCH(QString, name);
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(name, &failure));
        // Whatever is wrong with the name, the message must show the two forms that are accepted.
        QVERIFY2(failure.source().contains("rfc2217://HOST:PORT or tcp://HOST:PORT"), qPrintable(failure.source()));
        QVERIFY(!line.isOpen());
    }

    void refusedConnectionNamesHostAndPortAtOnce_data() { addModes(); }
    void refusedConnectionNamesHostAndPortAtOnce()
    {
        QFETCH(Ser2netBridge::Mode, mode);
        const quint16 port = closedPort();
        const QString scheme = mode == Ser2netBridge::Mode::Raw ? "tcp" : "rfc2217";
        SerialLine line;
        UiText failure;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!line.open(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port), &failure));
        QVERIFY(timer.elapsed() < timing::NETWORK_CONNECT_TIMEOUT_MS + 2000);
        // The text names host and port without the scheme, so one expectation serves both modes.
        QCOMPARE(failure.source(), QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port));
        QVERIFY(!line.isOpen());
    }

    // The connections' module is loaded with the first network line; one
    // that cannot be loaded is named, and the next open tries again.
    void aMissingModuleIsNamedAndTriedAgain()
    {
        const quint16 port = closedPort();
        const QString name = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder"));
        // When the whole class runs, earlier tests have already used the module from its right
        // folder. The new folder must take effect all the same, or the open below would end in a
        // refused connection instead.
        useModulesFrom(missing);
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(name, &failure));
        // Just the beginning is compared, because the reason that may follow is worded by the
        // system.
        QVERIFY2(failure.source().startsWith("Ports on a serial server cannot be opened: " + missing + "/movrant-tcp.so"),
                 qPrintable(failure.source()));
        QVERIFY(!line.isOpen());

        // Puts the folder back for the tests that follow. The same line object is used again, and
        // reaching a refused connection proves that the module was loaded this time.
        useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
        QVERIFY(!line.open(name, &failure));
        QCOMPARE(failure.source(), QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port));
    }

    // A server that takes the connection and says nothing.
    void silentServerFailsTheNegotiationInTime()
    {
        // Nothing here accepts the connection. The system completes the handshake for a listening
        // socket by itself, so the client connects and then waits for an answer that never comes.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        SerialLine line;
        UiText failure;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!line.open(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort()), &failure));
        // The lower bound shows that the open used its whole waiting time and did not give up
        // early for another reason.
        QVERIFY(timer.elapsed() >= timing::RFC2217_NEGOTIATION_TIMEOUT_MS);
        QVERIFY(timer.elapsed() < timing::RFC2217_NEGOTIATION_TIMEOUT_MS + 2000);
        QCOMPARE(failure.source(),
                 QStringLiteral("127.0.0.1:%1 did not complete the RFC 2217 negotiation").arg(server.serverPort()));
        QVERIFY(!line.isOpen());
    }

    // What a server that takes RFC 2217 only in part, or answers twice, answers.
    void negotiationFollowsTheServersLastAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        QByteArray slowLine = settingReplies();
        // Changes the value inside the reply to the speed setting, 0x0001c200 or 115200 to 0x2580
        // or 9600, and leaves the other replies as they are.
        slowLine.replace(QByteArray::fromHex("0001c200"), QByteArray::fromHex("00002580"));  // 9600 baud
        QTest::newRow("refuses COM-PORT") << QByteArray::fromHex("fffe2c")
                                          << "%1 does not take RFC 2217 serial port settings; if it publishes the "
                                             "port raw, use tcp://%1";
        QTest::newRow("keeps another speed") << slowLine
                                             << "%1 did not set the line to 115200 8N1 without flow control";
        // A server may answer a setting again (ser2net: the old speed, then
        // the new one); its last answer is what the line has.
        const QByteArray slowBaud = QByteArray::fromHex("fffa2c6500002580fff0");  // 9600
        const QByteArray fastBaud = QByteArray::fromHex("fffa2c650001c200fff0");  // 115200
        QTest::newRow("9600, then 115200 first") << slowBaud + settingReplies() << QString();
        // The speed reply is the first of the settings and 10 bytes long, so mid(10) drops it. The
        // server then says 9600, confirms the rest and gives 115200 at the very end. A client that
        // judged the first speed it heard would fail here.
        QTest::newRow("9600, then 115200 after the rest") << slowBaud + settingReplies().mid(fastBaud.size()) + fastBaud
                                                          << QString();
        // The reverse case: a complete set of good replies is followed by 9600, in the same send.
        // A negotiation that stopped looking once the set was complete would wrongly succeed.
        QTest::newRow("115200, then 9600 last") << settingReplies() + slowBaud
                                                << "%1 did not set the line to 115200 8N1 without flow control";
    }
    // An empty failure: the negotiation succeeds; otherwise its failure says what.
    void negotiationFollowsTheServersLastAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        ScriptedServer server([answer](int connection) {
            ScriptedServer::readUntil(connection, OPENING_END);
            ScriptedServer::send(connection, answer);
        });
        SerialLine line;
        UiText reason;
        // open must return true exactly in the rows without a failure text.
        QCOMPARE(line.open(server.url(), &reason), failure.isEmpty());
        QCOMPARE(reason.source(), failure.isEmpty() ? QString() : failure.arg(server.url().section("//", 1)));
    }

    // The server's reply to the purge marks what its buffers held: bytes
    // before it are dropped, bytes after it are the converter's next answer.
    void purgeDropsOnlyWhatCameBeforeItsReply()
    {
        ScriptedServer server([](int connection) {
            ScriptedServer::readUntil(connection, OPENING_END);
            ScriptedServer::send(connection, settingReplies());
            ScriptedServer::readUntil(connection, rfc2217::purgeBothBuffers());
            // The three parts go out in one send and may arrive in one segment, so the line has to
            // cut at the reply's place in the data, after 3 bytes, and not at the borders of what
            // it received.
            ScriptedServer::send(connection, "OLD" + QByteArray::fromHex("fffa2c7003fff0") + "NEW");
        });
        SerialLine line;
        QString error;
        QVERIFY2(line.open(server.url(), &error), qPrintable(error));
        QVERIFY(line.discardBuffers(&error));
        // Three bytes waiting means that OLD is gone and NEW was kept. Dropping whatever was there
        // when the reply came in would lose NEW as well.
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(3));
        QByteArray bytes;
        QVERIFY(line.read(3, &bytes, &error));
        QCOMPARE(bytes, QByteArray("NEW"));
    }

    void bytesTravelBothWaysUnchanged_data() { addSer2netModes(); }
    void bytesTravelBothWaysUnchanged()
    {
        PtyPeer peer;
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(startBridge(peer, bridge, &error), qPrintable(error));
        // 0xFF both ways: a Telnet command byte unless escaped.
        const QByteArray answer = QByteArray("PONG MBUS\r\n") + QByteArray(3, char(0xFF)) + QByteArray(1, '\0');
        peer.setDefaultAnswer(answer);
        SerialLine line;
        QVERIFY2(line.open(bridge.url(), &error), qPrintable(error));
        QCOMPARE(line.portName(), bridge.url());

        // Its 51 bytes travel as 96 in RFC 2217 mode, because each of the 45 0xFF is doubled. The
        // peer must see 51 again in both modes.
        const QByteArray ping = QByteArray("CONFIG") + QByteArray(45, char(0xFF));
        for (int i = 0; i < 3; ++i)
            QVERIFY(line.write(ping, &error));
        // Waits for all three answers, 45 bytes. One is read below and the other 30 are left for
        // the discard, with nothing still on its way that could arrive after it.
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(3 * answer.size()));
        QByteArray bytes;
        QVERIFY(line.read(answer.size(), &bytes, &error));
        QCOMPARE(bytes.toHex(), answer.toHex());
        QCOMPARE(peer.frames(), (QList<QByteArray>{ping, ping, ping}));

        QVERIFY(line.discardBuffers(&error));
        QCOMPARE(line.bytesWaiting(&error), qint64(0));
        // Still usable after the discard.
        QVERIFY(line.write(ping, &error));
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(answer.size()));
        QVERIFY(!log.lines().filter("Serial line: opening " + bridge.url()).isEmpty());
    }

    // A server that sends on and on, data or a Telnet subnegotiation that
    // never ends: the line keeps a bounded buffer, every exchange reads and
    // traces a bounded part, and once the burst has outlasted an exchange
    // the line is lost, telling why.
    void aFloodingServerIsALostLineWithinBoundedMemory_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("before");  // sent once the line is set up
        QTest::newRow("raw data") << "tcp" << QByteArray();
        QTest::newRow("RFC 2217 data") << "rfc2217" << QByteArray();
        QTest::newRow("RFC 2217 subnegotiation without its end")
            << "rfc2217" << QByteArray::fromHex("fffa2c0a");  // IAC SB COM-PORT NOTIFY-LINESTATE
    }
    void aFloodingServerIsALostLineWithinBoundedMemory()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, before);
        ScriptedServer server(
            [scheme, before](int connection) {
                // The raw scheme has no negotiation, so there the flood starts as soon as the
                // connection stands.
                if (scheme == "rfc2217") {
                    ScriptedServer::readUntil(connection, OPENING_END);
                    ScriptedServer::send(connection, settingReplies());
                }
                ScriptedServer::send(connection, before);
                ScriptedServer::flood(connection);
            },
            scheme);
        ConverterSession session;
        auto line = std::make_shared<SerialLine>();
        QString error;
        QVERIFY2(line->open(server.url(), &error), qPrintable(error));
        session.setSerialLine(line);
        // Mark and file size are taken after the open, so that the log of connecting does not
        // count towards the exchanges.
        const int mark = log.mark();
        const qint64 logSize = fileSize(runlog::fileName());
        // Declared after the line, so it is destroyed first and its thread is done before the line
        // goes. Its baseline is the memory in use now, with the connection already open.
        MemoryWatch memory(*line);
        int exchanges = 0;
        QElapsedTimer timer;
        timer.start();
        // The limit of 20 seconds ends the loop if the loss is never noticed; the check of
        // lineLost below then fails.
        while (!lineLost(session) && timer.elapsed() < 20000) {
            // The result does not matter, since a flooding server gives no proper answer. The
            // exchanges serve to read from the line and to be traced.
            static_cast<void>(sendFrame(session, CFGMGR_FRAME_CMD_PING));
            ++exchanges;
        }
        // Ends the sampling before its figures are read, so the values printed are the ones
        // checked.
        memory.stop();
        const qint64 logGrowth = fileSize(runlog::fileName()) - logSize;
        qInfo("%d exchanges in %lld ms; memory grew by %lld KiB at most, %lld bytes waited at most, the run log by "
              "%lld bytes",
              exchanges, timer.elapsed(), memory.peakGrowth() / 1024, memory.mostWaiting(), logGrowth);
        QVERIFY(lineLost(session));
        // The pattern is anchored at both ends and holds the server's port. Just the number of
        // bytes is left open, as it differs from run to run.
        const QRegularExpression told(
            QStringLiteral("^127\\.0\\.0\\.1:%1: the serial server sent \\d+ bytes without a pause$")
                .arg(server.url().section(':', -1)));
        QVERIFY2(told.match(lostLineText(session).source()).hasMatch(), qPrintable(lostLineText(session).source()));
        QVERIFY(memory.peakGrowth() < 64 * 1024 * 1024);
        QVERIFY(memory.mostWaiting() <= linelimits::BUFFER_BYTES);
        // 8 KiB for each exchange and one share more for what is logged outside them: after 3
        // exchanges the log may have grown by less than 32768 bytes.
        QVERIFY2(logGrowth < (exchanges + 1) * 8 * 1024, qPrintable(QString::number(logGrowth)));
        // The limit on the total could hide one huge line among many short ones, so each line is
        // measured too.
        for (const QString &logLine : log.linesAfter(mark))
            QVERIFY2(logLine.size() < 2 * 1024, qPrintable(logLine.left(200)));
        line->close();
    }

    // Flooded before the negotiation is through: the open fails saying so.
    void aServerFloodingInsteadOfNegotiatingIsRefused()
    {
        // The script never reads the opening and sends no setting replies, so the flood is the
        // first thing the client hears.
        ScriptedServer server([](int connection) { ScriptedServer::flood(connection, 10000); });
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(server.url(), &failure));
        QVERIFY2(failure.source().startsWith(server.url().section("//", 1) + ": the serial server sent "),
                 qPrintable(failure.source()));
    }

    // ser2net's port held by another client: it says so and closes, before
    // the negotiation (RFC 2217) or the first exchange (raw).
    void aServerWhosePortIsTakenSaysItIsInUse_data() { addSer2netModes(); }
    void aServerWhosePortIsTakenSaysItIsInUse()
    {
        QFETCH(Ser2netBridge::Mode, mode);
        PtyPeer peer;
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(startBridge(peer, bridge, &error), qPrintable(error));
        QTcpSocket holder;
        // A plain socket takes the port, so that neither SerialLine's own check for a device open
        // twice nor its negotiation plays a part.
        holder.connectToHost(QHostAddress::LocalHost, bridge.url().section(':', -1).toUShort());
        QVERIFY(holder.waitForConnected(5000));
        // Once the holder's byte is through, ser2net has given it the port.
        holder.write("x");
        QTRY_VERIFY_WITH_TIMEOUT(peer.received().contains('x'), 10000);

        const QString expected = bridge.url().section("//", 1) + ": the serial server says the port is in use";
        SerialLine line;
        UiText failure;
        // With RFC 2217 the open itself must fail, as there is no negotiation. A raw open may
        // succeed on the bare connection and learn of the refusal a moment later as a lost line.
        // Its loss text then takes the place of the failure, so one comparison covers both ways.
        if (line.open(bridge.url(), &failure)) {
            QCOMPARE(mode, Ser2netBridge::Mode::Raw);
            QTRY_VERIFY_WITH_TIMEOUT(line.isLost(), 5000);
            failure = line.lossTold();
        }
        QCOMPARE(failure.source(), expected);
    }

    // tcp:// and rfc2217:// to one port of a server are one device.
    void aSecondNameForAnOpenServerPortIsRefused()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        SerialLine first, second;
        QString error;
        QVERIFY2(first.open(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()), &error), qPrintable(error));
        UiText failure;
        // The slash at the end makes the name differ in more than the scheme. The message has to
        // quote it as given and name the first line by its own name.
        const QString other = QStringLiteral("rfc2217://127.0.0.1:%1/").arg(server.serverPort());
        QVERIFY(!second.open(other, &failure));
        // This text also proves that the refusal came before any negotiation: the silent server
        // would have let that run into its time limit, with another message.
        QCOMPARE(failure.source(), QStringLiteral("%1 is open already in this program, as tcp://127.0.0.1:%2.")
                                       .arg(other)
                                       .arg(server.serverPort()));
    }

    void killedServerIsALostLine_data() { addSer2netModes(); }
    void killedServerIsALostLine()
    {
        PtyPeer peer;
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(startBridge(peer, bridge, &error), qPrintable(error));
        SerialLine line;
        QVERIFY2(line.open(bridge.url(), &error), qPrintable(error));
        bridge.kill();
        QElapsedTimer timer;
        timer.start();
        // No write is needed to find out: the line must notice the closed connection by itself.
        QTRY_VERIFY_WITH_TIMEOUT(line.isLost(), 5000);
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!line.write("x", &error));
        // The error names host and port, so the user can tell which server went away.
        QVERIFY2(error.contains(bridge.url().section("//", 1)), qPrintable(error));
        QCOMPARE(line.bytesWaiting(&error), qint64(-1));
        QVERIFY(!line.discardBuffers(&error));
        line.close();
        QVERIFY(!line.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestSerialLineNetwork)
#include "tst_serial_line_network.moc"
