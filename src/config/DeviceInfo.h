#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// What one load read from the converter, handed from the reader to the
// window. Blocks that were not read (or not read successfully) are empty.

struct StoredRequest {
    int row = 0;
    QString req;  // the body as upper-case hex text, no separators
};

struct StoredResponse {
    int row = 0;
    QByteArray res;  // request number, offset, length

    int requestNumber() const { return static_cast<quint8>(res.at(0)); }
    int offset() const { return static_cast<quint8>(res.at(1)); }
    int length() const { return static_cast<quint8>(res.at(2)); }
};

struct DeviceInfo {
    std::optional<quint32> compat;
    QByteArray connection;
    QList<StoredRequest> requests;
    QList<StoredResponse> responses;
    QByteArray timing;
    QByteArray lora;
    QByteArray nbiot;
    QByteArray luaStatus{2, '\0'};
    QByteArray luaCode;
    // What of the load got no answer ("connection", "requests", "responses",
    // "timing", "lora", "nbiot", "lua status", "lua"): its values above are
    // empty or cut short, not what the converter holds.
    QStringList unanswered;
};
Q_DECLARE_METATYPE(DeviceInfo)

// Why what was loaded is not all the converter holds ("the converter did
// not answer the read of timing, lua"), or empty when every read was answered.
QString unansweredReads(const DeviceInfo &info);

// A block counts as missing when it is empty or holds nothing but 0xFF.
bool isMissing(const QByteArray &block);

// Not one read of the configuration got an answer: no compatibility value,
// no block, no table record. (Blocks that read as 0xFF did get one.)
bool nothingRead(const DeviceInfo &info);

// The blocks a configured converter must hold and this one does not, in
// check order: "timing", "connection" (unless useOnlyLua), "lora" or "nbiot".
QStringList missingConfiguration(const DeviceInfo &info, bool useOnlyLua, bool isNBIoT);

// ['timing', 'lora']
QString bracketedList(const QStringList &keys);

// The snapshot for the log line "Loaded device info: ", with the bit names
// of the compatibility value as "config".
QString renderDeviceInfo(const DeviceInfo &info);
