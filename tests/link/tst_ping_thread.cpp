/*
 * Runs the monitor thread against a scripted peer and checks what it reports, which session flags
 * it sets and when it keeps off the line. A test scripts the answers and prepares the session
 * before monitor->start(), then waits with QTRY checks, which also deliver the signals sent from
 * the monitor's thread. The bus lock is shared by the monitor and the workers, and the test itself
 * takes it to play a worker or to show that the monitor has let go of it.
 */
#include "DeviceTestFixture.h"
#include "PeerOnLine.h"
#include "link/FrameCatalogue.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"

#include <QtTest>

#include <memory>

// The connection monitor against a scripted peer on an in-memory serial line.
// Every signal is recorded as one text line, in the order the GUI would see it.
class TestPingThread : public QObject, private DeviceTestFixture {
    Q_OBJECT

    std::unique_ptr<PeerInMemory> onLine;
    // Borrowed from onLine, so it is valid only while that object lives.
    MemoryPeer *peer = nullptr;
    std::unique_ptr<PingThread> monitor;
    QStringList events;

    // Passing this as the context makes signals emitted on the monitor's thread run their lambdas
    // in the test's thread. The list of events therefore needs no lock, but it grows only while
    // the test processes events.
    void createMonitor()
    {
        monitor = std::make_unique<PingThread>(env->session);
        PingThread *m = monitor.get();
        connect(m, &PingThread::setConnectedTo, this, [this](const QString &mode) { events << "connected " + mode; });
        connect(m, &PingThread::enableGUI, this, [this](bool enable, bool lua) {
            events << QStringLiteral("enable %1 %2").arg(enable).arg(lua);
        });
        connect(m, &PingThread::loadFromDevice, this, [this] { events << "load"; });
        connect(m, &PingThread::noFirmware, this, [this] { events << "noFirmware"; });
        connect(m, &PingThread::setStatusLabel, this, [this](const UiText &s) { events << "status " + s.source(); });
        // The flag is written as 1 or 0, and an empty text leaves two blanks, as in "log  1".
        connect(m, &PingThread::appendLog, this, [this](const QString &text, bool hide) {
            events << QStringLiteral("log %1 %2").arg(text).arg(hide);
        });
        connect(m, &PingThread::stopPingThread, this, [this](const UiText &msg) { events << "stop " + msg.source(); });
    }

private slots:
    void init()
    {
        setUpDevice(0.25);
        onLine = std::make_unique<PeerInMemory>();
        QString error;
        QVERIFY2(onLine->start(env->session, &error), qPrintable(error));
        peer = onLine->peer.get();
        events.clear();
        createMonitor();
    }
    void cleanup()
    {
        // The monitor was built on env->session, so it goes before the device is torn down.
        monitor.reset();
        tearDownDevice(onLine);
    }

