#pragma once

#include "LineEnd.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// A converter on a Linux pseudo-terminal, for tests and for working on the
// tool without hardware. The tool opens slavePath() (or the symlink) as its
// serial line; the simulator answers from its own thread. Started in memory
// instead, it has neither: an in-memory line drives it as its LineEnd.
//
// What it answers, in short:
// - ping: "PONG <mode>[ NBIOT]\r\n"; a converter without valid firmware
//   (mode BOOT) runs only its bootloader, which answers "PONG BOOT\r\n".
// - acknowledged writes: exactly "ACK<id>" when the frame's checksum is
//   right and the write fits; otherwise nothing.
// - checksummed reads: the data, their sum and its complement; reads that
//   reach outside the block (or the identity, or the scratchpad) and
//   frames of unknown ids get no answer. Unwritten memory reads 0xFF.
// - frame 18 opens the Lua console: its start-up text follows 100 ms
//   later; it echoes input and runs each line in a Lua 5.3 sandbox,
//   printing its output or error and a prompt "> "; a CONFIG frame is
//   echoed as "CONIG" and 0xFF bytes; "cont" closes it.
// - reset (254): 300 ms of silence with input ignored, the banner
//   "BOOTLOADER v1.2\r\n", then the firmware again (or only the bootloader
//   when the firmware is not valid). The build-date line, when configured,
//   comes in front of the firmware's first answer after start and after
//   every restart.
// - bootloader: the reset frame followed at once by ten 0xFF bytes (the
//   61-byte entry sequence) keeps the converter in its bootloader, which
//   takes erase and program commands and answers 0xAA 0xAA, or 0x55 0x55
//   when it refuses one (wrong check byte, page out of range, page not
//   erased). It stays there, also on a repeated entry sequence, until a
//   plain reset frame restarts the converter. Erasing page 0 makes the
//   firmware invalid until page 0 is programmed again, so a converter
//   whose flash was interrupted comes up as BOOT; a converter that started
//   as BOOT comes up as MBUS once its page 0 is programmed. A
//   BootloaderFault makes it misbehave for one page or for all.
namespace sim {

enum class Fault {
    None,
    Silent,       // takes every byte, answers nothing
    Garbage,      // answers each frame with random bytes that mean nothing
    SplitAnswers, // every answer in two writes, 60 ms apart
    StuckConsole, // sits in its Lua console, now and after every restart, until "cont"
};

// Misbehaviour of the bootloader towards the erase and program commands of
// one page, or of every page. Faulty commands are not carried out.
struct BootloaderFault {
    enum class Kind {
        None,
        Refuse,       // answers 0x55 0x55 every time
        TripleAnswer, // answers the first erase and the first program 0xAA 0xAA 0xAA, the repeats normally
        Silent,       // answers nothing
        Vanish,       // closes the line, as an unplugged adapter would, at the first command
        FallSilent,   // serves the first `answered` commands, then answers nothing, whatever the page
    };
    Kind kind = Kind::None;
    int page = -1; // -1: every page
    int answered = 0; // FallSilent only
};

// The converter stops answering in the middle of an operation: it answers
// `framesAnswered` more CONFIG frames with the id `frameId` as usual (a frame
// repeated byte for byte counts once), and at the next one it falls silent
// (Fault::Silent from then on) or vanishes (the line closes, as an unplugged
// adapter). The reset frame (254) counts too: the converter breaks down
// instead of restarting.
struct Breakdown {
    enum class Kind {
        None,
        FallSilent,
        Vanish,
    };
    Kind kind = Kind::None;
    quint8 frameId = 0;
    int framesAnswered = 0;
};

struct SimOptions {
    QString mode = QStringLiteral("MBUS"); // BOOT, MBUS, RS485, S0, DALI, WMBUS; any text is answered as given
    bool nbiot = false;                    // the ping answer carries the second word NBIOT
    QString buildDate;                     // text of the "SYS: build date / time - " line; none when empty
    QByteArray compatibilityAnswer;        // answered (checksummed) to the compatibility read in place of
                                           // "HW_<value>_V1"; empty: that normal answer
    QString linkPath;                      // symlink to the slave, replaced if it exists, removed at the end
    int baud = 0;                          // each byte takes its wire time at this rate, both ways; 0: none
};

class ConverterSim : public LineEnd {
public:
    explicit ConverterSim(SimOptions options = {});
    ~ConverterSim() override; // stops the thread, closes the pseudo-terminal, removes the symlink

    ConverterSim(const ConverterSim &) = delete;
    ConverterSim &operator=(const ConverterSim &) = delete;

    // Opens the pseudo-terminal and starts answering. Once only.
    bool start(QString *error);
    // Or this, once only: no pseudo-terminal and no thread; the converter
    // answers through exchange(). The knobs below work the same.
    bool startInMemory(QString *error);
    QString slavePath() const;

    QByteArray exchange(const QByteArray &written) override;
    std::optional<TimePoint> nextEvent() const override;
    std::optional<TimePoint> outputHeldUntil() const override;
    void setWakeUp(std::function<void()> wakeUp) override;

    void setFault(Fault fault);
    // The fault in force: the one set, or Silent once a breakdown made it fall silent.
    Fault fault() const;
    void setBootloaderFault(BootloaderFault fault);
    void setBreakdown(Breakdown breakdown);
    // Every answer leaves this long after its frame arrived (0: at once), as
    // from a converter that is slow to answer.
    void setAnswerDelay(int ms);
    // The next `count` CONFIG frames with this id whose payload starts with
    // these bytes are taken but not answered, as if lost on the way.
    void loseFrames(quint8 id, const QByteArray &payloadStart, int count = 1);
    // Another program holds the port for ms: it switches on software flow
    // control and stops the tool's output, so the tool's writes time out,
    // then lets go and puts the settings back.
    void holdPort(int ms);
    // The firmware now reports this mode; BOOT drops to the bootloader, any
    // other mode leaves it for the firmware.
    void setMode(const QString &mode, bool nbiot);
    // Power cycle: the same silence, banner and start as after a reset frame.
    void restart();
    // Closes the pseudo-terminal as an unplugged adapter would: the tool's
    // line fails. The simulator stays stopped.
    void unplug();
    // Whether it has been unplugged, also by BootloaderFault::Vanish.
    bool unplugged() const override;

    // Every complete 51-byte CONFIG frame received, in order, also those
    // that were ignored (during a restart, under the Silent fault).
    QList<QByteArray> receivedFrames() const;
    void clearReceivedFrames();
    bool inConsole() const;
    bool inBootloader() const;
    // The application flash as the bootloader has written it (122 pages of
    // 2048 bytes, 0xFF where nothing was programmed).
    QByteArray firmware() const;
    // The first two bytes (command, page) of every erase and program
    // command the bootloader received, in order, also those it refused.
    QList<QByteArray> bootloaderCommands() const;

    QJsonObject state() const;
    // Replaces the configuration; keys that are missing keep the defaults
    // (mode and nbiot: their current values). On error nothing changes.
    bool loadState(const QJsonObject &state, QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace sim
