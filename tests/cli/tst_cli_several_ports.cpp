// movrant-cli serving several converters at once: each port with its own
// session, run log and journal record, one summary line per port, and a
// converter that fails leaving the others untouched. The ports' own paths
// (their run logs' names, signals while both are busy) on pseudo-terminals,
// the rest with the converters in memory.

#include "CliProcess.h"
#include "ConverterSim.h"
#include "TestLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

const QByteArray SITE_CFG = R"({
    "connection": {"baudrate": 2400, "data_bits": 8, "parity": 2, "retry": 3, "stop_bits": 1, "timeout": 3000, "use_lua": 0},
    "lora": {"ADR": 1, "confirmed": 0, "data_rate": "SF7/125KHz", "tx_power": 14},
    "period": 25,
    "requests": ["105BFE5916"],
    "responses": [[0, 1, 2]]
})";

// DEVADDR, DEVEUI, NWSKEY, APPSKEY of each converter.
const std::array<QString, 2> IDENTITIES{
    QStringLiteral("26011B2C" "70B3D57ED0001201" "00112233445566778899AABBCCDDEEFF" "FFEEDDCCBBAA99887766554433221100"),
    QStringLiteral("26011B2D" "70B3D57ED0001202" "0123456789ABCDEF0123456789ABCDEF" "FEDCBA9876543210FEDCBA9876543210"),
};
// Characters 9 to 24 of the entry at the same index in IDENTITIES. Change the two arrays together,
// since journal records and file names are matched against this one.
const std::array<QString, 2> DEVEUIS{QStringLiteral("70B3D57ED0001201"), QStringLiteral("70B3D57ED0001202")};

using Run = CliProcess::Run;

// In memory every answer is in the line's buffer before its wait begins.
const QString IN_MEMORY_TIMING_SCALE = QStringLiteral("0.1");

} // namespace

