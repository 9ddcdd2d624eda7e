// The identity pieces and the compatibility answer as the converter sends them.
#include "FuzzInput.h"
#include "config/Compatibility.h"
#include "config/IdentityRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    decodeDeviceIds(bytes);
    for (int piece = 0; piece < IDENTITY_PIECES; ++piece) {
        // Key bytes never reach the log in clear.
        const QString logged = identityPieceLogText(piece, bytes.left(IDENTITY_PIECE_SIZE));
        if (piece >= FIRST_KEY_PIECE && !bytes.isEmpty() && logged.contains(QString::fromLatin1(bytes.left(1).toHex().toUpper())))
            __builtin_trap();
    }
    QString problem;
    if (const std::optional<quint32> compat = compatFromAnswer(bytes, &problem))
        decodeCompatVariable(*compat);
    return 0;
}
