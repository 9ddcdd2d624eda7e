#include "PeerOnLine.h"
#include "SampleValues.h"
#include "SimOnLine.h"
#include "StandInCompiler.h"
#include "TestLog.h"
#include "WorkerRecorder.h"
#include "base/ProtocolTiming.h"
#include "config/DeviceReads.h"
#include "config/PrepareConfig.h"
#include "lua/CheckAndSendLuaCode.h"

#include <QJsonObject>
#include <QtTest>

// The upload worker against the simulated converter and a scripted peer.
namespace {

const QString SCRIPT = QStringLiteral("-- meter to radio\nfunction onWake()\n  api.loraSend(1, \"ü\")\nend\n");
const QList<int> RESET{254};

QList<int> luaFrameIds(int scratchpads)
{
    QList<int> ids;
    for (int pad = 0; pad < scratchpads; ++pad)
        ids << 14 << 14 << 14 << 14 << 16;
    return ids;
}

} // namespace

class TestLuaUpload : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    SimOnLine sim;
    QMutex busLock;
    WorkerRecorder recorded;
    bool done = false;
    QStringList failed;

    void watch(SendLuaCodeThread &sender)
    {
        recorded.watch(&sender);
        connect(&sender, &SendLuaCodeThread::sendingDone, &sender, [this] {
            recorded.events << "done";
            done = true;
        }, Qt::DirectConnection);
        connect(&sender, &SendLuaCodeThread::sendingFailed, &sender, [this](const QStringList &frames) {
            recorded.events << "failed";
            failed = frames;
        }, Qt::DirectConnection);
    }

    // The ids of the frames received, a repeated frame counted once: a busy
    // machine may make an answer late and a frame go out again.
    QList<int> idsSentOnce() const
    {
        QList<int> ids;
        QByteArray previous;
        for (const QByteArray &frame : sim.converter->receivedFrames()) {
            if (frame != previous)
                ids << static_cast<quint8>(frame.at(6));
            previous = frame;
        }
        return ids;
    }

    void startSim()
    {
        QString error;
        QVERIFY2(sim.start({}, {}, &error), qPrintable(error));
    }

    void verifyBusLockFree()
    {
        QVERIFY(busLock.tryLock());
        busLock.unlock();
    }

private slots:
    void init()
    {
        session().reset();
        recorded = {};
        done = false;
        failed.clear();
        // The restart's ramp still outlasts the converter's restart.
        timing::setTimingScaleForTests(0.25);
        log = std::make_unique<TestLog>();
    }
    void cleanup()
    {
        session().reset();
        sim = {};
        log.reset();
        timing::setTimingScaleForTests(1.0);
    }

    void uploadAndReadBack()
    {
        startSim();
        const StandInCompiler compiler(LUAC_STAND_IN);
        const LuaSendOutcome outcome = checkAndSendLuaCode(&busLock, {SCRIPT, false, false, compiler.setup()},
                                                           [this](SendLuaCodeThread &sender) { watch(sender); });
        QVERIFY(!outcome.refusal && !outcome.cancelled);

        const QList<int> ids = idsSentOnce();
        const int luaFrames = ids.indexOf(20);
        QVERIFY(luaFrames > 0 && luaFrames % 5 == 0);
        const QList<int> clockAndStatus{20, 19};
        QCOMPARE(ids, luaFrameIds(luaFrames / 5) + clockAndStatus + RESET);
        QCOMPARE(sim.converter->state().value("blocks").toObject().value("19").toString(), "0100");

        QStringList expected{"enable 0", "status Writing Lua code...", "progress 0"};
        for (int k = 0; k < luaFrames; ++k)
            expected << QStringLiteral("progress %1").arg(static_cast<int>((k + 1) * (100.0 / luaFrames)));
        expected << "status Request written successfully" << "status Restarting...";
        QCOMPARE(recorded.events.mid(0, expected.size()), expected);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Done!", "enable 1", "progress 100", "done"}));
        verifyBusLockFree();
        QVERIFY(session().firstRun);

        QTest::qWait(400);
        const QMutexLocker held(&busLock);
        const std::optional<QByteArray> source = devicereads::readLuaCode([](int) {}, [](const UiText &) {});
        QCOMPARE(source, std::optional<QByteArray>(SCRIPT.toUtf8()));
    }

    // The device writer's use: no restart of its own, then the configuration
    // write follows and restarts the converter once, at the end.
    void configurationWriteFollowsTheUpload()
    {
        startSim();
        const StandInCompiler compiler(LUAC_STAND_IN);
        const LuaBuild build = buildLuaCode({SCRIPT, false, false, compiler.setup()});
        QVERIFY(build.succeeded());
        ConfigValues values = sampleMbusValues();
        values.useLuaIndex = 1;
        const Preparation preparation = prepareDataForSaving(values, false, QDateTime::currentDateTime());
        QVERIFY(preparation.config);

        SendLuaCodeThread sender(&busLock, build.frames, true);
        watch(sender);
        sender.start();
        sender.waitForEnd();
        QVERIFY(done);
        SaveToDeviceThread writer(&busLock, *preparation.config);
        writer.start();
        writer.waitForEnd();

        const QList<int> clockAndStatus{20, 19};
        const QList<int> configuration{1, 5, 5, 5, 6, 6, 2, 3, 20, 19};
        QCOMPARE(idsSentOnce(), luaFrameIds(build.frames.size() / 5) + clockAndStatus + configuration + RESET);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Request written successfully", "enable 1", "progress 100", "done"}));
    }

    // The converter keeps its script: no Lua status, no restart, nothing chained.
    void unacknowledgedMoveFrame()
    {
        PeerOnLine peer;
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
        for (int part = 0; part < 4; ++part)
            peer.peer->queueAnswer("ACK14");

        SendLuaCodeThread sender(&busLock, cutIntoFrames(QByteArray(100, 'x')), false);
        watch(sender);
        sender.start();
        sender.waitForEnd();

        const auto ids = [&peer] {
            QList<int> received;
            for (const QByteArray &frame : peer.peer->frames())
                received << static_cast<quint8>(frame.at(6));
            return received;
        };
        // Every write acknowledged, the move never; no clock, Lua status or
        // restart. The peer may still be reading the last frames.
        QTRY_COMPARE(ids().count(16), timing::ACK_ATTEMPTS);
        QVERIFY(ids().count(14) >= 4);
        QCOMPARE(ids().count(14) + ids().count(16), ids().size());
        QCOMPARE(failed, QStringList{"Move 0. fragment from scratchpad to FLASH"});
        QVERIFY(!done);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 6),
                 (QStringList{"status Request not sent!", "progress 100", "status Request not sent!", "failed",
                              "enable 1", "progress 100"}));
        QCOMPARE(luaUploadFailure(failed).detail.source(),
                 "Not acknowledged by the device: Move 0. fragment from scratchpad to FLASH");
        verifyBusLockFree();
        peer = {};
    }
};

QTEST_GUILESS_MAIN(TestLuaUpload)
#include "tst_lua_upload.moc"
