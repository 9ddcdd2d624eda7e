/*
 * Creates journal records and converts them to and from JSON and CSV, along with the time text the
 * database stores. journalTextFields pairs each key with a member of JournalRecord, and the
 * conversions loop over it, while time, nbiot and the differing fields are handled separately in
 * each. newJournalRecord fills in the id, the time and the origin, and describeConverter adds what
 * the snapshot tells of the device. JSON has two writers: journalRecordJson builds an object,
 * appendJournalRecordJson writes indented bytes straight into a buffer. Both take their keys from
 * the same table, so they must stay in step.
 */
#include "JournalRecord.h"

#include "base/Clock.h"
#include "config/IdentityRecord.h"
#include "files/ConfigBackup.h"
#include "files/ConfigDocument.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <functional>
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
    // An unknown user is no error for getpwuid_r: it returns 0 and leaves `account` null, hence
    // both tests. The name lies in `buffer`, so it is copied into a QString before the buffer
    // goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &account) == 0 && account)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    // The first variable that is not empty wins. With none set the user is a null text, which the
    // database layer stores as an empty one.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    return QString();
}

} // namespace

// The order here is the order of the table's columns and of the CSV fields, and the keys are also
// the JSON names, so renaming one loses that field when older JSON is read. ensureSchema adds no
// column to a table that exists, so a new entry also needs a change of the schema. The list is
// built once, on first use.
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
    // Given once, here, and kept through spool and server: it is how a second copy of the record
    // is recognised.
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
    // Each field is overwritten even when the snapshot lacks the value, so nothing of an earlier
    // converter remains in the record.
    const DeviceIds ids = decodeDeviceIds(snapshot.identity);
    record.devEui = ids.devEui.value_or(QString());
    record.devAddr = ids.devAddr.value_or(QString());
    record.mode = snapshot.modeWord;
    record.nbiot = snapshot.isNBIoT;
    // A value of 26 is written as "0x1a"; a missing one leaves the text null.
    record.compatibility = snapshot.info.compat ? QStringLiteral("0x%1").arg(*snapshot.info.compat, 0, 16) : QString();
}

// The hash is taken over the text configDocumentText makes, so a change in how that text is laid
// out changes the hash of an unchanged document.
QString configDocumentSha256(const nlohmann::json &document)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(configDocumentText(document), QCryptographicHash::Sha256).toHex());
}

// An invalid time gives a null text. Any other is turned into UTC first: 07:08:09.045 on 5 March
// 2024 at two hours ahead of UTC becomes "2024-03-05T05:08:09.045Z". The 24 characters are what
// journalTimeFromText looks for, and the fixed width lets the database compare times as text.
QString journalTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // By hand: the text of a million records at a time; QDateTime's format goes through the locale.
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // Four digits hold only the years 0 to 9999; the rest is left to Qt.
    if (date.year() < 0 || date.year() > 9999)
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(), date.day(),
                             clock.hour(), clock.minute(), clock.second(), clock.msec());
}

