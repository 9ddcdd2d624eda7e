#include "DeviceTestFixture.h"
#include "SimOnLine.h"
#include "base/ProtocolTiming.h"
#include "link/PingThread.h"
#include "lua/ConsoleInput.h"
#include "lua/InteractiveModeThread.h"

#include <QtTest>

#include <memory>
#include <optional>

// The console worker against the simulated converter through an in-memory serial
// line, wired as the window wires it: its blank line comes back through
// sendNewline; the monitor resumes it through the session.
class TestConsoleWorker : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;
    sim::ConverterSim *converter = nullptr;
    std::unique_ptr<InteractiveModeThread> worker;
    std::unique_ptr<PingThread> monitor;
    // Signals of the worker and the monitor as text, in order of arrival. Nothing is removed
    // during a test, so later steps compare counts or skip the start-up entries by position.
    QStringList events;
    QString received;

    // With the test object as context, a signal emitted on another thread waits for the test's
    // event loop. So events and received may lag behind the worker until a QTRY_ macro or qWait()
    // lets them in.
    void watchWorker()
    {
        InteractiveModeThread *w = worker.get();
        connect(w, &InteractiveModeThread::enableGUI, this, [this](bool enable, bool lua) {
            // The flags print as 0 or 1: "enable 0 1" is enable false with lua true.
            events << QStringLiteral("enable %1 %2").arg(enable).arg(lua);
        });
        connect(w, &InteractiveModeThread::setStatusLabel, this, [this](const UiText &text) {
            events << QStringLiteral("status ") + text.source();
        });
        connect(w, &InteractiveModeThread::sendNewline, this, [this](const QString &text) {
            events << QStringLiteral("newline '%1'").arg(text);
            worker->sendLuaCode(luaconsole::chunkToLine(text));
        });
        connect(w, &InteractiveModeThread::interactiveModeReceive, this,
                [this](const QString &text) { received += text; });
    }

    void startMonitor()
    {
        monitor = std::make_unique<PingThread>(env->session);
        connect(monitor.get(), &PingThread::setConnectedTo, this, [this](const QString &mode) {
            events << QStringLiteral("connected ") + mode;
        });
        monitor->start();
    }

    // Returns once the status says active and a prompt has come in, so that code sent next meets a
    // console ready for it. The prompt check tells something only on the first start, since
    // received keeps its old text.
    void switchOnUntilActive()
    {
        worker->switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains(ACTIVE), 5000);
        QTRY_VERIFY(received.contains(QStringLiteral("> ")));
    }

    // The lock is given back at once, as the check itself must not leave the bus taken.
    void verifyBusLockFree()
    {
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    const QString ENTERING = QStringLiteral("status Entering LUA interactive console...");
    const QString ACTIVE = QStringLiteral("status -- LUA Interactive Console Active --");
    const QString RESET = QStringLiteral("status Device has been reset!");

private slots:
    void init()
    {
        setUpDevice(1.0);
        QString error;
        QVERIFY2(sim.start(env->session, {}, {}, &error), qPrintable(error));
        converter = sim.converter.get();
        events.clear();
        received.clear();
        worker = std::make_unique<InteractiveModeThread>(env->session);
        watchWorker();
    }
    void cleanup()
    {
        worker.reset();
        monitor.reset();
        tearDownDevice(sim);
    }

    void consoleRunsChunksAndKeys()
    {
        const PingThread idleMonitor(env->session);
        switchOnUntilActive();
        QVERIFY(env->session.interactiveModeActive.load());
        QCOMPARE(sim.frameIds(), QList<int>{18});
        QCOMPARE(events, (QStringList{"enable 0 1", ENTERING, "newline ' '", ACTIVE}));
        // The start-up text is dropped; the blank line's echo and prompt come through.
        QVERIFY(!received.contains(QStringLiteral("interactive console started")));
        QVERIFY(!env->session.busLock()->tryLock());

        worker->sendLuaCode(luaconsole::chunkToLine(QStringLiteral("a = 20 -- twenty\nprint(a + 1)")));
        QTRY_VERIFY(received.contains(QStringLiteral("a = 20 print(a + 1)\r\n21\r\n> ")));
        // One run-log line per line received; the prompt, which has no line
        // end, once the console is quiet.
        const auto answerLine = [this] { return log->lines().indexOf(QStringLiteral("21\\r\\n")); };
        QTRY_VERIFY(answerLine() > 0 && log->lines().mid(answerLine()).contains(QStringLiteral("> ")));
        const int answer = answerLine();
        QVERIFY(log->lines().at(answer - 1).endsWith(QStringLiteral("a = 20 print(a + 1)\\r\\n")));
        for (const QChar key : QStringLiteral("print(a)\r"))
            QVERIFY(luaconsole::sendKey(env->session, key));
        QTRY_VERIFY(received.contains(QStringLiteral("print(a)\r\n20\r\n> ")));
        QVERIFY(log->lines().contains(QStringLiteral("-> sending user code:")));

        worker->switchOff();
        QVERIFY(!worker->isRunning());
        QCOMPARE(events.last(), QStringLiteral("enable 1 0"));
        QVERIFY(!env->session.interactiveModeActive.load());
        QVERIFY(idleMonitor.exitLuaRequested());
        QVERIFY(log->lines().contains(QStringLiteral("Stopping Interactive LUA Thread")));
        verifyBusLockFree();
    }

    // The monitor is asked to end the console before the run lets go of the
    // bus: the moment the stop request is set, this console waits for its run
    // to end (the bus is free then) and looks whether the monitor was asked.
    void theMonitorIsAskedBeforeTheBusIsFree()
    {
        class WatchedConsole : public InteractiveModeThread {
        public:
            WatchedConsole(ConverterSession &session, const PingThread &monitor)
                : InteractiveModeThread(session)
                , m_monitor(monitor)
            {
            }
            std::optional<bool> askedWhenFree;

        protected:
            void onStopRequested() override
            {
                if (askedWhenFree)
                    return;
                wait();
                askedWhenFree = m_monitor.exitLuaRequested();
            }

        private:
            const PingThread &m_monitor;
        };
        // Never started; the member outlives the console (cleanup()).
        monitor = std::make_unique<PingThread>(env->session);
        worker = std::make_unique<WatchedConsole>(env->session, *monitor);
        watchWorker();
        switchOnUntilActive();
        worker->switchOff();
        QCOMPARE(static_cast<WatchedConsole *>(worker.get())->askedWhenFree, std::optional<bool>(true));
        verifyBusLockFree();
    }

    // Switched on from the GUI thread over a line that is gone (closed after
    // a lost line): it does not start, nor wait there for the line to open.
    void aClosedLineIsNotWaitedFor()
    {
        env->session.serialLine()->close();
        worker->switchOn();
        QVERIFY(!worker->isRunning());
        QVERIFY(events.isEmpty());
        verifyBusLockFree();
    }

    void silentConverterKeepsItStartingUntilSwitchedOff()
    {
        converter->setFault(sim::Fault::Silent);
        worker->switchOn();
        // Time enough to show that a missing answer neither ends the worker nor makes it active:
        // no blank line is requested and only the two start-up events are there.
        QTest::qWait(300);
        QVERIFY(worker->isRunning());
        QCOMPARE(events, (QStringList{"enable 0 1", ENTERING}));
        worker->switchOff();
        QVERIFY(!worker->isRunning());
        QCOMPARE(events, (QStringList{"enable 0 1", ENTERING, "enable 1 0"}));
        verifyBusLockFree();
    }

    void bootloaderBannerHaltsTheConsole()
    {
        switchOnUntilActive();
        converter->restart();
        QTRY_VERIFY_WITH_TIMEOUT(!worker->isRunning(), 5000);
        QVERIFY(received.contains(QStringLiteral("BOOTLOADER v1.2")));
        // The first four events belong to the start-up checked in consoleRunsChunksAndKeys().
        QCOMPARE(events.mid(4), (QStringList{RESET, "enable 0 0", "enable 1 0"}));
        // A reset leaves the flag set, unlike a switch-off or a lost line. The monitor can tell by
        // it that a console was open and should be resumed.
        QVERIFY(env->session.interactiveModeActive.load());
        const QStringList lines = log->lines();
        QVERIFY(lines.indexOf(QStringLiteral("Device has been reset!"))
                < lines.indexOf(QStringLiteral("Stopping Interactive LUA Thread")));
        verifyBusLockFree();
    }

    void monitorResumesTheConsoleAfterEachRestart()
    {
        timing::setTimingScaleForTests(0.5);
        env->session.firstRun = false;
        startMonitor();
        QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("connected MBUS")), 5000);
        switchOnUntilActive();

        for (int restart = 1; restart <= 2; ++restart) {
            converter->restart();
            QTRY_VERIFY_WITH_TIMEOUT(events.count(RESET) == restart, 5000);
            // The first start already counted once, so restart 1 needs two active messages and
            // restart 2 needs three.
            QTRY_VERIFY_WITH_TIMEOUT(events.count(ACTIVE) == restart + 1, 10000);
            QVERIFY(converter->inConsole());
        }
        // The banner of the last restart is still in the received text, yet
        // the resumed console keeps running.
        QTest::qWait(200);
        QVERIFY(worker->isRunning());
        QCOMPARE(events.count(RESET), 2);
        QCOMPARE(log->lines().count(QStringLiteral("Lua interactive mode was active before reset")), 2);
        worker->sendLuaCode(QStringLiteral("print('back')"));
        QTRY_VERIFY(received.contains(QStringLiteral("back\r\n> ")));

        worker->switchOff();
        QTRY_VERIFY_WITH_TIMEOUT(!converter->inConsole(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(log->lines().contains(QStringLiteral("Resuming Ping thread")), 5000);
        // Earlier connections are in the list already; only a further one proves that pings are
        // answered again after the console was left.
        const int connected = events.count(QStringLiteral("connected MBUS"));
        QTRY_VERIFY_WITH_TIMEOUT(events.count(QStringLiteral("connected MBUS")) > connected, 5000);
    }

    void lostLineEndsTheConsole()
    {
        switchOnUntilActive();
        converter->unplug();
        // The line tells its loss on the next write.
        worker->sendLuaCode(QStringLiteral("print(1)"));
        QTRY_VERIFY_WITH_TIMEOUT(!worker->isRunning(), 5000);
        // With the line gone there is no console to resume, so here the flag is cleared.
        QVERIFY(!env->session.interactiveModeActive.load());
        QCOMPARE(events.last(), QStringLiteral("enable 1 0"));
        QVERIFY(log->lines().filter(QStringLiteral("Interactive console: the serial line failed")).size() == 1);
        verifyBusLockFree();
    }
};

QTEST_GUILESS_MAIN(TestConsoleWorker)
#include "tst_console_worker.moc"
