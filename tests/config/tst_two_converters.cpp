/*
 * Runs two sessions side by side, each with its own simulated converter, and checks that the
 * failure of one leaves the other untouched. Both monitors first report which converter they see;
 * they are then stopped, and a load runs on each session with one of the two lines unplugged. The
 * converters differ in mode, NB-IoT and build date, so a value that strayed into the wrong session
 * would show.
 */
#include "SampleConverterState.h"
#include "ScopedTimingScale.h"
#include "SimOnLine.h"
#include "TestLog.h"
#include "WorkerRecorder.h"
#include "config/LoadFromDeviceThread.h"
#include "link/ConverterSession.h"
#include "link/PingThread.h"

#include <QtTest>

#include <memory>

namespace {

using sampleconverter::IDENTITY;
using sampleconverter::mbusState;

// One converter with its own session, monitor and load, all on threads of their own.
struct Converter {
    // Declared first and so destroyed last: the simulator and the monitor are both started on it.
    ConverterSession session;
    SimInMemory sim;
    std::unique_ptr<PingThread> monitor;
    QString mode;
    WorkerRecorder recorded;

    bool start(const sim::SimOptions &options)
    {
        QString error;
        if (!sim.start(session, options, mbusState(), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        monitor = std::make_unique<PingThread>(session);
        // With the monitor object as context the slot runs in the thread that created it, so mode
        // needs no lock. Signals from the monitor's thread arrive only while the creating thread
        // handles events, as it does within QTRY_COMPARE_WITH_TIMEOUT.
        QObject::connect(monitor.get(), &PingThread::setConnectedTo, monitor.get(),
                         [this](const QString &word) { mode = word; });
        monitor->start();
        return true;
    }
    // Needs a start() that returned true, as monitor is null until then.
    void stopMonitor()
    {
        monitor->stop();
        monitor->waitForEnd();
    }
};

} // namespace

// Two converters served at once in one process, one of them failing:
// nothing of one session reaches the other.
class TestTwoConverters : public QObject {
    Q_OBJECT

    const ScopedTimingScale timingScale{0.5};
    std::unique_ptr<TestLog> log;

private slots:
    void init() { log = std::make_unique<TestLog>(); }
    void cleanup() { log.reset(); }

    void sessionsInParallelKeepToTheirOwnConverter()
    {
        Converter good;
        Converter failing;
        sim::SimOptions goodOptions;
        goodOptions.buildDate = QStringLiteral("Dec  3 2019 14:05:09");
        sim::SimOptions failingOptions;
        failingOptions.mode = QStringLiteral("RS485");
        failingOptions.nbiot = true;
        QVERIFY(good.start(goodOptions));
        QVERIFY(failing.start(failingOptions));
        QTRY_COMPARE_WITH_TIMEOUT(good.mode, QStringLiteral("MBUS"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(failing.mode, QStringLiteral("RS485"), 10000);
        QVERIFY(!good.session.isNBIoT.load());
        QVERIFY(failing.session.isNBIoT.load());
        good.stopMonitor();
        failing.stopMonitor();

        // Both loads run at once; the second converter's adapter is pulled out meanwhile.
        LoadFromDeviceThread goodLoad(good.session);
        LoadFromDeviceThread failingLoad(failing.session);
        good.recorded.watch(&goodLoad);
        failing.recorded.watch(&failingLoad);
        // The line is gone before either load starts, so the failing load cannot read a block; the
        // check for empty blockReads() below relies on that.
        failing.sim.converter->unplug();
        goodLoad.start();
        failingLoad.start();
        // The limit turns a hanging load into a failed test.
        QVERIFY(goodLoad.wait(60000));
        QVERIFY(failingLoad.wait(60000));
        goodLoad.waitForEnd();
        failingLoad.waitForEnd();

        QVERIFY(good.recorded.info.has_value());
        QVERIFY(!good.recorded.failure.has_value());
        QCOMPARE(QString::fromLatin1(good.recorded.identity->toHex().toUpper()), IDENTITY);
        QVERIFY(!failing.recorded.info.has_value());
        QVERIFY(failing.recorded.failure.has_value());
        // The working converter's frames reached it alone, and its build date its session alone.
        QVERIFY(!good.sim.blockReads().isEmpty());
        QVERIFY(failing.sim.blockReads().isEmpty());
        QVERIFY(good.session.fwBuild().startsWith(QStringLiteral("Dec  3 2019 14:05:09")));
        QCOMPARE(failing.session.fwBuild(), QString());
        // The finished and the failed load must both have given up their bus lock.
        QVERIFY(good.session.busLock()->tryLock());
        good.session.busLock()->unlock();
        QVERIFY(failing.session.busLock()->tryLock());
        failing.session.busLock()->unlock();
    }
};

QTEST_GUILESS_MAIN(TestTwoConverters)
#include "tst_two_converters.moc"
