#include "ConverterSim.h"
#include "Ser2netBridge.h"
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

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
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

const QByteArray GOOD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\nend\n";
const QByteArray BAD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\n  x = = 1\nend\n";

struct Run {
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

} // namespace

Q_DECLARE_METATYPE(Ser2netBridge::Mode)

class TestCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<sim::ConverterSim> m_sim;
    std::unique_ptr<StandInCompiler> m_compiler;
    // Through ser2net an answer takes one more process and a TCP hop: on a
    // busy machine more than a quarter of the converter's answer wait.
    double m_timingScale = 0.25;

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
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_TIMING_SCALE"), QString::number(m_timingScale));
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_CLOCK"), CLOCK);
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
    Run runOnPort(const QString &port, const QStringList &arguments, const QByteArray &input = {}) const
    {
        return run(QStringList{QStringLiteral("--port"), port, QStringLiteral("--quiet"),
                               QStringLiteral("--compiler-dir"), m_compiler->directory.path()}
                       + arguments,
                   input);
    }
    Run runOnSim(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runOnPort(m_sim->slavePath(), arguments, input);
    }
    void addSer2netModes() const
    {
        if (Ser2netBridge::program().isEmpty())
            QSKIP("ser2net is not installed");
        QTest::addColumn<Ser2netBridge::Mode>("mode");
        QTest::newRow("raw") << Ser2netBridge::Mode::Raw;
        QTest::newRow("rfc2217") << Ser2netBridge::Mode::Rfc2217;
    }
    // The simulator published by ser2net in the row's mode; the commands
    // then run at the converter's real waits.
    bool publishSim(Ser2netBridge &bridge, QString *error)
    {
        QFETCH(Ser2netBridge::Mode, mode);
        m_timingScale = 1;
        return bridge.start(m_sim->slavePath(), mode, error);
    }
    static QString runLogText(const QString &directory)
    {
        const QStringList logs = QDir(directory).entryList(QDir::Files);
        QFile log(QDir(directory).filePath(logs.value(0)));
        if (logs.size() != 1 || !log.open(QIODevice::ReadOnly))
            return QString();
        // Traced answers may hold NUL bytes: convert the whole array.
        const QByteArray bytes = log.readAll();
        return QString::fromUtf8(bytes.constData(), bytes.size());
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

    void cleanup()
    {
        m_sim.reset();
        m_timingScale = 0.25;
    }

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
        QTest::newRow("unknown port address") << QStringList{"--port", "telnet://127.0.0.1:2000", "info"};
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

    // The simulator published by a real ser2net: every device command as on
    // the local port.
    void deviceCommandsThroughSer2net_data() { addSer2netModes(); }
    void deviceCommandsThroughSer2net()
    {
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(publishSim(bridge, &error), qPrintable(error));
        const QString url = bridge.url();

        const Run info = runOnPort(url, {"info"});
        QVERIFY2(info.exitCode == 0 && info.out.contains("mode: MBUS\n"), qPrintable(info.errLines.join('\n')));

        const Run write = runOnPort(url, {"write", "plain.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));

        const Run upload = runOnPort(url, {"lua", "upload", "good.lua"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errLines.join('\n')));
        QCOMPARE(runOnPort(url, {"read", "-o", "net.cfg"}).exitCode, 0);
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("net.cfg")), ConfigValues{});
        QCOMPARE(load.values.timing.minutes, 15);
        QCOMPARE(load.values.luaCode, QString::fromUtf8(GOOD_LUA));

        // Erased pages read 0xFF, and the bootloader's entry sequence is 0xFF bytes.
        QByteArray firmware(4096, '\xFF');
        firmware.replace(0, 4, "\x01\xFF\x02\xFF");
        writeFile(QStringLiteral("net.bin"), firmware + QByteArray::fromHex("00010000"));
        const Run flash = runOnPort(url, {"flash", "net.bin", "--force"});
        QVERIFY2(flash.exitCode == 0, qPrintable(flash.errLines.join('\n')));
        QCOMPARE(m_sim->firmware().left(firmware.size()).toHex(), firmware.toHex());
    }

    // ser2net dies in the middle of an operation: a lost line, reported in
    // time, with the run log saying what was not written, and no restart.
    void killedSer2netIsALostLine_data()
    {
        if (Ser2netBridge::program().isEmpty())
            QSKIP("ser2net is not installed");
        QTest::addColumn<Ser2netBridge::Mode>("mode");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("status");        // the operation is under way
        QTest::addColumn<bool>("bootloader");          // its frames are the bootloader's
        QTest::addColumn<QString>("logText");
        const QList<std::pair<const char *, Ser2netBridge::Mode>> modes{{"raw", Ser2netBridge::Mode::Raw},
                                                                         {"rfc2217", Ser2netBridge::Mode::Rfc2217}};
        for (const auto &[name, mode] : modes) {
            QTest::addRow("load, %s", name) << mode << QStringList{"read", "-o", "lost.cfg"}
                                            << QByteArray("Loading device configuration") << false
                                            << "Loading failed: UART disconnected!";
            QTest::addRow("save, %s", name) << mode << QStringList{"write", "plain.cfg"} << QByteArray("Saving")
                                            << false << "; the converter was not restarted";
            QTest::addRow("lua upload, %s", name)
                << mode << QStringList{"lua", "upload", "good.lua"} << QByteArray("Writing Lua code...") << false
                << "the script was not switched on";
            QTest::addRow("flash, %s", name) << mode << QStringList{"flash", "big.bin", "--force"}
                                             << QByteArray("Sending new firmware...") << true
                                             << "Exception while sending a new firmware: ";
        }
    }
    void killedSer2netIsALostLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, status);
        QFETCH(bool, bootloader);
        QFETCH(QString, logText);
        writeFile(QStringLiteral("big.bin"), QByteArray(40 * 2048, '\x5A') + QByteArray::fromHex("00010000"));
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(publishSim(bridge, &error), qPrintable(error));
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        const QString logDir = QStringLiteral("killed-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        start(process, QStringList{"--port", bridge.url(), "--log-dir", logDir, "--compiler-dir",
                                   m_compiler->directory.path()}
                           + arguments);
        QByteArray err;
        while (!err.contains(status) && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains(status), err.constData());
        m_sim->clearReceivedFrames();
        const int commands = m_sim->bootloaderCommands().size();
        const auto underWay = [&] {
            return bootloader ? m_sim->bootloaderCommands().size() >= commands + 2
                              : m_sim->receivedFrames().size() >= 3;
        };
        QTRY_VERIFY_WITH_TIMEOUT(underWay(), 10000);
        bridge.kill();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        err += process.readAllStandardError();
        QVERIFY2(process.exitCode() == 1, err.constData());
        const QString log = runLogText(path(logDir));
        QVERIFY2(log.contains(logText), qPrintable(QString::fromLocal8Bit(err) + log.right(600)));
        QVERIFY(!log.contains("Restarting"));
        QVERIFY(!QFile::exists(path(QStringLiteral("lost.cfg"))));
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
