/*
 * Checks the conversions that need no serial line: building and rendering frames, checksums, the
 * time payload, decoding and validating answers, and the catalogue lookups that depend on the bus
 * variant. The slots call free functions on fixed input and share no state, so their order does
 * not matter. A slot with a _data partner runs once per row.
 */
#include "link/FrameCatalogue.h"
#include "link/FrameCodec.h"

#include <QtTest>

class TestFrameCodec : public QObject {
    Q_OBJECT
private slots:

    void dryRunRendering_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        // With no payload the checksum is the id itself, so FE appears twice. Those 16 hex digits
        // and 86 of padding make 102, two for each of the 51 frame bytes.
        QTest::newRow("reset carries checksum FE")
            << 254 << QByteArray() << QStringLiteral("434F4E464947FEFE") + QString(86, 'F');
        // The checksum covers the id too: 14 and the payload bytes add up to 0x117, of which 17 is
        // kept.
        QTest::newRow("time and date 2018-01-01 01:23:00")
            << 20 << QByteArray::fromHex("E20701000100010017000000")
            << QStringLiteral("434F4E46494714E2070100010001001700000017") + QString(62, 'F');
    }
    void dryRunRendering()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        QCOMPARE(renderFrame(ConfigEntry{id, 0, 0, QString()}, payload), expected);
        QCOMPARE(expected.size(), 2 * FRAME_LENGTH);
    }

    void liveFramesCarryNoChecksum()
    {
        // An id of 255 cannot be told from the FF padding, so everything after CONFIG is FF.
        QCOMPARE(buildFrame(255, {}), QByteArray("CONFIG") + QByteArray(45, char(0xFF)));
        QCOMPARE(buildFrame(254, {}), QByteArray("CONFIG") + char(0xFE) + QByteArray(44, char(0xFF)));
    }

    // FF + 01 is 0x100, whose low byte is 00; a sum modulo 255 would give 01.
    void checksumIsLowByteNotModulo255() { QCOMPARE(frameChecksum(0xFF, QByteArray(1, char(0x01))), quint8(0x00)); }

    void timeAndDatePayloadIsLittleEndian()
    {
        const QDateTime t(QDate(2018, 1, 1), QTime(1, 23, 0));
        // Six 16-bit fields, low byte first: the year 2018 is 0x07E2 and goes out as E2 07, minute
        // 23 as 17 00.
        QCOMPARE(timeAndDatePayload(t), QByteArray::fromHex("E20701000100010017000000"));
    }

    void decodeAnswer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Bytes from 0x80 up become two hex digits, so a trailing FF reads as the letters FF.
        QTest::newRow("pong with high byte") << QByteArray::fromHex("504F4E47204D425553FF") << QStringLiteral("PONG MBUSFF");
        QTest::newRow("0x7F stays a character") << QByteArray::fromHex("7F") << QStringLiteral("\x7F");
        QTest::newRow("0x80 and 0x0A") << QByteArray::fromHex("800A") << QStringLiteral("80\n");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodeAnswer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name and hides the free
        // function.
        QCOMPARE(::decodeAnswer(bytes), text);
    }

    void getByteTakesLeastSignificantFirst()
    {
        QCOMPARE(getByte(0x12345678, 0), quint8(0x78));
        QCOMPARE(getByte(0x12345678, 3), quint8(0x12));
        // Index 4 lies past the top byte of the value and must give zero.
        QCOMPARE(getByte(0x12345678, 4), quint8(0x00));
    }

    void checksumedAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("sumValid");
        QTest::addColumn<bool>("valid");
        // The last two bytes are the sum and its complement, so an answer without data is still
        // valid.
        QTest::newRow("no data: 00 FF") << QByteArray::fromHex("00FF") << true << true;
        QTest::newRow("sum 0x117 -> 17 E8") << QByteArray::fromHex("FF1817E8") << true << true;
        QTest::newRow("wrong complement") << QByteArray::fromHex("FF1817E7") << true << false;
        // E7 is the right complement of 18, but FF + 18 gives 17, so both checks fail.
        QTest::newRow("wrong sum") << QByteArray::fromHex("FF1818E7") << false << false;
        QTest::newRow("one byte") << QByteArray::fromHex("00") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }
    void checksumedAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, sumValid);
        QFETCH(bool, valid);
        QCOMPARE(checksumedSumValid(answer), sumValid);
        QCOMPARE(checksumedAnswerValid(answer), valid);
    }

    void busVariantGivesAllThreeEntriesAndTheIdMap()
    {
        QCOMPARE(busEntries(BusVariant::Mbus).requests.name, QStringLiteral("MBUS requests"));
        QCOMPARE(findCfgEntry(9, BusVariant::Mbus)->name, QStringLiteral("MBUS requests"));
        const BusEntries rs485 = busEntries(BusVariant::Rs485);
        QCOMPARE(rs485.settings, (ConfigEntry{4, 0, 10, QStringLiteral("General RS485 settings")}));
        QCOMPARE(rs485.requests.id, 9);
        QCOMPARE(rs485.responses.id, 10);
        QCOMPARE(findCfgEntry(5, BusVariant::Rs485)->name, QStringLiteral("RS485 requests"));
        // Under RS485 the M-Bus settings id 1 is redirected to entry 4.
        QCOMPARE(findCfgEntry(1, BusVariant::Rs485)->id, 4);
        QVERIFY(!findCfgEntry(254, BusVariant::Rs485));
        QVERIFY(!findCfgEntry(255, BusVariant::Rs485));
        QVERIFY(!findCfgEntry(11, BusVariant::Rs485));
        // Id 7 is in the catalogue but has no name, unlike the ids above, which are not found.
        QCOMPARE(findCfgEntry(7, BusVariant::Rs485)->name, QString());
        QCOMPARE(listCfgEntries(BusVariant::Rs485).size(), 21);
        QCOMPARE(listCfgEntries(BusVariant::Mbus).size(), 21);
    }
};

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_frame_codec.moc"
