#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "bootload/BootloaderCommands.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace bootload;

namespace {

constexpr quint32 SAMPLE_COMPAT = 9;  // the sample converter's hardware options

// Makes test content in which a misplaced page shows up. With i * 7 alone the bytes would repeat
// every 256 and all pages would be equal; i / 509 shifts the pattern along the file. Byte 0 is 0,
// while byte 2048, the start of the second page, is (14336 + 4) & 0xFF = 4.
QByteArray firmwareBytes(int size)
{
    QByteArray firmware(size, '\0');
    for (int i = 0; i < size; ++i)
        firmware[i] = static_cast<char>((i * 7 + i / 509) & 0xFF);
    return firmware;
}

// Appends the compatibility value as four little-endian bytes, the form of a firmware file: 9
// becomes 09 00 00 00.
QByteArray withTrailer(const QByteArray &firmware, quint32 compat)
{
    QByteArray trailer(4, '\0');
    qToLittleEndian(compat, trailer.data());
    return firmware + trailer;
}

// The whole flash as expected after an update: the firmware from the start, then 0xFF up to
// IMAGE_SIZE. The firmware must not be larger than IMAGE_SIZE.
QByteArray flashImage(const QByteArray &firmware) { return firmware + QByteArray(IMAGE_SIZE - firmware.size(), '\xFF'); }

} // namespace

// The window's firmware update against a simulated converter: checking the
// file, flashing page by page, and a window that stays usable on every failure.
class TestFirmwareWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<QTemporaryDir> files;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;
    // Texts of the questions the window asked in the current test, in order; filled by the hook
    // set in init().
    QStringList questions;
    // The answer given to every question. The hook reads it when the question comes, so a test can
    // change it midway, but must set it before the step that asks.
    bool confirm = false;

    void startConverter(const QString &mode, const QByteArray &compatibilityAnswer = {})
    {
        sim::SimOptions options;
        options.mode = mode;
        options.compatibilityAnswer = compatibilityAnswer;
        converter = std::make_shared<sim::ConverterSim>(options);
        QString error;
        if (mode != QLatin1String("BOOT"))
            QVERIFY2(converter->loadState(sampleState(mode), &error), qPrintable(error));
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
    }
    void connectToConverter(bool boot = false)
    {
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        if (boot)
            QTRY_VERIFY_WITH_TIMEOUT(env->messageTexts().contains("No valid firmware has been found in device"), 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(env->loads() == 1 && w->pbLoadDevice->isEnabled(), 15000);
        // The monitor shows the converter again after the load; a test that
        // reads the statuses of what it starts next waits for that first.
        if (!boot)
            QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 10000);
        QTRY_VERIFY(w->pbUpdatefw->isEnabled());
        env->messages.clear();
    }
    // Picks the file in the dialog; the user's file is never written.
    void updateWith(const QByteArray &file)
    {
        const QString name = files->filePath(QStringLiteral("update.fw"));
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), qint64(file.size()));
        out.close();
        WindowServices::queueFileNamesForTests({name});
        w->pbUpdatefw->click();
    }
    int logged(const QString &line) const { return env->log->lines().count(line); }
    void waitForInterface() { QTRY_VERIFY_WITH_TIMEOUT(w->pbUpdatefw->isEnabled() && w->Progress->isHidden(), 10000); }

