#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The 10-byte connection settings of the meter bus.

// Items of the window's combo boxes, in order.
extern const QStringList BAUD_RATE_ITEMS;
extern const QStringList PARITY_ITEMS;
extern const QStringList STOP_BITS_ITEMS;
extern const QStringList DATA_BITS_ITEMS;

constexpr int TIMEOUT_MIN_MS = 500;
constexpr int TIMEOUT_MAX_MS = 10000;
constexpr int RETRIES_MIN = 1;
constexpr int RETRIES_MAX = 10;

// What the connection controls hold. Combo box texts are item texts; an
// empty text or index -1 is a box without a selection.
struct ConnectionSettings {
    QString baudText = QStringLiteral("300");
    int parityIndex = 0;
    QString stopBitsText = QStringLiteral("1");
    int timeoutMs = 3000;
    int retries = 3;
    QString dataBitsText = QStringLiteral("7");

    bool operator==(const ConnectionSettings &o) const
    {
        return baudText == o.baudText && parityIndex == o.parityIndex && stopBitsText == o.stopBitsText
               && timeoutMs == o.timeoutMs && retries == o.retries && dataBitsText == o.dataBitsText;
    }
};

// Refused, with the field named in the detail, when a baud, stop-bits or
// data-bits text is not a whole number.
Result<QByteArray> encodeConnection(const ConnectionSettings &settings);

// The stored bytes as the controls show them. A field whose bytes did not
// all arrive keeps its value from `shown`.
ConnectionSettings decodeConnection(const QByteArray &bytes, ConnectionSettings shown = {});
