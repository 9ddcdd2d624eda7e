/*
 * Checks the bytes sent to the bootloader and the reading of its answer, with no line or simulator
 * involved. Restart, erase and program commands are compared with fixed expectations, and
 * isDoneAnswer with the answers that decide whether a command counts as done.
 */
#include "bootload/BootloaderCommands.h"

#include <QtTest>

using namespace bootload;

class TestBootloaderCommands : public QObject {
    Q_OBJECT

private slots:
    void restartSequenceIs61Bytes()
    {
        const QByteArray sequence = restartSequence();
        QCOMPARE(sequence.size(), 61);
        QCOMPARE(sequence.left(7), QByteArray("CONFIG\xFE"));
        QCOMPARE(sequence.mid(7), QByteArray(54, '\xFF'));
    }

    // The last byte is the sum of those before it, kept to 8 bits: 0x5A + 0x79 = 0xD3 for page
    // 121.
    void eraseCommand_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("first page") << 0 << QByteArray::fromHex("5A005A");
        QTest::newRow("last page") << 121 << QByteArray::fromHex("5A79D3");
    }
    void eraseCommand()
    {
        QFETCH(int, page);
        QFETCH(QByteArray, command);
        // Qualified, because the slot of the same name hides the function here.
        QCOMPARE(bootload::eraseCommand(page), command);
    }

    // A full page of one value adds nothing to the 8-bit sum, as 2048 is a multiple of 256, so
    // page 121 leaves 0xA5 + 0x79 = 0x11E, cut to 0x1E. Where the firmware ends in page 1, ten
    // bytes 0x01 and 2038 bytes 0xFF add 20: 0xA6 + 0x14 = 0xBA.
    void programCommandFillsPages_data()
    {
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("pageBytes");
        QTest::addColumn<int>("checksum");
        const QByteArray blank(PAGE_SIZE, '\xFF');
        QTest::newRow("last page past the end") << QByteArray(100, '\x01') << 121 << blank << 0x1E;
        QTest::newRow("middle page past the end") << QByteArray(100, '\x01') << 50 << blank << 0xD7;
        QTest::newRow("page where the firmware ends")
            << QByteArray(PAGE_SIZE + 10, '\x01') << 1 << QByteArray(10, '\x01') + QByteArray(PAGE_SIZE - 10, '\xFF')
            << 0xBA;
        QTest::newRow("byte past the flash is not written")
            << QByteArray(IMAGE_SIZE, '\x01') + '\x02' << 121 << QByteArray(PAGE_SIZE, '\x01') << 0x1E;
    }
    void programCommandFillsPages()
    {
        QFETCH(QByteArray, firmware);
        QFETCH(int, page);
        QFETCH(QByteArray, pageBytes);
        QFETCH(int, checksum);
        const QByteArray command = programCommand(page, firmware);
        // One command byte, one page byte, 2048 data bytes and the checksum.
        QCOMPARE(command.size(), 2051);
        QCOMPARE(command.left(2), QByteArray("\xA5") + static_cast<char>(page));
        QCOMPARE(command.mid(2, PAGE_SIZE), pageBytes);
        // Compared as unsigned, since 0xD7 in a signed char would be negative.
        QCOMPARE(static_cast<quint8>(command.back()), checksum);
    }

    // The length counts as well: a third 0xAA makes the answer a failure, so comparing the first
    // two bytes would not be enough.
    void onlyTwoDoneBytesAreSuccess_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("done");
        QTest::newRow("two") << QByteArray::fromHex("AAAA") << true;
        QTest::newRow("three") << QByteArray::fromHex("AAAAAA") << false;
        QTest::newRow("one") << QByteArray::fromHex("AA") << false;
        QTest::newRow("refused") << QByteArray::fromHex("5555") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void onlyTwoDoneBytesAreSuccess()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, done);
        QCOMPARE(isDoneAnswer(answer), done);
    }
};

QTEST_GUILESS_MAIN(TestBootloaderCommands)
#include "tst_bootloader_commands.moc"
