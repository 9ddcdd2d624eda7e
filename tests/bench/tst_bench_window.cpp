#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The window benchmark as the README runs it, with paths relative to where
// it is started: it changes into a directory of its own, and an early end
// says why. (Its full run takes minutes; only the start is tried here.)
class TestBenchWindow : public QObject {
    Q_OBJECT

private slots:
    void earlyEndSaysWhy_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("reason");
        QTest::newRow("configuration missing") << "missing.json" << "bench-window: no such file: missing.json";
        // Found through the relative paths: the simulator itself refuses the file.
        QTest::newRow("simulator refuses the configuration")
            << "broken.json" << "bench-window: converter-sim did not start: ";
    }
    void earlyEndSaysWhy()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        QVERIFY(QFile::copy(QStringLiteral(SIM_EXECUTABLE), dir.filePath(QStringLiteral("bin/converter-sim"))));
        QFile broken(dir.filePath(QStringLiteral("broken.json")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ \"mode\": ");
        broken.close();

        QProcess bench;
        bench.setWorkingDirectory(dir.path());
        bench.start(QStringLiteral(BENCH_WINDOW), {QStringLiteral("bin/converter-sim"), configuration});
        QVERIFY(bench.waitForFinished(30000));
        QCOMPARE(bench.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(bench.readAllStandardError());
        QVERIFY2(err.contains(reason), qPrintable(err));
        QVERIFY2(configuration != QLatin1String("broken.json") || err.contains(QStringLiteral("broken.json")),
                 qPrintable(err));
    }

    // What the start-up figure times: the tool and its form alone each say
    // once when their first frame is drawn, with the processor time used,
    // and end by themselves.
    void firstFrameIsReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("movrant-config") << QStringLiteral(MOVRANT_CONFIG);
        QTest::newRow("the form alone") << QStringLiteral(WINDOW_FORM_FLOOR);
    }
    void firstFrameIsReported()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        QProcess window;
        window.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        window.setProcessEnvironment(environment);
        window.start(program, QStringList());
        QVERIFY(window.waitForFinished(60000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        const QStringList reports =
            QString::fromLocal8Bit(window.readAllStandardOutput()).split('\n').filter(QStringLiteral("first frame"));
        QCOMPARE(reports.size(), 1);
        const QRegularExpressionMatch report =
            QRegularExpression(QStringLiteral("^first frame drawn, (\\d+\\.\\d{3}) ms CPU$")).match(reports.first());
        QVERIFY2(report.hasMatch(), qPrintable(reports.first()));
        QVERIFY(report.captured(1).toDouble() > 0);
    }
};

QTEST_GUILESS_MAIN(TestBenchWindow)
#include "tst_bench_window.moc"
