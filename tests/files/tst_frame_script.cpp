/*
 * Checks the text of the script in two ways: as lines, against literal comments and frames, and as
 * a YAML document, against frames rendered from the same settings. Most tests take mbusValues(),
 * change a few fields and call script(), which prepares the values at a fixed moment and returns
 * the text, or an empty string if there is none. The writer is looked up in a module folder shared
 * by the whole program, so initTestCase() sets it before the first script, and the test that
 * points it elsewhere puts it back.
 */
#include "FileFaults.h"
#include "base/Modules.h"
#include "config/PrepareConfig.h"
#include "files/FrameScript.h"
#include "link/FrameCatalogue.h"
#include "link/FrameCodec.h"

#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QtTest>

// The YAML frame script: its keys, frames and comment blocks, and that it
// parses back to the same frames.
namespace {

// Fixed, so that the time frame and its comment can be compared as literals, and so that preparing
// the same values twice gives the same time.
const QDateTime MOMENT(QDate(2019, 12, 24), QTime(8, 5, 9));

// 9600 baud, parity 1, 2 stop bits, 3000 ms, 3 retries, 8 data bits: 80 25 00 00 01 02 B8 0B 03 08.
ConfigValues mbusValues()
{
    ConfigValues values;
    values.connectedTo = QStringLiteral("MBUS");
    values.connection = {"9600", 1, "2", 3000, 3, "8"};
    values.requests = QStringList{"105BFE5916"};
    values.timing = {10, 0};
    values.lora = {0, 1, 5, "12 dBm"};
    values.nbiot = {"10.0.0.1", "5683", 1};
    return values;
}

// A refusal ends the whole program through qFatal(), since a helper that returns a value can't use
// QVERIFY.
PreparedConfig prepared(const ConfigValues &values, bool isNBIoT)
{
    const Result<PreparedConfig> preparation = prepareDataForSaving(values, isNBIoT, MOMENT);
    if (!preparation)
        qFatal("refused: %s", qPrintable(preparation.failure().detail.source()));
    return preparation.value();
}

// A Lua builder's dry-run list for one scratchpad, shortened to one write frame.
QStringList luaItems()
{
    // Comments and frames alternate, so the frames are at indexes 1 and 3. The explicit length 2
    // keeps the payload that begins with a zero byte; read as a C string it would be empty.
    return {"CMT|Write 0. part of 0. fragment to scratchpad", renderFrame(CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD, QByteArray("\x00\x20", 2)),
            "CMT|Move 0. fragment from scratchpad to FLASH", renderFrame(CFGMGR_FRAME_CMD_FLASH_LUA, QByteArray(5, '\0'))};
}

QString script(const ConfigValues &values, bool useOnlyLua = false, bool isNBIoT = false, BusVariant bus = BusVariant::Mbus)
{
    const Result<std::optional<QByteArray>> text =
        frameScriptText(prepared(values, isNBIoT), values, bus, useOnlyLua, isNBIoT, luaItems());
    // The outer result says whether writing worked, the optional inside whether there is a text.
    // Either one missing gives an empty string, on which the callers' line comparisons fail.
    return text && *text ? QString::fromUtf8(**text) : QString();
}

// The lines from the one equal to `first` on, `count` of them.
QStringList linesFrom(const QString &text, const QString &first, int count)
{
    // The match is on the whole line, and the first one counts. If there is none, the index is -1
    // and the result does not begin with `first`, so a comparison that includes that line fails.
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.mid(lines.indexOf(first), count);
}

QString text(const YAML::Node &node) { return QString::fromStdString(node.as<std::string>()); }

} // namespace

