#include "SimOnLine.h"
#include "TestLog.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"
#include "base/ProtocolTiming.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <QtTest>

#include <memory>

// Acknowledged and checksummed exchanges with the simulated converter,
// through the real serial line on a pseudo-terminal.
class TestSimExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    SimOnLine sim;
    sim::ConverterSim *converter = nullptr;

    void connectTo(const sim::SimOptions &options)
    {
        QString error;
        QVERIFY2(sim.start(options, {}, &error), qPrintable(error));
        converter = sim.converter.get();
    }

private slots:
    void init()
    {
        session().reset();
        setBusVariant(BusVariant::Mbus);
        timing::setTimingScaleForTests(1.0);
        log = std::make_unique<TestLog>();
    }
    void cleanup()
    {
        session().reset();
        sim = SimOnLine();
        log.reset();
        timing::setTimingScaleForTests(1.0);
    }

    void writtenBlockReadsBack()
    {
        connectTo({});
        QVERIFY(sendAcked(CFGMGR_FRAME_TIMING, QByteArray::fromHex("0F00")));
        const auto data = sendChecksumed(CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0200000200"));
        QVERIFY(data);
        QCOMPARE(*data, QByteArray::fromHex("0F00"));
        QCOMPARE(converter->receivedFrames().size(), 2);
    }

    void timeAndDateIsAcknowledged()
    {
        connectTo({});
        const int mark = log->mark();
        sendCurrentTimeAndDate();
        QVERIFY(log->linesAfter(mark).contains(QStringLiteral("ANS: \"ACK20 (Set time and date)\"")));
    }

    void buildDateArrivesWithTheFirstAnswer()
    {
        sim::SimOptions options;
        options.buildDate = QStringLiteral("Dec  3 2019 14:05:09");
        connectTo(options);
        QVERIFY(sendFrame(CFGMGR_FRAME_CMD_PING));
        QVERIFY(session().fwBuild().startsWith(QStringLiteral("Dec  3 2019 14:05:09")));
    }

    void converterStuckInItsConsoleIsFreedByTheEscape()
    {
        connectTo({});
        converter->setFault(sim::Fault::StuckConsole);
        QTRY_VERIFY(converter->inConsole());
        QVERIFY(sendAcked(CFGMGR_FRAME_TIMING, QByteArray::fromHex("0A00")));
        QVERIFY(!converter->inConsole());
        QVERIFY(log->lines().contains(QStringLiteral("Device is still in interactive mode! Sending 'cont' to exit.")));
    }

    void lateBytesStartTheNextAnswer()
    {
        connectTo({});
        converter->setFault(sim::Fault::SplitAnswers);
        const auto first = sendFrame(CFGMGR_FRAME_CMD_PING);
        const auto second = sendFrame(CFGMGR_FRAME_CMD_PING);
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
        QVERIFY(!sendAcked(CFGMGR_FRAME_TIMING, QByteArray(2, 0)));
        QVERIFY(!sendChecksumed(CFGMGR_FRAME_CMD_GET_COMPATIBILITY, {}, 10));
        const QStringList lines = log->linesAfter(mark);
        QVERIFY(lines.contains(QStringLiteral("No reply after 60 retries!")));
        QVERIFY(lines.contains(QStringLiteral("No reply after 10 retries!")));
        QTRY_COMPARE(converter->receivedFrames().size(), 71);
    }

    void unpluggedLineFailsWithoutHanging()
    {
        connectTo({});
        converter->unplug();
        timing::setTimingScaleForTests(0.01);
        QVERIFY(!sendAcked(CFGMGR_FRAME_TIMING, QByteArray(2, 0)));
        QVERIFY(!sendChecksumed(CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0200000200")));
        QVERIFY(!log->lines().filter(QRegularExpression("^sendFrame exception: .+")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimExchange)
#include "tst_sim_exchange.moc"
