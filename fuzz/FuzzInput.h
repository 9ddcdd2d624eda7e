#pragma once

#include "base/RunLog.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as converter bytes, with the run log kept quiet: the
// functions under test log what they find, which is not what is tested here.
inline QByteArray fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    [[maybe_unused]] static const bool quiet = [] {
        runlog::setEcho(runlog::Echo::None);
        return true;
    }();
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}
