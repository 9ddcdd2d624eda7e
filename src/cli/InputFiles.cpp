/*
 * Reads script and firmware files for the commands through one template, which turns the file
 * argument into a readable path and hands that to the given reader.
 */
#include "InputFiles.h"

#include "StandardStreams.h"
#include "files/WholeFileRead.h"

namespace inputfiles {

namespace {

// Reads the file a file argument stands for with `read`.
template <typename T>
Result<T> readArgument(const QString &path, Result<T> (*read)(const QString &))
{
    const Result<QString> file = standardstreams::readablePath(path);
    if (!file)
        return file.failure();
    Result<T> result = read(file.value());
    // The reader knows only the path it was given, so its message is reworded to name standard
    // input.
    if (!result)
        return Failure::refused(UiText::plain(standardstreams::named(result.failure().text.source())));
    return result;
}

} // namespace

Result<QString> readScript(const QString &path) { return readArgument(path, &readScriptFile); }

Result<QByteArray> readFirmware(const QString &path) { return readArgument(path, &readFirmwareFile); }

} // namespace inputfiles
