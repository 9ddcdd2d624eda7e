/*
 * Logs a configuration document with its keys masked, replaces the target file with its text, and
 * reports a failed write as a message naming the file, followed by the cause.
 */
#include "ConfigFileSave.h"

#include "AtomicWrite.h"
#include "ConfigDocument.h"
#include "base/RunLog.h"

Result<void> saveConfigFile(const QString &path, const nlohmann::json &document)
{
    print("Writing data ", configDocumentLogText(document), " into a file ", path);
    const Result<void> written = writeFileAtomically(path, configDocumentText(document), true);
    if (written)
        return Done{};
    return Failure::refused(configFileMessage(path),
                            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file cannot be written: %1"))
                                .arg(written.failure().text.source()));
}
