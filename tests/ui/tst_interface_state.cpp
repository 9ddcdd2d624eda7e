/*
 * Builds the real main window for each test and checks which controls and tabs it enables, which
 * tab it selects, and what it writes to labels, the log and message boxes. Most tests write the
 * session flags directly, call _enableGUI() to have them applied, and then read the widgets back,
 * so the flags have to be set before that call. Log lines and messages are read from the test
 * environment, which is created before the window and destroyed after it. Qt Test runs init() and
 * cleanup() around each data row too, so no state carries over from one row to the next.
 */
#include "GuiTestEnvironment.h"

#include "base/BuildInfo.h"
#include "ui/TabKey.h"

#include <QShortcut>
#include <QtTest>

#include <memory>

// What the user may touch and what the user is told, without a converter.
class TestInterfaceState : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    // Declared after env so that default destruction also takes the window down first, matching
    // the order in cleanup().
    std::unique_ptr<ConfigGuiApp> w;

    // A widget's own rule (a control on a disabled tab keeps it), or a tab.
    struct Item {
        // Either widget is set, or tabs together with index; the unused pointer is null, and
        // enabled() and name() choose by testing widget.
        QWidget *widget;
        QTabWidget *tabs;
        int index;
        // WA_ForceDisabled is set only when a widget itself was disabled, while isEnabled() is
        // also false when a parent is. With isEnabled(), an input that is on but sits on a
        // disabled tab would be read as off.
        bool enabled() const { return widget ? !widget->testAttribute(Qt::WA_ForceDisabled) : tabs->isTabEnabled(index); }
        QString name() const
        {
            return widget ? widget->objectName() : QStringLiteral("%1[%2]").arg(tabs->objectName()).arg(index);
        }
    };
    static Item c(QWidget *widget) { return {widget, nullptr, -1}; }
    static Item t(QTabWidget *tabs, int index) { return {nullptr, tabs, index}; }

    // The controls grouped as the states table of the interface groups them.
    QMap<QString, QList<Item>> groups() const
    {
        // The keys are the names the rows of stateTable_data() list, so a renamed group has to be
        // renamed there too. The items hold plain pointers into the current window and must not be
        // kept past cleanup().
        return {
            {"busControls",
             {c(w->cbBaudrate), c(w->cbParity), c(w->cbStopBits), c(w->cbDataBits), c(w->sbRetry), c(w->sbTimeout),
              c(w->twRequests), c(w->pbRequestsAddRow), c(w->twResponses), c(w->pbResponsesRemoveRow),
              c(w->pbResponsesAddRow)}},
            {"busTabs",
             {t(w->twMain, TABKEY::MBUS_RS485), t(w->twRS485_MBUS, TABKEY::MBUS_RS485_SETTINGS),
              t(w->twRS485_MBUS, TABKEY::MBUS_RS485_REQUESTS), t(w->twRS485_MBUS, TABKEY::MBUS_RS485_RESPONSES)}},
            {"luaTab", {t(w->twMain, TABKEY::LUA)}},
            {"luaFiles", {c(w->pbSendLua), c(w->pbSaveLua), c(w->pbLoadLua)}},
            // Send has a table of its own: it also needs a chunk and a console that is on.
            {"consoleInputs", {c(w->teLuaInteractive), c(w->teLuaCmd), c(w->pbInteractiveModeClear)}},
            {"consoleSwitch", {c(w->pbInteractiveMode), t(w->twLua, TABKEY::LUA_DEBUG)}},
            {"scripts", {t(w->twLua, TABKEY::LUA_SCRIPTS)}},
            {"toolbar", {c(w->pbSaveFile), c(w->pbLoadFile), c(w->pbLoadDevice), c(w->pbSaveYaml), c(w->pbSaveDevice)}},
            {"lora",
             {t(w->twMain, TABKEY::LORA), c(w->cbLORAPower), c(w->cbLORAConfirmed), c(w->cbLORAADR),
              c(w->cbLORADataRate), c(w->leSetDevAddr), c(w->sbLosses), c(w->sbAntennaGain), c(w->leDevAddr),
              c(w->leDevEui), c(w->leNwsKey), c(w->leAppsKey), c(w->pbCopyLoraQueryAdd), c(w->pbCopyLoraQueryDelete)}},
            {"radio", {c(w->gbLORA), c(w->sbTiming)}},
            {"nbiot", {t(w->twMain, TABKEY::NBIOT)}},
            {"firmware", {c(w->pbUpdatefw), t(w->twMain, TABKEY::DEVICEINFO)}},
            {"untouched",
             {t(w->twMain, TABKEY::ABOUT), c(w->cbSerial), c(w->pbConnect), c(w->pbLogWindow), c(w->cbLanguage)}},
        };
    }

    // Writes the session only; the callers follow it with _enableGUI() to see the effect on the
    // widgets.
    void setFlags(bool isBoot, bool isNBIoT, bool useOnlyLua)
    {
        w->converterSession().isBoot = isBoot;
        w->converterSession().isNBIoT = isNBIoT;
        w->converterSession().useOnlyLua = useOnlyLua;
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
    }
    void cleanup()
    {
        // The reverse of init(): the window goes while the environment it was created in still
        // exists.
        w.reset();
        env.reset();
    }

    void startsDisconnected()
    {
        QCOMPARE(w->twMain->currentIndex(), TABKEY::ABOUT);
        // The whole tab bar is walked, so a tab added later must also start disabled, or this
        // fails.
        for (int i = 0; i < w->twMain->count(); ++i)
            QCOMPARE(w->twMain->isTabEnabled(i), i == TABKEY::ABOUT);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
        // isHidden() reads the widget's own flag. isVisible() would be false for every child of a
        // window that is not on screen and would prove nothing.
        QVERIFY(w->Progress->isHidden());
        QVERIFY(w->pbLogWindow->isEnabled());
        QVERIFY(w->teAboutLog->isHidden() && w->lAboutLog->isHidden() && w->lFWBuild_label->isHidden());
        QCOMPARE(w->windowTitle(), applicationTitle());
        QCOMPARE(w->lShaVersion->text(), buildIdentifier());
        QCOMPARE(w->twMain->tabText(TABKEY::MBUS_RS485), QStringLiteral("RS485/MBUS/S0"));
        QCOMPARE(w->cbLanguage->count(), 3);
        // Named in their own words, with the locale names as the values.
        const QStringList names{"English", QString::fromUtf8("Čeština"), "Hrvatski"};
        const QStringList locales{"en_US", "cs_CZ", "hr_HR"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w->cbLanguage->itemText(i), names.at(i));
            QCOMPARE(w->cbLanguage->itemData(i).toString(), locales.at(i));
        }
        // The environment captures the log from before the window exists, so lines written during
        // construction can be checked here.
        QVERIFY(env->log->lines().contains("System locale: " + QLocale::system().name()));
        // An icon whose image cannot be loaded yields a null pixmap without any error, so the
        // pixmap is tested rather than the icon.
        QVERIFY(!w->pbLogWindow->icon().pixmap(32).isNull());
        QVERIFY(!w->windowIcon().pixmap(32).isNull());
        QCOMPARE(w->teLuaCode->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(w->teLuaCmd->palette().color(QPalette::Text), QColor(Qt::black));
    }

    // Qt Test pairs this with stateTable() by the _data suffix. The values of a row are streamed
    // in the order of the columns; the last one names the groups that must be on, and a group left
    // out must be off.
    void stateTable_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("luaEnabled");
        QTest::addColumn<bool>("isBoot");
        QTest::addColumn<bool>("isNBIoT");
        QTest::addColumn<bool>("useOnlyLua");
        QTest::addColumn<bool>("luaChosen");
        QTest::addColumn<QStringList>("on");

        // The base set for a connected converter. It leaves out luaTab because Lua is not chosen,
        // nbiot because the link is LoRa, and consoleInputs because the console is closed.
        const QStringList connected{"busControls", "busTabs", "luaFiles", "consoleSwitch", "scripts",
                                    "toolbar", "lora", "radio", "firmware", "untouched"};
        QTest::newRow("disconnected") << false << false << false << false << false << false
                                      << QStringList{"luaFiles", "untouched"};
        QTest::newRow("connected") << true << false << false << false << false << false << connected;
        QTest::newRow("connected, Lua chosen")
            << true << false << false << false << false << true << connected + QStringList{"luaTab"};
        // The lora group gives way to nbiot, while the radio group stays on for both kinds of
        // link.
        QTest::newRow("connected over NB-IoT")
            << true << false << false << true << false << false
            << QStringList{"busControls", "busTabs", "luaFiles", "consoleSwitch", "scripts", "toolbar",
                           "radio", "nbiot", "firmware", "untouched"};
        // The bus tabs go off but the controls on them keep their own enabled state, and the Lua
        // tab is on although luaChosen is false.
        QTest::newRow("connected in a Lua-only mode")
            << true << false << false << false << true << false
            << QStringList{"busControls", "luaTab", "luaFiles", "consoleSwitch", "scripts", "toolbar",
                           "lora", "radio", "firmware", "untouched"};
        // Lua is chosen here, yet luaTab stays off: the choice alone does not open the tab while
        // the interface is disabled.
        QTest::newRow("busy") << false << false << false << false << false << true
                              << QStringList{"luaFiles", "untouched"};
        // Both arguments of _enableGUI() are false as in the disconnected row; isBoot alone adds
        // the firmware group.
        QTest::newRow("bootloader") << false << false << true << false << false << false
                                    << QStringList{"luaFiles", "firmware", "untouched"};
        // The console rows are the only ones without luaFiles: sending, saving and loading scripts
        // is off while the console has the interface.
        QTest::newRow("Lua console") << false << true << false << false << false << true
                                     << QStringList{"luaTab", "consoleInputs", "consoleSwitch", "untouched"};
        // The main Lua tab is off but the console inputs keep their own state on, which is the
        // case Item::enabled() has to tell apart.
        QTest::newRow("Lua console, Lua not chosen") << false << true << false << false << false << false
                                                     << QStringList{"consoleInputs", "consoleSwitch", "untouched"};
    }
    void stateTable()
    {
        QFETCH(bool, enable);
        QFETCH(bool, luaEnabled);
        QFETCH(bool, isBoot);
        QFETCH(bool, isNBIoT);
        QFETCH(bool, useOnlyLua);
        QFETCH(bool, luaChosen);
        QFETCH(QStringList, on);

        // From the opposite state, so that every rule has something to change.
        setFlags(!isBoot, !isNBIoT, !useOnlyLua);
        // Both arguments are inverted as well as the flags. For the connected row this means
        // starting from _enableGUI(false, true), so a rule that forgets to switch something off or
        // on leaves a wrong state behind.
        w->_enableGUI(!enable, !luaEnabled);
        setFlags(isBoot, isNBIoT, useOnlyLua);
        // Index 1 means Lua is chosen. It is set before the final call because the state of the
        // Lua tab depends on it.
        w->cbUseLua->setCurrentIndex(luaChosen ? 1 : 0);
        w->_enableGUI(enable, luaEnabled);

        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            for (const Item &item : group.value()) {
                // The comparison works both ways: an item that is off in a listed group fails, and
                // so does one that is on in an unlisted group.
                QVERIFY2(item.enabled() == on.contains(group.key()),
                         qPrintable(group.key() + ": " + item.name() + (item.enabled() ? " on" : " off")));
            }
        }
        // Whatever was disabled, the user must not be left on a tab that cannot be used.
        QVERIFY(w->twMain->isTabEnabled(w->twMain->currentIndex()));
        // The Lua-only row sets the box to index 0 just before the call, so finding 1 here shows
        // that _enableGUI() itself moved the choice.
        if (useOnlyLua)
            QCOMPARE(w->cbUseLua->currentIndex(), 1);
    }

    void sendTakesAChunkOnlyWhileTheConsoleIsOn_data()
    {
        QTest::addColumn<bool>("luaEnabled");
        QTest::addColumn<bool>("consoleOn");
        QTest::addColumn<QString>("chunk");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("console on, a chunk") << true << true << "print(1)" << true;
        QTest::newRow("console on, nothing typed") << true << true << "" << false;
        // luaEnabled is still true but the session no longer has the console active, and the
        // session flag is what decides.
        QTest::newRow("being left: already off") << true << false << "print(1)" << false;
        QTest::newRow("connected, console off") << false << false << "print(1)" << false;
    }
    void sendTakesAChunkOnlyWhileTheConsoleIsOn()
    {
        QFETCH(bool, luaEnabled);
        QFETCH(bool, consoleOn);
        QFETCH(QString, chunk);
        QFETCH(bool, sendable);
        w->converterSession().interactiveModeActive = consoleOn;
        w->teLuaCmd->setPlainText(chunk);
        // The general interface and the console exclude each other here: a row with luaEnabled
        // gives (false, true), the last row gives (true, false).
        w->_enableGUI(!luaEnabled, luaEnabled);
        const Item send = c(w->pbSendLuaCmds);
        QCOMPARE(send.enabled(), sendable);
        // Typing (or the text changed otherwise) follows the same rule.
        w->teLuaCmd->setPlainText(chunk + " ");
        // With the added space the text is non-empty in each row, so only the console flag is left
        // to decide. In the "nothing typed" row the button goes from off to on, which also shows
        // that a single space counts as a chunk.
        QCOMPARE(send.enabled(), consoleOn);
        w->converterSession().interactiveModeActive = false;
    }

    // An operation disables the interface; afterwards the Lua sub-tab is
    // the one the user left, as the other tabs are.
    void theLuaSubTabStaysWhereTheUserLeftIt()
    {
        // Without this choice the main Lua tab would be disabled and could not be the one to
        // return to.
        w->cbUseLua->setCurrentIndex(1);
        w->_enableGUI(true);
        w->twMain->setCurrentIndex(TABKEY::LUA);
        w->twLua->setCurrentIndex(TABKEY::LUA_DEBUG);
        w->_enableGUI(false);
        w->twLua->setCurrentIndex(TABKEY::LUA_SCRIPTS);  // as the tab widget may do with disabled tabs
        w->_enableGUI(true);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::LUA);
        QCOMPARE(w->twLua->currentIndex(), TABKEY::LUA_DEBUG);
    }

    // Each tool-bar button and Connect has a key, named in its tool tip
    // (also after a change of language); the key presses only an enabled button.
    void keysPressTheToolBarButtons()
    {
        const QList<QPair<QAbstractButton *, QKeySequence>> keys{
            {w->pbLoadFile, QKeySequence(QKeySequence::Open)},
            {w->pbSaveFile, QKeySequence(QKeySequence::Save)},
            {w->pbLoadDevice, QKeySequence("Ctrl+R")},
            {w->pbSaveDevice, QKeySequence("Ctrl+Shift+W")},
            {w->pbSaveYaml, QKeySequence("Ctrl+E")},
            {w->pbLogWindow, QKeySequence("Ctrl+L")},
            {w->pbConnect, QKeySequence("Ctrl+K")},
        };
        // Setting the language again rewrites the texts, and it also fixes the English tool tip
        // compared below whatever the system locale is.
        w->changeLanguage("en_US");
        for (const auto &[button, key] : keys) {
            // The shortcuts are looked up by object name, so renaming a button means renaming its
            // shortcut to match.
            auto *shortcut = w->findChild<QShortcut *>(button->objectName() + "Shortcut");
            QVERIFY2(shortcut, qPrintable(button->objectName()));
            QCOMPARE(shortcut->key(), key);
            const QString named = " (" + key.toString(QKeySequence::NativeText) + ")";
            // A count of exactly one catches a suffix that is appended again to an already
            // extended tool tip when the language changes.
            QVERIFY2(button->toolTip().endsWith(named) && button->toolTip().count(named) == 1,
                     qPrintable(button->toolTip()));
        }
        QCOMPARE(w->pbLoadFile->toolTip(), "Load From File (" + QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText) + ")");

        // Nothing is connected yet, so the save button is disabled and its key must not produce a
        // click. The signal is emitted directly because real key events would need a window with
        // focus.
        QSignalSpy written(w->pbSaveDevice, &QAbstractButton::clicked);
        emit w->findChild<QShortcut *>("pbSaveDeviceShortcut")->activated();
        QCOMPARE(written.count(), 0);
        QSignalSpy connected(w->pbConnect, &QAbstractButton::clicked);
        w->cbSerial->setCurrentText("/dev/movrant-no-such-port");
        emit w->findChild<QShortcut *>("pbConnectShortcut")->activated();
        QCOMPARE(connected.count(), 1);
        // The enabled Connect button does its real work: the port cannot be opened, and the
        // environment records the message instead of leaving a box waiting for an answer.
        QCOMPARE(env->messageTexts(), QStringList{"Could not open port /dev/movrant-no-such-port!"});
    }

    void firstConnectionShowsTheFirstUsableTab_data()
    {
        QTest::addColumn<bool>("useOnlyLua");
        QTest::addColumn<bool>("isNBIoT");
        QTest::addColumn<int>("mainTab");
        QTest::newRow("bus mode") << false << false << TABKEY::MBUS_RS485;
        // The bus tab is disabled in this mode, so the choice falls to the LoRa tab; over NB-IoT
        // that one is disabled too and the NB-IoT tab is taken.
        QTest::newRow("Lua-only mode") << true << false << TABKEY::LORA;
        QTest::newRow("Lua-only mode over NB-IoT") << true << true << TABKEY::NBIOT;
    }
    void firstConnectionShowsTheFirstUsableTab()
    {
        QFETCH(bool, useOnlyLua);
        QFETCH(bool, isNBIoT);
        QFETCH(int, mainTab);
        setFlags(false, isNBIoT, useOnlyLua);
        w->_enableGUI(true);
        QCOMPARE(w->twMain->currentIndex(), mainTab);
        // The bus sub-tab is expected at its settings page in each row, including those where the
        // bus tabs are disabled.
        QCOMPARE(w->twRS485_MBUS->currentIndex(), TABKEY::MBUS_RS485_SETTINGS);
    }

    void tabsComeBackAfterABusyPhase()
    {
        w->_enableGUI(true);
        w->twRS485_MBUS->setCurrentIndex(TABKEY::MBUS_RS485_RESPONSES);
        w->_enableGUI(false);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::ABOUT);
        // A second disabling call arrives while the About tab is current. It must not replace the
        // remembered tab with About, or the next enabling call would return to the wrong place.
        w->_enableGUI(false);
        w->_enableGUI(true);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::MBUS_RS485);
        QCOMPARE(w->twRS485_MBUS->currentIndex(), TABKEY::MBUS_RS485_RESPONSES);

        // One call per answered ping leaves the user's choice alone.
        w->twMain->setCurrentIndex(TABKEY::LORA);
        w->_enableGUI(true);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::LORA);

        // Unless the current tab has become unusable.
        w->converterSession().isNBIoT = true;
        // The LoRa tab was current and is disabled by the new flag, so the selection has to move
        // even though the interface was already enabled.
        w->_enableGUI(true);
        QCOMPARE(w->twMain->currentIndex(), TABKEY::NBIOT);
    }

    void saveToDeviceWantsAWholeDevAddr_data()
    {
        QTest::addColumn<QString>("devAddr");
        QTest::addColumn<bool>("enabled");
        // An empty field is a valid choice, not an incomplete one; only a partly typed address
        // blocks saving.
        QTest::newRow("empty keeps the converter's") << "" << true;
        QTest::newRow("four digits") << "12AB" << false;
        QTest::newRow("seven digits") << "1234567" << false;
        QTest::newRow("eight digits") << "0123ABCD" << true;
    }
    void saveToDeviceWantsAWholeDevAddr()
    {
        QFETCH(QString, devAddr);
        QFETCH(bool, enabled);
        w->leSetDevAddr->setText(devAddr);
        w->_enableGUI(true);
        QCOMPARE(w->pbSaveDevice->isEnabled(), enabled);
        // Loading does not use the typed address, so it stays available in the rows where saving
        // is blocked.
        QVERIFY(w->pbLoadDevice->isEnabled());
    }

    // The bar is shown for 0 to 99. 100 hides it but is still stored, while values outside 0 to
    // 100 hide it and leave the old value: 40 followed by 150 stays at 40.
    void progress_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("value");
        QTest::newRow("start") << 100 << 0 << true << 0;
        QTest::newRow("almost done") << 0 << 99 << true << 99;
        QTest::newRow("done") << 40 << 100 << false << 100;
        QTest::newRow("negative") << 40 << -1 << false << 40;
        QTest::newRow("beyond the range") << 40 << 150 << false << 40;
    }
    void progress()
    {
        QFETCH(int, before);
        QFETCH(int, progress);
        QFETCH(bool, shown);
        QFETCH(int, value);
        // Gives the bar a known earlier value, so that a rejected value can be told from one that
        // was stored.
        w->_setProgress(before);
        w->_setProgress(progress);
        // isVisibleTo() asks whether the bar would show if the window did, so the test needs no
        // window on screen.
        QCOMPARE(w->Progress->isVisibleTo(w.get()), shown);
        // Connect is locked for exactly as long as the bar is shown, so an out-of-range value also
        // releases it.
        QCOMPARE(w->pbConnect->isEnabled(), !shown);
        QCOMPARE(w->Progress->value(), value);
    }

    void statusIsLoggedOnceUntilItChanges()
    {
        // The mark leaves out what was logged during start-up.
        const int mark = env->log->mark();
        for (const QString status : {"A", "A", "B", "A"}) {
            w->_setStatusLabel(status);
            QCOMPARE(w->lblStatus->text(), status);
        }
        // A status is compared with the previous one only: the second A is dropped, but the A
        // after B is logged again, so four calls give three lines. The closing empty string
        // belongs to the list linesAfter() returns.
        QCOMPARE(env->log->linesAfter(mark), (QStringList{"Status: A", "Status: B", "Status: A", ""}));
    }

    void statusLog()
    {
        w->_appendLog(QString());
        QVERIFY(w->teAboutLog->isHidden());

        w->_appendLog("first");
        QVERIFY(w->teAboutLog->isVisibleTo(w.get()) && w->lAboutLog->isVisibleTo(w.get()));
        // The line break is put before each entry, so the text starts with an empty line.
        QCOMPARE(w->teAboutLog->toPlainText(), QStringLiteral("\nfirst"));

        // With true as the second argument the log is hidden and the given text is dropped; the
        // last comparison shows that "ignored" was never added.
        w->_appendLog("ignored", true);
        QVERIFY(w->teAboutLog->isHidden() && w->lAboutLog->isHidden());
        w->_appendLog(QString());
        QVERIFY(w->teAboutLog->isHidden());

        w->_appendLog("second");
        QVERIFY(w->teAboutLog->isVisibleTo(w.get()));
        // Hiding keeps the earlier entries, and the two calls with an empty string added no lines
        // of their own.
        QCOMPARE(w->teAboutLog->toPlainText(), QStringLiteral("\nfirst\nsecond"));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("infoText");
        QTest::addColumn<QString>("logInfoText");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("info") << int(ConfigGuiApp::ICON_INFO) << "details" << "" << "[Info] Text, details";
        QTest::newRow("error") << int(ConfigGuiApp::ICON_ERROR) << "details" << "" << "[Error] Text, details";
        // The separator is written even when there is no info text, hence the trailing comma and
        // space.
        QTest::newRow("warning") << int(ConfigGuiApp::ICON_WARNING) << "" << "" << "[Warning] Text, ";
        // The box must show the real text while the log gets only the replacement, so both are
        // checked from the same call.
        QTest::newRow("secret shown, mask logged")
            << int(ConfigGuiApp::ICON_INFO) << "key 00112233" << "key ********" << "[Info] Text, key ********";
    }
    void messageBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, infoText);
        QFETCH(QString, logInfoText);
        QFETCH(QString, logLine);
        const auto k = ConfigGuiApp::MessageKind(kind);
        const int mark = env->log->mark();
        // An empty column stands for a call without the fourth argument, which covers the default
        // where the log repeats the info text.
        if (logInfoText.isEmpty())
            w->_displayMessage("Text", infoText, k);
        else
            w->_displayMessage("Text", infoText, k, logInfoText);
        QCOMPARE(env->log->linesAfter(mark), (QStringList{logLine, ""}));
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, k);
        QCOMPARE(env->messages[0].text, QStringLiteral("Text"));
        QCOMPARE(env->messages[0].infoText, infoText);
    }
};

// Supplies main() with a QApplication, which widgets require. The moc file is included below
// because a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(TestInterfaceState)
#include "tst_interface_state.moc"
