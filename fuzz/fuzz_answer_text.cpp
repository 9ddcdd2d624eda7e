// Converter answers as text and as the trace shows them.
#include "FuzzInput.h"
#include "link/FrameCodec.h"
#include "link/FrameTrace.h"

// Decodes the input as a converter answer and runs the trace formatting on it, trapping if the
// text is shorter than the answer or a valid checksummed answer fails the sum check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray answer = fuzzBytes(data, size);
    const QString text = decodeAnswer(answer);
    if (text.size() < answer.size())
        __builtin_trap();
    frametrace::hexOfText(frametrace::withAckNote(text, BusVariant::Mbus));
    frametrace::masked(answer);
    if (checksumedAnswerValid(answer) && !checksumedSumValid(answer))
        __builtin_trap();
    return 0;
}
