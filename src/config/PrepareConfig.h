#pragma once

#include "ConfigValues.h"
#include "PreparedConfig.h"
#include "Refusal.h"

#include <QDateTime>

#include <optional>

struct Preparation {
    std::optional<PreparedConfig> config;
    Refusal refusal;  // why there is no config
};

// Checks the values and builds the blocks of a save for the moment given.
// Nothing is sent here; a refusal means nothing may be sent.
Preparation prepareDataForSaving(const ConfigValues &values, bool isNBIoT, const QDateTime &moment);
