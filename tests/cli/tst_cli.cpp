/*
 * Runs the command line as a process of its own and checks what a user gets from it: exit codes,
 * both output streams, written files, run logs and the journal. Device commands mostly go through
 * runOnSim(), where a MemoryConverter carries the converter's state from one process to the next.
 * Tests that need a live line, such as those with ser2net, Ctrl-C or a restart in mid-session, use
 * the simulator on the pseudo-terminal. The tests share one working folder, filled once by
 * initTestCase(), while init() makes new converters for each row. Some tests also call the
 * program's own functions here, to compute an expected value or to load a written file.
 */
#include "CliProcess.h"
#include "ConverterSim.h"
#include "MemoryConverter.h"
#include "cli/CommandTable.h"
#include "cli/ConfigCompare.h"
#include "cli/ConsoleDisplay.h"
#include "Ser2netBridge.h"
#include "StandInCompiler.h"
#include "base/Clock.h"
#include "base/Modules.h"
#include "base/ProtocolTiming.h"
#include "config/ApplicationKey.h"
#include "config/PrepareConfig.h"
#include "config/ReadRequests.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

// The started processes get this as their standing clock. exportYamlIsTheCoreFrameScript() fixes
// the clock of the test process to it as well, because the frame script holds the time.
const QString CLOCK = QStringLiteral("2026-03-04T05:06:07.000");

// In memory every answer is in the line's buffer before its wait begins;
// what the converter does in its own time (a restart's silence, its
// console's start) the tool waits for within limits that stay long enough.
const QString IN_MEMORY_TIMING_SCALE = QStringLiteral("0.1");

// An M-Bus configuration. Its request is a short frame: start 10, two bytes 5B and FE, their
// checksum 59 (5B + FE = 159 hex, cut to one byte) and stop 16. writesAreJournalled() replaces the
// text "period": 15 in it, so that spelling has to stay as it is.
const QByteArray PLAIN_CFG = R"({
    "connection": {"baudrate": 2400, "data_bits": 8, "parity": 2, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 15,
    "requests": ["105BFE5916"],
    "responses": [[0, 1, 2]]
})";

// Requests as a person types them: spaces, lower case, a blank row.
const QByteArray SPACED_CFG = R"({
    "connection": {"baudrate": 9600, "data_bits": 8, "parity": 0, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 15,
    "requests": ["10 5b fe 59 16", "", "01 03 00 00 00 02 C4 0B"],
    "responses": [[2, 0, 4]]
})";

// A script with letters outside ASCII, for a converter that runs only Lua.
const QByteArray S0_LUA = "local s = \"\xC4\x8D\xC4\x87\xC5\xBE\"\nfunction onWake()\n  api.loraSend(1, s)\nend\n";

// A Modbus RTU request (read two holding registers of unit 1, its CRC valid).
const QByteArray MODBUS_CFG = R"({
    "connection": {"baudrate": 9600, "data_bits": 8, "parity": 0, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 15,
    "requests": ["01 03 00 00 00 02 C4 0B"],
    "responses": [[0, 3, 4]]
})";

// DEVADDR, DEVEUI, NWSKEY, APPSKEY of a converter whose keys were set.
const QString SET_IDENTITY = QStringLiteral("26011B2C" "70B3D57ED0001201" "C1A55E55104D3E7A1B2C3D4E5F607101"
                                            "A5E5510C1D3E7A1B2C3D4E5F60718293");

const QByteArray GOOD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\nend\n";
const QByteArray BAD_LUA = "function onWake()\n  api.loraSend(1)\nend\nfunction onStartup()\n  x = = 1\nend\n";
// Lua skips a first line that starts with "#".
const QByteArray SHEBANG_LUA = "#!/usr/bin/env lua\n" + GOOD_LUA;

// A configuration file loaded and prepared as a save to a converter would.
struct FileForSave {
    // Filled also when the load failed, with whatever loadConfigFile() handed back.
    ConfigValues values;
    std::optional<PreparedConfig> prepared;  // none: not loaded, or refused
};

using Run = CliProcess::Run;

} // namespace

// The ser2net tests pass the mode through QTest::addColumn() and QFETCH, which need a type known
// to Qt's meta-type system. The macro specialises a Qt template and therefore stands at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Ser2netBridge::Mode)

class TestCli : public QObject {
    Q_OBJECT

private:
    // The working folder of the started processes unless a test sets another, so relative names
    // such as plain.cfg resolve here. It lasts for the whole run and files of one test stay for
    // the next: a test that checks that a file is absent needs a name no other test writes.
    QTemporaryDir m_dir;
    std::unique_ptr<sim::ConverterSim> m_sim;  // on a pseudo-terminal, for the real path
    std::unique_ptr<MemoryConverter> m_converter;  // in memory, for the protocol's cases
    // Made once in initTestCase(). The processes find it through --compiler-dir, so the tests do
    // not depend on a Lua cross compiler being installed.
    std::unique_ptr<StandInCompiler> m_compiler;
    // Through ser2net an answer takes one more process and a TCP hop: on a
    // busy machine more than a quarter of the converter's answer wait.

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A failing QVERIFY returns from this function alone: the failure is recorded, but the calling
    // test goes on without the file.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The settings from which the tests start their processes. The ser2net tests change its timing
    // scale and cleanup() puts it back; whoever needs another folder or scale works on a copy, as
    // inMemory() and commandLines() do.
    CliProcess m_cli;

    void start(QProcess &process, const QStringList &arguments) const { m_cli.start(process, arguments); }
    Run run(const QStringList &arguments, const QByteArray &input = {}) const { return m_cli.run(arguments, input); }

    // The device commands: the port, quiet, and the stand-in compiler.
    Run runOnPort(const QString &port, const QStringList &arguments, const QByteArray &input = {}) const
    {
        // The global options come first and the command words last, so `arguments` may itself
        // begin with more global options.
        return run(QStringList{QStringLiteral("--port"), port, QStringLiteral("--quiet"),
                               QStringLiteral("--compiler-dir"), m_compiler->directory.path()}
                       + arguments,
                   input);
    }
    // The command line with its converters in memory.
    static CliProcess inMemory(const CliProcess &cli)
    {
        // A copy, because m_cli keeps its own scale for the commands that run against the
        // pseudo-terminal.
        CliProcess inMemory = cli;
        inMemory.timingScale = IN_MEMORY_TIMING_SCALE;
        return inMemory;
    }
    // The device commands on the in-memory converter, and on `others` where
    // the arguments name their ports.
    Run runOnSim(const QStringList &arguments, const QByteArray &input = {},
                 const QList<MemoryConverter *> &others = {}) const
    {
        // CliProcess::run() writes these converters into one file and afterwards updates each from
        // it, so checks on m_converter after the call see what the process left. A second
        // converter has to be given twice: in `others`, so that it is served, and with --port in
        // `arguments`, so that the command uses it.
        return inMemory(m_cli).run(QList<MemoryConverter *>{m_converter.get()} + others,
                                   QStringList{QStringLiteral("--port"), m_converter->portName(), QStringLiteral("--quiet"),
                                               QStringLiteral("--compiler-dir"), m_compiler->directory.path()}
                                       + arguments,
                                   input);
    }
    void addSer2netModes() const
    {
        // A QSKIP while the data is made skips the test function as a whole, so a machine without
        // ser2net reports a skip and not failures.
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
        // QFETCH finds the column of the current row by its name, so this works just in tests
        // whose data has a "mode" column of this type. The scale stays at 1 until the test sets
        // another or cleanup() resets it.
        QFETCH(Ser2netBridge::Mode, mode);
        m_cli.timingScale = QStringLiteral("1");
        return bridge.start(m_sim->slavePath(), mode, error);
    }
    static QString runLogText(const QString &directory)
    {
        const QStringList logs = QDir(directory).entryList(QDir::Files);
        // value(0) gives an empty name for an empty folder where first() would fail an assertion.
        // The size check below then returns an empty text, as it does for two or more logs, and
        // the caller's search for its message fails.
        QFile log(QDir(directory).filePath(logs.value(0)));
        if (logs.size() != 1 || !log.open(QIODevice::ReadOnly))
            return QString();
        // Traced answers may hold NUL bytes: convert the whole array.
        const QByteArray bytes = log.readAll();
        return QString::fromUtf8(bytes.constData(), bytes.size());
    }

