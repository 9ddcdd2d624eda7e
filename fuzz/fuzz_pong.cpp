// Ping answers: whatever the converter sends, a mode comes out only when it is one of the known ones.
#include "FuzzInput.h"
#include "link/ConverterMode.h"
#include "link/FrameCodec.h"
#include "link/PingThread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<PingThread::Pong> pong = PingThread::parsePong(decodeAnswer(fuzzBytes(data, size)));
    if (pong && !converterModeOf(pong->mode))
        __builtin_trap();
    return 0;
}
