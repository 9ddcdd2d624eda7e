#pragma once

// What the command line's exit status tells a calling script.
namespace exitcode {
constexpr int OK = 0;
constexpr int FAILED = 1;  // the converter or the line failed, the read-back differs, or a stop signal
constexpr int USAGE = 2;   // bad usage or a bad input file
} // namespace exitcode
