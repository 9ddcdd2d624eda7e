#include "InputFiles.h"

#include "EventWait.h"
#include "Interrupt.h"
#include "StandardStreams.h"
#include "link/ConverterSession.h"
#include "lua/LoadFromFileThread.h"

namespace inputfiles {

namespace {

// Runs the loader and keeps the value of its result signal.
template <typename Result, typename Signal>
std::optional<Result> load(const QString &path, LoadFromFileThread::Mode mode, Signal resultSignal, QString *error)
{
    const QString file = standardstreams::readablePath(path, error);
    if (file.isEmpty())
        return std::nullopt;
    ConverterSession noConverter;  // the loader works under a bus lock; no line is involved here
    LoadFromFileThread loader(noConverter, file, mode);
    std::optional<Result> result;
    UiText lastStatus;
    QObject::connect(&loader, resultSignal, &loader, [&result](const Result &value) { result = value; });
    QObject::connect(&loader, &LoadFromFileThread::setStatusLabel, &loader,
                     [&lastStatus](const UiText &text) { lastStatus = text; });
    if (!eventwait::runWorker(loader)) {
        *error = Interrupt::instance().stoppedBy();
        return std::nullopt;
    }
    if (!result)
        *error = standardstreams::named(lastStatus.source());
    return result;
}

} // namespace

std::optional<QString> readScript(const QString &path, QString *error)
{
    return load<QString>(path, LoadFromFileThread::Mode::Text, &LoadFromFileThread::loadFromFile, error);
}

std::optional<QByteArray> readFirmware(const QString &path, QString *error)
{
    return load<QByteArray>(path, LoadFromFileThread::Mode::Binary, &LoadFromFileThread::loadFromFileByteArray, error);
}

} // namespace inputfiles
