#pragma once

#include <nlohmann/json.hpp>

#include <QStringList>

// Field-by-field comparison of two configuration documents: one line per
// member that differs, named by its path ("connection/baudrate: written 9600,
// read back 2400"), in the document's order.
QStringList differingFields(const nlohmann::json &written, const nlohmann::json &readBack);
