#pragma once

#include <QByteArray>

// The request table and the response list arrive entry by entry but are
// kept in their stored forms, which is what block reads hand back:
//   requests:  [length, body]... then a 0 length byte
//   responses: [request, offset, length]... then the end record [255, 0, 0]
// Entry number 0 starts a new table; entry n (n at most the number of
// entries held) replaces entry n and drops those behind it, and the end
// entry [count, ...] cuts the table to count entries. An entry that does
// not fit in the block, with room left for the end mark, is refused.
namespace sim::tables {

constexpr int MaxRequestBody = 41;
constexpr quint8 ResponsesEnd = 255;

// payload: [number, length, body...]; length 0 is the end entry [count, 0].
bool writeRequestEntry(QByteArray &stored, const QByteArray &payload);

// payload: [number, request, offset, length]; request 255 is the end entry.
bool writeResponseEntry(QByteArray &stored, const QByteArray &payload);

} // namespace sim::tables
