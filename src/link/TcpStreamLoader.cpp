#include "TcpStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

#include <dlfcn.h>

namespace {

std::mutex entryLock;
QString modulePathSet;                       // guarded by entryLock
CreateTcpStreamFunction *entry = nullptr;  // guarded by entryLock; kept until another module is named

// Along the installed layout's path from the program's own folder, so that a
// package, a build tree and a copied installation each load their own.
QString modulePath()
{
    if (!modulePathSet.isEmpty())
        return modulePathSet;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).path() + QStringLiteral("/" MOVRANT_MODULE_DIR_FROM_PROGRAM "/")
                           + QLatin1String(TCP_STREAM_MODULE));
}

// The module stays loaded for the rest of the process. A failure is not
// kept: the next connection tries again.
CreateTcpStreamFunction *loadEntry(QString *why)
{
    void *module = dlopen(QFile::encodeName(modulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    void *create = module ? dlsym(module, TCP_STREAM_ENTRY) : nullptr;
    if (!create)
        *why = QString::fromLocal8Bit(dlerror());
    return reinterpret_cast<CreateTcpStreamFunction *>(create);
}

}  // namespace

void useTcpStreamModule(const QString &path)
{
    const std::lock_guard<std::mutex> locker(entryLock);
    modulePathSet = path;
    entry = nullptr;
}

std::unique_ptr<TcpStream> createTcpStream(TcpStream::Events events, QString *why)
{
    CreateTcpStreamFunction *create = nullptr;
    {
        const std::lock_guard<std::mutex> locker(entryLock);
        if (!entry)
            entry = loadEntry(why);
        create = entry;
    }
    return std::unique_ptr<TcpStream>(create ? create(std::move(events)) : nullptr);
}
