/*
 * Builds the JSON document of a configuration from the window's values and renders it as file text
 * or as a masked log line. buildConfigDocument() assembles the members from helpers; those that
 * parse numbers return nothing on a bad text, which drops the whole document instead of leaving a
 * gap in it. Requests and responses depend on each other: empty request rows are left out, so the
 * request numbers in the responses are recalculated to match.
 */
#include "ConfigDocument.h"

#include "config/LoraRecord.h"
#include "config/LuaStatusRecord.h"
#include "config/NbiotRecord.h"
#include "config/TextRules.h"

#include <QRegularExpression>

#include <limits>

using nlohmann::json;

namespace {

// A text that names a number: 0 when empty, nothing when not a whole number.
std::optional<qint64> numberOrZero(const QString &text)
{
    return text.isEmpty() ? std::optional<qint64>(0) : parseDecimal(text);
}

std::string utf8(const QString &text) { return text.toStdString(); }

// The power box is editable: its first run of digits counts, 0 without one.
qint64 firstDigitRun(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return 0;
    bool fits = false;
    const qint64 value = match.captured().toLongLong(&fits);
    // Digits that overflow 64 bits give the largest value rather than 0, which would look like a
    // box without a number.
    return fits ? value : std::numeric_limits<qint64>::max();
}

std::optional<json> connectionMember(const ConfigValues &values)
{
    const ConnectionSettings &c = values.connection;
    const std::optional<qint64> baud = numberOrZero(c.baudText);
    const std::optional<qint64> stopBits = numberOrZero(c.stopBitsText);
    const std::optional<qint64> dataBits = numberOrZero(c.dataBitsText);
    if (!baud || !stopBits || !dataBits)
        return std::nullopt;
    return json{{cfgkey::USE_LUA, values.useLuaIndex}, {cfgkey::PARITY, c.parityIndex},
                {cfgkey::BAUDRATE, *baud},            {cfgkey::STOP_BITS, *stopBits},
                {cfgkey::DATA_BITS, *dataBits},       {cfgkey::TIMEOUT, c.timeoutMs},
                {cfgkey::RETRY, c.retries}};
}

json requestsMember(const QStringList &requests)
{
    json texts = json::array();
    for (const QString &text : requests) {
        // Leaving out a row shifts the later ones up; writtenRequestNumber() must skip by the same
        // test or responses would point at the wrong request.
        if (!text.isEmpty())
            texts.push_back(utf8(text));
    }
    return texts;
}

// Rows without text are not written, so loading numbers the requests anew:
// a response keeps its request by the request's position among the written
// ones. One that names a row without text names no request (-1).
qint64 writtenRequestNumber(const QStringList &requestRows, qint64 row)
{
    // A number outside the table has no row to follow and is kept as it is. For rows "AA", "",
    // "BB", request 2 becomes 1, request 1 becomes -1 and request 7 stays 7.
    if (row < 0 || row >= requestRows.size())
        return row;
    if (requestRows.at(static_cast<int>(row)).isEmpty())
        return -1;
    qint64 written = 0;
    for (int above = 0; above < row; ++above)
        written += requestRows.at(above).isEmpty() ? 0 : 1;
    return written;
}

std::optional<json> responsesMember(const ConfigValues &values)
{
    json rows = json::array();
    for (const ResponseCells &cells : values.responses) {
        // A row without a request cell is skipped, unlike an empty cell text, which counts as 0.
        if (!cells.request)
            continue;
        const std::optional<qint64> request = numberOrZero(*cells.request);
        const std::optional<qint64> offset = numberOrZero(cells.offset);
        const std::optional<qint64> length = numberOrZero(cells.length);
        if (!request || !offset || !length)
            return std::nullopt;
        // Three bare numbers in braces make a JSON array, so a row is stored as [request, offset,
        // length] without member names.
        rows.push_back(json{writtenRequestNumber(values.requests, *request), *offset, *length});
    }
    return rows;
}

json loraMember(const LoraSettings &lora)
{
    // An index of -1, a box with nothing selected, is written as 0; for the data rate an index
    // outside the items gives an empty text.
    return json{{cfgkey::CONFIRMED, qMax(0, lora.confirmedIndex)},
                {cfgkey::ADR, qMax(0, lora.adrIndex)},
                {cfgkey::DATA_RATE, utf8(LORA_DATA_RATE_ITEMS.value(lora.dataRateIndex))},
                {cfgkey::TX_POWER, firstDigitRun(lora.powerText)}};
}

std::optional<json> nbiotMember(const NbiotSettings &nbiot)
{
    const std::optional<qint64> port = numberOrZero(nbiot.portText);
    if (!port)
        return std::nullopt;
    return json{{cfgkey::IP, utf8(nbiot.ipText)},
                {cfgkey::PORT, *port},
                {cfgkey::PROTOCOL, utf8(NBIOT_PROTOCOL_ITEMS.value(nbiot.protocolIndex))}};
}

json deviceInfoMember(const ConfigValues &values)
{
    json info = json::object();
    if (!values.setDevAddrText.isEmpty())
        info[cfgkey::DEVADDR] = utf8(values.setDevAddrText);
    if (!values.devEuiText.isEmpty())
        info[cfgkey::DEVEUI] = utf8(values.devEuiText);
    return info;
}

// Changes the value in place, walking down through arrays and objects; other values are left
// alone.
void maskSessionKeys(json &value)
{
    if (value.is_array()) {
        for (json &element : value)
            maskSessionKeys(element);
        return;
    }
    if (!value.is_object())
        return;
    for (auto member = value.begin(); member != value.end(); ++member) {
        if (member.key() == "NWSKEY" || member.key() == "APPSKEY") {
            // A key that is not a string is measured by its JSON text, so the number 1234 becomes
            // four asterisks. Counting UCS-4 units makes a character outside the basic plane one
            // asterisk, not two.
            const QString shown = member->is_string() ? QString::fromStdString(member->get<std::string>())
                                                      : QString::fromStdString(member->dump());
            *member = std::string(static_cast<size_t>(shown.toUcs4().size()), '*');
        } else {
            maskSessionKeys(*member);
        }
    }
}

} // namespace

