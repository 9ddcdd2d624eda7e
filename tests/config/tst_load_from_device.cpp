/*
 * Loads a whole converter configuration through LoadFromDeviceThread and compares what it hands
 * over, signals and logs with what the far end holds. Most tests describe the converter as JSON,
 * with block ids mapped to hex bytes and an optional Lua image, pass it to startSim(), run load()
 * and then read the recorded events and snapshot. Two tests put a scripted peer on a
 * pseudo-terminal in place of the simulator to choose the exact answer bytes. The session flags
 * for bus, NB-IoT and Lua-only operation have to be set before load(), and they must agree with
 * the simulator's options, since they decide which blocks are read.
 */
#include "DeviceTestFixture.h"
#include "PtyPeer.h"
#include "SampleConverterState.h"
#include "SimOnLine.h"
#include "WorkerRecorder.h"
#include "config/DeviceInfo.h"
#include "config/LoadFromDeviceThread.h"
#include "link/FrameCatalogue.h"
#include "base/ProtocolTiming.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

#include <functional>

// The reader against the simulated converter on an in-memory serial line.
namespace {

using sampleconverter::IDENTITY;
using sampleconverter::mbusState;

// Header, 3 bytes of bytecode, the source text and its NUL.
QString luaImage(const QByteArray &source)
{
    // Adding the char '\0' appends a real zero byte, which ends the source. The length after the
    // four FE bytes is little-endian, so luaImage("x=1") gives FEFEFEFE 03000000 AABBCC 783D31 00
    // without the spaces.
    return QString::fromLatin1((QByteArray::fromHex("FEFEFEFE03000000AABBCC") + source + '\0').toHex().toUpper());
}

// Puts the row in front of the hex text, as in "0:105B015C16", so one list comparison checks
// numbering, order and content together.
QStringList requestTexts(const DeviceInfo &info)
{
    QStringList texts;
    for (const StoredRequest &r : info.requests)
        texts << QStringLiteral("%1:%2").arg(r.row).arg(r.req);
    return texts;
}

// Same form as requestTexts(), but the stored response is raw bytes and is turned into hex first:
// row 0 with bytes 00 13 04 becomes "0:001304".
QStringList responseTexts(const DeviceInfo &info)
{
    QStringList texts;
    for (const StoredResponse &r : info.responses)
        texts << QStringLiteral("%1:%2").arg(r.row).arg(QString::fromLatin1(r.res.toHex().toUpper()));
    return texts;
}

// Data bytes followed by their sum and its complement.
QByteArray checksummed(const QByteArray &data)
{
    // The sum wraps at 256. For 0F 00 it is 0F and the complement F0, so the answer is 0F 00 0F
    // F0; no data at all gives 00 FF.
    quint8 sum = 0;
    for (const char byte : data)
        sum = static_cast<quint8>(sum + static_cast<quint8>(byte));
    return data + static_cast<char>(sum) + static_cast<char>(~sum);
}

} // namespace

// QObject has to stay the first base class, as moc requires for a class with Q_OBJECT.
class TestLoadFromDevice : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;
    // Holds the events of the latest load() only, because each call clears it first. The optional
    // members stay empty when the matching signal did not come.
    WorkerRecorder recorded;

    // True when the reader handed over a snapshot; a reader still running
    // after the deadline is stopped and counts as a failure of the test.
    bool load(const std::function<void(LoadFromDeviceThread &)> &prepare = {}, int deadlineMs = 60000)
    {
        // Slots run in the order they were connected. The recorder is attached before prepare()
        // adds its own, so a slot from prepare() can look at the event that was just recorded.
        // Both are attached before start(), so no early signal is missed.
        recorded = {};
        LoadFromDeviceThread reader(env->session);
        recorded.watch(&reader);
        if (prepare)
            prepare(reader);
        reader.start();
        const bool inTime = reader.wait(static_cast<unsigned long>(deadlineMs));
        if (!inTime)
            reader.requestStop();
        // Called on both paths, since the reader is a local object and its thread has to be
        // finished before it is destroyed on return.
        reader.waitForEnd();
        if (!inTime)
            qWarning("the load took longer than %d ms", deadlineMs);
        return inTime && recorded.info.has_value();
    }

    // The keys under "blocks" are decimal block ids, the same numbers that sim.blockReads()
    // reports; "lua" holds the stored image as hex.
    void startSim(const sim::SimOptions &options, const QJsonObject &state)
    {
        QString error;
        QVERIFY2(sim.start(env->session, options, state, &error), qPrintable(error));
    }

