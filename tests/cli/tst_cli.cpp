#include "CliProcess.h"
#include "ConverterSim.h"
#include "cli/ConfigCompare.h"
#include "StandInCompiler.h"
#include "base/Clock.h"
#include "base/ProtocolTiming.h"
#include "config/PrepareConfig.h"
#include "files/ConfigBackup.h"
#include "files/ConfigFileLoad.h"
#include "files/FrameScript.h"
#include "link/ConverterMode.h"
#include "link/FrameCatalogue.h"
#include "TestLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

const QString CLOCK = QStringLiteral("2026-03-04T05:06:07.000");

const QByteArray PLAIN_CFG = R"({
    "connection": {"baudrate": 2400, "data_bits": 8, "parity": 2, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 15,
    "requests": ["105BFE5A16"],
    "responses": [[0, 1, 2]]
})";

// Requests as a person types them: spaces, lower case, a blank row.
const QByteArray SPACED_CFG = R"({
    "connection": {"baudrate": 9600, "data_bits": 8, "parity": 0, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 15,
    "requests": ["10 5b fe 5a 16", "", "01 03 00 00 00 02 C4 0B"],
    "responses": [[2, 0, 4]]
})";

// A script with letters outside ASCII, for a converter that runs only Lua.
const QByteArray S0_LUA = "local s = \"\xC4\x8D\xC4\x87\xC5\xBE\"\nfunction onWake()\n  api.loraSend(1, s)\nend\n";

const QByteArray GOOD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\nend\n";
const QByteArray BAD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\n  x = = 1\nend\n";

// A configuration file loaded and prepared as a save to a converter would.
struct FileForSave {
    ConfigValues values;
    std::optional<PreparedConfig> prepared;  // none: not loaded, or refused
};

