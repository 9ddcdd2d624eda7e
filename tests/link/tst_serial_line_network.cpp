#include "PtyPeer.h"
#include "Ser2netBridge.h"
#include "TestLog.h"
#include "base/Modules.h"
#include "base/ProtocolTiming.h"
#include "link/Rfc2217.h"
#include "link/SerialLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Needed so that the enum can be stored in a test data column and fetched again. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Ser2netBridge::Mode)

namespace {

// A server on 127.0.0.1 that plays a script on the first connection it
// accepts, from a thread of its own (the line's open blocks the test's).
class ScriptedServer {
public:
    using Script = std::function<void(int connection)>;
    // The address keeps port 0, so the system picks a free port, and getsockname reads back which
    // one. Listening begins before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept has not been reached.
    explicit ScriptedServer(Script script)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, script] {
            // Fails when the destructor shuts the listener down before a client came; the thread
            // then ends without running the script.
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            script(connection);
            // Stays open until the line has done with it.
            char byte;
            // Reads and drops whatever the client still sends. Closing right after the script
            // could make the line see a lost connection instead of the answer under test.
            while (::recv(connection, &byte, 1, 0) > 0) {
            }
            ::close(connection);
        });
    }
    // The shutdown releases a thread still waiting in accept. With a client connected, the join
    // waits until that client closes, so the line must be gone or closed by then. The tests ensure
    // this by declaring the server before the line, as locals are destroyed in reverse order.
    ~ScriptedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }

    // Reads until what came ends with marker (or the client goes).
    static void readUntil(int connection, const QByteArray &marker)
    {
        QByteArray seen;
        char byte;
        // Reading single bytes leaves anything after the marker in the socket, where the script's
        // next readUntil finds it. A larger read could swallow the start of the next request.
        while (!seen.endsWith(marker) && ::recv(connection, &byte, 1, 0) == 1)
            seen.append(byte);
    }
    static void send(int connection, const QByteArray &bytes) { ::send(connection, bytes.constData(), bytes.size(), 0); }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// The server's replies to the line settings, as asked.
QByteArray settingReplies()
{
    QByteArray replies;
    // The loop variable is a copy, so adding the offset leaves the original setting alone. The
    // value is sent back unchanged, which tells the client that its request was accepted: command
    // 1 with 115200 returns as 101 with 115200.
    for (rfc2217::ComPortCommand command : rfc2217::lineSettings()) {
        command.command += rfc2217::SERVER_REPLY_OFFSET;
        replies += rfc2217::subnegotiation(command);
    }
    return replies;
}

// The end of the client's opening: its SET-CONTROL.
const QByteArray OPENING_END = QByteArray::fromHex("fffa2c0501fff0");

// A port of 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    // Listening briefly makes the system choose a free port. The probe closes when the function
    // returns, so a later connection to that number is refused.
    QTcpServer probe;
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
        // The skip returns from this function before any row is added.
        if (Ser2netBridge::program().isEmpty())
            QSKIP("ser2net is not installed");
        addModes();
    }
    void addModes()
    {
        QTest::addColumn<Ser2netBridge::Mode>("mode");
        QTest::newRow("raw") << Ser2netBridge::Mode::Raw;
        QTest::newRow("rfc2217") << Ser2netBridge::Mode::Rfc2217;
    }

    // The peer's pseudo-terminal published by ser2net in the row's mode.
    static bool startBridge(PtyPeer &peer, Ser2netBridge &bridge, QString *error)
    {
        // Fetches from the current data row, so this can only be called from a test function whose
        // table has a "mode" column. The peer must start first because the bridge needs its slave
        // path; if it fails, the bridge is not started and error holds the peer's reason.
        QFETCH(Ser2netBridge::Mode, mode);
        return peer.start(error) && bridge.start(peer.slavePath(), mode, error);
    }

