#pragma once

#include "base/Result.h"

#include <nlohmann/json.hpp>

#include <QString>

// Writes a configuration document (buildConfigDocument) into `path` in the
// file's writing form, after the run-log line "Writing data ... into a file
// ...". The previous file stays as it was unless the new one is complete.
Result<void> saveConfigFile(const QString &path, const nlohmann::json &document);
