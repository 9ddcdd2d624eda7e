#pragma once

#include "FrameCatalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// Pure byte rules of CONFIG frames: no line, no log, no shared state.

// Byte n (0 = least significant) of a non-negative integer.
constexpr quint8 getByte(std::uint64_t value, int n) { return static_cast<quint8>((value >> (8 * n)) & 0xFF); }

// (sum of payload + id) & 0xFF.
quint8 frameChecksum(int id, const QByteArray &payload);

// "CONFIG", the id, the payload as given, then 0xFF up to FRAME_LENGTH bytes.
QByteArray buildFrame(int id, const QByteArray &payload);

// The frame with its checksum as 102 upper-case hex digits: what a dry run renders.
QString renderFrame(const ConfigEntry &entry, const QByteArray &payload);

// Converter bytes to text: 0x00-0x7F stay characters, 0x80-0xFF become two hex digits.
QString decodeAnswer(const QByteArray &answer);

// Upper-case hex digits, two per byte, each followed by `separator`.
QString hexBytes(const QByteArray &bytes, const QString &separator = QString());

// The data of a checksummed answer (its two check bytes removed), when the
// second-to-last byte is the sum of the bytes before it and the last is its complement.
bool checksumedAnswerValid(const QByteArray &answer);
bool checksumedSumValid(const QByteArray &answer);

// Year, month, day, hour, minute, second of `time`, each 16-bit little-endian.
QByteArray timeAndDatePayload(const QDateTime &time);
