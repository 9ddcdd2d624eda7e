/*
 * Checks how prepareDataForSaving() turns the values of the window into the byte blocks written to
 * a converter, and which values it refuses. Each test starts from sampleMbusValues(), changes the
 * few fields it is about and compares the blocks as hex text, or the failure's text and detail. No
 * converter is involved: the call takes the values, the NB-IoT choice and a fixed time, so results
 * are the same on every run.
 */
#include "SampleValues.h"
#include "TestLog.h"
#include "config/PrepareConfig.h"

#include <QtTest>

// Checking the window's values and building the blocks of a save.
namespace {

// A fixed time in place of the current one makes the time block predictable. Day, month, hour,
// minute and second all differ, so two swapped fields would show.
const QDateTime MOMENT(QDate(2019, 12, 24), QTime(8, 5, 9));

// Turns each entry into spaced upper-case hex, so a failed comparison shows readable bytes.
QStringList hexList(const QList<QByteArray> &entries)
{
    QStringList texts;
    for (const QByteArray &entry : entries)
        texts << QString::fromLatin1(entry.toHex(' ').toUpper());
    return texts;
}

} // namespace

class TestPrepareConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;

private slots:
    // Each test function and each data row gets a log of its own, so a line found in it cannot
    // come from an earlier one.
    void init() { log = std::make_unique<TestLog>(); }
    void cleanup() { log.reset(); }

    void blocksOfALoraConverter()
    {
        const Result<PreparedConfig> prepared = prepareDataForSaving(sampleMbusValues(), false, MOMENT);
        QVERIFY(prepared);
        const PreparedConfig &c = prepared.value();
        QCOMPARE(c.settings.toHex(' '), QByteArray("60 09 00 00 02 01 b8 0b 03 08"));
        // An entry is the record number, the length and the data: 00, 05, then five bytes. The
        // last entry has length 0 and ends the table, so the list is one longer than the number of
        // requests.
        QCOMPARE(hexList(c.requests), (QStringList{"00 05 10 5B 01 5C 16", "01 05 10 7B 01 7C 16", "02 00"}));
        // An entry is the record number, the request it belongs to and two more values; the 19 of
        // the window appears as 13. The end entry has FF in place of the request.
        QCOMPARE(hexList(c.responses), (QStringList{"00 01 13 04", "01 FF 00 00"}));
        QCOMPARE(c.timing.toHex(' '), QByteArray("0f 00"));
        QCOMPARE(c.lora.toHex(' '), QByteArray("00 01 05 0e"));
        QVERIFY(c.nbiot.isEmpty());
        // Six little-endian 16-bit numbers: year 2019 (07E3), month 12, day 24, hour 8, minute 5,
        // second 9.
        QCOMPARE(c.time.frame.toHex(' '), QByteArray("e3 07 0c 00 18 00 08 00 05 00 09 00"));
        QCOMPARE(c.time.human, QStringLiteral("24.12.2019 08:05.09"));
        // Empty means that no new address is to be written, as the sample values do not change it.
        QVERIFY(c.devaddr.isEmpty());
        QCOMPARE(c.luaStatus.toHex(' '), QByteArray("00 00"));
    }

    // With the second argument true, the timing comes from a different value than for LoRa, 07
    // instead of 0f, and the LoRa block stays empty.
    void nbiotConverterTakesItsOwnTimingAndBlock()
    {
        const Result<PreparedConfig> prepared = prepareDataForSaving(sampleMbusValues(), true, MOMENT);
        QVERIFY(prepared);
        QCOMPARE(prepared->timing.toHex(' '), QByteArray("07 00"));
        QVERIFY(prepared->lora.isEmpty());
        QCOMPARE(prepared->nbiot.toHex(' '), QByteArray("0a 00 00 01 33 16 01 00"));
    }

    // Stored size is the data plus one length byte per request plus one for the end, and may reach
    // 768. Eighteen requests of 41 and one of 10 give 748 + 19 + 1 = 768 and fit. With 12 in the
    // last one the data is just 750 bytes, but 750 + 19 + 1 = 770 is too much.
    void requestLimits_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("informative");  // empty: accepted
        const QList<int> eighteenFull = QVector<int>(18, 41).toList();
        QTest::newRow("18 x 41 = 738 bytes") << eighteenFull << "";
        QTest::newRow("a nineteenth of 10: 768 stored bytes") << eighteenFull + QList<int>{10} << "";
        QTest::newRow("a nineteenth of 12: 750 bytes, 770 stored")
            << eighteenFull + QList<int>{12} << "Maximum length of all requests exceeded";
        // Many short requests reach the limit through their length bytes: 127 of them take 635 +
        // 127 + 1 = 763, and one more adds 6 and gives 769.
        QTest::newRow("127 five-byte frames: 763 stored") << QVector<int>(127, 5).toList() << "";
        QTest::newRow("128 five-byte frames: 769 stored")
            << QVector<int>(128, 5).toList() << "Maximum length of all requests exceeded";
        QTest::newRow("a nineteenth of 13: 751 bytes")
            << eighteenFull + QList<int>{13} << "Maximum length of all requests exceeded";
        QTest::newRow("one request of 41 bytes") << QList<int>{41} << "";
        QTest::newRow("one request of 42 bytes") << QList<int>{42} << "Maximum length of a request exceeded";
    }
    void requestLimits()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QString, informative);
        ConfigValues values = sampleMbusValues();
        values.requests.clear();
        // The sample response points to the second request, which the rows with a single request
        // do not have. Without this line they would be refused for that reason.
        values.responses.clear();
        // Two hex digits make one byte, hence twice the size.
        for (int size : sizes)
            values.requests << QString(2 * size, QLatin1Char('A'));
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, false, MOMENT);
        QCOMPARE(prepared.ok(), informative.isEmpty());
        if (prepared) {
            QCOMPARE(prepared->requests.size(), sizes.size() + 1);
            return;
        }
        QCOMPARE(prepared.failure().text.source(), QStringLiteral("Error in requests list for MBUS"));
        QCOMPARE(prepared.failure().detail.source(), informative);
    }

    // The converter's 192-byte block holds 63 records and the end mark.
    void responseCountLimit()
    {
        // A stored record has 3 bytes, so 63 records and the end mark take 63 * 3 + 3 = 192, and a
        // 64th would need 195. Reading is more lenient and accepts 64 records without an end mark.
        ConfigValues values = sampleMbusValues();
        values.responses = QVector<ResponseCells>(63, {QStringLiteral("0"), "1", "2"}).toList();
        QVERIFY(prepareDataForSaving(values, false, MOMENT));
        values.responses << ResponseCells{QStringLiteral("0"), "1", "2"};
        const Result<PreparedConfig> refused = prepareDataForSaving(values, false, MOMENT);
        QVERIFY(!refused);
        QCOMPARE(refused.failure().text.source(), QStringLiteral("Error in responses list for MBUS"));
        QCOMPARE(refused.failure().detail.source(), QStringLiteral("Maximum number of all responses exceeded"));
    }

    // Empty request rows are not written, so responses are renumbered to
    // point at the same request as in the window.
    void responsesFollowTheirRequest_data()
    {
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("requestRow");
        QTest::addColumn<QString>("entry");  // the response entry, or the refusal's informative text
        // The middle row holds blanks and counts as empty. Window rows 0 and 2 therefore become
        // stored requests 0 and 1.
        const QStringList withGap{"105B015C16", "  ", "107B017C16"};
        QTest::newRow("no empty row") << QStringList{"105B015C16", "107B017C16"} << "1" << "00 01 13 04";
        QTest::newRow("empty row above the request") << withGap << "2" << "00 01 13 04";
        QTest::newRow("request above the empty row") << withGap << "0" << "00 00 13 04";
        // The cell counts rows from 0, while the message counts from 1 as the user does: cell
        // value 1 is reported as request row 2.
        QTest::newRow("refers to the empty row")
            << withGap << "1" << "The response in row 1 refers to request row 2, which is empty";
        QTest::newRow("refers past the last row")
            << withGap << "3" << "The response in row 1 refers to request row 4, which does not exist";
        QTest::newRow("refers to no row at all")
            << withGap << "-1" << "The response in row 1 refers to no request";
    }
    void responsesFollowTheirRequest()
    {
        QFETCH(QStringList, requests);
        QFETCH(QString, requestRow);
        QFETCH(QString, entry);
        ConfigValues values = sampleMbusValues();
        values.requests = requests;
        values.responses = {{requestRow, "19", "4"}};
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, false, MOMENT);
        if (prepared) {
            QCOMPARE(hexList(prepared->responses), (QStringList{entry, "01 FF 00 00"}));
            // In each accepted case there are two requests with content and the end entry; the
            // blank row leaves no entry behind.
            QCOMPARE(prepared->requests.size(), 3);
            return;
        }
        QCOMPARE(prepared.failure().text.source(), QStringLiteral("Error in responses list for MBUS"));
        QCOMPARE(prepared.failure().detail.source(), entry);
    }

    void responseCells()
    {
        ConfigValues values = sampleMbusValues();
        // A response without a selected request is skipped before its other cells are looked at,
        // so "x" and "y" do no harm, and it uses up no record number. In the second one the blanks
        // around 1 are ignored, and the numbers are cut to their low byte: 300 (0x12C) becomes 2C
        // and -1 becomes FF.
        values.responses = {{std::nullopt, "x", "y"}, {QStringLiteral(" 1 "), "300", "-1"}};
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, false, MOMENT);
        QVERIFY(prepared);
        QCOMPARE(hexList(prepared->responses), (QStringList{"00 01 2C FF", "01 FF 00 00"}));

        // Once a request is selected, the remaining cells have to be numbers, and an empty one is
        // refused.
        values.responses = {{QStringLiteral("0"), "", "4"}};
        const Result<PreparedConfig> refused = prepareDataForSaving(values, false, MOMENT);
        QVERIFY(!refused);
        QCOMPARE(refused.failure().text.source(), QStringLiteral("Please, enter only hexadecimal numbers!"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // The last two characters are the letter O, not zeros.
        QTest::newRow("baud rate not a number") << "baud" << "96OO" << "Invalid connection settings";
        QTest::newRow("stop bits without selection") << "stop" << "" << "Invalid connection settings";
        QTest::newRow("request not hex") << "request" << "10 5G" << "Please, enter only hexadecimal numbers!";
        QTest::newRow("port not a number") << "port" << "5683x" << "Invalid NB-IoT server port";
        QTest::newRow("port above two bytes") << "port" << "70000" << "Invalid NB-IoT server port";
        QTest::newRow("address part above 255") << "ip" << "10.0.0.256" << "Invalid NB-IoT server address";
        QTest::newRow("DEVADDR not hex") << "devaddr" << "2601 B2C" << "Please, enter only hexadecimal numbers!";
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, text);
        ConfigValues values = sampleMbusValues();
        // Maps the names used in the rows to the members of this very values object, so writing
        // through the pointer changes what is passed on below. A name in a new row has to be added
        // here, as value() returns a null pointer for an unknown key.
        QHash<QString, QString *> fields{{"baud", &values.connection.baudText},
                                         {"stop", &values.connection.stopBitsText},
                                         {"port", &values.nbiot.portText},
                                         {"ip", &values.nbiot.ipText},
                                         {"devaddr", &values.setDevAddrText}};
        // The bad request is appended after the valid ones, so the check has to go through the
        // whole list.
        if (field == QLatin1String("request"))
            values.requests << value;
        else
            *fields.value(field) = value;
        // NB-IoT is chosen for all rows, so that the server's address and port are needed and get
        // checked.
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, true, MOMENT);
        QVERIFY(!prepared);
        QCOMPARE(prepared.failure().text.source(), text);
    }

    // The sample converter already has the address 26011B2C. A new one is written when the text
    // differs from it, and clearing the field means no change, not an empty address.
    void devAddrChange_data()
    {
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QByteArray>("devaddr");
        QTest::newRow("changed") << "26011B2D" << QByteArray::fromHex("26011B2D");
        QTest::newRow("unchanged") << "26011B2C" << QByteArray();
        QTest::newRow("cleared") << "" << QByteArray();
    }
    void devAddrChange()
    {
        QFETCH(QString, newText);
        QFETCH(QByteArray, devaddr);
        ConfigValues values = sampleMbusValues();
        values.setDevAddrText = newText;
        // Taken before the call, so linesAfter() returns just the lines this call added. The log
        // line has to appear exactly when an address is going to be written.
        const int mark = log->mark();
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, false, MOMENT);
        QVERIFY(prepared);
        QCOMPARE(prepared->devaddr, devaddr);
        QCOMPARE(log->linesAfter(mark).contains("Will set new DEVADDR " + newText), !devaddr.isEmpty());
    }

    // The index goes into the first status byte without a range check, and -1 becomes ff. When a
    // status is read back, a use flag of 255 counts as 0.
    void luaUseFlagTakesTheIndexAsItIs()
    {
        ConfigValues values = sampleMbusValues();
        values.useLuaIndex = -1;
        QCOMPARE(prepareDataForSaving(values, false, MOMENT)->luaStatus.toHex(' '), QByteArray("ff 00"));
    }

    // A converter that runs only its script has Lua on, whatever the values say.
    void luaOnlyModesUseLua_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("S0") << "S0" << QByteArray("01 00");
        QTest::newRow("DALI") << "DALI" << QByteArray("01 00");
        QTest::newRow("WMBUS") << "WMBUS" << QByteArray("01 00");
        QTest::newRow("M-Bus keeps the choice") << "MBUS" << QByteArray("00 00");
        // An empty mode stands for no connected converter and, like MBUS, leaves the use flag as
        // chosen.
        QTest::newRow("no converter keeps the choice") << "" << QByteArray("00 00");
    }
    void luaOnlyModesUseLua()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, status);
        ConfigValues values = sampleMbusValues();
        values.connectedTo = mode;
        // Lua is switched off in the values, so a 01 in the status can come from the mode alone.
        values.useLuaIndex = 0;
        const Result<PreparedConfig> prepared = prepareDataForSaving(values, false, MOMENT);
        QVERIFY(prepared);
        QCOMPARE(prepared->luaStatus.toHex(' '), status);
    }
};

// A main() without GUI is enough, since the checks work on plain values and need no window.
QTEST_GUILESS_MAIN(TestPrepareConfig)
#include "tst_prepare_config.moc"