class TestCliSeveralPorts : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CliProcess m_cli;
    std::array<std::unique_ptr<sim::ConverterSim>, 2> m_sims;
    std::array<std::unique_ptr<MemoryConverter>, 2> m_converters;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString port(int i) const { return m_sims.at(i)->slavePath(); }
    QStringList bothPorts() const { return {"--port", port(0), "--port", port(1)}; }
    QString memoryPort(int i) const { return m_converters.at(i)->portName(); }
    QStringList bothMemoryPorts() const { return {"--port", memoryPort(0), "--port", memoryPort(1)}; }

    // The command line with these converters in memory.
    Run runInMemory(const QList<MemoryConverter *> &converters, const QStringList &arguments) const
    {
        CliProcess inMemory = m_cli;
        inMemory.timingScale = IN_MEMORY_TIMING_SCALE;
        return inMemory.run(converters, arguments);
    }
    // The same on both converters in memory, named first.
    Run runOnBoth(const QStringList &arguments) const
    {
        return runInMemory({m_converters.at(0).get(), m_converters.at(1).get()}, bothMemoryPorts() + arguments);
    }

    // The run logs in `folder`, by file name.
    QMap<QString, QByteArray> runLogs(const QString &folder) const
    {
        QMap<QString, QByteArray> logs;
        const QDir dir(path(folder));
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                logs.insert(name, file.readAll());
        }
        return logs;
    }

    // A write on both ports, returned once both are saving.
    // Both converters stop acknowledging at the timing block, so that a write
    // is surely in the middle of its blocks when it is stopped; they answer
    // again once the test lets them.
    void stallWritesAtTheTimingBlock()
    {
        for (const std::unique_ptr<sim::ConverterSim> &converter : m_sims)
            converter->setBreakdown({sim::Breakdown::Kind::FallSilent, 2, 0});
    }
    void answerAgain()
    {
        for (const std::unique_ptr<sim::ConverterSim> &converter : m_sims)
            converter->setFault(sim::Fault::None);
    }

    void startWrite(QProcess &process, const QStringList &options) const
    {
        process.setReadChannel(QProcess::StandardError);
        m_cli.start(process, bothPorts() + options + QStringList{"write", "site.cfg"});
        QByteArray err;
        while (err.count("Saving") < 2 && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        QVERIFY2(err.count("Saving") >= 2, err.constData());
    }

    static QStringList lastLines(const Run &run, int count)
    {
        // Works from the number of newlines, so it relies on output that ends in one and has no
        // blank lines. With "a\nb\nc\n" and a count of 2 it skips 3 - 2 = 1 line and returns b and
        // c.
        return run.out.split('\n', Qt::SkipEmptyParts).mid(qMax(0, run.out.count('\n') - count));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli.workingDirectory = m_dir.path();
        m_cli.clock = QStringLiteral("2026-03-04T05:06:07.000");
        // Keeps the settings of whoever runs the tests out of the result.
        m_cli.extraEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("settings")));
        QFile file(path(QStringLiteral("site.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SITE_CFG);
    }

    void init()
    {
        for (int i = 0; i < 2; ++i) {
            m_sims.at(i) = std::make_unique<sim::ConverterSim>();
            QString error;
            QVERIFY2(m_sims.at(i)->loadState({{"identity", IDENTITIES.at(i)}}, &error), qPrintable(error));
            QVERIFY2(m_sims.at(i)->start(&error), qPrintable(error));
            m_converters.at(i) = std::make_unique<MemoryConverter>();
            QVERIFY2(m_converters.at(i)->loadState({{"identity", IDENTITIES.at(i)}}, &error), qPrintable(error));
        }
    }

    void cleanup()
    {
        for (std::unique_ptr<sim::ConverterSim> &converter : m_sims)
            converter.reset();
        for (std::unique_ptr<MemoryConverter> &converter : m_converters)
            converter.reset();
    }

    void writesEveryPortWithItsOwnLogAndRecord()
    {
        const QStringList journal{"--journal", "sqlite:fleet.sqlite", "--log-dir", "fleet-log", "--quiet"};
        const QJsonObject before = m_sims.at(0)->state();
        const Run written = m_cli.run(bothPorts() + journal + QStringList{"write", "site.cfg"});
        QVERIFY2(written.exitCode == 0, qPrintable(written.transcript()));
        QCOMPARE(lastLines(written, 2), (QStringList{port(0) + ": OK", port(1) + ": OK"}));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(written.out.contains(port(i) + ": Configuration written and verified"), qPrintable(written.out));
        // Without this check, two converters that were both left unwritten would pass the
        // comparison that follows.
        QVERIFY(m_sims.at(0)->state().value("blocks") != before.value("blocks"));
        QCOMPARE(m_sims.at(0)->state().value("blocks"), m_sims.at(1)->state().value("blocks"));

        // The process's log, and one per port that names that port and no other.
        const QMap<QString, QByteArray> logs = runLogs(QStringLiteral("fleet-log"));
        QCOMPARE(logs.size(), 3);
        QVERIFY(logs.contains(QStringLiteral("20260304050607.txt")));
        for (int i = 0; i < 2; ++i) {
            // Drops the leading "/dev/" and turns the remaining slashes into underscores:
            // /dev/pts/3 gives 20260304050607-pts_3.txt.
            const QString name = QStringLiteral("20260304050607-%1.txt").arg(port(i).mid(5).replace('/', '_'));
            QVERIFY2(logs.contains(name), qPrintable(logs.keys().join(' ')));
            QVERIFY(logs.value(name).contains("Connected to " + port(i).toUtf8() + '\n'));
            // The newline ends the port name, so that /dev/pts/1 is not found in a line about
            // /dev/pts/12.
            QVERIFY(!logs.value(name).contains("Connected to " + port(1 - i).toUtf8() + '\n'));
            // The workers' lines too: the load before the backup is this port's.
            QVERIFY(logs.value(name).contains("Disconnected from"));
        }
        QVERIFY(logs.value(QStringLiteral("20260304050607.txt")).contains(port(1).toUtf8() + ": OK"));

        // Run only after the logs were gathered, as it is given the same log folder.
        const Run listed = m_cli.run(journal + QStringList{"journal", "--json"});
        const QJsonArray records = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QCOMPARE(records.size(), 2);
        QStringList devEuis;
        for (const QJsonValue &value : records) {
            const QJsonObject record = value.toObject();
            QCOMPARE(record.value("operation").toString(), QStringLiteral("write"));
            QCOMPARE(record.value("result").toString(), QStringLiteral("ok"));
            QVERIFY(QFileInfo::exists(record.value("backup_file").toString()));
            // A DevEUI that is not the first one counts as port 1, even an unknown one; the sorted
            // comparison after the loop catches that, and a duplicate too.
            QCOMPARE(record.value("port").toString(), port(DEVEUIS.at(0) == record.value("DEVEUI").toString() ? 0 : 1));
            devEuis << record.value("DEVEUI").toString();
        }
        // Sorted so that the order in which the two ports finished does not matter.
        devEuis.sort();
        QCOMPARE(devEuis, (QStringList{DEVEUIS.at(0), DEVEUIS.at(1)}));
    }

    // One converter silent, one port missing: the third is written all the same.
    void failingPortsLeaveTheOthers()
    {
        m_converters.at(1)->setFault(sim::Fault::Silent);
        const QJsonObject before = m_converters.at(1)->state();
        const QString missing = path(QStringLiteral("no-such-port"));
        const Run written = runOnBoth({"--port", missing, "--quiet", "write", "site.cfg"});
        QCOMPARE(written.exitCode, 1);
        const QStringList summary = lastLines(written, 3);
        QCOMPARE(summary.value(0), memoryPort(0) + ": OK");
        QVERIFY2(summary.value(1).startsWith(memoryPort(1) + ": FAILED: the converter does not answer"), qPrintable(summary.value(1)));
        QVERIFY2(summary.value(2).startsWith(missing + ": FAILED: Could not open port " + missing + ": "),
                 qPrintable(summary.value(2)));
        // Each failure also on standard error, with its port.
        QVERIFY(written.errLines.contains("movrant-cli: " + summary.value(1).replace(": FAILED: ", ": ")));
        QCOMPARE(m_converters.at(1)->state(), before);
        QVERIFY(written.out.contains(memoryPort(0) + ": Configuration written and verified"));
    }

    void readNamesEachFileByItsDevEui()
    {
        const Run read = runOnBoth({"--quiet", "read", "-o", "site"});
        QVERIFY2(read.exitCode == 0, qPrintable(read.transcript()));
        for (const QString &devEui : DEVEUIS)
            QVERIFY2(QFileInfo::exists(path("site/" + devEui + ".cfg")), qPrintable(read.out));
    }

    // One converter's unreadable compatibility value is its own refusal
    // (exit 1), not bad usage for all: the other takes the file.
    void oneConvertersRefusalIsItsOwnFailure()
    {
        sim::SimOptions unreadable;
        unreadable.compatibilityAnswer = "garbage";
        MemoryConverter refusing(unreadable);
        const quint32 compat = static_cast<quint32>(m_converters.at(0)->state().value("compatibility").toDouble());
        QByteArray trailer(4, '\0');
        for (int i = 0; i < 4; ++i)
            trailer[i] = static_cast<char>(compat >> (8 * i));
        QFile file(path(QStringLiteral("fits.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2 * 2048, '\x5A') + trailer);
        file.close();

        const Run flashed =
            runInMemory({m_converters.at(0).get(), &refusing},
                        {"--port", memoryPort(0), "--port", refusing.portName(), "--quiet", "flash", "fits.bin"});
        QCOMPARE(flashed.exitCode, 1);
        const QStringList summary = lastLines(flashed, 2);
        QCOMPARE(summary.value(0), memoryPort(0) + ": OK");
        QVERIFY2(summary.value(1).startsWith(refusing.portName() + ": FAILED: ")
                     && summary.value(1).contains("compatibility value could not be read"),
                 qPrintable(flashed.transcript()));
        QVERIFY(refusing.bootloaderCommands().isEmpty());
    }

    // Two blank converters tell the same DEVEUI, and the folder holds an
    // earlier run's file of that name: each converter gets a file of its own,
    // named on its line, and the earlier one stays.
    void readNeverReplacesAFileOfTheSameName()
    {
        const QString blank = QStringLiteral("FFFFFFFFFFFFFFFF");
        std::array<MemoryConverter, 2> twins;
        QStringList ports;
        for (MemoryConverter &twin : twins) {
            QString error;
            QVERIFY2(twin.loadState({{"identity", "26011B2E" + blank + QString(64, 'F')}}, &error), qPrintable(error));
            ports << "--port" << twin.portName();
        }
        QVERIFY(QDir(m_dir.path()).mkpath("twins"));
        QFile earlier(path("twins/" + blank + ".cfg"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run");
        earlier.close();

        const Run read = runInMemory({&twins.at(0), &twins.at(1)}, ports + QStringList{"--quiet", "read", "-o", "twins"});
        QVERIFY2(read.exitCode == 0, qPrintable(read.transcript()));
        QStringList written;
        for (const MemoryConverter &twin : twins) {
            const QStringList lines = read.out.split('\n').filter(twin.portName() + ": Configuration written to ");
            QCOMPARE(lines.size(), 1);
            written << lines.first().section(QStringLiteral(" written to "), 1);
        }
        written.sort();
        QCOMPARE(written, (QStringList{"twins/" + blank + "-2.cfg", "twins/" + blank + "-3.cfg"}));
        for (const QString &file : written) {
            QFile cfg(path(file));
            QVERIFY(cfg.open(QIODevice::ReadOnly));
            QVERIFY(cfg.readAll().contains("\"requests\""));
        }
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier run"));
    }

    // Ctrl-C, SIGTERM and SIGHUP (the terminal closed) alike: every port
    // stops, names the blocks it did not write, keeps a "stopped" record,
    // and every run log ends with its last line.
    void stopSignalStopsEveryPort_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outputGone");
        QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("Ctrl-C") << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM") << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << QStringLiteral("SIGHUP") << false;
        // The terminal took the reader of the output with it (a pipe into tee).
        QTest::newRow("SIGHUP, standard output gone") << int(SIGHUP) << QStringLiteral("SIGHUP") << true;
    }
    void stopSignalStopsEveryPort()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        QFETCH(bool, outputGone);
        const QString logDir = QStringLiteral("stopped-%1-%2").arg(name).arg(outputGone);
        const QStringList journal{"--journal", "sqlite:" + logDir + ".sqlite"};
        QProcess process;
        QProcess reader;
        if (outputGone) {
            process.setStandardOutputProcess(&reader);
            reader.start(QStringLiteral("cat"), QStringList{});
        }
        stallWritesAtTheTimingBlock();
        startWrite(process, journal + QStringList{"--log-dir", logDir});
        if (outputGone) {
            reader.kill();
            QVERIFY(reader.waitForFinished(30000));
        }
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
        QVERIFY(process.waitForFinished(30000));
        answerAgain();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        for (int i = 0; i < 2 && !outputGone; ++i)
            QVERIFY2(out.contains(port(i) + ": FAILED: stopped by " + name + " during the write; not written: "),
                     qPrintable(out));

        const Run listed = m_cli.run(journal + QStringList{"journal", "--json"});
        const QJsonArray records = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QCOMPARE(records.size(), 2);
        for (const QJsonValue &value : records) {
            QCOMPARE(value.toObject().value("result").toString(), QStringLiteral("stopped"));
            QVERIFY2(value.toObject().value("reason").toString().startsWith("stopped by " + name + " during the write; not written: "),
                     qPrintable(value.toObject().value("reason").toString()));
        }
        const QMap<QString, QByteArray> logs = runLogs(logDir);
        QCOMPARE(logs.size(), 3);
        for (auto log = logs.cbegin(); log != logs.cend(); ++log) {
            const QByteArray last = log.value().trimmed().split('\n').last();
            QVERIFY2(last.endsWith(" with exit code 1"), qPrintable(log.key() + ": " + last));
            QVERIFY2(log.value().contains(name.toUtf8() + ": stopping") || log.key().contains('-'), qPrintable(log.key()));
        }
        // Both converters answer again at once: nothing was left half-open.
        QCOMPARE(m_cli.run(bothPorts() + QStringList{"--quiet", "info"}).exitCode, 0);
    }

    // A second signal does not wait for the ports: the process ends by it.
    void secondSignalEndsAtOnce()
    {
        QProcess process;
        stallWritesAtTheTimingBlock();
        startWrite(process, {"--log-dir", "twice"});
        const pid_t pid = static_cast<pid_t>(process.processId());
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QCOMPARE(::kill(pid, SIGINT), 0);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    // The line lost in the middle of a write: the terminal and the journal
    // name the blocks that did not get there, not the run log alone.
    void lostLineNamesTheBlocksNotWritten()
    {
        m_converters.at(1)->setBreakdown({sim::Breakdown::Kind::Vanish, 2, 0});  // at the timing block
        const QStringList journal{"--journal", "sqlite:lost.sqlite", "--quiet"};
        const Run written = runOnBoth(journal + QStringList{"write", "site.cfg"});
        QCOMPARE(written.exitCode, 1);
        const QString says = QStringLiteral("; not written: Timing, LoRa, Set time and date, Lua status");
        const QString summary = lastLines(written, 1).value(0);
        QVERIFY2(summary.startsWith(memoryPort(1) + ": FAILED: ") && summary.endsWith(says), qPrintable(written.transcript()));
        QVERIFY(written.errLines.filter(says).size() == 1);
        const QJsonArray records =
            QJsonDocument::fromJson(m_cli.run(journal + QStringList{"journal", "--json"}).out.toUtf8()).array();
        QCOMPARE(records.size(), 2);
        QStringList reasons;
        for (const QJsonValue &value : records)
            reasons << value.toObject().value("reason").toString();
        QCOMPARE(reasons.filter(says).size(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliSeveralPorts)
#include "tst_cli_several_ports.moc"
