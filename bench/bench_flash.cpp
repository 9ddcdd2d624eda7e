// Times a full 122-page flash through the bootloader against the simulated
// converter over a real pseudo-terminal, beside two floors: the pauses and
// waits the protocol specifies, and the time 249,856 bytes take on a real
// line at 115200 baud 8N1, which the pseudo-terminal does not impose.
#include "BenchSupport.h"
#include "base/ProtocolTiming.h"
#include "bootload/Bootload.h"
#include "bootload/BootloaderCommands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr double BITS_PER_BYTE = 10;  // start bit, 8 data bits, stop bit
constexpr double BAUD = 115200;

// Two restart sequences with their pauses, each page's erase and program
// with the pause after each, the closing pause.
double protocolFloorMs()
{
    return 2 * timing::BOOTLOADER_RESET_PAUSE_MS
           + bootload::PAGE_COUNT * (timing::ERASE_ANSWER_PAUSE_MS + timing::PROGRAM_ANSWER_PAUSE_MS)
           + timing::FLASH_END_PAUSE_MS;
}

double lineFloorMs(int bytes)
{
    return bytes * BITS_PER_BYTE / BAUD * 1000;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FILE *results = bench::figuresOnlyOnStdout();

    bench::SimulatedConverter rig;
    if (!rig.startOrReport("bench-flash"))
        return 1;

    QByteArray firmware(bootload::IMAGE_SIZE, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    QString lineFailure;
    bool enteredBootloader = false;
    int result = -1;
    const double measured = bench::elapsedMs([&] {
        result = bootload::sendFirmware(firmware, *rig.line, {}, &lineFailure, &enteredBootloader);
    });
    const bool stored = rig.converter.firmware() == firmware;

    const int sent = 2 * bootload::restartSequence().size()
                     + bootload::PAGE_COUNT * (bootload::eraseCommand(0).size() + bootload::PAGE_SIZE + 3);
    const double protocolFloor = protocolFloorMs();
    const double lineFloor = lineFloorMs(bootload::IMAGE_SIZE);
    std::fprintf(results, "full flash of %d pages (%d bytes sent): %.0f ms%s\n", bootload::PAGE_COUNT, sent,
                 measured, result == 0 && stored ? "" : " - FAILED");
    std::fprintf(results, "  protocol pauses and waits: %.0f ms, measured/floor %.3f (target <= 1.05)\n",
                 protocolFloor, measured / protocolFloor);
    std::fprintf(results,
                 "  line time of %d bytes at 115200 baud 8N1: %.0f ms (%.0f ms for all %d bytes sent), "
                 "measured/line %.3f\n",
                 bootload::IMAGE_SIZE, lineFloor, lineFloorMs(sent), sent, measured / lineFloor);
    std::fflush(results);
    return result == 0 && stored ? 0 : 1;
}
