/*
 * Sends records through the journal and reads them back, from an SQLite file or from the spool
 * where records for a server wait. A JournalPlace names both, the target and the spool file;
 * appendToJournal() reports stored, waiting or failed, and readJournal() returns a list or an
 * error. Other tests go one layer down, to JournalSpool and JournalDatabase, or check the URL,
 * JSON, CSV and time texts. Each test that needs files has its own temporary folder, so the tests
 * share no files.
 */
#include "PoisonedSpool.h"
#include "TestLog.h"
#include "config/IdentityRecord.h"
#include "files/ConfigBackup.h"
#include "journal/Journal.h"
#include "journal/JournalSpool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

JournalRecord sampleRecord(const QString &devEui, const QDateTime &time)
{
    // The new record brings its own id, which the tests rely on to tell records apart; the reason
    // and the differences below are the same in each.
    JournalRecord record = newJournalRecord(journalfrontend::WINDOW, journalop::WRITE);
    record.time = time;
    record.devEui = devEui;
    record.result = journalresult::FAILED;
    // The comma and the quotes make the CSV line quote this field, which csvQuotesWhatNeedsIt()
    // checks.
    record.reason = QStringLiteral("UART disconnected!, \"twice\"");
    record.nbiot = true;
    record.differingFields = QStringList{QStringLiteral("period: written 15, read back 16"),
                                         QStringLiteral("lora.ADR: written 1, read back 0")};
    return record;
}

JournalTarget sqliteTarget(const QString &path)
{
    // Setting just the path is enough because a target made without arguments stands for SQLite.
    JournalTarget target;
    target.path = path;
    return target;
}

