#pragma once

#include "LineEnd.h"

#include <QByteArray>

#include <chrono>

// The tool's end of a simulator started in memory, read as SimLine reads the
// pseudo-terminal. The simulator says when it next has something to send, so
// a read ends as soon as nothing more is due within its span instead of
// sitting out the span on the wall clock.
class MemoryLine {
public:
    explicit MemoryLine(sim::LineEnd &end) : end_(end) {}

    bool isOpen() const { return !end_.unplugged(); }

    // What the simulator answers at once is kept for the next read.
    bool send(const QByteArray &bytes) const;
    // Takes what came within `first`, then what follows while no gap is longer than `quiet`.
    QByteArray answer(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                      std::chrono::milliseconds first = std::chrono::milliseconds(2000)) const;
    // Everything that arrives within `span`.
    QByteArray readFor(std::chrono::milliseconds span) const;
    QByteArray exchange(const QByteArray &bytes) const;

private:
    QByteArray readUntil(sim::LineEnd::TimePoint deadline) const;

    sim::LineEnd &end_;
    mutable QByteArray pending_;
};
