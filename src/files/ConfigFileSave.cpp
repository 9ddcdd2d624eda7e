/*
 * Logs a configuration document, then replaces the target file with its text through an atomic
 * write, and turns a reported problem into a failure for the given path.
 */
#include "ConfigFileSave.h"

#include "AtomicWrite.h"
#include "ConfigDocument.h"
#include "base/RunLog.h"

std::optional<FileFailure> saveConfigFile(const QString &path, const nlohmann::json &document)
{
    print("Writing data ", configDocumentLogText(document), " into a file ", path);
    const std::optional<QString> problem = writeFileAtomically(path, configDocumentText(document), true);
    if (!problem)
        return std::nullopt;
    return FileFailure{configFileMessage(path),
                       UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file cannot be written: %1")).arg(*problem)};
}
