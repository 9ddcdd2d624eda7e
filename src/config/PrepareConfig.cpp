/*
 * Turns the window's values into the payloads of a save and stops at the first value it has to
 * refuse, so a caller gets either a whole PreparedConfig or one failure. Requests are prepared
 * before responses, because leaving out empty rows renumbers them and each response has to be
 * translated from table row to request number. Messages count rows from 1, while the code and the
 * response cells count from 0. The kind of radio decides which timing values and which radio block
 * are used.
 */
#include "PrepareConfig.h"

#include "IdentityRecord.h"
#include "LuaStatusRecord.h"
#include "TableRecords.h"
#include "TextRules.h"
#include "base/RunLog.h"
#include "link/ConverterMode.h"
#include "link/FrameCodec.h"

#include <QHash>

#include <climits>

namespace {

UiText hexOnlyText() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Please, enter only hexadecimal numbers!")); }

// The request table as it will be sent, with the way back from a table row to the number its
// request was given. Empty rows have no key in the map, and prepareResponses() relies on that to
// find dangling references.
struct Requests {
    QList<QByteArray> entries;
    // Empty rows are not written, so a request's number may differ from its row.
    QHash<int, int> numberOfRow;
};

Result<Requests> prepareRequests(const ConfigValues &values)
{
    const UiText listError =
        UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Error in requests list for ")) + values.connectedTo;
    Requests requests;
    // Two sums run side by side: the bodies alone, and the bodies as stored with their length
    // bytes. Bodies of 8 and 6 bytes give total 14 and stored 1 + 9 + 7 = 17.
    int total = 0;
    int stored = 1;  // the end record's length byte
    for (int row = 0; row < values.requests.size(); ++row) {
        const QString &text = values.requests.at(row);
        if (text.trimmed().isEmpty())
            continue;
        const Result<QByteArray> body = parseRequestBody(text);
        if (!body)
            return Failure::refused(hexOnlyText(),
                                    UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request in row %1: ")).arg(row + 1)
                                        + body.failure().text);
        if (body->size() > MAX_REQUEST_BYTES)
            return Failure::refused(listError,
                                    UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Maximum length of a request exceeded")));
        // The number is the position among the entries kept so far. With rows 0 and 2 filled and
        // row 1 empty, row 2 gets number 1, and a response naming row 2 is sent with 1.
        const int number = requests.entries.size();
        requests.entries << requestEntry(number, *body);
        requests.numberOfRow.insert(row, number);
        total += body->size();
        stored += 1 + body->size();
        // The converter stores each body after its length byte in a block of
        // its own size, so the body limit alone lets tables through that do not fit.
        if (total > MAX_REQUESTS_TOTAL_BYTES || stored > REQUEST_TABLE_BYTES)
            return Failure::refused(
                listError, UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Maximum length of all requests exceeded")));
    }
    // The end entry takes the next free number. A table without requests still yields this one
    // entry, numbered 0.
    requests.entries << requestEndEntry(requests.entries.size());
    return requests;
}

// Expects a requestRow that was not found in numberOfRow, and picks the wording by where it lies:
// below 0, inside the table (then its row was left out as empty), or past its end.
UiText danglingResponseText(int row, qint64 requestRow, int requestRows)
{
    if (requestRow < 0)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The response in row %1 refers to no request")).arg(row + 1);
    const QString shownRow = QString::number(requestRow + 1);
    if (requestRow < requestRows)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The response in row %1 refers to request row %2, which is empty"))
            .arg(row + 1)
            .arg(shownRow);
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                        "The response in row %1 refers to request row %2, which does not exist"))
        .arg(row + 1)
        .arg(shownRow);
}

UiText responsesError(const ConfigValues &values)
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Error in responses list for ")) + values.connectedTo;
}

