#pragma once

// Every wait and pause of the converter protocols, in milliseconds, at the
// values the converter needs. Tests may shrink all of them at once through
// setTimingScaleForTests so that retry and silence paths run in seconds.
namespace timing {

constexpr int ANSWER_WAIT_MS = 40;             // after each CONFIG frame
constexpr int FLASH_LUA_ANSWER_WAIT_MS = 50;   // after "Move Lua script from scratchpad to flash"
constexpr int LINE_OPEN_POLL_MS = 100;         // waiting for a closed line to open again
constexpr int ACK_RETRY_PAUSE_MS = 100;        // between unacknowledged attempts
constexpr int CONSOLE_ESCAPE_BYTE_MS = 50;     // after each byte of "cont\n"
constexpr int RESTART_STEP_MS = 100;           // progress ramp after the reset frames
constexpr int PING_PAUSE_MS = 2000;            // after a valid ping answer
constexpr int INVALID_PING_PAUSE_MS = 500;     // after an invalid ping answer
// The monitor's wait for a bus lock that another worker holds, at a time:
// it takes the lock as soon as it is free, and notices a stop after this.
// Not a converter wait, so never scaled.
constexpr int BUSY_LOCK_WAIT_MS = 20;
constexpr int CONSOLE_RESUME_SETTLE_MS = 200;  // after re-activating the console on a resumed converter
constexpr int BOOTLOADER_ANSWER_TIMEOUT_MS = 5000;  // first answer byte, counted from the end of the pause
constexpr int ERASE_ANSWER_PAUSE_MS = 50;          // after a bootloader erase command
constexpr int PROGRAM_ANSWER_PAUSE_MS = 130;       // after a bootloader program command
constexpr int ERASE_RETRY_PAUSE_MS = 50;           // before repeating a failed erase
constexpr int PROGRAM_RETRY_PAUSE_MS = 100;        // before repeating a failed program
constexpr int BOOTLOADER_RESET_PAUSE_MS = 50;      // after the bootloader restart sequence
constexpr int FLASH_END_PAUSE_MS = 500;            // after the closing restart of a flash
constexpr int BUS_LOCK_TRY_MS = 500;              // workers try the bus lock this long at a time
// A console with nothing to do sleeps until bytes arrive, code waits or it is
// stopped (each of these wakes it at once), and wakes by itself this often.
// Not a protocol wait: the converter sees no difference.
constexpr int CONSOLE_IDLE_WAKE_MS = 500;
// A received line without its end yet goes to the run log after this silence.
constexpr int CONSOLE_PARTIAL_LINE_MS = 100;
constexpr int CONSOLE_START_QUIET_MS = 10;        // silence that ends the console's start-up text
constexpr int CONSOLE_CHAR_PAUSE_US = 500;        // after each character of code sent to the console
constexpr int LATE_ANSWER_SETTLE_MS = 100;        // after an exchange that needed retries, for a late answer to come
constexpr int SERIAL_WRITE_TIMEOUT_MS = 2000;     // for a frame to leave the port
// Limits on a serial server over the network rather than converter waits,
// so never scaled: a host that does not answer, and one that does not finish
// (or answer) the RFC 2217 negotiation or a purge.
constexpr int NETWORK_CONNECT_TIMEOUT_MS = 3000;
constexpr int RFC2217_NEGOTIATION_TIMEOUT_MS = 3000;
// A peer that sends on and on: bytes without a gap this long are one burst,
// and a burst faster than the line that has gone on this long is a flood
// (link/InflowWatch.h). Limits on the peer, never scaled.
constexpr int INFLOW_PAUSE_MS = 20;
constexpr int FLOOD_LIMIT_MS = 1000;
constexpr int CONVERTER_ANSWER_WAIT_MS = 20000;   // the command line waiting for a (restarting) converter to answer pings
// Turns of polling rather than converter waits, so never scaled: a scaled
// 0 would make the thread spin, and two spinning threads on idle cores hand
// the bus to each other within microseconds, far sooner than on the line.
constexpr int LOCK_POLL_MS = 1;                   // monitor's bus-lock polling
constexpr int CONSOLE_POLL_MS = 1;                // the console worker's turn
constexpr int BOOTLOADER_POLL_MS = 1;             // the bootloader's first answer byte
constexpr int RELOAD_AFTER_RESTART_WAIT_MS = 10000;  // the window's save bar waiting for the restarted converter's load

constexpr int ACK_ATTEMPTS = 60;
constexpr int CHECKSUMED_RETRIES = 20;
constexpr int CONSOLE_ESCAPE_REPEATS = 3;
constexpr int RESTART_RESET_FRAMES = 4;
constexpr int RESTART_STEPS = 15;
constexpr int BOOTLOADER_ATTEMPTS = 6;

// The wait to use for a nominal duration, after test scaling.
int scaled(int nominalMs);
void sleepMs(int nominalMs);
void sleepUs(int nominalUs);
// One turn of a polling loop (the *_POLL_MS values): never scaled.
void pollPause(int ms);

// Test hook: multiplies every wait by factor (1.0 restores the real timing).
void setTimingScaleForTests(double factor);

} // namespace timing
