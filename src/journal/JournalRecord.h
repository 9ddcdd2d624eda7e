#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct LoadedSnapshot;

// One operation on one converter, as the provisioning journal keeps it.
// Never holds a session key or the application key.

namespace journalop {
inline const QString LOAD = QStringLiteral("load");
inline const QString WRITE = QStringLiteral("write");
inline const QString LUA_UPLOAD = QStringLiteral("lua upload");
inline const QString FLASH = QStringLiteral("flash");
inline const QString RESTORE = QStringLiteral("restore");
} // namespace journalop

namespace journalresult {
inline const QString OK = QStringLiteral("ok");
inline const QString FAILED = QStringLiteral("failed");
inline const QString STOPPED = QStringLiteral("stopped");
} // namespace journalresult

namespace journalfrontend {
inline const QString WINDOW = QStringLiteral("window");
inline const QString COMMAND_LINE = QStringLiteral("command line");
} // namespace journalfrontend

struct JournalRecord {
    QString recordId;  // a UUID: a record sent twice is stored once
    QDateTime time;    // UTC
    QString station;   // host name
    QString user;      // operating-system user
    QString frontEnd;
    QString port;
    QString operation;
    QString result;
    QString reason;  // why it failed or stopped
    QString devEui;
    QString devAddr;
    QString mode;
    bool nbiot = false;
    QString firmwareBuild;
    QString compatibility;  // "0x411", empty when not read
    QString configSha256;   // of the .cfg document written
    QString backupFile;
    QStringList differingFields;  // a verified write's read-back differences
};
Q_DECLARE_METATYPE(JournalRecord)

// The record's fields in their one order (JSON keys, CSV columns, table
// columns): "time", "nbiot" and "differing_fields" besides the texts below.
struct JournalTextField {
    const char *key;
    QString JournalRecord::*member;
};
const QList<JournalTextField> &journalTextFields();
inline constexpr char JOURNAL_TIME_KEY[] = "time";
inline constexpr char JOURNAL_NBIOT_KEY[] = "nbiot";
inline constexpr char JOURNAL_DIFFERING_KEY[] = "differing_fields";

// A record with a fresh id, the wall clock's time in UTC, this host and user.
JournalRecord newJournalRecord(const QString &frontEnd, const QString &operation);

// DEVEUI, DEVADDR, mode, NB-IoT and compatibility value of what a load read.
void describeConverter(JournalRecord &record, const LoadedSnapshot &snapshot);

// Lower-case hex SHA-256 of the document's text as a .cfg file holds it.
QString configDocumentSha256(const nlohmann::json &document);

// The time as stored and shown: "2026-03-04T05:06:07.000Z".
QString journalTimeText(const QDateTime &time);
QDateTime journalTimeFromText(const QString &text);

// Why no journal may store the record (it has no id or no valid time), or none.
std::optional<QString> journalRecordFault(const JournalRecord &record);

QJsonObject journalRecordJson(const JournalRecord &record);
// The same object as UTF-8 text appended to `out`, laid out byte for byte as
// an indented QJsonDocument lays out an object value at that depth ("{" to
// "}", no indent before it): records are written out a million at a time.
void appendJournalRecordJson(QByteArray &out, const JournalRecord &record, int depth);
JournalRecord journalRecordFromJson(const QJsonObject &object);

// The CSV header and one line per record (RFC 4180 quoting, "\n" ends).
QString journalCsvHeader();
QString journalCsvLine(const JournalRecord &record);
// The same line as UTF-8 appended to `out`.
void appendJournalCsvLine(QByteArray &out, const JournalRecord &record);
