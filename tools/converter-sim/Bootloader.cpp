#include "Bootloader.h"

#include "Protocol.h"

namespace sim {

namespace {
const QByteArray Done = QByteArrayLiteral("\xAA\xAA");
const QByteArray Refused = QByteArrayLiteral("\x55\x55");
} // namespace

Bootloader::Bootloader(bool firmwareValid)
    : flash_(PageSize * PageCount, '\xFF')
    , firmwareValid_(firmwareValid)
{
}

QByteArray Bootloader::erase(const QByteArray &command)
{
    const int page = static_cast<quint8>(command.at(1));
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
    if (page >= PageCount || !erased_[static_cast<size_t>(page)]
        || static_cast<quint8>(command.at(ProgramLength - 1)) != protocol::byteSum(command.left(ProgramLength - 1)))
        return Refused;
    flash_.replace(page * PageSize, PageSize, data);
    erased_[static_cast<size_t>(page)] = false;
    if (page == 0)
        firmwareValid_ = true;
    return Done;
}

} // namespace sim
