#include "CliOptions.h"
#include "Commands.h"
#include "config/OperationSteps.h"
#include "ConverterLink.h"
#include "ProgressOutput.h"
#include "ExitCode.h"
#include "Report.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileSave.h"
#include "base/RunLog.h"

#include <QDir>

namespace {

// One port: -o names the file. Several: -o names a folder, and the file is
// named by the converter's DEVEUI (by its port when it holds none, as NB-IoT).
QString outputFile(const CliRequest &request, const LoadedSnapshot &snapshot, QString *error)
{
    if (request.ports.size() < 2)
        return request.output;
    if (!QDir().mkpath(request.output)) {
        *error = QStringLiteral("cannot create the folder ") + request.output;
        return QString();
    }
    const QString devEui = completeDevEui(snapshot);
    const QString name = !devEui.isEmpty() ? devEui : runlog::portFileNamePart(request.port);
    return QDir(request.output).filePath(name + QStringLiteral(".cfg"));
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
    const QString file = outputFile(request, *snapshot, &error);
    if (file.isEmpty())
        return report::failure(exitcode::FAILED, error);
    if (const std::optional<FileFailure> failure = saveConfigFile(file, *document))
        return report::failure(exitcode::FAILED, report::reason(failure->text, failure->informativeText));
    report::result(QStringLiteral("Configuration written to ") + file);
    progress.finish(QStringLiteral("read: configuration saved to ") + file + QStringLiteral(", "));
    return exitcode::OK;
}
