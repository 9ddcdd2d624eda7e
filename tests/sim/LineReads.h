#pragma once

#include <QByteArray>

#include <chrono>

// How a test reads the tool's end of the simulator's line, whatever carries
// it: an answer is what comes first, then what follows while no gap is
// longer than `quiet`.
class LineReads {
public:
    virtual ~LineReads() = default;
    virtual bool send(const QByteArray &bytes) const = 0;

    QByteArray answer(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                      std::chrono::milliseconds first = std::chrono::milliseconds(2000)) const
    {
        using Clock = std::chrono::steady_clock;
        QByteArray bytes = readUntil(Clock::now() + first);
        if (bytes.isEmpty())
            return bytes;
        for (;;) {
            const QByteArray more = readUntil(Clock::now() + quiet);
            if (more.isEmpty())
                return bytes;
            bytes += more;
        }
    }

    QByteArray exchange(const QByteArray &bytes) const { return send(bytes) ? answer() : QByteArray(); }

protected:
    // What has arrived, else what arrives by the deadline; nothing when nothing does.
    virtual QByteArray readUntil(std::chrono::steady_clock::time_point deadline) const = 0;
};