std::optional<json> buildConfigDocument(const ConfigValues &values, bool isNBIoT)
{
    json document = json::object();
    // An S0 converter has no meter bus: nothing to connect to or to ask.
    if (values.connectedTo != QLatin1String("S0")) {
        const std::optional<json> connection = connectionMember(values);
        const std::optional<json> responses = responsesMember(values);
        if (!connection || !responses)
            return std::nullopt;
        document[cfgkey::CONNECTION] = *connection;
        document[cfgkey::REQUESTS] = requestsMember(values.requests);
        document[cfgkey::RESPONSES] = *responses;
    }
    // Without this member the script is absent from the file, even if the values still hold Lua
    // text.
    if (values.useLuaIndex == USE_LUA_YES)
        document[cfgkey::LUA] = utf8(values.luaCode);
    // The two periods have different ranges, so the one belonging to the converter's radio type is
    // taken.
    document[cfgkey::PERIOD] = isNBIoT ? values.timing.nbiotMinutes : values.timing.minutes;
    if (isNBIoT) {
        const std::optional<json> nbiot = nbiotMember(values.nbiot);
        if (!nbiot)
            return std::nullopt;
        document[cfgkey::NBIOT] = *nbiot;
    } else {
        document[cfgkey::LORA] = loraMember(values.lora);
    }
    document[cfgkey::DEVICE_INFO] = deviceInfoMember(values);
    return document;
}

QByteArray configDocumentText(const json &document)
{
    // With the replace handler, invalid UTF-8 in a string becomes the replacement character; the
    // default handler would throw.
    return QByteArray::fromStdString(document.dump(4, ' ', true, json::error_handler_t::replace));
}

QString configDocumentLogText(const json &document)
{
    // Masking works on a copy, so the caller's document keeps its real keys for writing to the
    // file.
    json masked = document;
    maskSessionKeys(masked);
    // An indentation of -1 puts the whole document on one line.
    return QString::fromStdString(masked.dump(-1, ' ', false, json::error_handler_t::replace));
}

UiText configFileMessage(const QString &path)
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Wrong format of configuration file:")) + path;
}
