/*
 * Runs the real main window and compares the text in the Logger's view with the run log lines held
 * by the test environment. The Logger is looked up among the top-level widgets, since it is no
 * child of the main window. Worker output reaches the view through the event loop, so the tests
 * wait for text before they compare it, and wait a fixed time where text must stay away.
 */
#include "GuiTestEnvironment.h"

#include "app/Logger.h"
#include "base/RunLog.h"

#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <thread>

// The Logger window that shows the run log while the tool runs.
class TestLoggerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    Logger *logger() const { return w->findChild<Logger *>(); }
    static Logger *topLevelLogger()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *logger = qobject_cast<Logger *>(widget))
                return logger;
        return nullptr;
    }
    static QStringList viewLines(Logger *logger) { return logger->teLogger->toPlainText().split('\n'); }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
    }
    void cleanup()
    {
        // The window was built inside the environment, so it is destroyed before it.
        w.reset();
        env.reset();
    }

    void isAWindowOfItsOwn()
    {
        // findChild() searches all levels below the main window, so null proves that the Logger
        // has no parent there.
        QVERIFY(!logger());
        Logger *logger = topLevelLogger();
        QVERIFY(logger);
        QCOMPARE(logger->objectName(), QStringLiteral("Logger"));
        QCOMPARE(logger->windowTitle(), QStringLiteral("Logger"));
        QCOMPARE(logger->minimumSize(), QSize(960, 480));
        QCOMPARE(logger->maximumSize(), QSize(960, 1440));
        QVERIFY(logger->teLogger->isReadOnly());
        QVERIFY(!logger->isVisible());

        w->openLoggerWindow();
        logger->resize(960, 900);
        QTRY_COMPARE(logger->teLogger->size(), QSize(960, 900));
    }

    void showsTheWholeFileAndFollowsIt()
    {
        print("before opening");
        Logger *logger = topLevelLogger();
        w->pbLogWindow->click();
        QVERIFY(logger->isVisible());
        QVERIFY(!w->pbLogWindow->isEnabled());
        // The captured list has one entry more at its end than the view: of n entries the view
        // shows the first n - 1.
        QCOMPARE(viewLines(logger), env->log->lines().mid(0, env->log->lines().size() - 1));
        QVERIFY(viewLines(logger).first().startsWith("Movrant Configuration Tool "));
        QCOMPARE(viewLines(logger).count("before opening"), 1);

        // Lines of a worker reach the view on the GUI thread, in order.
        std::thread worker([] {
            for (int i = 0; i < 50; ++i)
                print("worker ", i);
        });
        // The GUI thread blocks here, so print() in the worker must not wait for it. Joining first
        // also puts "after the worker" behind all 50 lines; once it is last in the view, the whole
        // text can be compared.
        worker.join();
        print("after the worker");
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("after the worker"));
        QCOMPARE(viewLines(logger), env->log->lines().mid(0, env->log->lines().size() - 1));

        // Opening it again while it is shown changes nothing.
        const QString shown = logger->teLogger->toPlainText();
        w->openLoggerWindow();
        QCOMPARE(logger->teLogger->toPlainText(), shown);
    }

    void closingGivesTheButtonBackAndTheNextOpeningReloads()
    {
        Logger *logger = topLevelLogger();
        w->openLoggerWindow();
        logger->close();
        QVERIFY(!logger->isVisible());
        QVERIFY(w->pbLogWindow->isEnabled());

        print("while hidden");
        // An absence cannot be polled for, so the event loop gets 50 ms in which a wrongly
        // delivered line would show up.
        QTest::qWait(50);
        QVERIFY(!logger->teLogger->toPlainText().contains("while hidden"));

        w->openLoggerWindow();
        // A line both reloaded from the file and delivered late would be counted twice after this
        // wait.
        QTest::qWait(50);
        QCOMPARE(viewLines(logger).count("while hidden"), 1);
        QCOMPARE(viewLines(logger), env->log->lines().mid(0, env->log->lines().size() - 1));
    }

    void aClosedRunLogIsReported()
    {
        QStringList written;
        // Declared after the list, so it is destroyed first and its connection ends before the
        // list is gone.
        QObject receiver;
        connect(runlog::relay(), &runlog::Relay::messageWritten, &receiver, [&](const QString &m) { written << m; });
        runlog::close();
        w->openLoggerWindow();
        QVERIFY(topLevelLogger()->isVisible());
        QVERIFY(topLevelLogger()->teLogger->toPlainText().isEmpty());
        QCOMPARE(written, QStringList{"Could not load log file contents: the run log is closed"});
    }

    void closingTheMainWindowClosesTheLoggerAndTheRunLog()
    {
        w->openLoggerWindow();
        w->close();
        QVERIFY(!topLevelLogger()->isVisible());
        QVERIFY(!runlog::isOpen());
    }
};

QTEST_MAIN(TestLoggerWindow)
#include "tst_logger_window.moc"
