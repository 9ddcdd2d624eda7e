/*
 * Runs the journal against a real PostgreSQL server that the tests create, stop and start again,
 * and checks that records arrive once and in order or wait in a local SQLite spool. Records go in
 * through appendToJournal, through helper processes or through the command line tool, and are read
 * back from the server with readJournal. A second connection holds locks or installs triggers to
 * make the server slow. The test functions share one cluster and run in the order they are
 * declared. They use different device ids so that their counts do not mix, but the last one counts
 * records left by an earlier one.
 */
#include "ConverterSim.h"
#include "PoisonedSpool.h"
#include "PostgresCluster.h"
#include "TestLog.h"
#include "journal/Journal.h"
#include "journal/JournalSpool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

// Passed to each appending process and compared with what it reports, so two processes leave 2 x
// 25 = 50 rows, 25 under each tag.
constexpr int RECORDS_PER_PROCESS = 25;


// Keeps the order of the list, which the comparisons of arrival order depend on.
QStringList idsOf(const QList<JournalRecord> &records)
{
    QStringList ids;
    for (const JournalRecord &record : records)
        ids.append(record.recordId);
    return ids;
}

// Only the minute and the device are chosen here. The record id stays as newJournalRecord made it,
// and the tests count on two calls with equal arguments giving different ids. The minute must be 0
// to 59, or QTime is invalid.
JournalRecord recordAt(const QString &devEui, int minute)
{
    JournalRecord record = newJournalRecord(journalfrontend::WINDOW, journalop::FLASH);
    record.time = QDateTime(QDate(2026, 5, 6), QTime(7, minute), Qt::UTC);
    record.devEui = devEui;
    record.result = journalresult::OK;
    return record;
}

// LOCK TABLE works only inside a transaction, hence the BEGIN, and the lock lasts until that
// transaction ends. Whoever runs these must send ROLLBACK on the same connection. ACCESS EXCLUSIVE
// conflicts with every other table lock, so inserts and plain reads of the table both wait.
QStringList lockJournal()
{
    return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE journal_records IN ACCESS EXCLUSIVE MODE")};
}

// A connection of the test's own that stays open, to hold a lock or a transaction.
class HeldConnection {
public:
    // The connection name is fixed, so only one object of this class may exist at a time: adding
    // the same name again would replace the first connection. The result of open() is not kept;
    // after a failed open the first run() returns false.
    explicit HeldConnection(int port)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), NAME);
        database.setHostName(QStringLiteral("127.0.0.1"));
        database.setPort(port);
        database.setUserName(QStringLiteral("journal"));
        database.setDatabaseName(QStringLiteral("postgres"));
        database.open();
    }
    // Closing the session makes the server roll back an open transaction, so a lock is released
    // even when a failed check leaves the test early. The handle used for close() is a temporary
    // that is gone before removeDatabase(), which wants no handle still in use.
    ~HeldConnection()
    {
        QSqlDatabase::database(NAME, false).close();
        QSqlDatabase::removeDatabase(NAME);
    }
    // A copy would close and remove the same named connection a second time.
    HeldConnection(const HeldConnection &) = delete;
    HeldConnection &operator=(const HeldConnection &) = delete;

    // Runs the statements in order on the one session and stops at the first failure; those before
    // it stay in effect, for example an open BEGIN. An empty list succeeds.
    bool run(const QStringList &statements) const
    {
        for (const QString &sql : statements) {
            // With false the lookup does not open a closed connection: a new session would not
            // have the transaction or the lock of the old one.
            QSqlQuery query(QSqlDatabase::database(NAME, false));
            if (!query.exec(sql)) {
                m_error = query.lastError().text();
                return false;
            }
        }
        return true;
    }
    QString error() const { return m_error; }

private:
    static inline const QString NAME = QStringLiteral("held");
    // Mutable because run() is const, which lets tests hold the connection as a const object. It
    // keeps the text of the last failure and is not cleared by a later success.
    mutable QString m_error;
};

} // namespace

