/*
 * Turns the raw snapshot of a load into values for the window, decoding each block on top of what
 * the controls show now.
 */
#include "LoadedValues.h"

#include "LuaReadBack.h"
#include "LuaStatusRecord.h"

LoadedValues loadedValues(const DeviceInfo &info, const ConfigValues &shown)
{
    LoadedValues values;
    values.useLuaIndex = luaUseFlag(info.luaStatus);
    if (values.useLuaIndex == 1 && !info.luaCode.isEmpty())
        values.luaCode = luaSourceText(info.luaCode);
    // A block of nothing but 0xFF would otherwise decode into settings, such as 300 baud.
    if (!isMissing(info.connection))
        values.connection = decodeConnection(info.connection, shown.connection);
    for (const StoredRequest &request : info.requests)
        values.requests << request.req;
    // The accessors index bytes 0 to 2 directly, so each record must hold three bytes.
    for (const StoredResponse &response : info.responses)
        values.responses << LoadedResponse{response.requestNumber(), response.offset(), response.length()};
    if (!isMissing(info.timing))
        values.timing = decodeTiming(info.timing, shown.timing);
    if (!isMissing(info.lora))
        values.lora = decodeLora(info.lora, shown.lora);
    if (!isMissing(info.nbiot))
        values.nbiot = decodeNbiot(info.nbiot, shown.nbiot);
    return values;
}
