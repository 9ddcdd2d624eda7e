/*
 * Keeps one table for the whole process of the devices that have a line open, under a key for the
 * device rather than the port name. A caller gets the key from deviceKey(), claims it before
 * opening and hands the same key to release() afterwards.
 */
#include "PortClaims.h"

#include "SerialLineAddress.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace portclaims {

namespace {

std::mutex claimsLock;
std::map<QString, QString> &claims()
{
    static std::map<QString, QString> held;  // device key -> the port name that holds it
    return held;
}

} // namespace

QString deviceKey(const QString &portName)
{
    if (isNetworkPortName(portName)) {
        UiText refusal;
        if (const std::optional<NetworkPortAddress> address = parseNetworkPortName(portName, &refusal))
            return QStringLiteral("server:%1:%2").arg(address->host.toLower()).arg(address->port);
        return QStringLiteral("name:") + portName;
    }
#ifdef Q_OS_UNIX
    struct stat status {};
    // stat() follows symlinks, so a link and the node it points to give the same number.
    if (::stat(QFile::encodeName(portName).constData(), &status) == 0 && S_ISCHR(status.st_mode))
        return QStringLiteral("device:%1").arg(quint64(status.st_rdev));
#endif
    const QString canonical = QFileInfo(portName).canonicalFilePath();
    return QStringLiteral("name:") + (canonical.isEmpty() ? portName : canonical);
}

bool claim(const QString &key, const QString &portName, QString *holder)
{
    const std::lock_guard<std::mutex> locker(claimsLock);
    // emplace() leaves an existing entry alone, so on refusal place points at the present holder.
    const auto [place, added] = claims().emplace(key, portName);
    if (!added)
        *holder = place->second;
    return added;
}

void release(const QString &key)
{
    const std::lock_guard<std::mutex> locker(claimsLock);
    claims().erase(key);
}

} // namespace portclaims
