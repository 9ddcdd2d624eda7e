/*
 * Checks the conversions between the bytes a converter stores and the values or texts shown for
 * them, with both sides spelled out as literals. The connection, timing, LoRa and NB-IoT blocks
 * share one table: a row carries bytes, a QVariant with the matching settings struct, and a
 * direction, and small helpers pick the decoder or encoder from the type in the variant. The other
 * tests cover refused input, identity fields, the compatibility word, Lua source recovered from
 * image chunks, missing blocks and the rendered snapshot. The test class holds no members, so the
 * tests share no state and can run in any order.
 */
#include "config/Compatibility.h"
#include "config/ConnectionRecord.h"
#include "config/DeviceInfo.h"
#include "config/IdentityRecord.h"
#include "config/LoraRecord.h"
#include "config/LuaReadBack.h"
#include "config/NbiotRecord.h"
#include "config/TableRecords.h"
#include "config/TextRules.h"
#include "config/TimingRecord.h"

#include <QtTest>

// These let the four settings structs travel in a QVariant, so that one "values" column can hold
// whichever type a row needs. The macro has to stand at global scope and ahead of the first use of
// the type in a variant, hence its place before the unnamed namespace.
Q_DECLARE_METATYPE(ConnectionSettings)
Q_DECLARE_METATYPE(TimingValues)
Q_DECLARE_METATYPE(LoraSettings)
Q_DECLARE_METATYPE(NbiotSettings)

// The byte records of the configuration blocks on plain values.
namespace {

// The describe overloads turn settings into one line of text, and the tests compare these lines
// instead of the structs, so a mismatch prints readable values. A field left out of the text is
// not compared at all: whoever adds one to a struct must add it here too.
QString describe(const ConnectionSettings &s)
{
    // The quotes keep an empty text visible: stop bits that match no list item show up as '' in a
    // failure message.
    return QStringLiteral("baud %1, parity %2, stop bits '%3', %4 ms, %5 retries, data bits '%6'")
        .arg(s.baudText).arg(s.parityIndex).arg(s.stopBitsText).arg(s.timeoutMs).arg(s.retries).arg(s.dataBitsText);
}
// One stored number gives two values here, because the two minute boxes have different ranges:
// 1440 is shown as 1439 in one and as 1440 in the other.
QString describe(const TimingValues &v) { return QStringLiteral("%1 min, NB-IoT %2 min").arg(v.minutes).arg(v.nbiotMinutes); }
QString describe(const LoraSettings &s)
{
    return QStringLiteral("confirmed %1, ADR %2, data rate %3, power '%4'")
        .arg(s.confirmedIndex).arg(s.adrIndex).arg(s.dataRateIndex).arg(s.powerText);
}
QString describe(const NbiotSettings &s)
{
    return QStringLiteral("%1 port '%2' protocol %3").arg(s.ipText, s.portText).arg(s.protocolIndex);
}

// What the window would show for the bytes, as the expected values' type.
QString shownFor(const QVariant &values, const QByteArray &bytes)
{
    // A variant converts only to the struct it was filled with, so these checks amount to asking
    // for its type. NB-IoT is the fallback without a check: a fifth settings type needs its own
    // branch in this function and in the two below, or it would be treated as NB-IoT.
    if (values.canConvert<ConnectionSettings>())
        return describe(decodeConnection(bytes));
    if (values.canConvert<TimingValues>())
        return describe(decodeTiming(bytes));
    if (values.canConvert<LoraSettings>())
        return describe(decodeLora(bytes));
    return describe(decodeNbiot(bytes));
}

// Unpacks the struct and hands it to the overload for its type, giving the expected text in the
// same wording that shownFor produces from the bytes.
QString describe(const QVariant &values)
{
    if (values.canConvert<ConnectionSettings>())
        return describe(values.value<ConnectionSettings>());
    if (values.canConvert<TimingValues>())
        return describe(values.value<TimingValues>());
    if (values.canConvert<LoraSettings>())
        return describe(values.value<LoraSettings>());
    return describe(values.value<NbiotSettings>());
}

// The bytes the encoder makes of the row's values. Connection and NB-IoT encoding can fail, and a
// failure becomes the word "refused", whose bytes match no row, so an unexpected refusal shows up
// as a failed comparison instead of an access to a missing value.
QByteArray written(const QVariant &values)
{
    if (values.canConvert<ConnectionSettings>()) {
        const Result<QByteArray> encoded = encodeConnection(values.value<ConnectionSettings>());
        return encoded ? encoded.value() : "refused";
    }
    // Only the first minute value is written; nbiotMinutes plays no part in encoding.
    if (values.canConvert<TimingValues>())
        return encodeTiming(values.value<TimingValues>().minutes);
    if (values.canConvert<LoraSettings>())
        return encodeLora(values.value<LoraSettings>());
    const Result<QByteArray> encoded = encodeNbiot(values.value<NbiotSettings>());
    return encoded ? encoded.value() : "refused";
}

// Decoding clamps and substitutes, so many rows hold in one direction only. ReadOnly rows have
// bytes that the shown values would not give back, WriteOnly rows have values that the bytes would
// not read back as, and Both rows survive the round trip.
enum Direction { Both, ReadOnly, WriteOnly };

} // namespace