    FileForSave preparedFile(const QString &name, const QString &mode, const QDateTime &moment) const
    {
        // Loads and prepares in the test process, the way the program does before a save. The
        // snapshot holds nothing but the mode, so the file is judged for that kind of converter.
        // `prepared` stays empty if the load or the preparation fails, so callers check it before
        // they use it.
        LoadedSnapshot nothingLoaded;
        nothingLoaded.modeWord = mode;
        const ConfigLoad load = loadConfigFile(path(name), loadedConfigValues(nothingLoaded));
        if (load.failure)
            return {load.values, std::nullopt};
        const Result<PreparedConfig> prepared = prepareDataForSaving(load.values, false, moment);
        return {load.values, prepared ? std::optional(prepared.value()) : std::nullopt};
    }

private slots:
    // Runs once, before the first test. What it writes to the shared folder is input for many
    // tests: a change to one of these files can move line numbers, frames or byte counts that are
    // expected far below.
    void initTestCase()
    {
        useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
        QVERIFY(m_dir.isValid());
        m_cli.workingDirectory = m_dir.path();
        m_cli.clock = CLOCK;
        // Programs that follow the XDG convention then keep their settings inside the test folder,
        // not in the home of whoever runs the tests.
        m_cli.extraEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("settings")));
        m_compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        writeFile(QStringLiteral("plain.cfg"), PLAIN_CFG);
        // Cut off behind the colon, so it is not valid JSON.
        writeFile(QStringLiteral("broken.cfg"), "{ \"period\": ");
        writeFile(QStringLiteral("good.lua"), GOOD_LUA);
        writeFile(QStringLiteral("bad.lua"), BAD_LUA);
        writeFile(QStringLiteral("shebang.lua"), SHEBANG_LUA);
        writeFile(QStringLiteral("shebang-bad.lua"), "#!/usr/bin/env lua\n" + BAD_LUA);
        writeFile(QStringLiteral("lf-cr-bad.lua"), QByteArray(BAD_LUA).replace("\n", "\n\r"));
        // FC and DF are no valid UTF-8 here. The literal is split before the "e" because a hex
        // escape takes in as many hex digits as follow, and "e" is one.
        writeFile(QStringLiteral("latin1.lua"), "-- Gr\xFC\xDF" "e\n" + GOOD_LUA);
        writeFile(QStringLiteral("spaced.cfg"), SPACED_CFG);
        writeFile(QStringLiteral("s0.lua"), S0_LUA);
        writeFile(QStringLiteral("modbus.cfg"), MODBUS_CFG);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("no-compiler")));
    }

    // Runs before each test function and again before each row of one with data, so no row sees
    // the faults, received frames or run logs of the row before. The simulator on the
    // pseudo-terminal is started here as well, also for tests that do not use it. Just the "log"
    // folder is cleared: backups and other files in the shared folder stay.
    void init()
    {
        QDir(path(QStringLiteral("log"))).removeRecursively();
        m_sim = std::make_unique<sim::ConverterSim>();
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_converter = std::make_unique<MemoryConverter>();
    }

    // Runs after each row, also after a failed one. Without the reset a scale of 1 set by
    // publishSim() would slow down the tests that follow.
    void cleanup()
    {
        m_sim.reset();
        m_cli.timingScale = QStringLiteral("0.25");
    }

    // Replaces the converter that init() made, together with its port name, so a name or pointer
    // taken earlier is no longer valid. Although it stands among the slots, Qt Test does not run
    // it: a test is a private slot that returns void and takes no parameters. runLogs() below is
    // passed over for its return type.
    void useConverter(const sim::SimOptions &options) { m_converter = std::make_unique<MemoryConverter>(options); }

    // Every run log of the current test function (init() clears the folder).
    QByteArray runLogs() const
    {
        // The logs are joined in the order of their names. A search in the result tells that some
        // run wrote a text, not which one.
        QByteArray logs;
        for (const QString &name : QDir(path(QStringLiteral("log"))).entryList(QDir::Files)) {
            QFile file(path(QStringLiteral("log/")) + name);
            if (file.open(QIODevice::ReadOnly))
                logs += file.readAll();
        }
        return logs;
    }

    void badUsageGivesExitTwoAndOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString yml = QStringLiteral("out.yml");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("half a command") << QStringList{"lua", "good.lua"};
        QTest::newRow("unknown option") << QStringList{"--frob", "ports"};
        QTest::newRow("info without port") << QStringList{"info"};
        // /dev/null fills the place of the port, so that the missing -o is what is wrong with the
        // line.
        QTest::newRow("read without -o") << QStringList{"--port", "/dev/null", "read"};
        QTest::newRow("export without mode") << QStringList{"export-yaml", "plain.cfg", "-o", yml};
        QTest::newRow("export, wrong mode") << QStringList{"export-yaml", "plain.cfg", "-o", yml, "--mode", "CAN"};
        QTest::newRow("export, missing file") << QStringList{"export-yaml", "none.cfg", "-o", yml, "--mode", "MBUS"};
        QTest::newRow("export, broken file") << QStringList{"export-yaml", "broken.cfg", "-o", yml, "--mode", "MBUS"};
        // Refused before the port is even opened.
        QTest::newRow("write, broken file") << QStringList{"--port", "/nonexistent", "write", "broken.cfg"};
        QTest::newRow("unknown port address") << QStringList{"--port", "telnet://127.0.0.1:2000", "info"};
        QTest::newRow("lua check, missing file") << QStringList{"lua", "check", "none.lua"};
        // The password "pw" is there to be looked for: the test checks that the error line does
        // not repeat it.
        QTest::newRow("journal URL with a password") << QStringList{"--journal", "postgresql://u:pw@db/j", "journal"};
        QTest::newRow("journal URL of another kind") << QStringList{"--journal", "mysql://u@db/j", "journal"};
        QTest::newRow("journal, not a date") << QStringList{"journal", "--since", "yesterday"};
        QTest::newRow("journal, json and csv") << QStringList{"journal", "--json", "--csv"};
        QTest::newRow("export without -o") << QStringList{"--port", "/dev/null", "lorawan-export"};
        QTest::newRow("export, unknown format") << QStringList{"--port", "/dev/null", "lorawan-export", "-o", "x", "--format", "ttn"};
        QTest::newRow("console on two ports") << QStringList{"--port", "/a", "--port", "/b", "console"};
        QTest::newRow("the same port twice") << QStringList{"--port", "/a", "--port", "/a", "write", "plain.cfg"};
        QTest::newRow("an option of another command") << QStringList{"-p", "/a", "write", "plain.cfg", "--json"};
    }

    void badUsageGivesExitTwoAndOneLine()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        // Two is the exit code for a command line or an input file that cannot be used; a device
        // command that fails on the converter gives 1 in the tests below.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errLines.size(), 1);
        QVERIFY2(result.errLines.first().startsWith("movrant-cli: "), qPrintable(result.errLines.first()));
        // The export rows name this file. Refused input must not leave an empty or partial one
        // behind.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.yml"))));
        QVERIFY2(!result.errLines.first().contains(QLatin1String("pw@")), qPrintable(result.errLines.first()));
    }

    // Command lines as a technician types them: the exit code, a piece of
    // standard output and of standard error, and a file that must exist
    // holding a text (or, with a leading "!", must not exist). Rows with a
    // mode run against a simulated converter in memory in that mode, with
    // -p, -q and the stand-in compiler.
    void commandLines_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fileText");
        // Stands for "not checked" or "not used". As a mode it means a run without a converter, as
        // a file it means no file check, and as expected output it matches whatever was printed,
        // since every string contains the empty one.
        const QString none;
        QTest::newRow("help") << none << QStringList{"help"} << QByteArray() << 0
                              << "Usage: movrant-cli [global options] COMMAND" << none << none << none;
        QTest::newRow("help of a command") << none << QStringList{"help", "write"} << QByteArray() << 0
                                           << "write FILE.cfg [--force]\n" << none << none << none;
        QTest::newRow("a command's --help") << none << QStringList{"flash", "--help"} << QByteArray() << 0
                                            << "flash FILE.fw [--force]\n" << none << none << none;
        QTest::newRow("help of a group") << none << QStringList{"help", "lua"} << QByteArray() << 0
                                         << "lua check FILE.lua" << none << none << none;
        QTest::newRow("help of no command") << none << QStringList{"help", "frob"} << QByteArray() << 2 << none
                                            << "movrant-cli: unknown command 'frob'" << none << none;
        QTest::newRow("-V") << none << QStringList{"-V"} << QByteArray() << 0 << "Movrant Configuration Tool" << none
                            << none << none;
        // With "-" the script goes to standard output. The "!-" checks that no file with the name
        // "-" was made instead.
        QTest::newRow("frame script to standard output")
            << none << QStringList{"export-yaml", "plain.cfg", "-o", "-", "--mode", "MBUS"} << QByteArray() << 0
            << "\ntime_and_date: 434F4E464947" << none << "!-" << none;
        QTest::newRow("configuration from standard input")
            << none << QStringList{"export-yaml", "-", "-o", "stdin.yml", "--mode", "RS485"} << PLAIN_CFG << 0
            << "Frame script written to stdin.yml" << none << "stdin.yml" << "time_and_date: ";
        QTest::newRow("a missing file") << none << QStringList{"export-yaml", "nothere.cfg", "-o", "x.yml", "--mode", "MBUS"}
                                        << QByteArray() << 2 << none
                                        << "movrant-cli: cannot read nothere.cfg: No such file or directory" << "!x.yml"
                                        << none;
        QTest::newRow("standard input is named") << none << QStringList{"export-yaml", "-", "-o", "x.yml", "--mode", "MBUS"}
                                                 << QByteArray("{") << 2 << none
                                                 << "Wrong format of configuration file:standard input" << "!x.yml" << none;
        QTest::newRow("script from standard input") << none << QStringList{"lua", "check", "-"} << GOOD_LUA << 0
                                                    << "-: OK" << none << none << none;
        QTest::newRow("journal's header row")
            << none << QStringList{"--journal", "sqlite:empty.sqlite", "journal"} << QByteArray() << 0
            << "TIME\tOPERATION\tRESULT\tDEVEUI\tPORT\tSTATION\tUSER\tBACKUP\tREASON\n" << none << none << none;
        QTest::newRow("an option of another command")
            << none << QStringList{"lua", "check", "good.lua", "--force"} << QByteArray() << 2 << none
            << "movrant-cli: 'lua check' does not take --force (see movrant-cli help lua check)" << none << none;
        QTest::newRow("- is no folder for several ports")
            << none << QStringList{"-p", "/a", "-p", "/b", "read", "-o", "-"} << QByteArray() << 2 << none
            << "-o names a folder, not -" << none << none;

        const QString mbus = QStringLiteral("MBUS");
        QTest::newRow("read to standard output") << mbus << QStringList{"read", "-o", "-"} << QByteArray() << 0
                                                 << "\"connection\": {" << none << "!-" << none;
        QTest::newRow("write from standard input") << mbus << QStringList{"write", "-"} << PLAIN_CFG << 0
                                                   << "Configuration written and verified" << none << none << none;
        // The request is compared with the converter's bus before anything is saved: the "!backup"
        // shows that not even the backup folder exists after the refusal. The next row sends the
        // same file with --force, and the same finding becomes a warning.
        QTest::newRow("Modbus requests for an M-Bus converter")
            << mbus << QStringList{"write", "modbus.cfg"} << QByteArray() << 2 << none
            << "Request 0 (01 03 00 00 00 02 C4 0B) is a Modbus RTU frame (its CRC-16 is valid), not an M-Bus frame"
            << "!backup" << none;
        QTest::newRow("forced onto the other bus") << mbus << QStringList{"write", "modbus.cfg", "--force"} << QByteArray()
                                                   << 0 << "Configuration written and verified"
                                                   << "movrant-cli: warning: Request 0 (" << none << none;
        QTest::newRow("M-Bus requests for an RS485 converter")
            << QStringLiteral("RS485") << QStringList{"write", "plain.cfg"} << QByteArray() << 2 << none
            << "Request 0 (10 5B FE 59 16) is an M-Bus frame, not a Modbus RTU frame" << none << none;
        QTest::newRow("Modbus requests for an RS485 converter")
            << QStringLiteral("RS485") << QStringList{"write", "modbus.cfg"} << QByteArray() << 0
            << "Configuration written and verified" << none << none << none;
        // This --compiler-dir comes after the one that commandLines() puts in front of the row.
        // The expected message names "no-compiler", so the later of two has to win.
        QTest::newRow("no compiler in the folder given")
            << mbus << QStringList{"--compiler-dir", "no-compiler", "lua", "upload", "good.lua"} << QByteArray() << 1
            << none << "Missing lua cross binary Looked for luac_linux.cross in: no-compiler" << none << none;
        QTest::newRow("read in the bootloader")
            << QStringLiteral("BOOT") << QStringList{"read", "-o", "boot.cfg"} << QByteArray() << 1 << none
            << "in its bootloader (it has no valid firmware) and must be flashed first" << "!boot.cfg" << none;
        // A new simulated converter has keys that were never set. The plain export gives an error
        // and no file; with --force in the next row the same keys are written out as FF and a
        // warning remains.
        QTest::newRow("keys never set") << mbus << QStringList{"lorawan-export", "-o", "ff.csv"} << QByteArray() << 1
                                        << none << "the session keys are all FF (never set); nothing exported"
                                        << "!ff.csv" << none;
        QTest::newRow("keys never set, forced") << mbus << QStringList{"lorawan-export", "-o", "ff.csv", "--force"}
                                                << QByteArray() << 0 << none << "warning: " << "ff.csv"
                                                << "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
        // The word behind the "+" makes commandLines() load SET_IDENTITY first. The DEVEUI
        // expected here is the second part of that string; the export puts it in front of the
        // DEVADDR.
        QTest::newRow("identities to a pipe") << QStringLiteral("MBUS+identity") << QStringList{"lorawan-export", "-o", "-"}
                                              << QByteArray() << 0 << "DEVEUI,DEVADDR,NWSKEY,APPSKEY\n70B3D57ED0001201,"
                                              << none << "!-" << none;
    }

    void commandLines()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, file);
        QFETCH(QString, fileText);
        const TestLog log;
        // Every row in a folder of its own, so that files and backups are the row's.
        QTemporaryDir rowDir(path(QStringLiteral("row-XXXXXX")));
        // The commands name their files by relative paths, so the configurations and scripts have
        // to be in the folder the process runs in.
        for (const QString &name : QDir(m_dir.path()).entryList({"*.cfg", "*.lua"}, QDir::Files))
            QVERIFY(QFile::copy(path(name), rowDir.filePath(name)));
        QVERIFY(QDir(rowDir.path()).mkpath(QStringLiteral("no-compiler")));
        CliProcess cli = m_cli;
        cli.workingDirectory = rowDir.path();
        QStringList commandLine = arguments;
        if (!mode.isEmpty()) {
            // "MBUS+identity" splits into "MBUS" and "identity": the first word is the mode, the
            // rest is preparation. A plain MBUS keeps the converter from init(), which is one
            // already. Another mode replaces it, and that has to happen before the identity is
            // loaded, as the replaced converter takes its state with it.
            const QStringList word = mode.split('+');
            if (word.first() != QLatin1String("MBUS")) {
                sim::SimOptions options;
                options.mode = word.first();
                useConverter(options);
            }
            if (word.contains(QLatin1String("identity"))) {
                QString error;
                QVERIFY2(m_converter->loadState({{"identity", SET_IDENTITY}}, &error), qPrintable(error));
            }
            // The common options go before the row's own arguments, so that a row can add global
            // options or give one of these again.
            commandLine = QStringList{"-p", m_converter->portName(), "-q", "--compiler-dir", m_compiler->directory.path()}
                          + arguments;
        }
        // runOnSim() would run in the shared folder. This calls the same in-memory command line
        // with the row's folder as the working directory.
        const Run result = mode.isEmpty() ? cli.run(commandLine, input)
                                          : inMemory(cli).run({m_converter.get()}, commandLine, input);
        const QString err_ = result.errLines.join('\n');
        // QVERIFY2 and not QCOMPARE, so that a failing row shows what the process printed and not
        // just two numbers.
        QVERIFY2(result.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: ").arg(result.exitCode) + result.transcript()));
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
        QVERIFY2(err_.contains(err), qPrintable(err_));
        // "!x.yml" means that x.yml must not exist. Without the mark the file must exist and
        // contain fileText, which for an empty text comes down to being readable.
        if (file.startsWith('!')) {
            QVERIFY2(!QFileInfo::exists(QDir(rowDir.path()).filePath(file.mid(1))), qPrintable(file));
        } else if (!file.isEmpty()) {
            QFile written(QDir(rowDir.path()).filePath(file));
            QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(file));
            QVERIFY(QString::fromLatin1(written.readAll()).contains(fileText));
        }
    }

    // Every command's own help, by both spellings, shows its usage line and an example.
    void everyCommandHasItsHelp()
    {
        // Goes through the program's own command table, so a command added there is tested without
        // a change here. "help WORDS" and "WORDS --help" must print exactly the same text, and the
        // general help must hold the command's usage line too.
        for (const CommandSpec &command : commandSpecs()) {
            const QString name = commandName(command);
            const Run asked = run(QStringList{"help"} + command.words);
            const Run option = run(command.words + QStringList{"--help"});
            QCOMPARE(asked.exitCode, 0);
            QCOMPARE(option.out, asked.out);
            QVERIFY2(asked.out.startsWith("Usage: movrant-cli [global options] " + commandSynopsis(command) + "\n"),
                     qPrintable(asked.out));
            QVERIFY2(asked.out.contains("\nExample:\n  " + command.example + "\n"), qPrintable(name));
            QVERIFY2(run({"help"}).out.contains(commandSynopsis(command)), qPrintable(name));
        }
    }

    // On a terminal the line editor shows each typed line: the converter's
    // echo of it and its prompt are left out, also when they come in pieces.
    void consoleShowsEachLineOnce_data()
    {
        // Feeds ConsoleDisplay directly, without a process, because the pieces have to be cut at
        // chosen places. What a real line delivers in one read cannot be set from outside.
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("shown");
        const QStringList answer{"print(1+1)\r\n2\r\n> "};
        QTest::newRow("piped: all of it, LF") << false << QStringList{"print(1+1)"} << answer
                                              << "print(1+1)\n2\n> ";
        QTest::newRow("terminal: the answer") << true << QStringList{"print(1+1)"} << answer << "2\n";
        // The cuts fall inside the echo, between CR and LF, and between the two characters of the
        // prompt "> ". Just the answer "2" with its line end may come out.
        QTest::newRow("terminal: in pieces") << true << QStringList{"print(1+1)"}
                                             << QStringList{"pri", "nt(1+1)\r", "\n2\r\n>", " "} << "2\n";
        // The second echo stands behind the first prompt, on the same line. Both echoes and both
        // prompts go, and "1" is left.
        QTest::newRow("terminal: two lines behind a prompt")
            << true << QStringList{"x = 1", "print(x)"} << QStringList{"x = 1\r\n> print(x)\r\n1\r\n> "} << "1\n";
        // Nothing was sent, so no echo is due. The text has no line end yet and must still be
        // shown at once, not held back until one comes.
        QTest::newRow("terminal: output that is no echo at once")
            << true << QStringList{} << QStringList{"BOOTLOADER v1.2"} << "BOOTLOADER v1.2";
        QTest::newRow("terminal: an answer like the line") << true << QStringList{"print('a')"}
                                                           << QStringList{"print('a')\r\na\r\n> "} << "a\n";
    }

    void consoleShowsEachLineOnce()
    {
        QFETCH(bool, terminal);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, pieces);
        QFETCH(QString, shown);
        ConsoleDisplay display(terminal);
        // The lines are announced before the first piece arrives, as when someone types ahead. The
        // display has to match the echoes in the order of the lines.
        for (const QString &line : sent)
            display.expectEcho(line);
        QString all;
        for (const QString &piece : pieces)
            all += display.shown(piece);
        QCOMPARE(all, shown);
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

        // The line numbers are Lua's: after a shebang, and with LF CR line ends.
        QCOMPARE(run({"lua", "check", "shebang.lua"}).out, QStringLiteral("shebang.lua: OK\n"));
        const Run shebangBad = run({"lua", "check", "shebang-bad.lua"});
        QVERIFY2(shebangBad.errLines.value(0).startsWith("shebang-bad.lua:6: "), qPrintable(shebangBad.errLines.join('\n')));
        const Run lfCr = run({"lua", "check", "lf-cr-bad.lua"});
        QVERIFY2(lfCr.errLines.value(0).startsWith("lf-cr-bad.lua:5: "), qPrintable(lfCr.errLines.join('\n')));
    }

    // The command line names the reason, which the window shows as well.
    void luaFileNotInTheSystemsEncoding()
    {
        const Run result = run({"lua", "check", "latin1.lua"});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.errLines.size(), 1);
        // The expected text stops at the open bracket, so the check does not depend on what the
        // program puts behind it.
        QVERIFY2(result.errLines.first().contains("Could not load file latin1.lua: it is not text in the system's encoding ("),
                 qPrintable(result.errLines.first()));
    }

    void processesOfOneSecondKeepTheirOwnRunLogs()
    {
        // The clock stands still, so both start in the same second.
        QProcess first, second;
        start(first, {"--log-dir", "shared", "lua", "check", "good.lua"});
        start(second, {"--log-dir", "shared", "lua", "check", "good.lua"});
        QVERIFY(first.waitForFinished(30000) && second.waitForFinished(30000));
        // A file name made from the time alone would be the same for both and leave one file. Two
        // files show that each process found a name of its own, also while the other was running.
        QCOMPARE(QDir(path(QStringLiteral("shared"))).entryList(QDir::Files).size(), 2);
    }

    void exportYamlIsTheCoreFrameScript()
    {
        const Run result = run({"export-yaml", "plain.cfg", "-o", "plain.yml", "--mode", "RS485"});
        QCOMPARE(result.exitCode, 0);
        QFile written(path(QStringLiteral("plain.yml")));
        QVERIFY(written.open(QIODevice::ReadOnly));

        const TestLog log;
        // The expected script is computed in the test process, which has to see the same moment as
        // the process that wrote the file. Otherwise the time frames of the two would differ.
        wallclock::fixForTests(QDateTime::fromString(CLOCK, Qt::ISODateWithMs));
        const ConverterMode mode = *converterModeOf(QStringLiteral("RS485"));
        const FileForSave file = preparedFile(QStringLiteral("plain.cfg"), mode.word, wallclock::now());
        QVERIFY(file.prepared);
        const Result<std::optional<QByteArray>> expected =
            frameScriptText(*file.prepared, file.values, *mode.busVariant, mode.useOnlyLua, false, {});
        // Done before the comparisons, since a failing one leaves the function at once and the
        // clock would stay fixed for later tests.
        wallclock::setForTests({});
        // The value is an optional inside a Result. The first test asks whether the call
        // succeeded, the second whether it gave a text, hence the two stars below.
        QVERIFY(expected && *expected);
        QCOMPARE(written.readAll(), **expected);
    }

    // S0 runs only its script: its file (no bus settings, so no "use_lua")
    // gives the script's frames, as the window, which forces Lua on, does.
    void exportYamlOfS0HasLuaForcedOn()
    {
        writeFile(QStringLiteral("s0-no-lua.cfg"), R"({"lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz",
            "tx_power": 14}, "period": 15, "lua": "function onWake()\n  api.loraSend(1)\nend\n"})");
        const Run result = run({"--compiler-dir", m_compiler->directory.path(), "export-yaml", "s0-no-lua.cfg", "-o", "s0.yml", "--mode", "S0"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errLines.join('\n')));
        QFile written(path(QStringLiteral("s0.yml")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray yaml = written.readAll();
        QVERIFY2(yaml.contains("\nlua:\n") && yaml.contains("# Lua is used (01, Byte 7)"), yaml.constData());
        QVERIFY(!yaml.contains("requests:") && !yaml.contains("responses:") && !yaml.contains("settings:"));
    }

    void deviceCommandsAgainstTheSimulator()
    {
        const TestLog log;  // for the checks that load files here
        const Run ports = run({"ports", "--json"});
        QCOMPARE(ports.exitCode, 0);
        // Which ports there are depends on the machine, so just the beginning of a JSON array is
        // checked.
        QVERIFY(ports.out.startsWith('['));

        const Run info = runOnSim({"info"});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains("mode: MBUS\n") && info.out.contains("compatibility: 0x"), qPrintable(info.out));

        // Each runOnSim() is a new process with a new simulator. The read below finds this
        // configuration because m_converter took over the state at the end of the write and hands
        // it to the next run.
        const Run write = runOnSim({"write", "plain.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));
        // init() does not clear the backup folder. The count of one holds because no test before
        // this one saves to a converter from the shared folder; a new test that does has to come
        // later or run in a folder of its own.
        QCOMPARE(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files).size(), 1);

        const Run read = runOnSim({"read", "-o", "read.cfg"});
        QCOMPARE(read.exitCode, 0);
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("read.cfg")), ConfigValues{});
        QVERIFY(!load.failure);
        QCOMPARE(load.values.timing.minutes, 15);
        QCOMPARE(load.values.requests, QStringList{"105BFE5916"});

        // A shebang passes the check and goes to the converter as it stands.
        const Run upload = runOnSim({"lua", "upload", "shebang.lua"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errLines.join('\n')));
        QVERIFY(runOnSim({"read", "-o", "lua.cfg"}).exitCode == 0);
        QCOMPARE(loadConfigFile(path(QStringLiteral("lua.cfg")), ConfigValues{}).values.luaCode, QString::fromUtf8(SHEBANG_LUA));

        const Run console = runOnSim({"console"}, "print(40 + 2)\n");
        QCOMPARE(console.exitCode, 0);
        // "42" does not occur in the line that was sent, so an echo of "print(40 + 2)" cannot pass
        // for the answer.
        QVERIFY2(console.out.contains("42"), qPrintable(console.out));
        // The end of the input has to switch the console off again, or the converter would be left
        // in it for the next command.
        QVERIFY(!m_converter->inConsole());
    }

    // The simulator published by a real ser2net: every device command as on
    // the local port.
    void deviceCommandsThroughSer2net_data() { addSer2netModes(); }
    void deviceCommandsThroughSer2net()
    {
        // ser2net opens a device path, which the in-memory converter does not have. This test
        // therefore uses m_sim and runOnPort().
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
        // Sets data into the first four bytes and keeps the length of 4096, so both 0xFF in the
        // data and a long run of 0xFF are sent through the bridge.
        firmware.replace(0, 4, "\x01\xFF\x02\xFF");
        // The last four bytes are a trailer that belongs to the file and not to the flash. This
        // one does not match the default converter, as flashRefusesAMismatchUnlessForced() shows,
        // hence the --force below.
        writeFile(QStringLiteral("net.bin"), firmware + QByteArray::fromHex("00010000"));
        // A flash is 122 pages of pauses far longer than the network's delay;
        // at a quarter of them every bootloader answer still comes through
        // ser2net, in a quarter of the time.
        m_cli.timingScale = QStringLiteral("0.25");
        const Run flash = runOnPort(url, {"flash", "net.bin", "--force"});
        QVERIFY2(flash.exitCode == 0, qPrintable(flash.errLines.join('\n')));
        // Compares the 4096 bytes of firmware without the trailer. As hex text, a difference can
        // be read in the failure message.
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
        // addSer2netModes() would add a row for each mode and nothing more. Here each mode is
        // combined with four operations, which makes eight rows.
        for (const auto &[name, mode] : modes) {
            QTest::addRow("load, %s", name) << mode << QStringList{"read", "-o", "lost.cfg"}
                                            << QByteArray("Loading device configuration") << false
                                            << "Loading failed: UART disconnected!";
            QTest::addRow("save, %s", name) << mode << QStringList{"write", "plain.cfg"} << QByteArray("Saving")
                                            << false << "; the converter was not restarted";
            QTest::addRow("lua upload, %s", name)
                << mode << QStringList{"lua", "upload", "good.lua"} << QByteArray("Writing Lua code...") << false
                << ": the line to the converter went away";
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
        // Forty pages of 2048 bytes, 81,920 in all, so that the flash is still going on when the
        // bridge is killed.
        writeFile(QStringLiteral("big.bin"), QByteArray(40 * 2048, '\x5A') + QByteArray::fromHex("00010000"));
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(publishSim(bridge, &error), qPrintable(error));
        QProcess process;
        // waitForReadyRead() wakes for the current read channel, and the status lines come on
        // standard error. On the default channel the loop below would wait for the wrong stream.
        process.setReadChannel(QProcess::StandardError);
        // runLogText() wants exactly one log in its folder, so each row gets a new one, named by
        // the real time in milliseconds.
        const QString logDir = QStringLiteral("killed-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        start(process, QStringList{"--port", bridge.url(), "--log-dir", logDir, "--compiler-dir",
                                   m_compiler->directory.path()}
                           + arguments);
        QByteArray err;
        // Collects until the status line has come. The loop also ends when nothing arrives for 30
        // seconds or the process is gone; the check below then fails and shows what was printed so
        // far.
        while (!err.contains(status) && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains(status), err.constData());
        // Counting begins behind the status line. The frames start from an empty list and the
        // bootloader commands from their present number, so three new frames, or two new commands
        // for a flash, show that the operation is really under way when the bridge dies.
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
        // The program has to end because it noticed the lost line. The 30 seconds above just keep
        // the test from hanging; five are the real limit, and they hold at the converter's full
        // waits.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        err += process.readAllStandardError();
        QVERIFY2(process.exitCode() == 1, err.constData());
        const QString log = runLogText(path(logDir));
        // A failure shows the error output together with the last 600 characters of the run log.
        QVERIFY2(log.contains(logText), qPrintable(QString::fromLocal8Bit(err) + log.right(600)));
        QVERIFY(!log.contains("Restarting"));
        // Concerns the rows that read a configuration: a broken read must not leave a file that
        // looks complete. The other rows do not name this file.
        QVERIFY(!QFile::exists(path(QStringLiteral("lost.cfg"))));
    }

    void flashRefusesAMismatchUnlessForced()
    {
        QByteArray firmware(4096, '\x5A');
        writeFile(QStringLiteral("other.bin"), firmware + QByteArray::fromHex("00010000"));
        const Run refused = runOnSim({"flash", "other.bin"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.errLines.size(), 1);
        // The mismatch has to be found before the update begins: with no command sent to the
        // bootloader, the old firmware is untouched.
        QVERIFY(m_converter->bootloaderCommands().isEmpty());

        const Run forced = runOnSim({"flash", "other.bin", "--force"});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.errLines.join('\n')));
        QCOMPARE(m_converter->firmware().left(firmware.size()), firmware);
        // Standard output holds the result alone, not the bootloader's progress lines.
        QCOMPARE(forced.out, QStringLiteral("Firmware written; the converter answers as MBUS\n"));
    }

    // Files that cannot be firmware, and converters whose hardware cannot be
    // checked, flash nothing without a word; --force overrides only the latter.
    void flashRefusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("compatAnswer");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("forceable");
        const QByteArray firmware(2 * 2048, '\x5A');
        const QByteArray trailer = QByteArray::fromHex("09000000");
        // The last four bytes of a file are its trailer. The sizes are one byte less than a
        // trailer, a trailer alone, and a trailer with a single byte of firmware before it.
        for (const int size : {3, 4, 5}) {
            QTest::addRow("%d bytes into a converter in its bootloader", size)
                << "BOOT" << QByteArray() << QByteArray(size, '\x01')
                << QStringLiteral("The file has %1 bytes, too few for firmware").arg(size) << false;
        }
        // 2047 bytes of firmware and 4 of trailer make the 2051 in the message, one byte short of
        // a full page of 2048.
        QTest::newRow("a page short of a byte, running converter")
            << "MBUS" << QByteArray() << QByteArray(2047, '\x01') + trailer << "The file has 2051 bytes" << false;
        // The file itself is good here: flashEndsAtASilentBootloader() gets past the checks with
        // the same trailer and without --force. What fails is the converter's answer, and that is
        // what --force may override.
        QTest::newRow("compatibility answer garbage") << "MBUS" << QByteArray("garbage") << firmware + trailer
                                                      << "compatibility value could not be read" << true;
        QTest::newRow("compatibility answer CV_0000_x") << "MBUS" << QByteArray("CV_0000_x") << firmware + trailer
                                                        << "compatibility value could not be read" << true;
    }
    void flashRefusals()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, compatAnswer);
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QFETCH(bool, forceable);
        sim::SimOptions options;
        options.mode = mode;
        options.compatibilityAnswer = compatAnswer;
        useConverter(options);
        writeFile(QStringLiteral("refused.fw"), file);

        // A file that cannot be firmware is bad usage; a converter that refuses it, that converter's failure.
        const Run refused = runOnSim({"flash", "refused.fw"});
        QCOMPARE(refused.exitCode, forceable ? 1 : 2);
        QCOMPARE(refused.errLines.size(), 1);
        QVERIFY2(refused.errLines.first().contains(reason), qPrintable(refused.errLines.first()));
        QVERIFY(m_converter->bootloaderCommands().isEmpty());

        const Run forced = runOnSim({"flash", "refused.fw", "--force"});
        // A file that cannot be firmware stays refused with --force and gives the same exit code
        // 2. A converter that could not be checked is flashed.
        QCOMPARE(forced.exitCode, forceable ? 0 : 2);
        // The file has 4100 bytes. The first 4096 must be in the flash, and the four places behind
        // them must still read 0xFF as after an erase, which shows that the trailer was not
        // written.
        if (forceable)
            QCOMPARE(m_converter->firmware().left(file.size()), file.left(file.size() - 4) + QByteArray(4, '\xFF'));
        else
            QVERIFY(m_converter->bootloaderCommands().isEmpty());
    }

    // A bootloader that stops answering ends the flash at that command, and
    // the user learns what state the converter is left in.
    void flashEndsAtASilentBootloader()
    {
        // The third value is how many commands are answered: ten are, and the eleventh meets
        // silence.
        m_converter->setBootloaderFault({sim::BootloaderFault::Kind::FallSilent, -1, 10});
        writeFile(QStringLiteral("good.fw"), QByteArray(100 * 2048, '\x5A') + QByteArray::fromHex("09000000"));
        QElapsedTimer elapsed;
        elapsed.start();

        const Run flash = runOnSim({"flash", "good.fw"});

        QCOMPARE(flash.exitCode, 1);
        QVERIFY2(elapsed.elapsed() < 30000, qPrintable(QString::number(elapsed.elapsed())));
        // Ten answered commands and the one that was not. A twelfth would mean that the tool
        // repeated a command or went on without an answer.
        QCOMPARE(m_converter->bootloaderCommands().size(), 11);
        QCOMPARE(flash.errLines,
                 QStringList{"movrant-cli: the firmware update failed (see the run log): The converter is now in its "
                             "bootloader without valid firmware and must be flashed again; it will be found in "
                             "BOOT mode."});
        QVERIFY(flash.out.isEmpty());
        QVERIFY(m_converter->inBootloader());
        QVERIFY(!runLogs().contains("First page erased"));
    }

    // Control characters in what the converter sends reach the terminal escaped.
    void infoShowsConverterTextEscaped()
    {
        sim::SimOptions options;
        // Printed as it is, ESC [2J would clear the user's terminal and BEL would ring it.
        options.buildDate = QStringLiteral("Dec 24 2019\x1B[2J\a");
        useConverter(options);

        const Run info = runOnSim({"info"});

        QCOMPARE(info.exitCode, 0);
        // The date is followed by a carriage return that is not in the text set above. It has to
        // appear escaped as well; the real line feed behind it ends the tool's own line.
        QVERIFY2(info.out.contains("firmware build: Dec 24 2019\\x1B[2J\\x07\\r\n"), qPrintable(info.out));
        QVERIFY(!info.out.contains(QChar(0x1B)) && !info.out.contains('\a') && !info.out.contains('\r'));
    }

    // Piped lines reach the converter's console: the monitor does not ping
    // into the console while it starts. Repeated, as that race was a matter
    // of a few milliseconds.
    void pipedConsoleInputArrives()
    {
        for (int run = 0; run < 3; ++run) {
            // The converter joins the two halves. The line as sent does not contain "hello", so
            // that word in the output proves that the line was run and not just echoed.
            const Run console = runOnSim({"console"}, "print(\"hel\" .. \"lo\")\n");
            QCOMPARE(console.exitCode, 0);
            QVERIFY2(console.out.contains("hello\n") && !console.out.contains('\r'), qPrintable(console.out));
        }
        QVERIFY(!runLogs().contains("Device is still in interactive mode!"));
    }

    void consoleInputThatCannotBeDeliveredIsAnError()
    {
        // After "cont" the console takes no more lines. Of the three lines sent, the two prints
        // are left over, which is the number in the message.
        const Run console = runOnSim({"console"}, "cont\nprint(1)\nprint(2)\n");
        QCOMPARE(console.exitCode, 1);
        QCOMPARE(console.errLines, QStringList{"movrant-cli: 2 line(s) of input not delivered: the converter's "
                                               "console did not take them"});
    }

    // A restart of the converter halts its console; once the converter
    // answers again the monitor switches the console back on, and what is
    // typed reaches it, also what was typed while it was halted.
    void consoleComesBackAfterARestart_data()
    {
        QTest::addColumn<bool>("typedWhileHalted");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QStringList>("answers");
        // The products are not in the typed text, so "54" and "48" can come just from lines that
        // the converter has run.
        QTest::newRow("typed once it is back") << false << QByteArray("print(6 * 9)\n") << QStringList{"54"};
        QTest::newRow("typed while it is halted")
            << true << QByteArray("print(6 * 9)\nprint(6 * 8)\n") << QStringList{"54", "48"};
    }
    void consoleComesBackAfterARestart()
    {
        QFETCH(bool, typedWhileHalted);
        QFETCH(QByteArray, typed);
        QFETCH(QStringList, answers);
        QProcess console;
        // The restart has to happen while the console is open, and it is triggered from this test.
        // A MemoryConverter takes effect between runs, so this needs the simulator on the
        // pseudo-terminal.
        start(console, {"--port", m_sim->slavePath(), "--quiet", "console"});
        QString out;
        // Adds what has arrived since the last call and returns the whole text. QTRY_VERIFY may
        // call it many times without losing anything, and the searches see the output from the
        // beginning.
        const auto output = [&] {
            out += QString::fromLocal8Bit(console.readAllStandardOutput());
            return out;
        };
        console.write("print(6 * 7)\n");
        // The answer together with the next prompt shows that the console works and is waiting
        // before the restart cuts in.
        QTRY_VERIFY_WITH_TIMEOUT(output().contains("42\n> "), 10000);
        m_sim->restart();
        // The banner shows that the restart has begun. The row that types while the console is
        // halted goes on from here at once; the other first waits for a new prompt.
        QTRY_VERIFY_WITH_TIMEOUT(output().contains("BOOTLOADER"), 20000);
        // The resumed console's first prompt, behind the bootloader's banner.
        if (!typedWhileHalted)
            QTRY_VERIFY_WITH_TIMEOUT(output().indexOf("> ", output().indexOf("BOOTLOADER")) > 0, 20000);
        console.write(typed);
        // The end of the input lets the program finish on its own, but only after the halted lines
        // have been delivered: exit code 0 and the answers below depend on that.
        console.closeWriteChannel();
        QVERIFY(console.waitForFinished(30000));
        QCOMPARE(console.exitCode(), 0);
        for (const QString &answer : answers)
            QVERIFY2(output().contains(answer + "\n"), qPrintable(out));
    }

    // The timing block never arrives: the converter is taken for gone, the
    // write ends there and nothing restarts it.
    void writeEndsAtABlockNobodyAcknowledges()
    {
        // As many losses as timing::ACK_ATTEMPTS, so that none of the tool's tries for the timing
        // block gets through.
        m_converter->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), timing::ACK_ATTEMPTS);
        const Run write = runOnSim({"write", "plain.cfg"});
        QCOMPARE(write.exitCode, 1);
        // The list of what was not written begins with the block that failed, as it did not arrive
        // either, and goes on with those that were still to come.
        QCOMPARE(write.errLines, QStringList{"movrant-cli: The converter did not acknowledge \"Timing\" and answers no "
                                             "more; it was not restarted; not written: Timing, LoRa, Set time and "
                                             "date, Lua status"});
        // Byte 6 of a received frame is its id. A reset among the frames would mean that the
        // converter was restarted with half a configuration.
        for (const QByteArray &frame : m_converter->receivedFrames())
            QVERIFY(static_cast<quint8>(frame.at(6)) != CFGMGR_FRAME_CMD_RESET.id);
    }

    // What the converter holds is compared, not how the file spells it.
    void readBackComparesTheBytes_data()
    {
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QStringList>("differences");
        // SPACED_CFG as the converter holds it: spaces gone, letters in upper case, and the blank
        // row between the requests dropped. The Modbus request moves from place 2 to 1 by this, so
        // its response [2, 0, 4] becomes [1, 0, 4].
        QTest::newRow("as written") << R"({"requests": ["105BFE5916", "010300000002C40B"], "responses": [[1, 0, 4]]})"
                                    << QStringList{};
        QTest::newRow("a request differs")
            << R"({"requests": ["105BFE5916", "010300000002C40C"], "responses": [[1, 0, 4]]})"
            << QStringList{R"(requests: written ["105BFE5916","010300000002C40B"], read back ["105BFE5916","010300000002C40C"])"};
        QTest::newRow("response of another request")
            << R"({"requests": ["105BFE5916", "010300000002C40B"], "responses": [[0, 0, 4]]})"
            << QStringList{"responses: written [[1,0,4]], read back [[0,0,4]]"};
    }
    void readBackComparesTheBytes()
    {
        QFETCH(QString, readBack);
        QFETCH(QStringList, differences);
        const TestLog log;
        const FileForSave file = preparedFile(QStringLiteral("spaced.cfg"), QStringLiteral("MBUS"), QDateTime::currentDateTime());
        QVERIFY(file.prepared);
        // The object passed in has the two fields that the rows read back, and both are filled
        // from the prepared file.
        const nlohmann::json written =
            asHeldByConverter(nlohmann::json::parse(R"({"requests": [], "responses": []})"), *file.prepared);
        QCOMPARE(differingFields(written, nlohmann::json::parse(readBack.toStdString())), differences);
    }

    // A long value that differs only past what a line shows is shown from
    // shortly before the difference, not as two equal beginnings.
    void aDifferenceInALongValueShowsWhere()
    {
        // The two scripts agree for 73 characters, 70 "x" and "end", and differ behind that. The
        // excerpt starts 20 characters before the difference, which is 17 "x" and "end". The
        // opening quote is cut away and the closing one is shown, so the two extra spaces can be
        // seen.
        const std::string script = std::string(70, 'x') + "end";
        const nlohmann::json written{{"lua", script}};
        const nlohmann::json readBack{{"lua", script + "  "}};
        const QString shown = QString(17, 'x') + "end";
        QCOMPARE(differingFields(written, readBack),
                 QStringList{"lua: written ..." + shown + "\", read back ..." + shown + "  \""});
    }

    void writeVerifiesRequestsTypedWithSpaces()
    {
        // An M-Bus and a Modbus request: --force past the check of the bus.
        const Run write = runOnSim({"write", "spaced.cfg", "--force"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        // Verified means that "10 5b fe 59 16" from the file and the bytes read back counted as
        // equal despite the different spelling.
        QVERIFY(write.out.contains("Configuration written and verified"));
    }

    // An S0 converter's configuration, Lua script included, read into a file
    // and written back: the script arrives as it was, and the converter
    // restarts once.
    void s0ConfigurationRoundTrip()
    {
        sim::SimOptions s0;
        s0.mode = QStringLiteral("S0");
        useConverter(s0);
        const Run upload = runOnSim({"lua", "upload", "s0.lua"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errLines.join('\n')));

        const Run read = runOnSim({"read", "-o", "s0.cfg"});
        QCOMPARE(read.exitCode, 0);
        const TestLog log;
        // The values that loadConfigFile() starts from say which converter is connected. With S0
        // there, the file is loaded as one for an S0 converter.
        ConfigValues s0Shown;
        s0Shown.connectedTo = QStringLiteral("S0");
        const ConfigLoad load = loadConfigFile(path(QStringLiteral("s0.cfg")), s0Shown);
        // The message can be built even when the check passes, so it must not look into
        // load.failure when there is none.
        QVERIFY2(!load.failure, qPrintable(load.failure ? load.failure->detail.source() : QString()));
        QCOMPARE(load.values.luaCode, QString::fromUtf8(S0_LUA));

        // Drops the frames of the upload and the read, so that the resets counted below are those
        // of the write alone.
        m_converter->clearReceivedFrames();
        const Run write = runOnSim({"write", "s0.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.errLines.join('\n')));
        QVERIFY(write.out.contains("Configuration written and verified"));
        int resets = 0;
        for (const QByteArray &frame : m_converter->receivedFrames())
            resets += static_cast<quint8>(frame.at(6)) == CFGMGR_FRAME_CMD_RESET.id ? 1 : 0;
        // One restart consists of this many reset frames. A second restart, say one for the script
        // and one for the configuration, would double the number.
        QCOMPARE(resets, timing::RESTART_RESET_FRAMES);
    }

    // A verified write and one whose read-back differs, each one record with
    // its converter, backup and configuration hash.
    void writesAreJournalled()
    {
        // A journal file of this test's own, in the shared folder. The count of two records below
        // depends on no other run writing to it.
        const QStringList journal{"--journal", "sqlite:writes.sqlite"};
        const Run info = runOnSim({"info", "--json"});
        const QString devEui = QJsonDocument::fromJson(info.out.toUtf8()).object().value("DEVEUI").toString();
        QVERIFY2(!devEui.isEmpty(), qPrintable(info.out));

        QCOMPARE(runOnSim(journal + QStringList{"write", "plain.cfg"}).exitCode, 0);
        // The replaced text has to match PLAIN_CFG to the letter. If it did not, replace() would
        // change nothing and both writes would send the same configuration.
        writeFile(QStringLiteral("period20.cfg"), QByteArray(PLAIN_CFG).replace("\"period\": 15", "\"period\": 20"));
        // Ten times the tries for one block, so that the timing block stays lost through the whole
        // second write.
        m_converter->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), 10 * timing::ACK_ATTEMPTS);
        QCOMPARE(runOnSim(journal + QStringList{"write", "period20.cfg"}).exitCode, 1);

        // The DEVEUI is asked for in lower case, whatever its spelling in the records: the filter
        // must not depend on it.
        const Run listed = run(journal + QStringList{"journal", "--json", "--device", devEui.toLower()});
        QCOMPARE(listed.exitCode, 0);
        const QJsonArray records = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QCOMPARE(records.size(), 2);
        // Written a record at a time, laid out as the whole array would be.
        QCOMPARE(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Indented)), listed.out);
        // The newest record comes first, so the second write, the one that failed, is record 0.
        const QJsonObject failed = records.at(0).toObject();
        const QJsonObject verified = records.at(1).toObject();
        for (const QJsonObject &record : {failed, verified}) {
            QCOMPARE(record.value("operation").toString(), QStringLiteral("write"));
            QCOMPARE(record.value("DEVEUI").toString(), devEui);
            QCOMPARE(record.value("front_end").toString(), QStringLiteral("command line"));
            QCOMPARE(record.value("port").toString(), m_converter->portName());
            QCOMPARE(record.value("mode").toString(), QStringLiteral("MBUS"));
            // The test process does not change into the working folder, so this holds just if the
            // journal keeps the backup's full path.
            QVERIFY(QFileInfo::exists(record.value("backup_file").toString()));
            // A SHA-256 value has 32 bytes, written as 64 hex digits.
            QCOMPARE(record.value("config_sha256").toString().size(), 64);
        }
        QCOMPARE(verified.value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(verified.value("differing_fields").toArray().size(), 0);
        QCOMPARE(failed.value("result").toString(), QStringLiteral("failed"));
        // A block nobody acknowledges ends the write there, before any read-back.
        QCOMPARE(failed.value("reason").toString(),
                 QStringLiteral("The converter did not acknowledge \"Timing\" and answers no more; it was not "
                                "restarted; not written: Timing, LoRa, Set time and date, Lua status"));
        QCOMPARE(failed.value("differing_fields").toArray(), QJsonArray{});

        // A header row and two records make three lines.
        QCOMPARE(run(journal + QStringList{"journal", "--csv"}).out.count('\n'), 3);
        QCOMPARE(run(journal + QStringList{"journal", "--json", "--device", "0000000000000000"}).out.trimmed(),
                 QStringLiteral("[\n]"));
    }

    // The keys file never goes through a link: not to a file elsewhere, not
    // to a target a dangling link names, not through /dev/stdout into the
    // file the shell redirected to.
    void lorawanExportRefusesALink_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("linkTo");
        QTest::newRow("symlink to a file") << QStringLiteral("abp-link.csv") << QStringLiteral("elsewhere.csv");
        QTest::newRow("dangling symlink") << QStringLiteral("abp-dangling.csv") << QStringLiteral("nothing-yet.csv");
        // On Linux /dev/stdout is itself a symbolic link, so it has to meet the same refusal. The
        // empty linkTo tells the test to make no link of its own and to redirect standard output
        // into the file that must stay unchanged.
        QTest::newRow("/dev/stdout into a file") << QStringLiteral("/dev/stdout") << QString();
    }
    void lorawanExportRefusesALink()
    {
        QFETCH(QString, output);
        QFETCH(QString, linkTo);
        const QByteArray before("kept as it was\n");
        const QString kept = path(linkTo.isEmpty() ? QStringLiteral("shell-out.txt") : linkTo);
        // The dangling link needs a target that does not exist. In the other two cases the file
        // gets a text that must be found unchanged at the end.
        if (linkTo != QLatin1String("nothing-yet.csv")) {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        // The link holds the bare name, which the system resolves from the folder the link is in,
        // so it points to the file next to it.
        if (!linkTo.isEmpty())
            QVERIFY(QFile::link(linkTo, path(output)));

        QProcess process;
        // Opened for appending: a redirection that emptied the file would change it before the
        // program had done anything, and keys written to the end would show up in the comparison.
        process.setStandardOutputFile(linkTo.isEmpty() ? kept : path(QStringLiteral("stdout.txt")), QIODevice::Append);
        process.setReadChannel(QProcess::StandardError);
        // The simulator's keys were never set: --force, to reach the file.
        start(process, {"--port", m_sim->slavePath(), "--quiet", "lorawan-export", "--force", "-o", output});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        // The name appears twice because the message first says which output failed and then what
        // is wrong with it.
        QVERIFY2(err.contains(output + ": " + output + " is a symbolic link"), qPrintable(err));
        if (linkTo == QLatin1String("nothing-yet.csv")) {
            QVERIFY(!QFileInfo::exists(kept));
        } else {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        // The link itself must survive too; replacing it with a regular file would also have kept
        // the target unchanged.
        if (!linkTo.isEmpty())
            QVERIFY(QFileInfo(path(output)).isSymLink());
    }

    // Defaults in place of a block that went unanswered would pass for what
    // the converter holds: the read ends without a file, naming the block.
    void readRefusesWhatWentUnanswered()
    {
        // The lost frames are read requests whose payload begins as a request for the whole timing
        // block does. Reads of other blocks are answered, so the message has to name this one. The
        // count of 1000 is meant to outlast the tool's repeats.
        m_converter->loseFrames(static_cast<quint8>(CFGMGR_FRAME_CMD_GET_FRAME.id),
                          blockReadRequest(CFGMGR_FRAME_TIMING.id, 0, CFGMGR_FRAME_TIMING.size), 1000);
        const Run read = runOnSim({"read", "-o", "unanswered.cfg"});
        QCOMPARE(read.exitCode, 1);
        QVERIFY2(read.errLines.join('\n').contains("the converter did not answer the read of timing"),
                 qPrintable(read.errLines.join('\n')));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("unanswered.cfg"))));
    }

    // One row per converter into a file only its owner may read; the keys
    // reach neither standard output, the run log nor the journal.
    void lorawanExportKeepsTheKeysInItsFile()
    {
        MemoryConverter second;
        QString error;
        // DEVADDR, DEVEUI, NWSKEY, APPSKEY: keys that no trace holds by chance.
        const QString identity = QStringLiteral("26011B2C" "70B3D57ED00012%1" "C1A55E55104D3E7A1B2C3D4E5F6071%1"
                                                "A5E5510C1D3E7A1B2C3D4E5F60718293");
        // arg() fills both places marked %1, so the converters differ in DEVEUI (70B3D57ED0001201
        // and 70B3D57ED0001202) and in NWSKEY, and share DEVADDR and APPSKEY. A letter has to
        // follow each %1, since arg() would read a digit there as part of the marker's number.
        QVERIFY(m_converter->loadState({{"identity", identity.arg("01")}}, &error));
        QVERIFY(second.loadState({{"identity", identity.arg("02")}}, &error));
        // Names the second port; runOnSim() puts the first in front. With a log folder of its own,
        // the search below reads the logs of these two exports and no others.
        const QStringList ports{"--port", second.portName(), "--log-dir", "export-log"};
        const Run csv = runOnSim(ports + QStringList{"lorawan-export", "-o", "abp.csv"}, {}, {&second});
        QVERIFY2(csv.exitCode == 0, qPrintable(csv.errLines.join('\n')));
        QFile file(path(QStringLiteral("abp.csv")));
        // Qt reports the rights of the file's owner and of the current user in separate bits, so
        // both pairs are expected. The mask also covers group and others, whose bits must be off.
        QCOMPARE(file.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // The header and one row for each of the two converters.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), QStringLiteral("DEVEUI,DEVADDR,NWSKEY,APPSKEY"));
        // The columns follow the header: cell 2 is the NWSKEY and cell 3 the APPSKEY, the two that
        // are searched for below.
        const QStringList cells = lines.at(1).split(',');
        QCOMPARE(cells.size(), 4);

        const Run query =
            runOnSim(ports + QStringList{"lorawan-export", "-o", "abp.txt", "--format", "lora-query"}, {}, {&second});
        QCOMPARE(query.exitCode, 0);
        QFile commands(path(QStringLiteral("abp.txt")));
        QVERIFY(commands.open(QIODevice::ReadOnly));
        const QByteArray commandText = commands.readAll();
        QCOMPARE(commandText.count("lora-query -a "), 2);
        QVERIFY(commandText.contains(cells.at(2).toLatin1()));

        // Gathers in one array the places where no key may appear: both output streams, the run
        // logs and the journal, if there is one.
        QByteArray elsewhere = (csv.out + query.out + csv.errLines.join('\n') + query.errLines.join('\n')).toLatin1();
        for (const QString &name : QDir(path(QStringLiteral("export-log"))).entryList(QDir::Files)) {
            QFile log(path(QStringLiteral("export-log/")) + name);
            QVERIFY(log.open(QIODevice::ReadOnly));
            elsewhere += log.readAll();
        }
        QFile journal(path(QStringLiteral("journal.sqlite")));
        if (journal.open(QIODevice::ReadOnly))
            elsewhere += journal.readAll();
        // Shows that the gathered text really holds the exports' messages. On an empty array the
        // search for the keys would pass without proving anything.
        QVERIFY(elsewhere.contains("Exported 2 converter(s)"));
        for (const QString &key : {cells.at(2), cells.at(3), DEFAULT_APPLICATION_KEY})
            QVERIFY2(!elsewhere.contains(key.toLatin1()), qPrintable(key));
    }

    // Two converters that carry the same identity: a network server would
    // take only one of them, so the export says so (and still exports both).
    void lorawanExportWarnsAboutADevEuiMetTwice()
    {
        MemoryConverter second;
        QString error;
        QVERIFY(m_converter->loadState({{"identity", SET_IDENTITY}}, &error));
        QVERIFY(second.loadState({{"identity", SET_IDENTITY}}, &error));
        const Run result = runOnSim({"--port", second.portName(), "lorawan-export", "-o", "twice.csv"}, {}, {&second});
        QVERIFY2(result.exitCode == 0, qPrintable(result.transcript()));
        // The ports are named in the order of the command line, where runOnSim() puts m_converter
        // first.
        QCOMPARE(result.errLines, QStringList{QStringLiteral("movrant-cli: warning: DEVEUI 70B3D57ED0001201 is on %1 and on "
                                                             "%2: a network server takes only one of them")
                                                  .arg(m_converter->portName(), second.portName())});
    }

    // Each device command shows one bar from 0 to 100 over all its steps
    // (load, write, restart, read-back...) and ends with what it did and in
    // how long (the test clock stands still: 0.0 s).
    void commandsEndWithWhatWasDone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("closingLine");
        QTest::newRow("write") << QStringList{"write", "plain.cfg"} << "^write: \\d+ frames, verified, 0\\.0 s$";
        QTest::newRow("read") << QStringList{"read", "-o", "shown.cfg"} << "^read: configuration saved to shown\\.cfg, 0\\.0 s$";
        // The file has 4,100 bytes. The closing line counts the 4,096 of firmware and leaves out
        // the trailer.
        QTest::newRow("flash") << QStringList{"flash", "shown.bin", "--force"} << "^flash: 4,096 bytes in 0\\.0 s$";
    }
    void commandsEndWithWhatWasDone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, closingLine);
        QByteArray firmware(4096, '\xFF');
        firmware.replace(0, 4, "\x01\xFF\x02\xFF");
        writeFile(QStringLiteral("shown.bin"), firmware + QByteArray::fromHex("00010000"));

        // runOnSim() would add --quiet, and the progress lines are what is tested here. The log
        // folder is a separate one as well.
        const Run shown = inMemory(m_cli).run({m_converter.get()},
                                              QStringList{"--port", m_converter->portName(), "--log-dir", "shown"} + arguments);

        QVERIFY2(shown.exitCode == 0, qPrintable(shown.transcript()));
        QVERIFY2(QRegularExpression(closingLine).match(shown.errLines.last()).hasMatch(), qPrintable(shown.transcript()));
        // Starting at -1 lets a first line of "0%" pass. After that each percentage has to be
        // larger than the one before: a step that began a bar of its own would fall back and fail
        // here, and so would a value shown twice.
        int last = -1;
        for (const QString &line : shown.errLines.filter(QRegularExpression("^\\d+%$"))) {
            const int percent = line.chopped(1).toInt();
            QVERIFY2(percent > last, qPrintable(shown.errLines.join('\n')));
            last = percent;
        }
        QCOMPARE(last, 100);
        // The bar reaches 100 directly before the closing line, with nothing printed between them.
        QCOMPARE(shown.errLines.at(shown.errLines.size() - 2), QStringLiteral("100%"));
    }

    void ctrlCEndsAWriteCleanly()
    {
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        start(process, {"--port", m_sim->slavePath(), "--log-dir", "interrupted", "write", "plain.cfg"});
        QByteArray err;
        // Waits until the write has begun, so that the signal does not hit the program while it
        // still loads or makes its backup.
        while (!err.contains("Saving") && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("Saving"), err.constData());
        // SIGINT is what a terminal sends for Ctrl-C. The program has to catch it and leave by
        // itself with exit code 1, since the default action would end it without the closing
        // message.
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(30000));
        err += process.readAllStandardError();
        QVERIFY2(process.exitCode() == 1, err.constData());
        const QByteArray last = err.trimmed().split('\n').last();
        QVERIFY2(last.startsWith("movrant-cli: stopped by Ctrl-C during the write; not written: "), err.constData());
        // The bar stays where the write was stopped: what the stopping worker
        // still reports (its 100, its error) is not shown.
        const QStringList percentages = QString::fromLocal8Bit(err).split('\n').filter(QRegularExpression("^\\d+%$"));
        QVERIFY2(!percentages.isEmpty() && percentages.last() != "100%", err.constData());
        QVERIFY2(!err.contains("Error"), err.constData());

        const QStringList logs = QDir(path(QStringLiteral("interrupted"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(path(QStringLiteral("interrupted/")) + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("Ctrl-C"));
        // The log has to record both the interruption and the closed port, so the stop goes
        // through the ordinary end of a session.
        QVERIFY(text.contains("Disconnected from"));
        // The converter answers again at once: nothing was left half-open.
        QCOMPARE(runOnPort(m_sim->slavePath(), {"info"}).exitCode, 0);
    }
};

// The tests need an event loop but no window, so an application object without a GUI is enough.
// The class with Q_OBJECT is defined in a source file, which is why the code generated by moc is
// included behind it.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
