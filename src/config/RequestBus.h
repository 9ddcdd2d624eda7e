#pragma once

#include "base/UiText.h"
#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

// Which meter bus a request's bytes are a frame of. A configuration file
// does not say which bus it was made for; its requests do.
struct RequestFrame {
    bool mbusShort = false;     // 10 C A CS 16
    bool mbusLong = false;      // 68 L L 68 (L bytes) CS 16
    bool mbusChecksumOk = false;  // the M-Bus checksum over C..data matches CS
    bool modbusRtu = false;     // address, function, data and a valid CRC-16/MODBUS
};

RequestFrame classifyRequest(const QByteArray &bytes);

// The first request of the table that is a frame of the other bus and not
// of `bus`: its number (from 0, as the table counts) and why it does not fit.
// Requests that are frames of neither bus, and texts that are no hex bytes,
// are left to the other checks.
struct RequestBusMismatch {
    int number = 0;
    UiText reason;
};
std::optional<RequestBusMismatch> firstRequestOfOtherBus(const QStringList &requests, BusVariant bus);
