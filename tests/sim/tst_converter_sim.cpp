/*
 * Tests a simulated converter from the outside: bytes go in over a line, and the exact bytes that
 * come back, or their absence, are compared with what the protocol calls for. Most tests talk to
 * the simulator in memory, while a few use a pseudo-terminal or run the executable as a child
 * process. A typical test builds a simulator, opens a line on it, exchanges frames or bootloader
 * commands, then looks into the simulator's state, flash or list of received frames. Tests share
 * no simulator, so each starts from the default state or from the sample JSON. Exchanges within
 * one test do build on each other, for example an erase before a program or a restart before a
 * ping, so their order matters.
 */
#include "ConverterSim.h"
#include "MemoryLine.h"
#include "PacedLine.h"
#include "SimLine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <poll.h>

using namespace std::chrono_literals;

namespace {

// What the console prints last as it closes; tests look for it at the end of the answer to "cont".
const QByteArray ConsoleClosed = QByteArrayLiteral("LUA: destroyed all lua objects\r\n");
// The pattern is not anchored, so the banner is found wherever it stands in the text received.
const QRegularExpression BannerPattern(QStringLiteral(R"(BOOTLOADER\s*v\d.\d)"));
// Bytes in one flash page. The tests count 122 pages, numbered 0 to 121, which makes 249,856 bytes
// of firmware.
constexpr int PageSize = 2048;

// fromHex skips characters that are not hexadecimal without reporting them, so a mistyped literal
// yields other bytes, not an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A file that cannot be opened or parsed gives an empty object, so a test that relies on the
// sample has to notice that itself.
QJsonObject sampleState()
{
    QFile file(QStringLiteral(SIM_SAMPLES_DIR "/mbus-sample.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The byte sequence that takes the firmware into its bootloader: 6 letters, one FE and 54 FF, 61
// bytes in all. It gets no answer, so callers wait a moment or ping afterwards.
QByteArray bootloaderEntry()
{
    return QByteArrayLiteral("CONFIG") + QByteArray(1, '\xFE') + QByteArray(54, '\xFF');
}

// Three bytes: 5A, the page, and their sum modulo 256 as the check byte. Page 5 gives 5A 05 5F;
// page 122 (7A) gives 5A 7A D4, still a correct check byte although the page does not exist.
QByteArray eraseCommand(quint8 page)
{
    return QByteArray{"\x5A"} + QByteArray(1, static_cast<char>(page)) + QByteArray(1, static_cast<char>(page + 0x5A));
}

// Builds A5, the page, the data and a checksum. With a full page that makes 2048 + 3 = 2051 bytes.
QByteArray programCommand(quint8 page, const QByteArray &data)
{
    QByteArray command = QByteArray("\xA5") + QByteArray(1, static_cast<char>(page)) + data;
    // The sum runs over the A5 and the page number as well as the data, and only its low byte is
    // sent. Even 2050 bytes of FF add up to just 522,750, far from overflowing.
    unsigned sum = 0;
    for (const char byte : command)
        sum += static_cast<quint8>(byte);
    return command + QByteArray(1, static_cast<char>(sum & 0xFF));
}

// Fills a page with values that step by 7 modulo 256, so neighbouring bytes differ and a shifted
// or blank page does not compare equal. Seed 3 starts 03, 0A, 11. Two seeds give pages that differ
// in every byte.
QByteArray pagePattern(quint8 seed)
{
    QByteArray data(PageSize, '\0');
    for (int i = 0; i < PageSize; ++i)
        data[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return data;
}

// Sends the bytes one at a time, 50 ms apart, as the tool sends "cont".
void typeSlowly(const MemoryLine &line, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        line.send(QByteArray(1, byte));
        // The pause follows the last byte too, so "cont" with its newline takes at least 250 ms.
        QThread::msleep(50);
    }
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the
// table of rows for the test of the same name. The helpers stay outside the slots section so that
// they are not taken for tests.
class TestConverterSim : public QObject {
    Q_OBJECT

private:
    // What the simulator answers and stores is seen in memory; how it serves
    // a pseudo-terminal, on one.
    std::unique_ptr<sim::ConverterSim> startSim(sim::SimOptions options = {})
    {
        // A failed start only prints a warning and the simulator is returned all the same, so the
        // failure shows in the caller's first check. The caller owns the simulator and declares
        // the line after it, so that the line, built on a reference to it, is destroyed first.
        auto simulator = std::make_unique<sim::ConverterSim>(options);
        QString error;
        if (!simulator->startInMemory(&error))
            qWarning("start failed: %s", qPrintable(error));
        return simulator;
    }
    std::unique_ptr<sim::ConverterSim> startOnPseudoTerminal(sim::SimOptions options = {})
    {
        // Differs from startSim in calling start(), after which the simulator can be opened
        // through slavePath() or the link named in the options.
        auto simulator = std::make_unique<sim::ConverterSim>(options);
        QString error;
        if (!simulator->start(&error))
            qWarning("start failed: %s", qPrintable(error));
        return simulator;
    }

    // Restarts through a plain reset frame and waits for the banner.
    void resetAndWaitForBanner(const MemoryLine &line)
    {
        // Reading the banner here keeps it out of the next answer, which callers compare byte for
        // byte. A QVERIFY that fails in this helper returns from the helper only; the calling test
        // is marked as failed but runs on.
        QVERIFY(line.send(bareFrame(254)));
        QVERIFY(BannerPattern.match(QString::fromLatin1(line.answer(100ms, 3000ms))).hasMatch());
    }

private slots:
    void pingAnswersWithModeWord_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("M-Bus") << "MBUS" << false << QByteArray("PONG MBUS\r\n");
        QTest::newRow("RS485 over NB-IoT") << "RS485" << true << QByteArray("PONG RS485 NBIOT\r\n");
        QTest::newRow("bootloader only") << "BOOT" << false << QByteArray("PONG BOOT\r\n");
        // The mode word is sent back as it was configured, even one that is not valid; NBIOT is
        // added as a separate word only when the nbiot option is set.
        QTest::newRow("invalid mode word") << "RS485_NBIOT" << false << QByteArray("PONG RS485_NBIOT\r\n");
    }

    void pingAnswersWithModeWord()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(QByteArray, expected);
        sim::SimOptions options;
        options.mode = mode;
        options.nbiot = nbiot;
        const auto simulator = startSim(options);
        const MemoryLine line(*simulator);
        QVERIFY(line.isOpen());

        QCOMPARE(line.exchange(bareFrame(255)), expected);
        // Mode BOOT puts the simulator in its bootloader from the start, with no entry sequence.
        QCOMPARE(simulator->inBootloader(), mode == QLatin1String("BOOT"));
    }

    void acknowledgedWrites_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("readsBack"); // a block that a get frame hands back as written
        QTest::newRow("M-Bus connection") << 1 << hex("600900000201B80B0308") << true;
        QTest::newRow("RS485 connection") << 4 << hex("802500000102B80B0308") << true;
        QTest::newRow("timing") << 2 << hex("0F00") << true;
        QTest::newRow("LoRa") << 3 << hex("0001050E") << true;
        QTest::newRow("NB-IoT") << 32 << hex("0A00000133160100") << true;
        QTest::newRow("Lua status") << 19 << hex("0100") << true;
        QTest::newRow("time and date") << 20 << hex("E20701000100010017000000") << false;
        QTest::newRow("DEVADDR") << 27 << hex("26011B2C") << false;
        // Entries begin with their index. Here that is entry 0, then a length of 5 and the five
        // bytes.
        QTest::newRow("request entry") << 5 << hex("0005105B015C16") << false;
        QTest::newRow("RS485 response entry") << 10 << hex("00001304") << false;
        // Offset 60 hex (96) and length 20 hex (32): the last quarter of the 128-byte scratchpad.
        QTest::newRow("scratchpad part") << 14 << hex("6020") + QByteArray(32, 'x') << false;
        QTest::newRow("move scratchpad") << 16 << hex("0000008000") << false;
        QTest::newRow("read Lua") << 17 << hex("000000") << false;
    }

    void acknowledgedWrites()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, payload);
        QFETCH(bool, readsBack);
        const auto simulator = startSim();
        const MemoryLine line(*simulator);

        // One byte, at index 7 plus the payload size, is raised by one. Such a frame has to be
        // dropped without an answer, and the intact frame sent next must still be acknowledged, so
        // the damaged one may leave nothing behind that upsets the reading of its successor.
        QByteArray damaged = frame(static_cast<quint8>(id), payload);
        damaged[7 + payload.size()] = static_cast<char>(damaged.at(7 + payload.size()) + 1);
        QVERIFY(line.send(damaged));
        QCOMPARE(line.readFor(200ms), QByteArray());

        QCOMPARE(line.exchange(frame(static_cast<quint8>(id), payload)), "ACK" + QByteArray::number(id));

        if (readsBack) {
            // A read request is the block id, a two-byte offset and a two-byte length, low byte
            // first. For the timing block that is 02 00 00 02 00. The length's high byte is fixed
            // at 0, so this works for payloads of up to 255 bytes.
            const QByteArray request = QByteArray(1, static_cast<char>(id)) + hex("0000")
                + QByteArray(1, static_cast<char>(payload.size())) + QByteArray(1, '\0');
            // The last two bytes of a read answer are its checksum, not data.
            QCOMPARE(line.exchange(frame(8, request)).chopped(2), payload);
        }
    }

