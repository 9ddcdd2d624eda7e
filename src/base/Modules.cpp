#include "Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <dlfcn.h>

namespace {

// Function-local: a test names its folder before anything else runs.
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
// package, a build tree and a copied installation each load their own.
QString moduleFolder(const QString &folderSet)
{
    if (!folderSet.isEmpty())
        return folderSet;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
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
    const QString path = moduleFolder(state.folderSet) + QLatin1Char('/') + QLatin1String(module);
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *found = handle ? dlsym(handle, entry) : nullptr;
    if (!found) {
        *why = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    state.entries.insert(key, found);
    return found;
}
