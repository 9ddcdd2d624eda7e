#pragma once

#include <QByteArray>

// The bytes of the converter's bootloader protocol: no framing, no prefix.
// The application flash is 122 pages of 2048 bytes; page p holds the
// firmware from offset 2048 * p, filled up with 0xFF past the firmware's end.
namespace bootload {

constexpr int PAGE_SIZE = 2048;
constexpr int PAGE_COUNT = 122;
constexpr int IMAGE_SIZE = PAGE_SIZE * PAGE_COUNT;  // 249,856 bytes

constexpr char ERASE_COMMAND = 0x5A;
constexpr char PROGRAM_COMMAND = static_cast<char>(0xA5);
constexpr char DONE_BYTE = static_cast<char>(0xAA);  // the success answer is exactly two of them

// "CONFIG", 0xFE and 54 bytes 0xFF: a reset that keeps the converter in its bootloader.
QByteArray restartSequence();

// 0x5A, p, p + 0x5A.
QByteArray eraseCommand(int page);

// The 2048 bytes of page p; bytes past 249,855 are never part of a page.
QByteArray pageOf(const QByteArray &firmware, int page);

// 0xA5, p, the page's bytes and the low byte of the sum of all of them.
QByteArray programCommand(int page, const QByteArray &firmware);

// Exactly 0xAA 0xAA.
bool isDoneAnswer(const QByteArray &answer);

} // namespace bootload
