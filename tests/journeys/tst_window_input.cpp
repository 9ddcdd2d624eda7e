#include "JourneyWindow.h"
#include "XInput.h"

#include "app/GlIntegration.h"
#include "link/FrameCatalogue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// g++ and clang say differently that the tool is built with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define TOOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOL_UNDER_ASAN 1
#endif
#endif

namespace {

const QString DALI_SCRIPT = QStringLiteral("function onStartup()\n  api.ledControl(1)\nend\n\n"
                                           "function onWake()\n  api.loraSend(1, \"hello\")\nend\n");

// A converter whose stored script fills its whole Lua area without an end:
// a load reads it for as long as it is let.
QJsonObject endlessScriptState()
{
    QJsonObject state = sampleState();
    QJsonObject blocks = state.value("blocks").toObject();
    blocks.insert("19", QStringLiteral("0100"));
    state.insert("blocks", blocks);
    state.insert("lua", QStringLiteral("FEFEFEFE00000000") + QString("41").repeated(16 * 1024 - 8));
    return state;
}

} // namespace

// What a user's hands do to the window on a real X server: a double click,
// and the window manager's close during a write and during a load of the
// tool itself. Runs under under-xvfb.sh, on a display of its own.
class TestWindowInput : public QObject {
    Q_OBJECT

    // The test's own windows draw as the tool's do.
    GlIntegrationLeftOut m_noGl;
    JourneyWindow j;
    std::unique_ptr<QTemporaryDir> m_toolDir;
    std::unique_ptr<QProcess> m_tool;
    QString m_toolWindow;
    QByteArray m_toolOutput;

    void showConnected(const QJsonObject &state)
    {
        QVERIFY(j.start(state));
        j.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(j.w.get()));
        xinput::click(j.w->pbConnect);
        QVERIFY(j.waitForLoads(1));
    }
    // Where a button is in the tool's window: the same form on the same display.
    QPoint placeOf(QPushButton *Ui_MainWindow::*button)
    {
        ConfigGuiApp window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return {};
        QPushButton *shown = window.*button;
        return shown->mapTo(&window, shown->rect().center());
    }
    void clickInTool(const QPoint &place)
    {
        xinput::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                         m_toolWindow, QString::number(place.x()), QString::number(place.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
    }
    // The tool itself on the test's display, its port the simulator's, connected by a click.
    void startToolAndConnect()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_PORT"), j.converter->slavePath());
        // The tool leaves GL out by itself.
        environment.remove(QString::fromLatin1(GlIntegrationLeftOut::VARIABLE));
        m_toolDir = std::make_unique<QTemporaryDir>();
        m_tool = std::make_unique<QProcess>();
        m_tool->setProcessEnvironment(environment);
        m_tool->setWorkingDirectory(m_toolDir->path());
        m_tool->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tool->start(QStringLiteral(MOVRANT_CONFIG), QStringList());
        QVERIFY(m_tool->waitForStarted());
        m_toolWindow = toolWindowNamed(QStringLiteral("Movrant Configuration Tool"));
        QVERIFY(!m_toolWindow.isEmpty());
        clickInTool(placeOf(&Ui_MainWindow::pbConnect));
    }
    QString toolWindowNamed(const QString &name)
    {
        return xinput::xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(m_tool->processId()),
                                QStringLiteral("--name"), name});
    }
    // Closes the tool's window as a window manager does; how long the process took to end, -1 if it did not.
    qint64 closeTool(int waitMs)
    {
        QElapsedTimer ending;
        ending.start();
        if (!xinput::requestClose(m_toolWindow.toUInt()) || !m_tool->waitForFinished(waitMs))
            return -1;
        return ending.elapsed();
    }
    // What the tool has written to its run log, which it echoes to standard output.
    QByteArray toolRunLog()
    {
        m_toolOutput += m_tool->readAllStandardOutput();
        return m_toolOutput;
    }

#if defined(TOOL_UNDER_ASAN)
    // The leak check at the sanitized tool's exit takes seconds of its own.
    static constexpr qint64 TOOL_END_LIMIT_MS = 10000;
#else
    static constexpr qint64 TOOL_END_LIMIT_MS = 1000;
