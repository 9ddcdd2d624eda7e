/*
 * Runs the flashing worker thread from start to end and compares the sequence of signals it sends
 * to the interface, together with the frames and commands the simulator received. startSim()
 * prepares the converter and its fault, flash() runs one worker to its end, and watch() gathers
 * the signals as lines of text in `recorded`. Expected sequences are put together from
 * flashEvents(), restartEvents() and verifiedEnd(). The cases are a full flash with restart, a
 * refused page, a missing or vanished line, and a stop requested midway.
 */
#include "DeviceTestFixture.h"
#include "SimOnLine.h"
#include "WorkerEvents.h"
#include "bootload/BootloaderCommands.h"
#include "bootload/SendFirmwareThread.h"

#include <QtTest>

// The flashing worker against the simulated converter on an in-memory serial line.
using namespace bootload;
using Kind = sim::BootloaderFault::Kind;

namespace {

constexpr double SCALE = 0.1;

// 100 full pages and 5 bytes, so the last page sent from the file is mostly padding. i * 13 alone
// would make all pages equal; i / 251 shifts the pattern, as 251 does not divide the page size.
QByteArray sampleFirmware()
{
    QByteArray firmware(100 * PAGE_SIZE + 5, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>((i * 13 + i / 251) & 0xFF);
    return firmware;
}

// The worker's opening and the flash's progress up to page `lastPage`.
QStringList flashEvents(int lastPage = PAGE_COUNT - 1)
{
    // The second "progress 1" is the first report of the flash itself, the one before it the
    // worker's. With lastPage 6 the pages add 0, 1, 2, 3, 4, 4, as 0.809 * page is cut to a whole
    // number.
    QStringList events{"progress 0", "status Saving", "enable 0", "progress 1", "status Sending new firmware...",
                       "progress 1"};
    for (int page = 1; page <= lastPage; ++page)
        events << QStringLiteral("progress %1").arg(static_cast<int>(0.809 * page));
    return events;
}

QStringList restartEvents()
{
    // Multiplying before dividing keeps the integer steps: 0, 6, 13 and so on up to 14 * 100 / 15
    // = 93. The 0 appears twice, once as the reset of the bar and once as step 0.
    QStringList events{"status Restarting...", "progress 0"};
    for (int step = 0; step < 15; ++step)
        events << QStringLiteral("progress %1").arg(step * 100 / 15);
    return events << "progress 100" << "status Done!";
}

} // namespace

class TestSendFirmware : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;
    WorkerEvents recorded;

    void startSim(const QString &mode, const sim::BootloaderFault &fault = {})
    {
        sim::SimOptions options;
        options.mode = mode;
        QString error;
        QVERIFY2(sim.start(env->session, options, {}, &error), qPrintable(error));
        sim.converter->setBootloaderFault(fault);
        // The session has to agree with the simulator's mode before the worker starts: in the
        // bootloader the worker is expected to skip the clock frame.
        env->session.isBoot = mode == QLatin1String("BOOT");
    }

    // Call this before start(), or the first signals are missed. The test object is shared by all
    // cases, so the old events are dropped first. Direct connections run the lambdas in the
    // emitting thread at once, which keeps the order and needs no event loop here.
    void watch(SendFirmwareThread *worker)
    {
        recorded = {};
        recorded.watch(worker);
        connect(worker, &SendFirmwareThread::firmwareSent, worker, [this](bool ok) {
            recorded.events << QStringLiteral("sent %1").arg(ok);
        }, Qt::DirectConnection);
        connect(worker, &SendFirmwareThread::leftInBootloader, worker, [this] {
            recorded.events << QStringLiteral("left in bootloader");
        }, Qt::DirectConnection);
    }

    void flash(const QByteArray &firmware)
    {
        SendFirmwareThread worker(env->session, firmware);
        watch(&worker);
        worker.start();
        worker.waitForEnd();
    }

