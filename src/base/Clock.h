#pragma once

#include <QDateTime>

#include <functional>

// The time of day, for everything that carries it: frame traces, the
// time-and-date frame, file names. Tests fix it through setForTests.
namespace wallclock {

// Microseconds since the epoch.
qint64 nowMicroseconds();
// Local time, to the millisecond.
QDateTime now();

// Replaces the clock (microseconds since the epoch); an empty function
// restores the system clock.
void setForTests(std::function<qint64()> clock);
// A clock standing still at the local time given.
void fixForTests(const QDateTime &local);

} // namespace wallclock
