// The configuration blocks and the Lua image as read back from the converter.
#include "FuzzInput.h"
#include "config/ConnectionRecord.h"
#include "config/DeviceInfo.h"
#include "config/LoraRecord.h"
#include "config/LuaReadBack.h"
#include "config/LuaStatusRecord.h"
#include "config/NbiotRecord.h"
#include "config/TimingRecord.h"

// Feeds one input to the block decoders, the Lua chunk collector and the device-info rendering.
// Most results are dropped, so a finding is a crash or a trap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    decodeConnection(bytes);
    decodeTiming(bytes);
    decodeLora(bytes);
    decodeNbiot(bytes);
    // Shorter inputs stop at the size test and never reach the Lua status functions.
    if (bytes.size() >= LUA_STATUS_SIZE && luaUseFlag(normalizedLuaStatus(bytes)) > 1)
        __builtin_trap();

    LuaSourceCollector collector;
    QString problem;
    // The last piece may be shorter than CHUNK_SIZE; after a refused piece, whatever was collected
    // is still checked below.
    for (int at = 0; at < bytes.size() && !collector.ended(); at += CHUNK_SIZE) {
        if (!collector.take(bytes.mid(at, CHUNK_SIZE), &problem))
            break;
    }
    if (collector.source().size() > bytes.size() || collector.source().contains('\0'))
        __builtin_trap();

    DeviceInfo info;
    info.connection = info.timing = info.lora = info.nbiot = bytes;
    missingConfiguration(info, false, false);
    renderDeviceInfo(info);
    return 0;
}
