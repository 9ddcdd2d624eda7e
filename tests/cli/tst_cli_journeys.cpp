// Whole journeys through movrant-cli against simulated converters, one row
// per mode. What counts is what the simulators store afterwards (their state
// dumps), not what the tool says it did. The converters are in memory
// (MemoryConverter); one journey also runs the shipped movrant-cli on a
// pseudo-terminal, so that the real path stays in the journeys too.
#include "CliProcess.h"
#include "ConverterSim.h"
#include "MemoryConverter.h"
#include "StandInCompiler.h"
#include "TestLog.h"
#include "base/ProtocolTiming.h"
#include "link/FrameCatalogue.h"
#include "lua/LuaCompiler.h"
#include "lua/LuaImage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <type_traits>

namespace {

const QString CLOCK = QStringLiteral("2026-03-04T05:06:07.000");
const QString CLOCK_AS_STORED = QStringLiteral("2026-03-04T05:06:07");

bool hasBus(const QString &mode) { return mode == QLatin1String("MBUS") || mode == QLatin1String("RS485"); }

// Two sites, so that every write has something to change. Site 0's scripts
// carry letters outside ASCII.
QByteArray siteScript(int site, bool nbiot)
{
    const QByteArray send = nbiot ? "api.nbSend" : "api.loraSend";
    if (site == 0)
        return "-- Z\xC3\xA4hler \xC4\x8D\xC4\x87\xC5\xBE\nfunction onStartup()\nend\nfunction onWake()\n  " + send
               + "(\"\xC2\xB5s\")\nend\n";
    return "function onStartup()\nend\nfunction onWake()\n  " + send + "(2)\nend\n";
}

// A site's configuration as the converter stores it (hex, trailing 0xFF
// left out as in the simulator's dump).
QJsonObject siteBlocks(const QString &mode, bool nbiot, int site, bool lua)
{
    const bool rs485 = mode == QLatin1String("RS485");
    QJsonObject blocks;
    if (hasBus(mode)) {
        blocks[rs485 ? "4" : "1"] = site == 0 ? "600900000201B80B0308" : "802500000001D0070208";
        if (rs485)
            blocks["9"] = site == 0 ? "08010300000002C40B080104000A000111CA00" : "080203001000014A3B00";
        else
            blocks["5"] = site == 0 ? "05105B015C1605107B017C1600" : "05105BFE591600";
        blocks[rs485 ? "10" : "6"] = site == 0 ? "000304011304FF0000" : "000002FF0000";
    }
    blocks["2"] = site == 0 ? "0F00" : "3C00";
    if (nbiot)
        blocks["32"] = site == 0 ? "0A00000133160000" : "C0A80102901F0100";
    else
        blocks["3"] = site == 0 ? "0001050E" : "01000008";
    blocks["19"] = lua ? "0100" : "0000";
    return blocks;
}

// What a failed upload leaves of the converter.
enum class ConverterAfter {
    Untouched,  // nothing stored changed
    Spoilt,     // part of the new script replaced the old one; it answers again later
    Gone,       // its line closed
};

// Where the converters of a journey are: in memory behind the command line's
// port names, or simulators on pseudo-terminals that movrant-cli opens.
enum class Line {
    InMemory,
    PseudoTerminal,
};

const char *const IDENTITIES[] = {
    "26011B2C4D4F5652414E5401" "00112233445566778899AABBCCDDEEFF" "FFEEDDCCBBAA99887766554433221100",
    "26011B2D4D4F5652414E5402" "0123456789ABCDEF0123456789ABCDEF" "FEDCBA9876543210FEDCBA9876543210",
};

// What two converters must agree on after a copy: not their own identity,
// hardware or the time each was last given.
const QStringList OWN_TO_EACH_CONVERTER{"identity", "compatibility", "time"};

// Key by key (blocks one by one), what `actual` holds that `expected` does
// not, a line each: text, so that a failed comparison shows them.
QString stateDifferences(const QJsonObject &expected, const QJsonObject &actual, const QStringList &ignored)
{
    QJsonObject flatExpected, flatActual;
    const auto flatten = [&ignored](const QJsonObject &state, QJsonObject &flat) {
        for (auto item = state.begin(); item != state.end(); ++item) {
            if (ignored.contains(item.key()))
                continue;
            if (!item.value().isObject()) {
                flat[item.key()] = item.value();
                continue;
            }
            const QJsonObject inner = item.value().toObject();
            for (auto member = inner.begin(); member != inner.end(); ++member)
                flat[item.key() + QLatin1Char('/') + member.key()] = member.value();
        }
    };
    flatten(expected, flatExpected);
    flatten(actual, flatActual);
    QStringList keys = flatExpected.keys() + flatActual.keys();
    keys.removeDuplicates();
    QStringList lines;
    for (const QString &key : keys) {
        if (flatExpected.value(key) != flatActual.value(key))
            lines << QStringLiteral("%1: expected %2, holds %3")
                         .arg(key, flatExpected.value(key).toVariant().toString(),
                              flatActual.value(key).toVariant().toString());
    }
    return lines.join(QLatin1Char('\n'));
}

template <typename Converter>
int restarts(const Converter &converter)
{
    int resetFrames = 0;
    for (const QByteArray &frame : converter.receivedFrames())
        resetFrames += static_cast<quint8>(frame.at(6)) == CFGMGR_FRAME_CMD_RESET.id ? 1 : 0;
    return resetFrames / timing::RESTART_RESET_FRAMES;
}

QString backupNamedIn(const QString &out)
{
    static const QRegularExpression line(QStringLiteral("^Backup written to (.+)$"), QRegularExpression::MultilineOption);
    return line.match(out).captured(1);
}

} // namespace

