#pragma once

#include "link/Rfc2217.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A serial server on 127.0.0.1 that plays a script on the first connection
// it accepts, from a thread of its own (the line's open blocks the test's).
class ScriptedServer {
public:
    using Script = std::function<void(int connection)>;
    explicit ScriptedServer(Script script, const QString &scheme = QStringLiteral("rfc2217"))
        : m_scheme(scheme)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, script] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            script(connection);
            // Stays open until the line has done with it.
            char byte;
            while (::recv(connection, &byte, 1, 0) > 0) {
            }
            ::close(connection);
        });
    }
    ~ScriptedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    QString url() const { return QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port); }

    // Reads until what came ends with marker (or the client goes).
    static void readUntil(int connection, const QByteArray &marker)
    {
        QByteArray seen;
        char byte;
        while (!seen.endsWith(marker) && ::recv(connection, &byte, 1, 0) == 1)
            seen.append(byte);
    }
    static void send(int connection, const QByteArray &bytes)
    {
        ::send(connection, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    }
    // Sends without a pause until the client goes, or for `limitMs` at most.
    static void flood(int connection, int limitMs = 30000)
    {
        const QByteArray chunk(64 * 1024, 'x');
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs && ::send(connection, chunk.constData(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
    }

    // The end of an RFC 2217 client's opening: its SET-CONTROL.
    static QByteArray openingEnd() { return QByteArray::fromHex("fffa2c0501fff0"); }
    // A server's replies to the line settings, as asked.
    static QByteArray settingReplies()
    {
        QByteArray replies;
        for (rfc2217::ComPortCommand command : rfc2217::lineSettings()) {
            command.command += rfc2217::SERVER_REPLY_OFFSET;
            replies += rfc2217::subnegotiation(command);
        }
        return replies;
    }
    // What a server that does RFC 2217 answers before the script goes on.
    static void negotiate(int connection)
    {
        readUntil(connection, openingEnd());
        send(connection, settingReplies());
    }

private:
    QString m_scheme;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};
