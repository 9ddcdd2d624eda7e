/*
 * Fetches the module's factory function and takes ownership of the stream it creates; without one,
 * the result is empty.
 */
#include "TcpStream.h"

#include "base/Modules.h"

std::unique_ptr<TcpStream> createTcpStream(TcpStream::Events events, QString *why)
{
    auto *create = reinterpret_cast<CreateTcpStreamFunction *>(moduleEntry(TCP_STREAM_MODULE, TCP_STREAM_ENTRY, why));
    return std::unique_ptr<TcpStream>(create ? create(std::move(events)) : nullptr);
}
