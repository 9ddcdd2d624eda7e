/*
 * Saves what was loaded from a converter as a configuration document in the backup folder of the
 * working directory. writeConfigBackup first refuses a snapshot with unanswered reads, then
 * converts it with loadedConfigValues and builds the document, and only after that touches the
 * disk: folder, claimed file name, content. Its failures all pass through notWritten, which logs
 * the reason and returns the text for the user.
 */
#include "ConfigBackup.h"

#include "AtomicWrite.h"
#include "ConfigDocument.h"
#include "NewFileClaim.h"
#include "base/Clock.h"
#include "base/RunLog.h"
#include "config/IdentityRecord.h"
#include "config/LoraRecord.h"
#include "config/LuaReadBack.h"
#include "config/LuaStatusRecord.h"
#include "config/NbiotRecord.h"
#include "config/TimingRecord.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// A DevEUI is 8 bytes, written as two hexadecimal digits each.
constexpr int DEVEUI_DIGITS = 16;
const QString BACKUP_FOLDER = QStringLiteral("backup");

// The converter's own words end up in a file name: keep them to a safe alphabet.
QString fileNameWord(const QString &word)
{
    // Each character outside the set becomes an underscore, so "A/B 1" turns into "A_B_1" and no
    // path separator gets into the name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    const QString safe = QString(word).replace(unsafe, QStringLiteral("_"));
    return safe.isEmpty() ? QStringLiteral("converter") : safe;
}

QString backupBaseName(const LoadedSnapshot &snapshot)
{
    const QString devEui = completeDevEui(snapshot);
    // The mode word stands in when the identity gives no complete DevEUI.
    const QString name = !devEui.isEmpty() ? devEui : fileNameWord(snapshot.modeWord);
    // Year first and 24-hour time make the names of one converter sort by age. Two backups within
    // a second get the same base name.
    return name + QLatin1Char('-') + wallclock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

Failure notWritten(const QString &reason)
{
    print("Backup of the converter's configuration not written: ", reason);
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Backup not written: %1")).arg(reason));
}

} // namespace

QString completeDevEui(const LoadedSnapshot &snapshot)
{
    const std::optional<QString> devEui = decodeDeviceIds(snapshot.identity).devEui;
    // An identifier of another length is treated like a missing one, so that a file is never named
    // after a fragment.
    return devEui && devEui->size() == DEVEUI_DIGITS ? *devEui : QString();
}

ConfigValues loadedConfigValues(const LoadedSnapshot &snapshot)
{
    const DeviceInfo &info = snapshot.info;
    ConfigValues values;
    values.connectedTo = snapshot.modeWord;
    // A missing block is not decoded; its field keeps the default of ConfigValues. The same holds
    // for the timing, LoRa and NB-IoT blocks below.
    if (!isMissing(info.connection))
        values.connection = decodeConnection(info.connection);
    for (const StoredRequest &request : info.requests)
        values.requests << request.req;
    for (const StoredResponse &response : info.responses)
        values.responses << ResponseCells{QString::number(response.requestNumber()), QString::number(response.offset()),
                                          QString::number(response.length())};
    if (!isMissing(info.timing))
        values.timing = decodeTiming(info.timing);
    if (!isMissing(info.lora))
        values.lora = decodeLora(info.lora);
    if (!isMissing(info.nbiot))
        values.nbiot = decodeNbiot(info.nbiot);
    // A status block that arrived short counts as Lua off and is not normalized.
    const int useFlag =
        info.luaStatus.size() < LUA_STATUS_SIZE ? USE_LUA_NO : luaUseFlag(normalizedLuaStatus(info.luaStatus));
    values.useLuaIndex = useFlag;
    // The source is taken only when Lua is in use; otherwise luaCode keeps its default even if
    // code was loaded.
    if (useFlag == USE_LUA_YES)
        values.luaCode = luaSourceText(info.luaCode);
    const DeviceIds ids = decodeDeviceIds(snapshot.identity);
    // The converter's address fills both the field to set and the one shown; an identifier that
    // could not be read becomes an empty text.
    values.setDevAddrText = values.devAddrText = ids.devAddr.value_or(QString());
    values.devEuiText = ids.devEui.value_or(QString());
    return values;
}

Result<QString> writeConfigBackup(const LoadedSnapshot &snapshot, const QDir &workingDir)
{
    // Defaults stand where a read went unanswered: restoring such a copy
    // would write what the converter never held.
    if (const QString unanswered = unansweredReads(snapshot.info); !unanswered.isEmpty())
        return notWritten(unanswered);
    // Built before the folder and the file exist, so a failure here leaves nothing on the disk.
    const std::optional<nlohmann::json> document = buildConfigDocument(loadedConfigValues(snapshot), snapshot.isNBIoT);
    if (!document)
        return notWritten(QStringLiteral("the loaded values give no configuration document"));
    // mkpath also succeeds when the folder is already there.
    if (!workingDir.mkpath(BACKUP_FOLDER))
        return notWritten(QStringLiteral("cannot create the folder ") + workingDir.filePath(BACKUP_FOLDER));
    const Result<QString> path = claimNewFile(QDir(workingDir.filePath(BACKUP_FOLDER)), backupBaseName(snapshot));
    if (!path)
        return notWritten(path.failure().text.source());
    // The claimed, empty file is replaced whole, or removed again.
    if (const Result<void> written = writeFileAtomically(*path, configDocumentText(*document), true); !written) {
        // Without the removal a failed write would leave the claimed, empty file looking like a
        // backup.
        QFile::remove(*path);
        return notWritten(written.failure().text.source());
    }
    print("Backup of the converter's configuration written to ", *path);
    return path;
}
