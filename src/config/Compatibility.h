#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The compatibility variable: the converter's hardware options as bits.

// The value in an answer such as "HW_0411_V1": the second "_"-separated
// piece as a hex number. Nothing, with the reason in `problem`, otherwise.
std::optional<quint32> compatFromAnswer(const QByteArray &data, QString *problem);

// The names of the bits set, in bit order; bits above 10 are not looked at.
QStringList decodeCompatVariable(quint32 value);

// The names of the bits set, "MBUS, LoRaWAN"; empty when none is.
QString compatListText(quint32 value);