private slots:
    void initTestCase() { useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR)); }

    // Each row breaks one part of the address: scheme, port or host. 65536 is one more than the
    // largest port, and 0 is no port to connect to.
    void unknownNamesAreRefusedBeforeAnyConnection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other scheme") << "ftp://127.0.0.1:2000";
        QTest::newRow("no port") << "rfc2217://127.0.0.1";
        QTest::newRow("port 0") << "tcp://127.0.0.1:0";
        QTest::newRow("port too large") << "tcp://127.0.0.1:65536";
        QTest::newRow("blank in host") << "tcp://local host:2000";
        QTest::newRow("shell characters") << "tcp://$(reboot):2000";
        QTest::newRow("path after port") << "rfc2217://127.0.0.1:2000/x";
    }
    void unknownNamesAreRefusedBeforeAnyConnection()
    {
        QFETCH(QString, name);
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(name, &failure));
        // The message must show both accepted forms, so the user can correct the name whatever
        // part of it was wrong.
        QVERIFY2(failure.source().contains("rfc2217://HOST:PORT or tcp://HOST:PORT"), qPrintable(failure.source()));
        QVERIFY(!line.isOpen());
    }

    void refusedConnectionNamesHostAndPortAtOnce_data() { addModes(); }
    void refusedConnectionNamesHostAndPortAtOnce()
    {
        QFETCH(Ser2netBridge::Mode, mode);
        const quint16 port = closedPort();
        // Both schemes must fail with the same text, because the refusal comes before any RFC 2217
        // exchange.
        const QString scheme = mode == Ser2netBridge::Mode::Raw ? "tcp" : "rfc2217";
        SerialLine line;
        UiText failure;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!line.open(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port), &failure));
        QVERIFY(timer.elapsed() < timing::NETWORK_CONNECT_TIMEOUT_MS + 2000);
        QCOMPARE(failure.source(), QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port));
        QVERIFY(!line.isOpen());
    }

    // The connections' module is loaded with the first network line; one
    // that cannot be loaded is named, and the next open tries again.
    void aMissingModuleIsNamedAndTriedAgain()
    {
        // With nothing listening there, a loaded module leads to "Connection refused". That text
        // in the second attempt proves that loading worked and a connection was tried.
        const quint16 port = closedPort();
        const QString name = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder"));
        useModulesFrom(missing);
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(name, &failure));
        QVERIFY2(failure.source().startsWith("Ports on a serial server cannot be opened: " + missing + "/movrant-tcp.so"),
                 qPrintable(failure.source()));
        QVERIFY(!line.isOpen());

        // Restores the folder for this second attempt and for the tests that follow. The same line
        // object is used again, so a failed load must not be remembered as final.
        useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
        QVERIFY(!line.open(name, &failure));
        QCOMPARE(failure.source(), QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port));
    }

    // A server that takes the connection and says nothing.
    void silentServerFailsTheNegotiationInTime()
    {
        // No accept is needed: the system completes the connection for a listening socket by
        // itself. The client is thus connected but never receives a byte.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        SerialLine line;
        UiText failure;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!line.open(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort()), &failure));
        // The lower bound shows that the line really waited for the negotiation and did not fail
        // earlier for another reason. The upper bound allows 2 seconds for a busy machine.
        QVERIFY(timer.elapsed() >= timing::RFC2217_NEGOTIATION_TIMEOUT_MS);
        QVERIFY(timer.elapsed() < timing::RFC2217_NEGOTIATION_TIMEOUT_MS + 2000);
        QCOMPARE(failure.source(),
                 QStringLiteral("127.0.0.1:%1 did not complete the RFC 2217 negotiation").arg(server.serverPort()));
        QVERIFY(!line.isOpen());
    }

    // What a server that takes RFC 2217 only in part answers.
    void negotiationFailuresSayWhat_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        // Starts from correct replies and changes only the speed: 0x0001c200 is 115200 and
        // 0x00002580 is 9600. The server thus agrees to RFC 2217 but reports a line setting that
        // was not asked for.
        QByteArray slowLine = settingReplies();
        slowLine.replace(QByteArray::fromHex("0001c200"), QByteArray::fromHex("00002580"));  // 9600 baud
        QTest::newRow("refuses COM-PORT") << QByteArray::fromHex("fffe2c")
                                          << "%1 does not take RFC 2217 serial port settings; if it publishes the "
                                             "port raw, use tcp://%1";
        QTest::newRow("keeps another speed") << slowLine
                                             << "%1 did not set the line to 115200 8N1 without flow control";
    }
    void negotiationFailuresSayWhat()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        // The script waits for the end of the client's opening, so the answer cannot overtake the
        // request. It captures the answer by value because it runs in the server's thread.
        ScriptedServer server([answer](int connection) {
            ScriptedServer::readUntil(connection, OPENING_END);
            ScriptedServer::send(connection, answer);
        });
        SerialLine line;
        UiText reason;
        QVERIFY(!line.open(server.url(), &reason));
        QCOMPARE(reason.source(), failure.arg(server.url().section("//", 1)));
    }

    // The server's reply to the purge marks what its buffers held: bytes
    // before it are dropped, bytes after it are the converter's next answer.
    void purgeDropsOnlyWhatCameBeforeItsReply()
    {
        // OLD, the purge reply and NEW leave in one send, so they may well arrive together. The
        // line therefore has to divide them by the reply's place in the stream; dropping all that
        // has arrived would lose NEW as well.
        ScriptedServer server([](int connection) {
            ScriptedServer::readUntil(connection, OPENING_END);
            ScriptedServer::send(connection, settingReplies());
            ScriptedServer::readUntil(connection, rfc2217::purgeBothBuffers());
            ScriptedServer::send(connection, "OLD" + QByteArray::fromHex("fffa2c7003fff0") + "NEW");
        });
        SerialLine line;
        QString error;
        QVERIFY2(line.open(server.url(), &error), qPrintable(error));
        QVERIFY(line.discardBuffers(&error));
        // Exactly 3 bytes means that OLD is gone and the reply itself was not counted as data.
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
        // The port name stays the full address as it was given, scheme included.
        QCOMPARE(line.portName(), bridge.url());

        const QByteArray ping = QByteArray("CONFIG") + QByteArray(45, char(0xFF));
        for (int i = 0; i < 3; ++i)
            QVERIFY(line.write(ping, &error));
        // One answer is 11 + 3 + 1 = 15 bytes, so three pings bring 45. An 0xFF doubled or lost on
        // the way would change this count before the contents are compared.
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(3 * answer.size()));
        QByteArray bytes;
        QVERIFY(line.read(answer.size(), &bytes, &error));
        QCOMPARE(bytes.toHex(), answer.toHex());
        // The peer must see three separate pings of 51 bytes, each with its 45 bytes of 0xFF
        // intact, in raw mode as well as through the Telnet escaping.
        QCOMPARE(peer.frames(), (QList<QByteArray>{ping, ping, ping}));

        // 30 of the 45 bytes are still unread here, so the discard has something to remove in both
        // modes.
        QVERIFY(line.discardBuffers(&error));
        QCOMPARE(line.bytesWaiting(&error), qint64(0));
        // Still usable after the discard.
        QVERIFY(line.write(ping, &error));
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(answer.size()));
        QVERIFY(!log.lines().filter("Serial line: opening " + bridge.url()).isEmpty());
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
        // The line is idle at this point. The test then only asks isLost(), so the loss has to be
        // noticed without a read or write failing first.
        bridge.kill();
        QElapsedTimer timer;
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(line.isLost(), 5000);
        QVERIFY(timer.elapsed() < 5000);
        // Once lost, the line stays open but each operation fails, and the error names the host
        // and port. The owner still has to call close(), just as with a local port.
        QVERIFY(!line.write("x", &error));
        QVERIFY2(error.contains(bridge.url().section("//", 1)), qPrintable(error));
        QCOMPARE(line.bytesWaiting(&error), qint64(-1));
        QVERIFY(!line.discardBuffers(&error));
        line.close();
        QVERIFY(!line.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestSerialLineNetwork)
#include "tst_serial_line_network.moc"
