#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A TCP connection to a serial server, with what a network serial line asks
// of it. Its Qt Network implementation is the module movrant-tcp.so, loaded
// with the first connection (base/Modules.h). Created, used and deleted on
// one thread, whose event loop or waits deliver the events.
class TcpStream {
public:
    struct Events {
        std::function<void()> readyRead;
        std::function<void()> disconnected;
        std::function<void()> errorOccurred;
    };

    virtual ~TcpStream() = default;

    // Connects in at most timeoutMs; small writes then leave at once.
    virtual bool connectTo(const QString &host, quint16 port, int timeoutMs) = 0;
    virtual bool isConnected() const = 0;
    virtual QString errorString() const = 0;
    virtual QByteArray readAll() = 0;
    virtual qint64 write(const QByteArray &bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool waitForBytesWritten(int timeoutMs) = 0;
    // Emits readyRead when something came before the deadline.
    virtual bool waitForReadyRead(int timeoutMs) = 0;
    virtual void abort() = 0;
};

// A new, unconnected stream; none when the module cannot be loaded, with
// why (base/Modules.h).
std::unique_ptr<TcpStream> createTcpStream(TcpStream::Events events, QString *why);

// The module's entry point, by name and type.
inline constexpr char TCP_STREAM_MODULE[] = "movrant-tcp.so";
inline constexpr char TCP_STREAM_ENTRY[] = "movrantCreateTcpStream";
extern "C" {
using CreateTcpStreamFunction = TcpStream *(TcpStream::Events events);
}
