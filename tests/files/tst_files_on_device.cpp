/*
 * Runs configurations through files and a simulated converter and checks that nothing changes on
 * the way. One test saves values to a file, loads them, writes them to the converter and compares
 * the frames it received with those of the exported script. The others read the converter into a
 * snapshot, write a backup from it, load that backup and compare the result with the original
 * state. The writer and reader threads take their session from the fixture, so its mode and NB-IoT
 * flag must be set before a transfer starts.
 */
#include "DeviceTestFixture.h"
#include "SampleConverterState.h"
#include "SimOnLine.h"
#include "base/Modules.h"
#include "config/LoadFromDeviceThread.h"
#include "config/PrepareConfig.h"
#include "config/SaveToDeviceThread.h"
#include "files/ConfigBackup.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileLoad.h"
#include "files/ConfigFileSave.h"
#include "files/FrameScript.h"
#include "lua/LuaImage.h"
#include "link/FrameCatalogue.h"
#include "link/ConverterMode.h"
#include "link/FrameCodec.h"

#include <yaml-cpp/yaml.h>

#include <QtTest>

// Configuration files and frame scripts against the simulated converter:
// what a frame script holds is what the writer sends, and a backup puts back
// what the converter held.
namespace {

// The empty row in the middle is deliberate: it is not written, so the response naming row 2 must
// end up naming the second request written. Both period boxes hold 15, so the result does not
// depend on which of them is used.
ConfigValues sampleValues(const QString &mode)
{
    ConfigValues values;
    values.connectedTo = mode;
    values.connection = {"9600", 1, "2", 3000, 3, "8"};
    values.requests = QStringList{"10 5b fe 59 16", "", "1103006B00037687"};
    values.responses = {{QStringLiteral("2"), "3", "2"}, {QStringLiteral("0"), "17", "8"}};
    values.timing = {15, 15};
    values.lora = {1, 1, 4, "10 dBm"};
    values.nbiot = {"10.0.0.1", "5683", 1};
    return values;
}

// Returns a value, so QVERIFY cannot be used here; a refused configuration ends the whole test
// program with the reason instead.
PreparedConfig prepared(const ConfigValues &values, bool isNBIoT)
{
    const Result<PreparedConfig> preparation = prepareDataForSaving(values, isNBIoT, QDateTime::currentDateTime());
    if (!preparation)
        qFatal("refused: %s", qPrintable(preparation.failure().detail.source()));
    return preparation.value();
}

// Every frame text of the script, list items included, the reset frame left out.
QStringList scriptFrames(const QByteArray &yaml)
{
    // The frames are returned in the order of the script, with each list flattened in place. The
    // reset entry is skipped because its text differs from the live frames, and the caller
    // compares those separately.
    QStringList frames;
    for (const auto &member : YAML::Load(yaml.toStdString())) {
        if (member.first.as<std::string>() == "reset")
            continue;
        if (member.second.IsSequence()) {
            for (const auto &item : member.second)
                frames << QString::fromStdString(item.as<std::string>());
        } else {
            frames << QString::fromStdString(member.second.as<std::string>());
        }
    }
    return frames;
}

} // namespace

class TestFilesOnDevice : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;

    // A failed QVERIFY2 leaves this helper and not the test that called it. The state argument is
    // what the simulated converter holds at the start.
    void startSim(const QString &mode, bool nbiot, const QJsonObject &state = {})
    {
        sim::SimOptions options;
        options.mode = mode;
        options.nbiot = nbiot;
        QString error;
        QVERIFY2(sim.start(env->session, options, state, &error), qPrintable(error));
    }

    // Waits for the writer to end, so a caller can read the simulator's frames or start another
    // transfer straight afterwards.
    void save(const PreparedConfig &configuration)
    {
        SaveToDeviceThread writer(env->session, configuration);
        writer.start();
        writer.waitForEnd();
    }

    LoadedSnapshot load(const QString &mode)
    {
        LoadedSnapshot snapshot{{}, {}, mode, env->session.isNBIoT.load()};
        LoadFromDeviceThread reader(env->session);
        // Direct connections run the lambdas in the thread that emits the signal, so the snapshot
        // is filled without an event loop having to deliver anything. It is a local variable
        // captured by reference, so it may be read only after waitForEnd().
        connect(&reader, &LoadFromDeviceThread::setDeviceInfo, &reader,
                [&snapshot](const QByteArray &identity) { snapshot.identity = identity; }, Qt::DirectConnection);
        connect(&reader, &LoadFromDeviceThread::setLoadedDeviceInfo, &reader,
                [&snapshot](const DeviceInfo &info) { snapshot.info = info; }, Qt::DirectConnection);
        reader.start();
        reader.waitForEnd();
        return snapshot;
    }

