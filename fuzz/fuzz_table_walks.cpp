// The request and response walks over a simulated block: the first byte
// picks the block and whether the reader answers with the block's own bytes
// or with whatever comes next in the input, as a confused converter would.
#include "FuzzInput.h"
#include "config/TableRecords.h"
#include "config/TableWalks.h"

namespace {

constexpr int REQUEST_TABLE_SIZE = 768;
constexpr int RESPONSE_LIST_SIZE = 192;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool requests = (data[0] & 1) != 0;
    const bool confused = (data[0] & 2) != 0;
    const QByteArray stored = fuzzBytes(data + 1, size - 1);
    const int blockSize = requests ? REQUEST_TABLE_SIZE : RESPONSE_LIST_SIZE;
    int next = 0;
    int reads = 0;
    const BlockPartReader read = [&](int offset, int count) -> std::optional<QByteArray> {
        if (offset < 0 || count < 0 || offset + count > blockSize || ++reads > blockSize)
            __builtin_trap();
        if (!confused)
            return stored.mid(offset, count);
        if (next >= stored.size())
            return std::nullopt;
        const int length = static_cast<quint8>(stored.at(next));
        const QByteArray answer = stored.mid(next + 1, length);
        next += 1 + length;
        return answer;
    };
    if (requests) {
        for (const StoredRequest &row : walkRequestTable(blockSize, read)) {
            if (row.req.isEmpty() || row.req.size() > 2 * MAX_STORED_REQUEST_LENGTH)
                __builtin_trap();
        }
    } else if (const std::optional<QList<StoredResponse>> rows = walkResponseList(blockSize, read)) {
        for (const StoredResponse &row : *rows) {
            if (row.res.size() != RESPONSE_RECORD_SIZE || row.requestNumber() > LAST_REQUEST_NUMBER)
                __builtin_trap();
        }
    }
    return 0;
}
