#pragma once

#include "LineReads.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The tool's end of the simulator's line, with plain POSIX calls on the
// slave in raw mode.
class SimLine : public LineReads {
public:
    explicit SimLine(const QString &path);
    ~SimLine();
    SimLine(const SimLine &) = delete;
    SimLine &operator=(const SimLine &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(const QByteArray &bytes) const override;
    // Everything that arrives within `span`.
    QByteArray readFor(std::chrono::milliseconds span) const;

private:
    QByteArray readUntil(std::chrono::steady_clock::time_point deadline) const override;

    int fd_ = -1;
};

// A CONFIG frame; the checksum follows the payload unless told otherwise.
QByteArray frame(quint8 id, const QByteArray &payload = {}, bool withChecksum = true);
// Ping, reset and the console frame go without a checksum.
QByteArray bareFrame(quint8 id);
