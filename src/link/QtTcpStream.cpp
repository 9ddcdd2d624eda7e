// The module movrant-tcp.so: TcpStream on a QTcpSocket. It uses Qt alone, no
// part of the tool, so that it loads into any program built with the tool.
#include "TcpStream.h"

#include <QTcpSocket>

namespace {

constexpr qint64 READ_BUFFER_BYTES = 64 * 1024;

class QtTcpStream : public TcpStream {
public:
    explicit QtTcpStream(Events events)
        : m_events(std::move(events))
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_events.readyRead(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_events.disconnected(); });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { m_events.errorOccurred(); });
        // Read in bounded pieces: a peer that floods fills the kernel's
        // buffers, not this process's memory, between two reads.
        m_socket.setReadBufferSize(READ_BUFFER_BYTES);
    }

    ~QtTcpStream() override
    {
        // Its own close is no event for the line.
        m_socket.disconnect();
        m_socket.abort();
    }

    bool connectTo(const QString &host, quint16 port, int timeoutMs) override
    {
        m_socket.connectToHost(host, port);
        if (!m_socket.waitForConnected(timeoutMs))
            return false;
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }

    bool isConnected() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QString errorString() const override { return m_socket.errorString(); }
    QByteArray readAll() override { return m_socket.readAll(); }
    qint64 write(const QByteArray &bytes) override { return m_socket.write(bytes); }
    qint64 bytesToWrite() const override { return m_socket.bytesToWrite(); }
    bool waitForBytesWritten(int timeoutMs) override { return m_socket.waitForBytesWritten(timeoutMs); }
    bool waitForReadyRead(int timeoutMs) override { return m_socket.waitForReadyRead(timeoutMs); }
    void abort() override { m_socket.abort(); }

private:
    Events m_events;
    QTcpSocket m_socket;
};

}  // namespace

extern "C" Q_DECL_EXPORT TcpStream *movrantCreateTcpStream(TcpStream::Events events)
{
    return new QtTcpStream(std::move(events));
}
