/*
 * Drives the real main window against a simulated converter and checks what connecting, losing the
 * link and disconnecting leave on the screen, in the collected messages and in the run log. A test
 * that needs a converter starts one on a pseudo-terminal or in memory, puts its port name into the
 * box and presses Connect. What the click itself does is compared at once, while what the monitor
 * reports from its own thread is awaited with a time limit. The fixture's fields are rebuilt
 * around each test, so a test may replace the window or the timing scale, and the helpers rely on
 * the order environment, window, converter, connection.
 */
#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "ScriptedServer.h"
#include "Ser2netBridge.h"
#include "base/RunLog.h"
#include "link/PingThread.h"
#include "link/SerialLine.h"
#include "link/SerialPorts.h"
#include "ui/TabKey.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Connecting the main window to a simulated converter and what it shows.
class TestConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;
    QString port;  // the name that reaches the converter

    // A pseudo-terminal has a device path that can be opened, locked, linked to or served over the
    // network, so tests of the port itself need it. In memory there is just a name that the
    // environment resolves, and the timing can be much tighter.
    enum class Line { PseudoTerminal, InMemory };
    // A failed QVERIFY2 in here returns from this helper, not from the test that called it: the
    // failure is recorded and the caller runs on. The state is loaded before the start, so the
    // first answer already comes from a configured converter.
    void startConverter(const QString &mode, bool nbiot = false, Line on = Line::PseudoTerminal)
    {
        sim::SimOptions options;
        options.mode = mode;
        options.nbiot = nbiot;
        converter = std::make_shared<sim::ConverterSim>(options);
        QString error;
        // A configured converter, so that the automatic load has nothing to report.
        if (mode != QLatin1String("BOOT"))
            QVERIFY2(converter->loadState(sampleState(mode, nbiot), &error), qPrintable(error));
        // This branch returns early, which leaves the slower timing scale from init in force for
        // tests on a real terminal device.
        if (on == Line::PseudoTerminal) {
            QVERIFY2(converter->start(&error), qPrintable(error));
            port = converter->slavePath();
            return;
        }
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
        port = env->portFor(converter);
        // An answer in memory is there when its wait ends, however busy the
        // machine, so the waits may shrink further.
        timing::setTimingScaleForTests(0.1);
    }
    // What the window does with a converter, not with the port it is on.
    void startInMemory(const QString &mode, bool nbiot = false) { startConverter(mode, nbiot, Line::InMemory); }
    // The load that the first answer starts has shown its snapshot and given the interface back.
    void waitForAutomaticLoad()
    {
        // The whole run's log is searched, so this waits for the first load of a test. After a
        // later load it would be satisfied at once by the earlier line.
        QTRY_VERIFY_WITH_TIMEOUT(!env->log->lines().filter(QRegularExpression("^Loaded device info: ")).isEmpty(),
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 5000);
    }
    // The click runs its handler before it returns, so an open that fails has already been
    // reported and the button's text has already changed when this is back. To disconnect, tests
    // click the same button directly.
    void pressConnect(const QString &name)
    {
        w->cbSerial->setCurrentText(name);
        w->pbConnect->click();
    }
    // Null until a connection got far enough to create a monitor, which the tests of refused ports
    // check. After a disconnect the finished monitor can still be reached here.
    PingThread *monitor() const { return w->converterSession().monitor(); }
    // Counts the current monitor's requests for the automatic load, on this
    // thread (a signal spy would be written from the monitor's thread).
    // Counted in the run log: a signal connected after Connect may come too
    // late for a monitor that answered first on a busy machine.
    int loadsStarted() const { return env->log->lines().count("Starting LoadFromDeviceThread"); }
    // The indexes come in ascending order, so an expected list has to name its tabs in the order
    // in which the window shows them, or the comparison fails for the right set.
    QList<int> enabledMainTabs() const
    {
        QList<int> tabs;
        for (int i = 0; i < w->twMain->count(); ++i)
            if (w->twMain->isTabEnabled(i))
                tabs << i;
        return tabs;
    }

