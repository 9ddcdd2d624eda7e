/*
 * Builds the command bytes from a page number and the firmware and recognises the success answer.
 */
#include "BootloaderCommands.h"

namespace bootload {

namespace {
constexpr int RESTART_FILL = 54;
}

QByteArray restartSequence()
{
    return QByteArrayLiteral("CONFIG\xFE") + QByteArray(RESTART_FILL, '\xFF');
}

QByteArray eraseCommand(int page)
{
    QByteArray command(3, ERASE_COMMAND);
    command[1] = static_cast<char>(page);
    // The cast keeps the low byte: page 121 gives 121 + 90 = 211, sent as 0xD3.
    command[2] = static_cast<char>(page + ERASE_COMMAND);
    return command;
}

QByteArray pageOf(const QByteArray &firmware, int page)
{
    // With 3000 bytes of firmware, page 1 gets 952 of them and 1096 fill bytes, page 2 only fill.
    QByteArray bytes = firmware.mid(page * PAGE_SIZE, PAGE_SIZE);
    return bytes + QByteArray(PAGE_SIZE - bytes.size(), '\xFF');
}

QByteArray programCommand(int page, const QByteArray &firmware)
{
    QByteArray command;
    command.reserve(PAGE_SIZE + 3);
    command += PROGRAM_COMMAND;
    command += static_cast<char>(page);
    command += pageOf(firmware, page);
    unsigned sum = 0;
    // Command byte and page number count too: page 3 filled with 0xFF gives 0xA5 + 3 = 0xA8.
    for (const char byte : command)
        sum += static_cast<quint8>(byte);
    return command + static_cast<char>(sum & 0xFF);
}

bool isDoneAnswer(const QByteArray &answer)
{
    return answer == QByteArray(2, DONE_BYTE);
}

} // namespace bootload
