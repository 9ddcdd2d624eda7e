// Reads a SQLite journal of many records out with `movrant-cli journal
// --json` and `--csv`, whole process, against sqlite3 writing the same rows
// in the same order as JSON and CSV:
//   bench-journal [records]    (default 1,000,000)
// Each figure is the time and the peak resident memory of the process; the
// ratio is the tool's over sqlite3's, the median of a few turns.
#include "journal/JournalDatabase.h"
#include "journal/JournalRecord.h"
#include "journal/JournalTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; passing it on gives the spawned process the same
// environment as this one.
extern char **environ;

namespace {

constexpr int TURNS = 3;

struct Run {
    // Stays negative unless the process started, was waited for and exited with status 0; main()
    // tests for that before it divides.
    double seconds = -1;
    double peakMiB = 0;
};

// The program with its output to /dev/null; its time and peak memory.
Run timed(const std::vector<QByteArray> &arguments)
{
    // The pointers borrow the bytes of the arguments, which therefore have to outlive the spawn
    // call. The list must end in a null pointer.
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected, so error messages of the child still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer elapsed;
    // Started before the spawn, so that process creation and program loading count too.
    elapsed.start();
    pid_t pid = 0;
    Run run;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. It
    // returns an error number, with 0 for success.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would carry the
        // largest peak of earlier runs into later ones.
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
            // Linux gives ru_maxrss in KiB: 51200 becomes 50 MiB.
            run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Takes a copy because sorting reorders it, and needs at least one value. Three turns give index
// 1, the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Records as a day of provisioning leaves them, in one transaction.
bool fill(const QString &path, int count, QString *error)
{
    {
        // The INSERT below needs the journal_records table, which fill() does not create itself,
        // so the journal is opened through its own class first. The inner scope ends that object
        // before the second connection opens the file.
        JournalDatabase journal;
        JournalTarget target;
        target.path = path;
        if (!journal.open(target, error))
            return false;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    database.setDatabaseName(path);
    // Without a surrounding transaction SQLite would commit after every INSERT, which is very slow
    // for a million rows.
    if (!database.open() || !database.transaction()) {
        *error = database.lastError().text();
        return false;
    }
    const QStringList columns = journalColumnNames();
    QSqlQuery insert(database);
    // One placeholder for each column, less the trailing comma and space: three columns give "?,
    // ?, ?". Values are bound by position, so the calls below must follow the order of
    // journalColumnNames().
    insert.prepare(QStringLiteral("INSERT INTO journal_records (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")),
                            QString(QStringLiteral("?, ")).repeated(columns.size()).chopped(2)));
    const QDateTime start = QDateTime(QDate(2026, 3, 4), QTime(7, 0), Qt::UTC);
    for (int n = 0; n < count; ++n) {
        JournalRecord record = newJournalRecord(journalfrontend::COMMAND_LINE, journalop::WRITE);
        // Records lie 1.5 s apart, so record 40 falls at 07:01:00. The 64-bit product matters for
        // large counts: in 32 bits it would overflow from 1,431,656 records on.
        record.time = start.addMSecs(qint64(n) * 1500);
        record.port = QStringLiteral("/dev/ttyUSB%1").arg(n % 4);
        // Record 0 and each fiftieth after it fail, which makes 2 % of the rows carry a reason.
        record.result = n % 50 == 0 ? journalresult::FAILED : journalresult::OK;
        record.reason = n % 50 == 0 ? QStringLiteral("UART disconnected!") : QString();
        // Seven hex digits padded with zeros complete 16 characters: record 255 gets
        // 70B3D57ED00000FF.
        record.devEui = QStringLiteral("70B3D57ED%1").arg(n, 7, 16, QLatin1Char('0')).toUpper();
        record.devAddr = QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
        record.mode = QStringLiteral("MBUS");
        record.firmwareBuild = QStringLiteral("Dec 12 2019");
        record.compatibility = QStringLiteral("0x411");
        // Cycles through the letters a to f, so the 64 characters remain valid hex digits.
        record.configSha256 = QString(64, QLatin1Char('a' + n % 6));
        record.backupFile = QStringLiteral("backup/%1-20260304.cfg").arg(record.devEui);
        insert.addBindValue(journalTimeText(record.time));
        // The reason of a successful record is a null QString, which Qt would bind as SQL NULL.
        for (const JournalTextField &field : journalTextFields())
            insert.addBindValue(QString(record.*field.member + QLatin1String("")));  // never NULL
        insert.addBindValue(0);
        insert.addBindValue(QStringLiteral(""));
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    // The processes timed later open the file on their own connections and see the rows only once
    // they are committed.
    if (!database.commit()) {
        *error = database.lastError().text();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt() yields 0 for text that is not a number, so such an argument ends in the usage
    // message just as 0 does.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench-journal [records]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    QString error;
    if (!dir.isValid() || !fill(path, count, &error)) {
        std::fprintf(stderr, "bench-journal: could not fill the journal: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray journal = "sqlite:" + QFile::encodeName(path);
    // Naming the columns and the order explicitly makes sqlite3 do the same sorting and output
    // work as the tool, newest record first.
    const QByteArray select = "SELECT " + journalColumnNames().join(QStringLiteral(", ")).toUtf8()
                              + " FROM journal_records ORDER BY time DESC, seq DESC";
    for (const char *format : {"json", "csv"}) {
        std::vector<double> ratios;
        std::vector<Run> tool;
        std::vector<Run> sqlite;
        for (int turn = 0; turn < TURNS; ++turn) {
            // Both programs run in each turn, so a slow spell of the machine tends to affect the
            // two sides of a ratio together.
            tool.push_back(timed({MOVRANT_CLI, "--journal", journal, "journal", QByteArray("--") + format}));
            sqlite.push_back(timed({"/usr/bin/sqlite3", QByteArray("-") + format, QFile::encodeName(path), select}));
            if (tool.back().seconds < 0 || sqlite.back().seconds < 0) {
                std::fprintf(stderr, "bench-journal: a run failed (movrant-cli, or /usr/bin/sqlite3 missing)\n");
                return 1;
            }
            // The ratio is formed within a turn and the median taken afterwards, so it can differ
            // from the quotient of the printed times. Tool times 2, 4, 3 against 1, 1, 3 give
            // ratios 2, 4, 1 and a median of 2, while the medians alone would give 3.
            ratios.push_back(tool.back().seconds / sqlite.back().seconds);
        }
        // Memory is reported as the highest peak of the turns, unlike the times, which are
        // medians.
        const auto peak = [](const std::vector<Run> &runs) {
            double most = 0;
            for (const Run &run : runs)
                most = std::max(most, run.peakMiB);
            return most;
        };
        const auto seconds = [](const std::vector<Run> &runs) {
            std::vector<double> values;
            for (const Run &run : runs)
                values.push_back(run.seconds);
            return median(values);
        };
        std::printf("journal --%s, %d records: movrant-cli %.2f s, peak %.1f MiB; sqlite3 -%s, same rows and order: "
                    "%.2f s, peak %.1f MiB; time ratio, median of %d turns, %.2f\n",
                    format, count, seconds(tool), peak(tool), format, seconds(sqlite), peak(sqlite), TURNS,
                    median(ratios));
    }
    return 0;
}
