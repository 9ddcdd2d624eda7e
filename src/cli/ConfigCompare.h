#pragma once

#include "config/PreparedConfig.h"

#include <nlohmann/json.hpp>

#include <QStringList>

// Field-by-field comparison of two configuration documents: one line per
// member that differs, named by its path ("connection/baudrate: written 9600,
// read back 2400"), in the document's order.
QStringList differingFields(const nlohmann::json &written, const nlohmann::json &readBack);

// The document as the converter holds it after a write of `prepared`: the
// requests as the bytes sent (upper-case hex without separators, blank rows
// left out) and each response as the request number, offset and length
// sent, as a read-back gives them.
nlohmann::json asHeldByConverter(nlohmann::json document, const PreparedConfig &prepared);
