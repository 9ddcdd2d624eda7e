#pragma once

// Test hooks, read from the environment only by the command line's own tests:
// MOVRANT_CLI_TEST_TIMING_SCALE (a factor for every protocol wait) and
// MOVRANT_CLI_TEST_CLOCK (an ISO local time the wall clock stands still at).
namespace testhooks {
void apply();
} // namespace testhooks
