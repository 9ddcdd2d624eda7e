#include "CliJournal.h"
#include "CliOptions.h"
#include "Commands.h"
#include "ConfigCompare.h"
#include "ConfigInput.h"
#include "ConverterLink.h"
#include "EventWait.h"
#include "ExitCode.h"
#include "LuaUpload.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "config/SaveToDeviceThread.h"
#include "files/ConfigDocument.h"
#include "files/FrameScript.h"

#include <QDir>

namespace {

// The blocks, then the restart. False with the reason.
bool saveBlocks(ConverterLink &link, ProgressOutput &progress, const PreparedConfig &prepared, QString *error)
{
    SaveToDeviceThread saver(link.session(), prepared);
    progress.watch(saver);
    QObject::connect(&saver, &SaveToDeviceThread::saveFailed, &saver,
                     [error](const UiText &reason, const WriteOutcome &) { *error = reason.source(); });
    const bool uninterrupted = eventwait::runWorker(saver);
    progress.endLine();
    if (!uninterrupted) {
        *error = QStringLiteral("stopped by Ctrl-C during the write (the run log names the blocks not written)");
        return false;
    }
    return error->isEmpty() && link.waitForAnswer(error);
}

} // namespace

int runWrite(const CliRequest &request, ProgressOutput &progress)
{
    const QString path = request.files.first();
    QString error;
    // A bad file is refused before the converter is touched.
    if (!configinput::applyFile(path, configinput::startingValues(QString(), false), &error))
        return report::failure(exitcode::USAGE, error);

    ConverterLink link(progress);
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    const std::optional<LoadedSnapshot> held = link.readConfiguration(&error);
    if (!held)
        return report::failure(exitcode::FAILED, QStringLiteral("loading failed: ") + error);
    const BackupResult backup = writeConfigBackup(*held, QDir::current());
    if (backup.failure)
        return report::failure(exitcode::FAILED, backup.failure->source());
    report::result(QStringLiteral("Backup written to ") + backup.path);
    clijournal::noteBackup(backup.path);

    // As in the window: the file replaces what it holds of the values loaded from the converter.
    const bool nbiot = link.isNBIoT();
    const std::optional<ConfigValues> values = configinput::applyFile(path, loadedConfigValues(*held), &error);
    if (!values)
        return report::failure(exitcode::USAGE, error);
    const std::optional<PreparedConfig> prepared = configinput::prepare(*values, nbiot, &error);
    if (!prepared)
        return report::failure(exitcode::USAGE, error);
    // Compared with the read-back as the converter holds it: the bytes, not the texts.
    const std::optional<nlohmann::json> document = buildConfigDocument(*values, nbiot);
    if (!document)
        return report::failure(exitcode::USAGE, QStringLiteral("the file's values give no configuration document"));
    nlohmann::json written = asHeldByConverter(*document, *prepared);
    clijournal::noteWritten(*document);

    // The script first, since the configuration switches it on; as in the
    // window, the converter restarts once, after the configuration.
    if (usesLua(*prepared)) {
        const std::optional<QString> storedScript = uploadLuaScript(
            link, progress, {values->luaCode, nbiot, false, configinput::compilerSetup(request)}, AfterUpload::NoRestart,
            &error);
        if (!storedScript)
            return report::failure(exitcode::FAILED, error);
        written[cfgkey::LUA] = storedScript->toStdString();
    }
    if (!saveBlocks(link, progress, *prepared, &error))
        return report::failure(exitcode::FAILED, error);

    const std::optional<LoadedSnapshot> readBack = link.readConfiguration(&error);
    if (!readBack)
        return report::failure(exitcode::FAILED, QStringLiteral("read-back failed: ") + error);
    const std::optional<nlohmann::json> readDocument = buildConfigDocument(loadedConfigValues(*readBack), nbiot);
    const QStringList differences = readDocument ? differingFields(written, *readDocument)
                                                 : QStringList{QStringLiteral("the read-back gives no configuration document")};
    clijournal::noteDifferences(differences);
    for (const QString &difference : differences)
        report::result(QStringLiteral("differs: ") + difference);
    if (!differences.isEmpty())
        return report::failure(exitcode::FAILED, QStringLiteral("the read-back differs in %1 field(s)").arg(differences.size()));
    report::result(QStringLiteral("Configuration written and verified"));
    return exitcode::OK;
}
