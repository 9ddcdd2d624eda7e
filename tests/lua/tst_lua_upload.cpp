/*
 * Drives SendLuaCodeThread against a converter simulated in memory and checks what both sides saw:
 * the frame ids that reached the converter and the events the worker emitted. Each test starts the
 * simulator, hooks the worker up through watch(), lets it run to its end and only then compares.
 * Two tests follow a successful upload, with its own restart or with a configuration write after
 * it; the others break the line midway and check the failure text and whether Lua was switched
 * off. The recorder, the done flag and the failure are shared members, so init() clears them.
 */
#include "DeviceTestFixture.h"
#include "SampleValues.h"
#include "SimOnLine.h"
#include "StandInCompiler.h"
#include "WorkerRecorder.h"
#include "base/ProtocolTiming.h"
#include "config/DeviceReads.h"
#include "config/PrepareConfig.h"
#include "lua/CheckAndSendLuaCode.h"

#include <QJsonObject>
#include <QtTest>

// The upload worker against the simulated converter and a scripted peer.
namespace {

// The "ü" is one QChar but two bytes in UTF-8, so the read-back also shows that the text's
// encoding survives the round trip.
const QString SCRIPT = QStringLiteral("-- meter to radio\nfunction onWake()\n  api.loraSend(1, \"ü\")\nend\n");
const QList<int> RESET{254};

// A scratchpad takes five frames: four writes with id 14, then the move to flash with id 16. Two
// scratchpads give 14 14 14 14 16 14 14 14 14 16, so index 4 is the first move and index 9 the
// second.
QList<int> luaFrameIds(int scratchpads)
{
    QList<int> ids;
    for (int pad = 0; pad < scratchpads; ++pad)
        ids << 14 << 14 << 14 << 14 << 16;
    return ids;
}

} // namespace

