/*
 * Judges and describes the snapshot of one load without changing it: which blocks are missing,
 * which reads went unanswered, whether anything came at all, and how the snapshot looks in the
 * log. isMissing decides for missingConfiguration, whereas nothingRead goes by emptiness alone.
 */
#include "DeviceInfo.h"

#include "Compatibility.h"
#include "TextRules.h"

// For an empty block both counts are 0, so it is missing too; FF FF is missing, FF 00 is not.
bool isMissing(const QByteArray &block) { return block.count('\xFF') == block.size(); }

QString unansweredReads(const DeviceInfo &info)
{
    if (info.unanswered.isEmpty())
        return {};
    return QStringLiteral("the converter did not answer the read of ") + info.unanswered.join(QStringLiteral(", "));
}

bool nothingRead(const DeviceInfo &info)
{
    // The Lua status cannot show that an answer came: it starts as two zero bytes, and a failed
    // read gives zeros as well.
    return !info.compat && info.connection.isEmpty() && info.requests.isEmpty() && info.responses.isEmpty()
           && info.timing.isEmpty() && info.lora.isEmpty() && info.nbiot.isEmpty();
}

QStringList missingConfiguration(const DeviceInfo &info, bool useOnlyLua, bool isNBIoT)
{
    QStringList missing;
    if (isMissing(info.timing))
        missing << QStringLiteral("timing");
    if (!useOnlyLua && isMissing(info.connection))
        missing << QStringLiteral("connection");
    // Only the radio block of the converter's own mode counts. The load does not read the other
    // one, so it would be reported as missing each time.
    if (isNBIoT ? isMissing(info.nbiot) : isMissing(info.lora))
        missing << (isNBIoT ? QStringLiteral("nbiot") : QStringLiteral("lora"));
    return missing;
}

QString bracketedList(const QStringList &keys)
{
    QStringList quoted;
    for (const QString &key : keys)
        quoted << QLatin1Char('\'') + key + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString renderDeviceInfo(const DeviceInfo &info)
{
    QStringList parts;
    if (info.compat) {
        // The number is written in decimal: 0x0411 appears as 1041, followed by its names under
        // 'config'. Without a value both keys are left out, while the keys below are written even
        // for empty blocks.
        parts << QStringLiteral("'compat': %1").arg(*info.compat);
        parts << QStringLiteral("'config': ") + bracketedList(decodeCompatVariable(*info.compat));
    }
    parts << QStringLiteral("'connection': '%1'").arg(toHexString(info.connection));
    QStringList requests;
    for (const StoredRequest &r : info.requests)
        requests << QStringLiteral("{'row': %1, 'req': '%2'}").arg(r.row).arg(r.req);
    parts << QStringLiteral("'requests': [%1]").arg(requests.join(QStringLiteral(", ")));
    QStringList responses;
    for (const StoredResponse &r : info.responses)
        responses << QStringLiteral("{'row': %1, 'res': '%2'}").arg(r.row).arg(toHexString(r.res));
    parts << QStringLiteral("'responses': [%1]").arg(responses.join(QStringLiteral(", ")));
    parts << QStringLiteral("'timing': '%1'").arg(toHexString(info.timing));
    parts << QStringLiteral("'lora': '%1'").arg(toHexString(info.lora));
    parts << QStringLiteral("'nbiot': '%1'").arg(toHexString(info.nbiot));
    parts << QStringLiteral("'luaStatus': '%1'").arg(toHexString(info.luaStatus));
    // Only the size of the script goes into the log, not its text.
    parts << QStringLiteral("'luaCode': %1 bytes").arg(info.luaCode.size());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
