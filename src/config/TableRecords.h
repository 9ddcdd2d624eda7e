#pragma once

#include "base/Result.h"
#include "base/UiText.h"

#include <QByteArray>
#include <QString>

// The request table and the response list, as written entry by entry and
// as stored in the converter.

// 6 bytes "CONFIG", the id, 2 entry bytes, the body and the checksum fill a frame.
constexpr int MAX_REQUEST_BYTES = 41;
constexpr int MAX_REQUESTS_TOTAL_BYTES = 750;

// The converter's blocks for them: every stored record, the end record included, must fit.
constexpr int REQUEST_TABLE_BYTES = 768;
constexpr int RESPONSE_LIST_BYTES = 192;
// Stored form: [length, body] records ended by a length 0; [request, offset,
// length] records ended by a request number above 100.
constexpr int MAX_STORED_REQUEST_LENGTH = 44;
constexpr int LAST_REQUEST_NUMBER = 100;
constexpr int RESPONSE_RECORD_SIZE = 3;

// A request cell's text as bytes: pairs of hex digits in either case, any
// number of blanks between pairs, white space at both ends ignored.
// Any other text is refused, the reason the failure's text.
Result<QByteArray> parseRequestBody(const QString &text);

QByteArray requestEntry(int number, const QByteArray &body);
QByteArray requestEndEntry(int count);
QByteArray responseEntry(int number, qint64 request, qint64 offset, qint64 length);
QByteArray responseEndEntry(int count);
