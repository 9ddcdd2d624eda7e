#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text rules shared by the configuration records, the files and the window.

// Two upper-case hex digits per byte, in order, without separators.
QString toHexString(const QByteArray &bytes);

// True when the text is not empty and every character is a decimal digit.
bool isNumbers(const QString &text);

// A decimal whole number with an optional sign, blanks at both ends allowed.
std::optional<qint64> parseDecimal(const QString &text);
