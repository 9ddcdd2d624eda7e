#pragma once

// How much of what a peer sends the tool keeps. A converter's answer is a
// few hundred bytes at most and its console's text is human-sized; anything
// beyond these comes from a peer that is not a converter, and is dropped.
namespace linelimits {

// What one exchange reads of its answer, and of the late bytes before it.
constexpr int ANSWER_BYTES = 4096;
// What the line keeps unread: an answer and 64 KiB besides.
constexpr int BUFFER_BYTES = ANSWER_BYTES + 64 * 1024;
// What the run log shows of one answer; the rest is counted.
constexpr int TRACED_BYTES = 256;
// 115200 baud, 8N1: ten bits a byte.
constexpr int LINE_BYTES_PER_SECOND = 11520;

} // namespace linelimits
