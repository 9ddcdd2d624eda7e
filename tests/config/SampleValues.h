#pragma once

#include "config/ConfigValues.h"

// What the window holds for an M-Bus converter with two requests and one response.
inline ConfigValues sampleMbusValues()
{
    ConfigValues values;
    values.connectedTo = QStringLiteral("MBUS");
    values.connection = {"2400", 2, "1", 3000, 3, "8"};
    values.requests = QStringList{"10 5b 01 5c 16", "107B017C16"};
    values.responses = {{QStringLiteral("1"), "19", "4"}};
    values.timing = {15, 7};
    values.lora = {0, 1, 5, "14 dBm"};
    values.nbiot = {"10.0.0.1", "5683", 1};
    values.devAddrText = values.setDevAddrText = QStringLiteral("26011B2C");
    return values;
}
