#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "StandInCompiler.h"
#include "lua/LuaHighlighter.h"
#include "ui/TabKey.h"
#include "ui/LuaCodeEditor.h"
#include "ui/LuaUpload.h"

#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString SCRIPT = QStringLiteral("function onStartup()\n  api.ledControl(1)\nend\n\n"
                                      "function onWake()\n  api.loraSend(1, \"hello\")\nend\n");
constexpr quint8 MOVE_TO_FLASH = 16;
constexpr quint8 LUA_STATUS = 19;
constexpr quint8 RESET_FRAME = 254;
constexpr quint8 PING = 255;
// The check runs once typing pauses; on a busy machine the keys typed and the
// checks between them take seconds to reach the findings. A wait that runs
// out goes on for twice as long to tell whether more time would have helped:
// three times this stays well inside the test's time limit, so that findings
// that never come fail the test instead of having it killed.
constexpr int CHECK_SHOWN_MS = 20000;

} // namespace

// The Lua tab against a simulated converter: a script typed, checked,
// compiled by the stand-in compiler, uploaded and read back; the console.
class TestLuaWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<StandInCompiler> compiler;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;

    int statusLines(const QString &pattern) const
    {
        return env->log->lines().filter(QRegularExpression(pattern)).size();
    }
    void waitForLoads(int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(env->loads() >= count, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 5000);
    }
    // Connected, loaded, and Lua chosen, so that the Lua tab is at hand.
    void connectWithLua()
    {
        converter = std::make_shared<sim::ConverterSim>();
        QString error;
        QVERIFY2(converter->loadState(sampleState(), &error), qPrintable(error));
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        waitForLoads(1);
        w->cbUseLua->setCurrentIndex(1);
        w->twMain->setCurrentIndex(TABKEY::LUA);
        QVERIFY(w->teLuaCode->isEnabled());
    }
    void typeScript(const QString &text)
    {
        w->teLuaCode->clear();
        w->teLuaCode->setFocus();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w->teLuaCode, Qt::Key_Return);
            QTest::keyClicks(w->teLuaCode, lines.at(i));
        }
    }
    QList<int> frameIds() const
    {
        QList<int> ids;
        for (const QByteArray &frame : converter->receivedFrames())
            ids << static_cast<quint8>(frame.at(6));
        return ids;
    }
    // Repeats of a frame, after a late acknowledgement, counted once; the
    // monitor's pings between two operations left out.
    QList<int> frameIdsSentOnce() const
    {
        QList<int> ids;
        QByteArray previous;
        for (const QByteArray &frame : converter->receivedFrames()) {
            if (frame != previous && static_cast<quint8>(frame.at(6)) != PING)
                ids << static_cast<quint8>(frame.at(6));
            previous = frame;
        }
        return ids;
    }
    // Status texts as the run log has them: the monitor overwrites the label soon.
    int statusShown(const QString &text) const { return env->log->lines().count("Status: " + text); }
    QString findingsShown() const { return w->findChild<QLabel *>(QStringLiteral("lLuaCheck"))->text(); }
    int markedLine() const
    {
        return w->teLuaCode->document()->property(LuaHighlighter::MARKED_LINE_PROPERTY).toInt();
    }
    // The interface is back and the bus lock free: a load runs to its end.
    void verifyLoadStillWorks()
    {
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 15000);
        const int before = env->loads();
        w->pbLoadDevice->click();
        waitForLoads(before + 1);
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>(0.1);
        compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        LuaUpload::setCompilerForTests(compiler->setup());
        w = std::make_unique<ConfigGuiApp>();
    }
    // The script's lines are numbered beside it; the margin widens for a
    // third digit and the text starts after it.
    void theScriptsLinesAreNumbered()
    {
        auto *editor = qobject_cast<LuaCodeEditor *>(w->teLuaCode);
        QVERIFY(editor);
        auto *numbers = editor->findChild<QWidget *>(QStringLiteral("luaLineNumbers"));
        QVERIFY(numbers);
        w->show();
        w->_enableGUI(true);
        w->cbUseLua->setCurrentIndex(1);
        w->_enableGUI(false);
        w->_enableGUI(true);
        w->twMain->setCurrentIndex(TABKEY::LUA);
        editor->setPlainText(QStringLiteral("x = 1\n").repeated(9));
        QCoreApplication::processEvents();
        const int twoDigits = numbers->width();
        QVERIFY(twoDigits > editor->fontMetrics().horizontalAdvance(QStringLiteral("99")));
        QCOMPARE(editor->viewport()->x(), numbers->x() + twoDigits);
        editor->setPlainText(QStringLiteral("x = 1\n").repeated(120));
        QCoreApplication::processEvents();
        QVERIFY(numbers->width() > twoDigits);
        QCOMPARE(editor->viewport()->x(), numbers->x() + numbers->width());
    }

    // Typed, checked as typed, compiled by the stand-in, uploaded, and read
    // back the same from the converter after its restart.
    void sentScriptIsReadBackAfterRestart()
    {
        connectWithLua();
        typeScript(SCRIPT);
        QTRY_COMPARE_WITH_TIMEOUT(findingsShown(), QString(), CHECK_SHOWN_MS);
        QVERIFY(w->pbSendLua->isEnabled());
        const int before = env->loads();
        w->pbSendLua->click();
        // The restart makes the monitor load the converter again.
        waitForLoads(before + 1);
        QVERIFY(env->messages.isEmpty());
        QCOMPARE(statusLines(QStringLiteral("^Status: Lua script written in \\d+\\.\\d s$")), 1);
        const QList<int> ids = frameIds();
        QVERIFY(ids.contains(MOVE_TO_FLASH));
        QCOMPARE(ids.mid(ids.lastIndexOf(MOVE_TO_FLASH) + 1, 2), (QList<int>{20, LUA_STATUS}));
        QVERIFY(ids.contains(RESET_FRAME));
        QCOMPARE(w->cbUseLua->currentIndex(), 1);

        w->teLuaCode->setPlainText(QStringLiteral("-- replaced"));
        w->pbLoadDevice->click();
        waitForLoads(before + 2);
        QCOMPARE(w->teLuaCode->toPlainText(), SCRIPT);
    }

    void syntaxErrorMarkedOnItsLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing then") << "function onWake()\n  if x\n    y = 1\n  end\nend\n" << 3 << "Line 3:";
        QTest::newRow("unfinished string") << "x = 1\ny = \"abc\nz = 2\n" << 2 << "Line 2:";
    }
    // Advice as the user types: the line underlined and the parser's message
    // shown; mended, both go away. Sending is never blocked by it.
    void syntaxErrorMarkedOnItsLine()
    {
        QFETCH(QString, script);
        QFETCH(int, line);
        QFETCH(QString, message);
        connectWithLua();
        typeScript(script);
        QTRY_VERIFY_WITH_TIMEOUT(findingsShown().startsWith(message), CHECK_SHOWN_MS);
        QCOMPARE(markedLine(), line);
        QVERIFY(w->pbSendLua->isEnabled());

        typeScript(SCRIPT);
        QTRY_COMPARE_WITH_TIMEOUT(findingsShown(), QString(), CHECK_SHOWN_MS);
        QCOMPARE(markedLine(), 0);
    }

    // A saved script joins the list and loads back from it; an empty file
    // leaves the editor as it was.
    void scriptFilesSavedListedAndLoaded()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        WindowServices::queueFileNamesForTests({QStringLiteral("meter")});
        w->pbSaveLua->click();
        QCOMPARE(w->cbLuaScripts->findText("meter"), 0);

        w->teLuaCode->setPlainText(QStringLiteral("-- other"));
        w->cbLuaScripts->setCurrentText("meter");
        w->pbLoadLuaScript->click();
        QTRY_COMPARE(w->teLuaCode->toPlainText(), SCRIPT);

        QFile empty(QStringLiteral("empty.lua"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        WindowServices::queueFileNamesForTests({empty.fileName()});
        w->pbLoadLua->click();
        QTRY_COMPARE(env->messageTexts(), QStringList{"Failed to load lua file due to wrong format!"});
        QCOMPARE(w->teLuaCode->toPlainText(), SCRIPT);
        verifyLoadStillWorks();
    }

    // With Lua in use the script goes first, without a restart; the
    // configuration follows and restarts the converter once, at its end.
    void saveWithLuaUploadsThenWrites()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        converter->clearReceivedFrames();
        const int before = env->loads();
        w->pbSaveDevice->click();
        waitForLoads(before + 1);
        QVERIFY(env->messages.isEmpty());
        // The script, the blocks, the restart and the load after it: one operation.
        QCOMPARE(statusLines(QStringLiteral("^Status: Configuration written in \\d+\\.\\d s$")), 1);
        QVERIFY(w->Progress->isHidden());
        const QList<int> ids = frameIdsSentOnce();
        const int lastMove = ids.lastIndexOf(MOVE_TO_FLASH);
        QVERIFY(lastMove > 0);
        QCOMPARE(ids.mid(lastMove + 1, 4), (QList<int>{20, LUA_STATUS, 1, 5}));
        const int firstReset = ids.indexOf(RESET_FRAME);
        QVERIFY(firstReset > ids.lastIndexOf(LUA_STATUS));
        QCOMPARE(frameIds().count(RESET_FRAME), timing::RESTART_RESET_FRAMES);
    }

    // A move frame the converter never acknowledges: the upload ends there,
    // Lua is switched off, the user is told what the converter holds, and no
    // configuration is written.
    void failedUploadWritesNoConfiguration()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        converter->loseFrames(MOVE_TO_FLASH, QByteArray(), timing::ACK_ATTEMPTS);
        converter->clearReceivedFrames();
        w->pbSaveDevice->click();
        QTRY_COMPARE_WITH_TIMEOUT(env->messages.size(), 1, 30000);
        QCOMPARE(env->messages.first().text, "Lua script not uploaded!");
        QCOMPARE(env->messages.first().infoText,
                 "The converter did not acknowledge \"Move 0. fragment from scratchpad to FLASH\" and answers no more. "
                 "The script stored in the converter is now incomplete; Lua has been switched off so that it does not "
                 "run. Upload the script again, or restore the backup (Load From File, then Save To Device).");
        QTRY_VERIFY(statusShown("Request not sent!") > 0);
        QTRY_VERIFY(w->Progress->isHidden() && w->pbConnect->isEnabled());
        const QList<int> ids = frameIdsSentOnce();
        QCOMPARE(ids.mid(ids.indexOf(MOVE_TO_FLASH)), (QList<int>{MOVE_TO_FLASH, LUA_STATUS}));
        QCOMPARE(converter->state().value("blocks").toObject().value("19").toString(), "0000");
        for (const int absent : {1, 5, int(RESET_FRAME)})
            QVERIFY2(!ids.contains(absent), qPrintable(QString::number(absent)));
        verifyLoadStillWorks();
    }

    // Closing stops an upload halfway, so the user is asked first.
    void closeDuringUploadAsks()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        converter->loseFrames(MOVE_TO_FLASH, QByteArray(), timing::ACK_ATTEMPTS);
        w->pbSendLua->click();
        QTRY_VERIFY(statusShown("Writing Lua code...") > 0);
        QStringList asked;
        bool answer = false;
        WindowServices::setQuestionHookForTests([&](const QString &text) {
            asked << text;
            return answer;
        });
        QVERIFY(!w->close());
        answer = true;
        QVERIFY(w->close());
        WindowServices::setQuestionHookForTests({});
        const QString question = QStringLiteral("A write to the converter is in progress.");
        QCOMPARE(asked, (QStringList{question, question}));
        // Ended at its next frame, the script never switched on.
        QVERIFY(!frameIds().contains(LUA_STATUS));
    }

    // A hung compiler: the window stays usable and the user abandons it;
    // nothing is sent and the working directory is the one from before.
    void hungCompileIsCancelled()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        qputenv("MOVRANT_LUAC_STAND_IN", "hang");
        const QString workingDirectory = QDir::currentPath();
        converter->clearReceivedFrames();
        w->pbSendLua->click();
        QProgressDialog *offer = nullptr;
        QTRY_VERIFY((offer = w->findChild<QProgressDialog *>()) && offer->isVisible());
        offer->findChild<QPushButton *>()->click();
        QTRY_COMPARE(statusShown("Compiling cancelled"), 1);
        QCOMPARE(QDir::currentPath(), workingDirectory);
        QVERIFY(env->messages.isEmpty());
        QVERIFY(!frameIds().contains(14));
        QVERIFY(!frameIds().contains(MOVE_TO_FLASH));
        verifyLoadStillWorks();
    }

    // The YAML export's Lua dry run is an operation of the window: the
    // window shows it busy, and nothing else starts while it compiles.
    void yamlExportCompileIsAnOperation()
    {
        connectWithLua();
        w->teLuaCode->setPlainText(SCRIPT);
        qputenv("MOVRANT_LUAC_STAND_IN", "hang");
        LuaUpload::setCompilerForTests(compiler->setup(3000));
        converter->clearReceivedFrames();
        w->pbSaveYaml->click();
        QTRY_VERIFY(statusShown("Compiling Lua code...") > 0);
        QVERIFY(!w->pbSaveDevice->isEnabled());
        QVERIFY(!w->Progress->isHidden());
        w->pbSaveDevice_clicked();
        w->pbLoadDevice_clicked();
        w->checkAndSendLuaCode();
        w->saveConfIntoYAML();
        for (const char *refused : {"Write not started: another operation is running",
                                    "Load not started: another operation is running",
                                    "Lua upload not started: another operation is running",
                                    "YAML export not started: another operation is running"})
            QCOMPARE(env->log->lines().count(refused), 1);
        // The monitor goes on pinging meanwhile; its answers do not bring the interface back.
        QTRY_VERIFY(frameIds().count(PING) >= 2);
        QCoreApplication::processEvents();
        QVERIFY(!w->pbSaveDevice->isEnabled());

        // The compile runs into its time limit: refused, and the interface is back.
        QTRY_COMPARE_WITH_TIMEOUT(env->messageTexts(), QStringList{"Error compiling Lua code!"}, 15000);
        QVERIFY(w->pbSaveDevice->isEnabled());
        QVERIFY(w->Progress->isHidden());
        for (const int id : frameIds())
            QCOMPARE(id, int(PING));
        verifyLoadStillWorks();
    }

    // Keys go straight to the converter, chunks go as one line, and the
    // console comes back by itself after the converter restarts.
    void consoleEchoesSendsChunksAndSurvivesRestart()
    {
        connectWithLua();
        w->pbInteractiveMode->click();
        QCOMPARE(w->pbInteractiveMode->text(), "Debug OFF");
        const QString active = QStringLiteral("-- LUA Interactive Console Active --");
        QTRY_COMPARE_WITH_TIMEOUT(statusShown(active), 1, 10000);
        QVERIFY(w->teLuaInteractive->isEnabled());

        QTest::keyClicks(w->teLuaInteractive, "print(6*7)");
        QTest::keyClick(w->teLuaInteractive, Qt::Key_Return);
        QTRY_VERIFY(w->teLuaInteractive->toPlainText().contains("print(6*7)"));
        QTRY_VERIFY(w->teLuaInteractive->toPlainText().contains("42"));

        w->teLuaCmd->setPlainText("x = 50 -- fifty\nprint(x + 8)");
        w->pbSendLuaCmds->click();
        QTRY_VERIFY(w->teLuaInteractive->toPlainText().contains("x = 50 print(x + 8)"));
        QTRY_VERIFY(w->teLuaInteractive->toPlainText().contains("58"));

        converter->restart();
        QTRY_VERIFY_WITH_TIMEOUT(env->log->lines().contains("Device has been reset!"), 10000);
        QCOMPARE(w->pbInteractiveMode->text(), "Debug OFF");
        // Resumed by the monitor; the old banner in the pane does not stop it again.
        QTRY_COMPARE_WITH_TIMEOUT(statusShown(active), 2, 20000);
        QTRY_VERIFY(converter->inConsole());
        w->pbInteractiveModeClear->click();
        QCOMPARE(w->teLuaInteractive->toPlainText(), "~> ");
        QTest::keyClicks(w->teLuaInteractive, "print(3*3)");
        QTest::keyClick(w->teLuaInteractive, Qt::Key_Return);
        QTRY_VERIFY(w->teLuaInteractive->toPlainText().contains("9"));

        w->pbInteractiveMode->click();
        QCOMPARE(w->pbInteractiveMode->text(), "Debug ON");
        QVERIFY(!w->converterSession().interactiveModeActive.load());
        QTRY_VERIFY_WITH_TIMEOUT(!converter->inConsole(), 15000);
        verifyLoadStillWorks();
    }

    // Disconnected while a restart has halted it, the console is off: the
    // next connect shows the converter instead of resuming a console.
    void disconnectWhileHaltedSwitchesTheConsoleOff()
    {
        connectWithLua();
        w->pbInteractiveMode->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusShown(QStringLiteral("-- LUA Interactive Console Active --")), 1, 10000);
        converter->restart();
        QTRY_VERIFY_WITH_TIMEOUT(env->log->lines().contains("Device has been reset!"), 10000);
        converter->setFault(sim::Fault::Silent); // it does not come back on its own
        w->pbConnect->click();
        QCOMPARE(w->pbConnect->text(), "Connect");
        QCOMPARE(w->pbInteractiveMode->text(), "Debug ON");
        QVERIFY(!w->converterSession().interactiveModeActive.load());

        converter->setFault(sim::Fault::None);
        const int mark = env->log->mark();
        w->pbConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 15000);
        QVERIFY(!converter->inConsole());
        QVERIFY(env->log->linesAfter(mark).filter("Lua interactive mode was active").isEmpty());
    }

    void cleanup()
    {
        w.reset();
        converter.reset();
        LuaUpload::setCompilerForTests(std::nullopt);
        qunsetenv("MOVRANT_LUAC_STAND_IN");
        compiler.reset();
        env.reset();
    }
};

QTEST_MAIN(TestLuaWindow)
#include "tst_lua_window.moc"