// Needed for the "direction" test column. It stands outside the unnamed namespace because the
// macro specializes a template of Qt's at global scope.
Q_DECLARE_METATYPE(Direction)

class TestConfigRecords : public QObject {
    Q_OBJECT

private slots:
    void blockCodecs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<Direction>("direction");
        // fromHex skips characters that are no hex digits, so the blanks in the rows only set
        // groups of bytes apart.
        const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
        // Wraps the fields in a variant in the struct's order: baud text, parity index, stop bits
        // text, timeout in ms, retries, data bits text.
        const auto connection = [](const char *baud, int parity, const char *stop, int timeout, int retries,
                                   const char *data) {
            return QVariant::fromValue(ConnectionSettings{baud, parity, stop, timeout, retries, data});
        };
        // Multi-byte numbers are stored low byte first. 80 25 00 00 is 0x2580 = 9600 baud, then
        // parity 1 and stop bits 2, B8 0B is 0x0BB8 = 3000 ms, and 3 retries and 8 data bits
        // follow.
        QTest::newRow("connection 9600 odd 2 stop bits 8 data bits")
            << hex("8025000001 02B80B0308") << connection("9600", 1, "2", 3000, 3, "8") << Both;
        // 00 E1 00 00 is 57600, which the list of rates does not offer, so reading falls back to
        // 300. The next row shows that the same rate typed by hand, blanks around it included, is
        // written unchanged.
        QTest::newRow("connection: unlisted baud rate reads as the first item")
            << hex("00E1000000 01B80B0308") << connection("300", 0, "1", 3000, 3, "8") << ReadOnly;
        QTest::newRow("connection: typed baud rate is written as typed")
            << hex("00E1000000 01B80B0308") << connection(" 57600 ", 0, "1", 3000, 3, "8") << WriteOnly;
        // 40 9C is 40000 unsigned but -25536 as a signed 16-bit number, so the timeout ends at its
        // lower limit of 500. The stored 0 retries are raised to 1.
        QTest::newRow("connection: timeout read signed, clamped; retries clamped")
            << hex("8025000000 01409C0008") << connection("9600", 0, "1", 500, 1, "8") << ReadOnly;
        // Parity 3 gives index -1, and 3 stop bits and 9 data bits give empty texts, while the
        // retries are a number with a range: 0x0B = 11 comes down to 10.
        QTest::newRow("connection: stored numbers outside the lists select nothing")
            << hex("8025000003 03B80B0B09") << connection("9600", -1, "", 3000, 10, "") << ReadOnly;
        // Five bytes cover the baud rate and the parity only. The remaining fields keep the values
        // they start with: 1 stop bit, 3000 ms, 3 retries and 7 data bits.
        QTest::newRow("connection: a short answer leaves the fields it lacks")
            << hex("80250000 02") << connection("9600", 2, "1", 3000, 3, "7") << ReadOnly;
        QTest::newRow("timing 15 minutes") << hex("0F00") << QVariant::fromValue(TimingValues{15, 15}) << Both;
        // A0 05 is 0x05A0 = 1440, one above the first box's limit but allowed in the NB-IoT box.
        QTest::newRow("timing 1440 clamped per spin box")
            << hex("A005") << QVariant::fromValue(TimingValues{1439, 1440}) << ReadOnly;
        QTest::newRow("timing 120 kept by the NB-IoT box")
            << hex("7800") << QVariant::fromValue(TimingValues{120, 120}) << ReadOnly;
        // FF FF is read as -1, not 65535, so each value lands on its box's lower limit, 3 and 0.
        QTest::newRow("timing read signed") << hex("FFFF") << QVariant::fromValue(TimingValues{3, 0}) << ReadOnly;
        // One byte each for confirmed, ADR, data rate index and power in dBm: 0E is 14.
        QTest::newRow("lora confirmed, SF7/250KHz, 14 dBm")
            << hex("0100060E") << QVariant::fromValue(LoraSettings{1, 0, 6, "14 dBm"}) << Both;
        // A stored power that is not on the list can read as a lower item, 13 as 12 dBm, but 20 in
        // the next row reads as the first item, 14 dBm. Hence neither row can be written back to
        // the same byte.
        QTest::newRow("lora power 13 reads 12 dBm")
            << hex("0001050D") << QVariant::fromValue(LoraSettings{0, 1, 5, "12 dBm"}) << ReadOnly;
        QTest::newRow("lora power 20 reads as the first item")
            << hex("00000014") << QVariant::fromValue(LoraSettings{0, 0, 0, "14 dBm"}) << ReadOnly;
        QTest::newRow("lora odd typed power written as typed")
            << hex("0000000D") << QVariant::fromValue(LoraSettings{0, 0, 0, "13 dBm"}) << WriteOnly;
        // The number at the front of the power text is what gets written. Without one the byte is
        // 0 and the encoder does not refuse.
        QTest::newRow("lora power text without leading number written as 0")
            << hex("00000000") << QVariant::fromValue(LoraSettings{0, 0, 0, "max dBm"}) << WriteOnly;
        // The address is stored in the order it is written, 0A 00 00 01, but the port low byte
        // first: 33 16 is 0x1633 = 5683. The protocol index follows, and the last byte is 0.
        QTest::newRow("nbiot 10.0.0.1:5683 TCP")
            << hex("0A00000133160100") << QVariant::fromValue(NbiotSettings{"10.0.0.1", "5683", 1}) << Both;
        // The same two bytes 40 9C that the connection timeout reads as negative must stay 40000
        // here, since ports go up to 65535.
        QTest::newRow("nbiot port is unsigned")
            << hex("00000000409C0000") << QVariant::fromValue(NbiotSettings{"0.0.0.0", "40000", 0}) << Both;
        QTest::newRow("nbiot empty parts and port count as 0")
            << hex("0A00000100000000") << QVariant::fromValue(NbiotSettings{"10..0.1", "", 0}) << WriteOnly;
        QTest::newRow("nbiot fewer than four parts give 0.0.0.0")
            << hex("0000000001000100") << QVariant::fromValue(NbiotSettings{"10.0.1", "1", 1}) << WriteOnly;
        QTest::newRow("nbiot protocol outside the list selects nothing")
            << hex("C0A8000150000700") << QVariant::fromValue(NbiotSettings{"192.168.0.1", "80", -1}) << ReadOnly;
    }
    void blockCodecs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, values);
        QFETCH(Direction, direction);
        // Reading is checked first, and a failed QCOMPARE leaves the function, so a Both row with
        // a wrong reading does not get as far as the writing check.
        if (direction != WriteOnly)
            QCOMPARE(shownFor(values, bytes), describe(values));
        if (direction != ReadOnly)
            QCOMPARE(written(values).toHex(' '), bytes.toHex(' '));
    }

    void addressRefusals_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("informative");
        QTest::newRow("part above 255") << "10.0.300.1" << "IP address part 300 is above 255";
        QTest::newRow("part that is no number") << "10.a.0.1" << "IP address part a is not a number";
        // Twenty digits do not fit even a 64-bit integer. The part must still be reported as too
        // large and not as "not a number", so the digits have to be told apart from a failed
        // conversion.
        QTest::newRow("part too long for any number") << "10.0.0.99999999999999999999" << "IP address part 99999999999999999999 is above 255";
    }
    void addressRefusals()
    {
        QFETCH(QString, address);
        QFETCH(QString, informative);
        // Port and protocol are valid here, so a refusal can only come from the address.
        const Result<QByteArray> encoded = encodeNbiot({address, "5683", 0});
        QVERIFY(!encoded);
        QCOMPARE(encoded.failure().text.source(), QStringLiteral("Invalid NB-IoT server address"));
        QCOMPARE(encoded.failure().detail.source(), informative);
    }

    void portRefusals_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("informative");  // empty: accepted
        QTest::newRow("not a number") << "56x" << "The port is not a whole number: \"56x\"";
        QTest::newRow("above two bytes") << "70000" << "The port 70000 is outside 0 to 65535";
        QTest::newRow("negative") << "-1" << "The port -1 is outside 0 to 65535";
        QTest::newRow("largest") << "65535" << "";
    }
    void portRefusals()
    {
        QFETCH(QString, port);
        QFETCH(QString, informative);
        const Result<QByteArray> encoded = encodeNbiot({"10.0.0.1", port, 0});
        QCOMPARE(encoded.ok(), informative.isEmpty());
        // For an accepted port only the acceptance is checked, not its bytes; the byte order and
        // the unsigned reading are covered by the NB-IoT rows of blockCodecs.
        if (!encoded) {
            QCOMPARE(encoded.failure().text.source(), QStringLiteral("Invalid NB-IoT server port"));
            QCOMPARE(encoded.failure().detail.source(), informative);
        }
    }

    void requestBodyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");  // empty: refused
        // Blanks may stand between pairs and white space at the ends, but a pair may not be split:
        // "1 05B" has four digits and is refused all the same. Accepted text comes back in upper
        // case without blanks.
        QTest::newRow("pairs with blanks, lower case") << "10 5b 01 5c 16" << "105B015C16";
        QTest::newRow("white space at both ends, no blanks") << " \t105B015C16\n" << "105B015C16";
        QTest::newRow("several blanks between pairs") << "10   5B" << "105B";
        QTest::newRow("blank inside a pair") << "1 05B" << "";
        QTest::newRow("not a hex digit") << "10 5G" << "";
        QTest::newRow("odd number of digits") << "105" << "";
    }
    void requestBodyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        const Result<QByteArray> body = parseRequestBody(text);
        // An empty readBack stands for a refusal, so this table cannot express a body that is
        // accepted and empty. The failure text is compared up to the character position only; the
        // position itself is not checked.
        QCOMPARE(body.ok(), !readBack.isEmpty());
        if (body)
            QCOMPARE(toHexString(*body), readBack);
        else
            QVERIFY(body.failure().text.source().startsWith("no pair of hexadecimal digits at character "));
    }

    void identityFields_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QStringList>("fields");  // DEVADDR, DEVEUI, NWSKEY, APPSKEY as far as filled
        // The record is 4 bytes of DEVADDR, 8 of DEVEUI and 16 for each of the two keys, 44
        // together.
        const QByteArray full = QByteArray::fromHex("26011B2C 4D4F5652414E5401 00112233445566778899AABBCCDDEEFF"
                                                    "FFEEDDCCBBAA99887766554433221100");
        QTest::newRow("all 44 bytes") << full
                                      << QStringList{"26011B2C", "4D4F5652414E5401", "00112233445566778899AABBCCDDEEFF",
                                                     "FFEEDDCCBBAA99887766554433221100"};
        // Eight bytes fill DEVADDR and half of DEVEUI. The half is reported as far as it arrived,
        // while the keys stay unset rather than becoming empty texts.
        QTest::newRow("two pieces: DEVEUI in part, keys left") << full.left(8) << QStringList{"26011B2C", "4D4F5652"};
        QTest::newRow("nothing arrived") << QByteArray() << QStringList();
    }
    void identityFields()
    {
        QFETCH(QByteArray, identity);
        QFETCH(QStringList, fields);
        const DeviceIds ids = decodeDeviceIds(identity);
        QStringList filled;
        // Unset fields are skipped, so the list's length tells how many fields were filled. Since
        // fields arrive in this order, the comparison also shows which ones.
        for (const std::optional<QString> &field : {ids.devAddr, ids.devEui, ids.nwsKey, ids.appsKey}) {
            if (field)
                filled << *field;
        }
        QCOMPARE(filled, fields);
    }

    void keyPiecesAreMaskedForTheLog()
    {
        // The same four bytes are logged under two piece numbers, so only the number can cause the
        // masking. With 4-byte pieces counted from 0, piece 2 is bytes 8 to 11, the end of DEVEUI,
        // and piece 3 starts the first key at byte 12.
        const QByteArray piece = QByteArray::fromHex("26011B2C");
        QCOMPARE(identityPieceLogText(2, piece), QStringLiteral("26 01 1B 2C"));
        QCOMPARE(identityPieceLogText(3, piece), QStringLiteral("** ** ** **"));
    }

    void devAddrIsWrittenMostSignificantFirst()
    {
        // Unlike the numbers in the configuration blocks, the address keeps the order of its text.
        // Fewer than eight digits are filled with zeros on the left, a ninth digit is refused.
        // "none" stands in for a refusal, so that the comparison fails with something to show.
        QCOMPARE(encodeDevAddr("26011B2D").value_or("none").toHex(), QByteArray("26011b2d"));
        QCOMPARE(encodeDevAddr("1B2C").value_or("none").toHex(), QByteArray("00001b2c"));
        QVERIFY(!encodeDevAddr("26011B2G"));
        QVERIFY(!encodeDevAddr("126011B2C"));
    }

    void compatibilityVariable_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names");  // a single "problem: ..." when refused
        // The piece between the underscores is a hexadecimal bit mask: 0x0411 has bits 0, 4 and 10
        // set, which give MBUS, NBIoT and DALI in that order. 0x0801 in the next row has bit 11
        // besides bit 0, and bit 11 adds no name.
        QTest::newRow("0411") << QByteArray("HW_0411_V1") << QStringList{"MBUS", "NBIoT", "DALI"};
        QTest::newRow("bits above 10 are not looked at") << QByteArray("HW_0801_V1") << QStringList{"MBUS"};
        QTest::newRow("nothing set") << QByteArray("HW_0_V1") << QStringList();
        QTest::newRow("no underscore") << QByteArray("HW0411") << QStringList{"problem: no \"_\" in the answer"};
        QTest::newRow("second piece not hex")
            << QByteArray("HW_04Z1_V1") << QStringList{"problem: \"04Z1\" is not a hexadecimal number"};
    }
    void compatibilityVariable()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        QString problem;
        const std::optional<quint32> value = compatFromAnswer(answer, &problem);
        // The names or the problem go into one list, so a row can expect either result. A value of
        // 0 is a valid answer with no names, which is different from no value.
        QCOMPARE(value ? decodeCompatVariable(*value) : QStringList{"problem: " + problem}, names);
    }

    void luaSourceFromImageChunks_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("ended");
        // The header is 8 bytes: four FE and the bytecode's length, low byte first, here 3 for
        // "abc". The source starts right after the bytecode and ends at the NUL; what follows,
        // "frags", must not be taken in.
        const QByteArray header = QByteArray::fromHex("FEFEFEFE03000000") + "abc";
        QTest::newRow("header, bytecode, source, NUL") << QList<QByteArray>{header + "x=1" + '\0' + "frags"}
                                                       << QByteArray("x=1") << true;
        // The length 5 is given because the literal holds a NUL, at which the constructor without
        // a length would stop.
        QTest::newRow("no escape header: taken from the first byte")
            << QList<QByteArray>{QByteArray("y=2\0z", 5)} << QByteArray("y=2") << true;
        // 0x24 = 36 bytes of bytecode: 24 in the first chunk and 12 in the second. The source is
        // cut by a chunk border as well, "a=1" and "0", and must be joined to "a=10".
        QTest::newRow("bytecode runs into the next chunks")
            << QList<QByteArray>{QByteArray::fromHex("FEFEFEFE24000000") + QByteArray(24, 'b'), QByteArray(12, 'b') + "a=1",
                                 QByteArray("0") + '\0'}
            << QByteArray("a=10") << true;
        QTest::newRow("no NUL yet") << QList<QByteArray>{header + "x=1"} << QByteArray("x=1") << false;
        // An upload that stopped after its first scratchpad: erased flash
        // behind part of the bytecode; a run of 0xFF inside the bytecode is no end.
        QTest::newRow("erased flash where the source should be")
            << QList<QByteArray>{QByteArray::fromHex("FEFEFEFE48000000") + QByteArray(24, 'b'), QByteArray(32, '\xFF'),
                                 QByteArray(32, '\xFF'), QByteArray("x=1") + '\0'}
            << QByteArray() << true;
        // 0x38 = 56 is exactly the 24 bytes of the first chunk and the 32 of the second, so the
        // 0xFF run lies wholly inside the bytecode. In the row above the length is 72, the
        // bytecode ends 16 bytes into the third chunk, and the 0xFF found there ends the source
        // while it is still empty.
        QTest::newRow("0xFF run inside the bytecode")
            << QList<QByteArray>{QByteArray::fromHex("FEFEFEFE38000000") + QByteArray(24, 'b'), QByteArray(32, '\xFF'),
                                 QByteArray("x=1") + '\0'}
            << QByteArray("x=1") << true;
    }
    void luaSourceFromImageChunks()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, source);
        QFETCH(bool, ended);
        LuaSourceCollector collector;
        QString problem;
        // One collector takes the chunks in order, since it has to remember how much bytecode is
        // left. Chunks after the end must be accepted too: in the erased flash row "x=1" still
        // follows and must not change the result.
        for (const QByteArray &chunk : chunks)
            QVERIFY2(collector.take(chunk, &problem), qPrintable(problem));
        QCOMPARE(collector.source(), source);
        QCOMPARE(collector.ended(), ended);
    }

    // The source comes back as it was uploaded (UTF-8); bytes that are no
    // UTF-8 stay visible as hex digits rather than turning into one sign.
    void luaSourceAsText_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("x = 1\n") << "x = 1\n";
        QTest::newRow("UTF-8") << QByteArray("local s = \"\xC4\x8D\xC4\x87\xC5\xBE\"") << "local s = \"\u010D\u0107\u017E\"";
        // E9 opens a longer sequence in UTF-8, and the quote after it cannot continue one, so the
        // byte is shown as the two characters "E9".
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("s = \"\xE9\"") << "s = \"E9\"";
    }
    void luaSourceAsText()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, text);
        QCOMPARE(luaSourceText(source), text);
    }

    void luaHeaderCutShortCannotBeUsed()
    {
        LuaSourceCollector collector;
        QString problem;
        // After the four FE only two of the four length bytes are there. With the marker present,
        // the chunk must not be taken as plain source.
        QVERIFY(!collector.take(QByteArray::fromHex("FEFEFEFE0300"), &problem));
        QCOMPARE(problem, QStringLiteral("the image header is cut short"));
    }

    void missingConfiguration_data()
    {
        QTest::addColumn<QByteArray>("timing");
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<QByteArray>("radio");  // lora or nbiot, as the converter reports
        QTest::addColumn<bool>("useOnlyLua");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<QString>("missing");
        const QByteArray ff(4, '\xFF');
        // Blocks full of 0xFF count as not configured, and the result names them in the order
        // timing, connection, radio.
        QTest::newRow("unconfigured") << QByteArray(2, '\xFF') << QByteArray(10, '\xFF') << ff << false << false
                                      << "['timing', 'connection', 'lora']";
        QTest::newRow("only Lua: connection not checked")
            << QByteArray::fromHex("0F00") << QByteArray() << ff << true << false << "['lora']";
        // FF 00 is not missing, for a single 0xFF byte does not make a block unconfigured. An
        // empty block counts as missing if it is checked: nbiot is listed here, while the equally
        // empty lora is not looked at.
        QTest::newRow("NB-IoT: nbiot checked, not read counts as missing")
            << QByteArray::fromHex("0F00") << QByteArray::fromHex("FF00") << QByteArray() << false << true << "['nbiot']";
        QTest::newRow("configured") << QByteArray::fromHex("0F00") << QByteArray::fromHex("01") << QByteArray::fromHex("00")
                                    << false << false << "[]";
    }
    void missingConfiguration()
    {
        QFETCH(QByteArray, timing);
        QFETCH(QByteArray, connection);
        QFETCH(QByteArray, radio);
        QFETCH(bool, useOnlyLua);
        QFETCH(bool, nbiot);
        QFETCH(QString, missing);
        // Only the radio block the row asks about is filled in; the other stays empty and must not
        // appear in the result.
        DeviceInfo info;
        info.timing = timing;
        info.connection = connection;
        (nbiot ? info.nbiot : info.lora) = radio;
        // The leading :: is required: inside the class the plain name means this test slot, which
        // hides the function under test.
        QCOMPARE(bracketedList(::missingConfiguration(info, useOnlyLua, nbiot)), missing);
    }

    void snapshotRendering()
    {
        DeviceInfo info;
        // 0x9 has bits 0 and 3 set, hence MBUS and LoRaWAN in the text beside the number 9.
        info.compat = 0x9;
        info.requests << StoredRequest{0, "105B015C16"};
        info.responses << StoredResponse{0, QByteArray::fromHex("001304")};
        info.timing = QByteArray::fromHex("0F00");
        info.luaCode = "x=1";
        // Blocks that were not filled in appear as '' and the Lua status as its initial 0000. The
        // Lua code is given by its size alone, so its text does not appear in the rendering.
        QCOMPARE(renderDeviceInfo(info),
                 QStringLiteral("{'compat': 9, 'config': ['MBUS', 'LoRaWAN'], 'connection': '', "
                                "'requests': [{'row': 0, 'req': '105B015C16'}], 'responses': [{'row': 0, 'res': '001304'}], "
                                "'timing': '0F00', 'lora': '', 'nbiot': '', 'luaStatus': '0000', 'luaCode': 3 bytes}"));
    }
};

// Starts the tests with a core application, so no display is needed. The moc file has to be
// included after the class because a Q_OBJECT class defined in a .cpp file has no header from
// which its meta-object code could be built separately.
QTEST_GUILESS_MAIN(TestConfigRecords)
#include "tst_config_records.moc"