    void requestTableKeepsStoredForm()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        // Length bytes 00 03 mean 0300 hex, so 768 bytes are read from the start of the table.
        const QByteArray readWholeTable = frame(8, hex("0500000003"));
        // Two entries of five bytes each, then entry 2 with length 0, which closes the table.
        const QList<QByteArray> writes{
            frame(5, hex("0005105B015C16")),
            frame(5, hex("0105107B017C16")),
            frame(5, hex("0200")),
        };
        for (const QByteArray &write : writes)
            QCOMPARE(line.exchange(write), QByteArray("ACK5"));

        // The index of each entry is not stored: what remains is length and bytes, packed one
        // after another. That takes 6 + 6 + 1 = 13 bytes, and the other 755 of the 768 read as FF.
        const QByteArray stored = hex("05105B015C1605107B017C1600") + QByteArray(755, '\xFF');
        QCOMPARE(line.exchange(readWholeTable).chopped(2), stored);
        // The RS485 ids name the same memory.
        QCOMPARE(line.exchange(frame(8, hex("0900000003"))).chopped(2), stored);
        const QList<QByteArray> reads{readWholeTable, frame(8, hex("0900000003"))};
        // Received frames are kept whole and in the order of arrival, reads as well as writes.
        QCOMPARE(simulator->receivedFrames(), writes + reads);

