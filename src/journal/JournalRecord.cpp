#include "JournalRecord.h"

#include "base/Clock.h"
#include "config/IdentityRecord.h"
#include "files/ConfigBackup.h"
#include "files/ConfigDocument.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QJsonArray>
#include <QUuid>

#include <vector>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The account the process runs as; the environment only where there is no
// user database (Windows) or it does not know the account. Records are made
// on several threads at once: getpwuid's shared buffer would be a race.
QString operatingSystemUser()
{
#ifdef Q_OS_UNIX
    passwd entry{};
    passwd *account = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &account) == 0 && account)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    return QString();
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

const QList<JournalTextField> &journalTextFields()
{
    static const QList<JournalTextField> fields{
        {"record_id", &JournalRecord::recordId},
        {"station", &JournalRecord::station},
        {"os_user", &JournalRecord::user},
        {"front_end", &JournalRecord::frontEnd},
        {"port", &JournalRecord::port},
        {"operation", &JournalRecord::operation},
        {"result", &JournalRecord::result},
        {"reason", &JournalRecord::reason},
        {"DEVEUI", &JournalRecord::devEui},
        {"DEVADDR", &JournalRecord::devAddr},
        {"mode", &JournalRecord::mode},
        {"firmware_build", &JournalRecord::firmwareBuild},
        {"compatibility", &JournalRecord::compatibility},
        {"config_sha256", &JournalRecord::configSha256},
        {"backup_file", &JournalRecord::backupFile},
    };
    return fields;
}

JournalRecord newJournalRecord(const QString &frontEnd, const QString &operation)
{
    JournalRecord record;
    record.recordId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.time = wallclock::now().toUTC();
    record.station = QSysInfo::machineHostName();
    record.user = operatingSystemUser();
    record.frontEnd = frontEnd;
    record.operation = operation;
    return record;
}

// Only the first two identity fields: the session keys stay out.
void describeConverter(JournalRecord &record, const LoadedSnapshot &snapshot)
{
    const DeviceIds ids = decodeDeviceIds(snapshot.identity);
    record.devEui = ids.devEui.value_or(QString());
    record.devAddr = ids.devAddr.value_or(QString());
    record.mode = snapshot.modeWord;
    record.nbiot = snapshot.isNBIoT;
    record.compatibility = snapshot.info.compat ? QStringLiteral("0x%1").arg(*snapshot.info.compat, 0, 16) : QString();
}

QString configDocumentSha256(const nlohmann::json &document)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(configDocumentText(document), QCryptographicHash::Sha256).toHex());
}

QString journalTimeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime journalTimeFromText(const QString &text) { return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC(); }

std::optional<QString> journalRecordFault(const JournalRecord &record)
{
    if (record.recordId.trimmed().isEmpty())
        return QStringLiteral("it has no record id");
    if (!record.time.isValid())
        return QStringLiteral("it has no valid time");
    return std::nullopt;
}

QJsonObject journalRecordJson(const JournalRecord &record)
{
    QJsonObject object;
    for (const JournalTextField &field : journalTextFields())
        object.insert(QLatin1String(field.key), record.*field.member);
    object.insert(QLatin1String(JOURNAL_TIME_KEY), journalTimeText(record.time));
    object.insert(QLatin1String(JOURNAL_NBIOT_KEY), record.nbiot);
    object.insert(QLatin1String(JOURNAL_DIFFERING_KEY), QJsonArray::fromStringList(record.differingFields));
    return object;
}

JournalRecord journalRecordFromJson(const QJsonObject &object)
{
    JournalRecord record;
    for (const JournalTextField &field : journalTextFields())
        record.*field.member = object.value(QLatin1String(field.key)).toString();
    record.time = journalTimeFromText(object.value(QLatin1String(JOURNAL_TIME_KEY)).toString());
    record.nbiot = object.value(QLatin1String(JOURNAL_NBIOT_KEY)).toBool();
    for (const QJsonValue &value : object.value(QLatin1String(JOURNAL_DIFFERING_KEY)).toArray())
        record.differingFields.append(value.toString());
    return record;
}

QString journalCsvHeader()
{
    QStringList names{QLatin1String(JOURNAL_TIME_KEY)};
    for (const JournalTextField &field : journalTextFields())
        names.append(QLatin1String(field.key));
    names << QLatin1String(JOURNAL_NBIOT_KEY) << QLatin1String(JOURNAL_DIFFERING_KEY);
    return names.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString journalCsvLine(const JournalRecord &record)
{
    QStringList cells{journalTimeText(record.time)};
    for (const JournalTextField &field : journalTextFields())
        cells.append(csvField(record.*field.member));
    cells << (record.nbiot ? QStringLiteral("1") : QStringLiteral("0"))
          << csvField(record.differingFields.join(QStringLiteral("; ")));
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}
