#pragma once

#include <QByteArray>

#include <optional>

// Numbers in the converter's blocks: little-endian unless a block says otherwise.

// The low 8 bits of a number, a negative one taken in two's complement.
inline char lowByte(qint64 value) { return static_cast<char>(value & 0xFF); }

// The low `size` bytes of a number, least significant first.
QByteArray littleEndian(qint64 value, int size);

// The unsigned little-endian number of `size` bytes at `offset`; nothing
// when the bytes did not all arrive.
std::optional<quint32> unsignedField(const QByteArray &bytes, int offset, int size);

// As unsignedField for a signed 16-bit number.
std::optional<qint16> signedField16(const QByteArray &bytes, int offset);
