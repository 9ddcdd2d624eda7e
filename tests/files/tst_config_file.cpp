/*
 * Tests turning window values into a JSON document, writing that document to disk and reading it
 * back into values. Many cases start from mbusValues(), change a few fields or write hand-made
 * text, and compare the outcome with exact strings or with the list of parts that a load reports
 * as applied. That list is ordered, so it also shows how far a load came before it failed. The
 * init and cleanup slots give every test row its own log and temporary folder, which the counts of
 * log lines and the folder listings rely on.
 */
#include "FileFaults.h"
#include "TestLog.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileLoad.h"
#include "files/ConfigFileSave.h"

#include <QtTest>

#include <sys/stat.h>

// Qt Test columns need registered types. Declaring LoadedPart is enough for the QList<LoadedPart>
// columns, since Qt derives the list's metatype from that of its element. Both declarations have
// to stand outside any namespace.
Q_DECLARE_METATYPE(LoadedPart)
Q_DECLARE_METATYPE(ConfigValues)

// The configuration file: the document built from the window's values, its
// exact writing form, loading in order with its failure rules, safe saving.
namespace {

// Baseline that the tests vary. The connection fields run baud rate, parity, stop bits, timeout,
// retries, data bits, so 3000 is the timeout and 3 the retries. The one response names request row
// 0, so a test that replaces the requests must check that its responses still name the rows it
// means. The fields not set here keep their defaults.
ConfigValues mbusValues()
{
    ConfigValues values;
    values.connectedTo = QStringLiteral("MBUS");
    values.connection = {"9600", 1, "2", 3000, 3, "8"};
    values.requests = QStringList{"105BFE5916"};
    values.responses = {{QStringLiteral("0"), "1", "2"}};
    values.timing = {10, 0};
    values.lora = {0, 1, 5, "14 dBm"};
    return values;
}

// nlohmann::json keeps object members sorted by key, so the lists compared with this result must
// be alphabetical, whatever the order in which the document was filled.
QStringList topLevelKeys(const nlohmann::json &document)
{
    QStringList keys;
    for (auto member = document.begin(); member != document.end(); ++member)
        keys << QString::fromStdString(member.key());
    return keys;
}

// A file that cannot be opened gives empty bytes rather than a failed test, so compare the result
// with content known not to be empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// QVERIFY returns from the function it stands in, which is why this one returns void; after a
// failed open the test is marked failed but its caller goes on. The bytes are flushed when the
// QFile is destroyed, so the file is complete once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A whole connection member without the braces around it, so that tests can put it first in an
// object and append more members after a comma. Its baud rate, parity, timeout, retries and data
// bits differ from those of mbusValues(), so a loaded connection can be told from one left
// untouched.
const QByteArray FULL_CONNECTION = R"("connection": {"use_lua": 1, "parity": 2, "baudrate": 2400, "stop_bits": 2,
    "data_bits": 7, "timeout": 2500, "retry": 5})";

// The parts in the order the loader applies them, which is neither alphabetical nor that of the
// text above: there the baud rate precedes the stop bits but the data bits precede the timeout, as
// here, while the parsed object itself is sorted. Comparisons of lists are sensitive to order, so
// a change of the loading order has to be made here too.
const QList<LoadedPart> CONNECTION_PARTS{LoadedPart::UseLua,   LoadedPart::Parity,  LoadedPart::Baudrate,
                                         LoadedPart::StopBits, LoadedPart::DataBits, LoadedPart::Timeout,
                                         LoadedPart::Retry};

} // namespace

class TestConfigFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    std::unique_ptr<QTemporaryDir> dir;

    // Loads the text over mbusValues(), so whatever the loader does not apply shows up as a
    // baseline value. The fixed name in.cfg is part of the failure message that
    // failureStopsInTheMiddle() expects.
    ConfigLoad loadText(const QByteArray &text)
    {
        const QString path = dir->filePath(QStringLiteral("in.cfg"));
        writeFile(path, text);
        return loadConfigFile(path, mbusValues());
    }

