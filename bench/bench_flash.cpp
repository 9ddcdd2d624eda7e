// Times a full 122-page flash through the bootloader against the simulated
// converter, on a line paced to 115200 baud 8N1 (what a user waits for) and
// on the bare pseudo-terminal, each against its floor: on the paced line
// the protocol's pauses and the wire time of each command and its answer as
// they add up (the tool writes, pauses, then waits for the answer that comes
// once the command is through), on the bare one the pauses alone.
#include "BenchSupport.h"
#include "base/ProtocolTiming.h"
#include "bootload/Bootload.h"
#include "bootload/BootloaderCommands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

// The tool's steps on a line of that many bytes a millisecond (0: no wire
// time): a write goes out behind what is still on the wire, the pause runs
// from the write, and where an answer is awaited it comes one byte after
// the command is through.
class FlashFloor {
public:
    explicit FlashFloor(bool paced) : m_paced(paced) {}

    void command(int bytes, int pauseMs, bool answered)
    {
        m_wireFree = std::max(m_now, m_wireFree) + wire(bytes);
        const double answer = answered ? m_wireFree + wire(1) : 0;
        m_now = std::max(m_now + pauseMs, answer);
    }
    void pause(int ms) { m_now += ms; }
    double ms() const { return m_now; }

private:
    double wire(int bytes) const { return m_paced ? bench::wireMs(bytes) : 0; }

    bool m_paced;
    double m_now = 0;
    double m_wireFree = 0;
};

double floorMs(bool paced)
{
    FlashFloor floor(paced);
    for (int restart = 0; restart < 2; ++restart)
        floor.command(bootload::restartSequence().size(), timing::BOOTLOADER_RESET_PAUSE_MS, false);
    for (int page = 0; page < bootload::PAGE_COUNT; ++page) {
        floor.command(bootload::eraseCommand(page).size(), timing::ERASE_ANSWER_PAUSE_MS, true);
        floor.command(bootload::PAGE_SIZE + 3, timing::PROGRAM_ANSWER_PAUSE_MS, true);
    }
    floor.pause(timing::FLASH_END_PAUSE_MS);
    return floor.ms();
}

QByteArray firmwareImage()
{
    QByteArray firmware(bootload::IMAGE_SIZE, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    return firmware;
}

// One flash; a negative figure when it failed.
double flashMs(bench::SimulatedConverter &rig, const QByteArray &firmware)
{
    bootload::FlashEnd end;
    const double measured = bench::elapsedMs([&] { end = bootload::sendFirmware(rig.session, firmware, {}); });
    if (end.flashed && rig.converter.firmware() == firmware)
        return measured;
    const bool lineFailed = !end.flashed && end.flashed.kind() == Failure::Kind::LineLost;
    std::fprintf(stderr, "bench-flash: the flash failed (result %d%s%s)\n", end.flashed ? 0 : -1,
                 lineFailed ? ", the line: " : "", lineFailed ? qPrintable(end.flashed.failure().text.source()) : "");
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FILE *results = bench::figuresOnlyOnStdout();
    const QByteArray firmware = firmwareImage();
    const int sent = 2 * bootload::restartSequence().size()
                     + bootload::PAGE_COUNT * (bootload::eraseCommand(0).size() + bootload::PAGE_SIZE + 3);
    std::fprintf(results, "full flash of %d pages (%d bytes sent):\n", bootload::PAGE_COUNT, sent);
    bool flashed = true;
    for (const bool paced : {true, false}) {
        double measured = -1;
        {
            bench::SimulatedConverter rig(paced ? bench::LINE_BAUD : 0);
            if (!rig.startOrReport("bench-flash"))
                return 1;
            measured = flashMs(rig, firmware);
        }
        const double floor = floorMs(paced);
        flashed = flashed && measured > 0;
        std::fprintf(results, "  %s: %.0f ms%s, floor %.0f ms (%s), measured/floor %.3f\n",
                     paced ? "line paced to 115200 baud 8N1" : "bare pseudo-terminal", measured,
                     measured > 0 ? "" : " - FAILED", floor,
                     paced ? "pauses and wire time as they add up" : "pauses and waits alone", measured / floor);
    }
    std::fflush(results);
    return flashed ? 0 : 1;
}
