#pragma once

#include "CoreTestEnvironment.h"
#include "ScopedTimingScale.h"
#include "TestLog.h"
#include "base/RunLog.h"

#include <memory>
#include <optional>

// What a test of the protocol or a worker holds from init() to cleanup():
// the protocol's waits at the test's scale, the run log in a temporary
// directory and a fresh converter session (`env`). A test class derives from
// it beside QObject, calls setUpDevice in init() and tearDownDevice in
// cleanup(), after ending its own workers.
class DeviceTestFixture {
protected:
    void setUpDevice(double timingScale)
    {
        env = std::make_unique<CoreTestEnvironment>();
        m_timingScale.emplace(timingScale);
        log = std::make_unique<TestLog>();
    }

    // The session goes first, then what was on its line (`farEnds`, in the
    // order given), while the log still records how each ends; then the log,
    // and the debug trace and the real timing are back for the next test.
    template <typename... FarEnd>
    void tearDownDevice(FarEnd &...farEnds)
    {
        env.reset();
        ((farEnds = FarEnd()), ...);
        log.reset();
        setDebug(false);
        m_timingScale.reset();
    }

    std::unique_ptr<CoreTestEnvironment> env;
    std::unique_ptr<TestLog> log;

private:
    std::optional<ScopedTimingScale> m_timingScale;
};
