#pragma once

#include "base/OperationProgress.h"
#include "config/LoadFromDeviceThread.h"
#include "link/FrameExchange.h"

#include <QList>
#include <QString>

// The steps of the operations the front ends show as one bar each, with
// shares of the bar after what each usually takes on a converter: a flash is
// mostly its pages, a write its blocks and the read-back. Steps a worker
// begins by itself are entered with its status.
namespace operationsteps {

using Step = OperationProgress::Step;
using Steps = QList<OperationProgress::Step>;

const QString CONNECT = QStringLiteral("connect");
const QString READ = QStringLiteral("read");
const QString READ_CONFIGURATION = QStringLiteral("read configuration");
const QString LUA = QStringLiteral("lua");
const QString WRITE = QStringLiteral("write");
const QString RESTART = QStringLiteral("restart");
const QString ANSWER = QStringLiteral("answer");
const QString READ_BACK = QStringLiteral("read back");
const QString READ_BACK_CONFIGURATION = QStringLiteral("read back configuration");
const QString FLASH = QStringLiteral("flash");

// The restart a worker runs at its end.
inline Step restart(int weight) { return {RESTART, weight, restartingText().source()}; }

// A load: the identity, then the configuration.
inline Steps load(const QString &key = READ, const QString &configurationKey = READ_CONFIGURATION)
{
    return {{key, 1, LoadFromDeviceThread::identityStatus().source()},
            {configurationKey, 4, LoadFromDeviceThread::configurationStatus().source()}};
}

// A flash: the pages, then the restart.
inline Steps flash() { return {{FLASH, 40, {}}, restart(2)}; }

// The window's save: the script first when Lua is used, the blocks, the
// restart, and the load the window starts when the restarted converter answers.
inline Steps saveWithReload(bool script = false)
{
    return (script ? Steps{{LUA, 4, {}}} : Steps{}) + Steps{{WRITE, 6, {}}, restart(2)} + load();
}
// The window's Lua upload and flash: their work, the restart, and the load
// that follows as after a save.
inline Steps luaUploadWithReload() { return Steps{{LUA, 6, {}}, restart(2)} + load(); }
inline Steps flashWithReload() { return flash() + load(); }

// The command line's commands, each from connecting on.
inline Steps readCommand() { return Steps{{CONNECT, 1, {}}} + load(); }
// The backup's load, the script when Lua is used, the blocks, the restart,
// the converter's return and the read-back.
inline Steps writeCommand()
{
    return Steps{{CONNECT, 1, {}}} + load() + Steps{{LUA, 4, {}}, {WRITE, 6, {}}, restart(2), {ANSWER, 2, {}}} +
           load(READ_BACK, READ_BACK_CONFIGURATION);
}
inline Steps luaUploadCommand() { return {{CONNECT, 1, {}}, {LUA, 6, {}}, restart(2), {ANSWER, 2, {}}}; }
inline Steps flashCommand() { return Steps{{CONNECT, 1, {}}} + flash() + Steps{{ANSWER, 2, {}}}; }

} // namespace operationsteps