private slots:
    // Called once, before the first init(), so the module folder is set for all tests.
    void initTestCase() { useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR)); }

    void init()
    {
        setUpDevice(0.5);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    // Saved to a file, loaded into fresh values, written to the converter and
    // exported: the script's frames are, byte for byte, the frames the converter got.
    void scriptHoldsTheFramesSent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::newRow("M-Bus over LoRaWAN") << "MBUS" << false;
        QTest::newRow("RS485 over NB-IoT") << "RS485" << true;
    }
    void scriptHoldsTheFramesSent()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        // The session has to agree with the mode given to the simulator; both are set from the
        // same row before any thread starts.
        env->session.busVariant = mode == "RS485" ? BusVariant::Rs485 : BusVariant::Mbus;
        env->session.isNBIoT = nbiot;
        startSim(mode, nbiot);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.cfg"));
        QVERIFY(saveConfigFile(path, *buildConfigDocument(sampleValues(mode), nbiot)));
        // Only the converter's mode is preset, so the settings sent further down have to come from
        // the file.
        ConfigValues fresh;
        fresh.connectedTo = mode;
        const ConfigLoad loaded = loadConfigFile(path, fresh);
        QVERIFY(!loaded.failure);

        const PreparedConfig config = prepared(loaded.values, nbiot);
        save(config);
        const Result<std::optional<QByteArray>> script =
            frameScriptText(config, loaded.values, env->session.busVariant.load(), false, nbiot, {});
        // Two separate conditions: the export did not fail, and it did produce a text.
        QVERIFY(script && *script);
        const std::optional<QByteArray> &yaml = *script;

        QStringList sent;
        for (const QByteArray &frame : sim.framesWithoutRetries())
            sent << hexBytes(frame);
        // The live reset frames carry no checksum; the script's does.
        QCOMPARE(sent.mid(sent.size() - 4), QStringList(QVector<QString>(4, hexBytes(buildFrame(254, {}))).toList()));
        // Drops the four reset frames just checked, to match scriptFrames(), which leaves out the
        // script's reset entry.
        sent = sent.mid(0, sent.size() - 4);
        QStringList scripted = scriptFrames(*yaml);
        QCOMPARE(scripted.size(), 11);
        // Both lists are sorted because the script need not list the frames in sending order.
        // Duplicates still count, so a frame missing or repeated on either side fails the
        // comparison.
        std::sort(sent.begin(), sent.end());
        std::sort(scripted.begin(), scripted.end());
        QCOMPARE(scripted, sent);
    }

    // The backup of the loaded converter, loaded and saved back after another
    // configuration was written, restores the converter's blocks.
    void backupRestoresWhatTheConverterHeld()
    {
        QJsonObject state = sampleconverter::mbusState();
        // The first eight hex digits are followed by the sixteen that begin the backup's file
        // name, checked below.
        state["identity"] = "26011B2C70B3D57ED0001234" + QString(64, '0');
        startSim("MBUS", false, state);
        const LoadedSnapshot original = load("MBUS");
        QTemporaryDir dir;
        const Result<QString> backup = writeConfigBackup(original, QDir(dir.path()));
        QVERIFY(backup);
        QVERIFY(QFileInfo(backup.value()).fileName().startsWith("70B3D57ED0001234-"));

        // Overwrites the converter first, so that the final comparison cannot succeed merely
        // because nothing was changed.
        save(prepared(sampleValues("MBUS"), false));
        // The backup is loaded over the sample values, so a setting missing from it would keep the
        // sample's value and be written to the converter.
        ConfigValues shown = sampleValues("MBUS");
        const ConfigLoad restored = loadConfigFile(backup.value(), shown);
        QVERIFY(!restored.failure);
        save(prepared(restored.values, false));

        const DeviceInfo after = load("MBUS").info;
        QCOMPARE(after.connection, original.info.connection);
        QCOMPARE(after.timing, original.info.timing);
        QCOMPARE(after.lora, original.info.lora);
        QCOMPARE(after.requests.size(), 2);
        QCOMPARE(after.requests.at(1).req, QStringLiteral("107B017C16"));
        QCOMPARE(after.responses.size(), original.info.responses.size());
        QCOMPARE(after.responses.at(1).res, original.info.responses.at(1).res);
    }

    // An S0 converter's backup has no bus settings; it loads all the same,
    // with the script as it was uploaded, letters outside ASCII included.
    void backupOfAnS0ConverterLoadsWithItsScript()
    {
        // Must come before startSim() and load(), which work with the session set up here.
        applyConverterMode(env->session, *converterModeOf(QStringLiteral("S0")));
        const QString script = QStringLiteral("local s = \"\u010D\u0107\u017E\"\nfunction onWake() api.loraSend(1, s) end\n");
        // The length 13 is the escape byte plus the twelve characters after it; the hex escape
        // ends at the L, which is no hex digit. The script is stored as UTF-8, where each of its
        // three accented letters takes two bytes.
        const QByteArray image = assembleLuaImage(QByteArray("\x1bLua bytecode", 13), script.toUtf8());
        // Block 2 holds the period with the low byte first: 1E 00 is 0x001E = 30, the number of
        // minutes expected at the end.
        startSim("S0", false, {{"lua", QString::fromLatin1(image.toHex())}, {"blocks", QJsonObject{{"2", "1E00"}, {"3", "0001050E"}}}});
        const LoadedSnapshot original = load("S0");
        QTemporaryDir dir;
        const Result<QString> backup = writeConfigBackup(original, QDir(dir.path()));
        QVERIFY(backup);

        ConfigValues shown = loadedConfigValues(original);
        QCOMPARE(shown.luaCode, script);
        // Script and timing are cleared after the first check, so the values compared below can
        // only come from the backup file.
        shown.luaCode.clear();
        shown.timing = {};
        const ConfigLoad restored = loadConfigFile(backup.value(), shown);
        // The conditional keeps the message from reading a failure that does not exist when the
        // load succeeds.
        QVERIFY2(!restored.failure, qPrintable(restored.failure ? restored.failure->detail.source() : QString()));
        QCOMPARE(restored.values.luaCode, script);
        QCOMPARE(restored.values.timing.minutes, 30);
        // Without a connection section neither the Lua choice nor the request table may be
        // reported as applied, although the script itself is loaded.
        QVERIFY(!restored.applied.contains(LoadedPart::UseLua));
        QVERIFY(!restored.applied.contains(LoadedPart::Requests));
    }
};

// Needs no display; the transfers use threads and a simulated converter under a QCoreApplication.
QTEST_GUILESS_MAIN(TestFilesOnDevice)
#include "tst_files_on_device.moc"