    void pongPattern_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::newRow("MBUS with line break") << "PONG MBUS\r\n" << "MBUS" << false;
        QTest::newRow("second word NBIOT") << "PONG MBUS NBIOT" << "MBUS" << true;
        // The underscore counts as part of the word, so RS485 is not found in it. The FF row below
        // fails likewise, because a 0xFF byte reaches the parser as two letters.
        QTest::newRow("joined word is no mode") << "PONG RS485_NBIOT" << "" << false;
        QTest::newRow("two blanks after PONG") << "PONG  MBUS" << "" << false;
        QTest::newRow("text before is harmless") << "xx\r\nPONG WMBUS" << "WMBUS" << false;
        QTest::newRow("high byte lengthens the word") << "PONG MBUSFF" << "" << false;
        QTest::newRow("unknown mode") << "PONG LORA" << "" << false;
        QTest::newRow("BOOT") << "PONG BOOT" << "BOOT" << false;
        QTest::newRow("nothing") << "" << "" << false;
    }
    void pongPattern()
    {
        QFETCH(QString, answer);
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        const auto pong = PingThread::parsePong(answer);
        // An empty mode in the table stands for an answer that must not parse at all.
        QCOMPARE(pong.has_value(), !mode.isEmpty());
        if (pong) {
            QCOMPARE(pong->mode, mode);
            QCOMPARE(pong->nbiot, nbiot);
        }
    }

    void validAnswersReportAndLoadOnce()
    {
        peer->setDefaultAnswer("PONG MBUS\r\n");
        monitor->start();
        // Waiting for the second report gives a repeated load the chance to show up before the
        // count is checked.
        QTRY_VERIFY_WITH_TIMEOUT(events.count("connected MBUS") >= 2, 5000);
        QCOMPARE(events.mid(0, 4), (QStringList{"log  1", "connected MBUS", "enable 1 0", "load"}));
        QCOMPARE(events.count("load"), 1);
        QVERIFY(!env->session.firstRun.load());
        QVERIFY(!env->session.isBoot.load());
    }

    // The flag follows the latest answer: NBIOT in the first sets it, and the next one without
    // that word clears it.
    void everyAnswerSetsTheNbIotFlagAnew()
    {
        peer->queueAnswer("PONG MBUS NBIOT\r\n");
        peer->setDefaultAnswer("PONG MBUS\r\n");
        env->session.isNBIoT = false;
        monitor->start();
        QTRY_VERIFY(env->session.isNBIoT.load());
        QTRY_VERIFY_WITH_TIMEOUT(!env->session.isNBIoT.load(), 5000);
    }

    void bootloaderOnlyReportsNoFirmwareOnce()
    {
        peer->setDefaultAnswer("PONG BOOT\r\n");
        monitor->start();
        QTRY_VERIFY_WITH_TIMEOUT(events.count("connected BOOT") >= 2, 5000);
        QCOMPARE(events.count("noFirmware"), 1);
        QCOMPARE(events.count("load"), 0);
        QVERIFY(events.contains("enable 0 0"));
        QVERIFY(env->session.isBoot.load());
        // Still true, unlike after a normal mode, as a bootloader answer triggers no load.
        QVERIFY(env->session.firstRun.load());
    }

    void fourthInvalidAnswerDisablesAndTriesToEndTheConsole_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("status");
        QTest::newRow("never answered") << true << "status Waiting for device to connect";
        QTest::newRow("answered before") << false << "status Device not responding!";
    }
    void fourthInvalidAnswerDisablesAndTriesToEndTheConsole()
    {
        QFETCH(bool, firstRun);
        QFETCH(QString, status);
        // The flag selects the status text: waiting for a device that has not answered yet, or
        // reporting one that has stopped.
        env->session.firstRun = firstRun;
        peer->setDefaultAnswer("garbage");
        monitor->start();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains(status), 5000);
        // Four invalid answers shown, however many of the garbage answers a
        // busy machine let arrive within each answer wait.
        const QStringList first = events.mid(0, 6);
        // The 0 means the text is shown. The pattern also takes an empty text or several answers
        // run together, so timing does not decide the result.
        QCOMPARE(first.filter(QRegularExpression("^log (garbage)* 0$")).size(), 4);
        QCOMPARE(first.mid(4), (QStringList{status, "enable 0 0"}));
        // The next cycle first sends the console escape, then pings again.
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("enable 0 1"), 5000);
        QTRY_VERIFY(peer->received().contains("cont\ncont\ncont\ncont\ncont\n"));
        QVERIFY(log->lines().contains("Trying to exit Lua interactive mode..."));

        // The same monitor must recover by itself once a valid answer arrives, without being
        // started again.
        peer->setDefaultAnswer("PONG RS485\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected RS485"), 5000);
    }

    void lostLineStopsTheMonitor()
    {
        peer->setDefaultAnswer("PONG MBUS\r\n");
        monitor->start();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected MBUS"), 5000);
        peer->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("stop UART disconnected!"), 5000);
        // The thread has to end by itself, as stop() is not called here. Only then does a free
        // lock show that it was released on the way out.
        QVERIFY(monitor->wait(2000));
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    void noPingWhileAWorkerHoldsTheLock()
    {
        peer->setDefaultAnswer("PONG MBUS\r\n");
        // Taken before start(), so that the monitor cannot slip in a ping first.
        env->session.busLock()->lock();
        monitor->start();
        QTest::qWait(300);
        QCOMPARE(peer->frames().size(), 0);
        env->session.busLock()->unlock();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected MBUS"), 5000);
    }

    // A console that is just starting has been sent its activation frame
    // but its worker does not hold the lock yet: a ping now would end it.
    void noPingWhileTheConsoleStarts()
    {
        peer->setDefaultAnswer("PONG MBUS\r\n");
        env->session.consoleStarting = true;
        monitor->start();
        QTest::qWait(300);
        QCOMPARE(peer->frames().size(), 0);
        // The wait of up to a second allows for a poll that holds the lock at this moment.
        QVERIFY(env->session.busLock()->tryLock(1000));  // only polled, never kept
        env->session.busLock()->unlock();
        env->session.consoleStarting = false;
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected MBUS"), 5000);
    }

    // The lock keeps the monitor waiting while both the exit request and stop() are made. Once it
    // is free, the thread must still send the cont lines but no ping frame, and then end.
    void stoppingWithExitLuaPendingRunsItOnceMore()
    {
        env->session.busLock()->lock();
        monitor->requestExitLua();
        monitor->start();
        monitor->stop();
        env->session.busLock()->unlock();
        QVERIFY(monitor->wait(5000));
        QVERIFY(peer->received().startsWith("cont\n"));
        QCOMPARE(peer->frames().size(), 0);
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    // The console hands the converter back through the session, to the monitor of that session only.
    void consoleEndReachesTheSessionsMonitor()
    {
        // Declared before its monitor, so the session outlives it. Neither monitor is started, as
        // only the request flag is read.
        ConverterSession other;
        const PingThread otherMonitor(other);
        QVERIFY(!monitor->exitLuaRequested());
        env->session.askMonitorToEndConsole();
        QVERIFY(monitor->exitLuaRequested());
        QVERIFY(!otherMonitor.exitLuaRequested());
        // Destroying the monitor must also detach it from the session, or the next call would
        // reach a deleted object. The reset in cleanup() then finds an empty pointer, which is
        // harmless.
        monitor.reset();
        env->session.askMonitorToEndConsole();  // none attached any more: nothing to reach
    }
};

// The Qt event loop is needed here even without a GUI, as it delivers the monitor's queued
// signals.
QTEST_GUILESS_MAIN(TestPingThread)
#include "tst_ping_thread.moc"
