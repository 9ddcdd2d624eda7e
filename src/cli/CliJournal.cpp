#include "CliJournal.h"

#include "CliOptions.h"
#include "ConverterLink.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "config/DeviceReads.h"
#include "files/ConfigBackup.h"
#include "journal/Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdio>
#include <optional>

namespace {

struct Pending {
    JournalPlace place;
    JournalRecord record;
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
    return QFileInfo(file).absoluteDir() == QDir(backupDir) ? journalop::RESTORE : journalop::WRITE;
}

std::optional<QString> operationOf(const CliRequest &request)
{
    const QString command = request.command.join(QLatin1Char(' '));
    if (command == QLatin1String("read"))
        return journalop::LOAD;
    if (command == QLatin1String("write"))
        return writeOperation(request.files.first());
    if (command == QLatin1String("lua upload"))
        return journalop::LUA_UPLOAD;
    if (command == QLatin1String("flash"))
        return journalop::FLASH;
    return std::nullopt;
}

JournalRecord *record() { return pending() ? &pending()->record : nullptr; }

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
        snapshot.identity = devicereads::readIdentity([](int) {});
    snapshot.info.compat = devicereads::readCompatibility();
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
    JournalRecord &done = pending()->record;
    done.result = exitCode == exitcode::OK                ? journalresult::OK
                  : Interrupt::instance().requested() ? journalresult::STOPPED
                                                      : journalresult::FAILED;
    const JournalAppend appended = appendToJournal(pending()->place, done);
    if (!appended.message().isEmpty())
        std::fprintf(stderr, "movrant-cli: journal: %s\n", qPrintable(appended.message().source()));
    pending().reset();
}

} // namespace clijournal
