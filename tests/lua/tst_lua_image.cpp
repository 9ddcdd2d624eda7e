/*
 * Follows a script from its source to the frames sent to the converter, using functions that need
 * no device. The source is checked for the required functions, bytecode and source are put
 * together as an image, fragments are appended at an aligned offset, and the result is cut into
 * frames. Five frames make up one scratchpad of 128 bytes: four writes of 32 bytes each and one
 * command that moves it to flash. The dry run list shows the same frames as text.
 */
#include "link/FrameExchange.h"
#include "lua/LuaImage.h"
#include "lua/RequiredFunctions.h"

#include <QtTest>

// The required-function check, the Lua image and its cut into frames.
class TestLuaImage : public QObject {
    Q_OBJECT

private slots:
    void requiredFunctions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("missing");
        const QString nbHandlers = QStringLiteral("function onWake() end\nfunction onStartup() end\n");
        QTest::newRow("NB-IoT without onStartup")
            << "function onWake() api.nbSend('x') end" << true << false << "onStartup";
        // A missing onWake ends the check, so the list stays at one entry although nothing was
        // said about the others.
        QTest::newRow("NB-IoT without onWake: nothing else is tested") << "onStartup() api.nbSend()" << true << false
                                                                       << "onWake";
        QTest::newRow("NB-IoT without a send function") << nbHandlers << true << false << "api.nbSend, api.nbAT";
        // passed and missing are independent: one of the two send functions is enough, yet
        // api.nbSend, tested first, stays in the list.
        QTest::newRow("NB-IoT with api.nbAT") << nbHandlers + "api.nbAT('AT')" << true << true << "api.nbSend";
        QTest::newRow("NB-IoT: the dot matches any character") << nbHandlers + "api_nbSend()" << true << true << "";
        QTest::newRow("NB-IoT: a LoRa send does not count") << nbHandlers + "api.loraSend()" << true << false
                                                            << "api.nbSend, api.nbAT";
        QTest::newRow("line break before the parenthesis")
            << "onWake\n\n  () onStartup() api.nbSend()" << true << true << "";
        // The check works on plain text, so a name in a comment counts as present.
        QTest::newRow("inside a comment") << "-- onWake()\nonStartup() api.nbSend()" << true << true << "";
        // The parenthesis has to follow the name, with at most white space between, so onWakeUp()
        // is no match.
        QTest::newRow("a longer name does not count") << "onWakeUp() onStartup() api.nbSend()" << true << false
                                                     << "onWake";
        // Without NB-IoT the send function decides alone. onWake is merely listed, and onStartup
        // is not looked for once onWake is missing.
        QTest::newRow("LoRaWAN: the send function alone passes") << "api.loraSend(1)" << false << true
                                                                 << "onWake";
        QTest::newRow("LoRaWAN: empty script") << "" << false << false << "onWake, api.loraSend";
        QTest::newRow("LoRaWAN: onStartup tested after onWake")
            << "onWake()" << false << false << "onStartup, api.loraSend";
        QTest::newRow("LoRaWAN: an NB-IoT send does not count") << nbHandlers + "api.nbSend()" << false << false
                                                                << "api.loraSend";
    }
    void requiredFunctions()
    {
        QFETCH(QString, code);
        QFETCH(bool, nbiot);
        QFETCH(bool, passed);
        QFETCH(QString, missing);
        const RequiredFunctionCheck check = checkRequiredFunctions(code, nbiot);
        QCOMPARE(check.passed, passed);
        QCOMPARE(check.missing.join(QStringLiteral(", ")), missing);
    }

    void imageLayout()
    {
        const QByteArray bytecode = QByteArray::fromHex("1B4C756153");
        // After the four leading bytes comes the bytecode's length, lowest byte first: 5 gives
        // 05000000. It does not count the source, which follows the bytecode and is closed by a
        // NUL.
        QCOMPARE(assembleLuaImage(bytecode, QByteArray("x=1")).toHex(), QByteArray("fefefefe050000001b4c756153783d3100"));
        // Without a source the NUL is left out too.
        QCOMPARE(assembleLuaImage(bytecode, std::nullopt).toHex(), QByteArray("fefefefe050000001b4c756153"));
    }

    void fragmentsStartAtAMultipleOfFour_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("joined");
        const QByteArray frags("FR");
        QTest::newRow("length a multiple of 4: the NUL stays") << QByteArray("abc\0", 4) << QByteArray("abc\0FR", 6);
        // The blanks go in front of the closing NUL, not behind it: 4 characters, 3 blanks and the
        // NUL make 8, and the fragments start there.
        QTest::newRow("one past: three blanks") << QByteArray("abcd\0", 5) << QByteArray("abcd   \0FR", 10);
        QTest::newRow("three past: one blank") << QByteArray("abcdef\0", 7) << QByteArray("abcdef \0FR", 10);
    }
    void fragmentsStartAtAMultipleOfFour()
    {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, joined);
        QCOMPARE(joinFragments(image, "FR"), joined);
        QCOMPARE(joined.indexOf("FR") % 4, 0);
    }

    void framesPerScratchpad_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("lastValid");
        // Even a single byte takes a full scratchpad: four writes and the flash command.
        QTest::newRow("1 byte") << 1 << 5 << 1;
        QTest::newRow("128 bytes") << 128 << 5 << 128;
        QTest::newRow("129 bytes") << 129 << 10 << 1;
        // The last scratchpad has number 256, which no longer fits in one byte and is sent as 0
        // and 1.
        QTest::newRow("257 scratchpads: number above 255") << 256 * 128 + 7 << 257 * 5 << 7;
    }
    void framesPerScratchpad()
    {
        QFETCH(int, imageSize);
        QFETCH(int, frames);
        QFETCH(int, lastValid);
        QByteArray image;
        // The values run from 1 to 250 and leave out 0, so the zero fill cannot be mistaken for
        // data. As 250 is no multiple of 32, swapped blocks would show as well.
        for (int i = 0; i < imageSize; ++i)
            image.append(static_cast<char>(1 + i % 250));
        const QList<LuaFrame> cut = cutIntoFrames(image);
        QCOMPARE(cut.size(), frames);

        QByteArray stored;
        for (int k = 0; k < cut.size(); ++k) {
            const LuaFrame &frame = cut.at(k);
            const int pad = k / 5;
            if (k % 5 == 4) {
                QCOMPARE(frame.entry, CFGMGR_FRAME_CMD_FLASH_LUA);
                // Only the last flash command may name fewer than 128 valid bytes: for 129 bytes
                // the first says 128, the second 1.
                const int valid = k == cut.size() - 1 ? lastValid : 128;
                // The explicit length keeps the NUL; from the bare literal the array would be
                // empty.
                const QByteArray expected{"\0", 1};
                QCOMPARE(frame.payload, expected + char(pad & 0xFF) + char(pad >> 8) + char(valid & 0xFF)
                                            + char(valid >> 8));
            } else {
                QCOMPARE(frame.entry, CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD);
                // One byte of offset, one of length and 32 of data. The offsets are 0, 32, 64 and
                // 96, and a short rest is still sent as 32 bytes.
                QCOMPARE(frame.payload.size(), 34);
                QCOMPARE(int(frame.payload.at(0)), 32 * (k % 5));
                QCOMPARE(int(frame.payload.at(1)), 32);
                stored += frame.payload.mid(2);
            }
        }
        // Every byte in order, then zero fill up to the scratchpad's end.
        QCOMPARE(stored.left(imageSize), image);
        // For 129 bytes two scratchpads are filled, so 127 zeros follow.
        QCOMPARE(stored.mid(imageSize), QByteArray(stored.size() - imageSize, '\0'));
    }

    void dryRunListComments()
    {
        const QList<LuaFrame> frames = cutIntoFrames(QByteArray(129, 'x'));
        const QStringList items = luaDryRunList(frames);
        // Each frame gives a comment and then its bytes, so frame k is at items 2k and 2k + 1. 129
        // bytes make 10 frames and 20 items, and the last flash command, frame 9, is at 18 and 19.
        // Parts and fragments are counted from 0.
        QCOMPARE(items.size(), 20);
        QCOMPARE(items.at(0), "CMT|Write 0. part of 0. fragment to scratchpad");
        QCOMPARE(items.at(8), "CMT|Move 0. fragment from scratchpad to FLASH");
        QCOMPARE(items.at(16), "CMT|Write 3. part of 1. fragment to scratchpad");
        QCOMPARE(items.at(18), "CMT|Move 1. fragment from scratchpad to FLASH");
        QCOMPARE(items.at(19), sendFrameDryRun(frames.at(9).entry, frames.at(9).payload));
        QVERIFY(items.at(1).startsWith("434F4E4649470E0020"));
        // Two hex digits per byte: 51 bytes, 34 of them the payload.
        QCOMPARE(items.at(1).size(), 102);
    }
};

QTEST_GUILESS_MAIN(TestLuaImage)
#include "tst_lua_image.moc"
