#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// The tool's end of the simulator's line, with plain POSIX calls on the
// slave in raw mode.
class SimLine {
public:
    explicit SimLine(const QString &path);
    ~SimLine();
    SimLine(const SimLine &) = delete;
    SimLine &operator=(const SimLine &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(const QByteArray &bytes) const;
    // Waits up to `first` for a byte, then reads until the line is quiet for `quiet`.
    QByteArray answer(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                      std::chrono::milliseconds first = std::chrono::milliseconds(2000)) const;
    // Everything that arrives within `span`.
    QByteArray readFor(std::chrono::milliseconds span) const;
    QByteArray exchange(const QByteArray &bytes) const;

private:
    QByteArray readUntil(std::chrono::steady_clock::time_point deadline) const;

    int fd_ = -1;
};

// A CONFIG frame; the checksum follows the payload unless told otherwise.
QByteArray frame(quint8 id, const QByteArray &payload = {}, bool withChecksum = true);
// Ping, reset and the console frame go without a checksum.
QByteArray bareFrame(quint8 id);
