#pragma once

#include "DeviceInfo.h"
#include "base/UiText.h"
#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The sections of one load from the converter, each a run of exchanges
// made under the bus lock that the caller holds. A failed read leaves
// its part empty. A section that meets data it cannot use logs its
// "Exception while ..." line and gives nothing (std::nullopt).
namespace devicereads {

using Progress = std::function<void(int)>;
using Status = std::function<void(const UiText &)>;

// As many identity bytes as arrived before the first failed piece.
QByteArray readIdentity(const Progress &progress);

std::optional<quint32> readCompatibility();

// Offset 0 and the block's size; empty when the read failed.
QByteArray readWholeBlock(const ConfigEntry &block);

// The sections below set *readFailed when one of their reads went
// unanswered, so that what they give is not all the converter holds.

// The stored [length, body] records up to the end record, the block's end or a failed read.
QList<StoredRequest> walkRequests(const ConfigEntry &table, bool *readFailed);

// The stored [request, offset, length] records up to a request number above 100.
std::optional<QList<StoredResponse>> walkResponses(const ConfigEntry &list, bool *readFailed);

// [use flag, error flag]; [0, 0] when the read failed.
QByteArray readLuaStatus(bool *readFailed);

// The source text of the stored Lua image, up to its NUL or a failed read
// (a scratchpad the converter would not load counts as one).
std::optional<QByteArray> readLuaCode(const Progress &progress, const Status &status, bool *readFailed);

} // namespace devicereads
