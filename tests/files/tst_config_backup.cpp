/*
 * Checks the backup file made from a loaded configuration: its name, its content, and what is
 * reported when it cannot be written. Each test builds a LoadedSnapshot with snapshot(), passes it
 * to writeConfigBackup() with a fresh temporary folder, and looks at the returned path, the files
 * and the log. The clock is fixed in init(), which makes the names predictable and puts the
 * backups of one test into the same second, so that their names collide.
 */
#include "FileFaults.h"
#include "TestLog.h"
#include "base/Clock.h"
#include "files/ConfigBackup.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

// The backup written before a save: its name, what it holds, and a failure
// that does not stop anything.
namespace {

// Two halves of 16 bytes that start differently; holdsTheLoadedValues() searches the file for the
// first four bytes of each.
const QByteArray KEYS = QByteArray::fromHex("00112233445566778899AABBCCDDEEFFFFEEDDCCBBAA99887766554433221100");

// The fixed bytes come back as text in holdsTheLoadedValues(). Numbers are little-endian: 80 25 00
// 00 is 0x2580, baud rate 9600; B8 0B is 0x0BB8, timeout 3000; 0F 00 is period 15.
LoadedSnapshot snapshot(const QByteArray &identity, const QString &mode)
{
    LoadedSnapshot loaded{{}, identity, mode, false};
    loaded.info.connection = QByteArray::fromHex("802500000102B80B0308");
    loaded.info.requests = {{0, QStringLiteral("105BFE5916")}};
    loaded.info.responses = {{0, QByteArray::fromHex("000102")}};
    loaded.info.timing = QByteArray::fromHex("0F00");
    loaded.info.lora = QByteArray::fromHex("0001050E");
    return loaded;
}

// A file that cannot be opened reads as empty, which the callers' contains() checks turn into a
// failure.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class TestConfigBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init()
    {
        log = std::make_unique<TestLog>();
        dir = std::make_unique<QTemporaryDir>();
        wallclock::fixForTests(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
    }
    void cleanup()
    {
        wallclock::setForTests({});
        dir.reset();
        log.reset();
    }

    void namedAfterTheConverter_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        // Four bytes of DEVADDR, then eight of DEVEUI, then the keys. A cut to eight bytes leaves
        // half a DEVEUI, so the mode word names the file instead.
        const QByteArray ids = QByteArray::fromHex("26011B2C70B3D57ED0001234") + KEYS;
        QTest::newRow("DEVEUI known") << ids << "MBUS" << "70B3D57ED0001234-20261215093000.cfg";
        QTest::newRow("DEVEUI cut short") << ids.left(8) << "RS485" << "RS485-20261215093000.cfg";
        QTest::newRow("no identity") << QByteArray() << "S0" << "S0-20261215093000.cfg";
        // The two dots, the slash and the space each become an underscore, so the name cannot lead
        // out of the backup folder.
        QTest::newRow("mode word unfit for a name") << QByteArray() << "../M BUS" << "___M_BUS-20261215093000.cfg";
    }
    void namedAfterTheConverter()
    {
        QFETCH(QByteArray, identity);
        QFETCH(QString, mode);
        QFETCH(QString, name);
        const Result<QString> backup = writeConfigBackup(snapshot(identity, mode), QDir(dir->path()));
        QVERIFY(backup);
        QCOMPARE(backup.value(), dir->filePath("backup/" + name));
        QVERIFY(log->lines().contains("Backup of the converter's configuration written to " + backup.value()));
    }

