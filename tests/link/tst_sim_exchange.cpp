#include "DeviceTestFixture.h"
#include "SimOnLine.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"
#include "link/PingThread.h"
#include "base/ProtocolTiming.h"
#include "link/SerialLine.h"

#include <QtTest>

#include <memory>

// Acknowledged and checksummed exchanges with the simulated converter,
// through the real serial line on a pseudo-terminal.
class TestSimExchange : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimOnLine sim;
    sim::ConverterSim *converter = nullptr;

    void connectTo(const sim::SimOptions &options, const QJsonObject &state = {})
    {
        QString error;
        QVERIFY2(sim.start(env->session, options, state, &error), qPrintable(error));
        converter = sim.converter.get();
    }

    Result<QByteArray> readBlock(int id, int offset, int count)
    {
        const QByteArray request = QByteArray() + char(id) + char(offset) + '\0' + char(count) + '\0';
        return sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_FRAME, request, timing::CHECKSUMED_RETRIES, count);
    }

private slots:
    void init()
    {
        setUpDevice(1.0);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    void writtenBlockReadsBack()
    {
        connectTo({});
        QVERIFY(sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray::fromHex("0F00")));
        const auto data = sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0200000200"));
        QVERIFY(data);
        QCOMPARE(*data, QByteArray::fromHex("0F00"));
        QCOMPARE(converter->receivedFrames().size(), 2);
    }

    void timeAndDateIsAcknowledged()
    {
        connectTo({});
        const int mark = log->mark();
        sendCurrentTimeAndDate(env->session);
        QVERIFY(log->linesAfter(mark).contains(QStringLiteral("ANS: \"ACK20 (Set time and date)\"")));
    }

    void buildDateArrivesWithTheFirstAnswer()
    {
        sim::SimOptions options;
        options.buildDate = QStringLiteral("Dec  3 2019 14:05:09");
        connectTo(options);
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        QVERIFY(env->session.fwBuild().startsWith(QStringLiteral("Dec  3 2019 14:05:09")));
    }

    // Control characters from the converter reach the run log escaped: its
    // text can neither start a line of its own nor drive a terminal.
    void converterTextCannotForgeRunLogLines()
    {
        sim::SimOptions options;
        options.buildDate = QStringLiteral("Dec  3 2019\rBackup written to /etc/passwd\nStatus: Done!\x1B[2J\a");
        connectTo(options);
        const int mark = log->mark();
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_PING));

        QCOMPARE(env->session.fwBuild(), QStringLiteral("Dec  3 2019\rBackup written to /etc/passwd"));
        const QStringList lines = log->linesAfter(mark);
        QVERIFY(lines.contains(QStringLiteral("Build date: Dec  3 2019\\rBackup written to /etc/passwd")));
        QVERIFY(lines.contains(QStringLiteral("ANS: \"SYS: build date / time - Dec  3 2019\\rBackup written to "
                                              "/etc/passwd\\nStatus: Done!\\x1B[2J\\x07\\r\\nPONG MBUS\\r\\n\"")));
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith(QStringLiteral("Status: ")), qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1F\\x7F]"))), qPrintable(line));
        }
    }

    void converterStuckInItsConsoleIsFreedByTheEscape()
    {
        connectTo({});
        converter->setFault(sim::Fault::StuckConsole);
        QTRY_VERIFY(converter->inConsole());
        QVERIFY(sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray::fromHex("0A00")));
        QVERIFY(!converter->inConsole());
        QVERIFY(log->lines().contains(QStringLiteral("Device is still in interactive mode! Sending 'cont' to exit.")));
    }

    void lateBytesStartTheNextAnswer()
    {
        connectTo({});
        converter->setFault(sim::Fault::SplitAnswers);
        const auto first = sendFrame(env->session, CFGMGR_FRAME_CMD_PING);
        const auto second = sendFrame(env->session, CFGMGR_FRAME_CMD_PING);
        QVERIFY(first && second);
        const QByteArray pong = "PONG MBUS\r\n";
        // The answer wait is fixed, so the tail sent after it opens the next answer.
        QVERIFY(!first->isEmpty() && first->size() < pong.size());
        QVERIFY(pong.startsWith(*first));
        QVERIFY(second->startsWith(pong.mid(first->size())));
    }

    void silentConverterExhaustsTheRetries()
    {
        connectTo({});
        converter->setFault(sim::Fault::Silent);
        timing::setTimingScaleForTests(0.1);
        const int mark = log->mark();
        QVERIFY(!sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray(2, 0)));
        QVERIFY(!sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY, {}, 10));
        const QStringList lines = log->linesAfter(mark);
        QVERIFY(lines.contains(QStringLiteral("No reply after 60 retries!")));
        QVERIFY(lines.contains(QStringLiteral("No reply after 10 retries!")));
        QTRY_COMPARE(converter->receivedFrames().size(), 71);
    }

    // Answers that come after the answer wait: each read gets its own block's
    // bytes (from a repeated request, when late), never those of the read before it,
    // even when the answers to its repeats come after the line had a moment to settle.
    void lateAnswersNeverCountForTheNextFrame_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("late");
        QTest::newRow("within the wait") << 8 << false;
        QTest::newRow("after the wait") << 30 << true;
        QTest::newRow("after the wait and the settling") << 120 << true;
    }
    void lateAnswersNeverCountForTheNextFrame()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, late);
        const QMap<int, QByteArray> blocks{{2, QByteArray::fromHex("0F00")}, {3, QByteArray::fromHex("0001050E")}};
        const QByteArray responses = QByteArray::fromHex("001304011304020506FF0000");
        connectTo({}, QJsonObject{{"blocks", QJsonObject{{"2", "0F00"}, {"3", "0001050E"}, {"6", QString(responses.toHex())}}}});
        timing::setTimingScaleForTests(0.5);  // a 20 ms answer wait
        converter->setAnswerDelay(delayMs);
        int read = 0;
        for (int round = 0; round < 2; ++round) {
            for (int id : {2, 3}) {
                const auto data = readBlock(id, 0, blocks[id].size());
                read += data.ok();
                QVERIFY(!data || *data == blocks[id]);
            }
            // Records of one size, so only their bytes tell them apart.
            for (int at = 0; at < 9; at += 3) {
                const auto record = readBlock(6, at, 3);
                read += record.ok();
                QVERIFY(!record || *record == responses.mid(at, 3));
            }
        }
        QCOMPARE(read, 10);
        QCOMPARE(!log->lines().filter(QRegularExpression("^Discarded \\d+ late bytes: ")).isEmpty(), late);
    }

    // A late acknowledgement of one request entry is no acknowledgement of the
    // next one, which the converter never got: neither the first copy's, nor
    // those of its repeats, which come after the line had a moment to settle.
    void eachEntryEarnsItsOwnAcknowledgement_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("after the wait") << 15;
        QTest::newRow("after the wait and the settling") << 120;
    }
    void eachEntryEarnsItsOwnAcknowledgement()
    {
        QFETCH(int, delayMs);
        connectTo({});
        timing::setTimingScaleForTests(0.25);  // a 10 ms answer wait, 25 ms between attempts and for settling
        converter->setAnswerDelay(delayMs);
        const QByteArray first = QByteArray::fromHex("0005107B017C16");
        const QByteArray second = QByteArray::fromHex("01041103006B");
        const ConfigEntry requests = busEntries(BusVariant::Mbus).requests;
        converter->loseFrames(requests.id, second, timing::ACK_ATTEMPTS);
        QVERIFY(sendAcked(env->session, requests, first));
        QVERIFY(!sendAcked(env->session, requests, second));
    }

    // The run log shows the answer after an identity read masked, since late
    // key bytes would be in it; a new connection owes nothing to the last one.
    void identityMaskingEndsWithTheConnection()
    {
        connectTo({}, QJsonObject{{"identity", QString(88, 'A')}});
        QVERIFY(sendChecksumed(env->session, CFGMGR_FRAME_CMD_IDS, QByteArray::fromHex("0004000000")));
        converter->unplug();
        QVERIFY(!sendFrame(env->session, CFGMGR_FRAME_CMD_PING));

        sim = SimOnLine();
        connectTo({});
        const int mark = log->mark();
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        QVERIFY(log->linesAfter(mark).contains(QStringLiteral("ANS (HEX): \"504F4E47204D4255530D0A\"")));
    }

    // Another program holds the port for a moment: the frame sent meanwhile
    // fails, the line stays, and the connection goes on.
    void portHeldForAMomentKeepsTheConnection()
    {
        connectTo({});
        timing::setTimingScaleForTests(0.25);  // writes time out after 500 ms
        PingThread monitor(env->session);
        QStringList events;
        connect(&monitor, &PingThread::setConnectedTo, this, [&] { events << "connected"; });
        connect(&monitor, &PingThread::stopPingThread, this, [&](const UiText &text) { events << text.source(); });
        monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(events.count("connected"), 1, 5000);
        converter->holdPort(1500);
        QTRY_VERIFY_WITH_TIMEOUT(!log->lines().filter("sendFrame exception: ").isEmpty(), 5000);
        QVERIFY(!lineLost(env->session));
        QTRY_VERIFY_WITH_TIMEOUT(events.count("connected") >= 3, 10000);
        QVERIFY(!events.contains("UART disconnected!"));
        monitor.stop();
        monitor.waitForEnd();
    }

    void unpluggedLineFailsWithoutHanging()
    {
        connectTo({});
        converter->unplug();
        timing::setTimingScaleForTests(0.01);
        QVERIFY(!sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray(2, 0)));
        QVERIFY(!sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0200000200")));
        QVERIFY(!log->lines().filter(QRegularExpression("^sendFrame exception: .+")).isEmpty());
        QVERIFY(lineLost(env->session));
        // Nothing is tried again on a line that is gone.
        QVERIFY(log->lines().filter("sendFrame exception: ").size() <= 2);
    }
};

QTEST_GUILESS_MAIN(TestSimExchange)
#include "tst_sim_exchange.moc"
