#pragma once

#include "base/UiText.h"

#include <QString>

#include <optional>

// A serial port on another machine, published by a serial server such as
// ser2net: rfc2217://HOST:PORT (Telnet with the COM-PORT-OPTION, the client
// sets the line) or tcp://HOST:PORT (the bytes as they are).
struct NetworkPortAddress {
    enum class Protocol { Raw, Rfc2217 };
    Protocol protocol = Protocol::Raw;
    QString host;  // a name or address; an IPv6 address without its brackets
    quint16 port = 0;

    // HOST:PORT, for messages.
    QString hostAndPort() const;
};

// Whether the name is meant as a network address (SCHEME://...) rather than
// a local port such as /dev/ttyUSB0 or COM3.
bool isNetworkPortName(const QString &name);

// The address of a network port name. Anything but the two forms above,
// with a host of plain name or address characters and a port from 1 to
// 65535, is refused with a text saying which forms are known.
std::optional<NetworkPortAddress> parseNetworkPortName(const QString &name, UiText *refusal);