    // What the converter held, as a configuration file; never its session keys.
    void holdsTheLoadedValues()
    {
        const QByteArray identity = QByteArray::fromHex("26011B2C70B3D57ED0001234") + KEYS;
        const QString first = writeConfigBackup(snapshot(identity, "MBUS"), QDir(dir->path())).value();
        const QString second = writeConfigBackup(snapshot(identity, "MBUS"), QDir(dir->path())).value();
        // The plain name is taken already, so the second backup gets -2 and the first keeps its
        // file.
        QCOMPARE(QFileInfo(second).fileName(), "70B3D57ED0001234-20261215093000-2.cfg");
        const QByteArray text = readFile(first);
        QCOMPARE(readFile(second), text);
        for (const char *held : {"\"baudrate\": 9600", "\"timeout\": 3000", "\"period\": 15", "\"tx_power\": 14",
                                 "\"data_rate\": \"SF7/125KHz\"", "\"105BFE5916\"", "\"DEVADDR\": \"26011B2C\"",
                                 "\"DEVEUI\": \"70B3D57ED0001234\""})
            QVERIFY2(text.contains(held), held);
        QVERIFY(!text.contains("00112233"));
        QVERIFY(!text.contains("FFEEDDCC"));
    }

    // Converters written side by side in one folder within one second (here
    // threads, as processes in the field): each backup gets a file of its own.
    void backupsAtTheSameMomentShareNoFile()
    {
        constexpr int WRITERS = 8;
        for (int round = 0; round < 5; ++round) {
            const QDir folder(dir->filePath(QStringLiteral("round%1").arg(round)));
            QVERIFY(QDir().mkpath(folder.path()));
            // Holds each thread back until all eight have arrived, so that the writes start nearly
            // together.
            std::atomic<int> ready{0};
            QStringList paths;
            std::mutex pathsLock;
            std::vector<std::thread> writers;
            for (int n = 0; n < WRITERS; ++n) {
                writers.emplace_back([&] {
                    ++ready;
                    while (ready.load() < WRITERS)
                        std::this_thread::yield();
                    // Same mode word, no identity and a fixed clock: all eight want the same name.
                    const Result<QString> backup = writeConfigBackup(snapshot({}, "S0"), folder);
                    // Taken only after the write: the list needs the lock, but the writes have to
                    // overlap.
                    const std::lock_guard<std::mutex> locked(pathsLock);
                    // A failed write adds an empty path, which fails the content check below.
                    paths << (backup ? backup.value() : QString());
                });
            }
            for (std::thread &writer : writers)
                writer.join();
            paths.sort();
            QCOMPARE(paths.size(), WRITERS);
            QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), WRITERS);
            // Hidden files are listed too, so a leftover working file would raise the count.
            const QStringList files = QDir(folder.filePath("backup")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            QCOMPARE(files.size(), WRITERS);
            for (const QString &path : paths)
                QVERIFY(readFile(path).contains("\"period\": 15"));
        }
    }

    // Neither leaves a file behind; the reason reaches the status line and the log.
    void refusedBackupsAreReported_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QStringList>("unanswered");
        QTest::addColumn<QString>("reason");
        // With an empty reason only the fixed start of the message is compared.
        QTest::newRow("unwritable folder") << true << QStringList() << QString();
        QTest::newRow("reads unanswered") << false << QStringList{"timing", "lua"}
                                          << QStringLiteral("the converter did not answer the read of timing, lua");
    }
    void refusedBackupsAreReported()
    {
        QFETCH(bool, readOnlyFolder);
        QFETCH(QStringList, unanswered);
        QFETCH(QString, reason);
        LoadedSnapshot loaded = snapshot(QByteArray::fromHex("4D4F5652414E5401"), "MBUS");
        loaded.info.unanswered = unanswered;
        std::optional<Result<QString>> backup;
        {
            // The folder is read-only just within this block; its permissions are back before the
            // temporary folder has to be removed.
            std::optional<ReadOnlyFolder> readOnly;
            if (readOnlyFolder)
                readOnly.emplace(dir->path());
            backup = writeConfigBackup(loaded, QDir(dir->path()));
        }
        QVERIFY(!*backup);
        QVERIFY(backup->failure().text.source().startsWith("Backup not written: " + reason));
        QCOMPARE(log->lines().filter("Backup of the converter's configuration not written: " + reason).size(), 1);
        // A backup folder that was never created also lists as empty.
        QCOMPARE(QDir(dir->filePath("backup")).entryList(QDir::Files).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestConfigBackup)
#include "tst_config_backup.moc"
