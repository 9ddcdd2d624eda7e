#include "JourneyWindow.h"

#include "base/BuildInfo.h"
#include "base/Clock.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

const QString LORA_SCRIPT = QStringLiteral("function onStartup()\n  api.ledControl(1)\nend\n\n"
                                           "function onWake()\n  api.loraSend(1, \"hello\")\nend\n");
const QString NBIOT_SCRIPT = QStringLiteral("function onStartup()\n  api.ledControl(1)\nend\n\n"
                                            "function onWake()\n  api.nbSend(\"hello\")\nend\n");
constexpr quint8 MOVE_TO_FLASH = 16;
constexpr quint8 WRITE_SCRATCHPAD = 14;
const QString FIRST_DEVEUI = QStringLiteral("4D4F5652414E5401");
const QString SECOND_DEVEUI = QStringLiteral("4D4F5652414E5402");

QString scriptFor(bool nbiot) { return nbiot ? NBIOT_SCRIPT : LORA_SCRIPT; }

QStringList backups() { return QDir(QStringLiteral("backup")).entryList({QStringLiteral("*.cfg")}, QDir::Files); }

} // namespace

// Whole journeys of a technician through the window against the simulated
// converter, once for every kind of converter: a configuration carried by a
// file, a converter put back from its backup, a save with a Lua script. They
// run on a line in memory, except a few that open the converter as a local
// port: a file's way to the converter, a Lua upload, an unplugged adapter
// and a second port opened after the first.
class TestWindowJourneys : public QObject {
    Q_OBJECT

    using Line = JourneyWindow::Line;

    JourneyWindow j;

