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
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

constexpr int RECORDS_PER_PROCESS = 25;


QStringList idsOf(const QList<JournalRecord> &records)
{
    QStringList ids;
    for (const JournalRecord &record : records)
        ids.append(record.recordId);
    return ids;
}

JournalRecord recordAt(const QString &devEui, int minute)
{
    JournalRecord record = newJournalRecord(journalfrontend::WINDOW, journalop::FLASH);
    record.time = QDateTime(QDate(2026, 5, 6), QTime(7, minute), Qt::UTC);
    record.devEui = devEui;
    record.result = journalresult::OK;
    return record;
}

} // namespace

class TestJournalPostgresql : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PostgresCluster> m_cluster;
    QTemporaryDir m_dir;
    JournalPlace m_place;

    // movrant-cli in the test's folder, quick, on the cluster's journal unless told otherwise.
    std::shared_ptr<QProcess> startCli(const QStringList &arguments, QString journal = QString())
    {
        if (journal.isEmpty())
            journal = m_cluster->url();
        auto process = std::make_shared<QProcess>();
        process->setWorkingDirectory(m_dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_TIMING_SCALE"), QStringLiteral("0.25"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(MOVRANT_CLI),
                       QStringList{QStringLiteral("--quiet"), QStringLiteral("--journal"), journal} + arguments);
        return process;
    }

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
        bool done = false;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test"));
            database.setHostName(QStringLiteral("127.0.0.1"));
            database.setPort(m_cluster->port());
            database.setUserName(QStringLiteral("journal"));
            database.setDatabaseName(QStringLiteral("postgres"));
            done = database.open() && QSqlQuery(database).exec(sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test"));
        return done;
    }

private slots:
    void initTestCase()
    {
        if (PostgresCluster::binDirectory().isEmpty())
            QSKIP("no PostgreSQL server installed (postgresql)");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("the Qt PostgreSQL driver (libqt5sql5-psql) is not installed");
        m_cluster = std::make_unique<PostgresCluster>();
        QString error;
        QVERIFY2(m_cluster->create(&error), qPrintable(error));
        m_place = {*parseJournalUrl(m_cluster->url(), &error), m_dir.filePath(QStringLiteral("spool.sqlite"))};
    }

    void cleanupTestCase() { m_cluster.reset(); }

    // Both create the tables on first use and append at the same time.
    void twoProcessesAppendAtOnce()
    {
        QList<std::shared_ptr<QProcess>> stations;
        for (const QString &tag : {QStringLiteral("STATION-A"), QStringLiteral("STATION-B")}) {
            auto process = std::make_shared<QProcess>();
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
        QVERIFY(spool.add(m_place.target.url(), before, &error));

        QVERIFY2(m_cluster->start(&error), qPrintable(error));
        const JournalRecord back = recordAt(device, 1);
        QCOMPARE(appendToJournal(m_place, back).outcome, JournalAppend::Outcome::Stored);
        QCOMPARE(idsOf(recordsOf(device)), (QStringList{back.recordId, away2.recordId, away1.recordId, before.recordId}));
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
        QCOMPARE(recordsOf(device).size(), 4);
        QVERIFY(execute(QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM journal_records WHERE record_id = '' "
                                       "OR time = '') THEN RAISE EXCEPTION 'blank record'; END IF; END $$")));
    }

    // The server side too refuses a record without its id.
    void serverRefusesARecordWithoutId()
    {
        JournalRecord blank = recordAt(QStringLiteral("70B3D57ED0005151"), 3);
        blank.recordId.clear();
        JournalDatabase database;
        QString error;
        QVERIFY2(database.open(m_place.target, &error), qPrintable(error));
        QVERIFY(!database.insert(blank, &error));
        QVERIFY2(error.contains(QStringLiteral("it has no record id")), qPrintable(error));
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0005151")).size(), 0);
    }

    // Two writes at once from two processes, then one while the server is
    // away: its record waits and arrives with the next listing.
    void commandLineWritesReachTheServer()
    {
        sim::ConverterSim first, second;
        QString error;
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
        QVERIFY2(away->exitCode() == 0 && said.contains("movrant-cli: journal: The journal record waits"), said.constData());
        QVERIFY2(m_cluster->start(&error), qPrintable(error));
        const std::shared_ptr<QProcess> listing =
            startCli({QStringLiteral("journal"), QStringLiteral("--json"), QStringLiteral("--device"),
                      QStringLiteral("70B3D57ED0005001")});
        QVERIFY(listing->waitForFinished(60000));
        const QJsonArray listed = QJsonDocument::fromJson(listing->readAllStandardOutput()).array();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0005001")).size(), 2);
        QVERIFY(QFileInfo::exists(listed.at(0).toObject().value("backup_file").toString()));
    }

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
        QCOMPARE(recordsOf(QStringLiteral("70B3D57ED0001234")).size(), 4);
        QCOMPARE(recordsOf(QStringLiteral("01")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestJournalPostgresql)
#include "tst_journal_postgresql.moc"
