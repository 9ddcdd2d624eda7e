/*
 * Compares what the Logger window shows with the run log file, line by line. Text printed before
 * the window opens has to come from the file, while text printed later has to arrive live; the
 * tests join both ways and check that no line is lost, doubled or out of order. openedLogger()
 * waits for the first read, and from there the tests poll, because the view is updated through the
 * event loop. Some tests look at the limits: long logs, floods, very long lines, pausing, hidden
 * pings and a closed log.
 */
#include "GuiTestEnvironment.h"

#include "app/Logger.h"
#include "base/RunLog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>
#include <thread>

// The Logger window that shows the run log while the tool runs.
class TestLoggerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    // Looks among the main window's children only, unlike topLevelLogger(), which finds the Logger
    // as a separate window even while it is hidden.
    Logger *logger() const { return w->findChild<Logger *>(); }
    static Logger *topLevelLogger()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *logger = qobject_cast<Logger *>(widget))
                return logger;
        return nullptr;
    }
    // An empty view gives one empty string, not an empty list.
    static QStringList viewLines(Logger *logger) { return logger->teLogger->toPlainText().split('\n'); }
    // The run log's lines, without the empty text after the last line end.
    QStringList fileLines() const { return env->log->lines().mid(0, env->log->lines().size() - 1); }
    // Opened, with its first read of the file shown.
    Logger *openedLogger()
    {
        Logger *logger = topLevelLogger();
        w->openLoggerWindow();
        // Both conditions count: an idle Logger with an empty view has not shown its first read
        // yet.
        if (!QTest::qWaitFor([logger] { return !logger->isReading() && !logger->teLogger->toPlainText().isEmpty(); }))
            qWarning("the Logger did not show the run log");
        // The check macros need a function without a result, so a timeout only warns here and the
        // caller's own comparisons fail.
        return logger;
    }
    static void scrollToTop(Logger *logger)
    {
        QScrollBar *bar = logger->teLogger->verticalScrollBar();
        // The scroll bar signals only a change of value. The step away from the minimum makes the
        // next line a change even if the view is already at its top.
        bar->setValue(bar->minimum() + 1);
        bar->setValue(bar->minimum());
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
    }
    void cleanup()
    {
        w.reset();
        env.reset();
    }

    void isAWindowOfItsOwnThatOpensOnScreen()
    {
        QVERIFY(!logger());
        Logger *logger = topLevelLogger();
        QVERIFY(logger);
        QCOMPARE(logger->objectName(), QStringLiteral("Logger"));
        QCOMPARE(logger->windowTitle(), QStringLiteral("Logger"));
        QCOMPARE(logger->maximumSize(), QSize(960, 1440));
        QVERIFY(logger->teLogger->isReadOnly());
        QVERIFY(!logger->isVisible());

        // Placed wholly on the main window's screen, as large as it has room for.
        w->move(5000, 5000);
        w->openLoggerWindow();
        const QRect available = w->screen()->availableGeometry();
        QVERIFY2(available.contains(logger->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                                     .arg(logger->x()).arg(logger->y())
                                                                     .arg(logger->width()).arg(logger->height())
                                                                     .arg(available.width()).arg(available.height())));
        // On a screen with 800 free pixels the width is 800; on one with 1920 it is limited to
        // 960.
        QCOMPARE(logger->width(), std::min(960, available.width()));
        QCOMPARE(logger->minimumSize(), QSize(std::min(960, available.width()), 480));
    }

    void showsTheFileAndFollowsIt()
    {
        print("before opening");
        Logger *logger = openedLogger();
        QVERIFY(logger->isVisible());
        // The button that opens the Logger stays disabled for as long as the Logger is shown.
        QVERIFY(!w->pbLogWindow->isEnabled());
        QCOMPARE(viewLines(logger), fileLines());
        QVERIFY(viewLines(logger).first().startsWith("Movrant Configuration Tool "));
        QCOMPARE(viewLines(logger).count("before opening"), 1);

        // Lines of a worker reach the view on the GUI thread, in order.
        std::thread worker([] {
            for (int i = 0; i < 50; ++i)
                print("worker ", i);
        });
        // join() blocks the GUI thread, so print() must not wait for that thread from within the
        // worker. It also makes the next line certain to be the last in the file.
        worker.join();
        print("after the worker");
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("after the worker"));
        QCOMPARE(viewLines(logger), fileLines());

        // Opening it again while it is shown changes nothing.
        const QString shown = logger->teLogger->toPlainText();
        w->openLoggerWindow();
        QCOMPARE(logger->teLogger->toPlainText(), shown);
    }

    // A long log: the newest lines at once, older ones as the view is
    // scrolled to its top, and while it follows the end it keeps its size.
    void holdsAWindowOntoALongLog()
    {
        // More than twice what the view holds at first, so that older lines have to be fetched in
        // several steps.
        const int total = 2 * Logger::VIEW_LINES + Logger::OLDER_LINES / 2;
        for (int n = 0; n < total; ++n)
            print("line ", n);
        Logger *logger = openedLogger();
        QCOMPARE(viewLines(logger), fileLines().mid(fileLines().size() - Logger::VIEW_LINES));

        print("live");
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("live"));
        // For the new line at the end, the oldest one is dropped at the top.
        QCOMPARE(logger->teLogger->document()->blockCount(), Logger::VIEW_LINES);

        int held = Logger::VIEW_LINES;
        while (held < fileLines().size()) {
            scrollToTop(logger);
            // Each scroll to the top adds OLDER_LINES lines; the last step adds only what is left
            // of the file.
            held = std::min<int>(held + Logger::OLDER_LINES, fileLines().size());
            QTRY_COMPARE(logger->teLogger->document()->blockCount(), held);
        }
        QCOMPARE(viewLines(logger), fileLines());
        // Scrolled up, it stays where the user reads.
        QVERIFY(logger->teLogger->verticalScrollBar()->value() > 0);
        // The whole file is held now, so another scroll to the top must add nothing. The short
        // wait gives a mistaken read time to show.
        scrollToTop(logger);
        QTest::qWait(50);
        QCOMPARE(viewLines(logger), fileLines());
    }

    // More lines within a frame than the view holds (it reads the newest
    // from the file anew): it shows the newest, none lost or twice.
    void aFloodIsReadAnewFromTheFile()
    {
        Logger *logger = openedLogger();
        // The loop does not return to the event loop, so all these lines are waiting when the view
        // next updates.
        for (int n = 0; n < Logger::VIEW_LINES + 10; ++n)
            print("flood ", n);
        print("after the flood");
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("after the flood"));
        // The last line may be there while a read still runs, so the comparison waits for its end.
        QTRY_VERIFY(!logger->isReading());
        QCOMPARE(viewLines(logger), fileLines().mid(fileLines().size() - Logger::VIEW_LINES));
    }

    void pausedItMissesNothing()
    {
        Logger *logger = openedLogger();
        logger->pbLoggerPause->click();
        print("while paused");
        // Gives the view time to show the line, if the pause did not hold it back.
        QTest::qWait(50);
        QVERIFY(!viewLines(logger).contains("while paused"));
        logger->pbLoggerPause->click();
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("while paused"));
        QCOMPARE(viewLines(logger), fileLines());
    }

    void pingsCanBeHidden()
    {
        // Prints one exchange as five entries. The last ends with an extra line end, which leaves
        // a blank line after the exchange.
        const auto exchange = [](const QString &name) {
            print("[10:41.07.123456]");
            print("REQ: \"AA55\"");
            print("REQ ID: \"", name, "\"");
            print("ANS (HEX): \"50\"");
            print("ANS: \"P\"\n");
        };
        exchange("Ping");
        print("between");
        Logger *logger = openedLogger();
        // Taken with the pings visible, to compare with the start of the view once they are shown
        // again.
        const QStringList everything = viewLines(logger);
        logger->cbLoggerHidePings->click();
        QTRY_VERIFY(!viewLines(logger).contains("REQ ID: \"Ping\""));
        QCOMPARE(viewLines(logger).last(), QStringLiteral("between"));

        // The first Ping was filtered when the option was switched on; this one arrives while it
        // is on and has to be filtered live.
        exchange("Ping");
        exchange("Get frame");
        print("end");
        QTRY_COMPARE(viewLines(logger).last(), QStringLiteral("end"));
        QCOMPARE(viewLines(logger).count("REQ ID: \"Ping\""), 0);
        QCOMPARE(viewLines(logger).count("REQ ID: \"Get frame\""), 1);
        // The three exchanges share the same time line. One left in the view shows that a hidden
        // ping takes its time line along and that "Get frame" keeps its own.
        QCOMPARE(viewLines(logger).count("[10:41.07.123456]"), 1);

        logger->cbLoggerHidePings->click();
        QTRY_COMPARE(viewLines(logger), fileLines());
        QCOMPARE(viewLines(logger).mid(0, everything.size()), everything);
    }

    void searchFindsTheNextMatchAndWraps()
    {
        print("needle one");
        print("hay");
        print("needle two");
        Logger *logger = openedLogger();
        logger->teLogger->moveCursor(QTextCursor::Start);
        QTest::keyClicks(logger->leLoggerSearch, "needle");
        // There are two matches, so the third search has to wrap round to the first.
        const QStringList found = {"needle one", "needle two", "needle one"};
        for (const QString &line : found) {
            QTest::keyClick(logger->leLoggerSearch, Qt::Key_Return);
            QCOMPARE(logger->teLogger->textCursor().selectedText(), QStringLiteral("needle"));
            QCOMPARE(logger->teLogger->textCursor().block().text(), line);
        }
        // The style sheet marks a search without a match; it is empty as long as something is
        // found.
        QVERIFY(logger->leLoggerSearch->styleSheet().isEmpty());
        logger->leLoggerSearch->setText("absent");
        QTest::keyClick(logger->leLoggerSearch, Qt::Key_Return);
        QVERIFY(!logger->leLoggerSearch->styleSheet().isEmpty());
    }

    void aVeryLongLineIsShownCut()
    {
        print(QString(100000, 'x'));
        print("after");
        Logger *logger = openedLogger();
        // "after" is the last line, so the cut one is second from the end. The added character is
        // the ellipsis.
        QCOMPARE(viewLines(logger).at(viewLines(logger).size() - 2),
                 QString(runlogtail::MAX_LINE_CHARS, 'x') + QChar(0x2026));
        // The first long line came from reading the file; this one arrives live and has to be cut
        // in the same way.
        print(QString(100000, 'y'));
        QTRY_COMPARE(viewLines(logger).last(), QString(runlogtail::MAX_LINE_CHARS, 'y') + QChar(0x2026));
    }

    void closingGivesTheButtonBackAndTheNextOpeningReloads()
    {
        Logger *logger = openedLogger();
        logger->close();
        QVERIFY(!logger->isVisible());
        QVERIFY(w->pbLogWindow->isEnabled());

        print("while hidden");
        QTest::qWait(50);
        // A hidden Logger does not follow the log; the line appears only with the next opening.
        QVERIFY(!logger->teLogger->toPlainText().contains("while hidden"));

        openedLogger();
        QCOMPARE(viewLines(logger).count("while hidden"), 1);
        QCOMPARE(viewLines(logger), fileLines());
    }

    void aClosedRunLogIsReported()
    {
        QStringList written;
        QObject receiver;
        // The receiver is declared after the list it fills and is destroyed first, which ends the
        // connection while the list still exists.
        connect(runlog::relay(), &runlog::Relay::messageWritten, &receiver, [&](const QString &m) { written << m; });
        runlog::close();
        w->openLoggerWindow();
        QVERIFY(topLevelLogger()->isVisible());
        QVERIFY(topLevelLogger()->teLogger->toPlainText().isEmpty());
        // Exactly one message, so closing the log reports nothing itself, and the relay still
        // delivers after the log is closed.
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