Q_DECLARE_METATYPE(ConverterAfter)
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(sim::Breakdown)

class TestCliJourneys : public QObject {
    Q_OBJECT

private:
    TestLog m_log;  // for the compiles of the converters' scripts
    std::unique_ptr<StandInCompiler> m_compiler;
    std::unique_ptr<QTemporaryDir> m_dir;
    CliProcess m_cli;
    CliProcess m_cliOnPseudoTerminal;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The image the tool uploads for the script, as the converter stores it.
    QByteArray luaImage(const QByteArray &script) const
    {
        const Result<QByteArray> compiled = compileLua(script, m_compiler->setup());
        if (!compiled)
            qFatal("the stand-in compiler failed: %s", qPrintable(compiled.failure().detail.source()));
        return assembleLuaImage(*compiled, script);
    }

    // A converter of `mode` holding site `site`'s configuration, in memory
    // (MemoryConverter) or on a pseudo-terminal (sim::ConverterSim). The
    // modes that run only Lua always hold a script.
    template <typename Converter>
    std::unique_ptr<Converter> converter(const QString &mode, bool nbiot, int site, bool lua) const
    {
        lua = lua || !hasBus(mode);
        sim::SimOptions options;
        options.mode = mode;
        options.nbiot = nbiot;
        auto converter = std::make_unique<Converter>(options);
        QJsonObject state{{"identity", IDENTITIES[site]}, {"blocks", siteBlocks(mode, nbiot, site, lua)},
                          {"time", "2019-12-24T08:05:09"}};
        if (lua)
            state["lua"] = QString::fromLatin1(luaImage(siteScript(site, nbiot)).toHex().toUpper());
        QString error;
        if (!converter->loadState(state, &error))
            qFatal("simulator: %s", qPrintable(error));
        if constexpr (std::is_same_v<Converter, sim::ConverterSim>) {
            if (!converter->start(&error))
                qFatal("simulator: %s", qPrintable(error));
        }
        return converter;
    }
    std::unique_ptr<MemoryConverter> converter(const QString &mode, bool nbiot, int site, bool lua) const
    {
        return converter<MemoryConverter>(mode, nbiot, site, lua);
    }

    // The device commands: the port, quiet, and the stand-in compiler.
    static QStringList deviceCommand(const QString &port, const QString &compilerDir, const QStringList &arguments)
    {
        return QStringList{QStringLiteral("--port"), port, QStringLiteral("--quiet"), QStringLiteral("--compiler-dir"),
                           compilerDir}
               + arguments;
    }
    CliProcess::Run runOn(MemoryConverter &converter, const QStringList &arguments) const
    {
        return m_cli.run({&converter}, deviceCommand(converter.portName(), m_compiler->directory.path(), arguments));
    }
    CliProcess::Run runOn(const sim::ConverterSim &converter, const QStringList &arguments) const
    {
        return m_cliOnPseudoTerminal.run(
            deviceCommand(converter.slavePath(), m_compiler->directory.path(), arguments));
    }

