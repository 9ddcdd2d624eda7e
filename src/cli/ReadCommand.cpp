#include "CliOptions.h"
#include "Commands.h"
#include "config/OperationSteps.h"
#include "ConverterLink.h"
#include "ProgressOutput.h"
#include "ExitCode.h"
#include "Report.h"
#include "StandardStreams.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileSave.h"
#include "files/NewFileClaim.h"
#include "base/RunLog.h"

#include <QDir>
#include <QFile>

namespace {

// One port: -o names the file. Several: -o names a folder, and the file is
// named by the converter's DEVEUI (by its port when it holds none, as
// NB-IoT). Two converters may well tell the same DEVEUI (blank ones all tell
// FFFFFFFFFFFFFFFF), and the folder may hold an earlier run's files: the
// name is claimed, and a taken one gets "-2", "-3"...
Result<QString> outputFile(const CliRequest &request, const LoadedSnapshot &snapshot)
{
    if (request.ports.size() < 2)
        return request.output;
    if (!QDir().mkpath(request.output))
        return Failure::refused(UiText::plain(QStringLiteral("cannot create the folder ") + request.output));
    const QString devEui = completeDevEui(snapshot);
    const QString name = !devEui.isEmpty() ? devEui : runlog::portFileNamePart(request.port);
    return claimNewFile(QDir(request.output), name);
}

} // namespace

int runRead(const CliRequest &request, ProgressOutput &progress)
{
    progress.begin(operationsteps::readCommand());
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    progress.enter(operationsteps::READ);
    const std::optional<LoadedSnapshot> snapshot = link.readConfiguration(&error);
    if (!snapshot)
        return report::failure(exitcode::FAILED, QStringLiteral("loading failed: ") + error);
    const std::optional<nlohmann::json> document =
        buildConfigDocument(loadedConfigValues(*snapshot), snapshot->isNBIoT);
    if (!document)
        return report::failure(exitcode::FAILED, QStringLiteral("the loaded values give no configuration document"));
    const Result<QString> output = outputFile(request, *snapshot);
    if (!output)
        return report::failure(exitcode::FAILED, output.failure().text.source());
    const QString &file = output.value();
    if (isStandardStream(file)) {
        print("Writing data ", configDocumentLogText(*document), " to standard output");
        if (const Result<void> written = standardstreams::writeToStandardOutput(configDocumentText(*document));
            !written)
            return report::failure(exitcode::FAILED, written.failure().text.source());
        return exitcode::OK;
    }
    if (const Result<void> saved = saveConfigFile(file, *document); !saved) {
        if (request.ports.size() > 1)
            QFile::remove(file);  // the empty file claimed above
        return report::failure(exitcode::FAILED, report::reason(saved.failure()));
    }
    report::result(QStringLiteral("Configuration written to ") + file);
    progress.finish(QStringLiteral("read: configuration saved to ") + file + QStringLiteral(", "));
    return exitcode::OK;
}
