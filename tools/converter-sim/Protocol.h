#pragma once

#include <QByteArray>

// Byte-level rules of the converter's serial protocol: CONFIG frames,
// their checksums and the check bytes of checksummed answers.
namespace sim::protocol {

constexpr int FrameLength = 51;
constexpr int IdPosition = 6;
constexpr int PayloadPosition = 7;
constexpr int PayloadSpace = FrameLength - PayloadPosition;

constexpr quint8 PingId = 255;
constexpr quint8 ResetId = 254;
constexpr quint8 ConsoleId = 18;

quint8 byteSum(const QByteArray &bytes);

// Data bytes followed by their sum and that sum's complement.
QByteArray checksummed(const QByteArray &data);

// "ACK" and the id in decimal, nothing else.
QByteArray ack(quint8 id);

// True when the buffer's front is "CONFIG", or the start of it.
bool startsFrame(const QByteArray &buffer);

// Drops everything in front of the first "CONFIG", keeping a partial
// "CONFIG" at the end; afterwards the buffer holds a frame at its front
// when it is at least FrameLength bytes long.
void dropUntilFrame(QByteArray &buffer);

quint8 frameId(const QByteArray &frame);

} // namespace sim::protocol
