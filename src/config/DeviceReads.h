#pragma once

#include "DeviceInfo.h"
#include "base/Result.h"
#include "base/UiText.h"
#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ConverterSession;

// The sections of one load from the converter, each a run of exchanges on
// the session made under its bus lock, which the caller holds. A failed read leaves
// its part empty. A section that meets data it cannot use logs its
// "Exception while ..." line and gives nothing (std::nullopt).
namespace devicereads {

using Progress = std::function<void(int)>;
using Status = std::function<void(const UiText &)>;

struct IdentityRead {
    // As many identity bytes as arrived before the first failed piece.
    QByteArray bytes;
    // Why that piece failed; Done when every piece arrived.
    Result<void> end;
};
IdentityRead readIdentity(ConverterSession &session, const Progress &progress);

std::optional<quint32> readCompatibility(ConverterSession &session);

// Offset 0 and the block's size; empty when the read failed.
QByteArray readWholeBlock(ConverterSession &session, const ConfigEntry &block);

// The sections below set *readFailed when one of their reads went
// unanswered, so that what they give is not all the converter holds.

// The stored [length, body] records up to the end record, the block's end or a failed read.
QList<StoredRequest> walkRequests(ConverterSession &session, const ConfigEntry &table, bool *readFailed);

// The stored [request, offset, length] records up to a request number above 100.
std::optional<QList<StoredResponse>> walkResponses(ConverterSession &session, const ConfigEntry &list,
                                                   bool *readFailed);

// [use flag, error flag]; [0, 0] when the read failed.
QByteArray readLuaStatus(ConverterSession &session, bool *readFailed);

// The source text of the stored Lua image, up to its NUL or a failed read
// (a scratchpad the converter would not load counts as one).
std::optional<QByteArray> readLuaCode(ConverterSession &session, const Progress &progress, const Status &status,
                                      bool *readFailed);

} // namespace devicereads