QDateTime journalTimeFromText(const QString &text)
{
    // The form journalTimeText writes, read by hand; anything else as ISO 8601.
    const auto digits = [&text](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    // The length is tested first, so that no at() here or in `digits` reaches past the end.
    if (text.size() == 24 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char('T') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
        && text.at(19) == QLatin1Char('.') && text.at(23) == QLatin1Char('Z')) {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const QTime clock(digits(11, 2), digits(14, 2), digits(17, 2), digits(20, 3));
        // A text of the right shape but with an impossible date, such as month 13, goes on to the
        // general parser.
        if (date.isValid() && clock.isValid())
            return QDateTime(date, clock, Qt::UTC);
    }
    // An offset in the text is converted to UTC. A text that cannot be read gives an invalid time,
    // which journalRecordFault reports.
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

std::optional<QString> journalRecordFault(const JournalRecord &record)
{
    // An id of blanks alone counts as missing. Only the id and the time are required; every other
    // field may be empty.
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

namespace {

// A JSON string as QJsonDocument writes it: UTF-8, with the quote, the
// backslash and the control characters escaped.
void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray bytes = text.toUtf8();
    // `run` is the start of the stretch not yet copied. For a"b the loop copies a, writes the
    // escaped quote and moves `run` to b, which the append after the loop copies. A text without
    // escapes is copied in one piece there.
    const char *run = bytes.constData();
    const char *const end = run + bytes.size();
    for (const char *at = run; at != end; ++at) {
        // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative
        // and pass for control characters.
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, static_cast<int>(at - run));
        run = at + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(run, static_cast<int>(end - run));
    out += '"';
}

// The int passed to `write` is the depth of the member's line; only the list of differing fields
// uses it, to indent its entries.
struct JsonMember {
    QString key;
    std::function<void(QByteArray &, const JournalRecord &, int)> write;
    QByteArray quotedKey = {};  // with the colon and blank after it
};

// The members in the order QJsonObject keeps them: sorted by key.
const std::vector<JsonMember> &jsonMembers()
{
    static const std::vector<JsonMember> members = [] {
        std::vector<JsonMember> list;
        for (const JournalTextField &field : journalTextFields()) {
            QString JournalRecord::*member = field.member;
            list.push_back({QLatin1String(field.key),
                            [member](QByteArray &out, const JournalRecord &r, int) { appendJsonString(out, r.*member); }});
        }
        list.push_back({QLatin1String(JOURNAL_TIME_KEY), [](QByteArray &out, const JournalRecord &r, int) {
                            appendJsonString(out, journalTimeText(r.time));
                        }});
        list.push_back({QLatin1String(JOURNAL_NBIOT_KEY),
                        [](QByteArray &out, const JournalRecord &r, int) { out += r.nbiot ? "true" : "false"; }});
        list.push_back({QLatin1String(JOURNAL_DIFFERING_KEY), [](QByteArray &out, const JournalRecord &r, int depth) {
                            out += "[\n";
                            for (int i = 0; i < r.differingFields.size(); ++i) {
                                // At depth 1 the entries get 8 blanks and the closing bracket 4.
                                // An empty list still puts its brackets on two lines.
                                out += QByteArray(4 * (depth + 1), ' ');
                                appendJsonString(out, r.differingFields.at(i));
                                out += i + 1 < r.differingFields.size() ? ",\n" : "\n";
                            }
                            out += QByteArray(4 * depth, ' ');
                            out += ']';
                        }});
        // Capitals sort before small letters, so DEVADDR and DEVEUI lead. The quoted keys are made
        // after the sort, once for all records.
        std::sort(list.begin(), list.end(), [](const JsonMember &a, const JsonMember &b) { return a.key < b.key; });
        for (JsonMember &member : list) {
            appendJsonString(member.quotedKey, member.key);
            member.quotedKey += ": ";
        }
        return list;
    }();
    return members;
}

} // namespace

// `depth` is that of the record's own braces: at 0 the members get 4 blanks and the closing brace
// none. The first brace is not indented and nothing follows the last, so the caller places the
// record and writes the commas between records.
void appendJournalRecordJson(QByteArray &out, const JournalRecord &record, int depth)
{
    const QByteArray indent(4 * (depth + 1), ' ');
    out += "{\n";
    const std::vector<JsonMember> &members = jsonMembers();
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += indent;
        out += members[i].quotedKey;
        members[i].write(out, record, depth + 1);
        out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += QByteArray(4 * depth, ' ');
    out += '}';
}

// Never fails: a missing key or a value of another type gives an empty text, false or an empty
// list, and a missing time an invalid one. Whether the record can be stored is for
// journalRecordFault to tell.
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

// The names must stay in the order in which appendJournalCsvLine writes the values.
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
    QByteArray line;
    appendJournalCsvLine(line, record);
    return QString::fromUtf8(line);
}

namespace {

void appendCsvField(QByteArray &out, const QByteArray &text)
{
    // Only a text that would break the row is quoted, with its quotes doubled: a"b becomes "a""b".
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n')) {
        out += text;
        return;
    }
    out += '"';
    out += QByteArray(text).replace('"', "\"\"");
    out += '"';
}

} // namespace

void appendJournalCsvLine(QByteArray &out, const JournalRecord &record)
{
    // Needs no quoting: the time text holds no comma, quote or line end.
    out += journalTimeText(record.time).toLatin1();
    for (const JournalTextField &field : journalTextFields()) {
        out += ',';
        appendCsvField(out, (record.*field.member).toUtf8());
    }
    // The commas on both sides belong to this literal, as only the loop above writes one before
    // each field.
    out += record.nbiot ? ",1," : ",0,";
    // Joined with "; " and not with the line end used in the database, so that the list itself
    // does not spread the row over several lines.
    appendCsvField(out, record.differingFields.join(QStringLiteral("; ")).toUtf8());
    out += '\n';
}