private slots:
    // Qt Test calls this before every data row, not once per test function, so no row sees the
    // files or log lines of another.
    void init()
    {
        log = std::make_unique<TestLog>();
        dir = std::make_unique<QTemporaryDir>();
    }
    // Runs after a failed row as well. The folder goes first, in the reverse order of init().
    void cleanup()
    {
        dir.reset();
        log.reset();
    }

    // The bus settings and both tables depend on the converter: S0 has none of the three. Exactly
    // one of lora and nbiot is present, chosen by the flag and not by the converter's name.
    void keysFollowTheConverter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<int>("useLua");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("M-Bus") << "MBUS" << false << 0
                               << QStringList{"connection", "device_info", "lora", "period", "requests", "responses"};
        QTest::newRow("S0") << "S0" << false << 1 << QStringList{"device_info", "lora", "lua", "period"};
        QTest::newRow("WMBUS") << "WMBUS" << false << 1
                               << QStringList{"connection", "device_info", "lora", "lua", "period", "requests", "responses"};
        QTest::newRow("NB-IoT") << "MBUS" << true << 0
                                << QStringList{"connection", "device_info", "nbiot", "period", "requests", "responses"};
    }
    void keysFollowTheConverter()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(int, useLua);
        QFETCH(QStringList, keys);
        // The script text is set in every row, so the missing "lua" key in the rows with index 0
        // shows that the index decides, not whether there is a script.
        ConfigValues values = mbusValues();
        values.connectedTo = mode;
        values.useLuaIndex = useLua;
        values.luaCode = QStringLiteral("function onWake() end");
        const std::optional<nlohmann::json> document = buildConfigDocument(values, nbiot);
        QVERIFY(document);
        QCOMPARE(topLevelKeys(*document), keys);
        QVERIFY(document->at("device_info").empty());
        if (useLua == 1)
            QCOMPARE(document->at("lua").get<std::string>(), std::string("function onWake() end"));
    }

    // Texts that must give numbers but do not: no document, so nothing is saved.
    void unreadableNumberGivesNoDocument_data()
    {
        QTest::addColumn<ConfigValues>("values");
        QTest::addColumn<bool>("nbiot");
        // The baud text ends in two letters O, not zeros, so it looks like 9600 but is no number.
        ConfigValues baud = mbusValues();
        baud.connection.baudText = QStringLiteral("96OO");
        QTest::newRow("baud rate") << baud << false;
        ConfigValues port = mbusValues();
        // The port is checked where the NB-IoT section is written, hence the flag true in this
        // row. A space inside the digits is enough to refuse the text.
        port.nbiot.portText = QStringLiteral("56 83");
        QTest::newRow("NB-IoT port") << port << true;
        ConfigValues offset = mbusValues();
        offset.responses = {{QStringLiteral("0"), "x", ""}};
        QTest::newRow("response offset") << offset << false;
    }
    void unreadableNumberGivesNoDocument()
    {
        QFETCH(ConfigValues, values);
        QFETCH(bool, nbiot);
        QVERIFY(!buildConfigDocument(values, nbiot));
    }

    // Rows without text are not written; responses keep naming their requests.
    void responsesFollowTheirRequestsPastRowsNotWritten()
    {
        ConfigValues values = mbusValues();
        // Row 1 is empty and is dropped, while the single space in row 3 counts as text and stays.
        // Rows 0, 2 and 3 are therefore written as 0, 1 and 2.
        values.requests = QStringList{"105BFE5916", "", "107B017C16", " "};
        // Responses are renumbered to match: a response to row 2 becomes 1 and one to row 3
        // becomes 2. Row 1 was not written, so its response gets -1, and row 7 never existed, so
        // that number passes through unchanged.
        values.responses = {{QStringLiteral("2"), "3", "2"}, {QStringLiteral("1"), "0", "1"},
                            {QStringLiteral("3"), "0", "1"}, {QStringLiteral("7"), "0", "1"}};
        const nlohmann::json document = *buildConfigDocument(values, false);
        QCOMPARE(document.at("requests").dump(), std::string(R"(["105BFE5916","107B017C16"," "])"));
        QCOMPARE(document.at("responses").dump(), std::string("[[1,3,2],[-1,0,1],[2,0,1],[7,0,1]]"));
    }

    // Compares whole files, so indentation, member order and escaping are all fixed by the
    // fixture; a deliberate change of the written form needs a new fixture.
    void writingFormByteForByte()
    {
        ConfigValues values = mbusValues();
        values.useLuaIndex = 1;
        // One string covers the characters an encoder may treat differently: a two-byte letter,
        // quotes, a tab, DEL, a line break, and a character beyond U+FFFF, which QString holds as
        // two code units.
        values.luaCode = QStringLiteral("-- caf\u00e9 \"x\"\t\x7f\n") + QString::fromUcs4(U"\U0001F600");
        values.requests << QString();  // a missing cell is not written
        values.responses << ResponseCells{std::nullopt, "5", "5"};
        values.setDevAddrText = QStringLiteral("26011B2C");
        values.devEuiText = QStringLiteral("70B3D57ED0001234");
        const QString path = dir->filePath(QStringLiteral("a.cfg"));
        QVERIFY(saveConfigFile(path, *buildConfigDocument(values, false)));
        QCOMPARE(readFile(path), readFile(QFINDTESTDATA("fixtures/written.cfg")));
        // The filters are chained, so exactly one log line must hold both the start of the data
        // and this path.
        QVERIFY(log->lines().filter("Writing data {").filter(" into a file " + path).size() == 1);
    }

    // The file is loaded into default values, so everything that matches must have come from the
    // file and not from the values passed in.
    void roundTrip()
    {
        ConfigValues saved = mbusValues();
        saved.connection = {"19200", 2, "1", 4500, 7, "7"};
        // The request of two spaces counts as text and is kept, so no row is dropped and the
        // responses keep their numbers 2 and 0. Spaces and lower case inside a request must
        // survive as typed.
        saved.requests = QStringList{"10 5b 01 5c 16", "  ", "1103006B00037687"};
        saved.responses = {{QStringLiteral("2"), "3", "2"}, {QStringLiteral("0"), "17", "8"}};
        saved.timing = {60, 0};
        saved.lora = {1, 0, 3, "8 dBm"};
        saved.useLuaIndex = 1;
        saved.luaCode = QStringLiteral("function onWake()\n  -- \u010dtvrt\u00e1 hodina\nend\n");
        const QString path = dir->filePath(QStringLiteral("round.cfg"));
        QVERIFY(saveConfigFile(path, *buildConfigDocument(saved, false)));

        const ConfigLoad load = loadConfigFile(path, ConfigValues());
        QVERIFY(!load.failure);
        QCOMPARE(load.values.connection, saved.connection);
        QCOMPARE(load.values.requests, saved.requests);
        QCOMPARE(load.values.responses.size(), 2);
        QCOMPARE(load.values.responses.at(0).request, std::optional<QString>("2"));
        QCOMPARE(load.values.responses.at(1).offset, QStringLiteral("17"));
        // The document holds a single period. Saved from {60, 0}, it is loaded into both boxes and
        // gives {60, 60}.
        QCOMPARE(load.values.timing, (TimingValues{60, 60}));
        QCOMPARE(load.values.lora, saved.lora);
        QCOMPARE(load.values.useLuaIndex, 1);
        QCOMPARE(load.values.luaCode, saved.luaCode);
        // Seven connection parts, the script, requests, responses and period, and four LoRa parts:
        // 7 + 4 + 4 = 15.
        QCOMPARE(load.applied.size(), 15);
    }

    // What loading sets differs from what the converter's bytes would give.
    void loadingRules_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("expected");
        // Left open after the last comma: each row appends its own members and the closing brace.
        const QByteArray start = "{" + FULL_CONNECTION + R"(, "requests": [], "responses": [], )";
        QTest::newRow("NB-IoT period into both boxes")
            << start + R"("period": 30, "nbiot": {"ip": "10.0.0.1", "port": 5683, "protocol": "TCP"}})"
            << "30/30 10.0.0.1:5683 1";
        // The first box has a minimum of 3, so a period of 1 shows there as 3, while the NB-IoT
        // box takes the 1 as it is.
        QTest::newRow("period below the LoRa box's minimum") << start + R"("period": 1})" << "3/1";
        // No item stands for 13, so the first one, 14 dBm, is chosen rather than the nearest lower
        // one. The data rate SF9/125KHz gives index 3.
        QTest::newRow("odd power has no item: the first") << start + R"("period": 9, "lora": {"confirmed": 1,
            "data_rate": "SF9/125KHz", "ADR": 1, "tx_power": 13}})" << "9/9 1 3 1 14 dBm";
        // Fallbacks differ by member: a confirmed value of 7 gives index -1, no selection, while
        // an unknown data rate or protocol gives index 0. The empty address and port 0 load as
        // they are, which gives the ":0" in the expected text.
        QTest::newRow("unknown data rate and protocol: first items") << start + R"("period": 9, "lora": {"confirmed": 7,
            "data_rate": "SF6", "ADR": 0, "tx_power": 8}, "nbiot": {"ip": "", "port": 0, "protocol": "QUIC"}})"
            << "9/9 -1 0 0 8 dBm :0 0";
    }
    void loadingRules()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, expected);
        const ConfigLoad load = loadText(members);
        QVERIFY(!load.failure);
        const ConfigValues &v = load.values;
        QStringList shown{QStringLiteral("%1/%2").arg(v.timing.minutes).arg(v.timing.nbiotMinutes)};
        // The power is the last LoRa part to be applied, so its presence means the other three
        // were set too. Rows without a LoRa section leave this text out instead of showing
        // baseline values.
        if (load.applied.contains(LoadedPart::LoraPower))
            shown << QStringLiteral("%1 %2 %3 %4").arg(v.lora.confirmedIndex).arg(v.lora.dataRateIndex).arg(v.lora.adrIndex).arg(v.lora.powerText);
        // The first arg() call fills the address and port in one pass, so a percent sign in the
        // address could not be taken for the second placeholder.
        if (load.applied.contains(LoadedPart::NbiotIp))
            shown << QStringLiteral("%1:%2 %3").arg(v.nbiot.ipText, v.nbiot.portText).arg(v.nbiot.protocolIndex);
        QCOMPARE(shown.join(' '), expected);
        // Holds for every row, since each one starts with FULL_CONNECTION; the 9600 of the
        // baseline must be gone.
        QCOMPARE(v.connection, (ConnectionSettings{"2400", 2, "2", 2500, 5, "7"}));
    }

    // Loading stops at the failing member; what came before stays applied.
    void failureStopsInTheMiddle_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QList<LoadedPart>>("applied");
        // The text is 16 bytes long, so the parser meets the end of input at byte 17.
        QTest::newRow("not JSON") << QByteArray("{\"connection\": {") << "The file is not JSON: error at byte 17"
                                  << QList<LoadedPart>();
        QTest::newRow("saved with an S0 converter, an M-Bus one connected")
            << QByteArray(R"({"device_info": {}, "period": 10})") << "'connection'" << QList<LoadedPart>();
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "The file does not hold a JSON object"
                                       << QList<LoadedPart>();
        // Both members present are applied before the missing one is noticed: members are read one
        // at a time in loading order, not checked as a group beforehand.
        QTest::newRow("member missing in connection")
            << QByteArray(R"({"connection": {"use_lua": 0, "parity": 1}})") << "'baudrate'"
            << QList<LoadedPart>{LoadedPart::UseLua, LoadedPart::Parity};
        // The script is applied before the requests. Requests is listed although the member is
        // missing, because the table is emptied before the member is looked up.
        QTest::newRow("requests missing: table emptied, Lua applied")
            << "{" + FULL_CONNECTION + R"(, "lua": "x = 1"})" << "'requests'"
            << CONNECTION_PARTS + QList<LoadedPart>{LoadedPart::LuaCode, LoadedPart::Requests};
        // Responses is listed even though its only row is refused: the part counts as applied once
        // its table has been touched, not once all rows have been read.
        QTest::newRow("response of two numbers")
            << "{" + FULL_CONNECTION + R"(, "requests": ["105BFE5916"], "responses": [[0, 1]]})"
            << "Member 'responses' has the wrong type"
            << CONNECTION_PARTS + QList<LoadedPart>{LoadedPart::Requests, LoadedPart::Responses};
        // Numbers given as text are not converted. The failure comes at the last LoRa part, so all
        // earlier parts are listed and the power text keeps its baseline.
        QTest::newRow("power as text")
            << "{" + FULL_CONNECTION + R"(, "requests": [], "responses": [], "period": 20,
                  "lora": {"confirmed": 1, "data_rate": "SF8/125KHz", "ADR": 1, "tx_power": "14"}})"
            << "Member 'tx_power' has the wrong type"
            << CONNECTION_PARTS
                   + QList<LoadedPart>{LoadedPart::Requests, LoadedPart::Responses, LoadedPart::Period,
                                       LoadedPart::LoraConfirmed, LoadedPart::LoraDataRate, LoadedPart::LoraAdr};
        // The loader has to test the type itself, since nlohmann's get<int>() would turn true into
        // 1 without an error.
        QTest::newRow("truth value for an integer")
            << QByteArray(R"({"connection": {"use_lua": true}})") << "Member 'use_lua' has the wrong type"
            << QList<LoadedPart>();
    }
    void failureStopsInTheMiddle()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, informative);
        QFETCH(QList<LoadedPart>, applied);
        const ConfigLoad load = loadText(text);
        QVERIFY(load.failure);
        // The main text is the same for every kind of failure and names the file; the cause is
        // told by the detail alone.
        QCOMPARE(load.failure->text.source(), "Wrong format of configuration file:" + dir->filePath("in.cfg"));
        QCOMPARE(load.failure->detail.source(), informative);
        QCOMPARE(load.applied, applied);
        // Parts not applied keep the values given.
        const ConfigValues shown = mbusValues();
        if (!applied.contains(LoadedPart::Requests))
            QCOMPARE(load.values.requests, shown.requests);
        else
            QVERIFY(load.values.requests.size() <= 1);
        if (!applied.contains(LoadedPart::LoraPower))
            QCOMPARE(load.values.lora.powerText, shown.lora.powerText);
        if (applied.contains(LoadedPart::LuaCode))
            QCOMPARE(load.values.luaCode, QStringLiteral("x = 1"));
    }

    // A file saved while an S0 converter was connected has no bus settings
    // nor tables: it loads without them where a save would not write them.
    void documentWithoutConnection_data()
    {
        QTest::addColumn<QString>("connectedTo");
        QTest::addColumn<bool>("loads");
        QTest::newRow("S0") << "S0" << true;
        QTest::newRow("DALI") << "DALI" << true;
        QTest::newRow("no converter") << "" << true;
        QTest::newRow("RS485: its save writes the bus settings") << "RS485" << false;
    }
    void documentWithoutConnection()
    {
        QFETCH(QString, connectedTo);
        QFETCH(bool, loads);
        // The text holds a script but no use_lua, which belongs to the missing connection member.
        // The script is therefore loaded while the choice whether to use it stays as shown.
        writeFile(dir->filePath("s0.cfg"), R"({"device_info": {}, "lua": "x = 1", "period": 20,
            "lora": {"confirmed": 1, "data_rate": "SF8/125KHz", "ADR": 1, "tx_power": 10}})");
        ConfigValues shown = mbusValues();
        shown.connectedTo = connectedTo;
        const ConfigLoad load = loadConfigFile(dir->filePath("s0.cfg"), shown);
        QCOMPARE(!load.failure, loads);
        // With RS485 the missing connection ends the load before any part is applied, so the
        // remaining checks do not concern that row.
        if (!loads) {
            QCOMPARE(load.failure->detail.source(), "'connection'");
            QVERIFY(load.applied.isEmpty());
            return;
        }
        QCOMPARE(load.applied, (QList<LoadedPart>{LoadedPart::LuaCode, LoadedPart::Period, LoadedPart::LoraConfirmed,
                                                  LoadedPart::LoraDataRate, LoadedPart::LoraAdr, LoadedPart::LoraPower}));
        QCOMPARE(load.values.luaCode, "x = 1");
        QCOMPARE(load.values.timing.minutes, 20);
        QCOMPARE(load.values.lora.powerText, "10 dBm");
        // The bus settings, requests and Lua choice must be those passed in: a missing section
        // leaves the window alone and does not clear it.
        QCOMPARE(load.values.connection, shown.connection);
        QCOMPARE(load.values.requests, shown.requests);
        QCOMPARE(load.values.useLuaIndex, shown.useLuaIndex);
    }

    // A file picked by mistake gives the message quickly, never a hang or a crash.
    void fileThatIsNoConfiguration_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("informative");
        // A pattern repeating every 251 bytes that takes all values from 0 to 250. It begins with
        // a zero byte, which cannot start a JSON text, hence the error at byte 1.
        QByteArray binary;
        for (int n = 0; n < 64 * 1024; ++n)
            binary.append(static_cast<char>((n * 7919) % 251));
        QTest::newRow("binary") << binary << "The file is not JSON: error at byte 1";
        // One byte over the limit. Spaces are valid JSON whitespace, so the expected message can
        // come from the size check alone and not from the parser.
        QTest::newRow("huge") << QByteArray(MAX_CONFIG_FILE_BYTES + 1, ' ')
                              << "The file is larger than 4 MiB, too large for a configuration";
        // At 200000 bytes this stays below the size limit, so it is the nesting rule that has to
        // stop it.
        QTest::newRow("deeply nested") << QByteArray(200000, '[') << "The file nests values deeper than 32 levels";
        // The byte E9 is the 17th and opens a three-byte UTF-8 sequence. The quote after it cannot
        // continue that sequence, so the error falls on byte 18.
        QTest::newRow("not UTF-8") << QByteArray("{\"connection\": \"\xE9\"}") << "The file is not JSON: error at byte 18";
    }
    void fileThatIsNoConfiguration()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, informative);
        QElapsedTimer timer;
        // The time measured includes writing the test file, so the limit of five seconds is a wide
        // bound against hanging, not a performance target.
        timer.start();
        const ConfigLoad load = loadText(content);
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(load.failure);
        QCOMPARE(load.failure->detail.source(), informative);
        QVERIFY(load.applied.isEmpty());
    }

    // Masking works by member name at any depth, arrays included, and keeps the length: "A1B2"
    // becomes four stars, and the number 12345 becomes a string of five. The device address is not
    // a key and stays readable.
    void loadedDataLineMasksSessionKeys()
    {
        loadText("{" + FULL_CONNECTION + R"(, "requests": [], "responses": [], "period": 20,
                  "device_info": {"DEVADDR": "26011B2C", "NWSKEY": "00112233445566778899AABBCCDDEEFF"},
                  "extra": [{"APPSKEY": "A1B2"}, {"APPSKEY": 12345}]})");
        const QStringList lines = log->lines().filter("loaded data: ");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(R"("NWSKEY":"********************************")"), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(R"([{"APPSKEY":"****"},{"APPSKEY":"*****"}])"));
        QVERIFY(lines.first().contains(R"("DEVADDR":"26011B2C")"));
        QVERIFY(!lines.first().contains("0011223344"));
    }

    // Requests the dialog now refuses still load and save as they stand; the
    // run log says which and why.
    void refusedModbusRequestsLoadWithAWarning()
    {
        // Request 0 addresses slave 0, request 1 asks for 0x7E = 126 registers, one above the
        // limit, and request 2 goes to address 0xF8 = 248. The last three give no warning: a valid
        // Modbus frame, an M-Bus frame, and the valid frame with its last checksum byte changed
        // from 87 to 88.
        const QStringList requests{"0003006B000375C6", "11030000007EC77A", "F80100000001E9A3",
                                   "1103006B00037687", "105BFE5916", "1103006B00037688"};
        QByteArray list;
        for (const QString &request : requests)
            list += (list.isEmpty() ? "\"" : ", \"") + request.toLatin1() + "\"";
        const ConfigLoad load = loadText("{" + FULL_CONNECTION + R"(, "requests": [)" + list
                                         + R"(], "responses": [], "period": 20})");
        QVERIFY(!load.failure);
        QCOMPARE(load.values.requests, requests);
        // The warnings come in the order of the requests, so they can be checked by position.
        const QStringList warnings = log->lines().filter("breaks the Modbus rules");
        QCOMPARE(warnings.size(), 3);
        QVERIFY2(warnings.at(0).contains("request 0 (0003006B000375C6)")
                     && warnings.at(0).contains("Slave ID 0 is the broadcast address"),
                 qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.at(1).contains("request 1 (11030000007EC77A)")
                     && warnings.at(1).contains("Num of registers can be max 0x7D (125)!"),
                 qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.at(2).contains("request 2 (F80100000001E9A3)") && warnings.at(2).contains("reserved"),
                 qPrintable(warnings.join('\n')));

        ConfigValues again = load.values;
        // The tables are written for an RS485 converter too, and the refused requests must pass
        // through the save unchanged.
        again.connectedTo = QStringLiteral("RS485");
        const QString path = dir->filePath(QStringLiteral("again.cfg"));
        QVERIFY(saveConfigFile(path, *buildConfigDocument(again, false)));
        QCOMPARE(loadConfigFile(path, ConfigValues()).values.requests, requests);
    }

    // Only the start of the detail is compared; the rest gives the reason for the failed read.
    void unreadableFileIsNamed()
    {
        const ConfigLoad load = loadConfigFile(dir->filePath(QStringLiteral("missing.cfg")), mbusValues());
        QVERIFY(load.failure);
        QVERIFY(load.failure->detail.source().startsWith("The file cannot be read: "));
    }

    // A save that cannot complete reports it and leaves the earlier file as it was.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("disk full while writing") << false;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        // The test uses a folder of its own below the temporary one, so the restriction does not
        // touch the folder that cleanup() has to remove.
        const QString folder = dir->filePath(QStringLiteral("keep"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.cfg");
        const QByteArray old = "{\n    \"period\": 5\n}";
        writeFile(path, old);
        ConfigValues values = mbusValues();
        // Thirty requests of ten characters make the document at least 300 bytes long, well over
        // the 100 given to FileSizeLimit below, so the write must break off partway.
        values.requests = QStringList(QVector<QString>(30, QStringLiteral("105BFE5916")).toList());
        const nlohmann::json document = *buildConfigDocument(values, false);
        // Declared outside the branches because the guard objects live just as long as their
        // block: the restriction ends before the checks below read the folder.
        Result<void> saved;
        if (readOnlyFolder) {
            const ReadOnlyFolder readOnly(folder);
            saved = saveConfigFile(path, document);
        } else {
            const FileSizeLimit fullDisk(100);
            saved = saveConfigFile(path, document);
        }
        QVERIFY(!saved);
        QCOMPARE(saved.failure().text.source(), "Wrong format of configuration file:" + path);
        QVERIFY(saved.failure().detail.source().startsWith("The file cannot be written: "));
        QCOMPARE(readFile(path), old);
        // Hidden files are listed as well, so a temporary file left behind by the failed save
        // would show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.cfg"});
    }

    // A FIFO (standing in for a device) is refused and stays what it is.
    void onlyRegularFilesAreReplaced_data()
    {
        QTest::addColumn<bool>("throughSymlink");
        QTest::newRow("FIFO") << false;
        QTest::newRow("symlink to a FIFO") << true;
    }
    void onlyRegularFilesAreReplaced()
    {
        QFETCH(bool, throughSymlink);
        const QString fifo = dir->filePath(QStringLiteral("pipe"));
        // Opening a FIFO for writing normally blocks until a reader appears, so a save that did
        // not check the file type first could hang here.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString target = throughSymlink ? dir->filePath(QStringLiteral("link.cfg")) : fifo;
        if (throughSymlink)
            QVERIFY(QFile::link(fifo, target));
        const Result<void> saved = saveConfigFile(target, *buildConfigDocument(mbusValues(), false));
        QVERIFY(!saved);
        // The message names the path the caller gave, so for a symlink it is the link and not the
        // FIFO behind it.
        QCOMPARE(saved.failure().detail.source(),
                 QStringLiteral("The file cannot be written: %1 is not a regular file").arg(target));
        struct stat status {};
        // lstat does not follow links, so this looks at the entry itself and would notice a
        // regular file put in the FIFO's place.
        QCOMPARE(lstat(QFile::encodeName(fifo).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        QCOMPARE(QFileInfo(target).isSymLink(), throughSymlink);
        // QDir::System is needed for the listing to include a FIFO. One entry, or two with the
        // link, means that no temporary file was left.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), throughSymlink ? 2 : 1);
    }

    // A symlink to a regular file leads the save to that file.
    void symlinkToARegularFileLeadsTheSave()
    {
        // Saving must replace the content behind the link, not the link itself: afterwards the
        // link is still a link, and real.cfg has changed from "{}" to the document.
        const QString real = dir->filePath(QStringLiteral("real.cfg"));
        writeFile(real, "{}");
        const QString link = dir->filePath(QStringLiteral("link.cfg"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(saveConfigFile(link, *buildConfigDocument(mbusValues(), false)));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(readFile(real).contains("\"connection\""));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