    // Site 0's configuration file with a script, as a person writes one.
    void writeSiteFile(const QString &mode, bool nbiot, const QByteArray &script) const
    {
        QJsonObject document{{"period", 15}, {"lua", QString::fromUtf8(script)}};
        if (hasBus(mode)) {
            document["connection"] = QJsonObject{{"baudrate", 2400}, {"data_bits", 8}, {"parity", 2}, {"retry", 3},
                                                 {"stop_bits", 1},    {"timeout", 3000}, {"use_lua", 1}};
            // A frame of the converter's own bus: the other bus's is refused.
            document["requests"] = QJsonArray{mode == QLatin1String("RS485") ? "010300000002C40B" : "105B015C16"};
            // Braces around a lone QJsonArray copy it with some compilers: the row is a QJsonValue.
            document["responses"] = QJsonArray{QJsonValue(QJsonArray{0, 3, 4})};
        }
        if (nbiot)
            document["nbiot"] = QJsonObject{{"ip", "10.0.0.1"}, {"port", 5683}, {"protocol", "UDP"}};
        else
            document["lora"] = QJsonObject{{"ADR", 1}, {"confirmed", 0}, {"data_rate", "SF7/125KHz"}, {"tx_power", 14}};
        writeFile(QStringLiteral("site.cfg"), QJsonDocument(document).toJson());
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // One row per mode; NB-IoT where it changes the blocks, Lua where it is
    // a choice. In memory, and one on pseudo-terminals.
    static void addModeRows()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<bool>("lua");
        QTest::addColumn<Line>("line");
        QTest::newRow("MBUS") << QString("MBUS") << false << false << Line::InMemory;
        QTest::newRow("MBUS, NB-IoT, Lua") << QString("MBUS") << true << true << Line::InMemory;
        QTest::newRow("RS485") << QString("RS485") << false << false << Line::InMemory;
        QTest::newRow("S0") << QString("S0") << false << true << Line::InMemory;
        QTest::newRow("DALI") << QString("DALI") << false << true << Line::InMemory;
        QTest::newRow("WMBUS") << QString("WMBUS") << false << true << Line::InMemory;
        QTest::newRow("MBUS, Lua, pseudo-terminals") << QString("MBUS") << false << true << Line::PseudoTerminal;
    }

    // A configuration read from one converter and written onto a second one
    // that held another site's: the second then holds what the first does,
    // after one restart; the backup of that write puts it back exactly.
    template <typename Converter>
    void copyThenRestore(const QString &mode, bool nbiot, bool lua)
    {
        const std::unique_ptr<Converter> source = converter<Converter>(mode, nbiot, 0, lua);
        const std::unique_ptr<Converter> target = converter<Converter>(mode, nbiot, 1, lua);
        const QJsonObject targetBefore = target->state();

        const CliProcess::Run read = runOn(*source, {"read", "-o", "site.cfg"});
        QVERIFY2(read.exitCode == 0, qPrintable(read.transcript()));
        target->clearReceivedFrames();
        const CliProcess::Run write = runOn(*target, {"write", "site.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.transcript()));
        QCOMPARE(stateDifferences(source->state(), target->state(), OWN_TO_EACH_CONVERTER), QString());
        QCOMPARE(stateDifferences(targetBefore, target->state(), {"blocks", "lua", "time"}), QString());
        QCOMPARE(target->state().value("time").toString(), CLOCK_AS_STORED);
        QCOMPARE(restarts(*target), 1);

        const QString backup = backupNamedIn(write.out);
        QVERIFY2(QFileInfo(backup).isFile(), qPrintable(write.out));
        const CliProcess::Run restore = runOn(*target, {"write", backup});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.transcript()));
        QCOMPARE(stateDifferences(targetBefore, target->state(), {"time"}), QString());
    }

private slots:
    void initTestCase()
    {
        m_compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        m_cli.clock = CLOCK;
        // In memory every answer is in the line's buffer before its wait
        // begins; what the converter does in its own time (a restart's
        // silence) the tool waits for by pinging, within a limit that stays
        // seconds long at this scale.
        m_cli.timingScale = QStringLiteral("0.1");
        m_cliOnPseudoTerminal.clock = CLOCK;
        // A load reads some 40 parts, each given up after the converter's
        // answer waits; cut to a quarter, a busy machine that holds the
        // simulator back for longer makes a read go unanswered.
        m_cliOnPseudoTerminal.timingScale = QStringLiteral("1");
    }

