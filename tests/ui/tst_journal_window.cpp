/*
 * Runs the real ConfigGuiApp against a simulated converter and judges it by the journal it leaves
 * behind. Each test gets a fresh environment and window from init(); connectAndLoad() then brings
 * the window to the state after one load, so that a journal with one record is the usual starting
 * point. The tests click the window's own buttons and poll records(), which reads the journal back
 * as another reader would. One settings folder serves the whole run, so init() empties the
 * settings before it builds the window.
 */
#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "base/ToolSettings.h"
#include "journal/Journal.h"

#include <QAction>
#include <QDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The window's journal: records of its loads and writes, the History list,
// and the journal's URL as a setting.
class TestJournalWindow : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;
    std::unique_ptr<GuiTestEnvironment> env;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;
    QString port;  // the name the window connected to

    // A journal that cannot be read gives an empty list and the error is dropped, so the polling
    // checks simply try again until their timeout.
    QList<JournalRecord> records()
    {
        QString error;
        return readJournal(JournalArea::place(), {}, &error).value_or(QList<JournalRecord>());
    }

    // Hidden dialogs are skipped and nullptr is returned while none matches, which lets this serve
    // as the condition of a polling check.
    QTableWidget *historyTable() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                if (auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("twJournalHistory")))
                    return table;
        return nullptr;
    }

    void connectAndLoad()
    {
        QString error;
        converter = startedSampleConverter(&error);
        QVERIFY2(converter, qPrintable(error));
        port = env->portFor(converter);
        w->cbSerial->setCurrentText(port);
        w->pbConnect->click();
        // Connecting alone starts the load. The count of one also needs a journal that was empty
        // before.
        QTRY_VERIFY_WITH_TIMEOUT(records().size() == 1, 15000);
        // click() does nothing on a disabled button, so a caller may press Save To Device only
        // after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(w->pbSaveDevice->isEnabled(), 5000);
    }