Result<QList<QByteArray>> prepareResponses(const ConfigValues &values, const Requests &requests)
{
    QList<QByteArray> entries;
    for (int row = 0; row < values.responses.size(); ++row) {
        const ResponseCells &cells = values.responses.at(row);
        // A row without a request is left out, and its offset and length are not checked.
        if (!cells.request)
            continue;
        const std::optional<qint64> requestRow = parseDecimal(*cells.request);
        const std::optional<qint64> offset = parseDecimal(cells.offset);
        const std::optional<qint64> length = parseDecimal(cells.length);
        if (!requestRow || !offset || !length)
            return Failure::refused(hexOnlyText(),
                                    UiText::tr(QT_TRANSLATE_NOOP(
                                                   "MainWindow",
                                                   "Response in row %1: request, offset and length must be whole numbers"))
                                        .arg(row + 1));
        // Clamped before the cast, since a cut number could hit a real row: 4294967296 would
        // become 0 and match row 0. Numbers below 0 become -1, which is never a key. The refusal
        // below still gets the number as typed.
        const auto number = requests.numberOfRow.constFind(static_cast<int>(qBound<qint64>(-1, *requestRow, INT_MAX)));
        if (number == requests.numberOfRow.constEnd())
            return Failure::refused(responsesError(values),
                                    danglingResponseText(row, *requestRow, values.requests.size()));
        // Numbered by position among the kept responses, not by table row, so skipped rows leave
        // no gap.
        entries << responseEntry(entries.size(), *number, *offset, *length);
        // Three bytes a record and a three-byte end mark in the converter's block.
        if (RESPONSE_RECORD_SIZE * (entries.size() + 1) > RESPONSE_LIST_BYTES)
            return Failure::refused(responsesError(values),
                                    UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Maximum number of all responses exceeded")));
    }
    entries << responseEndEntry(entries.size());
    return entries;
}

} // namespace

Result<PreparedConfig> prepareDataForSaving(const ConfigValues &values, bool isNBIoT, const QDateTime &moment)
{
    PreparedConfig config;
    const Result<QByteArray> settings = encodeConnection(values.connection);
    if (!settings)
        return settings.failure();
    config.settings = *settings;

    // Has to come before the responses, which need the finished row map.
    const Result<Requests> requests = prepareRequests(values);
    if (!requests)
        return requests.failure();
    config.requests = requests->entries;
    const Result<QList<QByteArray>> responses = prepareResponses(values, *requests);
    if (!responses)
        return responses.failure();
    config.responses = *responses;

    config.timing = encodeTiming(isNBIoT ? values.timing.nbiotMinutes : values.timing.minutes);
    // Just the block of the converter's own radio is encoded, so a bad NB-IoT address cannot
    // refuse a LoRa save. The other block stays empty.
    if (isNBIoT) {
        const Result<QByteArray> nbiot = encodeNbiot(values.nbiot);
        if (!nbiot)
            return nbiot.failure();
        config.nbiot = *nbiot;
    } else {
        config.lora = encodeLora(values.lora);
    }

    // Both forms come from the same moment, so the readable time matches the payload.
    config.time = {timeAndDatePayload(moment), humanTime(moment)};

    // An empty or unchanged text leaves config.devaddr empty, and writeSequence() then adds no
    // DEVADDR block. The texts are compared as they stand, so a difference in letter case alone
    // counts as a change.
    if (!values.setDevAddrText.isEmpty() && values.setDevAddrText != values.devAddrText) {
        const std::optional<QByteArray> devaddr = encodeDevAddr(values.setDevAddrText);
        if (!devaddr)
            return Failure::refused(hexOnlyText(),
                                    UiText::tr(QT_TRANSLATE_NOOP(
                                                   "MainWindow", "DEVADDR %1 is not a hexadecimal number of up to 8 digits"))
                                        .arg(values.setDevAddrText));
        print("Will set new DEVADDR ", values.setDevAddrText);
        config.devaddr = *devaddr;
    }

    // A converter in a Lua-only mode (S0, DALI, WMBUS) runs its script
    // whatever a loaded file says: the window shows Lua forced on, and the
    // command line's write and frame script must say the same.
    const std::optional<ConverterMode> mode = converterModeOf(values.connectedTo);
    // When no mode is found for connectedTo, or the mode is not Lua-only, the index from the
    // values is used.
    config.luaStatus = encodeLuaStatus(mode && mode->useOnlyLua ? USE_LUA_YES : values.useLuaIndex);
    return config;
}