class TestLuaUpload : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;
    WorkerRecorder recorded;
    bool done = false;
    Failure failure;

    // Call it before the worker starts, or the first events are missed. The direct connections run
    // in the thread that emits, which keeps "done" and "failed" in order with the recorder's other
    // events; the tests read the members only once the worker has ended.
    void watch(SendLuaCodeThread &sender)
    {
        recorded.watch(&sender);
        connect(&sender, &SendLuaCodeThread::sendingDone, &sender, [this] {
            recorded.events << "done";
            done = true;
        }, Qt::DirectConnection);
        connect(&sender, &SendLuaCodeThread::sendingFailed, &sender, [this](const Failure &why) {
            recorded.events << "failed";
            failure = why;
        }, Qt::DirectConnection);
    }

    // The ids of the frames received, a repeated frame counted once: a busy
    // machine may make an answer late and a frame go out again.
    QList<int> idsSentOnce() const
    {
        QList<int> ids;
        QByteArray previous;
        for (const QByteArray &frame : sim.converter->receivedFrames()) {
            // Whole frames are compared, not ids, so two different writes in a row both count.
            // Byte 6 is the id, right after the six letters of "CONFIG".
            if (frame != previous)
                ids << static_cast<quint8>(frame.at(6));
            previous = frame;
        }
        return ids;
    }

    void startSim()
    {
        QString error;
        QVERIFY2(sim.start(env->session, {}, {}, &error), qPrintable(error));
    }

    void verifyBusLockFree()
    {
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

private slots:
    // Qt Test runs all test functions on one object, so results of the previous one would
    // otherwise remain.
    void init()
    {
        recorded = {};
        done = false;
        failure = {};
        // The restart's ramp still outlasts the converter's restart.
        setUpDevice(0.25);
    }
    // Runs after a failed test too, so a check that returns early does not skip the teardown.
    void cleanup()
    {
        tearDownDevice(sim);
    }

    void uploadAndReadBack()
    {
        startSim();
        const StandInCompiler compiler(LUAC_STAND_IN);
        // The callback gets the worker while it can still be watched from its first event, "enable
        // 0".
        const LuaSendOutcome outcome = checkAndSendLuaCode(env->session, {SCRIPT, false, false, compiler.setup()},
                                                           [this](SendLuaCodeThread &sender) { watch(sender); });
        QVERIFY(!outcome.refusal && !outcome.cancelled);

        const QList<int> ids = idsSentOnce();
        // Id 20 does not occur among the Lua frames, so the index of the first one is also their
        // number.
        const int luaFrames = ids.indexOf(20);
        QVERIFY(luaFrames > 0 && luaFrames % 5 == 0);
        const QList<int> clockAndStatus{20, 19};
        QCOMPARE(ids, luaFrameIds(luaFrames / 5) + clockAndStatus + RESET);
        QCOMPARE(sim.converter->state().value("blocks").toObject().value("19").toString(), "0100");

        QStringList expected{"enable 0", "status Writing Lua code...", "progress 0"};
        // The same double arithmetic, cut to an int, as the progress expected from the worker:
        // five frames give 20, 40, 60, 80 and 100.
        for (int k = 0; k < luaFrames; ++k)
            expected << QStringLiteral("progress %1").arg(static_cast<int>((k + 1) * (100.0 / luaFrames)));
        expected << "status Request written successfully" << "status Restarting...";
        // Only the start and the last four events are pinned; what is reported during the restart
        // in between is left open.
        QCOMPARE(recorded.events.mid(0, expected.size()), expected);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Done!", "enable 1", "progress 100", "done"}));
        verifyBusLockFree();
        QVERIFY(env->session.firstRun);

        QTest::qWait(400);
        // The test holds the bus lock itself while it reads the script back.
        const QMutexLocker held(env->session.busLock());
        bool readFailed = false;
        const std::optional<QByteArray> source =
            devicereads::readLuaCode(env->session, [](int) {}, [](const UiText &) {}, &readFailed);
        QCOMPARE(source, std::optional<QByteArray>(SCRIPT.toUtf8()));
        QVERIFY(!readFailed);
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
        const Result<PreparedConfig> preparation = prepareDataForSaving(values, false, QDateTime::currentDateTime());
        QVERIFY(preparation);

        // The writer starts only after the upload has ended, so the Lua frames come first and the
        // single reset comes last.
        SendLuaCodeThread sender(env->session, build.frames, AfterUpload::NoRestart);
        watch(sender);
        sender.start();
        sender.waitForEnd();
        QVERIFY(done);
        SaveToDeviceThread writer(env->session, preparation.value());
        writer.start();
        writer.waitForEnd();

        const QList<int> clockAndStatus{20, 19};
        const QList<int> configuration{1, 5, 5, 5, 6, 6, 2, 3, 20, 19};
        QCOMPARE(idsSentOnce(), luaFrameIds(build.frames.size() / 5) + clockAndStatus + configuration + RESET);
        // Only the upload was watched, so these are its events even though the writer ran later;
        // no "Restarting..." precedes them.
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Request written successfully", "enable 1", "progress 100", "done"}));
    }

    // A converter that stops answering in the middle: the upload ends at the
    // frame that used up its attempts and sends nothing after it but, once
    // the stored image is spoilt and the line still works, Lua off. Five
    // scratchpads, 25 frames; frame 4 moves scratchpad 0 into flash.
    void converterStopsAnswering_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("frameId");
        QTest::addColumn<int>("framesAnswered");
        QTest::addColumn<int>("failedFrame");
        QTest::addColumn<bool>("luaOffSent");
        QTest::addColumn<QString>("detail");
        const int silent = int(sim::Breakdown::Kind::FallSilent);
        const QString incompleteOn =
            "The converter did not acknowledge \"%1\" and answers no more. The script stored in the converter is now "
            "incomplete, and Lua could not be switched off. Once the converter answers again, upload the script again, "
            "or restore the backup (Load From File, then Save To Device).";
        // Two writes are answered and the third, index 2, is not. Nothing has been moved to flash
        // yet, so the old script stays whole and Lua need not go off.
        QTest::newRow("silent before the first move") << silent << 14 << 2 << 2 << false
            << "The converter did not acknowledge \"Write 2. part of 0. fragment to scratchpad\" and answers no more. "
               "It keeps its previous script.";
        // Eight answered writes fill scratchpads 0 and 1, whose moves are indexes 4 and 9; the
        // ninth write is index 10. Flash has already changed, so Lua off is tried, but the silent
        // converter does not acknowledge it.
        QTest::newRow("silent in scratchpad 2") << silent << 14 << 8 << 10 << true
            << incompleteOn.arg("Write 0. part of 2. fragment to scratchpad");
        // The unacknowledged move already counts as spoiling the image, but with the line gone no
        // Lua off can follow.
        QTest::newRow("unplugged at the first move") << int(sim::Breakdown::Kind::Vanish) << 16 << 0 << 4 << false
            << incompleteOn.arg("Move 0. fragment from scratchpad to FLASH");
    }
    void converterStopsAnswering()
    {
        QFETCH(int, kind);
        QFETCH(int, frameId);
        QFETCH(int, framesAnswered);
        QFETCH(int, failedFrame);
        QFETCH(bool, luaOffSent);
        QFETCH(QString, detail);
        // No restart follows a failed upload, and the answers come in memory:
        // the unanswered attempts need no longer waits.
        timing::setTimingScaleForTests(0.02);
        startSim();
        sim.converter->setBreakdown({sim::Breakdown::Kind(kind), static_cast<quint8>(frameId), framesAnswered});
        const QList<LuaFrame> frames = cutIntoFrames(QByteArray(600, 'x'));
        QCOMPARE(frames.size(), 25);

        QElapsedTimer clock;
        clock.start();
        SendLuaCodeThread sender(env->session, frames, AfterUpload::Restart);
        watch(sender);
        sender.start();
        sender.waitForEnd();
        QVERIFY(clock.elapsed() < 30000);

        // The failed frame was sent as well, hence the + 1: failedFrame 10 gives eleven ids, then
        // 19 if Lua off is due.
        QList<int> expectedIds = luaFrameIds(5).mid(0, failedFrame + 1);
        if (luaOffSent)
            expectedIds << 19;
        QCOMPARE(idsSentOnce(), expectedIds);
        // The two payload bytes after the id are both zero in the frame that switches Lua off.
        if (luaOffSent)
            QCOMPARE(sim.converter->receivedFrames().last().mid(7, 2), QByteArray(2, '\0'));
        QVERIFY(!done);
        QCOMPARE(failure.text.source(), "Lua script not uploaded!");
        QCOMPARE(failure.detail.source(), detail);
        // On failure "failed" comes before the controls are enabled again, whereas "done" comes
        // last on success.
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"status Request not sent!", "failed", "enable 1", "progress 100"}));
        QCOMPARE(log->lines().filter("serial line is lost").size(), kind == int(sim::Breakdown::Kind::Vanish) ? 1 : 0);
        verifyBusLockFree();
    }

    // A move frame lost on the way while the converter still answers: Lua
    // goes off, so the half-written image never runs.
    void spoiltImageIsSwitchedOff()
    {
        timing::setTimingScaleForTests(0.02);  // as above
        startSim();
        const QList<LuaFrame> frames = cutIntoFrames(QByteArray(600, 'x'));
        // Frame 9 moves scratchpad 1; the start of its payload tells it from the other moves.
        // Losing it ACK_ATTEMPTS times uses up every attempt.
        sim.converter->loseFrames(16, frames.at(9).payload.left(3), timing::ACK_ATTEMPTS);
        SendLuaCodeThread sender(env->session, frames, AfterUpload::Restart);
        watch(sender);
        sender.start();
        sender.waitForEnd();

        // Lost frames still count as received here, so the ids run up to the second move before
        // the 19.
        QCOMPARE(idsSentOnce(), luaFrameIds(2) + QList<int>{19});
        QCOMPARE(sim.converter->state().value("blocks").toObject().value("19").toString(), "0000");
        QCOMPARE(failure.detail.source(),
                 "The converter did not acknowledge \"Move 1. fragment from scratchpad to FLASH\" and answers no more. "
                 "The script stored in the converter is now incomplete; Lua has been switched off so that it does not "
                 "run. Upload the script again, or restore the backup (Load From File, then Save To Device).");
        QVERIFY(log->lines().contains("The stored Lua script is incomplete; Lua switched off"));
        verifyBusLockFree();
    }
};

QTEST_GUILESS_MAIN(TestLuaUpload)
#include "tst_lua_upload.moc"