using Run = CliProcess::Run;

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<sim::ConverterSim> m_sim;
    std::unique_ptr<StandInCompiler> m_compiler;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    CliProcess m_cli;

    void start(QProcess &process, const QStringList &arguments) const { m_cli.start(process, arguments); }
    Run run(const QStringList &arguments, const QByteArray &input = {}) const { return m_cli.run(arguments, input); }

    // The device commands: the port, quiet, and the stand-in compiler.
    Run runOnSim(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return run(QStringList{QStringLiteral("--port"), m_sim->slavePath(), QStringLiteral("--quiet"),
                               QStringLiteral("--compiler-dir"), m_compiler->directory.path()}
                       + arguments,
                   input);
    }

    FileForSave preparedFile(const QString &name, const QString &mode, const QDateTime &moment) const
    {
        LoadedSnapshot nothingLoaded;
        nothingLoaded.modeWord = mode;
        const ConfigLoad load = loadConfigFile(path(name), loadedConfigValues(nothingLoaded));
        if (load.failure)
            return {load.values, std::nullopt};
        return {load.values, prepareDataForSaving(load.values, false, moment).config};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli.workingDirectory = m_dir.path();
        m_cli.clock = CLOCK;
        m_compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        writeFile(QStringLiteral("plain.cfg"), PLAIN_CFG);
        writeFile(QStringLiteral("broken.cfg"), "{ \"period\": ");
        writeFile(QStringLiteral("good.lua"), GOOD_LUA);
        writeFile(QStringLiteral("bad.lua"), BAD_LUA);
        writeFile(QStringLiteral("spaced.cfg"), SPACED_CFG);
        writeFile(QStringLiteral("s0.lua"), S0_LUA);
    }

    void init()
    {
        m_sim = std::make_unique<sim::ConverterSim>();
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanup() { m_sim.reset(); }

    void badUsageGivesExitTwoAndOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString yml = QStringLiteral("out.yml");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("unknown option") << QStringList{"--frob", "ports"};
        QTest::newRow("info without port") << QStringList{"info"};
        QTest::newRow("read without -o") << QStringList{"--port", "/dev/null", "read"};
        QTest::newRow("export without mode") << QStringList{"export-yaml", "plain.cfg", "-o", yml};
        QTest::newRow("export, wrong mode") << QStringList{"export-yaml", "plain.cfg", "-o", yml, "--mode", "CAN"};
        QTest::newRow("export, missing file") << QStringList{"export-yaml", "none.cfg", "-o", yml, "--mode", "MBUS"};
        QTest::newRow("export, broken file") << QStringList{"export-yaml", "broken.cfg", "-o", yml, "--mode", "MBUS"};
        // Refused before the port is even opened.
        QTest::newRow("write, broken file") << QStringList{"--port", "/nonexistent", "write", "broken.cfg"};
        QTest::newRow("lua check, missing file") << QStringList{"lua", "check", "none.lua"};
    }

    void badUsageGivesExitTwoAndOneLine()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errLines.size(), 1);
        QVERIFY2(result.errLines.first().startsWith("movrant-cli: "), qPrintable(result.errLines.first()));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.yml"))));
    }

    void luaCheckPointsAtTheLine()
    {
        const Run bad = run({"lua", "check", "bad.lua"});
        QCOMPARE(bad.exitCode, 2);
        QCOMPARE(bad.errLines.size(), 1);
        QVERIFY2(bad.errLines.first().startsWith("bad.lua:5: "), qPrintable(bad.errLines.first()));
        const Run good = run({"lua", "check", "good.lua"});
        QCOMPARE(good.exitCode, 0);
        QCOMPARE(good.out, QStringLiteral("good.lua: OK\n"));
    }

    void processesOfOneSecondKeepTheirOwnRunLogs()
    {
        // The clock stands still, so both start in the same second.
        QProcess first, second;
        start(first, {"--log-dir", "shared", "lua", "check", "good.lua"});
        start(second, {"--log-dir", "shared", "lua", "check", "good.lua"});
        QVERIFY(first.waitForFinished(30000) && second.waitForFinished(30000));
        QCOMPARE(QDir(path(QStringLiteral("shared"))).entryList(QDir::Files).size(), 2);
    }

    void exportYamlIsTheCoreFrameScript()
    {
        const Run result = run({"export-yaml", "plain.cfg", "-o", "plain.yml", "--mode", "RS485"});
        QCOMPARE(result.exitCode, 0);
        QFile written(path(QStringLiteral("plain.yml")));
        QVERIFY(written.open(QIODevice::ReadOnly));

        const TestLog log;
        wallclock::fixForTests(QDateTime::fromString(CLOCK, Qt::ISODateWithMs));
        const ConverterMode mode = *converterModeOf(QStringLiteral("RS485"));
        applyConverterMode(mode);
        const FileForSave file = preparedFile(QStringLiteral("plain.cfg"), mode.word, wallclock::now());
        QVERIFY(file.prepared);
        const std::optional<QByteArray> expected =
            frameScriptText(*file.prepared, file.values, mode.useOnlyLua, false, {});
        wallclock::setForTests({});
        QVERIFY(expected);
        QCOMPARE(written.readAll(), *expected);
    }

    void deviceCommandsAgainstTheSimulator()
    {
        const TestLog log;  // for the checks that load files here
        const Run ports = run({"ports", "--json"});
        QCOMPARE(ports.exitCode, 0);
        QVERIFY(ports.out.startsWith('['));

        const Run info = runOnSim({"info"});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains("mode: MBUS\n") && info.out.contains("compatibility: 0x"), qPrintable(info.out));

        const Run write = runOnSim({"write", "plain.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));
        QCOMPARE(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files).size(), 1);

        const Run read = runOnSim({"read", "-o", "read.cfg"});
        QCOMPARE(read.exitCode, 0);
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("read.cfg")), ConfigValues{});
        QVERIFY(!load.failure);
        QCOMPARE(load.values.timing.minutes, 15);
        QCOMPARE(load.values.requests, QStringList{"105BFE5A16"});

        const Run upload = runOnSim({"lua", "upload", "good.lua"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errLines.join('\n')));
        QVERIFY(runOnSim({"read", "-o", "lua.cfg"}).exitCode == 0);
        QVERIFY(loadConfigFile(path(QStringLiteral("lua.cfg")), ConfigValues{}).values.luaCode == QString::fromUtf8(GOOD_LUA));

        const Run console = runOnSim({"console"}, "print(40 + 2)\n");
        QCOMPARE(console.exitCode, 0);
        QVERIFY2(console.out.contains("42"), qPrintable(console.out));
        QVERIFY(!m_sim->inConsole());
    }

    void flashRefusesAMismatchUnlessForced()
    {
        QByteArray firmware(4096, '\x5A');
        writeFile(QStringLiteral("other.bin"), firmware + QByteArray::fromHex("00010000"));
        const Run refused = runOnSim({"flash", "other.bin"});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.errLines.size(), 1);
        QVERIFY(m_sim->bootloaderCommands().isEmpty());

        const Run forced = runOnSim({"flash", "other.bin", "--force"});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.errLines.join('\n')));
        QCOMPARE(m_sim->firmware().left(firmware.size()), firmware);
    }

    // The timing block never arrives: the converter is taken for gone, the
    // write ends there and nothing restarts it.
    void writeEndsAtABlockNobodyAcknowledges()
    {
        m_sim->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), timing::ACK_ATTEMPTS);
        const Run write = runOnSim({"write", "plain.cfg"});
        QCOMPARE(write.exitCode, 1);
        QCOMPARE(write.errLines, QStringList{"movrant-cli: The converter did not acknowledge \"Timing\" and answers no "
                                             "more; it was not restarted."});
        for (const QByteArray &frame : m_sim->receivedFrames())
            QVERIFY(static_cast<quint8>(frame.at(6)) != CFGMGR_FRAME_CMD_RESET.id);
    }

    // What the converter holds is compared, not how the file spells it.
    void readBackComparesTheBytes_data()
    {
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QStringList>("differences");
        QTest::newRow("as written") << R"({"requests": ["105BFE5A16", "010300000002C40B"], "responses": [[1, 0, 4]]})"
                                    << QStringList{};
        QTest::newRow("a request differs")
            << R"({"requests": ["105BFE5A16", "010300000002C40C"], "responses": [[1, 0, 4]]})"
            << QStringList{R"(requests: written ["105BFE5A16","010300000002C40B"], read back ["105BFE5A16","010300000002C40C"])"};
        QTest::newRow("response of another request")
            << R"({"requests": ["105BFE5A16", "010300000002C40B"], "responses": [[0, 0, 4]]})"
            << QStringList{"responses: written [[1,0,4]], read back [[0,0,4]]"};
    }
    void readBackComparesTheBytes()
    {
        QFETCH(QString, readBack);
        QFETCH(QStringList, differences);
        const TestLog log;
        const FileForSave file = preparedFile(QStringLiteral("spaced.cfg"), QStringLiteral("MBUS"), QDateTime::currentDateTime());
        QVERIFY(file.prepared);
        const nlohmann::json written =
            asHeldByConverter(nlohmann::json::parse(R"({"requests": [], "responses": []})"), *file.prepared);
        QCOMPARE(differingFields(written, nlohmann::json::parse(readBack.toStdString())), differences);
    }

    // A long value that differs only past what a line shows is shown from
    // shortly before the difference, not as two equal beginnings.
    void aDifferenceInALongValueShowsWhere()
    {
        const std::string script = std::string(70, 'x') + "end";
        const nlohmann::json written{{"lua", script}};
        const nlohmann::json readBack{{"lua", script + "  "}};
        const QString shown = QString(17, 'x') + "end";
        QCOMPARE(differingFields(written, readBack),
                 QStringList{"lua: written ..." + shown + "\", read back ..." + shown + "  \""});
    }

    void writeVerifiesRequestsTypedWithSpaces()
    {
        const Run write = runOnSim({"write", "spaced.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));
    }

    // An S0 converter's configuration, Lua script included, read into a file
    // and written back: the script arrives as it was, and the converter
    // restarts once.
    void s0ConfigurationRoundTrip()
    {
        sim::SimOptions s0;
        s0.mode = QStringLiteral("S0");
        m_sim = std::make_unique<sim::ConverterSim>(s0);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const Run upload = runOnSim({"lua", "upload", "s0.lua"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errLines.join('\n')));

        const Run read = runOnSim({"read", "-o", "s0.cfg"});
        QCOMPARE(read.exitCode, 0);
        const TestLog log;
        ConfigValues s0Shown;
        s0Shown.connectedTo = QStringLiteral("S0");
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("s0.cfg")), s0Shown);
        QVERIFY2(!load.failure, qPrintable(load.failure ? load.failure->informativeText.source() : QString()));
        QCOMPARE(load.values.luaCode, QString::fromUtf8(S0_LUA));

        m_sim->clearReceivedFrames();
        const Run write = runOnSim({"write", "s0.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));
        int resets = 0;
        for (const QByteArray &frame : m_sim->receivedFrames())
            resets += static_cast<quint8>(frame.at(6)) == CFGMGR_FRAME_CMD_RESET.id ? 1 : 0;
        QCOMPARE(resets, timing::RESTART_RESET_FRAMES);
    }

    void ctrlCEndsAWriteCleanly()
    {
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        start(process, {"--port", m_sim->slavePath(), "--log-dir", "interrupted", "write", "plain.cfg"});
        QByteArray err;
        while (!err.contains("Saving") && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("Saving"), err.constData());
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(30000));
        err += process.readAllStandardError();
        QVERIFY2(process.exitCode() == 1, err.constData());
        QVERIFY2(err.trimmed().endsWith("movrant-cli: stopped by Ctrl-C during the write (the run log names the blocks not written)"),
                 err.constData());

        const QStringList logs = QDir(path(QStringLiteral("interrupted"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(path(QStringLiteral("interrupted/")) + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("Ctrl-C"));
        QVERIFY(text.contains("Disconnected from"));
        // The converter answers again at once: nothing was left half-open.
        QCOMPARE(runOnSim({"info"}).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
