/*
 * Exercises SerialLine on local devices, mostly with a pseudo-terminal: PtyPeer plays the
 * converter at one end while the line opens the slave path at the other. Bytes cross between them
 * with a delay, so counts that depend on arrival are polled with the QTRY macros and reads come
 * after the count is right. Other tests need no open port and check the helpers around the line:
 * the texts of failed opens, the flood detector on made-up times, the list of recent ports and the
 * listing of device folders.
 */
#include "PtyPeer.h"
#include "TestLog.h"
#include "link/InflowWatch.h"
#include "link/LineLimits.h"
#include "link/SerialLine.h"
#include "link/SerialLineLocal.h"
#include "link/SerialLineRecent.h"
#include "link/SerialPorts.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Arrivals as (milliseconds since the first, bytes).
using Arrivals = QList<QPair<int, int>>;
// The alias is needed here: the comma inside QPair<int, int> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(Arrivals)

class TestSerialLine : public QObject {
    Q_OBJECT
private slots:
    void openingAMissingPortFails()
    {
        SerialLine line;
        QString error;
        QVERIFY(!line.open(QStringLiteral("/dev/no-such-port"), &error));
        QVERIFY(!error.isEmpty());
        // A failed open must leave the line closed, not half open.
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
        // The answer "PONG MBUS" with its CR and LF is 11 bytes. Reading 4 leaves 7, and the
        // discard brings the count to 0.
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(11));
        QByteArray bytes;
        QVERIFY(line.read(4, &bytes, &error));
        QCOMPARE(bytes, QByteArray("PONG"));
        QCOMPARE(line.bytesWaiting(&error), qint64(7));
        QVERIFY(line.discardBuffers(&error));
        QCOMPARE(line.bytesWaiting(&error), qint64(0));
        // The 51 bytes of the ping must reach the peer as one unbroken frame.
        QCOMPARE(peer.frames(), QList<QByteArray>{ping});
    }

    void writesFromSeveralThreadsAllArrive()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        SerialLine line;
        QVERIFY(line.open(peer.slavePath(), &error));
        // Each thread has its own error string, because a QString shared by both would be written
        // at the same time. The results of write are not looked at here; the totals at the peer
        // tell whether a byte was lost.
        auto writer = [&line](char c) {
            QString e;
            for (int i = 0; i < 50; ++i)
                line.write(QByteArray(1, c), &e);
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
        QTRY_COMPARE(peer.received().size(), 100);
        // With 100 bytes in total and 50 of them 'a', the other thread's 50 are there as well. How
        // the two mix is left open.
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
        // The loss may not show at the first write after the master closes, so writes are repeated
        // until one fails.
        QTRY_VERIFY(!line.write("x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(line.isOpen());  // still open until the owner closes it
        // A lost line reports -1, which keeps it apart from 0, an open line with nothing waiting.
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
        // Tells the two causes of PermissionError apart: a device the user may access must be held
        // by someone else, one he may not access needs the group.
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
        // An error without advice of its own passes the system's text through unchanged.
        QTest::newRow("other failure") << int(QSerialPort::OpenError) << true << "system text";
    }
    void openFailureSaysWhatToDo()
    {
        QFETCH(int, serialPortError);
        QFETCH(bool, accessible);
        QFETCH(QString, expected);
        QCOMPARE(localOpenFailure("/dev/ttyUSB0", serialPortError, accessible, "system text").source(), expected);
    }

    // One device, one line of this process, whatever name reaches it; once
    // the first line closes, any name opens it again.
    void aSecondNameForAnOpenDeviceIsRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("expected");
        // In this row the second name equals the peer's path, so the text needs one name. The
        // symlink row names both: the name just asked for, then the one the device was opened by.
        QTest::newRow("the same name") << false << "%2 is open already in this program.";
        QTest::newRow("a symlink to it") << true << "%1 is open already in this program, as %2.";
    }
    void aSecondNameForAnOpenDeviceIsRefused()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, expected);
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        QTemporaryDir dir;
        const QString link = dir.filePath("converter");
        QVERIFY(QFile::link(peer.slavePath(), link));
        const QString secondName = throughLink ? link : peer.slavePath();
        SerialLine first, second;
        QVERIFY2(first.open(peer.slavePath(), &error), qPrintable(error));
        UiText failure;
        QVERIFY(!second.open(secondName, &failure));
        QCOMPARE(failure.source(), expected.arg(secondName, peer.slavePath()));
        // The refused open must not disturb the line that already has the device.
        QVERIFY(first.isOpen());
        first.close();
        QVERIFY2(second.open(secondName, &error), qPrintable(error));
    }

    // Another process holding the device (root included, whom the terminal's
    // exclusive mode lets through) holds its lock: the open is refused as in
    // use, under any name. The lock of another open file stands in for it.
    void aDeviceLockedElsewhereIsInUse()
    {
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        QTemporaryDir dir;
        const QString link = dir.filePath("converter");
        QVERIFY(QFile::link(peer.slavePath(), link));
        // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
        const int holder = ::open(QFile::encodeName(peer.slavePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        // A flock belongs to the open file description, not to the process, so this one conflicts
        // with the line's own descriptor just as another process's would. LOCK_NB makes the call
        // fail at once instead of waiting.
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(link, &failure));
        QCOMPARE(failure.source(), link + " is in use by another program. Close that program, then connect again.");
        ::close(holder);
        // Closing the holder's descriptor has released its lock, so the same link opens now. This
        // also shows that the refused attempt left nothing behind that blocks the device.
        QVERIFY2(line.open(link, &error), qPrintable(error));
    }

    void aNameThatIsNoDeviceIsNotASerialPort_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("regular file") << "file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("symlink to a file") << "link";
    }
    void aNameThatIsNoDeviceIsNotASerialPort()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.cfg");
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString name = file;
        if (kind == "folder")
            name = dir.path();
        // The link has the name of a typical adapter but leads to a regular file, so the refusal
        // has to come from what the name resolves to. The message still quotes the name as given,
        // not the target.
        if (kind == "link") {
            name = dir.filePath("ttyUSB0");
            QVERIFY(QFile::link(file, name));
        }
        SerialLine line;
        UiText failure;
        QVERIFY(!line.open(name, &failure));
        QCOMPARE(failure.source(), name + " is not a serial port.");
    }

    // What arrives unread beyond the line's buffer is dropped, the oldest
    // bytes kept; reads say in the run log how much, one line each at most.
    void unreadBytesBeyondTheBufferAreDroppedAndCounted()
    {
        const TestLog log;
        PtyPeer peer;
        QString error;
        QVERIFY(peer.start(&error));
        SerialLine line;
        QVERIFY(line.open(peer.slavePath(), &error));
        // 50000 bytes more than the line keeps, so some must be dropped as nobody reads while they
        // are sent.
        const int sent = linelimits::BUFFER_BYTES + 50000;
        // The marker at the very front tells which end is dropped: reading it back first proves
        // that the oldest bytes were kept.
        QByteArray bytes("OLDEST");
        bytes += QByteArray(sent - bytes.size(), 'x');
        // The last piece may be shorter, since mid stops at the end of the array.
        for (int at = 0; at < sent; at += 4096)
            QVERIFY(peer.send(bytes.mid(at, 4096)));
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(linelimits::BUFFER_BYTES));
        QByteArray read;
        QVERIFY(line.read(6, &read, &error));
        QCOMPARE(read, QByteArray("OLDEST"));
        // The last bytes may still be on their way in: the reads go on until all are counted.
        const QRegularExpression droppedLine(QStringLiteral("^Serial line: (\\d+) bytes dropped, more than the %1 "
                                                            "bytes it keeps arrived unread$")
                                                 .arg(linelimits::BUFFER_BYTES));
        // Counts from 1 because the read of the marker above may already have logged a dropped
        // line; kept starts at its 6 bytes for the same reason.
        int reads = 1;
        qint64 kept = read.size();
        // One poll of the balance: it empties the buffer and returns the bytes kept plus the bytes
        // reported dropped. kept grows from call to call, while dropped is summed afresh from the
        // whole log, so no line is counted twice.
        const auto readOrDropped = [&] {
            QByteArray more;
            line.read(linelimits::BUFFER_BYTES, &more, &error);
            ++reads;
            kept += more.size();
            qint64 dropped = 0;
            for (const QString &logLine : log.lines().filter("bytes dropped")) {
                const QRegularExpressionMatch match = droppedLine.match(logLine);
                // A line that mentions dropped bytes in another wording subtracts the full amount
                // sent, which keeps the balance from ever matching and fails the test.
                dropped += match.hasMatch() ? match.captured(1).toLongLong() : -sent;
            }
            return kept + dropped;
        };
        // QTRY_COMPARE evaluates its expression again at each attempt, so waiting and reading are
        // the same step here.
        QTRY_COMPARE(readOrDropped(), qint64(sent));
        // The marker's 6 bytes and the buffer's remainder at the next read already make up a full
        // buffer. Bytes that arrived after that come on top.
        QVERIFY(kept >= linelimits::BUFFER_BYTES);
        QVERIFY(log.lines().filter("bytes dropped").size() <= reads);
    }

    // Whether the peer floods. A converter sends at most 11520 bytes a second.
    void aFloodIsABurstFasterThanTheLineThatOutlastsAnExchange_data()
    {
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<bool>("flood");
        // 115 bytes every 10 ms are 11500 a second, just below what a converter can send.
        Arrivals atLineSpeed, fast, answers, lateReader, backlog;
        for (int ms = 0; ms <= 60000; ms += 10)
            atLineSpeed << qMakePair(ms, 115);
        // 1101 arrivals of 4096 bytes make about 4.5 million bytes in 1.1 seconds.
        for (int ms = 0; ms <= 1100; ms += 1)
            fast << qMakePair(ms, 4096);
        // 300 bytes every 50 ms are 6000 a second, about half the line speed.
        for (int ms = 0; ms <= 60000; ms += 50)
            answers << qMakePair(ms, 300);
        // The gaps are the same 50 ms as in answers, but each arrival brings 65536 bytes, about
        // 1.3 million a second. A gap alone must therefore not clear the peer of flooding.
        for (int ms = 0; ms <= 1200; ms += 50)
            lateReader << qMakePair(ms, 65536);
        // 60000 bytes at once and then 500 arrivals of 115 make 117500 bytes in 5 seconds, about
        // twice the line speed on average. It is still no flood, because after the first moment
        // the bytes come no faster than the line.
        backlog << qMakePair(0, 60000);
        for (int ms = 10; ms <= 5000; ms += 10)
            backlog << qMakePair(ms, 115);
        QTest::newRow("a converter's console at line speed for a minute") << atLineSpeed << false;
        QTest::newRow("4 MB in a second") << fast << true;
        QTest::newRow("answers of 300 bytes, each after a pause") << answers << false;
        QTest::newRow("a reader late by 50 ms each time") << lateReader << true;
        QTest::newRow("a server's backlog, then line speed") << backlog << false;
    }
    void aFloodIsABurstFasterThanTheLineThatOutlastsAnExchange()
    {
        QFETCH(Arrivals, arrivals);
        QFETCH(bool, flood);
        InflowWatch watch;
        // Times are built from a fixed start and handed to note, so a minute of traffic is checked
        // without waiting for it.
        const InflowWatch::Clock::time_point start{};
        bool flooded = false;
        // note stands to the left of the ||, so the watch sees each arrival even after it has
        // reported a flood. The other way round, the first true would end the calls.
        for (const auto &[ms, bytes] : arrivals) {
            if (bytes > 0)
                flooded = watch.note(bytes, start + std::chrono::milliseconds(ms)) || flooded;
        }
        QCOMPARE(flooded, flood);
    }

    void recentPortsKeepTheLastFiveOnce_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << QStringList{} << "tcp://a:1" << QStringList{"tcp://a:1"};
        QTest::newRow("again moves to the front")
            << QStringList{"/dev/ttyUSB0", "tcp://a:1"} << "tcp://a:1" << QStringList{"tcp://a:1", "/dev/ttyUSB0"};
        // Five ports are kept, so putting "6" in front pushes out "5", the last of the list.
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
        // "ttyS0" and "tty" match neither pattern below, and ".ttyUSB5" starts with a dot, so
        // these three must be absent from the list.
        for (const char *name : {"ttyUSB10", "ttyACM0", "ttyUSB2", "ttyS0", "tty", ".ttyUSB5"}) {
            QFile node(dev.filePath(name));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        const QString byId = dev.filePath("serial/by-id");
        QVERIFY(QFile::link("../../ttyUSB2", byId + "/usb-Maker_Adapter_A5-if00-port0"));
        // No ttyUSB9 was created, so this link leads nowhere, and it is expected in the list all
        // the same.
        QVERIFY(QFile::link("../../ttyUSB9", byId + "/usb-Gone_Adapter-if00"));
        const PortFolders folders{dev.path(), {"ttyUSB*", "ttyACM*"}, byId};
        // The order follows the patterns, ttyUSB before ttyACM, and within a pattern the number: 2
        // comes before 10, where plain text order would put 10 first.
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
