/*
 * Splits the identity bytes into hex fields, writes pieces for the log with the key bytes masked,
 * and encodes a new DEVADDR for the converter.
 */
#include "IdentityRecord.h"

#include "TextRules.h"
#include "link/FrameCodec.h"

#include <QRegularExpression>

namespace {

struct Field {
    // A pointer to member lets one loop fill the four different fields.
    std::optional<QString> DeviceIds::*member;
    int offset;
    int size;
};

constexpr int DEVADDR_SIZE = 4;

} // namespace

DeviceIds decodeDeviceIds(const QByteArray &identity)
{
    static const Field fields[] = {{&DeviceIds::devAddr, 0, 4},
                                   {&DeviceIds::devEui, 4, 8},
                                   {&DeviceIds::nwsKey, 12, 16},
                                   {&DeviceIds::appsKey, 28, 16}};
    DeviceIds ids;
    for (const Field &field : fields) {
        // Works because the table is in ascending offset order. With 14 bytes, devAddr and devEui
        // are whole, nwsKey holds 2 bytes and appsKey stays absent.
        if (identity.size() <= field.offset)
            break;
        ids.*field.member = toHexString(identity.mid(field.offset, field.size));
    }
    return ids;
}

QString identityPieceLogText(int piece, const QByteArray &bytes)
{
    // Pieces 0 to 2 cover bytes 0 to 11; the first key starts at 12.
    if (piece >= FIRST_KEY_PIECE)
        return QStringLiteral("** ").repeated(bytes.size()).trimmed();
    return hexBytes(bytes, QStringLiteral(" ")).trimmed();
}

std::optional<QByteArray> encodeDevAddr(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    const quint32 value = text.toUInt(nullptr, 16);
    QByteArray bytes;
    // Short text gets leading zero bytes: "1A2B" becomes 00 00 1A 2B.
    for (int n = DEVADDR_SIZE - 1; n >= 0; --n)
        bytes.append(static_cast<char>(getByte(value, n)));
    return bytes;
}
