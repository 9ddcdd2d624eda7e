#pragma once

#include "base/UiText.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Byte logic shared by the two request builder dialogs: hex field checks,
// padding, the M-Bus short-frame checksum, the Modbus RTU CRC and the
// limits the Modbus application protocol sets on the requests built.
namespace RequestBuilder {

// True for a non-empty text made only of hexadecimal digits (no "0x", no sign).
bool isHex(const QString &text);

// Upper-cases a field and fills it with "0"s in front up to width; never cuts.
QString _pad(const QString &field, int width);

// Writes a run-log line naming the field that is not hexadecimal and returns
// the status text the dialogs show for it.
UiText notHexStatus(const QString &fieldName, const QString &text);

// "= 16384" for the hexadecimal text "4000", shown beside a hex field so that
// a decimal typed into it stands out; empty for a text that is not hex.
QString decimalHint(const QString &hexText);

// (C + A) modulo 256 as two upper-case hexadecimal digits; both are hex texts.
QString mbusChecksum(const QString &cField, const QString &aField);

// CRC-16/MODBUS: start 0xFFFF, reflected polynomial 0xA001, no final XOR.
quint16 crc16(const QByteArray &bytes);

// The CRC as it goes on the wire: low byte first, four upper-case hex digits.
QString crcDigits(quint16 crc);

// The digits after "0x" at the start of a function-code item text, e.g. "03".
QString functionCode(const QString &itemText);

// Modbus function codes the request dialog builds.
inline constexpr uint READ_COILS = 0x01;
inline constexpr uint READ_INPUTS = 0x02;
inline constexpr uint READ_HOLDING_REGISTERS = 0x03;
inline constexpr uint READ_INPUT_REGISTERS = 0x04;
inline constexpr uint WRITE_SINGLE_COIL = 0x05;
inline constexpr uint WRITE_SINGLE_REGISTER = 0x06;

// The only two values function 05 writes.
inline constexpr uint COIL_OFF = 0x0000;
inline constexpr uint COIL_ON = 0xFF00;

// A Modbus RTU request of one of the function codes above, before its CRC.
struct ModbusRequest {
    uint slave = 0;
    uint function = 0;
    uint address = 0;
    uint value = 0;  // quantity for the reads, the value written for 05 and 06
};

// What the second data field holds for a function code: "Num of coils",
// "Coil state", "Value to write"...
UiText valueLabel(uint function);

// Why the Modbus standard refuses this slave ID for the function code (0 is
// the broadcast, which never answers a read; 248 to 255 are reserved); none
// when it is allowed.
std::optional<UiText> slaveProblem(uint function, uint slave);
// Why the standard refuses this quantity or value for the function code
// (reads: 1 to 2000 coils or inputs, 1 to 125 registers; 05: Off or On only).
std::optional<UiText> valueProblem(uint function, uint value);
// The first of the two problems.
std::optional<UiText> requestProblem(const ModbusRequest &request);

// The eight request bytes: slave, function, address and value big-endian, CRC.
QByteArray modbusFrame(const ModbusRequest &request);
// Reads back a request of the function codes above: eight bytes whose CRC is
// right. None for anything else (an M-Bus frame, a longer Modbus request).
std::optional<ModbusRequest> parseModbusFrame(const QByteArray &bytes);

} // namespace RequestBuilder
