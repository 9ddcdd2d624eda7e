/*
 * Drives sendFrame, sendAcked, sendChecksumed and restartBoard against a scripted converter and
 * checks the bytes sent, the result and the logged trace. A test queues answers on the peer first,
 * often takes a log mark, then makes the call and compares the peer's frames and the new log
 * lines. sendFrame makes one exchange and accepts whatever came, while sendAcked and
 * sendChecksumed judge the answer and repeat the frame until it fits or the attempts run out. The
 * session keeps state between exchanges, such as the line and the masking still due.
 */
#include "DeviceTestFixture.h"
#include "PeerOnLine.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"
#include "base/ProtocolTiming.h"
#include "base/StopRequest.h"
#include "link/SerialLine.h"

#include <QtTest>

#include <memory>

namespace {
const QByteArray FF(1, char(0xFF));
QByteArray ack(int id) { return QByteArrayLiteral("ACK") + QByteArray::number(id); }
} // namespace

// Live exchanges against a scripted peer on an in-memory serial line.
class TestFrameExchange : public QObject, private DeviceTestFixture {
    Q_OBJECT

    std::unique_ptr<PeerInMemory> onLine;
    // Borrowed from onLine, which owns it; init() sets it anew for each test.
    MemoryPeer *peer = nullptr;

private slots:
    void init()
    {
        setUpDevice(1.0);
        onLine = std::make_unique<PeerInMemory>();
        QString error;
        QVERIFY2(onLine->start(env->session, &error), qPrintable(error));
        peer = onLine->peer.get();
    }
    void cleanup()
    {
        tearDownDevice(onLine);
    }

