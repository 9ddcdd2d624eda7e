#pragma once

#include "ConfigValues.h"
#include "DeviceInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a load shows: the snapshot decoded into control values. Blocks that
// were missing or not read are none, so their controls keep their values.

struct LoadedResponse {
    int requestNumber = 0;
    int offset = 0;
    int length = 0;
};

struct LoadedValues {
    int useLuaIndex = 0;
    std::optional<QString> luaCode;  // none: the editor keeps its text
    std::optional<ConnectionSettings> connection;
    QStringList requests;  // the tables always hold what this load found
    QList<LoadedResponse> responses;
    std::optional<TimingValues> timing;
    std::optional<LoraSettings> lora;
    std::optional<NbiotSettings> nbiot;
};

// `shown` is what the controls hold now: fields a block cannot fill keep it.
LoadedValues loadedValues(const DeviceInfo &info, const ConfigValues &shown);
