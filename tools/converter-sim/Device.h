#pragma once

#include "Bootloader.h"
#include "ConfigHandler.h"
#include "ConverterSim.h"
#include "LuaConsole.h"
#include "Memory.h"
#include "Outbox.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The converter itself, without any line: bytes go in with the time they
// arrived, answers come out when they are due. It decides which program
// reads the input (firmware, Lua console, bootloader, or none while it
// restarts) and applies the faults. Not thread-safe; its owner locks.
namespace sim {

class Device {
public:
    explicit Device(const SimOptions &options);

    void receive(const QByteArray &bytes, TimePoint now);
    // Runs what has come due: the end of a restart, a wait for the rest of
    // a frame that ran out.
    void tick(TimePoint now);
    QByteArray takeDue(TimePoint now);
    std::optional<TimePoint> nextEvent() const;

    void setFault(Fault fault);
    Fault fault() const { return fault_; }
    void setBootloaderFault(const BootloaderFault &fault) { bootloader_.setFault(fault); }
    void setAnswerDelay(Clock::duration delay) { answerDelay_ = delay; }
    void setBreakdown(const Breakdown &breakdown) { breakdown_ = breakdown; }
    void loseFrames(quint8 id, const QByteArray &payloadStart, int count);
    void setMode(const QString &mode, bool nbiot);
    void restart(TimePoint now);

    bool inConsole() const { return program_ == Program::Console; }
    bool inBootloader() const { return program_ == Program::Bootloader; }
    const QList<QByteArray> &receivedFrames() const { return frames_; }
    void clearReceivedFrames() { frames_.clear(); }
    const QByteArray &firmware() const { return bootloader_.flash(); }
    const QList<QByteArray> &bootloaderCommands() const { return bootloader_.commands(); }
    // The bootloader closed the line (BootloaderFault::Vanish); nothing more happens.
    bool vanished() const { return vanished_; }

    QJsonObject state() const;
    bool loadState(const QJsonObject &json, QString *error);

private:
    enum class Program { Firmware, Console, Bootloader, Restarting };

    void process(TimePoint now);
    void runFirmware(TimePoint now);
    void runConsole(TimePoint now);
    void runBootloader(TimePoint now);
    void drainFrames(TimePoint now, bool answerGarbage);

    std::optional<bool> bootloaderEntryFollows(TimePoint now);
    // Takes a reset frame and restarts; false while it is not yet known
    // whether the bootloader entry sequence follows.
    bool takeReset(TimePoint now);
    void reset(bool toBootloader, TimePoint now);
    void finishRestart(TimePoint now);
    void powerUp();

    bool takeIfLost(quint8 id, const QByteArray &frame);
    bool breaksDownAt(quint8 id, const QByteArray &frame);
    bool waitForMore(TimePoint now);
    QByteArray take(int count);
    QByteArray takeFrame();
    void send(const QByteArray &bytes, TimePoint now);
    void sendFromFirmware(const QByteArray &bytes, TimePoint now);
    QString mode() const;

    const QString buildDate_;
    QString firmwareMode_;
    bool nbiot_;
    Fault fault_ = Fault::None;
    Clock::duration answerDelay_{};
    struct LostFrames {
        quint8 id = 0;
        QByteArray payloadStart;
        int count = 0;
    };
    LostFrames lostFrames_;
    Breakdown breakdown_;
    QByteArray lastCounted_;  // the last frame the breakdown counted

    Memory memory_;
    ConfigHandler config_{memory_};
    LuaConsole console_;
    Bootloader bootloader_;

    Program program_ = Program::Firmware;
    QByteArray pending_;
    std::optional<TimePoint> holdUntil_;
    std::optional<TimePoint> restartEnd_;
    bool buildDatePending_ = false;
    Outbox outbox_;
    QList<QByteArray> frames_;
    bool vanished_ = false;
};

} // namespace sim