private slots:
    // The environment comes before the window, because the window's log lines and messages are
    // read back through it.
    void init()
    {
        // Loads need answers in time, also under a thread checker.
        env = std::make_unique<GuiTestEnvironment>(0.5);
        w = std::make_unique<ConfigGuiApp>();
    }
    // The window goes first, while the converter its monitor may still be talking to and the
    // environment that collects its messages exist.
    void cleanup()
    {
        w.reset();
        // Clears the folders that the port list test sets, so that the next window lists ports
        // from the usual places and not from a removed temporary directory.
        setPortFoldersForTests(nullptr);
        converter.reset();
        env.reset();
    }

    // The radio decides which one of the two radio tabs is enabled and whether the status text
    // carries the radio's name, while the variant follows the bus alone: M-Bus is the same variant
    // over both radios.
    void connectsAndLoadsOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("radioTab");
        QTest::newRow("M-Bus") << "MBUS" << false << "MBUS connected" << int(BusVariant::Mbus) << TABKEY::LORA;
        QTest::newRow("RS485") << "RS485" << false << "RS485 connected" << int(BusVariant::Rs485) << TABKEY::LORA;
        QTest::newRow("M-Bus over NB-IoT")
            << "MBUS" << true << "MBUS (NB IoT) connected" << int(BusVariant::Mbus) << TABKEY::NBIOT;
    }
    // Goes through two connections in one run: the first has to bring the status, the tabs and one
    // automatic load, the second the same status but no load.
    void connectsAndLoadsOnce()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        QFETCH(QString, status);
        QFETCH(int, variant);
        QFETCH(int, radioTab);
        startInMemory(mode, nbiot);

        pressConnect(port);
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Disconnect"));
        // The port box is locked for as long as the connection lasts, so the name shown is the one
        // in use.
        QVERIFY(!w->cbSerial->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), status, 5000);
        QCOMPARE(w->connectedTo(), mode);
        QCOMPARE(w->twMain->tabText(TABKEY::MBUS_RS485), mode);
        QCOMPARE(int(w->converterSession().busVariant.load()), variant);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::MBUS_RS485);
        QCOMPARE(enabledMainTabs(), (QList<int>{TABKEY::MBUS_RS485, radioTab, TABKEY::DEVICEINFO, TABKEY::ABOUT}));
        QVERIFY(w->pbLoadDevice->isEnabled());

        // Every answer repeats the report; after the load's own statuses it is logged once all the same.
        waitForAutomaticLoad();
        // Counting starts after the load. Three further requests give the repeated report several
        // chances to be logged again; without them a count of one would prove little.
        const int frames = converter->receivedFrames().size();
        QTRY_VERIFY_WITH_TIMEOUT(converter->receivedFrames().size() >= frames + 3, 5000);
        const QStringList lines = env->log->lines();
        // indexOf with a regular expression has to match the whole line, hence the trailing
        // \".*\", whereas filter is content with a match anywhere in the line.
        const int loaded = lines.indexOf(QRegularExpression("^Loaded device info: .*"));
        // Lines before the snapshot are cut off, because the same status was already logged there
        // when the connection came up and would make the count two.
        QCOMPARE(lines.mid(loaded).count("Status: " + status), 1);

        // A new connection in the same run does not load again by itself.
        w->pbConnect->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        pressConnect(port);
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), status, 5000);
        w->pbConnect->click();
        // Delivers what the monitor's thread has queued for the window, so that a wrongly repeated
        // load request would have been handled before the loads are counted.
        QCoreApplication::processEvents();
        QCOMPARE(loadsStarted(), 1);
        QVERIFY(env->messages.isEmpty());
    }

    // A converter with just its bootloader repeats its answer to the monitor's requests, yet the
    // user is to see one box per connection. The second round shows that a new connection reports
    // it again.
    void bootloaderOnly()
    {
        startInMemory("BOOT");
        for (int connection = 1; connection <= 2; ++connection) {
            pressConnect(port);
            QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("No valid firmware has been found in device"),
                                      5000);
            // Two more requests after the box leave time for a second box to appear. The count of
            // messages then has to equal the number of connections so far: one in the first round,
            // two in the second.
            const int frames = converter->receivedFrames().size();
            QTRY_VERIFY_WITH_TIMEOUT(converter->receivedFrames().size() >= frames + 2, 5000);
            QCOMPARE(env->messageTexts().count("No valid firmware has been found in device"), connection);
            QCOMPARE(env->messages.last().kind, ConfigGuiApp::ICON_ERROR);
            QCOMPARE(env->messages.last().infoText, QStringLiteral("Please, flash the newest firmware."));
            // Device info stays reachable because the firmware update, checked below, has to
            // remain possible without a firmware; the bus and radio tabs have nothing to
            // configure.
            QCOMPARE(enabledMainTabs(), (QList<int>{TABKEY::DEVICEINFO, TABKEY::ABOUT}));
            QVERIFY(w->pbUpdatefw->isEnabled());
            QCOMPARE(w->leDevAddr->text(), QStringLiteral("Not available"));
            QCOMPARE(w->twMain->tabText(TABKEY::MBUS_RS485), QStringLiteral("RS485/MBUS/S0"));
            w->pbConnect->click();
        }
    }

    // answersShown says whether the log pane is expected. Garbage brings bytes that can be shown,
    // silence does not, and a converter that has not answered yet is being waited for and not
    // called unresponsive.
    void silenceDisablesUntilTheConverterAnswersAgain_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("answeredBefore");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("answersShown");
        QTest::newRow("silent after answering")
            << int(sim::Fault::Silent) << true << "Device not responding!" << false;
        QTest::newRow("garbage after answering") << int(sim::Fault::Garbage) << true << "Device not responding!" << true;
        QTest::newRow("silent from the start")
            << int(sim::Fault::Silent) << false << "Waiting for device to connect" << false;
    }
    void silenceDisablesUntilTheConverterAnswersAgain()
    {
        QFETCH(int, fault);
        QFETCH(bool, answeredBefore);
        QFETCH(QString, status);
        QFETCH(bool, answersShown);
        startInMemory("MBUS");
        // The fault is set before connecting if the converter must not have answered at all. In
        // the other rows it comes after the automatic load, which needs proper answers to finish.
        if (!answeredBefore)
            converter->setFault(sim::Fault(fault));
        pressConnect(port);
        if (answeredBefore) {
            waitForAutomaticLoad();
            QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
            converter->setFault(sim::Fault(fault));
        }

        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), status, 5000);
        QCOMPARE(enabledMainTabs(), QList<int>{TABKEY::ABOUT});
        QVERIFY(!w->pbLoadDevice->isEnabled());
        // The window is not shown in this test, so isVisible would be false regardless.
        // isVisibleTo asks whether the pane would be seen if the window were, which also takes in
        // the page that holds it.
        QCOMPARE(w->teAboutLog->isVisibleTo(w.get()), answersShown);
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Disconnect"));

        converter->setFault(sim::Fault::None);
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        QVERIFY(w->pbLoadDevice->isEnabled());
        // isHidden looks at the pane's own flag. isVisibleTo would be false here merely because
        // another tab is in front, and so would not show that the pane was put away.
        QVERIFY(w->teAboutLog->isHidden());
        QVERIFY(env->messages.isEmpty());
    }

    // Pulls the pseudo-terminal away under a running connection. The window has to end the
    // connection by itself, with one error box and the same controls as after a click on
    // Disconnect.
    void unplugging()
    {
        startConverter("MBUS");
        pressConnect(converter->slavePath());
        waitForAutomaticLoad();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        // The line is kept by its own pointer, so the check further down asks the object that was
        // in use, whatever the session holds by then.
        const std::shared_ptr<SerialLine> line = w->converterSession().serialLine();

        converter->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(env->messages.size(), 1, 5000);
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(env->messages[0].text, QStringLiteral("UART disconnected!"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
        QVERIFY(w->cbSerial->isEnabled());
        QCOMPARE(w->connectedTo(), QString());
        QCOMPARE(enabledMainTabs(), QList<int>{TABKEY::ABOUT});
        QVERIFY(!line->isOpen());
        QVERIFY(monitor()->isFinished());
        QVERIFY(env->log->lines().contains("Closing serial line"));
    }

    // The monitor's signals are emitted here by hand after the disconnect, standing for reports
    // that were still under way. Acted upon, they would change the status, enable tabs or open a
    // box, and the checks look for those effects.
    void reportsQueuedBeforeADisconnectAreDropped()
    {
        startInMemory("MBUS");
        pressConnect(port);
        waitForAutomaticLoad();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        w->pbConnect->click();

        // What the monitor sent while it was being stopped arrives afterwards.
        emit monitor()->setConnectedTo("RS485");
        emit monitor()->enableGUI(true, false);
        emit monitor()->stopPingThread(UiText::plain("UART disconnected!"));
        // Queued signals are delivered by the event loop, so it has to run for a moment before the
        // absence of an effect means anything.
        QTest::qWait(50);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QCOMPARE(enabledMainTabs(), QList<int>{TABKEY::ABOUT});
        QVERIFY(env->messages.isEmpty());
    }

    // The port is opened within the click, so the box can be compared without waiting, and no
    // monitor is created for a line that did not open.
    void aPortThatDoesNotOpen()
    {
        pressConnect("/dev/movrant-no-such-port");
        QCOMPARE(env->messageTexts(), QStringList{"Could not open port /dev/movrant-no-such-port!"});
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(env->messages[0].infoText, QStringLiteral("There is no port /dev/movrant-no-such-port. Plug the "
                                                           "adapter in, or pick another port from the list."));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
        QVERIFY(w->cbSerial->isEnabled());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QVERIFY(!monitor());
    }

    void aPortInUseSaysSo()
    {
        startConverter("MBUS");
        // Another program holds the port's lock, as another movrant process does.
        const int otherProgram = ::open(QFile::encodeName(converter->slavePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(otherProgram >= 0);
        // flock belongs to the open file and not to the process, so this second descriptor
        // conflicts with the window's own attempt just as one in another process would. LOCK_NB
        // makes the call fail instead of hanging the test.
        QCOMPARE(::flock(otherProgram, LOCK_EX | LOCK_NB), 0);
        // The press has to come while the descriptor is open, since closing it gives the lock up.
        // The attempt is over when the press returns.
        pressConnect(converter->slavePath());
        ::close(otherProgram);
        QCOMPARE(env->messageTexts(), QStringList{"Could not open port " + converter->slavePath() + "!"});
        QCOMPARE(env->messages[0].infoText,
                 converter->slavePath() + " is in use by another program. Close that program, then connect again.");
        QVERIFY(!monitor());
    }

    // A URL typed into the port box: connected and loaded as on a local port;
    // a server that dies is an unplugged adapter.
    void aPortOnTheNetworkConnectsAndLoads_data()
    {
        QTest::addColumn<bool>("rfc2217");
        QTest::newRow("raw") << false;
        QTest::newRow("rfc2217") << true;
    }
    void aPortOnTheNetworkConnectsAndLoads()
    {
        QFETCH(bool, rfc2217);
        if (Ser2netBridge::program().isEmpty())
            QSKIP("ser2net is not installed");
        // The bridge opens the converter by its device path, which the in-memory converter does
        // not have.
        startConverter("MBUS");
        Ser2netBridge bridge;
        QString error;
        QVERIFY2(bridge.start(converter->slavePath(),
                              rfc2217 ? Ser2netBridge::Mode::Rfc2217 : Ser2netBridge::Mode::Raw, &error),
                 qPrintable(error));
        pressConnect(bridge.url());
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        waitForAutomaticLoad();
        QVERIFY(env->messages.isEmpty());

        // Ending the server drops the network connection, and the window has to report that with
        // the same text as a pulled adapter.
        bridge.kill();
        QTRY_COMPARE_WITH_TIMEOUT(env->messageTexts(), QStringList{"UART disconnected!"}, 5000);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));

        // The typed name is offered again at the next start.
        w = std::make_unique<ConfigGuiApp>();
        // findText returns -1 for a text that is missing. Zero would fail too: the typed name is
        // expected after at least one other entry.
        QVERIFY(w->cbSerial->findText(bridge.url()) > 0);
    }

    // A server that keeps sending once connected: the window stays, and
    // ends the connection telling why, as it does for an unplugged adapter.
    void aFloodingServerEndsTheConnectionWithTheReason()
    {
        ScriptedServer server([](int connection) { ScriptedServer::flood(connection, 20000); },
                              QStringLiteral("tcp"));
        pressConnect(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(env->messageTexts().size(), 1, 10000);
        // value(0) gives an empty string where indexing an empty list would stop the program.
        const QString told = env->messageTexts().value(0);
        // The message names host and port without the scheme, so section drops the part up to the
        // two slashes. How many bytes had arrived by then varies from run to run, so just the text
        // around the number is compared.
        QVERIFY2(told.startsWith(server.url().section("//", 1) + ": the serial server sent ")
                     && told.endsWith(" bytes without a pause"),
                 qPrintable(told));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
        QVERIFY(!w->converterSession().serialLine()->isOpen());
    }

    void aNetworkPortThatRefusesNamesHostAndPort()
    {
        quint16 closedPort = 0;
        {
            // Listening without a port number makes the system pick a free one. The probe is
            // destroyed at the end of the block, which leaves a port number that nobody listens on
            // and a connection that is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QString url = QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort);
        pressConnect(url);
        QCOMPARE(env->messageTexts(), QStringList{"Could not open port " + url + "!"});
        QCOMPARE(env->messages[0].infoText,
                 QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(closedPort));
        QVERIFY(!monitor());
    }

    // In debug mode the window has to look connected without a word to the converter. The
    // simulated one is RS485 while the status says M-Bus, which shows that the text does not come
    // from an answer.
    void debugModeShowsAConverterWithoutPinging()
    {
        startConverter("RS485");
        setDebug(true);
        // Set beforehand so that the check below can tell that connecting clears it, even though
        // the status text speaks of NB-IoT.
        w->converterSession().isNBIoT = true;
        pressConnect(converter->slavePath());
        // Switched off straight after the press and before the checks, because a failing check
        // leaves the test at once and the mode would carry over into the next one.
        setDebug(false);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("MBUS (NB IoT) connected"));
        QVERIFY(!w->converterSession().isNBIoT.load());
        QVERIFY(w->pbLoadDevice->isEnabled());
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Disconnect"));
        QVERIFY(w->converterSession().serialLine()->isOpen());
        QVERIFY(monitor() && !monitor()->isRunning());
        // A monitor that ran after all would have sent a request within this time.
        QTest::qWait(200);
        QVERIFY(converter->receivedFrames().isEmpty());

        // A second press on the same port keeps the line it opened: the port's lock would refuse another.
        const std::shared_ptr<SerialLine> first = w->converterSession().serialLine();
        setDebug(true);
        pressConnect(converter->slavePath());
        setDebug(false);
        QCOMPARE(w->converterSession().serialLine(), first);
        QVERIFY(first->isOpen());
        QVERIFY(monitor());
    }

    void aPresetPortIsOfferedAndChosen()
    {
        // The variable is read while a window is being built, so the window from init is dropped
        // and a new one made between setting and unsetting it. Nothing here creates the path,
        // which still has to be offered.
        w.reset();
        qputenv("MOVRANT_PORT", "/tmp/movrant-sim-tty");
        w = std::make_unique<ConfigGuiApp>();
        qunsetenv("MOVRANT_PORT");
        QCOMPARE(w->cbSerial->itemText(0), QStringLiteral("/tmp/movrant-sim-tty"));
        QCOMPARE(w->cbSerial->currentText(), QStringLiteral("/tmp/movrant-sim-tty"));
    }

    // Adapters plugged in and out while the window is open, seen as links to
    // the simulator's pseudo-terminal appearing in a folder of device nodes.
    void thePortListFollowsAdaptersPluggedInAndOut()
    {
        startConverter("MBUS");
        // The window from init goes before the folders are set, so that the one under test sees
        // the test's own folder from its first listing on.
        w.reset();
        QTemporaryDir dev;
        const QString byId = dev.filePath("serial/by-id");
        QVERIFY(QDir(dev.path()).mkpath("serial/by-id"));
        const PortFolders folders{dev.path(), {"ttyUSB*", "ttyACM*"}, byId};
        setPortFoldersForTests(&folders);
        const QString usb = dev.filePath("ttyUSB0");
        const QString acm = dev.filePath("ttyACM3");
        const QString stable = byId + "/usb-Maker_Adapter_A5-if00";
        QVERIFY(QFile::link(converter->slavePath(), usb));
        w = std::make_unique<ConfigGuiApp>();
        // Reads the box anew at each call, which lets the waits below poll it until the list has
        // the wanted content.
        const auto items = [this] {
            QStringList texts;
            for (int i = 0; i < w->cbSerial->count(); ++i)
                texts << w->cbSerial->itemText(i);
            return texts;
        };
        QCOMPARE(items(), QStringList{usb});

        // Plugged in: the new port and its stable name come; the choice stays.
        QVERIFY(QFile::link(converter->slavePath(), acm));
        // The link is relative, as in a real by-id folder: two levels up from serial/by-id is the
        // folder of the nodes, so it ends at ttyACM3 there.
        QVERIFY(QFile::link("../../ttyACM3", stable));
        QTRY_COMPARE_WITH_TIMEOUT(items(), (QStringList{usb, acm, stable}), 5000);
        QCOMPARE(w->cbSerial->currentText(), usb);
        // Index 2 is the stable name in the list just compared. Its tooltip has to name the node
        // that the link leads to.
        QVERIFY2(w->cbSerial->itemData(2, Qt::ToolTipRole).toString().contains("Leads to " + acm),
                 qPrintable(w->cbSerial->itemData(2, Qt::ToolTipRole).toString()));

        // Unplugged: it goes from the list, the choice is kept and says what to do.
        QVERIFY(QFile::remove(usb));
        QTRY_COMPARE_WITH_TIMEOUT(items(), (QStringList{acm, stable}), 5000);
        QCOMPARE(w->cbSerial->currentText(), usb);
        // The kept choice now names a node that is gone, so the press must fail with advice and
        // leave the list usable.
        w->pbConnect->click();
        QCOMPARE(env->messages.size(), 1);
        QVERIFY2(env->messages[0].infoText.contains("Plug the adapter in, or pick another port"),
                 qPrintable(env->messagesShown()));

        // The stable name connects.
        w->cbSerial->setCurrentIndex(1);
        QCOMPARE(w->cbSerial->currentText(), stable);
        w->pbConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        waitForAutomaticLoad();
        w->pbConnect->click();
        // Followed again once the line is closed.
        QVERIFY(QFile::link(converter->slavePath(), usb));
        QTRY_COMPARE_WITH_TIMEOUT(items(), (QStringList{usb, acm, stable}), 5000);
        QCOMPARE(w->cbSerial->currentText(), stable);
    }

    void closingWhileConnectedEndsPromptly()
    {
        startInMemory("MBUS");
        // startInMemory has shortened the waits, so the full scale has to be set after it; closing
        // is then timed against the waits of real use.
        timing::setTimingScaleForTests(1.0);
        pressConnect(port);
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(w->close());
        QVERIFY(timer.elapsed() < 3000);
        // close must have waited for the monitor's thread: if it were still running, it could
        // report to a window that is on its way out.
        QVERIFY(monitor()->isFinished());
        QVERIFY(!runlog::isOpen());
        QVERIFY(w->converterSession().closing.load());
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