    // Each row in a working directory of its own: its own backups.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_cli.workingDirectory = m_dir->path();
        m_cli.extraEnvironment = {};
        m_cliOnPseudoTerminal.workingDirectory = m_dir->path();
    }

    void copyToASecondConverterThenRestore_data() { addModeRows(); }
    void copyToASecondConverterThenRestore()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(bool, lua);
        QFETCH(Line, line);
        if (line == Line::PseudoTerminal)
            copyThenRestore<sim::ConverterSim>(mode, nbiot, lua);
        else
            copyThenRestore<MemoryConverter>(mode, nbiot, lua);
    }

    void failedLuaUpload_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<sim::Breakdown>("breakdown");
        QTest::addColumn<QString>("says");
        QTest::addColumn<ConverterAfter>("after");
        using Kind = sim::Breakdown::Kind;
        const quint8 scratchpad = static_cast<quint8>(CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD.id);
        const quint8 flash = static_cast<quint8>(CFGMGR_FRAME_CMD_FLASH_LUA.id);
        const QString incomplete = QStringLiteral("The script stored in the converter is now incomplete");
        QTest::newRow("MBUS, the compiler fails")
            << QString("MBUS") << false << QString("fail:out of memory") << sim::Breakdown{}
            << QString("Error compiling Lua code! out of memory") << ConverterAfter::Untouched;
        QTest::newRow("S0, the compiler writes nothing")
            << QString("S0") << false << QString("no-output") << sim::Breakdown{}
            << QString("Error compiling Lua code! No binary output from Lua cross compiler!") << ConverterAfter::Untouched;
        QTest::newRow("DALI, silent before the first flash")
            << QString("DALI") << false << QString() << sim::Breakdown{Kind::FallSilent, scratchpad, 2}
            << QString("It keeps its previous script.") << ConverterAfter::Untouched;
        QTest::newRow("WMBUS, silent after a flash")
            << QString("WMBUS") << false << QString() << sim::Breakdown{Kind::FallSilent, flash, 1} << incomplete
            << ConverterAfter::Spoilt;
        QTest::newRow("RS485, silent after a flash")
            << QString("RS485") << false << QString() << sim::Breakdown{Kind::FallSilent, flash, 1} << incomplete
            << ConverterAfter::Spoilt;
        QTest::newRow("MBUS, NB-IoT, the line vanishes after a flash")
            << QString("MBUS") << true << QString() << sim::Breakdown{Kind::Vanish, scratchpad, 5} << incomplete
            << ConverterAfter::Gone;
    }

    // A write whose script does not get across: exit 1 with the reason, the
    // converter not restarted, and the backup left. A converter that took
    // part of the script and then answers again is put back exactly by
    // writing the backup.
    void failedLuaUpload()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(QString, standIn);
        QFETCH(sim::Breakdown, breakdown);
        QFETCH(QString, says);
        QFETCH(ConverterAfter, after);
        const std::unique_ptr<MemoryConverter> target = converter(mode, nbiot, 1, true);
        const QJsonObject before = target->state();
        writeSiteFile(mode, nbiot, siteScript(0, nbiot));
        if (!standIn.isEmpty())
            m_cli.extraEnvironment.insert(QStringLiteral("MOVRANT_LUAC_STAND_IN"), standIn);
        target->setBreakdown(breakdown);
        target->clearReceivedFrames();

        const CliProcess::Run write = runOn(*target, {"write", "site.cfg"});
        QCOMPARE(write.exitCode, 1);
        QVERIFY2(!write.errLines.isEmpty() && write.errLines.last().contains(says), qPrintable(write.transcript()));
        QCOMPARE(restarts(*target), 0);
        const QString backup = backupNamedIn(write.out);
        QVERIFY2(QFileInfo(backup).isFile(), qPrintable(write.out));
        QCOMPARE(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files), QStringList{QFileInfo(backup).fileName()});
        switch (after) {
        case ConverterAfter::Untouched:
            QCOMPARE(stateDifferences(before, target->state(), {}), QString());
            break;
        case ConverterAfter::Spoilt: {
            QVERIFY(target->state().value("lua") != before.value("lua"));
            target->setFault(sim::Fault::None);
            m_cli.extraEnvironment = {};
            const CliProcess::Run restore = runOn(*target, {"write", backup});
            QVERIFY2(restore.exitCode == 0, qPrintable(restore.transcript()));
            QCOMPARE(stateDifferences(before, target->state(), {"time"}), QString());
            break;
        }
        case ConverterAfter::Gone:
            QVERIFY(target->unplugged());
            break;
        }
    }

    // A fragments file in the working directory rides behind every uploaded
    // script, after 0 to 3 blanks (by the image's length) that the source
    // then reads back with: no difference to report. Of two scripts a byte
    // apart, at least one needs blanks.
    void fragmentsFileRidesBehindTheScript_data()
    {
        QTest::addColumn<int>("commentLength");
        QTest::newRow("comment of 0") << 0;
        QTest::newRow("comment of 1") << 1;
    }
    void fragmentsFileRidesBehindTheScript()
    {
        QFETCH(int, commentLength);
        const QByteArray fragments("frags\x00\xFF\x01", 8);  // not ending in 0xFF, which a dump leaves out
        writeFile(FRAGMENTS_FILE, fragments);
        const QByteArray script = siteScript(0, false) + "--" + QByteArray(commentLength, 'x') + "\n";
        writeSiteFile(QStringLiteral("MBUS"), false, script);
        const std::unique_ptr<MemoryConverter> target = converter(QStringLiteral("MBUS"), false, 1, true);

        const CliProcess::Run write = runOn(*target, {"write", "site.cfg"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.transcript()));
        QCOMPARE(QByteArray::fromHex(target->state().value("lua").toString().toLatin1()),
                 joinFragments(luaImage(script), fragments));
    }
};

QTEST_GUILESS_MAIN(TestCliJourneys)
#include "tst_cli_journeys.moc"
