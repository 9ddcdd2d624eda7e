#pragma once

#include "DeviceInfo.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// The walks over the stored request table and response list, given a way to
// read `count` bytes at `offset` of the block (nothing when the read failed).
// They stop only at an end record, a record they cannot use, a failed read or
// the end of the block, whatever the bytes say.
using BlockPartReader = std::function<std::optional<QByteArray>(int offset, int count)>;

// The [length, body] records up to the end record.
QList<StoredRequest> walkRequestTable(int blockSize, const BlockPartReader &read);

// The [request, offset, length] records up to a request number above 100;
// nothing (after its "Exception while loading responses: " line) when a
// record cannot be used.
std::optional<QList<StoredResponse>> walkResponseList(int blockSize, const BlockPartReader &read);
