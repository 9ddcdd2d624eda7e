#include "CliOptions.h"
#include "Commands.h"
#include "ConverterLink.h"
#include "ExitCode.h"
#include "Report.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileSave.h"

int runRead(const CliRequest &request, ProgressOutput &progress)
{
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    const std::optional<LoadedSnapshot> snapshot = link.readConfiguration(&error);
    if (!snapshot)
        return report::failure(exitcode::FAILED, QStringLiteral("loading failed: ") + error);
    const std::optional<nlohmann::json> document =
        buildConfigDocument(loadedConfigValues(*snapshot), snapshot->isNBIoT);
    if (!document)
        return report::failure(exitcode::FAILED, QStringLiteral("the loaded values give no configuration document"));
    if (const std::optional<FileFailure> failure = saveConfigFile(request.output, *document))
        return report::failure(exitcode::FAILED, report::reason(failure->text, failure->informativeText));
    report::result(QStringLiteral("Configuration written to ") + request.output);
    return exitcode::OK;
}
