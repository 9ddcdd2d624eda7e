#include "InputFiles.h"

#include "StandardStreams.h"
#include "files/WholeFileRead.h"

namespace inputfiles {

namespace {

// Reads the file a file argument stands for with `read`.
template <typename T>
Result<T> readArgument(const QString &path, Result<T> (*read)(const QString &))
{
    QString error;
    const QString file = standardstreams::readablePath(path, &error);
    if (file.isEmpty())
        return Failure::refused(UiText::plain(error));
    Result<T> result = read(file);
    if (!result)
        return Failure::refused(UiText::plain(standardstreams::named(result.failure().text.source())));
    return result;
}

} // namespace

Result<QString> readScript(const QString &path) { return readArgument(path, &readScriptFile); }

Result<QByteArray> readFirmware(const QString &path) { return readArgument(path, &readFirmwareFile); }

} // namespace inputfiles
