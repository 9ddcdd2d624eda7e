/*
 * Converts numbers to and from the little-endian bytes of the converter's blocks; signedField16
 * builds on unsignedField, so both give nothing for a field that is cut short.
 */
#include "ByteFields.h"

#include "link/FrameCodec.h"

QByteArray littleEndian(qint64 value, int size)
{
    QByteArray bytes;
    for (int n = 0; n < size; ++n)
        bytes.append(static_cast<char>(getByte(static_cast<quint64>(value), n)));
    return bytes;
}

std::optional<quint32> unsignedField(const QByteArray &bytes, int offset, int size)
{
    if (offset + size > bytes.size())
        return std::nullopt;
    quint32 value = 0;
    // Starts at the last byte, the most significant: 2C 01 gives 0x01, then 0x012C, which is 300.
    for (int n = size - 1; n >= 0; --n)
        value = (value << 8) | static_cast<quint8>(bytes.at(offset + n));
    return value;
}

std::optional<qint16> signedField16(const QByteArray &bytes, int offset)
{
    const std::optional<quint32> value = unsignedField(bytes, offset, 2);
    if (!value)
        return std::nullopt;
    return static_cast<qint16>(static_cast<quint16>(*value));
}
