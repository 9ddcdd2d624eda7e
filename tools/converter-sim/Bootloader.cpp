/*
 * Carries out erase and program commands on a flash image in memory and answers with two status
 * bytes. Each command is logged first, then offered to the configured fault, and reaches the flash
 * only if the fault lets it through. Erasing a page opens it for one programming, and page 0 also
 * decides whether the firmware counts as valid.
 */
#include "Bootloader.h"

#include "Protocol.h"

namespace sim {

namespace {
const QByteArray Done = QByteArrayLiteral("\xAA\xAA");
const QByteArray Refused = QByteArrayLiteral("\x55\x55");
const QByteArray TripleDone = QByteArrayLiteral("\xAA\xAA\xAA");
} // namespace

Bootloader::Bootloader(bool firmwareValid)
    : flash_(PageSize * PageCount, '\xFF')
    , firmwareValid_(firmwareValid)
{
}

Bootloader::Reply Bootloader::handle(const QByteArray &command)
{
    const QByteArray head = command.left(2);
    // Logged before the fault is checked, because faultApplies counts the current command too.
    commands_.append(head);
    if (faultApplies(command)) {
        switch (fault_.kind) {
        case BootloaderFault::Kind::None:
            break;
        case BootloaderFault::Kind::Refuse:
            return {Refused};
        case BootloaderFault::Kind::TripleAnswer:
            // The triple answer is given without touching the flash. When the same command and
            // page come again, the break leads on to normal handling.
            if (answeredTriple_.contains(head))
                break;
            answeredTriple_.insert(head);
            return {TripleDone};
        case BootloaderFault::Kind::Silent:
            return {};
        case BootloaderFault::Kind::Vanish:
            return {{}, true};
        case BootloaderFault::Kind::FallSilent:
            return {};
        }
    }
    return {command.at(0) == EraseCommand ? erase(command) : program(command)};
}

void Bootloader::setFault(const BootloaderFault &fault)
{
    fault_ = fault;
    answeredTriple_.clear();
    commandsBeforeFault_ = commands_.size();
}

bool Bootloader::faultApplies(const QByteArray &command)
{
    // With answered = 2, the first two commands after setFault are handled and the third and later
    // ones get silence. The page plays no part.
    if (fault_.kind == BootloaderFault::Kind::FallSilent)
        return commands_.size() - commandsBeforeFault_ > fault_.answered;
    // A negative page makes the fault apply to all pages.
    return fault_.page < 0 || static_cast<quint8>(command.at(1)) == fault_.page;
}

QByteArray Bootloader::erase(const QByteArray &command)
{
    const int page = static_cast<quint8>(command.at(1));
    // The check byte is the page plus 0x5A: page 3 needs 0x5D.
    if (page >= PageCount || static_cast<quint8>(command.at(2)) != static_cast<quint8>(page + EraseCommand))
        return Refused;
    flash_.replace(page * PageSize, PageSize, QByteArray(PageSize, '\xFF'));
    erased_[static_cast<size_t>(page)] = true;
    if (page == 0)
        firmwareValid_ = false;
    return Done;
}

QByteArray Bootloader::program(const QByteArray &command)
{
    const int page = static_cast<quint8>(command.at(1));
    const QByteArray data = command.mid(2, PageSize);
    // The range test must stay first, as the page then indexes erased_.
    if (page >= PageCount || !erased_[static_cast<size_t>(page)]
        || static_cast<quint8>(command.at(ProgramLength - 1)) != protocol::byteSum(command.left(ProgramLength - 1)))
        return Refused;
    flash_.replace(page * PageSize, PageSize, data);
    // Programming uses up the erase, so a second write to this page is refused until it is erased
    // again.
    erased_[static_cast<size_t>(page)] = false;
    if (page == 0)
        firmwareValid_ = true;
    return Done;
}

} // namespace sim