    // The result, then the interface back; the bus lock is free.
    QStringList verifiedEnd(const QString &status)
    {
        // A lock that is still held gives a text no event can equal, so the caller's comparison
        // fails and names the cause. A lock taken here is released at once.
        if (!env->session.busLock()->tryLock())
            return {"bus lock still held"};
        env->session.busLock()->unlock();
        return {QStringLiteral("sent %1").arg(status == "Done!"), "progress 100", "enable 1"};
    }
    // The converter was restarted into its bootloader before the flash failed: the user is told.
    void verifyErrorEnd()
    {
        const QStringList end = QStringList{"status Error!", "left in bootloader"} + verifiedEnd("Error!");
        // Five events: the error status, the notice, "sent 0", "progress 100" and "enable 1". The
        // bar and the controls come back after a failure just as after a success.
        QCOMPARE(recorded.events.mid(recorded.events.size() - 5), end);
        QCOMPARE(log->lines().filter(SendFirmwareThread::leftInBootloaderText().source()).size(), 1);
    }

private slots:
    void init()
    {
        setUpDevice(SCALE);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    void flashAndRestart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("frames");
        // Entering the bootloader takes two frames 254 and the restart four more. The running
        // converter gets frame 20 before them, seven frames in all.
        const QList<int> entries{254, 254};
        const QList<int> restart{254, 254, 254, 254};
        QTest::newRow("running converter: clock, then into its bootloader") << "RS485" << QList<int>{20} + entries + restart;
        QTest::newRow("converter in its bootloader: no clock") << "BOOT" << entries + restart;
    }
    void flashAndRestart()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, frames);
        startSim(mode);
        const QByteArray firmware = sampleFirmware();
        // Cleared first, so that the check after the flash shows that the worker set it.
        env->session.firstRun = false;

        flash(firmware);

        const QStringList flashEnd{"progress 99", "progress 100", "status Done!"};
        QCOMPARE(recorded.events, flashEvents() + flashEnd + restartEvents() + verifiedEnd("Done!"));
        QCOMPARE(sim.frameIdsWithoutRetries(), frames);
        QCOMPARE(sim.converter->firmware(), firmware + QByteArray(IMAGE_SIZE - firmware.size(), '\xFF'));
        QVERIFY(env->session.firstRun);
        // The new firmware starts: the monitor's next ping finds it and loads.
        QTRY_VERIFY(!sim.converter->inBootloader());
        // A converter that began in its bootloader comes up as MBUS; one that was running returns
        // to its earlier mode.
        QCOMPARE(sim.converter->state().value("mode").toString(), mode == "BOOT" ? QString("MBUS") : mode);
        const QStringList lines = log->lines();
        QVERIFY(lines.contains("Creating SendFirmwareThread"));
        QVERIFY(lines.contains("Deleting SendFirmwareThread"));
    }

    void failingPageEndsWithErrorWithoutRestart()
    {
        startSim("MBUS", {Kind::Refuse, 7});

        flash(sampleFirmware());

        QCOMPARE(recorded.events.mid(0, flashEvents(6).size()), flashEvents(6));
        // Together with the comparison above and verifyErrorEnd() this accounts for the whole
        // list: the opening, pages 1 to 6 and the five closing events, with nothing between.
        QCOMPARE(recorded.events.size(), flashEvents(6).size() + 5);
        verifyErrorEnd();
        QVERIFY(!recorded.events.contains("status Restarting..."));
        // Pages 0 to 6, then the erase of page 7 in six attempts and nothing after it.
        QCOMPARE(sim.converter->bootloaderCommands().size(), 1 + 2 * 6 + 6);
        QCOMPARE(sim.frameIdsWithoutRetries(), (QList<int>{20, 254}));
        QVERIFY(sim.converter->inBootloader());
    }

    void nothingSentNothingToTell()
    {
        startSim("MBUS");
        // Without a line no frame can go out, so the converter was not moved into its bootloader
        // and the notice about that must be absent.
        env->session.setSerialLine(nullptr);

        flash(sampleFirmware());

        QVERIFY(!recorded.events.contains("left in bootloader"));
        const QStringList end = QStringList{"status Error!"} + verifiedEnd("Error!");
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4), end);
    }

    void vanishedLineEndsTheFlash()
    {
        startSim("MBUS", {Kind::Vanish, 60});

        flash(sampleFirmware());

        QCOMPARE(recorded.events.mid(0, flashEvents(59).size()), flashEvents(59));
        verifyErrorEnd();
        QVERIFY(sim.converter->unplugged());
        // The second byte, 0x3C, is page 60, where the line went.
        QCOMPARE(sim.converter->bootloaderCommands().last(), QByteArray("\x5A\x3C"));
        QCOMPARE(log->lines().filter(QRegularExpression("^Exception while sending a new firmware: .+")).size(), 1);
    }

    void stopEndsBetweenPages()
    {
        startSim("BOOT");
        SendFirmwareThread worker(env->session, sampleFirmware());
        watch(&worker);
        worker.start();
        // Waits until the flash is well under way, so that the stop arrives between pages and not
        // before the first.
        QTRY_VERIFY(sim.converter->bootloaderCommands().size() >= 20);
        worker.requestStop();
        worker.waitForEnd();

        verifyErrorEnd();
        // With two commands to a page, fewer than 30 means that less than five more pages went out
        // after the 20 commands waited for.
        QVERIFY(sim.converter->bootloaderCommands().size() < 30);
        QCOMPARE(log->lines().filter(QRegularExpression("^Firmware upload stopped before page \\d+$")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSendFirmware)
#include "tst_send_firmware.moc"
