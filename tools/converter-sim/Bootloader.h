#pragma once

#include <QByteArray>

#include <array>

// The converter's bootloader: the application flash, page by page, and the
// erase and program commands that change it. A page must be erased before
// it can be programmed. Page 0 holds the start of the application, so the
// firmware counts as valid only while page 0 is programmed: the tool erases
// it first and programs it last, so an interrupted flash leaves a converter
// that comes up in its bootloader.
namespace sim {

class Bootloader {
public:
    static constexpr int PageSize = 2048;
    static constexpr int PageCount = 122;
    static constexpr int EraseLength = 3;
    static constexpr int ProgramLength = 2 + PageSize + 1;
    static constexpr char EraseCommand = 0x5A;
    static constexpr char ProgramCommand = static_cast<char>(0xA5);

    explicit Bootloader(bool firmwareValid);

    // Both return the answer: 0xAA 0xAA when done, 0x55 0x55 when refused
    // (wrong check byte, page out of range, page not erased).
    QByteArray erase(const QByteArray &command);
    QByteArray program(const QByteArray &command);

    bool firmwareValid() const { return firmwareValid_; }
    void setFirmwareValid(bool valid) { firmwareValid_ = valid; }
    const QByteArray &flash() const { return flash_; }

private:
    QByteArray flash_;
    std::array<bool, PageCount> erased_{};
    bool firmwareValid_;
};

} // namespace sim
