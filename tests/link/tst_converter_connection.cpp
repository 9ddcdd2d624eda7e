#include "DeviceTestFixture.h"
#include "PtyPeer.h"
#include "link/ConverterConnection.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"

#include <QtTest>

#include <memory>

// The connect path of both front ends against a scripted peer on a real
// pseudo-terminal: what reaches the session, and what is reported, in order.
class TestConverterConnection : public QObject, private DeviceTestFixture {
    Q_OBJECT

    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<ConverterConnection> connection;
    QStringList events;

    void watchConnection()
    {
        ConverterConnection *c = connection.get();
        // What the session holds at the moment each mode is reported.
        connect(c, &ConverterConnection::modeLearned, this, [this](const QString &mode) {
            events << QStringLiteral("mode %1 variant %2 onlyLua %3")
                          .arg(mode)
                          .arg(int(env->session.busVariant.load()))
                          .arg(env->session.useOnlyLua.load());
        });
        connect(c, &ConverterConnection::lineLost, this, [this](const UiText &reason) {
            events << "lost " + reason.source();
        });
        connect(c, &ConverterConnection::loadRequested, this, [this] { events << "load"; });
        connect(c, &ConverterConnection::identityRequested, this, [this] { events << "identity"; });
    }
    void openAndStart(const QByteArray &answer)
    {
        peer->setDefaultAnswer(answer);
        UiText failure;
        QVERIFY2(connection->open(peer->slavePath(), &failure), qPrintable(failure.source()));
        connection->startMonitor();
        QVERIFY(connection->monitoring());
    }

private slots:
    void init()
    {
        setUpDevice(0.25);
        peer = std::make_unique<PtyPeer>();
        QString error;
        QVERIFY2(peer->start(&error), qPrintable(error));
        connection = std::make_unique<ConverterConnection>(env->session);
        events.clear();
        watchConnection();
    }
    void cleanup()
    {
        connection.reset();
        tearDownDevice(peer);
    }

    // The mode is in the session before anyone hears of it; a mode without a
    // meter bus keeps the variant, and BOOT changes nothing.
    void theSessionHoldsTheModeWhenItIsReported_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("variantBefore");
        QTest::addColumn<bool>("onlyLuaBefore");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("onlyLua");
        const int mbus = int(BusVariant::Mbus);
        const int rs485 = int(BusVariant::Rs485);
        QTest::newRow("MBUS") << "MBUS" << rs485 << true << mbus << false;
        QTest::newRow("RS485") << "RS485" << mbus << true << rs485 << false;
        QTest::newRow("S0") << "S0" << rs485 << false << rs485 << true;
        QTest::newRow("BOOT") << "BOOT" << rs485 << true << rs485 << true;
    }
    void theSessionHoldsTheModeWhenItIsReported()
    {
        QFETCH(QString, mode);
        QFETCH(int, variantBefore);
        QFETCH(bool, onlyLuaBefore);
        QFETCH(int, variant);
        QFETCH(bool, onlyLua);
        env->session.busVariant = BusVariant(variantBefore);
        env->session.useOnlyLua = onlyLuaBefore;
        openAndStart("PONG " + mode.toLatin1() + "\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 5000);
        QCOMPARE(events.first(), QStringLiteral("mode %1 variant %2 onlyLua %3").arg(mode).arg(variant).arg(onlyLua));
    }

    // A stopped monitor's reports still queued describe a connection that is
    // gone: they change neither the session nor what is reported.
    void reportsOfAStoppedMonitorChangeNothing()
    {
        openAndStart("PONG MBUS\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("load"), 5000);
        connection->stopMonitor();
        QVERIFY(!connection->monitoring());
        const QStringList before = events;

        emit connection->monitor()->setConnectedTo("RS485");
        emit connection->monitor()->stopPingThread(UiText::plain("UART disconnected!"));
        QTest::qWait(50);
        QCOMPARE(events, before);
        QCOMPARE(env->session.busVariant.load(), BusVariant::Mbus);
    }

    // An unplugged adapter ends the connection once; closing afterwards
    // closes the line and leaves the bus free.
    void aLostLineIsReportedOnceAndClosesCleanly()
    {
        openAndStart("PONG MBUS\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("load"), 5000);
        const std::shared_ptr<SerialLine> line = env->session.serialLine();
        peer->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("lost UART disconnected!"), 5000);
        QVERIFY(!connection->monitoring());
        QVERIFY(connection->monitor()->wait(2000));
        QTest::qWait(200);
        QCOMPARE(events.filter("lost ").size(), 1);
        QCOMPARE(events.last(), QStringLiteral("lost UART disconnected!"));

        connection->close();
        QVERIFY(!line->isOpen());
        QCOMPARE(env->session.serialLine(), line);
        QCOMPARE(log->lines().count("Closing serial line"), 1);
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    // A line's first answer asks for a load when one is due, else for the
    // identity of the converter on it, which may not be the one before.
    void aConnectWithoutALoadAsksForTheIdentity()
    {
        openAndStart("PONG MBUS\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("load"), 5000);
        QVERIFY(!events.contains("identity"));
        connection->close();
        events.clear();

        openAndStart("PONG RS485\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(events.filter("mode ").size() >= 2, 10000);
        QCOMPARE(events.count("identity"), 1);
        QVERIFY(!events.contains("load"));
        QCOMPARE(events.indexOf("identity"), 1);
    }
};

QTEST_GUILESS_MAIN(TestConverterConnection)
#include "tst_converter_connection.moc"
