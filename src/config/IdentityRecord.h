#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The 44-byte identity (DEVADDR, DEVEUI, NWSKEY, APPSKEY), read in eleven
// 4-byte pieces, and the DEVADDR change.

constexpr int IDENTITY_SIZE = 44;
constexpr int IDENTITY_PIECE_SIZE = 4;
constexpr int IDENTITY_PIECES = IDENTITY_SIZE / IDENTITY_PIECE_SIZE;
// Pieces from here on hold the session keys.
constexpr int FIRST_KEY_PIECE = 3;

// The identity fields as hex text; a field absent when not a single byte of
// it arrived, and every field after it absent too. Absent fields keep
// whatever the window shows.
struct DeviceIds {
    std::optional<QString> devAddr;  // leDevAddr and leSetDevAddr
    std::optional<QString> devEui;
    std::optional<QString> nwsKey;
    std::optional<QString> appsKey;
};
DeviceIds decodeDeviceIds(const QByteArray &identity);

// A piece as it may appear in the log: key bytes as "**".
QString identityPieceLogText(int piece, const QByteArray &bytes);

// The DEVADDR text as one hex number, most significant byte first (the
// identity's own order). Nothing when it is not a hex number of 32 bits.
std::optional<QByteArray> encodeDevAddr(const QString &text);