class TestFrameScript : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR)); }

    void mbusConverterWithOneRequest()
    {
        const QString yaml = script(mbusValues());
        const QStringList lines = yaml.split(QLatin1Char('\n'));
        const QString time = renderFrame(CFGMGR_FRAME_CMD_SET_TIME_DATE, timeAndDatePayload(MOMENT));
        // Bytes count from 0: CONFIG takes 0 to 5, the ID 6, and the payload starts at 7, so the
        // twelve bytes of time are 7:18. Numbers go low byte first: 2019 is 07E3 hex and is
        // written E307. The example's checksum 17 is the low byte of ID plus payload: 14 + E2 + 07
        // + 01 + 01 + 01 + 17 = 117 hex.
        QCOMPARE(lines.mid(0, 15),
                 (QStringList{"", "# #################", "# Frame description", "# (frame length must be 51 bytes)", "",
                              "# Example for current time frame (ID=20):",
                              "# 434F4E464947  14         E20701000100010017000000  17  "
                              "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                              "# CONFIG        20 & 0xFF  01.01.2018 01:23.00       CS  0xFF...", "# #################", "",
                              "# #############################", "# Current time and date setting",
                              "# 24.12.2019 08:05.09 (E3070C001800080005000900, Byte 7:18)",
                              "# #############################", "time_and_date: " + time}));
        QCOMPARE(linesFrom(yaml, "# General settings", 7),
                 (QStringList{"# General settings", "# Baudrate: 9600 (80250000, Byte 7:10)", "# Parity: 1 (01, Byte 11)",
                              "# Stop bits: 2 (02, Byte 12)", "# Timeout: 3000 (B80B, Byte 13:14)", "# Retry: 3 (03, Byte 15)",
                              "# Data bits: 8 (08, Byte 16)"}));
        QCOMPARE(linesFrom(yaml, "# Timing setting", 2), (QStringList{"# Timing setting", "# 10 min (0A00, Byte 7:8)"}));
        QCOMPARE(linesFrom(yaml, "# LoRa parameters setting", 5),
                 (QStringList{"# LoRa parameters setting", "# Confirmed: 0 (00, Byte 7)", "# ADR: 1 (01, Byte 8)",
                              "# Data rate: SF7/125KHz (05, Byte 9)", "# Tx power: 12 (0C, Byte 10)"}));
        // The rule under a title has as many # signs as the title has characters, so it is worked
        // out from the text.
        const QString luaStatus = QStringLiteral("Lua is not used (00, Byte 7)");
        const QString luaStatusRule = "# " + QString(luaStatus.size(), QLatin1Char('#'));
        QCOMPARE(linesFrom(yaml, "# " + luaStatus, 2), (QStringList{"# " + luaStatus, luaStatusRule}));
        const QStringList requests = linesFrom(yaml, "# List of MBUS requests", 6);
        QCOMPARE(requests.mid(0, 3), (QStringList{"# List of MBUS requests", "# #####################", "requests:"}));
        QCOMPARE(requests.at(3).trimmed(), "# MBUS 0. request 105BFE5916 (Byte 9:13)");
        // The payload is 00 05 and then the five request bytes, which therefore stand at 9:13. The
        // checksum again: 05 + 00 + 05 + 10 + 5B + FE + 59 + 16 = 1E2 hex, low byte E2, followed
        // by FF as filling.
        QVERIFY(requests.at(4).trimmed().startsWith("- 434F4E464947050005105BFE5916E2FF"));
        QCOMPARE(requests.at(5).trimmed(), "# End frame");
        const QStringList responses = linesFrom(yaml, "responses:", 3);
        QCOMPARE(responses.at(1).trimmed(), "# End frame");
        // No responses were set, so the list holds just its end frame. The length 4 is needed
        // because the payload contains zero bytes.
        QCOMPARE(responses.at(2).trimmed(), "- " + renderFrame(busEntries(BusVariant::Mbus).responses, QByteArray("\x00\xFF\x00\x00", 4)));
        // This frame has no payload, so its checksum equals the ID FE. Its 8 bytes and 43 bytes of
        // FF, which are 86 digits, make up the 51 bytes.
        QCOMPARE(linesFrom(yaml, "# Reset converter to apply settings", 3),
                 (QStringList{"# Reset converter to apply settings", "# #################################",
                              "reset: 434F4E464947FEFE" + QString(86, 'F')}));
    }

    // Comment items the writer quotes become comment lines all the same.
    void responseCommentsAndLongRequests()
    {
        ConfigValues values = mbusValues();
        // 82 digits are 41 bytes, from byte 9 to 49. With the checksum at byte 50 the frame is
        // full and has no FF filling, so this is the longest request that fits.
        const QString longRequest = QString(82, QLatin1Char('A'));
        values.requests << longRequest;
        values.responses = {{QStringLiteral("1"), "19", "4"}};
        const QString yaml = script(values);
        const QStringList lines = yaml.split(QLatin1Char('\n'));
        QVERIFY(!lines.filter("# MBUS 1. request " + longRequest + " (Byte 9:49)").isEmpty());
        const QStringList response = lines.filter("0. response:");
        QCOMPARE(response.size(), 1);
        QVERIFY2(response.first().trimmed().startsWith("# MBUS 0. response: 1. request (Byte 8), offset 19 (Byte 9), length 4 (Byte 10)"),
                 qPrintable(response.first()));
        QVERIFY(lines.filter("CMT|").isEmpty());
        // Every frame stands whole on one line.
        for (const QString &line : lines.filter("434F4E464947"))
            QVERIFY(line.trimmed().endsWith(QString(line.trimmed().right(102))) && line.trimmed().right(102).size() == 102);
    }

    void luaCodeBlock()
    {
        ConfigValues values = mbusValues();
        values.useLuaIndex = 1;
        // 17 characters, two line breaks, 77 dashes and four more for the last line and its break
        // make 100. The rule of 110 signs below matches the code plus ten characters for the title
        // line and its break.
        values.luaCode = QStringLiteral("function onWake()\n\n") + QString(77, QLatin1Char('-')) + QStringLiteral("\nend");
        QCOMPARE(values.luaCode.size(), 100);
        const QString yaml = script(values);
        const QString rule = "# " + QString(110, QLatin1Char('#'));
        // The empty line of the code stays empty, without a comment sign, and the rule closes the
        // block after the four lines of code.
        QCOMPARE(linesFrom(yaml, rule, 7),
                 (QStringList{rule, "# Lua code:", "# function onWake()", "", "# " + QString(77, QLatin1Char('-')), "# end", rule}));
        QVERIFY(!yaml.contains("requests:"));
        QVERIFY(yaml.contains("# Lua is used (01, Byte 7)"));
        QVERIFY(yaml.contains("  # Write 0. part of 0. fragment to scratchpad\n"));
    }

    void nbiotBlock()
    {
        const QString yaml = script(mbusValues(), false, true);
        QCOMPARE(linesFrom(yaml, "# NB IoT parameters setting", 4),
                 (QStringList{"# NB IoT parameters setting", "# Host IP address: 10.0.0.1 (0A000001, Byte 7:10)",
                              "# Port: 5683 (3316, Byte 11:12)", "# Protocol: TCP (01, Byte 13)"}));
        QVERIFY(!yaml.contains("LoRa"));
    }

    // yaml-cpp reads the keys back in order, with the frames alone in the lists.
    void parsesBackToTheFrames_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("onlyLua");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<int>("useLua");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("M-Bus") << "MBUS" << false << false << 0
                               << QStringList{"time_and_date", "settings", "timing", "lora", "lua_status", "requests", "responses", "reset"};
        QTest::newRow("RS485, NB-IoT") << "RS485" << false << true << 0
                                       << QStringList{"time_and_date", "settings", "timing", "nbiot", "lua_status", "requests", "responses", "reset"};
        QTest::newRow("M-Bus with Lua") << "MBUS" << false << false << 1
                                        << QStringList{"time_and_date", "settings", "timing", "lora", "lua_status", "lua", "reset"};
        QTest::newRow("S0") << "S0" << true << false << 1
                            << QStringList{"time_and_date", "timing", "lora", "lua_status", "lua", "reset"};
        // Lua is forced on for a Lua-only converter, whatever the file said.
        QTest::newRow("S0, Lua off in the file") << "S0" << true << false << 0
                                                 << QStringList{"time_and_date", "timing", "lora", "lua_status", "lua", "reset"};
    }
    void parsesBackToTheFrames()
    {
        QFETCH(QString, mode);
        QFETCH(bool, onlyLua);
        QFETCH(bool, nbiot);
        QFETCH(int, useLua);
        QFETCH(QStringList, keys);
        const BusVariant bus = mode == "RS485" ? BusVariant::Rs485 : BusVariant::Mbus;
        ConfigValues values = mbusValues();
        values.connectedTo = mode;
        values.useLuaIndex = useLua;
        values.luaCode = QStringLiteral("function onWake() end");
        // The blank row must be dropped without leaving a gap in the numbering: the second real
        // request is number 1, as the last check of this test expects.
        values.requests << QStringLiteral("  ") << QStringLiteral("107B017C16");
        values.responses = {{QStringLiteral("2"), "3", "1"}};
        // Prepared apart from the text under test; script() prepares the same values at the same
        // MOMENT, so both hold equal payloads.
        const PreparedConfig config = prepared(values, nbiot);
        const QString yaml = script(values, onlyLua, nbiot, bus);

        const YAML::Node document = YAML::Load(yaml.toStdString());
        QStringList parsedKeys;
        // yaml-cpp iterates a map in the order of the document, so this checks the order of the
        // keys as well as their names.
        for (const auto &member : document)
            parsedKeys << text(member.first);
        QCOMPARE(parsedKeys, keys);
        QCOMPARE(text(document["time_and_date"]), renderFrame(CFGMGR_FRAME_CMD_SET_TIME_DATE, config.time.frame));
        QCOMPARE(text(document["timing"]), renderFrame(CFGMGR_FRAME_TIMING, config.timing));
        QCOMPARE(text(document["lua_status"]), renderFrame(CFGMGR_FRAME_CMD_LUA_STATUS, config.luaStatus));
        if (!onlyLua)
            QCOMPARE(text(document["settings"]), renderFrame(busEntries(bus).settings, config.settings));
        if (nbiot)
            QCOMPARE(text(document["nbiot"]), renderFrame(CFGMGR_FRAME_NBIOT, config.nbiot));
        else
            QCOMPARE(text(document["lora"]), renderFrame(CFGMGR_FRAME_LORA, config.lora));
        const auto list = [&document](const char *key) {
            QStringList items;
            for (const auto &item : document[key])
                items << text(item);
            return items;
        };
        // A script with Lua has no request or response lists, so the rest does not apply. Just the
        // two frames come back, since the comments are not list entries.
        if (keys.contains("lua")) {
            QCOMPARE(list("lua"), (QStringList{luaItems().at(1), luaItems().at(3)}));
            return;
        }
        QStringList requests;
        for (const QByteArray &entry : config.requests)
            requests << renderFrame(busEntries(bus).requests, entry);
        QCOMPARE(list("requests"), requests);
        // Two requests and the end frame; below, one response and its end frame.
        QCOMPARE(list("requests").size(), 3);
        QCOMPARE(list("responses").size(), 2);
        // The comment of the request after the blank row names that request.
        QVERIFY(yaml.contains("# " + mode + " 1. request 107B017C16 (Byte 9:13)"));
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.yml"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("reset: x\n");
        old.close();
        Result<void> saved;
        {
            // Lives just while the save runs; `saved` is declared outside the block to be checked
            // afterwards. A save that emptied the old file before failing would be caught by the
            // last comparison.
            const ReadOnlyFolder readOnly(dir.path());
            saved = saveFrameScript(path, script(mbusValues()).toUtf8());
        }
        QVERIFY(!saved);
        QCOMPARE(saved.failure().text.source(), "Failed to save YAML file!");
        QVERIFY(!saved.failure().detail.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("reset: x\n"));
    }

    // The YAML writer is a module loaded with the first script: one that
    // cannot be loaded gives no script and says why, and is tried again.
    void aMissingWriterIsNamedAndTriedAgain()
    {
        const ConfigValues values = mbusValues();
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder"));
        useModulesFrom(missing);
        const Result<std::optional<QByteArray>> refused =
            frameScriptText(prepared(values, false), values, BusVariant::Mbus, false, false, {});
        QVERIFY(!refused);
        QCOMPARE(refused.failure().text.source(), "Failed to save YAML file!");
        QVERIFY2(refused.failure().detail.source().startsWith(missing + "/movrant-yaml.so"),
                 qPrintable(refused.failure().detail.source()));

        // The same call succeeds once the folder is right, so the failure before was not
        // remembered. This also puts back the folder the other tests need.
        useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
        const Result<std::optional<QByteArray>> written =
            frameScriptText(prepared(values, false), values, BusVariant::Mbus, false, false, {});
        QVERIFY(written && *written);
    }
};

QTEST_GUILESS_MAIN(TestFrameScript)
#include "tst_frame_script.moc"
