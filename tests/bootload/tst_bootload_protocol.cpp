/*
 * Runs single page commands and whole uploads against a simulated bootloader and checks what it
 * received, what its flash then holds and how long the attempts took. A test first starts the
 * converter in BOOT mode with a chosen fault, then calls erasePage, programPage or sendFirmware on
 * the session that init() prepared. The outcome is read from several sides: the returned result,
 * the commands the simulator recorded, the progress and console callbacks, and the log. Fixture
 * and simulator are set up and taken down around each data row, so no recorded command should
 * carry over.
 */
#include "DeviceTestFixture.h"
#include "SimOnLine.h"
#include "base/ProtocolTiming.h"
#include "bootload/Bootload.h"
#include "bootload/BootloaderCommands.h"

#include <QElapsedTimer>
#include <QtTest>

// The bootloader functions against the simulated converter on an in-memory
// serial line.
using namespace bootload;
using Kind = sim::BootloaderFault::Kind;

namespace {

// Passed to setUpDevice() to shorten the protocol's waits; the time limits below go through
// timing::scaled() so that they shrink with them. The nominal 10180 ms of the silent row come to
// about 1018 ms.
constexpr double SCALE = 0.1;

// Builds a command as the simulator records it: the kind, then the page as one raw byte. Page 7
// gives the byte 0x07, not the digit 7, which is why the int is cast to char.
QByteArray command(char kind, int page)
{
    return QByteArray(1, kind) + static_cast<char>(page);
}

} // namespace

class TestBootloadProtocol : public QObject, private DeviceTestFixture {
    Q_OBJECT

    SimInMemory sim;

    // Needs the session from init() and must run before the first command is sent. The fault comes
    // last because sim.converter is used only after the start has succeeded.
    void startBootloader(const sim::BootloaderFault &fault)
    {
        sim::SimOptions options;
        options.mode = QStringLiteral("BOOT");
        QString error;
        QVERIFY2(sim.start(env->session, options, {}, &error), qPrintable(error));
        sim.converter->setBootloaderFault(fault);
    }

private slots:
    void init()
    {
        setUpDevice(SCALE);
    }
    void cleanup()
    {
        tearDownDevice(sim);
    }

