#pragma once

#include "base/UiText.h"

#include <QByteArray>
#include <QString>

// Byte logic shared by the two request builder dialogs: hex field checks,
// padding, the M-Bus short-frame checksum and the Modbus RTU CRC.
namespace RequestBuilder {

// True for a non-empty text made only of hexadecimal digits (no "0x", no sign).
bool isHex(const QString &text);

// Upper-cases a field and fills it with "0"s in front up to width; never cuts.
QString _pad(const QString &field, int width);

// Writes a run-log line naming the field that is not hexadecimal and returns
// the status text the dialogs show for it.
UiText notHexStatus(const QString &fieldName, const QString &text);

// (C + A) modulo 256 as two upper-case hexadecimal digits; both are hex texts.
QString mbusChecksum(const QString &cField, const QString &aField);

// CRC-16/MODBUS: start 0xFFFF, reflected polynomial 0xA001, no final XOR.
quint16 crc16(const QByteArray &bytes);

// The CRC as it goes on the wire: low byte first, four upper-case hex digits.
QString crcDigits(quint16 crc);

// The digits after "0x" at the start of a function-code item text, e.g. "03".
QString functionCode(const QString &itemText);

} // namespace RequestBuilder
