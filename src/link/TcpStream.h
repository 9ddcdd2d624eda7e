#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A TCP connection to a serial server, with what a network serial line asks
// of it. Its Qt Network implementation is a module (movrant-tcp.so) loaded
// with the first connection: Qt Network and the libraries it brings would
// otherwise be loaded at every start of the window, which rarely needs them.
// Created, used and deleted on one thread, whose event loop or waits deliver
// the events.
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
// why (the loader's own words). The module is looked for where the package
// installs it, relative to the running program.
std::unique_ptr<TcpStream> createTcpStream(TcpStream::Events events, QString *why);

// For programs that run outside that layout (tests and benchmarks in a build
// tree): the module to load from now on.
void useTcpStreamModule(const QString &path);

// The module's entry point, by name and type.
inline constexpr char TCP_STREAM_MODULE[] = "movrant-tcp.so";
inline constexpr char TCP_STREAM_ENTRY[] = "movrantCreateTcpStream";
extern "C" {
using CreateTcpStreamFunction = TcpStream *(TcpStream::Events events);
}