#endif

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run through under-xvfb.sh");
    }
    void init() { j.setUp(); }
    void cleanup()
    {
        if (m_tool && m_tool->state() != QProcess::NotRunning) {
            m_tool->kill();
            m_tool->waitForFinished();
        }
        m_tool.reset();
        m_toolDir.reset();
        m_toolOutput.clear();
        j.tearDown();
    }

    // One save from a double click, Lua upload included: one backup, one
    // upload, one write, one restart.
    void aDoubleClickSavesOnce()
    {
        showConnected(sampleState(QStringLiteral("DALI")));
        j.w->teLuaCode->setPlainText(DALI_SCRIPT);
        const int first = j.converter->receivedFrames().size();
        xinput::click(j.w->pbSaveDevice, 2);
        QVERIFY(j.waitForLoads(2));
        QVERIFY2(j.env->messages.isEmpty(), qPrintable(j.env->messagesShown()));
        const QStringList backups = QDir(QStringLiteral("backup")).entryList(QDir::Files);
        QVERIFY2(backups.size() == 1, qPrintable(backups.join(' ') + '\n'
                                                 + j.env->log->lines().filter(QRegularExpression("ackup|Sav|Creating|Load")).join('\n')));
        QCOMPARE(j.env->log->lines().filter("Creating SendLuaCodeThread").size(), 1);
        QCOMPARE(j.env->log->lines().filter("Creating SaveToDeviceThread").size(), 1);
        QCOMPARE(j.frameIdsFrom(first).count(JourneyWindow::RESET_ID), timing::RESTART_RESET_FRAMES);
    }

    // The close question about a write that ends while it is open closes by
    // itself, and the window with it, since the user wanted to close: the
    // process ends once the write has restarted the converter.
    void closedDuringAWriteTheToolEndsWhenTheWriteEnds()
    {
        QVERIFY(j.start(sampleState()));
        const QPoint save = placeOf(&Ui_MainWindow::pbSaveDevice);
        startToolAndConnect();
        QTRY_VERIFY_WITH_TIMEOUT(toolRunLog().contains("Loaded device info: "), 30000);
        // The timing block is acknowledged late: the write lasts some seconds.
        j.converter->loseFrames(CFGMGR_FRAME_TIMING.id, QByteArray(), 50);
        const int first = j.converter->receivedFrames().size();
        clickInTool(save);
        QTRY_VERIFY_WITH_TIMEOUT(j.frameIdsFrom(first).size() >= 2, 10000);

        QVERIFY(xinput::requestClose(m_toolWindow.toUInt()));
        QVERIFY(!toolWindowNamed(QStringLiteral("^Warning$")).isEmpty());
        QVERIFY2(m_tool->waitForFinished(60000), "the question stayed open after the write");
        QCOMPARE(m_tool->exitCode(), 0);
        QCOMPARE(j.frameIdsFrom(first).count(JourneyWindow::RESET_ID), timing::RESTART_RESET_FRAMES);
        const QByteArray log = toolRunLog();
        QVERIFY(log.contains("Question closed: what it asked about has ended"));
    }

    // The tool, closed by the window manager while it loads a long script:
    // no error box, and the process ends within a second.
    void closedDuringALoadTheToolEnds()
    {
        QVERIFY(j.start(endlessScriptState()));
        startToolAndConnect();
        QTRY_VERIFY_WITH_TIMEOUT(j.frameIdsFrom(0).count(CFGMGR_FRAME_CMD_READ_LUA.id) >= 4, 30000);

        const qint64 elapsed = closeTool(30000);
        QVERIFY2(elapsed >= 0, "the tool still runs after its window was closed");
        QVERIFY2(elapsed < TOOL_END_LIMIT_MS, qPrintable(QString::number(elapsed)));
        QCOMPARE(m_tool->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_tool->exitCode(), 0);
        const QByteArray log = toolRunLog();
        QVERIFY(log.contains("Loading failed: Loading stopped."));
        QVERIFY(!log.contains("[Error]"));
    }
};

QTEST_MAIN(TestWindowInput)
#include "tst_window_input.moc"
