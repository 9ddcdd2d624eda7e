#include "ConverterSim.h"
#include "StandInCompiler.h"
#include "base/Clock.h"
#include "base/ProtocolTiming.h"
#include "config/ApplicationKey.h"
#include "config/PrepareConfig.h"
#include "files/ConfigBackup.h"
#include "files/ConfigFileLoad.h"
#include "files/FrameScript.h"
#include "link/ConverterMode.h"
#include "link/FrameCatalogue.h"
#include "TestLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

const QByteArray GOOD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\nend\n";
const QByteArray BAD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\n  x = = 1\nend\n";

struct Run {
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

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

    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setWorkingDirectory(m_dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_TIMING_SCALE"), QStringLiteral("0.25"));
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_CLOCK"), CLOCK);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("settings")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MOVRANT_CLI), arguments);
    }

    Run run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        start(process, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            process.kill();
        Run result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.errLines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return result;
    }

    // The device commands: the port, quiet, and the stand-in compiler.
    Run runOnSim(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return run(QStringList{QStringLiteral("--port"), m_sim->slavePath(), QStringLiteral("--quiet"),
                               QStringLiteral("--compiler-dir"), m_compiler->directory.path()}
                       + arguments,
                   input);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        writeFile(QStringLiteral("plain.cfg"), PLAIN_CFG);
        writeFile(QStringLiteral("broken.cfg"), "{ \"period\": ");
        writeFile(QStringLiteral("good.lua"), GOOD_LUA);
        writeFile(QStringLiteral("bad.lua"), BAD_LUA);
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
        QTest::newRow("journal URL with a password") << QStringList{"--journal", "postgresql://u:pw@db/j", "journal"};
        QTest::newRow("journal URL of another kind") << QStringList{"--journal", "mysql://u@db/j", "journal"};
        QTest::newRow("journal, not a date") << QStringList{"journal", "--since", "yesterday"};
        QTest::newRow("journal, json and csv") << QStringList{"journal", "--json", "--csv"};
        QTest::newRow("export without -o") << QStringList{"--port", "/dev/null", "lorawan-export"};
        QTest::newRow("export, unknown format") << QStringList{"--port", "/dev/null", "lorawan-export", "-o", "x", "--format", "ttn"};
        QTest::newRow("write on two ports") << QStringList{"--port", "/a", "--port", "/b", "write", "plain.cfg"};
    }

