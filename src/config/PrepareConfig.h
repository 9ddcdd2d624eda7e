#pragma once

#include "ConfigValues.h"
#include "PreparedConfig.h"
#include "base/Result.h"

#include <QDateTime>

// Checks the values and builds the blocks of a save for the moment given.
// Nothing is sent here; a refusal means nothing may be sent.
Result<PreparedConfig> prepareDataForSaving(const ConfigValues &values, bool isNBIoT, const QDateTime &moment);
