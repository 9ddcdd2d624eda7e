#pragma once

#include "FileFailure.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Writes a configuration document (buildConfigDocument) into `path` in the
// file's writing form, after the run-log line "Writing data ... into a file
// ...". The previous file stays as it was unless the new one is complete.
std::optional<FileFailure> saveConfigFile(const QString &path, const nlohmann::json &document);
