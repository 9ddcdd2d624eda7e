#include "JourneyWindow.h"
#include "XInput.h"

#include "StandInCompiler.h"
#include "link/FrameCatalogue.h"
#include "ui/LuaUpload.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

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

QMessageBox *openQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// What a user's hands do to the window on a real X server: a double click,
// the window manager's close during a load and during a write. Runs under
// under-xvfb.sh, on a display of its own.
class TestWindowInput : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<StandInCompiler> compiler;
    JourneyWindow j;

    void showConnected(const QJsonObject &state)
    {
        QVERIFY(j.start(*env, state));
        j.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(j.w.get()));
        xinput::click(j.w->pbConnect);
        QVERIFY(j.waitForLoads(1));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run through under-xvfb.sh");
    }
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>(0.5);
        compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        LuaUpload::setCompilerForTests(compiler->setup());
    }
    void cleanup()
    {
        j.w.reset();
        j.converter.reset();
        LuaUpload::setCompilerForTests(std::nullopt);
        compiler.reset();
        env.reset();
    }

    // One save from a double click, Lua upload included: one backup, one
    // upload, one write, one restart.
    void aDoubleClickSavesOnce()
    {
        QJsonObject state = sampleState(QStringLiteral("DALI"));
        showConnected(state);
        j.w->teLuaCode->setPlainText(DALI_SCRIPT);
        const int first = j.converter->receivedFrames().size();
        xinput::click(j.w->pbSaveDevice, 2);
        QVERIFY(j.waitForLoads(2));
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(QDir(QStringLiteral("backup")).entryList(QDir::Files).size(), 1);
        QCOMPARE(env->log->lines().filter("Creating SendLuaCodeThread").size(), 1);
        QCOMPARE(env->log->lines().filter("Creating SaveToDeviceThread").size(), 1);
        QCOMPARE(j.frameIdsFrom(first).count(JourneyWindow::RESET_ID), timing::RESTART_RESET_FRAMES);
    }

    // The close question about a write that ends while it is open closes by
    // itself, and the window with it, since the user wanted to close.
    void closedDuringAWriteTheWindowClosesWhenTheWriteEnds()
    {
        showConnected(sampleState());
        QString asked;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (const QMessageBox *open = openQuestion())
                asked = open->text();
        });
        watch.start(20);
        // Left open, a question would hold the test; it is cancelled late instead.
        QTimer::singleShot(60000, this, [] {
            if (QMessageBox *open = openQuestion())
                open->reject();
        });
        const int first = j.converter->receivedFrames().size();
        xinput::click(j.w->pbSaveDevice);
        QTRY_VERIFY(j.frameIdsFrom(first).size() >= 2);
        QVERIFY(xinput::requestClose(static_cast<quint32>(j.w->winId())));
        QTRY_VERIFY_WITH_TIMEOUT(!j.w->isVisible(), 70000);
        QCOMPARE(asked, QStringLiteral("A write to the converter is in progress."));
        QVERIFY(env->log->lines().contains("Question closed: what it asked about has ended"));
        QCOMPARE(j.frameIdsFrom(first).count(JourneyWindow::RESET_ID), timing::RESTART_RESET_FRAMES);
    }

    // The tool itself, closed by the window manager while it loads a long
    // script: no error box, and the process ends within a second.
    void closedDuringALoadTheProcessEnds()
    {
        QVERIFY(j.start(*env, endlessScriptState()));
        // Where the connect button is in the tool's window: the same form on the same display.
        j.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(j.w.get()));
        const QPoint connect = j.w->pbConnect->mapTo(j.w.get(), j.w->pbConnect->rect().center());
        j.w.reset();

        QTemporaryDir work;
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_PORT"), j.converter->slavePath());
        tool.setProcessEnvironment(environment);
        tool.setWorkingDirectory(work.path());
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral(MOVRANT_CONFIG), QStringList());
        QVERIFY(tool.waitForStarted());
        const QString window = xinput::xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                                QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                QString::number(tool.processId()), QStringLiteral("--name"),
                                                QStringLiteral("Movrant Configuration Tool")});
        QVERIFY(!window.isEmpty());
        xinput::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
                         QString::number(connect.x()), QString::number(connect.y()), QStringLiteral("click"),
                         QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(j.frameIdsFrom(0).count(CFGMGR_FRAME_CMD_READ_LUA.id) >= 4, 30000);

        QElapsedTimer ending;
        ending.start();
        QVERIFY(xinput::requestClose(window.toUInt()));
        const bool ended = tool.waitForFinished(5000);
        const qint64 elapsed = ending.elapsed();
        if (!ended) {
            tool.kill();
            tool.waitForFinished();
        }
        QVERIFY2(ended, "the tool still runs after its window was closed");
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        const QStringList logs = QDir(work.filePath(QStringLiteral("log"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(work.filePath(QStringLiteral("log/")) + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY(lines.contains("Loading failed: Loading stopped."));
        QVERIFY(!lines.contains("[Error]"));
    }
};

QTEST_MAIN(TestWindowInput)
#include "tst_window_input.moc"
