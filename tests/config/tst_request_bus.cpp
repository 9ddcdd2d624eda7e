/*
 * Checks how request bytes are recognised as M-Bus or Modbus RTU frames, and how a list of
 * requests is searched for the first one that belongs to the other bus. Qt Test runs each test
 * body once per row of the table filled by its _data() method. The first table covers
 * classifyRequest() on its own; the second covers firstRequestOfOtherBus(), which returns a
 * position with a reason, or nothing.
 */
#include "config/RequestBus.h"

#include <QTest>

// Lets addColumn() and QFETCH carry the enum, which travels through QVariant.
Q_DECLARE_METATYPE(BusVariant)

class TestRequestBus : public QObject {
    Q_OBJECT

private slots:
    void framesAreRecognised_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("mbus");
        QTest::addColumn<bool>("checksumOk");
        QTest::addColumn<bool>("modbus");
        // The checksum is the low byte of the sum of the bytes before it, without the start byte:
        // 5B + FE = 159, so 59.
        QTest::newRow("M-Bus REQ_UD2") << QByteArray("105BFE5916") << true << true << false;
        QTest::newRow("M-Bus short, checksum off by one") << QByteArray("105BFE5A16") << true << false << false;
        // Selects a meter by its secondary address.
        QTest::newRow("M-Bus long") << QByteArray("680B0B6853FD5278563412FFFFFFFFB216") << true << true << false;
        QTest::newRow("M-Bus long, bad checksum") << QByteArray("680B0B6853FD5278563412FFFFFFFF0016") << true << false
                                                  << false;
        // L says 0C, twelve bytes, but eleven lie between the second 68 and the checksum, so the
        // shape itself fails and not just the checksum.
        QTest::newRow("M-Bus long, L disagrees with its length") << QByteArray("680C0C6853FD5278563412FFFFFFFFB216")
                                                                  << false << false << false;
        QTest::newRow("Modbus read holding registers") << QByteArray("010300000002C40B") << false << false << true;
        // The CRC travels low byte first, C4 0B in the row above; the other order makes no Modbus
        // frame.
        QTest::newRow("Modbus, CRC bytes swapped") << QByteArray("0103000000020BC4") << false << false << false;
        QTest::newRow("too short for either") << QByteArray("0103") << false << false << false;
    }

    void framesAreRecognised()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, mbus);
        QFETCH(bool, checksumOk);
        QFETCH(bool, modbus);
        const RequestFrame frame = classifyRequest(QByteArray::fromHex(hex));
        QCOMPARE(frame.mbusShort || frame.mbusLong, mbus);
        QCOMPARE(frame.mbusChecksumOk, checksumOk);
        QCOMPARE(frame.modbusRtu, modbus);
    }

    void onlyFramesOfTheOtherBusAreRefused_data()
    {
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<BusVariant>("bus");
        // Zero-based place in the list; blank and non-hex entries count too, so the last row
        // expects 2.
        QTest::addColumn<int>("refused");  // -1: none
        const QString mbus = QStringLiteral("10 5b fe 59 16");
        const QString modbus = QStringLiteral("01 03 00 00 00 02 C4 0B");
        const QString neither = QStringLiteral("AA BB CC");
        QTest::newRow("M-Bus on M-Bus") << QStringList{mbus, mbus} << BusVariant::Mbus << -1;
        QTest::newRow("Modbus on RS485") << QStringList{modbus} << BusVariant::Rs485 << -1;
        QTest::newRow("Modbus second on M-Bus") << QStringList{mbus, modbus} << BusVariant::Mbus << 1;
        QTest::newRow("M-Bus first on RS485") << QStringList{mbus, modbus} << BusVariant::Rs485 << 0;
        // The shape alone decides here: a wrong checksum still marks the request as M-Bus.
        QTest::newRow("M-Bus shape with a bad checksum on RS485") << QStringList{"105BFE5A16"} << BusVariant::Rs485 << 0;
        QTest::newRow("neither bus's frame is left alone") << QStringList{neither} << BusVariant::Mbus << -1;
        QTest::newRow("blank and non-hex cells are left alone") << QStringList{"", "xyz", modbus} << BusVariant::Mbus << 2;
    }

    void onlyFramesOfTheOtherBusAreRefused()
    {
        QFETCH(QStringList, requests);
        QFETCH(BusVariant, bus);
        QFETCH(int, refused);
        const std::optional<RequestBusMismatch> mismatch = firstRequestOfOtherBus(requests, bus);
        QCOMPARE(mismatch ? mismatch->number : -1, refused);
        if (mismatch)
            QVERIFY2(mismatch->reason.source().startsWith(QStringLiteral("Request %1 (").arg(refused)),
                     qPrintable(mismatch->reason.source()));
    }
};

QTEST_GUILESS_MAIN(TestRequestBus)
#include "tst_request_bus.moc"
