/*
 * Runs the thread that writes a configuration against a simulated converter and checks the frames
 * sent, the signals raised, the log and the reported outcome. A test starts the simulator on the
 * fixture's session, turns sample values into a PreparedConfig with prepared(), and hands that to
 * save(), which blocks until the writer has ended. What the writer signalled then stands in the
 * shared recorder. Session fields that shape the write, such as the bus variant, are set before
 * the writer starts.
 */
#include "DeviceTestFixture.h"
#include "SampleValues.h"
#include "SimOnLine.h"
#include "WorkerRecorder.h"
#include "config/ConnectionRecord.h"
#include "config/LoraRecord.h"
#include "config/PrepareConfig.h"
#include "config/TimingRecord.h"
#include "link/FrameCatalogue.h"
#include "base/ProtocolTiming.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

// The writer against the simulated converter on an in-memory serial line.
namespace {

const QList<int> RESETS{254, 254, 254, 254};

// A refusal aborts the whole run through qFatal(), since no test here can go on without a prepared
// configuration. Pass the moment when the converter's clock is compared with it later.
PreparedConfig prepared(const ConfigValues &values, bool isNBIoT, const QDateTime &moment = QDateTime::currentDateTime())
{
    const Result<PreparedConfig> preparation = prepareDataForSaving(values, isNBIoT, moment);
    if (!preparation)
        qFatal("refused: %s", qPrintable(preparation.failure().detail.source()));
    return preparation.value();
}

} // namespace

class TestSaveToDevice : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;
    // Holds the signals of the latest worker only, since save() and load() both reset it; check a
    // write's result before calling load().
    WorkerRecorder recorded;

    void startSim(const QString &mode, bool nbiot)
    {
        sim::SimOptions options;
        options.mode = mode;
        options.nbiot = nbiot;
        QString error;
        QVERIFY2(sim.start(env->session, options, {}, &error), qPrintable(error));
    }

    // The hook runs after the recorder is connected and before the thread starts. Qt calls slots
    // in the order they were connected, so a direct slot added by the hook comes after the
    // recorder's. The writer is a local object, so its thread has to end before this method
    // returns.
    void save(const PreparedConfig &configuration, const std::function<void(SaveToDeviceThread &)> &prepare = {})
    {
        recorded = {};
        SaveToDeviceThread writer(env->session, configuration);
        recorded.watch(&writer);
        if (prepare)
            prepare(writer);
        writer.start();
        writer.waitForEnd();
    }

    DeviceInfo load()
    {
        recorded = {};
        LoadFromDeviceThread reader(env->session);
        recorded.watch(&reader);
        reader.start();
        reader.waitForEnd();
        // A failed load yields an empty DeviceInfo, which the comparisons in the test then reject.
        return recorded.info.value_or(DeviceInfo());
    }