private slots:
    // Qt Test calls this before each test function and again for each data row. A test that needs
    // other waits sets its own timing scale afterwards.
    void init()
    {
        // The answers are there within the write: short waits lose none.
        setUpDevice(0.05);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    // The reference run: other tests check what differs from it, while this one fixes the complete
    // sequence of signals.
    void fullLoadOfAnMbusConverter()
    {
        startSim({}, mbusState());
        QVERIFY(load());
        QCOMPARE(QString::fromLatin1(recorded.identity->toHex().toUpper()), IDENTITY);
        const DeviceInfo &info = *recorded.info;
        QCOMPARE(info.compat, std::optional<quint32>(0x9));
        QCOMPARE(info.connection.toHex().toUpper(), QByteArray("600900000201B80B0308"));
        QCOMPARE(requestTexts(info), (QStringList{"0:105B015C16", "1:107B017C16"}));
        QCOMPARE(responseTexts(info), (QStringList{"0:001304", "1:011304"}));
        QCOMPARE(info.timing.toHex(), QByteArray("0f00"));
        QCOMPARE(info.lora.toHex(), QByteArray("0001050e"));
        QVERIFY(info.nbiot.isEmpty());
        QCOMPARE(info.luaStatus.toHex(), QByteArray("0000"));
        QVERIFY(info.luaCode.isEmpty());

        // The identity comes in 11 pieces of 4 bytes, 44 in all, and the loop expects one progress
        // step for each: 0, 5, and so on up to 50.
        QStringList expected{"enable 0", "status Loading device information", "progress 0"};
        for (int piece = 0; piece < 11; ++piece)
            expected << QStringLiteral("progress %1").arg(5 * piece);
        expected << "identity 44 bytes" << "progress 100"
                 << "enable 0" << "status Loading device configuration" << "progress 0";
        // The Lua use flag is 0 here, so no script is fetched and 40 is followed directly by 100.
        // With the flag set, a 50 comes in between, as luaSourceAcrossScratchpads() shows.
        for (int percent : {15, 20, 25, 30, 35, 40, 100, 100})
            expected << QStringLiteral("progress %1").arg(percent);
        // The snapshot comes before the controls are enabled again, so the order of these two
        // matters to whoever receives the signals.
        expected << "snapshot" << "enable 1";
        QCOMPARE(recorded.events, expected);
        QVERIFY(log->lines().contains("Starting LoadFromDeviceThread"));
        QVERIFY(log->lines().contains("Deleting LoadFromDeviceThread"));
        // A length of 0 is the regular end of the request table, yet it is logged with the same
        // words as a bad length. The line is therefore expected in a good load.
        QVERIFY(log->lines().contains("[Request table] Request length 0 out of range <1; 44>"));
        // Getting the lock shows that the reader has released it. It is given back at once, so the
        // test leaves the session as it found it.
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    // An RS485 converter keeps its connection settings, requests and responses in blocks 4, 9 and
    // 10, while timing and radio settings stay in blocks 2 and 3.
    void rs485ConverterIsReadThroughItsOwnBlocks()
    {
        env->session.busVariant = BusVariant::Rs485;
        sim::SimOptions options;
        options.mode = QStringLiteral("RS485");
        startSim(options, QJsonObject{{"blocks", QJsonObject{{"4", "002C0100000164000107"},
                                                             {"9", "081103006B00037687" "00"},
                                                             {"10", "000302" "FF0000"},
                                                             {"2", "3C00"},
                                                             {"3", "01000306"}}}});
        QVERIFY(load());
        // Block 9 is read three times: the length 08, the 8 bytes of the request, then the length
        // 00 that ends the walk. Block 10 takes one read for the record 000302 and one for the end
        // record starting with FF.
        QCOMPARE(sim.blockReads(), (QList<int>{4, 9, 9, 9, 10, 10, 2, 3, 19}));
        QCOMPARE(recorded.info->compat, std::optional<quint32>(0xA));
        QCOMPARE(recorded.info->connection.toHex().toUpper(), QByteArray("002C0100000164000107"));
        QCOMPARE(requestTexts(*recorded.info), QStringList{"0:1103006B00037687"});
        QCOMPARE(responseTexts(*recorded.info), QStringList{"0:000302"});
    }

    // For NB-IoT the identity stage is left out altogether, so the events start with the
    // configuration stage, and block 32 takes the place of the LoRa block.
    void nbiotConverterHasNoIdentityAndItsOwnBlock()
    {
        env->session.isNBIoT = true;
        sim::SimOptions options;
        options.nbiot = true;
        QJsonObject state = mbusState();
        // toObject() returns a copy, so the changed blocks have to be inserted into the state
        // again.
        QJsonObject blocks = state.value("blocks").toObject();
        blocks.insert("32", "0A00000133160100");
        state.insert("blocks", blocks);
        startSim(options, state);
        QVERIFY(load());
        QVERIFY(!recorded.identity);
        QVERIFY(!sim.frameIds().contains(CFGMGR_FRAME_CMD_IDS.id));
        QVERIFY(!sim.blockReads().contains(CFGMGR_FRAME_LORA.id));
        QCOMPARE(recorded.info->nbiot.toHex().toUpper(), QByteArray("0A00000133160100"));
        QVERIFY(recorded.info->lora.isEmpty());
        QCOMPARE(recorded.info->compat, std::optional<quint32>(0x11));
        QVERIFY(missingConfiguration(*recorded.info, false, true).isEmpty());
        QCOMPARE(recorded.events.first(), QStringLiteral("enable 0"));
        QCOMPARE(recorded.events.at(1), QStringLiteral("status Loading device configuration"));
    }

    // With useOnlyLua the reader skips the connection, request and response blocks, and
    // missingConfiguration() does not report them as missing when its second argument is true.
    void luaOnlyConverterReadsItsScriptBack()
    {
        env->session.useOnlyLua = true;
        sim::SimOptions options;
        options.mode = QStringLiteral("S0");
        startSim(options, QJsonObject{{"blocks", QJsonObject{{"2", "0F00"}, {"3", "0001050E"}, {"19", "0000"}}},
                                      {"lua", luaImage("x=1")}});
        QVERIFY(load());
        QCOMPARE(sim.blockReads(), (QList<int>{2, 3}));
        const DeviceInfo &info = *recorded.info;
        // Block 19 holds 0000 but is not among the blocks read. The status 0100, use flag on and
        // error flag clear, is filled in by the reader itself.
        QCOMPARE(info.luaStatus.toHex(), QByteArray("0100"));
        // The header, the three bytes of bytecode and the closing NUL are stripped; what remains
        // is the bare source.
        QCOMPARE(info.luaCode, QByteArray("x=1"));
        QVERIFY(info.requests.isEmpty() && info.responses.isEmpty() && info.connection.isEmpty());
        QVERIFY(missingConfiguration(info, true, false).isEmpty());
        QCOMPARE(recorded.progress.mid(recorded.progress.size() - 5), (QList<int>{35, 40, 50, 100, 100}));
    }

    // The source has 3 + 200 + 9 = 212 bytes. With 11 bytes in front and the NUL the image has
    // 224, which is more than one scratchpad of 128 bytes and fits into two.
    void luaSourceAcrossScratchpads()
    {
        const QByteArray source = QByteArray("-- ") + QByteArray(200, 'x') + "\nprint(1)";
        // The first byte of block 19 is the use flag. It has to be 1 here, or a converter that is
        // not Lua-only would not have its script read.
        startSim({}, QJsonObject{{"blocks", QJsonObject{{"19", "0100"}}}, {"lua", luaImage(source)}});
        QVERIFY(load());
        QCOMPARE(recorded.info->luaCode, source);
        QCOMPARE(sim.frameIdsWithoutRetries().count(CFGMGR_FRAME_CMD_READ_LUA.id), 2);
        QCOMPARE(recorded.progress.mid(recorded.progress.size() - 5), (QList<int>{40, 50, 51, 100, 100}));
    }

    // An erased converter is still a successful load: the blocks come back as FF bytes, and
    // missingConfiguration() names those that hold no settings.
    void unconfiguredConverter()
    {
        startSim({}, {});
        QVERIFY(load());
        const DeviceInfo &info = *recorded.info;
        QCOMPARE(bracketedList(missingConfiguration(info, false, false)), QStringLiteral("['timing', 'connection', 'lora']"));
        QVERIFY(info.requests.isEmpty() && info.responses.isEmpty());
        // The use flag 255 counts as 0; the error flag is not 1.
        QCOMPARE(info.luaStatus.toHex(), QByteArray("00ff"));
        QVERIFY(log->lines().contains("[Request table] Request length 255 out of range <1; 44>"));
    }

    // Rows for walking the request table (block 5) and the response list (block 6). An empty
    // logLine marks the row where both tables run to the end of their blocks.
    void tableWalks_data()
    {
        QTest::addColumn<QString>("requestTable");
        QTest::addColumn<QString>("responseList");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("responses");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("lengths 3, 5, 0") << "03AABBCC05010203040500" << "FF"
                                         << QStringList{"0:AABBCC", "1:0102030405"} << 0
                                         << "[Request table] Request length 0 out of range <1; 44>";
        // 2D is 45, one above the limit of 44. The walk stops at that length although the 45 bytes
        // it announces are there, and keeps the request read before it.
        QTest::newRow("length 45 ends the walk before its record")
            << "03AABBCC2D" + QString(90, '1') << "FF" << QStringList{"0:AABBCC"} << 0
            << "[Request table] Request length 45 out of range <1; 44>";
        // The request table is empty here, but the three responses are kept all the same: reading
        // does not check that a response points to an existing request. Only the first byte FF
        // ends the list; 64 (100) does not.
        QTest::newRow("fourth response record starts with 255")
            << "00" << "000102" "010203" "640304" "FF0000" << QStringList() << 3
            << "[Request table] Request length 0 out of range <1; 44>";
        // 18 records of 42 bytes and one of 12 fill the 768 bytes without an end record.
        QTest::newRow("tables filling their blocks without end records")
            << QString("29" + QString(82, 'A')).repeated(18) + "0B" + QString(22, 'B')
            << QString("000102").repeated(64) << QStringList() << 64 << "";
    }
    void tableWalks()
    {
        QFETCH(QString, requestTable);
        QFETCH(QString, responseList);
        QFETCH(QStringList, requests);
        QFETCH(int, responses);
        QFETCH(QString, logLine);
        startSim({}, QJsonObject{{"blocks", QJsonObject{{"5", requestTable}, {"6", responseList}}}});
        QVERIFY(load());
        if (!logLine.isEmpty()) {
            QCOMPARE(requestTexts(*recorded.info), requests);
            QVERIFY(log->lines().contains(logLine));
        } else {
            // 19 records take 38 reads, one for the length and one for the data each. The
            // responses have a fixed size of 3 bytes, so 64 of them take 64 reads and fill 192
            // bytes.
            QCOMPARE(recorded.info->requests.size(), 19);
            QCOMPARE(recorded.info->requests.last().req, QString(22, 'B'));
            // Two reads per record and none past the block.
            QCOMPARE(sim.blockReadsWithoutRetries().count(busEntries(BusVariant::Mbus).requests.id), 38);
            QCOMPARE(sim.blockReadsWithoutRetries().count(busEntries(BusVariant::Mbus).responses.id), 64);
        }
        QCOMPARE(recorded.info->responses.size(), responses);
    }

    // Even at debug level the fragments that carry keys are masked, while the others are logged in
    // clear.
    void debugLogShowsTheIdentityWithoutKeys()
    {
        setDebug(true);
        startSim({}, mbusState());
        QVERIFY(load());
        const QStringList lines = log->lines();
        QVERIFY(lines.contains("Fragment id 1: 4D 4F 56 52"));
        QVERIFY(lines.contains("Fragment id 3: ** ** ** **"));
        QVERIFY(lines.contains("Fragment id 10: ** ** ** **"));
        // Both keys are 16 bytes long, at hex digits 24 to 55 and 56 to 87. At 8 digits a fragment
        // these are fragments 3 to 10, the first and last of which are checked above.
        for (const QString &key : {IDENTITY.mid(24, 32), IDENTITY.mid(56, 32)}) {
            for (int at = 0; at < key.size(); at += 8) {
                const QString part = key.mid(at, 8);
                // The log writes bytes with spaces between them, so each 4-byte part is searched
                // for in both spellings, as one run of digits and as spaced pairs.
                const QString spaced = QString::fromLatin1(QByteArray::fromHex(part.toLatin1()).toHex(' ').toUpper());
                QVERIFY2(lines.filter(part).isEmpty() && lines.filter(spaced).isEmpty(), qPrintable(part));
            }
        }
    }

    void luaReadBackKeepsWhatArrivedBeforeAFailedChunk()
    {
        // A peer on a pseudo-terminal: waits long enough for its thread to answer.
        timing::setTimingScaleForTests(0.5);
        // The two flags keep the number of scripted answers small: NB-IoT leaves out the identity,
        // and Lua-only leaves out the connection settings and tables.
        env->session.isNBIoT = true;
        env->session.useOnlyLua = true;
        PtyPeer peer;
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
        // 11 bytes in front of the source, 11 of source and 10 spaces make 32 bytes, the same size
        // as the second chunk.
        const QByteArray firstChunk = QByteArray::fromHex("FEFEFEFE03000000AABBCC") + "print('x')\n" + QByteArray(10, ' ');
        // The peer gives these answers in turn, so their order has to follow the reader's
        // requests: compatibility, timing, the NB-IoT block, then the acknowledgement and the
        // chunks of the scratchpad. After the sixth nothing is queued, and the third chunk fails.
        for (const QByteArray &answer : {checksummed("HW_0030_V1"), checksummed(QByteArray::fromHex("0F00")),
                                         checksummed(QByteArray::fromHex("0A00000133160100")), QByteArray("ACK17"),
                                         checksummed(firstChunk), checksummed("-- second chunk, no NUL yet     ")})
            peer.queueAnswer(answer);
        auto line = std::make_shared<SerialLine>();
        QVERIFY2(line->open(peer.slavePath(), &error), qPrintable(error));
        env->session.setSerialLine(line);
        QVERIFY(load());
        QCOMPARE(recorded.info->luaCode, QByteArray("print('x')\n          -- second chunk, no NUL yet     "));
        QCOMPARE(recorded.progress.mid(recorded.progress.size() - 4), (QList<int>{40, 50, 100, 100}));
        // The session's share of the line is dropped here, before the peer at its other end goes
        // out of scope.
        env->session.setSerialLine(nullptr);
    }

    // A converter that answers every read with no data at all: no read that
    // asks for bytes gets any, so nothing was loaded.
    void emptyAnswersAreNoAnswers()
    {
        // The peer answers from a thread of its own, so the waits are longer than those set in
        // init().
        timing::setTimingScaleForTests(0.1);
        PtyPeer peer;
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
        // The length has to be given, as the first byte is a NUL and would end a plain C string.
        // The two bytes are the sum and complement of no data, so the checksum holds and only the
        // length shows that nothing came.
        peer.setDefaultAnswer(QByteArray("\x00\xFF", 2));
        auto line = std::make_shared<SerialLine>();
        QVERIFY2(line->open(peer.slavePath(), &error), qPrintable(error));
        env->session.setSerialLine(line);
        QVERIFY(!load());
        // The identity is handed over with 0 bytes before the load fails: an empty identity does
        // not stop the reader, but the configuration stage after it does.
        QCOMPARE(recorded.identity->size(), 0);
        QCOMPARE(recorded.failure, std::optional<QString>("The device did not answer."));
        const QStringList lines = log->lines();
        QVERIFY(lines.contains("CFGMGR_FRAME_CMD_GET_COMPATIBILITY: no \"_\" in the answer"));
        QVERIFY(lines.contains("Answer of 0 data bytes where 1 were asked for"));
        QCOMPARE(recorded.events.mid(recorded.events.size() - 4),
                 (QStringList{"progress 100", "status Loading failed: The device did not answer.",
                              "failed The device did not answer.", "enable 1"}));
        env->session.setSerialLine(nullptr);
    }

    // A converter that answers late: what is shown is what it holds, or the
    // load fails; a value of one block is never shown as another's.
    void lateConverterNeverShowsShiftedValues_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("within the answer wait") << 8;
        // 30 ms is 10 ms past the wait of 20 ms, so an answer can arrive when the reader has
        // already given up on it and sent its next frame. That is how a value could end up under
        // the wrong block.
        QTest::newRow("after the answer wait") << 30;
    }
    void lateConverterNeverShowsShiftedValues()
    {
        QFETCH(int, delayMs);
        QJsonObject state = mbusState();
        QJsonObject blocks = state.value("blocks").toObject();
        blocks.insert("19", "0100");
        state.insert("blocks", blocks);
        state.insert("lua", luaImage("x=1"));
        timing::setTimingScaleForTests(0.5);
        startSim({}, state);
        sim.converter->setAnswerDelay(delayMs);  // the answer wait is 20 ms
        // Failing is an accepted outcome for a late converter, provided that the reader gave a
        // reason. The values below are checked only when a snapshot came.
        if (!load()) {
            QVERIFY(recorded.failure);
            return;
        }
        const DeviceInfo &info = *recorded.info;
        QCOMPARE(QString::fromLatin1(recorded.identity->toHex().toUpper()), IDENTITY);
        QCOMPARE(info.compat, std::optional<quint32>(0x9));
        QCOMPARE(info.connection.toHex().toUpper(), QByteArray("600900000201B80B0308"));
        QCOMPARE(requestTexts(info), (QStringList{"0:105B015C16", "1:107B017C16"}));
        QCOMPARE(responseTexts(info), (QStringList{"0:001304", "1:011304"}));
        QCOMPARE(info.timing.toHex(), QByteArray("0f00"));
        QCOMPARE(info.lora.toHex(), QByteArray("0001050e"));
        // A shifted status would make the window clear an error flag the converter never set.
        QCOMPARE(info.luaStatus.toHex(), QByteArray("0100"));
        QCOMPARE(info.luaCode, QByteArray("x=1"));
    }

    // A stored image the read-back cannot end by its NUL ends all the same, and soon.
    void luaReadBackEndsWithoutTheEndOfAScript_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("oneScratchpad");
        QTest::addColumn<QString>("logLine");
        // An empty image stands for flash that was never written.
        QTest::newRow("no script: erased flash") << "" << QByteArray() << true << "";
        // The length bytes 00 00 10 00 are little-endian 0x00100000, which is 1048576. The reader
        // has to refuse it from the header instead of skipping that many bytes.
        QTest::newRow("header with more bytecode than the flash holds")
            << "FEFEFEFE00001000" + QString(48, 'A') << QByteArray() << true
            << "Exception while loading Lua code: the image header gives 1048576 bytes of bytecode, "
               "more than the converter's flash holds";
        // The simulated converter keeps 128 scratchpads and refuses to load more.
        QTest::newRow("no NUL in all the scratchpads the converter loads")
            << QString(QByteArray(128 * 128, 'x').toHex()) << QByteArray(128 * 128, 'x') << false
            << "Lua read-back ends: scratchpads 128 to 130 were not loaded";
    }
    void luaReadBackEndsWithoutTheEndOfAScript()
    {
        QFETCH(QString, image);
        QFETCH(QByteArray, code);
        QFETCH(bool, oneScratchpad);
        QFETCH(QString, logLine);
        timing::setTimingScaleForTests(0.01);
        env->session.useOnlyLua = true;
        sim::SimOptions options;
        options.mode = QStringLiteral("S0");
        startSim(options, QJsonObject{{"blocks", QJsonObject{{"2", "0F00"}, {"3", "0001050E"}}}, {"lua", image}});
        // Half of the usual deadline, so a read-back that goes on without end fails the test
        // instead of blocking it.
        QVERIFY(load({}, 30000));
        QVERIFY(recorded.info->luaCode.startsWith(code));
        if (!logLine.isEmpty())
            QVERIFY2(log->lines().contains(logLine), qPrintable(logLine));
        if (oneScratchpad)
            QCOMPARE(sim.frameIdsWithoutRetries().count(CFGMGR_FRAME_CMD_READ_LUA.id), 1);
    }

    // The line goes while the load runs: the load says so at once, and hands
    // over nothing that would replace what the window shows.
    void lostLineFailsTheLoad_data()
    {
        QTest::addColumn<QString>("unplugAt");
        QTest::addColumn<bool>("identityDelivered");
        // Progress 10 occurs in the identity stage alone, as the configuration stage goes from 0
        // straight to 15. The status text of the other row is sent after the identity has been
        // handed over.
        QTest::newRow("during the identity") << "progress 10" << false;
        QTest::newRow("during the configuration") << "status Loading device configuration" << true;
    }
    void lostLineFailsTheLoad()
    {
        QFETCH(QString, unplugAt);
        QFETCH(bool, identityDelivered);
        startSim({}, mbusState());
        QElapsedTimer clock;
        clock.start();
        // Runs after each progress or status signal and acts on the one where unplugAt has just
        // been recorded for the first time. This relies on load() attaching the recorder before it
        // calls prepare().
        const auto unplugOnce = [this, unplugAt] {
            if (recorded.events.count(unplugAt) == 1 && recorded.events.last() == unplugAt)
                sim.converter->unplug();
        };
        QVERIFY(!load([unplugOnce](LoadFromDeviceThread &reader) {
            // The reader object belongs to the test's thread, which is blocked in wait(). A direct
            // connection runs the slot in the emitting thread, so the line is gone before the
            // reader takes its next step; a queued call would come too late.
            connect(&reader, &LoadFromDeviceThread::setProgress, &reader, unplugOnce, Qt::DirectConnection);
            connect(&reader, &LoadFromDeviceThread::setStatusLabel, &reader, unplugOnce, Qt::DirectConnection);
        }));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(recorded.failure, std::optional<QString>("UART disconnected!"));
        QCOMPARE(recorded.identity.has_value(), identityDelivered);
        QCOMPARE(recorded.events.mid(recorded.events.size() - 3),
                 (QStringList{"status Loading failed: UART disconnected!", "failed UART disconnected!", "enable 1"}));
        // A lost line must not be retried frame after frame, so the number of logged send errors
        // has a small upper limit.
        QVERIFY(log->lines().filter("sendFrame exception: ").size() <= 3);
        QVERIFY(env->session.busLock()->tryLock());
        env->session.busLock()->unlock();
    }

    // Answers that arrive but cannot be used end with the same message as silence, and no snapshot
    // is handed over.
    void garbageAnswersFailTheLoad()
    {
        timing::setTimingScaleForTests(0.01);
        startSim({}, mbusState());
        sim.converter->setFault(sim::Fault::Garbage);
        QVERIFY(!load());
        QCOMPARE(recorded.failure, std::optional<QString>("The device did not answer."));
        QVERIFY(!recorded.events.contains("snapshot"));
    }
};

// Gives the test a main() with a QCoreApplication, so it runs without a display. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLoadFromDevice)
#include "tst_load_from_device.moc"
