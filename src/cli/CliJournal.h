#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QStringList>

class ConverterLink;
struct CliRequest;
struct LoadedSnapshot;

// The journal record of the operation running on this thread: the process's
// one, or one converter's of several served at once. The command's steps
// fill it in as they learn things; it is stored once the command has ended,
// if the command opened a converter's line at all.
namespace clijournal {

// Starts the record for a command the journal keeps (read, write, lua
// upload, flash); other commands leave none.
void begin(const CliRequest &request);

void noteLineOpened(const QString &port);
void noteConverter(const LoadedSnapshot &snapshot);
// DEVEUI, DEVADDR and the compatibility value read for the record alone,
// for operations that do not load the configuration.
void identify(ConverterLink &link);
// The build date the converter told, if it told one.
void noteFirmwareBuild(const QString &build);
void noteBackup(const QString &path);
void noteWritten(const nlohmann::json &document);
void noteDifferences(const QStringList &differences);
void noteReason(const QString &reason);

// Stores the record with the command's result. A record that waits for the
// server or was not written is said on standard error; the exit code stays.
void finish(int exitCode);

// While one exists, finish() on any thread hands the record to a writer
// thread of its own, which stores what has gathered in one go: the records
// of a run on many converters share a transaction instead of taking turns
// at the journal file. Its end stores what is left and waits for that.
class BatchScope {
public:
    BatchScope();
    ~BatchScope();
    BatchScope(const BatchScope &) = delete;
    BatchScope &operator=(const BatchScope &) = delete;
};

} // namespace clijournal