QStringList idsOf(const QList<JournalRecord> &records)
{
    QStringList ids;
    for (const JournalRecord &record : records)
        ids.append(record.recordId);
    return ids;
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void journalUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");  // the URL as the target gives it back; empty: refused
        QTest::newRow("sqlite") << "sqlite:journal.sqlite" << "sqlite:journal.sqlite";
        QTest::newRow("sqlite, absolute") << "sqlite:/var/lib/j.sqlite" << "sqlite:/var/lib/j.sqlite";
        QTest::newRow("sqlite without file") << "sqlite:" << "";
        // The target's URL names the port even when the typed one leaves it out, here 5432.
        QTest::newRow("server, default port") << "postgresql://bench@db.example/fleet"
                                              << "postgresql://bench@db.example:5432/fleet";
        QTest::newRow("server with port") << "postgresql://bench@10.0.0.2:6543/fleet"
                                          << "postgresql://bench@10.0.0.2:6543/fleet";
        QTest::newRow("password refused") << "postgresql://bench:secret@db/fleet" << "";
        QTest::newRow("no user") << "postgresql://db/fleet" << "";
        QTest::newRow("no database") << "postgresql://bench@db" << "";
        QTest::newRow("port out of range") << "postgresql://bench@db:70000/fleet" << "";
        QTest::newRow("other scheme") << "mysql://bench@db/fleet" << "";
    }

    void journalUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const Result<JournalTarget> target = parseJournalUrl(url);
        const QString error = target ? QString() : target.failure().text.source();
        QCOMPARE(target ? target->url() : QString(), expected);
        QCOMPARE(error.isEmpty(), target.ok());
        // The refusal of a URL with a password must not repeat that password.
        QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
    }

    void sqliteKeepsRecordsOnceNewestFirstAndFilters()
    {
        const TestLog log;
        QTemporaryDir dir;
        const JournalPlace place{sqliteTarget(dir.filePath(QStringLiteral("journal.sqlite"))), dir.filePath("spool")};
        const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7, 8), Qt::UTC);
        const JournalRecord first = sampleRecord(QStringLiteral("70B3D57ED0001234"), start);
        const JournalRecord second = sampleRecord(QStringLiteral("70B3D57ED0009999"), start.addSecs(60));
        // The same converter as the first, but in lower case. With an empty list and the flag off,
        // it also shows that these values are read back.
        JournalRecord third = sampleRecord(QStringLiteral("70b3d57ed0001234"), start.addSecs(120));
        third.differingFields.clear();
        third.nbiot = false;
        // The first record goes in twice. The repeat is reported as stored too, yet the list below
        // has three entries, so a record can be sent again without appearing double.
        for (const JournalRecord &record : {first, second, third, first})
            QCOMPARE(appendToJournal(place, record).outcome, JournalAppend::Outcome::Stored);

        QString error;
        const std::optional<QList<JournalRecord>> all = readJournal(place, {}, &error);
        QVERIFY2(all, qPrintable(error));
        QCOMPARE(idsOf(*all), (QStringList{third.recordId, second.recordId, first.recordId}));
        QCOMPARE(journalRecordJson(all->at(2)), journalRecordJson(first));
        QCOMPARE(journalRecordJson(all->at(0)), journalRecordJson(third));

        const auto select = [&](const JournalFilter &filter) { return idsOf(*readJournal(place, filter, &error)); };
        // The filter ignores case: it finds the third record by the upper-case form of its EUI.
        QCOMPARE(select({QStringLiteral("70B3D57ED0001234"), {}}), (QStringList{third.recordId, first.recordId}));
        // The start time is included: the second record lies exactly 60 seconds on. At 61 seconds,
        // below, it drops out although its EUI matches, so both conditions must hold together.
        QCOMPARE(select({QString(), start.addSecs(60)}), (QStringList{third.recordId, second.recordId}));
        QCOMPARE(select({QStringLiteral("70B3D57ED0009999"), start.addSecs(61)}), QStringList());
    }

    void newerSchemaIsRefusedAndLeftAlone()
    {
        const TestLog log;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE journal_schema (version INTEGER NOT NULL)")));
            // One above the program's own version, as a later program would leave it.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO journal_schema VALUES (%1)").arg(JOURNAL_SCHEMA_VERSION + 1)));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE journal_records (entry TEXT)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO journal_records VALUES ('kept')")));
        }
        // Comes after the block, because Qt requires that no connection or query object still uses
        // the name when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        // The file as it was, to be compared byte for byte at the end: neither the append nor the
        // read may change it.
        const QByteArray before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        const JournalPlace place{sqliteTarget(path), dir.filePath(QStringLiteral("spool"))};
        const JournalAppend appended = appendToJournal(place, sampleRecord(QStringLiteral("01"), QDateTime::currentDateTimeUtc()));
        QCOMPARE(appended.outcome, JournalAppend::Outcome::Failed);
        QVERIFY2(appended.detail.contains(QStringLiteral("schema version %1, newer").arg(JOURNAL_SCHEMA_VERSION + 1)),
                 qPrintable(appended.detail));
        QString error;
        QVERIFY(!readJournal(place, {}, &error));
        QVERIFY2(error.contains(QLatin1String("newer")), qPrintable(error));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // The identity's session keys never reach a record.
    void recordOfAConverterHoldsNoKey()
    {
        LoadedSnapshot snapshot;
        // 44 bytes in a row: 4 of DEVADDR, 8 of DevEUI and two keys of 16.
        snapshot.identity = QByteArray::fromHex("26011B2C" "70B3D57ED0001234" "00112233445566778899AABBCCDDEEFF"
                                                "FFEEDDCCBBAA99887766554433221100");
        snapshot.modeWord = QStringLiteral("MBUS");
        snapshot.info.compat = 0x411;
        JournalRecord record = newJournalRecord(journalfrontend::COMMAND_LINE, journalop::LOAD);
        describeConverter(record, snapshot);
        QCOMPARE(record.devEui, QStringLiteral("70B3D57ED0001234"));
        QCOMPARE(record.devAddr, QStringLiteral("26011B2C"));
        QCOMPARE(record.compatibility, QStringLiteral("0x411"));
        // Both forms are joined so that one search covers them; the parts looked for are the first
        // four bytes of each key.
        const QString text = QString::fromUtf8(QJsonDocument(journalRecordJson(record)).toJson())
            + journalCsvLine(record);
        QVERIFY(!text.contains(QLatin1String("00112233")) && !text.contains(QLatin1String("FFEEDDCC")));
    }

    // Records written out one at a time read as the whole document would:
    // the same bytes, whatever a field holds.
    void jsonTextIsTheDocumentsOwn()
    {
        JournalRecord odd = sampleRecord(QStringLiteral("70B3D57ED0001234"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8), Qt::UTC));
        // Holds the cases where a JSON writer can differ: characters with short escapes, control
        // characters written by number, DEL, letters beyond ASCII, a character that takes two
        // UTF-16 units, and the slash.
        odd.reason = QStringLiteral("quote \" backslash \\ tab \t line\nend \x01\x1f del \x7f \u00e9\u010d \U0001F600 /slash");
        odd.differingFields = QStringList{QStringLiteral("a"), QString(), QStringLiteral("\r")};
        JournalRecord plain = newJournalRecord(journalfrontend::COMMAND_LINE, journalop::LOAD);
        plain.differingFields.clear();
        QJsonArray array;
        QByteArray written = "[\n";
        // Three records: one hard to escape, one new with an empty list, and one with nothing set.
        for (const JournalRecord &record : {odd, plain, JournalRecord()}) {
            array.append(journalRecordJson(record));
            // The opening bracket and its line break are 2 bytes, so anything longer already holds
            // a record and needs a comma.
            if (written.size() > 2)
                written += ",\n";
            written += "    ";
            // One level deep, the same as the four blanks just written before the opening brace.
            appendJournalRecordJson(written, record, 1);
        }
        written += "\n]\n";
        QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        QCOMPARE(journalTimeFromText(journalTimeText(odd.time)), odd.time);
        QCOMPARE(journalTimeText(odd.time), QStringLiteral("2026-03-04T05:06:07.008Z"));
        // 07:06 at two hours ahead of UTC is 05:06 UTC, the same moment.
        QCOMPARE(journalTimeFromText(QStringLiteral("2026-03-04T07:06:07.008+02:00")), odd.time);
    }

    void csvQuotesWhatNeedsIt()
    {
        const JournalRecord record = sampleRecord(QStringLiteral("70B3D57ED0001234"), QDateTime::currentDateTimeUtc());
        const QString line = journalCsvLine(record);
        // The field is put in quotes, and a quote inside it is doubled.
        QVERIFY2(line.contains(QStringLiteral(",\"UART disconnected!, \"\"twice\"\"\",70B3D57ED0001234,")), qPrintable(line));
        QCOMPARE(line.count(QLatin1Char('\n')), 1);
        // 17 commas separate 18 columns.
        QCOMPARE(journalCsvHeader().count(QLatin1Char(',')), 17);
    }

    // Nothing listens on port 1: every record waits, in order, with the reason.
    void recordsForAnAbsentServerWaitInOrder()
    {
        // Without the driver no connection can even be tried, so the test is skipped, not failed.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("the Qt PostgreSQL driver (libqt5sql5-psql) is not installed");
        const TestLog log;
        QTemporaryDir dir;
        QString error;
        const JournalPlace place{parseJournalUrl(QStringLiteral("postgresql://nobody@127.0.0.1:1/fleet")).value(),
                                 dir.filePath(QStringLiteral("spool.sqlite"))};
        const JournalRecord first = sampleRecord(QStringLiteral("01"), QDateTime::currentDateTimeUtc());
        const JournalRecord second = sampleRecord(QStringLiteral("02"), QDateTime::currentDateTimeUtc());
        for (const JournalRecord &record : {first, second}) {
            const JournalAppend appended = appendToJournal(place, record);
            QCOMPARE(appended.outcome, JournalAppend::Outcome::Waiting);
            QVERIFY(!appended.message().isEmpty());
        }
        // The spool file is opened afresh, so the records are read from what appendToJournal()
        // left in it.
        JournalSpool spool;
        QVERIFY(spool.open(place.spoolPath, &error));
        const std::optional<QList<JournalSpool::Entry>> pending = spool.pending(place.target.url(), &error);
        QVERIFY(pending);
        QCOMPARE(pending->size(), 2);
        QCOMPARE(journalRecordJson(pending->at(0).record), journalRecordJson(first));
        QCOMPARE(pending->at(1).record.recordId, second.recordId);
        // Records wait under the URL of their target. Another user on the same server and database
        // has another URL and gets none of them.
        QCOMPARE(spool.pending(QStringLiteral("postgresql://other@127.0.0.1:1/fleet"), &error)->size(), 0);
    }

    // Rows no server could take stand aside, with their reasons; the others
    // still come, in order, and again until they are sent.
    void poisonedSpoolRowsStandAside()
    {
        const TestLog log;
        QTemporaryDir dir;
        QString error;
        const QString spoolPath = dir.filePath(QStringLiteral("spool.sqlite"));
        const QString url = QStringLiteral("postgresql://nobody@127.0.0.1:1/fleet");
        const JournalRecord first = sampleRecord(QStringLiteral("01"), QDateTime::currentDateTimeUtc());
        const JournalRecord last = sampleRecord(QStringLiteral("02"), QDateTime::currentDateTimeUtc());
        JournalSpool spool;
        QVERIFY2(spool.open(spoolPath, &error), qPrintable(error));
        QVERIFY(spool.add(url, first, &error));
        // Written through a connection of its own between two good records, so that the bad rows
        // lie in the middle. The spool must have been opened before, since this just inserts rows
        // and needs the table to exist.
        QVERIFY(addRawSpoolRows(spoolPath, url, poisonRows()));
        QVERIFY(spool.add(url, last, &error));

        int setAside = 0;
        const std::optional<QList<JournalSpool::Entry>> pending = spool.pending(url, &error, &setAside);
        QVERIFY2(pending, qPrintable(error));
        QCOMPARE(setAside, int(poisonRows().size()));
        QCOMPARE(idsOf({pending->at(0).record, pending->at(1).record}), (QStringList{first.recordId, last.recordId}));
        QCOMPARE(pending->size(), 2);
        // Compares reasons and order together: rows are set aside in the order they came.
        QCOMPARE(setAsideReasons(spoolPath), reasonsOf(poisonRows()));
        QCOMPARE(log.lines().filter(QStringLiteral("moved to the table journal_spool_rejected")).size(), setAside);

        // Reading does not take records out, so the two good ones come again. The bad ones have
        // moved to their own table and are neither counted nor added twice.
        setAside = 0;
        QCOMPARE(spool.pending(url, &error, &setAside)->size(), 2);
        QCOMPARE(setAside, 0);
        QCOMPARE(setAsideReasons(spoolPath).size(), int(poisonRows().size()));
    }

    // A record without its id or time would be a blank one that no later copy corrects.
    void journalRefusesARecordWithoutIdOrTime()
    {
        QTemporaryDir dir;
        QString error;
        JournalDatabase database;
        QVERIFY2(database.open(sqliteTarget(dir.filePath(QStringLiteral("journal.sqlite"))), &error), qPrintable(error));
        JournalRecord noId = sampleRecord(QStringLiteral("01"), QDateTime::currentDateTimeUtc());
        noId.recordId.clear();
        // A default QDateTime is not valid and stands for a missing time.
        JournalRecord noTime = sampleRecord(QStringLiteral("02"), QDateTime());
        for (const JournalRecord &record : {noId, noTime}) {
            QVERIFY(!database.insert(record, &error));
            QVERIFY2(error.contains(QStringLiteral("the record was refused: it has no")), qPrintable(error));
        }
        // Neither refused record left a row behind.
        QCOMPARE(database.select({}, &error)->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