    // The frame is 51 bytes: CONFIG, the command 0xFE and 44 filler bytes, which the hex trace
    // shows as 88 letters F. The answer keeps its final 0xFF, and the text trace spells that byte
    // as FF.
    void resetFrameIsSentAndTracedExactly()
    {
        peer->queueAnswer(QByteArray("OK") + FF);
        const int mark = log->mark();
        const auto answer = sendFrame(env->session, CFGMGR_FRAME_CMD_RESET);
        QVERIFY(answer);
        QCOMPARE(*answer, QByteArray("OK") + FF);
        QCOMPARE(peer->frames().value(0), QByteArray("CONFIG") + char(0xFE) + QByteArray(44, char(0xFF)));

        // An exchange logs in a fixed order: time, REQ, REQ ID, ANS (HEX), ANS. value() gives an
        // empty string past the end, so a short trace fails a comparison instead of stopping the
        // program.
        const QStringList trace = log->linesAfter(mark);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d\\.\\d\\d\\.\\d{6}\\]$")).match(trace.value(0)).hasMatch(),
                 qPrintable(trace.value(0)));
        QCOMPARE(trace.value(1), QStringLiteral("REQ: \"434F4E464947FE") + QString(88, 'F') + '"');
        QCOMPARE(trace.value(2), QStringLiteral("REQ ID: \"Reset the board\""));
        QCOMPARE(trace.value(3), QStringLiteral("ANS (HEX): \"4F4B4646\""));
        QCOMPARE(trace.value(4), QStringLiteral("ANS: \"OKFF\""));
        QCOMPARE(trace.value(5), QString());  // the blank line after each exchange
    }

    void ackNoteAndGetFrameDetail_data()
    {
        QTest::addColumn<bool>("rs485");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("getFrameOf");
        QTest::addColumn<QString>("reqIdLine");
        QTest::addColumn<QString>("ansLine");
        QTest::newRow("ACK5 under M-Bus") << false << ack(5) << QByteArray() << "REQ ID: \"Ping\""
                                          << "ANS: \"ACK5 (MBUS requests)\"";
        QTest::newRow("ACK5 under RS485") << true << ack(5) << QByteArray() << "REQ ID: \"Ping\""
                                          << "ANS: \"ACK5 (RS485 requests)\"";
        QTest::newRow("unknown ACK number") << false << ack(99) << QByteArray() << "REQ ID: \"Ping\""
                                            << "ANS: \"ACK99\"";
        // At most two digits are used for the note: ACK200 is looked up as 20, while the answer
        // itself is logged whole.
        QTest::newRow("three digits take two") << false << ack(200) << QByteArray() << "REQ ID: \"Ping\""
                                               << "ANS: \"ACK200 (Set time and date)\"";
        QTest::newRow("get frame names the block") << false << QByteArray() << QByteArray(1, 2)
                                                   << "REQ ID: \"Get frame - Timing\"" << "ANS: \"\"";
        QTest::newRow("get frame of nameless 7") << false << QByteArray() << QByteArray(1, 7)
                                                 << "REQ ID: \"Get frame - #7\"" << "ANS: \"\"";
    }
    void ackNoteAndGetFrameDetail()
    {
        QFETCH(bool, rs485);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, getFrameOf);
        QFETCH(QString, reqIdLine);
        QFETCH(QString, ansLine);
        env->session.busVariant = rs485 ? BusVariant::Rs485 : BusVariant::Mbus;
        peer->queueAnswer(answer);
        const int mark = log->mark();
        // The get frame rows have an empty answer and still succeed: sendFrame does not take
        // silence for a failure.
        QVERIFY(sendFrame(env->session, getFrameOf.isEmpty() ? CFGMGR_FRAME_CMD_PING : CFGMGR_FRAME_CMD_GET_FRAME,
                          getFrameOf));
        const QStringList trace = log->linesAfter(mark);
        QCOMPARE(trace.value(2), reqIdLine);
        QCOMPARE(trace.value(4), ansLine);
    }

    // Six bytes become twelve asterisks in both trace lines, so the length stays visible but no
    // value does.
    void identityAnswersAreMasked()
    {
        peer->queueAnswer(QByteArray::fromHex("0102A1FF") + QByteArray::fromHex("A55A"));
        const int mark = log->mark();
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_IDS, QByteArray(1, 0)));
        const QStringList trace = log->linesAfter(mark);
        QCOMPARE(trace.value(3), QStringLiteral("ANS (HEX): \"************\""));
        QCOMPARE(trace.value(4), QStringLiteral("ANS: \"************\""));
    }

    // Masking has to outlast the identity request by one exchange: SECR arrives with the next
    // command and shows as eight asterisks, and the third answer is readable again.
    void lateIdentityBytesStayMaskedInTheNextTrace()
    {
        peer->queueAnswer(QByteArray());       // the identity piece misses the answer wait...
        peer->queueAnswer("SECR");             // ...and arrives with the next exchange
        peer->queueAnswer("PONG MBUS");
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_IDS, QByteArray(1, 0)));
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY));
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        const QStringList lines = log->lines();
        QVERIFY(lines.filter("SECR").isEmpty());
        QVERIFY(lines.contains(QStringLiteral("ANS: \"********\"")));
        QVERIFY(lines.contains(QStringLiteral("ANS: \"PONG MBUS\"")));
    }

    // An exchange with another converter in between does not make this line's late piece readable.
    void lateIdentityBytesStayMaskedAcrossAnotherConvertersExchange()
    {
        peer->queueAnswer(QByteArray());
        peer->queueAnswer("SECR");
        peer->queueAnswer("PONG MBUS");
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_IDS, QByteArray(1, 0)));
        {
            // The masking still due belongs to the session: this exchange on another one is logged
            // in clear and must not use it up. The session is declared before its line, so the
            // line is destroyed first.
            ConverterSession other;
            PeerInMemory otherLine;
            QString error;
            QVERIFY2(otherLine.start(other, &error), qPrintable(error));
            otherLine.peer->queueAnswer("PONG RS485");
            QVERIFY(sendFrame(other, CFGMGR_FRAME_CMD_PING));
        }
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY));
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        const QStringList lines = log->lines();
        QVERIFY(lines.filter("SECR").isEmpty());
        QVERIFY(lines.contains(QStringLiteral("ANS: \"PONG RS485\"")));
        QVERIFY(lines.contains(QStringLiteral("ANS: \"PONG MBUS\"")));
    }

    void buildDateIsCapturedFromAnyAnswer()
    {
        // The text after the dash is kept up to the line feed, so the carriage return stays in
        // fwBuild() and the log shows it escaped.
        peer->queueAnswer("SYS: build date / time - Dec  3 2019 14:05:09\r\nACK20");
        QVERIFY(sendFrame(env->session, CFGMGR_FRAME_CMD_SET_TIME_DATE));
        QCOMPARE(env->session.fwBuild(), QStringLiteral("Dec  3 2019 14:05:09\r"));
        QVERIFY(log->lines().contains(QStringLiteral("Build date: Dec  3 2019 14:05:09\\r")));
    }

    void consoleEchoSendsTheEscape()
    {
        // An echo of CONFIG without its F, filled up to the 51 bytes of a frame. It is still
        // returned as the answer; the escape goes out in addition.
        peer->queueAnswer(QByteArray("CONIG") + QByteArray(46, char(0xFF)));
        const auto answer = sendFrame(env->session, CFGMGR_FRAME_CMD_PING);
        QVERIFY(answer);
        QVERIFY(answer->startsWith("CONIG"));
        QVERIFY(log->lines().contains(QStringLiteral("Device is still in interactive mode! Sending 'cont' to exit.")));
        QTRY_COMPARE(peer->received().mid(FRAME_LENGTH), QByteArray("cont\ncont\ncont\n"));
    }

    // Equality is required, not a matching start: ACK20 with a line end is refused, and so is
    // ACK2, a prefix of the expected text.
    void ackMustMatchExactly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("acked");
        QTest::newRow("exact") << ack(20) << true;
        QTest::newRow("trailing CR LF") << ack(20) + "\r\n" << false;
        QTest::newRow("other id") << ack(2) << false;
        QTest::newRow("text before") << "x" + ack(20) << false;
        QTest::newRow("silence") << QByteArray() << false;
    }
    void ackMustMatchExactly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, acked);
        timing::setTimingScaleForTests(0.01);
        peer->setDefaultAnswer(answer);
        const int mark = log->mark();
        QCOMPARE(sendAcked(env->session, CFGMGR_FRAME_CMD_SET_TIME_DATE,
                           QByteArray::fromHex("E20701000100010017000000"))
                     .ok(),
                 acked);
        // 60 counts all frames here, the first included. sendChecksumed counts differently: its 10
        // retries make 11 frames.
        QTRY_COMPARE(peer->frames().size(), acked ? 1 : 60);
        // The checksum is the low byte of the sum of command and payload: E2 + 07 + 01 + 01 + 01 +
        // 17 is 103 hex, the command 14 makes it 117, and 17 is sent.
        QCOMPARE(peer->frames().value(0).left(20), QByteArray::fromHex("434F4E46494714E2070100010001001700000017"));
        QCOMPARE(log->linesAfter(mark).contains(QStringLiteral("No reply after 60 retries!")), !acked);
    }

    // With debug on, one frame is enough though no ACK2 is queued, so success in this mode does
    // not show that the converter confirmed anything.
    void debugModeAcceptsTheFirstAnswer()
    {
        setDebug(true);
        QVERIFY(sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray::fromHex("0F00")));
        QCOMPARE(peer->frames().size(), 1);
        QVERIFY(log->lines().contains(QStringLiteral("cmd - 2 - 0F 00 11 ")));
    }

    void checksumedReadReturnsDataOnly()
    {
        peer->queueAnswer("garbage");
        // The data FF 18 add up to 117 hex, so the answer ends in 17 and its complement E8, and
        // both are cut off before the data is returned. Unlike in a request, the command is not
        // part of this sum.
        peer->queueAnswer(QByteArray::fromHex("FF1817E8"));
        const auto data = sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_FRAME, QByteArray::fromHex("0200000200"));
        QVERIFY(data);
        QCOMPARE(*data, QByteArray::fromHex("FF18"));
        QCOMPARE(peer->frames().size(), 2);
        // payload gets its checksum: 02 00 00 02 00 + (4 + 8) = 0C
        QCOMPARE(peer->frames().value(0).mid(7, 6), QByteArray::fromHex("02000002000C"));
    }

    // An answer without data is valid: its sum is 00 and the complement FF. To detect a failure,
    // callers must test the result and not whether the data is empty.
    void checksumedEmptyDataIsNotAFailure()
    {
        peer->queueAnswer(QByteArray::fromHex("00FF"));
        const auto data = sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY, {}, 10);
        QVERIFY(data);
        QVERIFY(data->isEmpty());
    }

    void checksumedRetriesThenGivesUp()
    {
        timing::setTimingScaleForTests(0.1);
        const int mark = log->mark();
        QVERIFY(!sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY, {}, 10));
        QTRY_COMPARE(peer->frames().size(), 11);
        QVERIFY(log->linesAfter(mark).contains(QStringLiteral("No reply after 10 retries!")));
    }

    // The answer 01 02 03 06 F9 passes the check, 06 being the sum and F9 its complement, yet the
    // debug trace shows two asterisks for each byte. The request stays readable: command 13,
    // payload 00, checksum 0D.
    void checksumedDebugTraceMasksIdentity()
    {
        setDebug(true);
        peer->queueAnswer(QByteArray::fromHex("01020306F9"));
        const int mark = log->mark();
        QVERIFY(sendChecksumed(env->session, CFGMGR_FRAME_CMD_IDS, QByteArray(1, 0)));
        const QStringList lines = log->linesAfter(mark);
        const int at = lines.indexOf(QStringLiteral("before xor"));
        QVERIFY(at >= 0);
        QCOMPARE(lines.mid(at, 6), (QStringList{"before xor", "ans - ** ** ** ** ** ", "** **", "in if",
                                                 "cmd - 13 - 00 0D ", "ans - ** ** ** ** ** "}));
    }

    void restartBoardRampsProgress()
    {
        timing::setTimingScaleForTests(0.05);
        // Set to false so that the check further down can tell whether restartBoard changed it.
        env->session.firstRun = false;
        QStringList statuses;
        QList<int> progress;
        const RestartEnd restart = restartBoard(env->session, [&](const UiText &s) { statuses << s.source(); },
                                                [&](int p) { progress << p; });
        QCOMPARE(statuses, (QStringList{"Restarting...", "Done!"}));
        // After an opening 0 come the values of 100 * i / 15, rounded down, for i from 0 to 15: i
        // = 7 gives 46.
        QCOMPARE(progress, (QList<int>{0, 0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100}));
        QVERIFY(restart.line.ok());
        // The reload is the caller's to note.
        QVERIFY(restart.reloadDue);
        QVERIFY(!env->session.firstRun.load());
        QTRY_COMPARE(peer->frames().size(), 4);
    }

    void lostLineFailsEveryExchange()
    {
        peer->unplug();
        const int mark = log->mark();
        // QTRY_VERIFY evaluates its expression again on each poll, so several pings may go out
        // before one fails. The log check therefore asks for at least one exception line.
        QTRY_VERIFY(!sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        QVERIFY(log->linesAfter(mark).filter(QRegularExpression("^sendFrame exception: .+")).size() >= 1);
        timing::setTimingScaleForTests(0.01);
        QVERIFY(!sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray(2, 0)));
    }

    // The failure says why, so that a caller need not ask the session again.
    void failureKindSaysWhy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("framesSent");
        QTest::newRow("silent converter") << "silent" << int(Failure::Kind::NoAnswer) << 3;
        QTest::newRow("unplugged line") << "unplugged" << int(Failure::Kind::LineLost) << 0;
        QTest::newRow("no line opened") << "no line" << int(Failure::Kind::LineLost) << 0;
        QTest::newRow("worker asked to stop") << "stopped" << int(Failure::Kind::Stopped) << 0;
    }
    void failureKindSaysWhy()
    {
        QFETCH(QString, situation);
        QFETCH(int, kind);
        QFETCH(int, framesSent);
        timing::setTimingScaleForTests(0.1);
        if (situation == "unplugged")
            peer->unplug();
        if (situation == "no line")
            env->session.setSerialLine(nullptr);
        // Declared before the scope it is passed to, so it is destroyed after it. The flag is true
        // in the stopped row alone.
        const std::atomic<bool> stop{situation == "stopped"};
        const stoprequest::Scope stopScope(stop);

        const Result<QByteArray> read = sendChecksumed(env->session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY, {}, 2);
        const Result<void> acked = sendAcked(env->session, CFGMGR_FRAME_TIMING, QByteArray(2, 0));

        QVERIFY(!read.ok());
        QVERIFY(!acked.ok());
        QCOMPARE(int(read.kind()), kind);
        QCOMPARE(int(acked.kind()), kind);
        if (kind == int(Failure::Kind::LineLost)) {
            QCOMPARE(read.failure().text.source(), lostLineText(env->session).source());
            QVERIFY(!read.failure().text.isEmpty());
        }
        // On a silent line sendChecksumed sends 3 frames, the first and 2 retries, and sendAcked
        // adds its ACK_ATTEMPTS. In the other rows neither call may put a frame on the line.
        if (situation != "silent")
            QCOMPARE(peer->frames().size(), framesSent);
        else
            QTRY_COMPARE(peer->frames().size(), framesSent + timing::ACK_ATTEMPTS);
    }

    void noLineOpenedFailsAtOnce()
    {
        env->session.setSerialLine(nullptr);
        const int mark = log->mark();
        QVERIFY(!sendFrame(env->session, CFGMGR_FRAME_CMD_PING));
        // The exception is the first line after the mark, so no part of the request is traced
        // before it.
        QCOMPARE(log->linesAfter(mark).value(0), QStringLiteral("sendFrame exception: no serial line has been opened"));
    }
};

// Runs on a QCoreApplication: no display is needed, and the QTRY checks can still process events.
QTEST_GUILESS_MAIN(TestFrameExchange)
#include "tst_frame_exchange.moc"
