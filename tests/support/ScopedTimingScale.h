#pragma once

#include "base/ProtocolTiming.h"

// Every protocol wait at `factor` of its length for as long as this lives.
// The real timing is back when it goes, however the test ended, also after
// the test changed the scale on the way. One at a time: it puts back the
// real timing, not a scale set before it.
class ScopedTimingScale {
public:
    explicit ScopedTimingScale(double factor) { timing::setTimingScaleForTests(factor); }
    ~ScopedTimingScale() { timing::setTimingScaleForTests(1.0); }
    ScopedTimingScale(const ScopedTimingScale &) = delete;
    ScopedTimingScale &operator=(const ScopedTimingScale &) = delete;
};
