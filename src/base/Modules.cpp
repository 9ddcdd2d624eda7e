#include "Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <dlfcn.h>

namespace {

// Made on first use, so that it is there whenever a test names its folder.
struct Loaded {
    std::mutex lock;
    QString folderSet;
    QHash<QByteArray, void *> entries;  // "module:entry"
};

Loaded &loaded()
{
    static Loaded instance;
    return instance;
}

// Along the installed layout's path from the program's own folder, so that a
// package, a build tree and a copied installation each load their own. None
// when the program's path is unknown: never a path relative to the working
// directory, which may be anyone's.
QString moduleFolder(const QString &folderSet)
{
    if (!folderSet.isEmpty())
        return folderSet;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (program.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(program).path() + QStringLiteral("/" MOVRANT_MODULE_DIR_FROM_PROGRAM));
}

} // namespace

void useModulesFrom(const QString &folder)
{
    Loaded &state = loaded();
    const std::lock_guard<std::mutex> locker(state.lock);
    state.folderSet = folder;
    state.entries.clear();
}

void *moduleEntry(const char *module, const char *entry, QString *why)
{
    Loaded &state = loaded();
    const std::lock_guard<std::mutex> locker(state.lock);
    const QByteArray key = QByteArray(module) + ':' + entry;
    if (void *known = state.entries.value(key))
        return known;
    const QString folder = moduleFolder(state.folderSet);
    if (folder.isEmpty()) {
        *why = QStringLiteral("%1: the program's own folder is unknown").arg(QLatin1String(module));
        return nullptr;
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(module);
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *found = handle ? dlsym(handle, entry) : nullptr;
    if (!found) {
        *why = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    state.entries.insert(key, found);
    return found;
}
