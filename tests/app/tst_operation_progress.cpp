#include "base/Clock.h"
#include "base/OperationProgress.h"

#include <QtTest>

namespace {

// What a front end feeds the mapping at a moment of the fake clock, and what
// the bar must show after it (-1: no time left shown).
struct Event {
    qint64 atMs;
    char kind;  // 'p' step progress, 's' status, 'e' enter, 'x' end completed, 'a' end abandoned
    QString value;
    int percent;
    qint64 leftMs;
};
using Script = QList<Event>;

const QList<OperationProgress::Step> SAVE_WITH_RELOAD{
    {QStringLiteral("write"), 6, QString()},
    {QStringLiteral("restart"), 1, QStringLiteral("Restarting...")},
    {QStringLiteral("load"), 3, QStringLiteral("Loading")},
};

} // namespace

Q_DECLARE_METATYPE(Script)

class TstOperationProgress : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { wallclock::setForTests({}); }

    void bar_data()
    {
        QTest::addColumn<Script>("script");
        // Each worker restarts its own 0-100; the bar goes on from where the last step ended.
        QTest::newRow("steps follow on, never back") << Script{
            {0, 'p', QStringLiteral("0"), 0, -1},
            {1000, 'p', QStringLiteral("50"), 30, -1},
            {2000, 'p', QStringLiteral("99"), 59, -1},
            {2100, 's', QStringLiteral("Restarting..."), 60, -1},
            {2200, 'p', QStringLiteral("0"), 60, -1},
            {3000, 'p', QStringLiteral("100"), 70, -1},
            {3100, 'e', QStringLiteral("load"), 70, -1},
            {3200, 'p', QStringLiteral("30"), 79, -1},
            {4000, 'p', QStringLiteral("100"), 99, -1},
            {4000, 'x', QString(), 100, -1},
        };
        // Estimated from the progress made in the time taken: 24 % in 6 s leaves 19 s.
        QTest::newRow("time left only past five seconds") << Script{
            {4000, 'p', QStringLiteral("20"), 12, -1},
            {6000, 'p', QStringLiteral("41"), 24, 19000},
            {12000, 'p', QStringLiteral("83"), 49, 12489},
        };
        // A worker's last 100 ends its step, not the operation; a value out of range is clipped.
        QTest::newRow("100 is the end's alone") << Script{
            {0, 'e', QStringLiteral("load"), 70, -1},
            {500, 'p', QStringLiteral("250"), 99, -1},
            {600, 'p', QStringLiteral("-1"), 99, -1},
        };
        // Ctrl-C or a failure: the bar stays where the operation stopped.
        QTest::newRow("an abandoned operation keeps its bar") << Script{
            {0, 'p', QStringLiteral("40"), 24, -1},
            {7000, 'a', QString(), 24, -1},
            {8000, 'p', QStringLiteral("100"), 24, -1},
        };
        // A status begins the next step only, not one further on.
        QTest::newRow("a status begins only the next step") << Script{
            {0, 's', QStringLiteral("Loading"), 0, -1},
            {100, 's', QStringLiteral("Restarting..."), 60, -1},
            {200, 's', QStringLiteral("Loading"), 70, -1},
        };
        // A step passed or unknown is never entered again; a status that starts no step only names it.
        QTest::newRow("no way back to an earlier step") << Script{
            {0, 'e', QStringLiteral("restart"), 60, -1},
            {100, 'e', QStringLiteral("write"), 60, -1},
            {200, 'e', QStringLiteral("nonesuch"), 60, -1},
            {300, 's', QStringLiteral("Saving"), 60, -1},
            {400, 'p', QStringLiteral("50"), 65, -1},
        };
    }

    void bar()
    {
        QFETCH(Script, script);
        qint64 now = 0;
        wallclock::setForTests([&now] { return now * 1000; });
        OperationProgress operation;
        operation.begin(SAVE_WITH_RELOAD);
        for (const Event &event : script) {
            now = event.atMs;
            switch (event.kind) {
            case 'p': operation.stepProgress(event.value.toInt()); break;
            case 's': operation.stepStatus(UiText::plain(event.value)); break;
            case 'e': operation.enter(event.value); break;
            case 'x': operation.end(true); break;
            case 'a': operation.end(false); break;
            }
            const QString where = QStringLiteral("at %1 ms after %2 %3").arg(event.atMs).arg(event.kind).arg(event.value);
            QVERIFY2(operation.percent() == event.percent,
                     qPrintable(where + QStringLiteral(": %1 %").arg(operation.percent())));
            QVERIFY2(operation.remainingMs().value_or(-1) == event.leftMs,
                     qPrintable(where + QStringLiteral(": %1 ms left").arg(operation.remainingMs().value_or(-1))));
        }
    }

    void stepTextAndTime()
    {
        qint64 now = 0;
        wallclock::setForTests([&now] { return now * 1000; });
        OperationProgress operation;
        operation.begin(SAVE_WITH_RELOAD);
        operation.stepStatus(UiText::plain(QStringLiteral("Saving")));
        QCOMPARE(operation.stepKey(), QStringLiteral("write"));
        now = 2500;
        operation.stepStatus(UiText::plain(QStringLiteral("Restarting...")));
        QCOMPARE(operation.stepKey(), QStringLiteral("restart"));
        QCOMPARE(operation.stepText().source(), QStringLiteral("Restarting..."));
        now = 24900;
        operation.end(true);
        now = 99000;
        QCOMPARE(operation.elapsedMs(), qint64(24900));
        QVERIFY(!operation.running());
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("left");
        QTest::newRow("tenths below a minute") << qint64(24930) << QStringLiteral("24.9 s") << QStringLiteral("about 25 s left");
        QTest::newRow("under a tenth") << qint64(40) << QStringLiteral("0.0 s") << QStringLiteral("about 1 s left");
        QTest::newRow("minutes") << qint64(125400) << QStringLiteral("2 min 05 s") << QStringLiteral("about 2 min 06 s left");
    }

    void texts()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, duration);
        QFETCH(QString, left);
        QCOMPARE(durationText(ms), duration);
        QCOMPARE(timeLeftText(ms).source(), left);
    }

    void counts()
    {
        QCOMPARE(countText(249856), QStringLiteral("249,856"));
        QCOMPARE(countText(39), QStringLiteral("39"));
        QCOMPARE(durationText(24930, QLocale(QLocale::Czech)), QStringLiteral("24,9 s"));
    }
};

QTEST_GUILESS_MAIN(TstOperationProgress)
#include "tst_operation_progress.moc"