        // A gap in the numbering is refused; entry 0 starts a new table.
        QVERIFY(line.send(frame(9, hex("05020A0B"))));
        QCOMPARE(line.readFor(200ms), QByteArray());
        QCOMPARE(line.exchange(frame(9, hex("00030A0B0C"))), QByteArray("ACK9"));
        QCOMPARE(line.exchange(frame(9, hex("0100"))), QByteArray("ACK9"));
        // Nothing of the old, longer table shows through: 4 bytes of entry 0 and the closing 00
        // are followed by 763 bytes of FF.
        QCOMPARE(line.exchange(readWholeTable).chopped(2), hex("030A0B0C00") + QByteArray(763, '\xFF'));
    }

    void responseListKeepsStoredForm()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        // Each entry is an index and three bytes. As in the request table the index is dropped, so
        // three entries take 9 bytes, and the read of C0 hex (192) is filled up with 183 bytes of
        // FF.
        for (const char *entry : {"00001304", "01011304", "02FF0000"})
            QCOMPARE(line.exchange(frame(10, hex(entry))), QByteArray("ACK10"));

        QCOMPARE(line.exchange(frame(8, hex("060000C000"))).chopped(2),
                 hex("001304011304FF0000") + QByteArray(183, '\xFF'));
    }

    // Answers end in two check bytes: the low byte of the sum of the data, then its complement.
    // For 03 08 that is 0B F4; for FF FF the sum is 1FE, giving FE 01. An empty read still carries
    // them, as 00 FF. An empty expected value means that no answer may come.
    void checksummedReads_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("unconfigured Lua status") << frame(8, hex("1300000200")) << hex("FFFFFE01");
        QTest::newRow("part of a block") << frame(8, hex("0108000200")) << hex("03080BF4");
        // For frame 13 the request starts with a one-byte offset and a one-byte length: four bytes
        // from offset 4, then the check bytes 44 BB.
        QTest::newRow("identity piece") << frame(13, hex("0404000000")) << hex("4D4F565244BB");
        QTest::newRow("compatibility") << frame(31, hex("0000000000")) << QByteArray("HW_0009_V1") + hex("AD52");
        QTest::newRow("empty read") << frame(8, hex("0200000000")) << hex("00FF");
        // Offset 1 plus length 2 ends at 3, but the timing block holds two bytes. The request is
        // refused as a whole and not cut short.
        QTest::newRow("past the block's end") << frame(8, hex("0201000200")) << QByteArray();
        QTest::newRow("past the identity's end") << frame(13, hex("2904000000")) << QByteArray();
        QTest::newRow("unknown block") << frame(8, hex("0B00000100")) << QByteArray();
        QTest::newRow("wrong checksum") << frame(8, hex("02000002FF"), false) << QByteArray();
    }

    void checksummedReads()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        const auto simulator = startSim();
        QString error;
        QVERIFY2(simulator->loadState(sampleState(), &error), qPrintable(error));
        // Takes block 19 out of the loaded sample and loads the result again, so that the
        // "unconfigured Lua status" row reads a block without content. This works because a load
        // replaces the earlier contents and does not merge with them.
        QJsonObject state = simulator->state();
        QJsonObject blocks = state.value("blocks").toObject();
        blocks.remove("19");
        state.insert("blocks", blocks);
        QVERIFY(simulator->loadState(state, &error));
        const MemoryLine line(*simulator);

        QVERIFY(line.send(request));
        // Silence can only be shown by listening for a fixed time, so rows without an expected
        // answer wait the full 200 ms.
        QCOMPARE(expected.isEmpty() ? line.readFor(200ms) : line.answer(), expected);
    }

    void luaImageRoundTrip()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        // Header, 4 bytes of code, then the source and its NUL: two scratchpads.
        const QByteArray image = hex("FEFEFEFE0400000001020304") + QByteArray(140, 'a') + QByteArray(1, '\0');

        for (int pad = 0; pad * 128 < image.size(); ++pad) {
            const QByteArray bytes = image.mid(pad * 128, 128);
            // The scratchpad is written in full each time, in four parts of 32 bytes; the second
            // round has 25 image bytes and 103 zeros as filler.
            const QByteArray filled = bytes + QByteArray(128 - bytes.size(), '\0');
            for (int part = 0; part < 4; ++part) {
                const QByteArray payload = QByteArray(1, static_cast<char>(part * 32)) + QByteArray(1, 32) + filled.mid(part * 32, 32);
                QCOMPARE(line.exchange(frame(14, payload)), QByteArray("ACK14"));
            }
            // The second byte tells which 128-byte piece of the image this is, the fourth how many
            // bytes to take. The second move names 25, so the zero filler is left behind in the
            // scratchpad.
            const QByteArray move = QByteArray(1, '\0') + QByteArray(1, static_cast<char>(pad)) + QByteArray(1, '\0')
                + QByteArray(1, static_cast<char>(bytes.size())) + QByteArray(1, '\0');
            QCOMPARE(line.exchange(frame(16, move)), QByteArray("ACK16"));
        }
        // The two pieces lie directly behind each other and the stored image ends after 153 bytes,
        // with no filler.
        QCOMPARE(simulator->state().value("lua").toString(), QString::fromLatin1(image.toHex().toUpper()));

        QByteArray readBack;
        for (int pad = 0; pad < 2; ++pad) {
            // Reading runs the other way round: frame 17 brings one piece into the scratchpad,
            // then four frames 15 fetch it in parts of 32 bytes.
            QCOMPARE(line.exchange(frame(17, QByteArray(1, '\0') + QByteArray(1, static_cast<char>(pad)) + QByteArray(1, '\0'))),
                     QByteArray("ACK17"));
            for (int part = 0; part < 4; ++part)
                readBack += line.exchange(frame(15, QByteArray(1, static_cast<char>(part * 32)) + hex("20000000"))).chopped(2);
        }
        // Behind the image the second piece reads as FF, not as the zeros that were sent to fill
        // the scratchpad. That shows the data came from the stored image and not from leftovers of
        // the upload.
        QCOMPARE(readBack, image + QByteArray(256 - image.size(), '\xFF'));
    }

    void consoleEchoesAndRunsLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("print of literals") << QByteArray("print('hi', 2)") << QByteArray("hi\t2\r\n");
        QTest::newRow("print of an unknown global") << QByteArray("print(nothing)") << QByteArray("nil\r\n");
        QTest::newRow("call of an unknown function") << QByteArray("foo()")
                                                     << QByteArray("stdin:1: attempt to call a nil value (global 'foo')\r\n");
        // A line holding just a space prints nothing; only its echo and the next prompt come back.
        QTest::newRow("blank line") << QByteArray(" ") << QByteArray();
        QTest::newRow("two statements on one line") << QByteArray("a = 20 print(a + 1)") << QByteArray("21\r\n");
        // A bare expression list is evaluated and its values printed with tabs between them, as
        // print would do.
        QTest::newRow("an expression's value") << QByteArray("6 * 7, 'x'") << QByteArray("42\tx\r\n");
        QTest::newRow("syntax error") << QByteArray("a = = 1")
                                      << QByteArray("stdin:1: unexpected symbol near '='\r\n");
        // The simulator has to break off the loop by itself, or this row would get no prompt back.
        QTest::newRow("endless loop is cut") << QByteArray("while true do end")
                                             << QByteArray("the line ran too long\r\n");
        // The 100,000,000-byte string has to fail as a Lua error inside the console, leaving the
        // simulator running and ready with its prompt.
        QTest::newRow("memory is bounded") << QByteArray("s = string.rep('x', 100000000)")
                                           << QByteArray("stdin:1: not enough memory for buffer allocation\r\n");
        QTest::newRow("no chunks loaded from Lua") << QByteArray("load('return 1')")
                                                   << QByteArray("stdin:1: attempt to call a nil value (global 'load')\r\n");
    }

    void consoleEchoesAndRunsLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, printed);
        const auto simulator = startSim();
        const MemoryLine serial(*simulator);
        // Frame 18 opens the console. What it prints on opening is read here so that it does not
        // mix with the answer to the line under test.
        QVERIFY(!serial.exchange(bareFrame(18)).isEmpty());
        QVERIFY(simulator->inConsole());

        // The answer is the echo with the newline turned into CR LF, the output, and the prompt,
        // in that order.
        QCOMPARE(serial.exchange(line + '\n'), line + "\r\n" + printed + "> ");
    }

    void consoleEchoesFramesUntilCont()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        QVERIFY(!line.exchange(bareFrame(18)).isEmpty());

        // In the console, frames are input like any other: they are echoed, and neither the ping
        // nor the write is carried out.
        for (const QByteArray &request : {bareFrame(255), frame(2, hex("0F00"))})
            QVERIFY(line.exchange(request).startsWith(QByteArray("CONIG") + QByteArray(3, '\xFF')));
        // Block 2 is still empty, so the write was echoed but not stored. A missing key and an
        // empty string compare equal here.
        QCOMPARE(simulator->state().value("blocks").toObject().value("2").toString(), QString());

        typeSlowly(line, "cont\n");
        QVERIFY(line.answer().endsWith(ConsoleClosed));
        QVERIFY(!simulator->inConsole());
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
    }

    void resetIsSilentThenShowsBannerAndBuildDate()
    {
        sim::SimOptions options;
        options.buildDate = QStringLiteral("Dec 24 2019 08:05:09");
        const auto simulator = startSim(options);
        const MemoryLine line(*simulator);
        const QByteArray buildLine = "SYS: build date / time - Dec 24 2019 08:05:09\r\n";
        // The build line comes once, ahead of the first answer after a start; the second ping
        // shows that it is not repeated.
        QCOMPARE(line.exchange(bareFrame(255)), buildLine + "PONG MBUS\r\n");
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
        // Lets the count further down cover just the four resets and the ping.
        simulator->clearReceivedFrames();

        QElapsedTimer timer;
        timer.start();
        // Repeated reset frames, at least 40 ms apart, with most of them reaching a simulator that
        // is already restarting. The 300 ms checked below count from the first of them.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(line.send(bareFrame(254)));
            QThread::msleep(40);
        }
        QVERIFY(line.send(bareFrame(255))); // ignored while restarting
        const QByteArray banner = line.answer(100ms, 3000ms);
        QVERIFY(timer.elapsed() >= 300);
        QVERIFY2(BannerPattern.match(QString::fromLatin1(banner)).hasMatch(), banner.constData());
        QVERIFY(!banner.contains("PONG"));
        // Frames that arrive during the restart are recorded even though they are not acted on.
        QCOMPARE(simulator->receivedFrames().size(), 5);

        // The restart makes the build line due again.
        QCOMPARE(line.exchange(bareFrame(255)), buildLine + "PONG MBUS\r\n");
    }

    void bootloaderErasesAndPrograms()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        QVERIFY(line.send(bootloaderEntry()));
        // Entering the bootloader is silent, so the ping that follows is the proof on the line
        // that it worked.
        QCOMPARE(line.readFor(200ms), QByteArray());
        QVERIFY(simulator->inBootloader());
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG BOOT\r\n"));

        const QByteArray data = pagePattern(3);
        // AA AA confirms a bootloader command, 55 55 refuses it. A page has to be erased before it
        // can be programmed.
        QCOMPARE(line.exchange(eraseCommand(5)), hex("AAAA"));
        QCOMPARE(line.exchange(programCommand(5, data)), hex("AAAA"));
        // Page 5 starts at byte 5 * 2048 = 10,240 of the flash.
        QCOMPARE(simulator->firmware().mid(5 * PageSize, PageSize), data);
        QCOMPARE(simulator->firmware().size(), 122 * PageSize);

        // The entry sequence again keeps it there; a plain reset starts the firmware.
        QVERIFY(line.send(bootloaderEntry()));
        QCOMPARE(line.readFor(200ms), QByteArray());
        QVERIFY(simulator->inBootloader());
        resetAndWaitForBanner(line);
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
    }

    void bootloaderRefusesBadCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        // The right check byte for page 5 is 5F, so this one is too high by one.
        QTest::newRow("erase with a wrong check byte") << hex("5A0560");
        // Pages run from 0 to 121. The check byte is correct, which leaves the page number as the
        // one reason to refuse.
        QTest::newRow("erase past the last page") << eraseCommand(122);
        // The test erases page 6 alone, so page 7 is still locked for programming.
        QTest::newRow("program of a page not erased") << programCommand(7, pagePattern(1));
        // Uses the page the test does erase, so that nothing but the checksum can cause the
        // refusal.
        QByteArray damaged = programCommand(6, pagePattern(1));
        damaged[damaged.size() - 1] = static_cast<char>(damaged.back() + 1);
        QTest::newRow("program with a wrong checksum") << damaged;
    }

    void bootloaderRefusesBadCommands()
    {
        QFETCH(QByteArray, command);
        sim::SimOptions options;
        options.mode = QStringLiteral("BOOT");
        const auto simulator = startSim(options);
        const MemoryLine line(*simulator);
        QCOMPARE(line.exchange(eraseCommand(6)), hex("AAAA"));

        QCOMPARE(line.exchange(command), hex("5555"));
        // An erased page reads as FF, and so does flash that was never written; any byte stored by
        // a refused command would stand out.
        QCOMPARE(simulator->firmware(), QByteArray(122 * PageSize, '\xFF'));
    }

    void bootloaderFaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("firstAnswers");  // to erase 4, program 4, erase 5
        QTest::addColumn<QByteArray>("repeatAnswers"); // to the same again
        using Kind = sim::BootloaderFault::Kind;
        // Both commands to page 4 get 55 55, while the erase of page 5 is confirmed as usual.
        QTest::newRow("refuse page 4") << int(Kind::Refuse) << 4 << hex("55555555AAAA") << hex("55555555AAAA");
        // Page -1 stands for every page. The first three commands bring nine AA bytes and their
        // repeat the normal six, so the extra bytes appear just the first time.
        QTest::newRow("triple answer to every page")
            << int(Kind::TripleAnswer) << -1 << hex("AAAAAAAAAAAAAAAAAA") << hex("AAAAAAAAAAAA");
        // Page 4 is confirmed twice, page 5 stays without an answer: four bytes in each round.
        QTest::newRow("silent on page 5") << int(Kind::Silent) << 5 << hex("AAAAAAAA") << hex("AAAAAAAA");
    }

    void bootloaderFaults()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QByteArray, firstAnswers);
        QFETCH(QByteArray, repeatAnswers);
        sim::SimOptions options;
        options.mode = QStringLiteral("BOOT");
        const auto simulator = startSim(options);
        simulator->setBootloaderFault({static_cast<sim::BootloaderFault::Kind>(kind), page});
        const MemoryLine line(*simulator);
        const QByteArray data = pagePattern(4);
        // Joins the answers to three commands, so a command without an answer simply adds nothing.
        const auto answers = [&] {
            QByteArray all = line.exchange(eraseCommand(4));
            all += line.exchange(programCommand(4, data));
            return all + line.exchange(eraseCommand(5));
        };

        QCOMPARE(answers(), firstAnswers);
        QCOMPARE(answers(), repeatAnswers);
        // Commands that were refused or left unanswered are recorded too: three in each of the two
        // rounds.
        QCOMPARE(simulator->bootloaderCommands().size(), 6);
        // A command is recorded by its first two bytes, code and page, without the page data.
        QCOMPARE(simulator->bootloaderCommands().at(1), hex("A504"));
        // What a fault spoilt was not carried out.
        const bool programmed = simulator->firmware().mid(4 * PageSize, PageSize) == data;
        // Page 4 gets its data when the fault merely alters the answer or concerns page 5; when
        // page 4 itself is refused it stays unprogrammed.
        QCOMPARE(programmed, kind == int(sim::BootloaderFault::Kind::TripleAnswer) || page == 5);
    }

    void bootloaderVanishesAtItsPage()
    {
        sim::SimOptions options;
        options.mode = QStringLiteral("BOOT");
        const auto simulator = startSim(options);
        simulator->setBootloaderFault({sim::BootloaderFault::Kind::Vanish, 60});
        const MemoryLine line(*simulator);
        QCOMPARE(line.exchange(eraseCommand(59)), hex("AAAA"));

        // The command that names page 60 is still accepted by the line, but gets no answer and
        // takes the device away, so the next send fails.
        QVERIFY(line.send(eraseCommand(60)));
        QCOMPARE(line.readFor(200ms), QByteArray());
        QVERIFY(simulator->unplugged());
        QVERIFY(!line.send(eraseCommand(61)));
    }

    // Page 0 decides whether there is firmware to start. Once it is erased, a reset ends in the
    // bootloader until the page is programmed again. A converter that had a mode returns to it;
    // one that began as BOOT comes up as MBUS.
    void firmwareValidityFollowsPageZero_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("program");
        QTest::addColumn<QByteArray>("pongAfterReset");
        QTest::newRow("flash interrupted after erasing page 0") << "RS485" << true << false << QByteArray("PONG BOOT\r\n");
        QTest::newRow("page 0 erased and programmed") << "RS485" << true << true << QByteArray("PONG RS485\r\n");
        QTest::newRow("converter without firmware, flashed") << "BOOT" << true << true << QByteArray("PONG MBUS\r\n");
        QTest::newRow("converter without firmware, not flashed") << "BOOT" << false << false << QByteArray("PONG BOOT\r\n");
    }

    void firmwareValidityFollowsPageZero()
    {
        QFETCH(QString, mode);
        QFETCH(bool, erase);
        QFETCH(bool, program);
        QFETCH(QByteArray, pongAfterReset);
        sim::SimOptions options;
        options.mode = mode;
        const auto simulator = startSim(options);
        const MemoryLine line(*simulator);
        QVERIFY(line.send(bootloaderEntry()));
        // The entry sequence brings no answer to wait for, so the simulator gets a short time to
        // take it in.
        QThread::msleep(50);

        if (erase)
            QCOMPARE(line.exchange(eraseCommand(0)), hex("AAAA"));
        if (program)
            QCOMPARE(line.exchange(programCommand(0, pagePattern(9))), hex("AAAA"));
        resetAndWaitForBanner(line);
        QCOMPARE(line.exchange(bareFrame(255)), pongAfterReset);
        // Cuts off "PONG " and the line end, leaving the mode word. For the interrupted flash the
        // state therefore reports BOOT, not the RS485 it was started with.
        QCOMPARE(simulator->state().value("mode").toString(), QString::fromLatin1(pongAfterReset.mid(5).trimmed()));
    }

    void silentFaultTakesFramesWithoutAnswer()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        simulator->setFault(sim::Fault::Silent);

        // Two frames in one write: the simulator has to tell them apart and record both while
        // answering neither.
        QVERIFY(line.send(bareFrame(255) + frame(2, hex("0F00"))));
        QCOMPARE(line.readFor(300ms), QByteArray());
        QCOMPARE(simulator->receivedFrames().size(), 2);

        simulator->setFault(sim::Fault::None);
        // Exactly one PONG: the frames taken in while silent are not answered afterwards.
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
    }

    // Answers the frames it was told to, then nothing more: silent, or gone.
    void breakdownAfterCountedFrames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("falls silent") << int(sim::Breakdown::Kind::FallSilent);
        QTest::newRow("vanishes") << int(sim::Breakdown::Kind::Vanish);
    }
    void breakdownAfterCountedFrames()
    {
        QFETCH(int, kind);
        const auto simulator = startSim();
        // Set to answer two frames with id 2; the third one triggers the breakdown.
        simulator->setBreakdown({sim::Breakdown::Kind(kind), 2, 2});
        const MemoryLine line(*simulator);
        QCOMPARE(line.exchange(frame(2, hex("0F00"))), QByteArray("ACK2"));
        // Frames of other ids do not count.
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
        QCOMPARE(line.exchange(frame(2, hex("1000"))), QByteArray("ACK2"));

        QVERIFY(line.send(frame(2, hex("1100"))));
        if (kind == int(sim::Breakdown::Kind::Vanish)) {
            QCOMPARE(line.readFor(200ms), QByteArray());
            QVERIFY(simulator->unplugged());
            // Once it has vanished, even sending fails, so the checks for a silent but present
            // device do not apply.
            QVERIFY(!line.send(bareFrame(255)));
            return;
        }
        QCOMPARE(line.readFor(300ms), QByteArray());
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray());
        // Three writes and two pings: after falling silent it still records what it receives.
        QCOMPARE(simulator->receivedFrames().size(), 5);
        // The third write, 1100, was recorded but not stored; the value from the second one
        // stands.
        QCOMPARE(simulator->state().value("blocks").toObject().value("2").toString(), "1000");
    }

    void garbageFaultNeverAnswersSensibly()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        simulator->setFault(sim::Fault::Garbage);

        for (int i = 0; i < 20; ++i) {
            // Alternates writes and pings, ten of each, so that neither kind of request gets a
            // recognisable answer.
            const QByteArray answer = line.exchange(i % 2 ? bareFrame(255) : frame(2, hex("0F00")));
            QVERIFY(!answer.isEmpty());
            QVERIFY(!answer.contains("PONG") && !answer.contains("ACK") && !answer.contains("CONIG"));
        }
    }

    void splitAnswersArriveInTwoParts()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        simulator->setFault(sim::Fault::SplitAnswers);

        QVERIFY(line.send(bareFrame(255)));
        // The two reads must return one part each, which is why they are given 0 ms; a read that
        // waited for more would join the parts and leave the second one empty.
        const QByteArray first = line.answer(0ms);
        QElapsedTimer gap;
        gap.start();
        const QByteArray rest = line.answer(0ms);
        // The timer starts after the first part was read, so the limit of 45 ms is the least pause
        // between the parts.
        QVERIFY(gap.elapsed() >= 45);
        QVERIFY(!first.isEmpty() && !rest.isEmpty());
        QCOMPARE(first + rest, QByteArray("PONG MBUS\r\n"));
    }

    void stuckConsoleHoldsUntilCont()
    {
        const auto simulator = startSim();
        const MemoryLine line(*simulator);
        simulator->setFault(sim::Fault::StuckConsole);
        // Setting the fault puts the simulator into the console at once, without a frame 18.
        QVERIFY(simulator->inConsole());

        QVERIFY(line.exchange(bareFrame(255)).startsWith("CONIG\xFF\xFF\xFF"));
        typeSlowly(line, "cont\n");
        QVERIFY(line.answer().endsWith(ConsoleClosed));
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));

        // It comes back up in its console.
        simulator->restart();
        QVERIFY(BannerPattern.match(QString::fromLatin1(line.answer(100ms, 3000ms))).hasMatch());
        QVERIFY(simulator->inConsole());
    }

    // A paced line at 10,000 baud: a byte each millisecond, one after
    // another, and after an idle line one byte time from when it was put on.
    void pacedLineTakesEachBytesWireTime()
    {
        // With a start bit and a stop bit a byte takes 10 bits, so 10,000 baud make 1 ms per byte.
        // Times are passed in as values, so the test does not have to wait for them.
        sim::PacedLine line(10000);
        const sim::TimePoint start = sim::Clock::now();
        line.push("abcde", start);
        QCOMPARE(line.takeArrived(start + 999us), QByteArray());
        QCOMPARE(line.takeArrived(start + 1ms), QByteArray("a"));
        // Bytes a to e are due at 1 to 5 ms, so f, though put on at 1.5 ms, is due at 6 ms.
        line.push("f", start + 1500us);  // queues behind the rest
        QCOMPARE(line.takeArrived(start + 3500us), QByteArray("bc"));
        QCOMPARE(*line.nextArrival(), start + 4ms);
        QCOMPARE(line.takeArrived(start + 20ms), QByteArray("def"));
        QVERIFY(!line.nextArrival());
        // The line has been idle since 6 ms; the byte counts from its own time of 30 ms and not
        // from the end of the last one.
        line.push("g", start + 30ms);
        QCOMPARE(*line.nextArrival(), start + 31ms);
        QCOMPARE(line.takeArrived(start + 31ms), QByteArray("g"));
    }

    void unplugFailsTheLine()
    {
        QTemporaryDir dir;
        sim::SimOptions options;
        options.linkPath = dir.filePath(QStringLiteral("ttyConverter"));
        const auto simulator = startOnPseudoTerminal(options);
        QVERIFY(QFileInfo(options.linkPath).isSymLink());
        const SimLine line(options.linkPath);
        QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));

        simulator->unplug();

        // exists() follows a symbolic link and is false for one that points nowhere, so the second
        // check is needed to show that the link itself is gone.
        QVERIFY(!QFileInfo::exists(options.linkPath) && !QFileInfo(options.linkPath).isSymLink());
        // POLLHUP is reported whether or not it was asked for, so requesting POLLIN is enough to
        // see the hang-up.
        pollfd fd{line.fd(), POLLIN, 0};
        QCOMPARE(::poll(&fd, 1, 1000), 1);
        QVERIFY(fd.revents & POLLHUP);
        QVERIFY(!line.send(bareFrame(255)));
    }

    void lineCanBeReopened()
    {
        // The first line is closed at the end of its scope, before the second one opens. The
        // simulator has to outlive the moment when nobody holds the terminal.
        const auto simulator = startOnPseudoTerminal();
        {
            const SimLine first(simulator->slavePath());
            QCOMPARE(first.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
        }
        const SimLine second(simulator->slavePath());
        QCOMPARE(second.exchange(bareFrame(255)), QByteArray("PONG MBUS\r\n"));
    }

    void stateLoadsAndDumps()
    {
        const QJsonObject sample = sampleState();
        // An unreadable sample comes back as an empty object and would make the comparison below
        // meaningless.
        QVERIFY(!sample.isEmpty());
        const auto first = startSim();
        QString error;
        QVERIFY2(first->loadState(sample, &error), qPrintable(error));
        // Loading and dumping is lossless: the same keys and the same spelling of the values come
        // back.
        QCOMPARE(first->state(), sample);

        const MemoryLine line(*first);
        QCOMPARE(line.exchange(frame(8, hex("0500000100"))).chopped(2), hex("05"));
        QCOMPARE(line.exchange(frame(27, hex("26011B2D"))), QByteArray("ACK27"));
        // Six two-byte numbers, low byte first: year 07E2 hex (2018), month 1, day 1, hour 1,
        // minute 17 hex (23) and second 0.
        QCOMPARE(line.exchange(frame(20, hex("E20701000100010017000000"))), QByteArray("ACK20"));
        const QJsonObject changed = first->state();
        QCOMPARE(changed.value("time").toString(), QString("2018-01-01T01:23:00"));
        // The DEVADDR written with frame 27 forms the first four bytes of the identity; the bytes
        // behind it stay as they were.
        QVERIFY(changed.value("identity").toString().startsWith("26011B2D4D4F"));

        // State can be loaded and dumped on a simulator that was never started.
        sim::ConverterSim second;
        QVERIFY2(second.loadState(changed, &error), qPrintable(error));
        QCOMPARE(second.state(), changed);
    }

    void stateOfRs485ConverterUsesItsIds()
    {
        sim::ConverterSim simulator;
        QString error;
        QVERIFY2(simulator.loadState(QJsonObject{{"mode", "RS485"}, {"blocks", QJsonObject{{"9", "0301020300"}}}}, &error),
                 qPrintable(error));
        const QJsonObject blocks = simulator.state().value("blocks").toObject();
        QCOMPARE(blocks.value("9").toString(), QString("0301020300"));
        // Blocks are dumped under the ids of the current mode: the connection appears as 4 and not
        // as 1, even though one piece of memory serves both.
        QVERIFY(blocks.contains("4") && blocks.contains("10") && !blocks.contains("1"));
    }

    void stateRefusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A part of the error text that has to point the user to the offending key.
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown key") << QByteArray(R"({"colour": 1})") << "colour";
        QTest::newRow("unknown block") << QByteArray(R"({"blocks": {"77": ""}})") << "77";
        // Three bytes for the timing block, which holds two.
        QTest::newRow("block too long") << QByteArray(R"({"blocks": {"2": "000102"}})") << "blocks.2";
        // Ids 1 and 4 name the same connection block, so giving both would leave it open which
        // value counts.
        QTest::newRow("one block twice") << QByteArray(R"({"blocks": {"1": "00", "4": "00"}})") << "same block";
        QTest::newRow("not hexadecimal") << QByteArray(R"({"identity": "XY"})") << "identity";
        QTest::newRow("wrong type") << QByteArray(R"({"nbiot": "yes"})") << "nbiot";
    }

    void stateRefusesBadInput()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, named);
        sim::ConverterSim simulator;
        QString error;
        QVERIFY(simulator.loadState(sampleState(), &error));
        const QJsonObject before = simulator.state();

        QVERIFY(!simulator.loadState(QJsonDocument::fromJson(json).object(), &error));
        QVERIFY2(error.contains(named), qPrintable(error));
        // A refused load changes nothing, not even the parts of the input that came before the
        // error.
        QCOMPARE(simulator.state(), before);
    }

    void executableServesAndDumpsOnSigterm()
    {
        QTemporaryDir dir;
        const QString dump = dir.filePath(QStringLiteral("dump.json"));
        const QString flashDump = dir.filePath(QStringLiteral("flash.bin"));
        QProcess process;
        // The mode on the command line wins over the one in the configuration file, as the ping
        // below shows.
        process.start(QStringLiteral(SIM_EXECUTABLE), {"--config", SIM_SAMPLES_DIR "/mbus-sample.json", "--mode",
                                                       "RS485", "--dump", dump, "--dump-flash", flashDump});
        QVERIFY(process.waitForReadyRead(10000));
        // The first line the program prints is the path of its terminal, so nothing else may come
        // before it.
        const QString slave = QString::fromLocal8Bit(process.readLine()).trimmed();
        const QByteArray data = pagePattern(2);
        {
            const SimLine line(slave);
            QCOMPARE(line.exchange(bareFrame(255)), QByteArray("PONG RS485\r\n"));
            QVERIFY(line.send(bootloaderEntry()));
            // Time for the silent entry sequence to take effect before the first bootloader
            // command.
            QThread::msleep(50);
            QCOMPARE(line.exchange(eraseCommand(121)), hex("AAAA"));
            QCOMPARE(line.exchange(programCommand(121, data)), hex("AAAA"));
        }

        // On Unix this sends SIGTERM. The program has to write both dumps and then exit normally
        // with code 0, not die from the signal.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(state.value("mode").toString(), QString("RS485"));
        // The request table from the sample appears under id 9 since the mode is RS485, and
        // without the unused FF bytes behind its closing 00.
        QCOMPARE(state.value("blocks").toObject().value("9").toString(), QString("05105B015C1605107B017C1600"));
        QFile flash(flashDump);
        QVERIFY(flash.open(QIODevice::ReadOnly));
        // The flash dump covers all 122 pages. Programming the last one, 121, also shows that the
        // unwritten pages before it are dumped as FF.
        QCOMPARE(flash.readAll(), QByteArray(121 * PageSize, '\xFF') + data);
    }

    void executableRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--colour"};
        QTest::newRow("unknown fault") << QStringList{"--fault", "sleepy"};
        QTest::newRow("bootloader fault with a bad page") << QStringList{"--boot-fault", "refuse:x"};
        QTest::newRow("breakdown without a count") << QStringList{"--breakdown", "silent:14"};
        QTest::newRow("missing value") << QStringList{"--mode"};
    }

    void executableRefusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(QStringLiteral(SIM_EXECUTABLE), arguments);
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        // The error output has to mention --fault for every row, even when another option was
        // wrong, so a message about the bad option alone does not pass.
        QVERIFY(process.readAllStandardError().contains("--fault"));
        // Standard output is where callers read the terminal's path, so it has to stay empty when
        // nothing was started.
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
};

// Supplies main() with a core application and no GUI, so the tests run without a display. The moc
// file has to be included because a Q_OBJECT class is defined in this source file itself.
QTEST_GUILESS_MAIN(TestConverterSim)
#include "tst_converter_sim.moc"