private slots:
    void init()
    {
        // The bootloader's answers are there when its commands have been
        // written, so its answer wait may shrink with the pauses, and every
        // flash goes over all pages, whatever the image's size.
        env = std::make_unique<GuiTestEnvironment>(0.1);
        files = std::make_unique<QTemporaryDir>();
        w = std::make_unique<ConfigGuiApp>();
        questions.clear();
        confirm = false;
        WindowServices::setQuestionHookForTests([this](const QString &text) {
            questions << text;
            return confirm;
        });
    }
    void cleanup()
    {
        w.reset();
        WindowServices::setQuestionHookForTests({});
        converter.reset();
        files.reset();
        env.reset();
    }

    // A running converter keeps its trailer off the flash; one found in its
    // bootloader has no hardware options to check, so the whole file is
    // flashed. Either way the new firmware starts and its configuration is loaded.
    void flashedConverterRestartsAndIsLoaded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("running converter") << "MBUS";
        QTest::newRow("converter in its bootloader") << "BOOT";
    }
    void flashedConverterRestartsAndIsLoaded()
    {
        QFETCH(QString, mode);
        const bool boot = mode == QLatin1String("BOOT");
        startConverter(mode);
        connectToConverter(boot);
        const QByteArray firmware = firmwareBytes(90 * PAGE_SIZE + 77);
        const QByteArray file = withTrailer(firmware, SAMPLE_COMPAT);
        const int loadsBefore = env->loads();
        converter->clearReceivedFrames();

        updateWith(file);
        QTRY_VERIFY_WITH_TIMEOUT(converter->bootloaderCommands().size() >= 4, 10000);
        // The flash's reports reach the window through its event loop, which
        // a busy machine may not have run since the click.
        QTRY_VERIFY(!w->Progress->isHidden() && !w->pbConnect->isEnabled());
        // One operation at a time: neither a load nor a second update starts now.
        w->pbLoadDevice_clicked();
        w->pbUpdatefw_clicked();
        QVERIFY(!w->Progress->isHidden());
        QVERIFY(!w->pbConnect->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(env->loads() == loadsBefore + 1, 60000);
        QCOMPARE(converter->firmware(), flashImage(boot ? file : firmware));
        // Besides pings, the clock goes out first unless only the bootloader runs.
        QList<quint8> ids;
        for (const QByteArray &frame : converter->receivedFrames())
            ids << static_cast<quint8>(frame.at(6));
        ids.removeAll(quint8(CFGMGR_FRAME_CMD_PING.id));
        QVERIFY(!ids.isEmpty());
        QCOMPARE(ids.first(), boot ? quint8(CFGMGR_FRAME_CMD_RESET.id) : quint8(CFGMGR_FRAME_CMD_SET_TIME_DATE.id));
        const QStringList statuses = env->log->lines().filter(QRegularExpression("^Status: "));
        const int saving = statuses.indexOf("Status: Saving");
        QCOMPARE(statuses.mid(saving - 1, 6),
                 (QStringList{QStringLiteral("Status: File loaded successfully (%1 B)").arg(file.size()),
                              "Status: Saving", "Status: Sending new firmware...", "Status: Done!",
                              "Status: Restarting...", "Status: Done!"}));
        QCOMPARE(logged("Load not started: another operation is running"), 1);
        QCOMPARE(logged("Firmware update not started: another operation is running"), 1);
        QCOMPARE(env->log->lines().filter("Creating SendFirmwareThread").size(), 1);
        QVERIFY(questions.isEmpty());
        // A converter that had no firmware has no configuration either.
        QCOMPARE(env->messageTexts(), boot ? QStringList{"Device is not yet configured."} : QStringList());
        waitForInterface();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 10000);
    }

    void mismatchingHardwareIsAskedAbout_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("cancelled") << false;
        QTest::newRow("FLASH pressed") << true;
    }
    void mismatchingHardwareIsAskedAbout()
    {
        QFETCH(bool, force);
        startConverter("MBUS");
        connectToConverter();
        const QByteArray firmware = firmwareBytes(3 * PAGE_SIZE);
        confirm = force;

        updateWith(withTrailer(firmware, 0x11));
        QTRY_COMPARE(questions.size(), 1);
        const QString text = "Firmware not compatible with connected hardware!\n"
                             "New fw config: 0x11 = MBUS, NBIoT\n"
                             "Current fw config: 0x9 = MBUS, LoRaWAN\n";
        QCOMPARE(questions.first(), text);
        QCOMPARE(logged("[ERROR] Not compatible!: " + text.left(text.indexOf('\n'))), 1);
        if (force) {
            // The window's end stops the flash.
            QTRY_VERIFY_WITH_TIMEOUT(converter->bootloaderCommands().size() >= 4, 10000);
            QCOMPARE(env->log->lines().filter("Creating SendFirmwareThread").size(), 1);
            return;
        }
        QTest::qWait(300);
        QCOMPARE(logged("Canceled!"), 1);
        QVERIFY(converter->bootloaderCommands().isEmpty());
        QVERIFY(env->log->lines().filter("Creating SendFirmwareThread").isEmpty());
        waitForInterface();
    }

    // The hardware options belong to the converter they were loaded from:
    // one found in its bootloader after a reconnect is not checked against them.
    void aReconnectForgetsTheHardwareOptions()
    {
        startConverter("MBUS");
        connectToConverter();
        // The button is a toggle: this click disconnects, and connectToConverter() clicks it
        // again.
        w->pbConnect->click();
        converter->setMode(QStringLiteral("BOOT"), false);
        connectToConverter(true);
        // 0x11 does not match the 0x9 loaded on the first connection. Were that value still
        // remembered, a question would come, and with confirm false the flash would be cancelled.
        const QByteArray file = withTrailer(firmwareBytes(3 * PAGE_SIZE), 0x11);

        updateWith(file);
        // The trailer is part of the expected image, as for any converter found in its bootloader.
        QTRY_COMPARE_WITH_TIMEOUT(converter->firmware(), flashImage(file), 60000);
        QCOMPARE(questions, QStringList());
        QCOMPARE(env->log->lines().filter("Creating SendFirmwareThread").size(), 1);
    }

    // Refused files reach nothing of the converter, and the window stays usable.
    void badFilesFlashNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("logLine");  // written when nothing is shown
        QTest::addColumn<QString>("info");     // of the error box otherwise
        // The smallest accepted file therefore has 2048 + 4 = 2052 bytes.
        const QString tooSmall = QStringLiteral("The file has %1 bytes, too few for firmware: at least one page of "
                                                "2048 bytes besides the 4 bytes of its compatibility value.");
        QTest::newRow("empty") << "MBUS" << QByteArray() << "Firmware not loaded!" << "";
        QTest::newRow("only part of a trailer") << "MBUS" << QByteArray(3, '\x09') << "" << tooSmall.arg(3);
        QTest::newRow("5 bytes, converter in its bootloader") << "BOOT" << QByteArray(5, '\x09') << ""
                                                              << tooSmall.arg(5);
        // 2047 bytes of firmware and 4 of trailer make 2051, one byte below the limit.
        QTest::newRow("a page short of a byte, converter in its bootloader")
            << "BOOT" << withTrailer(firmwareBytes(PAGE_SIZE - 1), SAMPLE_COMPAT) << "" << tooSmall.arg(2051);
        // One byte over the limit. The size in the message is without the trailer, so the 4 extra
        // bytes of the file do not count against the flash.
        QTest::newRow("larger than the flash")
            << "MBUS" << withTrailer(firmwareBytes(IMAGE_SIZE + 1), SAMPLE_COMPAT) << ""
            << "The firmware has 249857 bytes; the converter's flash holds at most 249856 bytes (122 pages of 2048 "
               "bytes).";
    }
    void badFilesFlashNothing()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, file);
        QFETCH(QString, logLine);
        QFETCH(QString, info);
        const bool boot = mode == QLatin1String("BOOT");
        startConverter(mode);
        connectToConverter(boot);
        converter->clearReceivedFrames();

        updateWith(file);
        // An empty info marks the row whose refusal is only logged; the other rows expect exactly
        // one error box.
        if (info.isEmpty()) {
            QTRY_COMPARE(logged(logLine), 1);
            QTest::qWait(300);
            QVERIFY(env->messages.isEmpty());
        } else {
            QTRY_COMPARE(env->messages.size(), 1);
            QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
            QCOMPARE(env->messages[0].text, QStringLiteral("Firmware not flashed!"));
            QCOMPARE(env->messages[0].infoText, info);
        }
        QVERIFY(converter->bootloaderCommands().isEmpty());
        QVERIFY(env->log->lines().filter("Creating SendFirmwareThread").isEmpty());
        // Pings may still arrive while the window is connected; any other frame would mean the
        // refused file had set something off.
        for (const QByteArray &frame : converter->receivedFrames())
            QCOMPARE(static_cast<quint8>(frame.at(6)), quint8(CFGMGR_FRAME_CMD_PING.id));
        waitForInterface();
        if (!boot)
            QVERIFY(w->pbLoadDevice->isEnabled());
    }

    // A running converter whose compatibility answer cannot be read gets
    // nothing flashed without a question; unreadable is not a match.
    void unreadableCompatibilityIsAskedAbout_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("force");
        QTest::newRow("garbage, cancelled") << QByteArray("garbage") << false;
        QTest::newRow("value 0, cancelled") << QByteArray("CV_0000_x") << false;
        QTest::newRow("garbage, FLASH pressed: trailer left off") << QByteArray("garbage") << true;
    }
    void unreadableCompatibilityIsAskedAbout()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, force);
        startConverter("MBUS", answer);
        connectToConverter();
        const QByteArray firmware = firmwareBytes(3 * PAGE_SIZE);
        confirm = force;

        updateWith(withTrailer(firmware, SAMPLE_COMPAT));
        QTRY_COMPARE(questions.size(), 1);
        const QString text = "The converter's compatibility value could not be read, so the firmware cannot be "
                             "checked against its hardware.";
        QCOMPARE(questions.first(), text);
        QCOMPARE(logged("[ERROR] Compatibility unknown!: " + text), 1);
        if (force) {
            QTRY_VERIFY_WITH_TIMEOUT(env->loads() == 2, 60000);
            QCOMPARE(converter->firmware(), flashImage(firmware));
            waitForInterface();
            return;
        }
        QTest::qWait(300);
        QCOMPARE(logged("Canceled!"), 1);
        QVERIFY(converter->bootloaderCommands().isEmpty());
        waitForInterface();
    }

    // The adapter is pulled out at page 30: the flash ends with an error, the
    // monitor reports the lost line, and the window connects anew.
    void aVanishedLineLeavesTheWindowUsable()
    {
        startConverter("MBUS");
        connectToConverter();
        converter->setBootloaderFault({sim::BootloaderFault::Kind::Vanish, 30});

        updateWith(withTrailer(firmwareBytes(100 * PAGE_SIZE), SAMPLE_COMPAT));
        QTRY_VERIFY_WITH_TIMEOUT(converter->unplugged(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(w->pbConnect->text(), QStringLiteral("Connect"), 10000);
        QTRY_VERIFY(w->pbConnect->isEnabled() && w->cbSerial->isEnabled() && w->Progress->isHidden());
        const QStringList lines = env->log->lines();
        QCOMPARE(lines.filter(QRegularExpression("^Exception while sending a new firmware: .+")).size(), 1);
        QCOMPARE(lines.count("Status: Error!"), 1);
        // The converter is left in its bootloader without firmware: the user is told what to do.
        QCOMPARE(env->messageTexts(), (QStringList{"The firmware update failed!", "UART disconnected!"}));
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(env->messages[0].infoText, QStringLiteral("The converter is now in its bootloader without valid "
                                                           "firmware and must be flashed again; it will be found "
                                                           "in BOOT mode."));
        QVERIFY(!lines.contains("Status: Done!"));

        const int loadsBefore = env->loads();
        startConverter("MBUS");
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 10000);
        w->pbLoadDevice->click();
        QTRY_VERIFY_WITH_TIMEOUT(env->loads() == loadsBefore + 1, 15000);
    }

    // A flash can be stopped from beside its bar, once the user has read that
    // the converter then stays in its bootloader; declined, it goes on.
    void aRunningFlashCanBeStopped()
    {
        startConverter("MBUS");
        connectToConverter();
        QVERIFY(w->pbStopOperation->isHidden());
        updateWith(withTrailer(firmwareBytes(100 * PAGE_SIZE), SAMPLE_COMPAT));
        QTRY_VERIFY_WITH_TIMEOUT(converter->bootloaderCommands().size() >= 4, 10000);
        QVERIFY(!w->pbStopOperation->isHidden());

        w->pbStopOperation->click();
        QCOMPARE(questions, QStringList{"Stop the firmware update?"});
        const int commands = converter->bootloaderCommands().size();
        QTRY_VERIFY_WITH_TIMEOUT(converter->bootloaderCommands().size() > commands + 2, 10000);

        confirm = true;
        w->pbStopOperation->click();
        waitForInterface();
        QVERIFY(w->pbStopOperation->isHidden());
        QVERIFY(converter->inBootloader());
        QVERIFY(converter->bootloaderCommands().size() < 2 * PAGE_COUNT);
        QCOMPARE(logged("Firmware update stopped by the user"), 1);
        // Not a completed flash: no status says the firmware was written.
        QVERIFY(env->log->lines().filter(QRegularExpression("^Status: Firmware written")).isEmpty());
    }

    void closingDuringAFlashAsksFirst()
    {
        startConverter("MBUS");
        connectToConverter();
        w->show();
        updateWith(withTrailer(firmwareBytes(100 * PAGE_SIZE), SAMPLE_COMPAT));
        QTRY_VERIFY_WITH_TIMEOUT(converter->bootloaderCommands().size() >= 4, 10000);
        // With confirm still false the question is declined, so close() must return false and
        // leave the window open.
        QVERIFY(!w->close());
        QCOMPARE(questions, QStringList{"A firmware update is in progress."});
        QVERIFY(w->isVisible());

        confirm = true;
        QVERIFY(w->close());
        QElapsedTimer ending;
        ending.start();
        w.reset();
        // Most of the 100 pages are still to be sent, so ending within a second shows that the
        // window stops the flash instead of waiting for it.
        QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));
        // The interrupted converter stays in its bootloader, and the command count stays under 2 *
        // 122 = 244.
        QVERIFY(converter->inBootloader());
        QVERIFY(converter->bootloaderCommands().size() < 2 * PAGE_COUNT);
    }
};

// The class is declared in this .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestFirmwareWindow)
#include "tst_firmware_window.moc"
