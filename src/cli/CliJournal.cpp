#include "CliJournal.h"

#include "CliOptions.h"
#include "ConverterLink.h"
#include "EventWait.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "config/DeviceReads.h"
#include "files/ConfigBackup.h"
#include "journal/Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Pending {
    JournalPlace place;
    JournalRecord record;
    // Set by noteLineOpened(); while it is false, finish() stores nothing.
    bool lineOpened = false;
};

// Each converter a command serves at once has its thread, and its record there.
std::optional<Pending> &pending()
{
    thread_local std::optional<Pending> state;
    return state;
}

// A configuration file from the backup folder puts a converter back as it was.
QString writeOperation(const QString &file)
{
    const QString backupDir = QDir::current().absoluteFilePath(QStringLiteral("backup"));
    // Only the file's own folder is compared, relative to the current directory: backup/a.cfg
    // counts as a restore, backup/old/a.cfg as a write.
    return QFileInfo(file).absoluteDir() == QDir(backupDir) ? journalop::RESTORE : journalop::WRITE;
}

std::optional<QString> operationOf(const CliRequest &request)
{
    const QString command = request.command.join(QLatin1Char(' '));
    if (command == QLatin1String("read"))
        return journalop::LOAD;
    // first() needs a non-empty list; the option parser accepts "write" only with exactly one
    // file.
    if (command == QLatin1String("write"))
        return writeOperation(request.files.first());
    if (command == QLatin1String("lua upload"))
        return journalop::LUA_UPLOAD;
    if (command == QLatin1String("flash"))
        return journalop::FLASH;
    return std::nullopt;
}

// The pointer leads into this thread's pending state and is valid only until finish() resets it,
// so it must not be kept.
JournalRecord *record() { return pending() ? &pending()->record : nullptr; }

// What did not go as planned: a record not stored, or spooled rows set aside.
void reportOutcome(const JournalRecord &record, const JournalAppend &appended, bool withPort)
{
    if (appended.message().isEmpty())
        return;
    const QString port = withPort ? record.port + QStringLiteral(": ") : QString();
    std::fprintf(stderr, "movrant-cli: %sjournal: %s\n", qPrintable(port), qPrintable(appended.message().source()));
}

class BatchWriter {
public:
    BatchWriter()
        : m_thread([this] { run(); })
    {
    }
    ~BatchWriter()
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void add(const JournalPlace &place, const JournalRecord &record)
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_waiting.append({place, record});
        }
        m_changed.notify_all();
    }

private:
    struct Waiting {
        JournalPlace place;
        JournalRecord record;
    };

    void run()
    {
        for (;;) {
            QList<Waiting> batch;
            {
                std::unique_lock<std::mutex> locker(m_lock);
                m_changed.wait(locker, [this] { return m_closing || !m_waiting.isEmpty(); });
                if (m_waiting.isEmpty())
                    return;
                batch.swap(m_waiting);
            }
            store(batch);
        }
    }

    // Records for the same journal in one go each.
    static void store(const QList<Waiting> &batch)
    {
        for (int first = 0; first < batch.size();) {
            const JournalPlace &place = batch.at(first).place;
            QList<JournalRecord> records;
            int next = first;
            for (; next < batch.size() && batch.at(next).place.target.url() == place.target.url()
                   && batch.at(next).place.spoolPath == place.spoolPath;
                 ++next)
                records.append(batch.at(next).record);
            const QList<JournalAppend> outcomes = appendAllToJournal(place, records);
            for (int i = 0; i < records.size(); ++i)
                reportOutcome(records.at(i), outcomes.at(i), true);
            first = next;
        }
    }

    std::mutex m_lock;  // guards the two below
    std::condition_variable m_changed;
    QList<Waiting> m_waiting;
    bool m_closing = false;
    std::thread m_thread;
};

std::atomic<BatchWriter *> batchWriter{nullptr};

} // namespace

namespace clijournal {

void begin(const CliRequest &request)
{
    const std::optional<QString> operation = operationOf(request);
    if (operation)
        pending() = Pending{{request.journal}, newJournalRecord(journalfrontend::COMMAND_LINE, *operation), false};
}

void noteLineOpened(const QString &port)
{
    if (!pending())
        return;
    pending()->lineOpened = true;
    pending()->record.port = port;
}

void noteConverter(const LoadedSnapshot &snapshot)
{
    if (record())
        describeConverter(*record(), snapshot);
}

void identify(ConverterLink &link)
{
    if (!record() || link.isBoot())
        return;
    LoadedSnapshot snapshot;
    snapshot.modeWord = link.mode();
    snapshot.isNBIoT = link.isNBIoT();
    const QMutexLocker busLocker(link.busLock());
    // An NB-IoT converter holds no LoRaWAN identity.
    if (!snapshot.isNBIoT)
        snapshot.identity = devicereads::readIdentity(link.session(), [](int) {}).bytes;
    snapshot.info.compat = devicereads::readCompatibility(link.session());
    describeConverter(*record(), snapshot);
}

void noteFirmwareBuild(const QString &build)
{
    if (record() && !build.isEmpty())
        record()->firmwareBuild = build;
}

void noteBackup(const QString &path)
{
    if (record())
        record()->backupFile = path;
}

void noteWritten(const nlohmann::json &document)
{
    if (record())
        record()->configSha256 = configDocumentSha256(document);
}

void noteDifferences(const QStringList &differences)
{
    if (record())
        record()->differingFields = differences;
}

void noteReason(const QString &reason)
{
    if (record())
        record()->reason = reason;
}

void finish(int exitCode)
{
    if (!pending() || !pending()->lineOpened)
        return;
    const JournalPlace place = pending()->place;
    JournalRecord &done = pending()->record;
    Interrupt &interrupt = Interrupt::instance();
    done.result = exitCode == exitcode::OK ? journalresult::OK
                  : interrupt.requested()  ? journalresult::STOPPED
                                           : journalresult::FAILED;
    // A run on several converters hands its records to one writer.
    if (BatchWriter *writer = batchWriter.load()) {
        writer->add(place, done);
        pending().reset();
        return;
    }
    // The journal waits on a thread of its own, so that a signal is served
    // meanwhile: a record for a server goes to the spool at once (the server
    // stores an id once, should it take the record too), and the wait ends
    // within the journal's statement limit. After a first signal a second
    // one ends the process at once: a record made after the first is in the
    // spool before the wait.
    const bool stoppedBefore = interrupt.requested();
    const auto spoolNow = [&place, &done, &interrupt, stoppedBefore] {
        if (!place.target.isServer())
            return;
        const JournalAppend waiting =
            spoolForServer(place, done, interrupt.stoppedBy() + QStringLiteral(" before the server answered"));
        if (!stoppedBefore && waiting.outcome == JournalAppend::Outcome::Waiting)
            std::fprintf(stderr,
                         "movrant-cli: journal: %s before the server answered: the record waits in %s and is sent "
                         "later\n",
                         qPrintable(interrupt.stoppedBy()), qPrintable(place.spoolPath));
    };
    JournalAppend appended;
    eventwait::runBlocking([&] { appended = appendToJournal(place, done); }, spoolNow);
    reportOutcome(done, appended, false);
    pending().reset();
}

BatchScope::BatchScope() { batchWriter.store(new BatchWriter); }

BatchScope::~BatchScope() { delete batchWriter.exchange(nullptr); }

} // namespace clijournal
