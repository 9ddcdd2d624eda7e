#include "PtyPeer.h"
#include "link/SerialLine.h"
#include "link/SerialLineLocal.h"
#include "link/SerialLineRecent.h"
#include "link/SerialPorts.h"

#include <QSerialPort>
#include <QtTest>

#include <thread>

class TestSerialLine : public QObject {
    Q_OBJECT
private slots:
    void openingAMissingPortFails()
    {
        SerialLine line;
        QString error;
        QVERIFY(!line.open(QStringLiteral("/dev/no-such-port"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!line.isOpen());
    }

    void bytesTravelBothWaysAndCanBeDiscarded()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        peer.setDefaultAnswer("PONG MBUS\r\n");
        SerialLine line;
        QVERIFY2(line.open(peer.slavePath(), &error), qPrintable(error));

        const QByteArray ping = QByteArray("CONFIG") + QByteArray(45, char(0xFF));
        QVERIFY(line.write(ping, &error));
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(11));
        QByteArray bytes;
        QVERIFY(line.read(4, &bytes, &error));
        QCOMPARE(bytes, QByteArray("PONG"));
        QCOMPARE(line.bytesWaiting(&error), qint64(7));
        QVERIFY(line.discardBuffers(&error));
        QCOMPARE(line.bytesWaiting(&error), qint64(0));
        QCOMPARE(peer.frames(), QList<QByteArray>{ping});
    }

    void writesFromSeveralThreadsAllArrive()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        SerialLine line;
        QVERIFY(line.open(peer.slavePath(), &error));
        auto writer = [&line](char c) {
            QString e;
            for (int i = 0; i < 50; ++i)
                line.write(QByteArray(1, c), &e);
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
        QTRY_COMPARE(peer.received().size(), 100);
        QCOMPARE(peer.received().count('a'), 50);
    }

    void vanishedPeerFailsEveryOperationUntilClosed()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        SerialLine line;
        QVERIFY(line.open(peer.slavePath(), &error));
        peer.closeMaster();
        QTRY_VERIFY(!line.write("x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(line.isOpen());  // still open until the owner closes it
        QCOMPARE(line.bytesWaiting(&error), qint64(-1));
        QByteArray bytes;
        QVERIFY(!line.read(1, &bytes, &error));
        QVERIFY(!line.discardBuffers(&error));
        line.close();
        QVERIFY(!line.isOpen());
    }

    void openFailureSaysWhatToDo_data()
    {
        QTest::addColumn<int>("serialPortError");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<QString>("expected");
        const QString port = QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("held by another program") << int(QSerialPort::PermissionError) << true
                                                 << port + " is in use by another program. Close that program, then connect again.";
        QTest::newRow("no permission")
            << int(QSerialPort::PermissionError) << false
            << "You may not use " + port
                   + ". On Debian, add your user to the dialout group (as root: adduser YOUR-NAME dialout), then log "
                     "out and in again.";
        QTest::newRow("missing device") << int(QSerialPort::DeviceNotFoundError) << true
                                        << "There is no port " + port
                                               + ". Plug the adapter in, or pick another port from the list.";
        QTest::newRow("other failure") << int(QSerialPort::OpenError) << true << "system text";
    }
    void openFailureSaysWhatToDo()
    {
        QFETCH(int, serialPortError);
        QFETCH(bool, accessible);
        QFETCH(QString, expected);
        QCOMPARE(localOpenFailure("/dev/ttyUSB0", serialPortError, accessible, "system text").source(), expected);
    }

    void portHeldByAnotherLineIsInUse()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        SerialLine first, second;
        QVERIFY(first.open(peer.slavePath(), &error));
        UiText failure;
        QVERIFY(!second.open(peer.slavePath(), &failure));
        QCOMPARE(failure.source(),
                 peer.slavePath() + " is in use by another program. Close that program, then connect again.");
    }

    void recentPortsKeepTheLastFiveOnce_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << QStringList{} << "tcp://a:1" << QStringList{"tcp://a:1"};
        QTest::newRow("again moves to the front")
            << QStringList{"/dev/ttyUSB0", "tcp://a:1"} << "tcp://a:1" << QStringList{"tcp://a:1", "/dev/ttyUSB0"};
        QTest::newRow("the oldest goes") << QStringList{"1", "2", "3", "4", "5"} << "6"
                                         << QStringList{"6", "1", "2", "3", "4"};
    }
    void recentPortsKeepTheLastFiveOnce()
    {
        QFETCH(QStringList, recent);
        QFETCH(QString, port);
        QFETCH(QStringList, expected);
        QCOMPARE(recentports::withPort(recent, port), expected);
    }

    // The folders are read, nothing is opened: a link to a missing device and
    // a plain file are listed as well as a pseudo-terminal.
    void portsAreListedFromTheFoldersWithoutOpeningThem()
    {
        QTemporaryDir dev;
        QVERIFY(QDir(dev.path()).mkpath("serial/by-id"));
        for (const char *name : {"ttyUSB10", "ttyACM0", "ttyUSB2", "ttyS0", "tty", ".ttyUSB5"}) {
            QFile node(dev.filePath(name));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        const QString byId = dev.filePath("serial/by-id");
        QVERIFY(QFile::link("../../ttyUSB2", byId + "/usb-Maker_Adapter_A5-if00-port0"));
        QVERIFY(QFile::link("../../ttyUSB9", byId + "/usb-Gone_Adapter-if00"));
        const PortFolders folders{dev.path(), {"ttyUSB*", "ttyACM*"}, byId};
        QCOMPARE(portsIn(folders),
                 (QStringList{dev.filePath("ttyUSB2"), dev.filePath("ttyUSB10"), dev.filePath("ttyACM0")}));
        QCOMPARE(stableLinksIn(folders),
                 (QStringList{byId + "/usb-Gone_Adapter-if00", byId + "/usb-Maker_Adapter_A5-if00-port0"}));

        // A stable link names the device it leads to.
        QCOMPARE(adapterOf(byId + "/usb-Maker_Adapter_A5-if00-port0").linkTarget, dev.filePath("ttyUSB2"));
        QVERIFY(adapterOf(dev.filePath("ttyUSB2")).linkTarget.isEmpty());

        // Without any, the platform default alone is offered.
        const PortFolders empty{dev.path() + "/none", {"ttyUSB*"}, QString()};
        setPortFoldersForTests(&empty);
        QStringList ports;
        QString error;
        QVERIFY(serial_ports(&ports, &error));
        setPortFoldersForTests(nullptr);
        QCOMPARE(ports, QStringList{"/dev/ttyUSB0"});
    }
};

QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serial_line.moc"
