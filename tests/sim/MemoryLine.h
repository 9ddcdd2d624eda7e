#pragma once

#include "LineEnd.h"
#include "LineReads.h"

#include <QByteArray>

#include <chrono>

// The tool's end of a simulator started in memory, read as SimLine reads the
// pseudo-terminal. The simulator says when it next has something to send, so
// a read ends as soon as nothing more is due within its span instead of
// sitting out the span on the wall clock.
class MemoryLine : public LineReads {
public:
    explicit MemoryLine(sim::LineEnd &end) : end_(end) {}

    bool isOpen() const { return !end_.unplugged(); }

    // What the simulator answers at once is kept for the next read.
    bool send(const QByteArray &bytes) const override;
    // Everything that arrives within `span`.
    QByteArray readFor(std::chrono::milliseconds span) const;

private:
    QByteArray readUntil(sim::LineEnd::TimePoint deadline) const override;

    sim::LineEnd &end_;
    mutable QByteArray pending_;
};