    // Every kind of converter in memory; the row named `onPseudoTerminal`
    // goes the real path.
    void modes(const char *onPseudoTerminal = "")
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<bool>("realPort");
        for (const char *mode : {"MBUS", "RS485", "S0", "DALI", "WMBUS"})
            QTest::newRow(mode) << QString::fromLatin1(mode) << false << !qstrcmp(mode, onPseudoTerminal);
        QTest::newRow("MBUS NB-IoT") << QStringLiteral("MBUS") << true << false;
    }
    void connectTo(const QString &mode, bool nbiot, bool realPort = false)
    {
        QVERIFY(j.start(sampleState(mode, nbiot), realPort ? Line::PseudoTerminal : Line::InMemory));
        QVERIFY(j.connectAndLoad());
        QCOMPARE(j.w->converterSession().useOnlyLua.load(), JourneyWindow::luaOnly(mode));
    }
    // Save To Device, and the load that follows the converter's restart.
    void saveToDevice()
    {
        const int before = j.env->loads();
        j.w->pbSaveDevice->click();
        QVERIFY(j.waitForLoads(before + 1));
    }
    // A converter that runs only Lua is written with a script or not at all.
    void giveScriptWhereNeeded(const QString &mode, bool nbiot)
    {
        if (JourneyWindow::luaOnly(mode))
            j.w->teLuaCode->setPlainText(scriptFor(nbiot));
    }
    // Disconnects, then connects a second, blank RS485 converter of its own
    // DEVEUI on the same kind of line: no load follows, its identity is read.
    void connectSecondConverter(std::shared_ptr<sim::ConverterSim> &other)
    {
        j.w->pbConnect->click();
        QCOMPARE(j.w->leDevEui->text(), QString());
        QJsonObject blank = sampleState(QStringLiteral("RS485"));
        blank.insert("identity", "26011B3D" + SECOND_DEVEUI + QStringLiteral("00112233445566778899AABBCCDDEEFF").repeated(2));
        QString port;
        other = j.startConverter(blank, &port);
        QVERIFY(other);
        const int loads = j.env->loads();
        j.w->cbSerial->setCurrentText(port);
        j.w->pbConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(j.w->leDevEui->text(), SECOND_DEVEUI, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(j.w->pbSaveDevice->isEnabled(), 10000);
        QCOMPARE(j.env->loads(), loads);
    }
    void edit(int periodMinutes)
    {
        j.period()->setValue(periodMinutes);
        if (!j.w->converterSession().useOnlyLua.load())
            j.w->twRequests->item(0, 0)->setText(QStringLiteral("105B%1A516").arg(periodMinutes, 2, 16, QChar('0')).toUpper());
    }

private slots:
    void init()
    {
        j.setUp();
        wallclock::fixForTests(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
    }
    void cleanup()
    {
        j.tearDown();
        wallclock::setForTests({});
    }

    // Connect, load, edit, Save To File, change a value, Load From File, Save
    // To Device: after its reload the converter holds the file's
    // configuration and the window shows it.
    void aFileCarriesItsConfigurationToTheConverter_data() { modes("MBUS"); }
    void aFileCarriesItsConfigurationToTheConverter()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(bool, realPort);
        connectTo(mode, nbiot, realPort);
        giveScriptWhereNeeded(mode, nbiot);
        edit(42);
        const QStringList inFile = j.configurationShown();
        WindowServices::queueFileNamesForTests({QStringLiteral("site.cfg")});
        j.w->pbSaveFile->click();
        QVERIFY(QFile::exists(QStringLiteral("site.cfg")));

        edit(7);
        WindowServices::queueFileNamesForTests({QStringLiteral("site.cfg")});
        j.w->pbLoadFile->click();
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        QCOMPARE(j.configurationShown(), inFile);

        saveToDevice();
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        // The file was loaded over edits, and its settings are written to a
        // converter once the user agrees.
        QCOMPARE(j.env->questions.size(), 2);
        QCOMPARE(j.env->questions.first().text, QStringLiteral("The settings have unsaved edits."));
        QVERIFY(j.env->questions.last().text.startsWith("Write the settings from file site.cfg to converter "));
        QCOMPARE(j.env->questions.last().optionText, QStringLiteral("Don't ask again for this file"));
        QCOMPARE(j.period()->value(), 42);
        QCOMPARE(j.configurationShown(), inFile);
        const QString timing = j.stored().value("blocks").toObject().value("2").toString();
        QVERIFY2(timing.startsWith(QLatin1String("2A00")), qPrintable(timing));
    }

    // The backup written before a Save To Device, loaded and saved, puts the
    // converter back exactly as it was.
    void theBackupRestoresTheConverterExactly_data() { modes(); }
    void theBackupRestoresTheConverterExactly()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        connectTo(mode, nbiot);
        if (JourneyWindow::luaOnly(mode)) {
            giveScriptWhereNeeded(mode, nbiot);
            saveToDevice();
        }
        const QJsonObject original = j.stored();
        const QStringList before = backups();

        edit(42);
        j.w->cbLORAPower->setCurrentText(QStringLiteral("4 dBm"));
        saveToDevice();
        QVERIFY(j.stored() != original);
        QStringList written = backups();
        for (const QString &name : before)
            written.removeOne(name);
        QCOMPARE(written.size(), 1);

        WindowServices::queueFileNamesForTests({QStringLiteral("backup/") + written.first()});
        j.w->pbLoadFile->click();
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        saveToDevice();
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        QCOMPARE(j.stored(), original);
    }

    // With Lua in use the backup comes before the script's first frame: a
    // failed upload leaves it and says so, writing no configuration; a good
    // one stores script and configuration and restarts the converter once.
    void aSaveWithLua_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<bool>("realPort");
        for (const bool fails : {false, true}) {
            const char *outcome = fails ? " upload fails" : " uploaded";
            // The script's frames on a real port, once.
            QTest::newRow(qPrintable(QStringLiteral("MBUS") + outcome)) << QStringLiteral("MBUS") << false << fails
                                                                          << !fails;
            QTest::newRow(qPrintable(QStringLiteral("DALI") + outcome)) << QStringLiteral("DALI") << false << fails
                                                                          << false;
            QTest::newRow(qPrintable(QStringLiteral("MBUS NB-IoT") + outcome)) << QStringLiteral("MBUS") << true
                                                                                 << fails << false;
        }
    }
    void aSaveWithLua()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(bool, uploadFails);
        QFETCH(bool, realPort);
        connectTo(mode, nbiot, realPort);
        j.w->cbUseLua->setCurrentIndex(1);
        j.w->teLuaCode->setPlainText(scriptFor(nbiot));
        edit(42);
        const QJsonObject original = j.stored();
        if (uploadFails)
            j.converter->loseFrames(MOVE_TO_FLASH, QByteArray(), timing::ACK_ATTEMPTS);
        const int first = j.converter->receivedFrames().size();
        const int mark = j.env->log->mark();
        const int loadsBefore = j.env->loads();
        j.w->pbSaveDevice->click();
        // Written at the click, before the compile and the first frame.
        QCOMPARE(backups().size(), 1);
        QVERIFY(!j.env->log->linesAfter(mark).filter(backups().first()).isEmpty());

        if (uploadFails) {
            QTRY_COMPARE_WITH_TIMEOUT(j.env->messageTexts(), QStringList{"Lua script not uploaded!"}, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(j.w->pbSaveDevice->isEnabled(), 10000);
            QVERIFY(!j.frameIdsFrom(first).contains(JourneyWindow::RESET_ID));
            QCOMPARE(j.stored().value("blocks"), original.value("blocks"));
            return;
        }
        QVERIFY(j.waitForLoads(loadsBefore + 1));
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        QCOMPARE(j.frameIdsFrom(first).count(JourneyWindow::RESET_ID), timing::RESTART_RESET_FRAMES);
        QCOMPARE(j.w->teLuaCode->toPlainText(), scriptFor(nbiot));
        QCOMPARE(j.w->cbUseLua->currentIndex(), 1);
        QCOMPARE(j.period()->value(), 42);
    }

    // The adapter is pulled during Save To Device: one box says what was
    // written and what not, names the backup and the way back; the lost
    // line gets no box of its own, and nothing claims the save done.
    void anUnplugDuringTheSaveSaysWhatItLeft_data()
    {
        QTest::addColumn<bool>("lua");
        QTest::addColumn<int>("vanishAt");
        QTest::addColumn<int>("answeredBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("realPort");  // a local port that goes away, once
        const QString lost = QStringLiteral("The serial line was lost during Save To Device.");
        QTest::newRow("requests") << false << 5 << 1 << lost
                                  << "Written: bus settings.\nNot written: requests, responses, period, LoRa settings, "
                                     "time and date, Lua on/off.\nThe converter was not restarted.\n"
                                  << true;
        QTest::newRow("restart") << false << int(JourneyWindow::RESET_ID) << 0 << lost
                                 << "Written: bus settings, requests, responses, period, LoRa settings, time and "
                                    "date, Lua on/off.\nWhether the converter restarted is not known.\n"
                                 << false;
        QTest::newRow("script") << true << int(WRITE_SCRATCHPAD) << 1 << "Lua script not uploaded!"
                                << "The serial line was lost.\n" << false;
    }
    void anUnplugDuringTheSaveSaysWhatItLeft()
    {
        QFETCH(bool, lua);
        QFETCH(int, vanishAt);
        QFETCH(int, answeredBefore);
        QFETCH(QString, text);
        QFETCH(QString, left);
        QFETCH(bool, realPort);
        connectTo(QStringLiteral("MBUS"), false, realPort);
        edit(42);
        if (lua) {
            j.w->cbUseLua->setCurrentIndex(1);
            j.w->teLuaCode->setPlainText(scriptFor(false));
        }
        const int mark = j.env->log->mark();
        j.converter->setBreakdown({sim::Breakdown::Kind::Vanish, quint8(vanishAt), answeredBefore});
        j.w->pbSaveDevice->click();
        QTRY_VERIFY_WITH_TIMEOUT(j.w->pbConnect->text() == QLatin1String("Connect"), 30000);
        QTest::qWait(200);
        QCOMPARE(j.env->messages.size(), 1);
        const GuiTestEnvironment::Message &box = j.env->messages.first();
        QCOMPARE(box.kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(box.text, text);
        QVERIFY2(box.infoText.startsWith(left), qPrintable(box.infoText));
        QCOMPARE(backups().size(), 1);
        QVERIFY(j.env->log->linesAfter(mark).filter(QStringLiteral("Status: Done!")).isEmpty());
        QCOMPARE(j.w->lblStatus->text(), QStringLiteral("Disconnected"));
        if (lua)
            return;
        QVERIFY2(box.infoText.contains(backups().first()), qPrintable(box.infoText));
        QVERIFY2(!box.infoText.contains(QLatin1String("scratchpad")) && !box.infoText.contains(QLatin1String("MBUS")),
                 qPrintable(box.infoText));
    }

    // Two converters in turn, as in provisioning: the first one's settings,
    // edited, stay on screen after the second connects (no reload), but
    // Device info shows the second, the title says where the settings came
    // from, and Save To Device asks before writing them to the second,
    // which it backs up first from a load of its own.
    void aSecondConverterIsAskedForAndBackedUp_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("written") << true;
        QTest::newRow("declined") << false;
    }
    void aSecondConverterIsAskedForAndBackedUp()
    {
        QFETCH(bool, confirmed);
        const QString first = FIRST_DEVEUI;
        const QString second = SECOND_DEVEUI;
        connectTo(QStringLiteral("MBUS"), false);
        QCOMPARE(j.w->leDevEui->text(), first);
        QCOMPARE(j.w->windowTitle(), "Loaded from " + first + " at 09:30 - " + applicationName());
        edit(42);
        QTRY_COMPARE(j.w->windowTitle(), "*Loaded from " + first + " at 09:30, edited - " + applicationName());
        std::shared_ptr<sim::ConverterSim> other;
        connectSecondConverter(other);
        const QJsonObject otherBefore = other->state();
        QCOMPARE(j.w->leDevAddr->text(), QStringLiteral("26011B3D"));
        QCOMPARE(j.period()->value(), 42);
        QCOMPARE(j.w->windowTitle(), "*Loaded from " + first + " at 09:30, edited - " + applicationName());

        if (!confirmed)
            j.env->replies << WindowServices::Reply{1, false};
        j.w->pbSaveDevice->click();
        QCOMPARE(j.env->questions.size(), 1);
        QCOMPARE(j.env->questions.first().text,
                 "Write the settings loaded from " + first + " to converter " + second + "?");
        QCOMPARE(j.env->questions.first().optionText, QStringLiteral("Don't ask again for these settings"));
        if (!confirmed) {
            QTest::qWait(500);
            QVERIFY(backups().filter(second).isEmpty());
            QCOMPARE(other->state(), otherBefore);
            QVERIFY(j.w->pbSaveDevice->isEnabled());
            return;
        }
        QVERIFY(j.waitForLoads(2));
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        // The second converter's own configuration, read before the write.
        const QStringList secondBackups = backups().filter(second);
        QCOMPARE(secondBackups.size(), 1);
        QFile backup(QStringLiteral("backup/") + secondBackups.first());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const QByteArray held = backup.readAll();
        QVERIFY(held.contains("\"period\": 15") && held.contains("1103006B00037687"));
        const QString timing = other->state().value("blocks").toObject().value("2").toString();
        QVERIFY2(timing.startsWith(QLatin1String("2A00")), qPrintable(timing));
        QCOMPARE(j.w->windowTitle(), "Loaded from " + second + " at 09:30 - " + applicationName());
        // The settings now come from this converter: the next save asks nothing.
        const int loads = j.env->loads();
        j.w->pbSaveDevice->click();
        QVERIFY(j.waitForLoads(loads + 1));
        QCOMPARE(j.env->questions.size(), 1);
    }

    // A file written to converter after converter: asked once, never again
    // once the user says so, and each converter backed up before its write.
    // Both on local ports: the second opened where the first was closed.
    void aFileGoesToConverterAfterConverter()
    {
        connectTo(QStringLiteral("MBUS"), false, true);
        edit(42);
        WindowServices::queueFileNamesForTests({QStringLiteral("site.cfg")});
        j.w->pbSaveFile->click();
        j.env->replies << WindowServices::Reply{0, true};
        saveToDevice();
        QCOMPARE(j.env->questions.size(), 1);
        QCOMPARE(j.env->questions.first().text,
                 "Write the settings from file site.cfg to converter " + FIRST_DEVEUI + "?");
        QCOMPARE(backups().filter(FIRST_DEVEUI).size(), 1);

        std::shared_ptr<sim::ConverterSim> other;
        connectSecondConverter(other);
        const int loads = j.env->loads();
        j.w->pbSaveDevice->click();
        QVERIFY(j.waitForLoads(loads + 1));
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        QCOMPARE(j.env->questions.size(), 1);
        QCOMPARE(backups().filter(SECOND_DEVEUI).size(), 1);
        QVERIFY(other->state().value("blocks").toObject().value("2").toString().startsWith(QLatin1String("2A00")));
    }

    // Load From File and closing the window over unsaved edits ask first:
    // Cancel keeps the edits on screen, Save To File keeps them in a file.
    void unsavedEditsAreAskedAbout_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<int>("answer");  // 0 Discard, 1 Save To File, 2 Cancel
        QTest::newRow("load file, cancel") << false << 2;
        QTest::newRow("load file, save first") << false << 1;
        QTest::newRow("close, cancel") << true << 2;
        QTest::newRow("close, save first") << true << 1;
    }
    void unsavedEditsAreAskedAbout()
    {
        QFETCH(bool, closing);
        QFETCH(int, answer);
        connectTo(QStringLiteral("MBUS"), false);
        WindowServices::queueFileNamesForTests({QStringLiteral("site.cfg")});
        j.w->pbSaveFile->click();
        QTRY_COMPARE(j.w->windowTitle(), "From file site.cfg - " + applicationName());
        // Nothing edited: nothing asked.
        WindowServices::queueFileNamesForTests({QStringLiteral("site.cfg")});
        j.w->pbLoadFile->click();
        QVERIFY(j.env->questions.isEmpty());

        edit(42);
        QTRY_COMPARE(j.w->windowTitle(), "*From file site.cfg, edited - " + applicationName());
        j.env->replies << WindowServices::Reply{answer, false};
        WindowServices::queueFileNamesForTests(answer == 1 ? QStringList{"edited.cfg", "site.cfg"}
                                                           : QStringList{"site.cfg"});
        j.w->show();
        if (closing)
            j.w->close();
        else
            j.w->pbLoadFile->click();
        QCOMPARE(j.env->questions.size(), 1);
        QCOMPARE(j.env->questions.first().text, QStringLiteral("The settings have unsaved edits."));
        QCOMPARE(j.w->isVisible(), closing ? answer == 2 : true);
        QCOMPARE(QFile::exists(QStringLiteral("edited.cfg")), answer == 1);
        if (!closing)
            QCOMPARE(j.period()->value(), answer == 2 ? 42 : 15);
        WindowServices::queueFileNamesForTests({});
    }
};

QTEST_MAIN(TestWindowJourneys)
#include "tst_window_journeys.moc"