class TestJournalPostgresql : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PostgresCluster> m_cluster;
    // Holds the spool files and is the working directory of the command line tool, so the files of
    // all tests share one folder.
    QTemporaryDir m_dir;
    // The server and the usual spool file. Tests that damage a spool or leave records in it use a
    // file of their own, so that the leftovers do not reach the other tests.
    JournalPlace m_place;

    // movrant-cli in the test's folder, quick, on the cluster's journal unless told otherwise.
    std::shared_ptr<QProcess> startCli(const QStringList &arguments, QString journal = QString())
    {
        if (journal.isEmpty())
            journal = m_cluster->url();
        // The process is returned running, and the caller has to wait for it. Destroying a
        // QProcess kills its program, so a test that fails early leaves none behind once the last
        // pointer is gone.
        auto process = std::make_shared<QProcess>();
        // Relative names in the arguments, such as plain.cfg or sqlite:reads.sqlite, resolve here,
        // which lets one run use a file that an earlier run wrote.
        process->setWorkingDirectory(m_dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_TIMING_SCALE"), QStringLiteral("0.25"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(MOVRANT_CLI),
                       QStringList{QStringLiteral("--quiet"), QStringLiteral("--journal"), journal} + arguments);
        return process;
    }

    // A failed read is logged and gives an empty list, so a test expecting records fails on the
    // count with the reason in its log.
    QList<JournalRecord> recordsOf(const QString &devEui)
    {
        QString error;
        const std::optional<QList<JournalRecord>> records = readJournal(m_place, {devEui, {}}, &error);
        if (!records)
            qWarning("%s", qPrintable(error));
        return records.value_or(QList<JournalRecord>());
    }

    // A statement of the test's own, beside the journal's connections.
    bool execute(const QString &sql)
    {
        // Declared outside the inner block because the database handle and the query must both be
        // destroyed before removeDatabase() is called.
        bool done = false;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test"));
            database.setHostName(QStringLiteral("127.0.0.1"));
            database.setPort(m_cluster->port());
            database.setUserName(QStringLiteral("journal"));
            database.setDatabaseName(QStringLiteral("postgres"));
            // True means only that the statement ran without an error; rows it returns are not
            // looked at. A check on data must therefore raise an error itself.
            done = database.open() && QSqlQuery(database).exec(sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test"));
        return done;
    }

private slots:
    // A skip or a failure here keeps the test functions from running at all, so they need not
    // check for the server or the driver themselves.
    void initTestCase()
    {
        if (PostgresCluster::binDirectory().isEmpty())
            QSKIP("no PostgreSQL server installed (postgresql)");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("the Qt PostgreSQL driver (libqt5sql5-psql) is not installed");
        m_cluster = std::make_unique<PostgresCluster>();
        QString error;
        QVERIFY2(m_cluster->create(&error), qPrintable(error));
        // Worked out once and used again after the server has been stopped and started, so the
        // cluster must come back at the same address.
        m_place = {parseJournalUrl(m_cluster->url()).value(), m_dir.filePath(QStringLiteral("spool.sqlite"))};
    }

    void cleanupTestCase() { m_cluster.reset(); }

    // Both create the tables on first use and append at the same time.
    void twoProcessesAppendAtOnce()
    {
        QList<std::shared_ptr<QProcess>> stations;
        for (const QString &tag : {QStringLiteral("STATION-A"), QStringLiteral("STATION-B")}) {
            auto process = std::make_shared<QProcess>();
            // Both processes are started before either is waited for; waiting inside this loop
            // would run them one after the other. Each has its own spool file, so the server is
            // all they share.
            process->start(QStringLiteral(JOURNAL_APPEND),
                           {m_cluster->url(), m_dir.filePath(tag + QStringLiteral(".spool")),
                            QString::number(RECORDS_PER_PROCESS), tag});
            stations.append(process);
        }
        for (const std::shared_ptr<QProcess> &process : stations) {
            QVERIFY(process->waitForFinished(120000));
            const QString out = QString::fromLocal8Bit(process->readAllStandardOutput());
            QVERIFY2(out.count(QStringLiteral("stored")) == RECORDS_PER_PROCESS, qPrintable(out));
            QCOMPARE(process->exitCode(), 0);
        }
        const TestLog log;
        for (const QString &tag : {QStringLiteral("STATION-A"), QStringLiteral("STATION-B")}) {
            const QStringList ids = idsOf(recordsOf(tag));
            QCOMPARE(ids.size(), RECORDS_PER_PROCESS);
            // The count alone would miss one record lost and another stored twice: that gives 25
            // rows but only 24 different ids.
            QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), RECORDS_PER_PROCESS);
        }
    }

    // Records made while the server is away wait in the spool and arrive,
    // in order and once, with the first record after it is back; a spooled
    // record that had already arrived (a station cut off between sending and
    // forgetting it) is not stored again.
    // All of one time, so that the newest-first listing is the order of arrival.
    void serverStoppedInTheMiddle()
    {
        const TestLog log;
        const QString device = QStringLiteral("70B3D57ED0001234");
        const JournalRecord before = recordAt(device, 1);
        QCOMPARE(appendToJournal(m_place, before).outcome, JournalAppend::Outcome::Stored);

        QString error;
        QVERIFY2(m_cluster->stop(&error), qPrintable(error));
        const JournalRecord away1 = recordAt(device, 1);
        const JournalRecord away2 = recordAt(device, 1);
        for (const JournalRecord &record : {away1, away2})
            QCOMPARE(appendToJournal(m_place, record).outcome, JournalAppend::Outcome::Waiting);
        JournalSpool spool;
        QVERIFY(spool.open(m_place.spoolPath, &error));
        // Puts the record that is already stored behind the two waiting ones, so the spool holds
        // away1, away2, before.
        QVERIFY(spool.add(m_place.target.url(), before, &error));

        QVERIFY2(m_cluster->start(&error), qPrintable(error));
        const JournalRecord back = recordAt(device, 1);
        QCOMPARE(appendToJournal(m_place, back).outcome, JournalAppend::Outcome::Stored);
        // Arrival was before, away1, away2, back, and the listing turns that round. Had the
        // spooled copy of the first record been stored again, its id would appear twice.
        QCOMPARE(idsOf(recordsOf(device)), (QStringList{back.recordId, away2.recordId, away1.recordId, before.recordId}));
        // The record that had already arrived must leave the spool too, or it would be sent again
        // with each later append.
        QCOMPARE(spool.pending(m_place.target.url(), &error)->size(), 0);
    }

    // Rows that no server could take no longer hold up those behind them:
    // they are moved aside, the user is told where, and the others arrive
    // in order, once; the server never holds a blank record.
    void poisonedSpoolDrains()
    {
        const TestLog log;
        const QString device = QStringLiteral("70B3D57ED0005150");
        const JournalPlace place{m_place.target, m_dir.filePath(QStringLiteral("poisoned.sqlite"))};
        const JournalRecord first = recordAt(device, 2);
        const JournalRecord second = recordAt(device, 2);
        JournalSpool spool;
        QString error;
        QVERIFY2(spool.open(place.spoolPath, &error), qPrintable(error));
        QVERIFY(spool.add(place.target.url(), first, &error));
        // The bad rows go between two good ones: the second good record can arrive only if the
        // rows ahead of it no longer block the spool.
        QVERIFY(addRawSpoolRows(place.spoolPath, place.target.url(), poisonRows()));
        QVERIFY(spool.add(place.target.url(), second, &error));

        const JournalRecord now = recordAt(device, 2);
        const JournalAppend appended = appendToJournal(place, now);
        QCOMPARE(appended.outcome, JournalAppend::Outcome::Stored);
        QCOMPARE(appended.setAside, int(poisonRows().size()));
        QVERIFY2(appended.message().source().contains(QStringLiteral("moved to the table journal_spool_rejected of ")
                                                      + place.spoolPath),
                 qPrintable(appended.message().source()));
        QCOMPARE(idsOf(recordsOf(device)), (QStringList{now.recordId, second.recordId, first.recordId}));
        QCOMPARE(spool.pending(place.target.url(), &error)->size(), 0);
        QCOMPARE(setAsideReasons(place.spoolPath), reasonsOf(poisonRows()));

        // Sent once: the next record comes alone.
        QCOMPARE(appendToJournal(place, recordAt(device, 2)).setAside, 0);
        // The four are first, second, now and the one appended just above.
        QCOMPARE(recordsOf(device).size(), 4);
        // The block raises an exception when it finds a blank row, because execute() reports
        // errors and not query results.
        QVERIFY(execute(QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM journal_records WHERE record_id = '' "
                                       "OR time = '') THEN RAISE EXCEPTION 'blank record'; END IF; END $$")));
    }

    // The server side too refuses a record without its id.
    void serverRefusesARecordWithoutId()
    {
        JournalRecord blank = recordAt(QStringLiteral("70B3D57ED0005151"), 3);
        blank.recordId.clear();
        // Goes straight to the database class, without appendToJournal and the spool, so that the
        // refusal comes from this layer.
        JournalDatabase database;
        QString error;
        QVERIFY2(database.open(m_place.target, &error), qPrintable(error));
        QVERIFY(!database.insert(blank, &error));
        QVERIFY2(error.contains(QStringLiteral("it has no record id")), qPrintable(error));
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0005151")).size(), 0);
    }

    // A statement the server is slow with (a trigger that sleeps, a lock
    // another connection holds) is given up at the limit: the record waits
    // in the spool, and the operation is held up no longer.
    void slowStatementGivesUp_data()
    {
        QTest::addColumn<QStringList>("hold");
        QTest::addColumn<QStringList>("release");
        // These statements commit one by one, so the trigger is at once in force for the journal's
        // own connection. The sleep of 30 s is far above the 5 s the test allows.
        QTest::newRow("pg_sleep trigger")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION slow_insert() RETURNS trigger AS $$ BEGIN "
                                          "PERFORM pg_sleep(30); RETURN NEW; END $$ LANGUAGE plpgsql"),
                           QStringLiteral("CREATE TRIGGER slow BEFORE INSERT ON journal_records FOR EACH ROW "
                                          "EXECUTE FUNCTION slow_insert()")}
            << QStringList{QStringLiteral("DROP TRIGGER slow ON journal_records")};
        QTest::newRow("lock held by another connection")
            << lockJournal() << QStringList{QStringLiteral("ROLLBACK")};
    }
    void slowStatementGivesUp()
    {
        QFETCH(QStringList, hold);
        QFETCH(QStringList, release);
        const TestLog log;
        // The journal is opened before the hold because both the trigger and the lock need the
        // table journal_records to exist.
        JournalDatabase tables;
        QString error;
        QVERIFY2(tables.open(m_place.target, &error), qPrintable(error));
        const HeldConnection other(m_cluster->port());
        QVERIFY2(other.run(hold), qPrintable(other.error()));

        const JournalPlace place{m_place.target, m_dir.filePath(QStringLiteral("slow.sqlite"))};
        const JournalRecord record = recordAt(QStringLiteral("70B3D57ED0005160"), 4);
        QElapsedTimer elapsed;
        elapsed.start();
        const JournalAppend appended = appendToJournal(place, record);
        const qint64 took = elapsed.elapsed();
        qInfo("the journal gave up after %lld ms (limit %d ms)", took, JOURNAL_STATEMENT_LIMIT_MS);
        // Released before the outcome is checked, so that a failed comparison does not leave the
        // lock or the trigger in the way of later tests.
        QVERIFY2(other.run(release), qPrintable(other.error()));
        QCOMPARE(appended.outcome, JournalAppend::Outcome::Waiting);
        QVERIFY2(appended.detail.contains(QStringLiteral("statement timeout")), qPrintable(appended.detail));
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        JournalSpool spool;
        QVERIFY(spool.open(place.spoolPath, &error));
        // Both data rows use slow.sqlite and nothing empties it between them, so in the second run
        // the first run's record is still ahead; the last entry is the one just added.
        QCOMPARE(spool.pending(place.target.url(), &error)->constLast().record.recordId, record.recordId);
    }

    // Ctrl-C while the server is slow to store the record is served at
    // once: the record waits in the spool and arrives later, once.
    void ctrlCDuringASlowStatement()
    {
        sim::ConverterSim converter;
        QString error;
        QVERIFY2(converter.start(&error), qPrintable(error));
        JournalDatabase tables;
        QVERIFY2(tables.open(m_place.target, &error), qPrintable(error));
        const HeldConnection other(m_cluster->port());
        QVERIFY2(other.run(lockJournal()), qPrintable(other.error()));

        const std::shared_ptr<QProcess> read =
            startCli({QStringLiteral("--debug"), QStringLiteral("--port"), converter.slavePath(), QStringLiteral("read"),
                      QStringLiteral("-o"), QStringLiteral("slow.cfg")});
        // waitForReadyRead() reacts only to the current read channel, which is standard output by
        // default, while the awaited message comes on standard error.
        read->setReadChannel(QProcess::StandardError);
        QByteArray err;
        // The output is collected because the message may come split over several reads. The loop
        // also ends when nothing arrives for 30 s or the process exits.
        while (!err.contains("Journal: storing record") && read->waitForReadyRead(30000))
            err += read->readAllStandardError();
        QVERIFY2(err.contains("Journal: storing record"), err.constData());
        // Sent only after the message has been seen, so the signal meets the storing of the record
        // and not the reading of the converter.
        QCOMPARE(::kill(static_cast<pid_t>(read->processId()), SIGINT), 0);
        QVERIFY(read->waitForFinished(30000));
        err += read->readAllStandardError();
        // The lock is kept until the process has ended, so the insert could not succeed while the
        // tool was running.
        QVERIFY2(other.run({QStringLiteral("ROLLBACK")}), qPrintable(other.error()));
        const QString said = QString::fromLocal8Bit(err);
        const int served = said.indexOf(QStringLiteral("movrant-cli: journal: stopped by Ctrl-C before the server "
                                                       "answered: the record waits in journal-spool.sqlite"));
        QVERIFY2(served > 0, qPrintable(said.right(2000)));
        // Served before the statement was given up, not after it.
        QVERIFY2(said.indexOf(QStringLiteral("statement timeout")) > served, qPrintable(said.right(2000)));
        QCOMPARE(read->exitCode(), 0);

        const std::shared_ptr<QProcess> listing = startCli({QStringLiteral("journal"), QStringLiteral("--json")});
        QVERIFY(listing->waitForFinished(60000));
        const QJsonArray listed = QJsonDocument::fromJson(listing->readAllStandardOutput()).array();
        int loads = 0;
        // The pseudo-terminal path recorded as the port picks out this converter's records: 0
        // would mean the record was lost, 2 that it was stored twice.
        for (const QJsonValue &value : listed)
            loads += value.toObject().value("port").toString() == converter.slavePath() ? 1 : 0;
        QCOMPARE(loads, 1);
    }

    // Two writes at once from two processes, then one while the server is
    // away: its record waits and arrives with the next listing.
    void commandLineWritesReachTheServer()
    {
        sim::ConverterSim first, second;
        QString error;
        // The two identities differ only in the device id, which is what the journal records are
        // later found by.
        const auto identity = [](const QString &devEui) {
            return QJsonObject{{QStringLiteral("identity"), QStringLiteral("26011B2C") + devEui
                                                                + QStringLiteral("00112233445566778899AABBCCDDEEFF"
                                                                                 "FFEEDDCCBBAA99887766554433221100")}};
        };
        QVERIFY2(first.start(&error) && first.loadState(identity("70B3D57ED0005001"), &error), qPrintable(error));
        QVERIFY2(second.start(&error) && second.loadState(identity("70B3D57ED0005002"), &error), qPrintable(error));
        // What a converter holds is a configuration to write.
        const std::shared_ptr<QProcess> read = startCli({QStringLiteral("--port"), second.slavePath(),
                                                         QStringLiteral("read"), QStringLiteral("-o"),
                                                         QStringLiteral("plain.cfg")},
                                                        QStringLiteral("sqlite:reads.sqlite"));
        QVERIFY(read->waitForFinished(60000) && read->exitCode() == 0);
        QList<std::shared_ptr<QProcess>> writes;
        for (const sim::ConverterSim *converter : {&first, &second})
            writes.append(startCli({QStringLiteral("--port"), converter->slavePath(), QStringLiteral("write"),
                                    QStringLiteral("plain.cfg")}));
        for (const std::shared_ptr<QProcess> &write : writes) {
            QVERIFY(write->waitForFinished(120000));
            QVERIFY2(write->exitCode() == 0, write->readAllStandardError().constData());
        }
        const TestLog log;
        for (const QString &devEui : {QStringLiteral("70B3D57ED0005001"), QStringLiteral("70B3D57ED0005002")}) {
            const QList<JournalRecord> records = recordsOf(devEui);
            QCOMPARE(records.size(), 1);
            QCOMPARE(records.first().result, journalresult::OK);
        }

        QVERIFY2(m_cluster->stop(&error), qPrintable(error));
        const std::shared_ptr<QProcess> away = startCli({QStringLiteral("--port"), first.slavePath(),
                                                         QStringLiteral("write"), QStringLiteral("plain.cfg")});
        QVERIFY(away->waitForFinished(120000));
        const QByteArray said = away->readAllStandardError();
        // The write itself succeeded, so the exit code is 0 although the server is away; only the
        // message tells that the record waits.
        QVERIFY2(away->exitCode() == 0 && said.contains("movrant-cli: journal: The journal record waits"), said.constData());
        QVERIFY2(m_cluster->start(&error), qPrintable(error));
        const std::shared_ptr<QProcess> listing =
            startCli({QStringLiteral("journal"), QStringLiteral("--json"), QStringLiteral("--device"),
                      QStringLiteral("70B3D57ED0005001")});
        QVERIFY(listing->waitForFinished(60000));
        const QJsonArray listed = QJsonDocument::fromJson(listing->readAllStandardOutput()).array();
        QCOMPARE(listed.size(), 2);
        // Read again through the test's own spool path, so the second record must really be on the
        // server and not merely in the tool's spool.
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0005001")).size(), 2);
        // Entry 0 is the newest, the write made while the server was away. A relative path would
        // be looked up from the test's directory, not the tool's.
        QVERIFY(QFileInfo::exists(listed.at(0).toObject().value("backup_file").toString()));
    }

    // A higher version number beside the current one is enough to refuse both reading and
    // appending. The refused record waits in the spool and arrives once the number is gone.
    void newerSchemaIsRefusedAndLeftAlone()
    {
        const TestLog log;
        QVERIFY(execute(QStringLiteral("INSERT INTO journal_schema (version) VALUES (%1)").arg(JOURNAL_SCHEMA_VERSION + 1)));
        QString error;
        QVERIFY(!readJournal(m_place, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("schema version %1, newer").arg(JOURNAL_SCHEMA_VERSION + 1)),
                 qPrintable(error));
        const JournalAppend appended = appendToJournal(m_place, recordAt(QStringLiteral("01"), 5));
        QCOMPARE(appended.outcome, JournalAppend::Outcome::Waiting);
        QVERIFY2(appended.detail.contains(QLatin1String("newer")), qPrintable(appended.detail));
        QVERIFY(execute(QStringLiteral("DELETE FROM journal_schema WHERE version > %1").arg(JOURNAL_SCHEMA_VERSION)));
        // These are the four records of serverStoppedInTheMiddle, so this function passes only in
        // a run where that one came first.
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0001234")).size(), 4);
        // The record refused above had gone to the spool; reading the journal after the version
        // row is deleted delivers it.
        QCOMPARE(recordsOf(QStringLiteral("01")).size(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestJournalPostgresql)
#include "tst_journal_postgresql.moc"
