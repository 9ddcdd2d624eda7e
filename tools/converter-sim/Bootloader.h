#pragma once

#include "ConverterSim.h"

#include <QByteArray>
#include <QList>
#include <QSet>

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

    struct Reply {
        QByteArray answer; // may be empty: no answer
        bool vanish = false; // the line is to close now
    };
    // A whole erase or program command. The answer is 0xAA 0xAA when done,
    // 0x55 0x55 when refused (wrong check byte, page out of range, page not
    // erased), or what the fault makes of it.
    Reply handle(const QByteArray &command);

    void setFault(const BootloaderFault &fault);
    bool firmwareValid() const { return firmwareValid_; }
    void setFirmwareValid(bool valid) { firmwareValid_ = valid; }
    const QByteArray &flash() const { return flash_; }
    const QList<QByteArray> &commands() const { return commands_; }

private:
    QByteArray erase(const QByteArray &command);
    QByteArray program(const QByteArray &command);
    bool faultApplies(const QByteArray &command);

    QByteArray flash_;
    std::array<bool, PageCount> erased_{};
    bool firmwareValid_;
    BootloaderFault fault_;
    QSet<QByteArray> answeredTriple_; // (command, page) pairs that got their one triple answer
    QList<QByteArray> commands_;
    int commandsBeforeFault_ = 0; // FallSilent counts from the fault's start
};

} // namespace sim