private slots:
    void initTestCase()
    {
        // setPath() does not affect QSettings objects that already exist, so it has to come before
        // the first use of the settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }

    void init()
    {
        // A journal/url stored by one test would otherwise still apply in the next.
        toolSettings().clear();
        env = std::make_unique<GuiTestEnvironment>(0.1);
        w = std::make_unique<ConfigGuiApp>();
    }

    void cleanup()
    {
        JournalArea::setUrlInputHookForTests({});
        // The window goes first, while the converter and the environment it works with still
        // exist.
        w.reset();
        converter.reset();
        env.reset();
    }

    // Save To Device gives a write record with the backup, and the load
    // after the restart one more; History lists them newest first.
    void saveToDeviceIsJournalledAndListed()
    {
        connectAndLoad();
        const QString devEui = w->leDevEui->text();
        QVERIFY(!devEui.isEmpty());
        w->pbSaveDevice->click();
        // Three records: the first load, the write and the reload. Newest first, the write is
        // therefore at index 1 and the first load at index 2.
        QTRY_VERIFY_WITH_TIMEOUT(records().size() == 3, 20000);

        const QList<JournalRecord> kept = records();
        QCOMPARE(kept.at(1).operation, QStringLiteral("write"));
        for (const JournalRecord &record : kept) {
            QCOMPARE(record.devEui, devEui);
            QCOMPARE(record.result, QStringLiteral("ok"));
            QCOMPARE(record.frontEnd, QStringLiteral("window"));
            QCOMPARE(record.port, port);
        }
        QVERIFY(QFileInfo::exists(kept.at(1).backupFile));
        // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
        QCOMPARE(kept.at(1).configSha256.size(), 64);
        QVERIFY(kept.at(2).backupFile.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QPushButton *>(QStringLiteral("pbJournalHistory"))->isEnabled(), 5000);
        w->findChild<QPushButton *>(QStringLiteral("pbJournalHistory"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(historyTable(), 5000);
        QTableWidget *table = historyTable();
        QCOMPARE(table->rowCount(), 3);
        // In the user's words and local time, to the second.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table->item(row, 0)->text(),
                     kept.at(row).time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QCOMPARE(table->item(row, 1)->text(), row == 1 ? QStringLiteral("Save To Device")
                                                           : QStringLiteral("Load From Device"));
            QCOMPARE(table->item(row, 2)->text(), QStringLiteral("Done"));
        }
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Time"));
        table->window()->close();
    }

    void unacknowledgedBlocksMakeAFailedWrite()
    {
        connectAndLoad();
        // Ten times the number of attempts are lost, so the retries run out before the losses do.
        converter->loseFrames(static_cast<quint8>(CFGMGR_FRAME_TIMING.id), QByteArray(), 10 * timing::ACK_ATTEMPTS);
        w->pbSaveDevice->click();
        // The write ends at the block nobody acknowledges, without a restart or a reload.
        QTRY_VERIFY_WITH_TIMEOUT(records().size() == 2, 30000);
        const JournalRecord write = records().at(0);
        QCOMPARE(write.operation, QStringLiteral("write"));
        QCOMPARE(write.result, QStringLiteral("failed"));
        // The reason has to name the block that failed, in quotes.
        QVERIFY2(write.reason.contains(QLatin1String("\"Timing\"")), qPrintable(write.reason));
    }

    // Nothing listens on port 1: the load goes on, and the status line says
    // that its record waits.
    void aRecordThatWaitsIsSaid()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("the Qt PostgreSQL driver (libqt5sql5-psql) is not installed");
        // The window already exists since init(), so the new URL has to take effect without a
        // restart of the tool.
        toolSettings().setValue(QStringLiteral("journal/url"), QStringLiteral("postgresql://bench@127.0.0.1:1/fleet"));
        // connectAndLoad() cannot be used here: it waits for a record that can be read back, and
        // this journal cannot be reached.
        converter = std::make_shared<sim::ConverterSim>();
        QString error;
        QVERIFY2(converter->loadState(sampleState(), &error) && converter->startInMemory(&error), qPrintable(error));
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        // The run log keeps the status line, which the next status may replace on screen.
        QTRY_VERIFY_WITH_TIMEOUT(
            !env->log->lines().filter(QRegularExpression("^Status: The journal record waits and is sent later: ")).isEmpty(),
            20000);
        QVERIFY(!w->leDevEui->text().isEmpty());
        QVERIFY(QFileInfo::exists(DEFAULT_JOURNAL_SPOOL));
    }

    void theJournalIsASetting()
    {
        // The hook stands in for the user's input. This URL carries a password; it is refused and
        // the default stays in use.
        JournalArea::setUrlInputHookForTests([] { return std::optional<QString>("postgresql://a:secret@db/j"); });
        QAction *change = w->findChild<QPushButton *>(QStringLiteral("pbJournalHistory"))->actions().at(0);
        change->trigger();
        QCOMPARE(env->messageTexts(), QStringList{"Journal not changed."});
        QCOMPARE(JournalArea::place().target.url(), DEFAULT_JOURNAL_URL);

        // The spaces around the URL are trimmed before it is stored.
        JournalArea::setUrlInputHookForTests([] { return std::optional<QString>(" sqlite:bench.sqlite "); });
        change->trigger();
        QCOMPARE(JournalArea::place().target.url(), QStringLiteral("sqlite:bench.sqlite"));
        connectAndLoad();
        QVERIFY(QFileInfo::exists(QStringLiteral("bench.sqlite")));
        // The load's record went to the chosen database alone, with no second journal beside it.
        QVERIFY(!QFileInfo::exists(QStringLiteral("journal.sqlite")));
        // The whole log is searched, so the refused URL must not have left its password there
        // either.
        for (const QString &line : env->log->lines())
            QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    }
};

QTEST_MAIN(TestJournalWindow)
#include "tst_journal_window.moc"