    void badUsageGivesExitTwoAndOneLine()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errLines.size(), 1);
        QVERIFY2(result.errLines.first().startsWith("movrant-cli: "), qPrintable(result.errLines.first()));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.yml"))));
        QVERIFY2(!result.errLines.first().contains(QLatin1String("pw@")), qPrintable(result.errLines.first()));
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
        LoadedSnapshot nothingLoaded;
        nothingLoaded.modeWord = QStringLiteral("RS485");
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("plain.cfg")), loadedConfigValues(nothingLoaded));
        QVERIFY(!load.failure);
        const Preparation preparation = prepareDataForSaving(load.values, false, wallclock::now());
        QVERIFY(preparation.config);
        const std::optional<QByteArray> expected =
            frameScriptText(*preparation.config, load.values, mode.useOnlyLua, false, {});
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

    void writeReportsAReadBackDifference()
    {
        // The timing block never arrives: acknowledged by nobody, and the old period reads back.
        m_sim->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), 10 * timing::ACK_ATTEMPTS);
        const Run write = runOnSim({"write", "plain.cfg"});
        QCOMPARE(write.exitCode, 1);
        QVERIFY2(write.out.contains("differs: period: written 15, read back 10"), qPrintable(write.out));
        QCOMPARE(write.errLines.size(), 1);
    }

    // A verified write and one whose read-back differs, each one record with
    // its converter, backup and configuration hash.
    void writesAreJournalled()
    {
        const QStringList journal{"--journal", "sqlite:writes.sqlite"};
        const Run info = runOnSim({"info", "--json"});
        const QString devEui = QJsonDocument::fromJson(info.out.toUtf8()).object().value("DEVEUI").toString();
        QVERIFY2(!devEui.isEmpty(), qPrintable(info.out));

        QCOMPARE(runOnSim(journal + QStringList{"write", "plain.cfg"}).exitCode, 0);
        writeFile(QStringLiteral("period20.cfg"), QByteArray(PLAIN_CFG).replace("\"period\": 15", "\"period\": 20"));
        m_sim->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), 10 * timing::ACK_ATTEMPTS);
        QCOMPARE(runOnSim(journal + QStringList{"write", "period20.cfg"}).exitCode, 1);

        const Run listed = run(journal + QStringList{"journal", "--json", "--device", devEui.toLower()});
        QCOMPARE(listed.exitCode, 0);
        const QJsonArray records = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QCOMPARE(records.size(), 2);
        const QJsonObject failed = records.at(0).toObject();
        const QJsonObject verified = records.at(1).toObject();
        for (const QJsonObject &record : {failed, verified}) {
            QCOMPARE(record.value("operation").toString(), QStringLiteral("write"));
            QCOMPARE(record.value("DEVEUI").toString(), devEui);
            QCOMPARE(record.value("front_end").toString(), QStringLiteral("command line"));
            QCOMPARE(record.value("port").toString(), m_sim->slavePath());
            QCOMPARE(record.value("mode").toString(), QStringLiteral("MBUS"));
            QVERIFY(QFileInfo::exists(record.value("backup_file").toString()));
            QCOMPARE(record.value("config_sha256").toString().size(), 64);
        }
        QCOMPARE(verified.value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(verified.value("differing_fields").toArray().size(), 0);
        QCOMPARE(failed.value("result").toString(), QStringLiteral("failed"));
        QCOMPARE(failed.value("reason").toString(), QStringLiteral("the read-back differs in 1 field(s)"));
        QCOMPARE(failed.value("differing_fields").toArray(),
                 QJsonArray{QStringLiteral("period: written 20, read back 15")});

        QCOMPARE(run(journal + QStringList{"journal", "--csv"}).out.count('\n'), 3);
        QCOMPARE(run(journal + QStringList{"journal", "--json", "--device", "0000000000000000"}).out.trimmed(),
                 QStringLiteral("[\n]"));
    }

    // One row per converter into a file only its owner may read; the keys
    // reach neither standard output, the run log nor the journal.
    void lorawanExportKeepsTheKeysInItsFile()
    {
        sim::ConverterSim second;
        QString error;
        QVERIFY2(second.start(&error), qPrintable(error));
        // DEVADDR, DEVEUI, NWSKEY, APPSKEY: keys that no trace holds by chance.
        const QString identity = QStringLiteral("26011B2C" "70B3D57ED00012%1" "C1A55E55104D3E7A1B2C3D4E5F6071%1"
                                                "A5E5510C1D3E7A1B2C3D4E5F60718293");
        QVERIFY(m_sim->loadState({{"identity", identity.arg("01")}}, &error));
        QVERIFY(second.loadState({{"identity", identity.arg("02")}}, &error));
        const QStringList ports{"--port", second.slavePath(), "--log-dir", "export-log"};
        const Run csv = runOnSim(ports + QStringList{"lorawan-export", "-o", "abp.csv"});
        QVERIFY2(csv.exitCode == 0, qPrintable(csv.errLines.join('\n')));
        QFile file(path(QStringLiteral("abp.csv")));
        QCOMPARE(file.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), QStringLiteral("DEVEUI,DEVADDR,NWSKEY,APPSKEY"));
        const QStringList cells = lines.at(1).split(',');
        QCOMPARE(cells.size(), 4);

        const Run query = runOnSim(ports + QStringList{"lorawan-export", "-o", "abp.txt", "--format", "lora-query"});
        QCOMPARE(query.exitCode, 0);
        QFile commands(path(QStringLiteral("abp.txt")));
        QVERIFY(commands.open(QIODevice::ReadOnly));
        const QByteArray commandText = commands.readAll();
        QCOMPARE(commandText.count("lora-query -a "), 2);
        QVERIFY(commandText.contains(cells.at(2).toLatin1()));

        QByteArray elsewhere = (csv.out + query.out + csv.errLines.join('\n') + query.errLines.join('\n')).toLatin1();
        for (const QString &name : QDir(path(QStringLiteral("export-log"))).entryList(QDir::Files)) {
            QFile log(path(QStringLiteral("export-log/")) + name);
            QVERIFY(log.open(QIODevice::ReadOnly));
            elsewhere += log.readAll();
        }
        QFile journal(path(QStringLiteral("journal.sqlite")));
        if (journal.open(QIODevice::ReadOnly))
            elsewhere += journal.readAll();
        QVERIFY(elsewhere.contains("Exported 2 converter(s)"));
        for (const QString &key : {cells.at(2), cells.at(3), DEFAULT_APPLICATION_KEY})
            QVERIFY2(!elsewhere.contains(key.toLatin1()), qPrintable(key));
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
