#include "Device.h"

#include "Protocol.h"
#include "StateJson.h"

#include <QRandomGenerator>

namespace sim {

using namespace std::chrono_literals;

namespace {

const QString BootMode = QStringLiteral("BOOT");
const QByteArray Banner = QByteArrayLiteral("BOOTLOADER v1.2\r\n");

constexpr auto RestartSilence = 300ms;
constexpr auto SplitGap = 60ms;
// How long input that may still grow into something whole waits for its
// rest: a "C" typed into the console, or a reset frame that may be the start
// of the bootloader entry sequence.
constexpr auto HoldTime = 20ms;
constexpr int EntryTail = 10; // 0xFF bytes behind the reset frame in the bootloader entry sequence
// The console's start-up text comes once its Lua has started, after the
// frame's answer time: the tool's console drops it as its first output.
constexpr auto ConsoleStartTime = 100ms;

QByteArray pong(const QString &mode, bool nbiot)
{
    return "PONG " + mode.toLatin1() + (nbiot ? " NBIOT" : "") + "\r\n";
}

// The console's echo of a CONFIG frame.
QByteArray consoleEcho()
{
    return QByteArrayLiteral("CONIG") + QByteArray(protocol::FrameLength - 6, '\xFF');
}

// Random bytes without 'P', 'A', 'C' and 0xAA, so they can never spell a
// ping answer, an acknowledgement, the console's echo or the bootloader's answer.
QByteArray garbage()
{
    static const QByteArray excluded = QByteArrayLiteral("PAC\xAA");
    QRandomGenerator *random = QRandomGenerator::global();
    QByteArray bytes;
    const int length = random->bounded(4, 24);
    while (bytes.size() < length) {
        const char byte = static_cast<char>(random->bounded(256));
        if (!excluded.contains(byte))
            bytes += byte;
    }
    return bytes;
}

} // namespace

Device::Device(const SimOptions &options)
    : buildDate_(options.buildDate)
    , firmwareMode_(options.mode == BootMode ? QStringLiteral("MBUS") : options.mode)
    , nbiot_(options.nbiot)
    , bootloader_(options.mode != BootMode)
{
    config_.setCompatibilityAnswer(options.compatibilityAnswer);
    powerUp();
}

void Device::receive(const QByteArray &bytes, TimePoint now)
{
    pending_ += bytes;
    process(now);
}

void Device::tick(TimePoint now)
{
    if (restartEnd_ && now >= *restartEnd_)
        finishRestart(now);
    if (holdUntil_ && now >= *holdUntil_)
        process(now);
}

QByteArray Device::takeDue(TimePoint now)
{
    return outbox_.takeDue(now);
}

std::optional<TimePoint> Device::nextEvent() const
{
    std::optional<TimePoint> next = outbox_.nextDue();
    for (const std::optional<TimePoint> &other : {holdUntil_, restartEnd_}) {
        if (other && (!next || *other < *next))
            next = other;
    }
    return next;
}

void Device::setFault(Fault fault)
{
    fault_ = fault;
    if (fault == Fault::StuckConsole && program_ == Program::Firmware) {
        console_.openQuietly();
        program_ = Program::Console;
    }
}

void Device::loseFrames(quint8 id, const QByteArray &payloadStart, int count)
{
    lostFrames_ = LostFrames{id, payloadStart, count};
}

bool Device::takeIfLost(quint8 id, const QByteArray &frame)
{
    if (lostFrames_.count <= 0 || lostFrames_.id != id
        || !frame.mid(protocol::PayloadPosition).startsWith(lostFrames_.payloadStart))
        return false;
    --lostFrames_.count;
    return true;
}

// True when the converter breaks down at this frame, which stays unanswered.
// A repeated frame (the tool's next attempt after a late answer) counts once.
bool Device::breaksDownAt(quint8 id, const QByteArray &frame)
{
    if (breakdown_.kind == Breakdown::Kind::None || breakdown_.frameId != id || frame == lastCounted_)
        return false;
    lastCounted_ = frame;
    if (breakdown_.framesAnswered > 0) {
        --breakdown_.framesAnswered;
        return false;
    }
    if (breakdown_.kind == Breakdown::Kind::Vanish) {
        vanished_ = true;
        pending_.clear();
    } else {
        fault_ = Fault::Silent;
    }
    breakdown_ = {};
    return true;
}

void Device::setMode(const QString &mode, bool nbiot)
{
    const bool valid = mode != BootMode;
    if (valid)
        firmwareMode_ = mode;
    nbiot_ = nbiot;
    if (valid == bootloader_.firmwareValid())
        return;
    bootloader_.setFirmwareValid(valid);
    if (program_ != Program::Restarting)
        powerUp();
}

void Device::restart(TimePoint now)
{
    reset(false, now);
}

QJsonObject Device::state() const
{
    return writeState(mode(), nbiot_, memory_.compatibility.value_or(defaultCompatibility(firmwareMode_, nbiot_)),
                      memory_);
}

bool Device::loadState(const QJsonObject &json, QString *error)
{
    QString mode = this->mode();
    bool nbiot = nbiot_;
    Memory memory;
    if (!readState(json, mode, nbiot, memory, error))
        return false;
    memory_ = memory;
    setMode(mode, nbiot);
    return true;
}

void Device::process(TimePoint now)
{
    if (vanished_)
        return;
    if (fault_ == Fault::Silent || fault_ == Fault::Garbage) {
        drainFrames(now, fault_ == Fault::Garbage);
        return;
    }
    for (;;) {
        const Program before = program_;
        switch (program_) {
        case Program::Firmware: runFirmware(now); break;
        case Program::Console: runConsole(now); break;
        case Program::Bootloader: runBootloader(now); break;
        case Program::Restarting: drainFrames(now, false); break;
        }
        if (program_ == before)
            return;
    }
}

bool Device::takeReset(TimePoint now)
{
    const std::optional<bool> toBootloader = bootloaderEntryFollows(now);
    if (!toBootloader)
        return false;
    takeFrame();
    reset(*toBootloader, now);
    return true;
}

void Device::runFirmware(TimePoint now)
{
    while (program_ == Program::Firmware) {
        protocol::dropUntilFrame(pending_);
        if (pending_.size() < protocol::FrameLength)
            return;
        const quint8 id = protocol::frameId(pending_);
        if (id == protocol::ResetId) {
            // A breakdown at a reset leaves the converter gone before it restarts.
            if (breaksDownAt(id, pending_.left(protocol::FrameLength))) {
                takeFrame();
                return;
            }
            if (!takeReset(now))
                return;
            continue;
        }
        const QByteArray frame = takeFrame();
        if (takeIfLost(id, frame))
            continue;
        if (breaksDownAt(id, frame))
            return;
        if (id == protocol::PingId) {
            sendFromFirmware(pong(firmwareMode_, nbiot_), now);
        } else if (id == protocol::ConsoleId) {
            program_ = Program::Console;
            send(console_.open(), now + ConsoleStartTime);
        } else {
            sendFromFirmware(config_.answer(id, frame.mid(protocol::PayloadPosition), firmwareMode_, nbiot_), now);
        }
    }
}

void Device::runConsole(TimePoint now)
{
    while (program_ == Program::Console && !pending_.isEmpty()) {
        if (protocol::startsFrame(pending_)) {
            if (pending_.size() >= protocol::FrameLength) {
                takeFrame();
                send(consoleEcho(), now);
                continue;
            }
            if (waitForMore(now))
                return;
        }
        send(console_.input(take(1).at(0)), now);
        if (!console_.isOpen())
            program_ = Program::Firmware;
    }
}

void Device::runBootloader(TimePoint now)
{
    while (program_ == Program::Bootloader && !pending_.isEmpty()) {
        const char first = pending_.at(0);
        if (first == Bootloader::EraseCommand || first == Bootloader::ProgramCommand) {
            const bool erase = first == Bootloader::EraseCommand;
            const int length = erase ? Bootloader::EraseLength : Bootloader::ProgramLength;
            if (pending_.size() < length)
                return;
            const Bootloader::Reply reply = bootloader_.handle(take(length));
            if (reply.vanish) {
                vanished_ = true;
                pending_.clear();
                return;
            }
            send(reply.answer, now);
            continue;
        }
        if (!protocol::startsFrame(pending_)) {
            take(1);
            continue;
        }
        if (pending_.size() < protocol::FrameLength)
            return;
        const quint8 id = protocol::frameId(pending_);
        if (id == protocol::ResetId) {
            // A breakdown at a reset leaves the converter gone before it restarts.
            if (breaksDownAt(id, pending_.left(protocol::FrameLength))) {
                takeFrame();
                return;
            }
            if (!takeReset(now))
                return;
            continue;
        }
        takeFrame();
        if (id == protocol::PingId)
            send(pong(BootMode, false), now);
    }
}

// Takes the frames out of the input without acting on them.
void Device::drainFrames(TimePoint now, bool answerGarbage)
{
    for (;;) {
        protocol::dropUntilFrame(pending_);
        if (pending_.size() < protocol::FrameLength)
            return;
        takeFrame();
        if (answerGarbage)
            send(garbage(), now);
    }
}

// With a reset frame at the front: whether the rest of the bootloader entry
// sequence follows it; nothing while that cannot be told yet.
std::optional<bool> Device::bootloaderEntryFollows(TimePoint now)
{
    const QByteArray after = pending_.mid(protocol::FrameLength, EntryTail);
    if (after.count('\xFF') != after.size())
        return false;
    if (after.size() == EntryTail)
        return true;
    if (waitForMore(now))
        return std::nullopt;
    return false;
}

// Called with the reset frame taken; the entry sequence's tail is still in
// front when the converter is to stay in its bootloader.
void Device::reset(bool toBootloader, TimePoint now)
{
    console_ = LuaConsole();
    if (toBootloader) {
        take(EntryTail);
        program_ = Program::Bootloader;
        return;
    }
    program_ = Program::Restarting;
    restartEnd_ = now + RestartSilence;
}

void Device::finishRestart(TimePoint now)
{
    restartEnd_.reset();
    holdUntil_.reset();
    pending_.clear();
    send(Banner, now);
    powerUp();
}

void Device::powerUp()
{
    if (!bootloader_.firmwareValid()) {
        program_ = Program::Bootloader;
        return;
    }
    buildDatePending_ = !buildDate_.isEmpty();
    program_ = Program::Firmware;
    if (fault_ == Fault::StuckConsole) {
        console_.openQuietly();
        program_ = Program::Console;
    }
}

// True while the front of the input may still grow into something whole.
bool Device::waitForMore(TimePoint now)
{
    if (!holdUntil_)
        holdUntil_ = now + HoldTime;
    return now < *holdUntil_;
}

QByteArray Device::take(int count)
{
    holdUntil_.reset();
    const QByteArray taken = pending_.left(count);
    pending_.remove(0, count);
    return taken;
}

QByteArray Device::takeFrame()
{
    const QByteArray frame = take(protocol::FrameLength);
    frames_.append(frame);
    return frame;
}

void Device::send(const QByteArray &bytes, TimePoint now)
{
    if (bytes.isEmpty() || fault_ == Fault::Silent)
        return;
    if (fault_ == Fault::SplitAnswers)
        outbox_.pushSplit(now + answerDelay_, bytes, SplitGap);
    else
        outbox_.push(now + answerDelay_, bytes);
}

void Device::sendFromFirmware(const QByteArray &bytes, TimePoint now)
{
    if (bytes.isEmpty())
        return;
    if (buildDatePending_) {
        buildDatePending_ = false;
        send("SYS: build date / time - " + buildDate_.toLatin1() + "\r\n" + bytes, now);
        return;
    }
    send(bytes, now);
}

QString Device::mode() const
{
    return bootloader_.firmwareValid() ? firmwareMode_ : BootMode;
}

} // namespace sim