    void attemptRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("attempts");   // of each command
        // For n attempts the erase takes n * 50 + (n - 1) * 50 ms and the program n * 130 + (n -
        // 1) * 100 ms. Six refused attempts therefore need 550 + 1280 = 1830 ms. Silence is not
        // tried again, so each command adds its 5000 ms once.
        QTest::addColumn<int>("minimumMs");  // nominal, both commands
        QTest::newRow("answered") << int(Kind::None) << 0 << 1 << 50 + 130;
        QTest::newRow("three 0xAA: sent again") << int(Kind::TripleAnswer) << 0 << 2 << 2 * 50 + 50 + 2 * 130 + 100;
        QTest::newRow("refused: six attempts") << int(Kind::Refuse) << -1 << 6 << 6 * 50 + 5 * 50 + 6 * 130 + 5 * 100;
        QTest::newRow("silent: one wait of 5 s") << int(Kind::Silent) << -1 << 1 << 50 + 5000 + 130 + 5000;
    }
    void attemptRules()
    {
        QFETCH(int, kind);
        QFETCH(int, result);
        QFETCH(int, attempts);
        QFETCH(int, minimumMs);
        startBootloader({static_cast<Kind>(kind), 7});

        QElapsedTimer elapsed;
        elapsed.start();
        const Result<void> erased = erasePage(env->session, 7);
        // The whole image is passed and the page number selects the part to send: page 7 covers
        // bytes 14336 to 16383, inside these 20000. This is called even when the erase failed, so
        // that both commands show their own attempts.
        const Result<void> programmed = programPage(env->session, 7, QByteArray(20000, '\x42'));
        const qint64 ms = elapsed.elapsed();

        QCOMPARE(erased.ok(), result == 0);
        QCOMPARE(programmed.ok(), result == 0);
        // Refused or silent, the line itself stays.
        if (result != 0) {
            QCOMPARE(erased.kind(), Failure::Kind::NoAnswer);
            QCOMPARE(programmed.kind(), Failure::Kind::NoAnswer);
        }
        QList<QByteArray> expected;
        for (int i = 0; i < attempts; ++i)
            expected << command(ERASE_COMMAND, 7);
        for (int i = 0; i < attempts; ++i)
            expected << command(PROGRAM_COMMAND, 7);
        QCOMPARE(sim.converter->bootloaderCommands(), expected);
        // The lower limit proves that the waits between attempts are kept, with 5 ms of slack; the
        // upper one leaves a second for a busy machine. The number of attempts is settled by the
        // command list, not by the clock.
        QVERIFY2(ms >= timing::scaled(minimumMs) - 5, qPrintable(QString::number(ms)));
        QVERIFY2(ms < timing::scaled(minimumMs) + 1000, qPrintable(QString::number(ms)));
        if (result == 0)
            QCOMPARE(sim.converter->firmware().mid(7 * PAGE_SIZE, PAGE_SIZE), QByteArray(PAGE_SIZE, '\x42'));
    }

    // The line failing is no bootloader failure: its own error ends the run
    // at once, without the attempts that a refusing bootloader gets.
    void vanishedLineEndsTheRunAsLost()
    {
        // The line goes at page 3 of a 10-page image, in the middle of the run, after earlier
        // pages were stored.
        startBootloader({Kind::Vanish, 3});

        const FlashEnd end = sendFirmware(env->session, QByteArray(10 * PAGE_SIZE, '\x11'), {});

        QVERIFY(!end.flashed.ok());
        QCOMPARE(end.flashed.kind(), Failure::Kind::LineLost);
        QVERIFY(!end.flashed.failure().text.isEmpty());
        QVERIFY(end.enteredBootloader);
        QVERIFY(log->lines().filter(QRegularExpression("^Firmware upload ended: ")).isEmpty());
        // The loss is lasting: a later command on the same session reports it as well, even for
        // another page.
        QCOMPARE(erasePage(env->session, 5).kind(), Failure::Kind::LineLost);
    }

    void fullFlashStoresEveryPage()
    {
        startBootloader({});
        // Not a whole number of pages, and short of the last two.
        QByteArray firmware(120 * PAGE_SIZE - 777, '\0');
        // i * 31 alone repeats every 256 bytes, which would make all pages equal. Adding the page
        // number makes them differ, so a page stored in the wrong place shows up in the
        // comparison.
        for (int i = 0; i < firmware.size(); ++i)
            firmware[i] = static_cast<char>((i * 31 + i / PAGE_SIZE) & 0xFF);
        QList<int> progress;
        QStringList console;

        const FlashEnd end = sendFirmware(env->session, firmware,
                                          {[&](int percent) { progress << percent; },
                                           [&](const QString &line) { console << line; }});

        QVERIFY(end.flashed.ok());
        QVERIFY(end.enteredBootloader);
        // Flash beyond the file must read 0xFF: 249856 - 244983 = 4873 bytes, made up of the end
        // of page 119 and the whole of pages 120 and 121.
        QCOMPARE(sim.converter->firmware(), firmware + QByteArray(IMAGE_SIZE - firmware.size(), '\xFF'));
        // Page 0 is erased first and programmed last, with the erase and program of pages 1 to 121
        // in between. It thus stays empty until the other pages are written. Two commands for each
        // of 122 pages make 244.
        const QList<QByteArray> commands = sim.converter->bootloaderCommands();
        QCOMPARE(commands.size(), 2 * PAGE_COUNT);
        QCOMPARE(commands.first(), command(ERASE_COMMAND, 0));
        QCOMPARE(commands.mid(1, 2), (QList<QByteArray>{command(ERASE_COMMAND, 1), command(PROGRAM_COMMAND, 1)}));
        QCOMPARE(commands.last(), command(PROGRAM_COMMAND, 0));
        // Entry sequence at the start and again at the end: still in the bootloader.
        QCOMPARE(sim.frameIds(), (QList<int>{254, 254}));
        QVERIFY(sim.converter->inBootloader());

        // The value is cut to a whole number, so the bar steps from 1 back to 0 at page 1 (0.809)
        // and reaches 97 at page 121 (97.889). Index and page agree because the leading 1 takes
        // index 0.
        QList<int> expectedProgress{1};
        for (int page = 1; page < PAGE_COUNT; ++page)
            expectedProgress << static_cast<int>(0.809 * page);
        expectedProgress << 99 << 100;
        QCOMPARE(progress, expectedProgress);
        QCOMPARE(progress.at(1), 0);
        QCOMPARE(progress.at(121), 97);

        // Six opening lines come first, then one line per page from 1 to 121, counted from one:
        // page 1 is "2 out of 122" at index 6, page 121 is "122 out of 122" at index 126.
        QCOMPARE(console.mid(0, 6), (QStringList{"Reseting the device, entering bootloader", "", "Erasing first page",
                                                 "", "First page erased", ""}));
        QCOMPARE(console.at(6), QString("2 out of 122"));
        QCOMPARE(console.at(126), QString("122 out of 122"));
        QCOMPARE(console.mid(127), (QStringList{"Programming first page...", "", "FW upload successful"}));
    }

    // A command that used up its attempts, or got no answer, ends the run
    // there: no later page is asked for, and nothing claims success.
    void failedCommandEndsTheRun_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");  // page, or commands answered before falling silent
        QTest::addColumn<int>("commands");
        QTest::addColumn<QStringList>("consoleEnd");
        QTest::addColumn<QString>("logLine");
        const QStringList erasingFirst{"Reseting the device, entering bootloader", "", "Erasing first page", ""};
        const QStringList firstErased = erasingFirst + QStringList{"First page erased", ""};
        QTest::newRow("silent at once: page 0 not erased")
            << int(Kind::FallSilent) << 0 << 1 << erasingFirst + QStringList{"FW upload failed"}
            << "Firmware upload ended: the bootloader did not complete the erase of page 0";
        // The four answered commands are erase 0, erase 1, program 1 and erase 2; the fifth,
        // program 2, gets no answer and is not repeated.
        QTest::newRow("falls silent at the program of page 2")
            << int(Kind::FallSilent) << 4 << 5
            << firstErased + QStringList{"2 out of 122", "3 out of 122", "FW upload failed"}
            << "Firmware upload ended: the bootloader did not complete the program of page 2";
        // One erase of page 0, two commands for each of pages 1 to 6, then six attempts at erasing
        // page 7: 1 + 12 + 6 = 19.
        QTest::newRow("refuses the erase of page 7: six attempts, then no more")
            << int(Kind::Refuse) << 7 << 1 + 2 * 6 + 6
            << QStringList{"7 out of 122", "8 out of 122", "FW upload failed"}
            << "Firmware upload ended: the bootloader did not complete the erase of page 7";
    }
    void failedCommandEndsTheRun()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(int, commands);
        QFETCH(QStringList, consoleEnd);
        QFETCH(QString, logLine);
        // The number column has two meanings: it fills the answered count for FallSilent and the
        // page for the other kinds.
        sim::BootloaderFault fault{static_cast<Kind>(kind)};
        (fault.kind == Kind::FallSilent ? fault.answered : fault.page) = number;
        startBootloader(fault);
        QStringList console;

        QElapsedTimer elapsed;
        elapsed.start();
        const FlashEnd end = sendFirmware(env->session, QByteArray(50 * PAGE_SIZE, '\x33'),
                                          {{}, [&](const QString &line) { console << line; }});

        QVERIFY(!end.flashed.ok());
        QVERIFY(end.enteredBootloader);
        QCOMPARE(end.flashed.kind(), Failure::Kind::NoAnswer);
        QCOMPARE(sim.converter->bootloaderCommands().size(), commands);
        // Only the tail is compared, since the row for page 7 lists just its last lines.
        QCOMPARE(console.mid(console.size() - consoleEnd.size()), consoleEnd);
        QVERIFY(!console.contains("FW upload successful"));
        QCOMPARE(log->lines().filter(QRegularExpression("^Firmware upload ended: ")), QStringList{logLine});
        // One answer wait at most, not one per page.
        QVERIFY2(elapsed.elapsed() < timing::scaled(timing::BOOTLOADER_ANSWER_TIMEOUT_MS) + 3000,
                 qPrintable(QString::number(elapsed.elapsed())));
        // No closing restart either: the converter stays in its bootloader.
        QCOMPARE(sim.frameIds(), QList<int>{254});
    }
};

QTEST_GUILESS_MAIN(TestBootloadProtocol)
#include "tst_bootload_protocol.moc"
