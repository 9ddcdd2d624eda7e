#include "GuiTestEnvironment.h"

#include "SampleStates.h"
#include "app/ConnectLoadClose.h"

#include <QtTest>

#include <memory>

// The hook that checks an installed window unattended: it connects, closes
// the window after the automatic load and says whether the load came.
class TestConnectLoadClose : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;

private slots:
    void init() { env = std::make_unique<GuiTestEnvironment>(0.1); }
    void cleanup() { env.reset(); }

    void closesAfterTheLoadOrTheLimit_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("converter answers: loaded") << true << 0;
        QTest::newRow("silent converter: limit") << false << 1;
    }
    void closesAfterTheLoadOrTheLimit()
    {
        QFETCH(bool, answers);
        QFETCH(int, exitCode);
        QString error;
        const std::shared_ptr<sim::ConverterSim> converter = startedSampleConverter(&error);
        QVERIFY2(converter, qPrintable(error));
        if (!answers)
            converter->setFault(sim::Fault::Silent);

        ConfigGuiApp window;
        window.cbSerial->setCurrentText(env->portFor(converter));
        const ConnectLoadClose check(window, 1500);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QCOMPARE(check.exitCode(), exitCode);
        // Connected first, and closed through the window's own close sequence.
        const QStringList lines = env->log->lines();
        QCOMPARE(lines.filter("Starting PingThread").size(), 1);
        QCOMPARE(lines.filter("Stopping PingThread").size(), 1);
        QCOMPARE(env->loads(), answers ? 1 : 0);
    }
};

QTEST_MAIN(TestConnectLoadClose)
#include "tst_connect_load_close.moc"