private slots:
    void init()
    {
        // The answers are there within the write: short waits lose none.
        setUpDevice(0.05);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    void frameOrder_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<bool>("onlyLua");
        QTest::addColumn<QString>("newDevAddr");
        QTest::addColumn<QList<int>>("ids");
        // RS485 has 4, 9 and 10 where M-Bus has 1, 5 and 6; NB-IoT has 32 in place of 3. With only
        // Lua the bus frames drop out, and a changed DEVADDR adds 27 just before 19.
        QTest::newRow("M-Bus") << "MBUS" << false << false << "" << QList<int>{1, 5, 5, 5, 6, 6, 2, 3, 20, 19} + RESETS;
        QTest::newRow("RS485") << "RS485" << false << false << "" << QList<int>{4, 9, 9, 9, 10, 10, 2, 3, 20, 19} + RESETS;
        QTest::newRow("NB-IoT") << "MBUS" << true << false << "" << QList<int>{1, 5, 5, 5, 6, 6, 2, 32, 20, 19} + RESETS;
        QTest::newRow("only Lua") << "S0" << false << true << "" << QList<int>{2, 3, 20, 19} + RESETS;
        QTest::newRow("DEVADDR changed")
            << "MBUS" << false << false << "26011B2D" << QList<int>{1, 5, 5, 5, 6, 6, 2, 3, 20, 27, 19} + RESETS;
    }
    void frameOrder()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(bool, onlyLua);
        QFETCH(QString, newDevAddr);
        QFETCH(QList<int>, ids);
        // S0 gets the M-Bus variant as well, which does not show in its row because no bus frames
        // are expected there.
        env->session.busVariant = mode == QLatin1String("RS485") ? BusVariant::Rs485 : BusVariant::Mbus;
        env->session.isNBIoT = nbiot;
        env->session.useOnlyLua = onlyLua;
        startSim(mode, nbiot);
        ConfigValues values = sampleMbusValues();
        if (!newDevAddr.isEmpty())
            values.setDevAddrText = newDevAddr;
        save(prepared(values, nbiot));
        QCOMPARE(sim.frameIdsWithoutRetries(), ids);
        QVERIFY(!recorded.failure);
        QVERIFY(env->session.firstRun);
        if (!newDevAddr.isEmpty()) {
            // The position in the expected list, 9 in this row, also picks the received frame,
            // which works as long as no earlier frame was repeated. The address sits in bytes 7 to
            // 10, in the order of its text: 26 01 1B 2D.
            const QByteArray frame = sim.converter->receivedFrames().at(ids.indexOf(27));
            QCOMPARE(frame.mid(7, 4).toHex().toUpper(), newDevAddr.toLatin1());
        }
    }

    void progressAndStatus()
    {
        startSim("MBUS", false);
        ConfigValues values = sampleMbusValues();
        values.setDevAddrText = QStringLiteral("26011B2D");
        save(prepared(values, false));
        QStringList expected{"progress 0", "status Saving", "enable 0", "progress 10"};
        for (int percent : {35, 50, 75, 80, 90, 95, 97, 99})
            expected << QStringLiteral("progress %1").arg(percent);
        expected << "status Restarting..." << "progress 0";
        // Integer division gives 0, 6, 13, 20 and so on up to 93; the 100 follows separately. The
        // 0 of the first step comes on top of the one sent right after the status.
        for (int step = 0; step < 15; ++step)
            expected << QStringLiteral("progress %1").arg(step * 100 / 15);
        expected << "progress 100" << "status Done!" << "progress 100" << "enable 1";
        QCOMPARE(recorded.events, expected);
        const QStringList lines = log->lines();
        QVERIFY(lines.contains("Creating SaveToDeviceThread"));
        QVERIFY(lines.contains("Deleting SaveToDeviceThread"));
        // Succeeds only if the writer has released the bus; unlocked at once so that the test does
        // not keep it.
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    // The converter stops answering at the second request: the write ends
    // there, sends nothing after it and restarts nothing.
    void silentConverterEndsTheWrite()
    {
        startSim("MBUS", false);
        // One frame with id 5 is still answered, the next one is not.
        sim.converter->setBreakdown({sim::Breakdown::Kind::FallSilent, 5, 1});
        QElapsedTimer clock;
        clock.start();
        save(prepared(sampleMbusValues(), false));
        QVERIFY(clock.elapsed() < 30000);
        const QList<int> ids = sim.frameIds();
        QCOMPARE(ids.mid(0, 3), (QList<int>{1, 5, 5}));
        // The unanswered frame may be repeated, so the set of ids is compared and not their count;
        // another id would mean that the writer went on.
        QCOMPARE(QSet<int>(ids.begin(), ids.end()), (QSet<int>{1, 5}));
        const QString reason =
            "The converter did not acknowledge \"MBUS requests\" and answers no more; it was not restarted.";
        QCOMPARE(recorded.failure, std::optional<QString>(reason));
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Configuration not saved completely!", "failed " + reason, "progress 100",
                              "enable 1"}));
        QVERIFY(log->lines().contains("No answer from the converter; not written: MBUS requests, MBUS responses, "
                                      "Timing, LoRa, Set time and date, Lua status; the converter was not restarted"));
        QVERIFY(recorded.outcome.has_value());
        // The first frame of the requests was answered, yet that part counts as not written
        // because the rest of it was not.
        QCOMPARE(recorded.outcome->written, QList<WritePart>{WritePart::BusSettings});
        QCOMPARE(writePartNames(recorded.outcome->notWritten),
                 (QStringList{"requests", "responses", "period", "LoRa settings", "time and date", "Lua on/off"}));
        QVERIFY(!recorded.outcome->lineLost);
    }

    // The adapter is pulled while the requests are written, or while the
    // converter restarts: the write ends at once, says which parts it left
    // written and which not, and never claims the restart done.
    void unplugDuringTheWrite_data()
    {
        QTest::addColumn<QString>("unplugAt");
        QTest::addColumn<QList<WritePart>>("written");
        QTest::addColumn<QList<WritePart>>("notWritten");
        // Listed in the order of writing, so that one cut splits it into written and not written.
        const QList<WritePart> all{WritePart::BusSettings, WritePart::Requests, WritePart::Responses,
                                   WritePart::Timing, WritePart::Lora, WritePart::TimeAndDate, WritePart::LuaStatus};
        // Progress 35 comes once the bus settings are through, which leaves one part written and
        // six not.
        QTest::newRow("requests") << "progress 35" << all.mid(0, 1) << all.mid(1);
        QTest::newRow("restart") << "status Restarting..." << all << QList<WritePart>{};
    }
    void unplugDuringTheWrite()
    {
        QFETCH(QString, unplugAt);
        QFETCH(QList<WritePart>, written);
        QFETCH(QList<WritePart>, notWritten);
        startSim("MBUS", false);
        QElapsedTimer clock;
        clock.start();
        save(prepared(sampleMbusValues(), false), [this, unplugAt](SaveToDeviceThread &writer) {
            // The last recorded event tells how far the write has come. The unplugged() check
            // keeps a repeated event from pulling the adapter twice.
            const auto unplugOnce = [this, unplugAt] {
                if (recorded.events.last() == unplugAt && !sim.converter->unplugged())
                    sim.converter->unplug();
            };
            // Direct, so the slot runs in the emitting thread and the line is gone before the
            // writer continues; a queued call would let it send on.
            connect(&writer, &SaveToDeviceThread::setProgress, &writer, unplugOnce, Qt::DirectConnection);
            connect(&writer, &SaveToDeviceThread::setStatusLabel, &writer, unplugOnce, Qt::DirectConnection);
        });
        // Retrying the remaining frames would take over 4 s each.
        QVERIFY(clock.elapsed() < 8000);
        QCOMPARE(recorded.failure, std::optional<QString>("UART disconnected!"));
        QVERIFY(!recorded.events.contains("status Done!"));
        QVERIFY(recorded.outcome.has_value());
        QCOMPARE(recorded.outcome->written, written);
        QCOMPARE(recorded.outcome->notWritten, notWritten);
        QVERIFY(recorded.outcome->lineLost);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 3),
                 (QStringList{"failed UART disconnected!", "progress 100", "enable 1"}));
        if (notWritten.isEmpty()) {
            QVERIFY(recorded.events.contains("status Line lost during the restart!"));
        } else {
            QVERIFY(!recorded.events.contains("status Restarting..."));
            QVERIFY(recorded.events.contains("status Configuration not saved completely!"));
            QVERIFY(log->lines().contains("Serial line lost; not written: MBUS requests, MBUS responses, Timing, "
                                          "LoRa, Set time and date, Lua status; the converter was not restarted"));
        }
        // Two failed sends plus the reset frames are allowed for; retries of the remaining frames
        // would show up here as further lines.
        QVERIFY(log->lines().filter("sendFrame exception: ").size() <= 2 + timing::RESTART_RESET_FRAMES);
    }

    void writtenConfigurationReadsBackTheSame()
    {
        // The restart's progress ramp outlasts the converter's 300 ms restart,
        // so that the read-back finds it answering.
        timing::setTimingScaleForTests(0.5);
        startSim("MBUS", false);
        ConfigValues values = sampleMbusValues();
        values.connection = {"19200", 1, "2", 2500, 5, "7"};
        // Joins the two requests of the sample; all three must come back in this order.
        values.requests << QStringLiteral("1103006B00037687");
        values.responses = {{QStringLiteral("2"), "3", "2"}, {QStringLiteral("0"), "17", "8"}};
        values.timing = {60, 60};
        values.lora = {1, 0, 3, "8 dBm"};
        values.setDevAddrText = QStringLiteral("26011B2D");
        values.useLuaIndex = 0;
        // Taken once here, since the same moment is written to the converter and compared at the
        // end.
        const QDateTime moment = QDateTime::currentDateTime();
        save(prepared(values, false, moment));
        QVERIFY(!recorded.failure);

        const DeviceInfo info = load();
        QCOMPARE(decodeConnection(info.connection, {}), values.connection);
        QStringList requests;
        for (const StoredRequest &r : info.requests)
            requests << r.req;
        QCOMPARE(requests, (QStringList{"105B015C16", "107B017C16", "1103006B00037687"}));
        QStringList responses;
        for (const StoredResponse &r : info.responses)
            responses << QStringLiteral("%1 %2 %3").arg(r.requestNumber()).arg(r.offset()).arg(r.length());
        QCOMPARE(responses, (QStringList{"2 3 2", "0 17 8"}));
        QCOMPARE(decodeTiming(info.timing), values.timing);
        QCOMPARE(decodeLora(info.lora), values.lora);
        QCOMPARE(info.luaStatus.toHex(), QByteArray("0000"));
        QCOMPARE(recorded.identity->left(4).toHex().toUpper(), QByteArray("26011B2D"));
        // Cut to the 19 characters of yyyy-MM-ddTHH:mm:ss, which drops a zone suffix if there is
        // one.
        QCOMPARE(sim.converter->state().value("time").toString(), moment.toString(Qt::ISODate).left(19));
    }
};

QTEST_GUILESS_MAIN(TestSaveToDevice)
#include "tst_save_to_device.moc"
